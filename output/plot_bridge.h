// The plotter: draws the bridge, the loads of the load case shown and, after an analysis, the
// collapse mechanism on the drawing area, and writes the same outlines as a CAD command script
// beside the project copy. Model coordinates in mm, x to the right, y upwards.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "analysis/analysis_neighbours.h"
#include "analysis/session.h"
#include "platform/drawing_surface.h"
#include "platform/host.h"
#include "solvers/engine_library.h"

namespace tavo {

// Declared only, so that a file using Qt can include this header: the writer's header has a
// member named like Qt's "emit" macro.
class ScriptWriter;

inline constexpr const char* kPlotErrorText = "An error was encountered whilst plotting the bridge!";
inline constexpr const char* kPlotErrorTitle = "TAVO";

// Scroll bars count in steps of this many mm.
inline constexpr double kScrollUnit = 50.0;

// The two scroll bars beside the drawing area: 16-bit Min, Max and Value in kScrollUnit steps.
// The horizontal bar runs from Min (left) to Max (right); the vertical one has Min at the top,
// so its Min is the larger y. Setting a property may run the bar's change handler at once; the
// handlers return without redrawing while view_state.redraw_in_progress is 1.
enum class ScrollBarId { horizontal, vertical };

class ScrollBarsHost {
public:
    virtual ~ScrollBarsHost() = default;
    virtual std::int16_t scroll_min(ScrollBarId bar) const = 0;
    virtual std::int16_t scroll_max(ScrollBarId bar) const = 0;
    virtual void set_scroll_min(ScrollBarId bar, std::int16_t value) = 0;
    virtual void set_scroll_max(ScrollBarId bar, std::int16_t value) = 0;
    virtual void set_scroll_value(ScrollBarId bar, std::int16_t value) = 0;
};

// The drawing surface as the plotter's steps use it. While drawing is off (a picture or model
// without area) every call is checked and then dropped, so the script and the recorded results
// come out the same either way. A value that is not finite raises ErrorKind::overflow whether
// drawing is on or off: nothing that is not a number reaches the surface.
class PlotCanvas {
public:
    explicit PlotCanvas(DrawingSurface& surface) : surface_(surface) {}

    bool drawing() const { return drawing_; }
    void set_drawing(bool on) { drawing_ = on; }
    DrawingSurface& surface() { return surface_; }

    void line(double x1, double y1, double x2, double y2, OptionalColour colour = {});
    // A box; filled: its interior in the same colour whatever the fill style.
    void box(double x1, double y1, double x2, double y2, OptionalColour colour = {},
             bool filled = false);
    // A circle, a filled disc under the solid fill style.
    void circle(double cx, double cy, double r, OptionalColour colour = {});
    void set_fill_style(FillStyle style);

private:
    DrawingSurface& surface_;
    bool drawing_ = true;
};

// A point of the drawing, mm, y upwards.
struct PlotPoint {
    double x = 0.0;
    double y = 0.0;
};

// The contact points of the block in hand of the displaced ring chain: joint j at its start,
// joint j + 1 at its end, each plain and moved out by the crushing offset. Point 1 lies on the
// side reached by turning the crossing direction by +90 degrees (the extrados when the chain
// runs left to right).
struct ChainPoints {
    PlotPoint contact1, contact1_crushed, contact2, contact2_crushed;
    PlotPoint next_contact1, next_contact1_crushed, next_contact2, next_contact2_crushed;
};

// Values of the thrust step carried from joint to joint within one call: the zone depths at the
// block's two joints (mm) and the halved reduced costs (kN m) and crushing corrections of the
// block's far joint, kept for the ring's last joint.
struct ThrustCarry {
    double zone_depth = 0.0;
    double next_zone_depth = 0.0;
    double m3 = 0.0;
    double m4 = 0.0;
    double kappa3 = 0.0;
    double kappa4 = 0.0;
};

// Values shared by the drawing steps of one plotter call (mm and rad unless stated).
struct PlotLoopState {
    std::int16_t k = 0;                  // span pass, 1 .. span_count + rhs_abutment_present
    std::int16_t r = 0;                  // ring of the pass
    std::int16_t j = 0;                  // joint index of the joint loop
    double span_offset_x = 0.0;          // added to span k's model coordinates
    double span_offset_y = 0.0;
    double pen_x = 0.0;                  // pen of the displaced ring chain
    double pen_y = 0.0;
    double ring_rotation = 0.0;          // rotation of the current block
    std::int16_t joint_column = 1;       // first programme column of joint j
    std::int16_t end_element_column = 0; // first programme column of the spandrel end elements
    double end_element_x = 0.0;
    double end_element_y = 0.0;
    double end_element_rotation = 0.0;
    double donut_size = 0.0;             // outer diameter of a full-size hinge mark
    double pline_width = 0.0;            // width of the constant-width polylines
    double load_item_cursor = 1.0;       // next load item of the case to draw as a box
    double pen_previous_x = 0.0;         // the pen before its last move
    double pen_previous_y = 0.0;
    ChainPoints points;                  // contact points of the block in hand
    ThrustCarry thrust;
    PlotPoint springing_corner_saved;    // first face's end at the previous span's top ring
};

// What a drawing step reaches. `displaced_geometry` is the open ".tv0" file, or null.
struct PlotContext {
    AnalysisSession& session;
    PlotCanvas& canvas;
    ScriptWriter& script;
    std::ostream* displaced_geometry;
    std::int16_t mode;
    PlotLoopState loop;
};

// The drawing steps of the table-based solvers' rings, hooked into the plotter's ring start and
// joint loop. The defaults draw nothing and write no displaced geometry.
class PlotRingSteps {
public:
    virtual ~PlotRingSteps() = default;
    // Ring start, after ring_rotation is reset: the spandrel-model end elements.
    virtual void ring_start(PlotContext& context) {}
    // Joint loop body after the support rotations, column adjustment and unit-load shift, with
    // context.loop.joint_column the joint's first column; the plotter advances it afterwards.
    virtual void joint(PlotContext& context) {}
    // True once joint() writes the joint records of the displaced-geometry file: only then does
    // the plotter open ".tv0" (gross-displacement option on, mode at most 1) and set
    // displaced_geometry_written, so the next build never reads a file holding only a header.
    // The engine road writes its records from the library's blocks whenever the library is
    // reachable, whatever the steps.
    virtual bool writes_displaced_geometry() const { return false; }
};

// Where one plotter call draws and writes. surface is required; any other may be null:
// scroll_bars (none beside the picture), engine (the engine solution is not drawn), script (the
// script goes to model_file_folder + model_file_stem + ".scr"), ring_steps (the table-based
// rings draw nothing).
struct PlotTargets {
    DrawingSurface* surface = nullptr;
    ScrollBarsHost* scroll_bars = nullptr;
    EngineLibrary* engine = nullptr;
    std::ostream* script = nullptr;
    PlotRingSteps* ring_steps = nullptr;
};

// Draws the bridge for run_analysis_step's `mode` (2 and -2 keep the view, any other value fits
// the model; -1 input, 1 first result) with the view's `zoom` (new window size = current size
// x zoom / 2; 2.0 after a fit). The drawing area is not cleared here. Writes the view window,
// view centre and scroll bars, column_count, plotted_analysis_count and, drawing an engine
// result in mode 1, displacement_magnification 30.
// A picture or model without area leaves the view alone and draws nothing; the script and the
// engine's contact forces come out as usual. Any failure (a file, a table subscript, a scroll
// value beyond 16 bits, a value that is not finite) ends the call: kPlotErrorText is shown once
// through hosts.messages (exclamation, OK, kPlotErrorTitle), the files are closed,
// redraw_in_progress is cleared and the call returns normally; what was drawn stays, the script
// is left without its closing command.
void plot_bridge(AnalysisSession& session, const HostServices& hosts, const PlotTargets& targets,
                 std::int16_t& mode, double& zoom);

// The plotter as run_analysis_step calls it, on fixed targets.
class Plotter final : public PlotterServices {
public:
    explicit Plotter(const PlotTargets& targets) : targets_(targets) {}
    void plot_bridge(AnalysisSession& session, const HostServices& hosts, std::int16_t& mode,
                     double& zoom_factor) override;

private:
    PlotTargets targets_;
};

}  // namespace tavo
