// Road line over the bridge, road level of the script, and the advance to the next span pass.
#include "output/plot_road_line.h"

#include <cmath>

#include "analysis/shared_routines.h"
#include "output/script_writer.h"
#include "platform/vb_math.h"

namespace tavo {
namespace {

// Segments of the drawn road surface between its two ends.
constexpr double kRoadSegments = 100;

void draw_road_surface(PlotContext& c, double extension)
{
    const AnalysisSession& s = c.session;
    const BridgeData& b = s.bridge_data;
    const SpringingCorners& sc = s.springing_corners;
    const double x0 =
        sc.springing_inner_left_x(1, 1) - extension - b.pier_top_thickness(1);
    const double x1 = (1 - b.rhs_abutment_present) * sc.springing_inner_right_x(b.span_count, 1) +
                      c.loop.span_offset_x + extension;
    const double step = (x1 - x0) / kRoadSegments;
    // Both ends at one x (or a step that is not a number) leave nothing to draw.
    if (step == 0 || !std::isfinite(step)) return;
    double x = x0;
    while (step > 0 ? x <= x1 : x >= x1) {
        const double next = x + step;
        c.canvas.line(x, get_surface_level(s, 1, x), next, get_surface_level(s, 1, next));
        // A step lost in the rounding of x would never reach x1.
        if (next == x) break;
        x = next;
    }
}

}  // namespace

void draw_road_line_and_advance(PlotContext& c)
{
    AnalysisSession& s = c.session;
    const BridgeData& b = s.bridge_data;
    const SpringingCorners& sc = s.springing_corners;
    const BlockModel& m = s.block_model;
    PlotLoopState& l = c.loop;
    const std::int16_t passes = cint(b.span_count + b.rhs_abutment_present);

    write_script_linetype(c.script, "dot");
    const double extension = b.spandrel_model_on == 1.0 ? 0.0 : b.span_lengths(1) / 10;
    const bool fill = (b.fill_depth != 0 || s.fill_profile.fill_profile_point_count != 0) &&
                      s.material_properties.fill_unit_weight != 0;
    if (fill && l.k == passes) draw_road_surface(c, extension);

    const double level = b.fill_depth + sc.springing_inner_left_y(1, 1);
    write_script_pline(
        c.script, sc.springing_outer_left_x(1, m.span_ring_count(1)) - extension, level,
        l.span_offset_x + sc.springing_outer_right_x(b.span_count, m.span_ring_count(b.span_count)) +
            extension,
        level);
    write_script_linetype(c.script, "continuous");

    l.span_offset_x += b.span_lengths(l.k) + b.pier_top_thickness(l.k + 1);
    if (passes > l.k) {
        l.span_offset_y = 0;
        for (std::int16_t i = 1; i <= l.k; ++i) {
            l.span_offset_y =
                (sc.springing_inner_right_y(i, 1) - sc.springing_inner_left_y(i, 1)) +
                l.span_offset_y -
                (sc.springing_inner_left_y(i + 1, 1) - sc.springing_inner_left_y(i, 1));
        }
        l.span_offset_y -= b.support_side_length(l.k);
    }
}

}  // namespace tavo
