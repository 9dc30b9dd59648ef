// Drawing script commands and the displaced-geometry number forms.
#include "output/script_writer.h"

#include "platform/errors.h"
#include "platform/number_text.h"

namespace tavo {
namespace {

// Ten characters is the whole width of a short script number, exponent included; a fixed-form text
// of ten characters or fewer passes through unchanged.
constexpr std::size_t kShortNumberLength = 10;
// Every line of the script and of the displaced-geometry file ends CR LF, appended here rather
// than left to the stream.
constexpr const char* kLineEnd = "\r\n";

// Cuts a mantissa such as "-1.2345678" to `room` characters, dropping a trailing point.
std::string cut_mantissa(std::string_view mantissa, std::size_t room)
{
    // substr clamps room to the text's length, so a shorter mantissa is kept whole; "-1.2345678"
    // with room 6 gives "-1.234".
    std::string out(mantissa.substr(0, room));
    // A cut that ends on the point drops it: "12345.67" with room 6 gives "12345." and then
    // "12345".
    if (!out.empty() && out.back() == '.') out.pop_back();
    return out;
}

// The exponent form "[-]d.dddE+XX" of a fixed-form text whose whole part is too long to cut.
std::string to_exponent_form(std::string_view fixed)
{
    std::string sign;
    if (!fixed.empty() && fixed[0] == '-') {
        sign = "-";
        fixed.remove_prefix(1);
    }
    const std::size_t point = fixed.find('.');
    const std::size_t whole = point == std::string_view::npos ? fixed.size() : point;
    std::string digits(fixed.substr(0, whole));
    if (point != std::string_view::npos) digits.append(fixed.substr(point + 1));
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    std::string mantissa = sign + digits.substr(0, 1);
    if (digits.size() > 1) mantissa += "." + digits.substr(1);
    const std::size_t exponent = whole - 1;  // at least 9 here
    // A one-digit exponent is padded to two digits, matching the script's own exponent form such
    // as "1E-05".
    return mantissa + (exponent < 10 ? "E+0" : "E+") + std::to_string(exponent);
}

}  // namespace

std::string script_number_text(double value)
{
    return file_number_text(value);
}

std::string short_script_number_text(double value)
{
    const std::string text = script_number_text(value);
    if (text.size() <= kShortNumberLength) return text;
    std::string exponent_form;
    std::size_t e = text.find('E');
    // No 'E' means the script number is in fixed form and may still be cut directly.
    if (e == std::string::npos) {
        const std::size_t point = text.find('.');
        // With the whole part within the first ten characters cutting keeps the magnitude.
        if (point != std::string::npos && point <= kShortNumberLength) {
            return cut_mantissa(text, kShortNumberLength);
        }
        // Example: 1234567890.5 has its point at index 10 and is twelve characters long; the
        // conversion gives "1.2345678905E+09".
        exponent_form = to_exponent_form(text);
        e = exponent_form.find('E');
    } else {
        exponent_form = text;
    }
    const std::string_view form(exponent_form);
    // The exponent slice starts at the 'E', so the mantissa gets 10 minus its length;
    // "1.2345678905E+09" keeps six characters and gives "1.2345E+09".
    const std::string_view exponent = form.substr(e);
    return cut_mantissa(form.substr(0, e), kShortNumberLength - exponent.size()) +
           std::string(exponent);
}

std::string displaced_geometry_number_text(double value)
{
    // The trailing blank separates this number from the next one on the same line.
    return signed_number_text(value) + " ";
}

std::string displaced_geometry_header_line()
{
    // The header line holds two zero numbers, one per column.
    return displaced_geometry_number_text(0) + displaced_geometry_number_text(0);
}

void write_displaced_geometry_header(std::ostream& out)
{
    const std::string line = displaced_geometry_header_line() + kLineEnd;
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
    // The stream is checked only after the write, so a failure can leave part of the line in the
    // file.
    if (!out) raise_error(ErrorKind::file, "cannot write the displaced-geometry file");
}

std::string script_point_text(const ScriptPoint& p)
{
    if (p.short_numbers) {
        return short_script_number_text(p.x) + "," + short_script_number_text(p.y);
    }
    return script_number_text(p.x) + "," + script_number_text(p.y);
}

namespace {

// Collects the lines of one command.
class Record {
public:
    // Record builds one whole command in memory so that emit can write it with a single call.
    Record& line(std::string_view text)
    {
        text_.append(text);
        text_.append(kLineEnd);
        return *this;
    }
    Record& point(const ScriptPoint& p) { return line(script_point_text(p)); }
    Record& number(double v) { return line(script_number_text(v)); }
    Record& empty() { return line(""); }
    const std::string& str() const { return text_; }

private:
    std::string text_;
};

}  // namespace

void ScriptWriter::emit(const std::string& record)
{
    // Any number error arises while the Record is built, before this point, so a command with a
    // bad number writes nothing.
    out_.write(record.data(), static_cast<std::streamsize>(record.size()));
    if (!out_) raise_error(ErrorKind::file, "cannot write the drawing script");
}

void ScriptWriter::write_header()
{
    // This loads the "dot" line type that write_linetype can later set by name.
    emit(Record().line("linetype").line("load").line("dot").empty().empty().str());
}

void ScriptWriter::write_linetype(std::string_view name)
{
    emit(Record().line("linetype").line("set").line(name).empty().str());
}

void ScriptWriter::write_pline(const ScriptPoint& first, double start_width, double end_width,
                               std::span<const ScriptPoint> further)
{
    // The check comes before any Record is built, so a polyline with no further point writes
    // nothing.
    if (further.empty()) {
        raise_error(ErrorKind::invalid_argument, "a polyline needs a second point");
    }
    Record r;
    // The start width follows "w " on one line, and the end width goes on the next line.
    r.line("pline").point(first).line("w " + script_number_text(start_width)).number(end_width);
    for (const ScriptPoint& p : further) r.point(p);
    emit(r.empty().str());
}

void ScriptWriter::write_constant_width_pline(const ScriptPoint& first,
                                              std::span<const ScriptPoint> further)
{
    // The width is read at call time, so set_pline_width must be called before the polylines it
    // should affect.
    write_pline(first, pline_width_, pline_width_, further);
}

void ScriptWriter::write_pline_width_point(const ScriptPoint& first, const ScriptPoint& width_point)
{
    emit(Record().line("pline").point(first).line("width").point(width_point).empty().str());
}

void ScriptWriter::write_pline_zero_start_width(const ScriptPoint& first, const ScriptPoint& point)
{
    emit(Record().line("pline").point(first).line("width").line("0").point(point).empty().str());
}

void ScriptWriter::write_donut(double outer_diameter, const ScriptPoint& centre)
{
    emit(Record().line("donut").line("0").number(outer_diameter).point(centre).empty().str());
}

void ScriptWriter::write_ltscale(double scale)
{
    emit(Record().line("ltscale").number(scale).empty().empty().str());
}

void write_script_linetype(ScriptWriter& script, std::string_view name)
{
    script.write_linetype(name);
}

void write_script_pline(ScriptWriter& script, double x1, double y1, double x2, double y2)
{
    const ScriptPoint second{x2, y2};
    // The span covers only the local `second`, which outlives the call that reads it.
    script.write_constant_width_pline({x1, y1}, std::span<const ScriptPoint>(&second, 1));
}

}  // namespace tavo
