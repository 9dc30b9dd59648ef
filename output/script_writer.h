// The drawing script (a CAD command script: one command word or prompt answer per line, model
// millimetres) and the number forms of the displaced-geometry file. Every command is built in
// memory and written whole, so a script never holds half a command.
#pragma once

#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace tavo {

// The script number: 15 significant digits, "." always, "-" for negatives and no sign
// otherwise, no "0" before the point below 1 (".5", "-.5"), no point for whole values, exponent
// form ("1E-05", "1E+15") below 1E-4 and from 1E15 in magnitude. The same text as the file
// number form. Raises ErrorKind::invalid_argument for NaN and infinity.
std::string script_number_text(double value);

// The script number cut to its first ten characters. Where cutting would change the value's
// magnitude (an exponent form longer than ten characters, or more than ten characters before
// the point) the digits of the mantissa are cut instead and the exponent is kept, so
// 1.23456789012E-05 becomes "1.2345E-05", not "1.23456789". A cut that leaves a trailing
// point drops it.
std::string short_script_number_text(double value);

// The displaced-geometry file's number: the script number with a leading blank when not
// negative, then one blank (" .5 ", "-.25 ").
std::string displaced_geometry_number_text(double value);

// The displaced-geometry file's header line without its line end: " 0  0 ".
std::string displaced_geometry_header_line();

// Writes the header line with CR LF; raises ErrorKind::file when the stream fails.
void write_displaced_geometry_header(std::ostream& out);

// A point of the script in model mm; short_numbers writes both coordinates as short script
// numbers.
struct ScriptPoint {
    double x = 0;
    double y = 0;
    bool short_numbers = false;
};

inline ScriptPoint short_point(double x, double y)
{
    return {x, y, true};
}

// "x,y" in the point's number form.
std::string script_point_text(const ScriptPoint& p);

class ScriptWriter {
public:
    // The width of every constant-width polyline (mm), set by the plotter before drawing.
    explicit ScriptWriter(std::ostream& out, double pline_width = 0)
        : out_(out), pline_width_(pline_width)
    {
    }

    double pline_width() const { return pline_width_; }
    void set_pline_width(double width) { pline_width_ = width; }

    // Each call writes one whole command, every line ended by CR LF. A number that cannot be
    // written (NaN, infinity) raises ErrorKind::invalid_argument before anything is written;
    // a failed stream raises ErrorKind::file.

    // linetype / load / dot / empty / empty: loads the "dot" line type; once, first.
    void write_header();
    // linetype / set / name / empty.
    void write_linetype(std::string_view name);
    // pline / first / "w " start width / end width / each further point / empty. Raises
    // ErrorKind::invalid_argument, writing nothing, when no further point is given.
    void write_pline(const ScriptPoint& first, double start_width, double end_width,
                     std::span<const ScriptPoint> further);
    // The polyline with start and end width both pline_width().
    void write_constant_width_pline(const ScriptPoint& first, std::span<const ScriptPoint> further);
    // pline / first / width / width point / empty.
    void write_pline_width_point(const ScriptPoint& first, const ScriptPoint& width_point);
    // pline / first / width / 0 / point / empty.
    void write_pline_zero_start_width(const ScriptPoint& first, const ScriptPoint& point);
    // donut / 0 / outer diameter / centre / empty: a hinge mark.
    void write_donut(double outer_diameter, const ScriptPoint& centre);
    // ltscale / scale / empty / empty; once, last.
    void write_ltscale(double scale);

private:
    void emit(const std::string& record);

    std::ostream& out_;
    double pline_width_;
};

// The line-type form with that name ("dot" or "continuous").
void write_script_linetype(ScriptWriter& script, std::string_view name);

// The constant-width polyline from (x1, y1) to (x2, y2), full script numbers.
void write_script_pline(ScriptWriter& script, double x1, double y1, double x2, double y2);

}  // namespace tavo
