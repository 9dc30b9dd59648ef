// Load boxes on the fill surface and the outlines of the span ends.
#include "output/plot_span_ends.h"

#include <array>
#include <span>

#include "analysis/shared_routines.h"
#include "output/script_writer.h"

namespace tavo {
namespace {

// Fill counts when there is a depth or a profile, and only with a nonzero unit weight; without it
// no load boxes are drawn.
bool has_fill(const AnalysisSession& s)
{
    return (s.bridge_data.fill_depth != 0 || s.fill_profile.fill_profile_point_count != 0) &&
           s.material_properties.fill_unit_weight != 0;
}

// A line through the four points on screen and the same constant-width polyline in the script.
void draw_outline(PlotContext& c, const std::array<ScriptPoint, 4>& p)
{
    // The three screen lines join the four points in order; the script gets one polyline that
    // starts at p[0] and runs through the other three.
    c.canvas.line(p[0].x, p[0].y, p[1].x, p[1].y);
    c.canvas.line(p[1].x, p[1].y, p[2].x, p[2].y);
    c.canvas.line(p[2].x, p[2].y, p[3].x, p[3].y);
    c.script.write_constant_width_pline(p[0], std::span<const ScriptPoint>(p).subspan(1));
}

}  // namespace

void draw_load_boxes(PlotContext& c)
{
    const AnalysisSession& s = c.session;
    if (!has_fill(s)) return;
    const LoadItemTable& items = s.load_item_table;
    PlotLoopState& l = c.loop;
    const double box_height = s.bridge_data.span_lengths(1) / 25;
    const double load_case = s.current_load_case;
    // The cursor carries over between span passes, so the items of each case must be stored in
    // span order. The walk ends at the first item of another span, at span 0 or at the table's
    // end.
    while (l.load_item_cursor <= items.load_item_spans.ubound(1) &&
           items.load_item_spans(load_case, l.load_item_cursor) == l.k) {
        // Each box is drawn transparent, and the fill style is put back to solid after it.
        c.canvas.set_fill_style(FillStyle::transparent);
        const double x = l.span_offset_x + items.load_item_positions(load_case, l.load_item_cursor);
        const double w = items.load_item_widths(load_case, l.load_item_cursor);
        // The box stands on span k's surface level at the item's centre x and is w wide; a 2 m
        // item at x = 10 spans 9 to 11.
        const double h = get_surface_level(s, l.k, x);
        c.canvas.box(x - w / 2, h, x + w / 2, h + box_height);
        l.load_item_cursor += 1.0;
        c.canvas.set_fill_style(FillStyle::solid);
    }
}

void draw_span_end_outlines(PlotContext& c)
{
    const AnalysisSession& s = c.session;
    const BridgeData& b = s.bridge_data;
    const SpringingCorners& sc = s.springing_corners;
    const PlotLoopState& l = c.loop;
    const std::int16_t k = l.k;
    const std::int16_t outer = s.block_model.span_ring_count(k);
    // The ticks are a twenty-fifth of the span, e.g. 0.8 for a 20 m span.
    const double tick = b.span_lengths(k) / 25;
    // With spandrel walls the upper tick would cross them.
    const double top_tick = b.spandrel_model_on != 0 ? 0.0 : tick;

    // At the bridge's free left end, the outline runs from the top tick to the extrados springing,
    // down the face to the intrados springing, then ticks downward.
    if (b.lhs_abutment_present == 0 && k == 1 && b.lhs_abutment_profile_on != 1.0) {
        const double px = sc.springing_outer_left_x(k, outer);
        const double py = sc.springing_outer_left_y(k, outer);
        const double qx = sc.springing_inner_left_x(k, 1);
        const double qy = sc.springing_inner_left_y(k, 1);
        draw_outline(c, {{{px - top_tick, py}, {px, py}, {qx, qy}, {qx, qy - tick}}});
    } else if (b.lhs_abutment_profile_on != 1.0) {
        double base = sc.springing_inner_left_y(k, 1) - b.pier_heights(k) + l.span_offset_y;
        double left = sc.springing_inner_left_x(k, 1) - b.pier_top_thickness(k) -
                      b.pier_base_thickness(k) / 2 + l.span_offset_x;
        double right =
            sc.springing_inner_left_x(k, 1) + b.pier_base_thickness(k) / 2 + l.span_offset_x;
        const GrossDisplacementState& gross = s.gross_displacement_state;
        // Once displaced geometry is written, or the span has a user shape, the base hangs from
        // the pen and the span offset, a full base thickness either side.
        if (gross.gross_displacement_option != 1.0 &&
            (gross.displaced_geometry_written == 1.0 ||
             s.springing_angles.span_has_user_shape(k) == 1.0)) {
            base = l.span_offset_y - b.pier_heights(k);
            left = l.pen_x - b.pier_base_thickness(k);
            right = l.pen_x + b.pier_base_thickness(k);
        }
        c.canvas.line(left, base, right, base);
        // The script line runs from right to left, and its last point repeats the left end.
        const std::array<ScriptPoint, 3> further{{{right, base}, {left, base}, {left, base}}};
        c.script.write_constant_width_pline({right, base}, further);
    }

    // The free right end mirrors the left one, moved by the span offsets.
    if (b.rhs_abutment_present == 0 && k == b.span_count && b.rhs_abutment_profile_on != 1.0) {
        const double px = sc.springing_outer_right_x(k, outer) + l.span_offset_x;
        const double py = sc.springing_outer_right_y(k, outer) + l.span_offset_y;
        const double qx = sc.springing_inner_right_x(k, 1) + l.span_offset_x;
        const double qy = sc.springing_inner_right_y(k, 1) + l.span_offset_y;
        draw_outline(c, {{{px + top_tick, py}, {px, py}, {qx, qy}, {qx, qy - tick}}});
    }
}

}  // namespace tavo
