// Hinge markers, block outlines with their joint lines, and the point loads of the case shown,
// drawn on the displaced blocks of the table road and written to the drawing script.
#include <cmath>
#include <span>
#include <string_view>

#include "output/plot_ring_steps.h"
#include "output/script_writer.h"
#include "platform/vb_math.h"

namespace tavo {
namespace {

constexpr int kBlack = 0;
// A rotation above this share of the largest value gets the full-size marker.
constexpr double kFullHingeShare = 0.01;
// Below this (rad after magnification) a rotation is the solution's zero.
constexpr double kZeroRotation = 0.00001;

std::int16_t flag(const AnalysisSession& s, long column)
{
    const Table1<std::int16_t>& a = s.lp_solution.active_columns;
    return a.contains(column) ? a(column) : std::int16_t{0};
}

int active_sum(const AnalysisSession& s, long first)
{
    int sum = 0;
    for (long i = first; i <= first + 3; ++i) sum += flag(s, i);
    return sum;
}

// The marker of one contact point when its turn column alone is active.
void hinge_marker(PlotContext& c, long turn, long other1, long other2, long other3,
                  const PlotPoint& at)
{
    const AnalysisSession& s = c.session;
    const LpSolution& sol = s.lp_solution;
    const double largest = sol.largest_solution_value;
    if (flag(s, turn) != 1 || flag(s, other1) != 0 || flag(s, other2) != 0 ||
        flag(s, other3) != 0 || !(largest > 0)) {
        return;
    }
    const double value = sol.solution_values(turn);
    const double l1 = s.bridge_data.span_lengths(1);
    if (value / largest > kFullHingeShare) {
        c.canvas.circle(at.x, at.y, l1 / 100);
        c.script.write_donut(c.loop.donut_size, {at.x, at.y});
    } else if (value > kZeroRotation) {
        c.canvas.circle(at.x, at.y, l1 / 200);
        c.script.write_donut(c.loop.donut_size / 2, {at.x, at.y});
    }
}

void line(PlotContext& c, const PlotPoint& a, const PlotPoint& b)
{
    c.canvas.line(a.x, a.y, b.x, b.y);
}

// Re-points the block's corners at a springing joint before its outline is drawn.
void repoint_springing(PlotContext& c)
{
    const AnalysisSession& s = c.session;
    PlotLoopState& l = c.loop;
    ChainPoints& p = l.points;
    const BlockModel& b = s.block_model;
    const std::int16_t k = l.k;
    const std::int16_t r = l.r;
    const std::int16_t offset = b.span_joint_offset(k);
    const std::int16_t top = b.span_ring_count(k);
    const bool profile = s.bridge_data.lhs_abutment_profile_on == 1.0;

    if ((l.j == offset + b.ring_block_count(k, top) + 1 && r == top) || k == 1) {
        l.springing_corner_saved = p.contact1_crushed;
    }
    if (l.j != offset) return;
    if (profile) {
        // At a left abutment given by a profile the rings' corners fold onto each other.
        const std::int16_t rings = b.span_ring_count(1);
        if (rings < 2 || k != 1) return;
        if (r != rings && r != 1) {
            p.next_contact2 = p.contact1;
            p.next_contact1 = p.contact2;
        }
        if (r == rings) {
            p.next_contact2 = p.next_contact1;
            p.contact2 = p.contact1;
        }
        if (r == 1) {
            p.next_contact1 = p.next_contact2;
            p.contact1 = p.contact2;
        }
        return;
    }
    p.next_contact2 = p.next_contact1_crushed;
    if (k == 1) {
        p.next_contact1.x = p.contact1.x;
    } else {
        p.next_contact1 = l.springing_corner_saved;
    }
    p.next_contact1_crushed = p.next_contact1;
    if (k == s.bridge_data.span_count + 1) p.next_contact2 = {p.contact2.x, p.next_contact1.y};
    p.next_contact2_crushed = p.next_contact2;
    p.next_contact1_crushed.x = l.springing_corner_saved.x;
}

}  // namespace

void plot_hinge_markers(PlotContext& c)
{
    const long col = c.loop.joint_column;
    hinge_marker(c, col, col + 1, col + 2, col + 3, c.loop.points.contact1);
    hinge_marker(c, col + 2, col, col + 1, col + 3, c.loop.points.contact2);
}

void plot_block_outline(PlotContext& c)
{
    const AnalysisSession& s = c.session;
    repoint_springing(c);
    const PlotLoopState& l = c.loop;
    const ChainPoints& p = l.points;
    const BlockModel& b = s.block_model;
    const std::int16_t offset = b.span_joint_offset(l.k);
    if (!(l.j <= offset + b.ring_block_count(l.k, l.r))) return;
    const std::int16_t top = b.span_ring_count(l.k);

    line(c, p.contact1_crushed, p.next_contact1_crushed);
    line(c, p.contact2_crushed, p.next_contact2_crushed);
    line(c, p.contact1_crushed, p.contact2_crushed);
    if (l.r >= top || l.j != offset) line(c, p.next_contact2_crushed, p.next_contact1_crushed);
    // Both faces go to the script whole, also at the springing of a lower ring.
    write_short_pline(c.script, p.contact2_crushed, p.next_contact2_crushed);
    write_short_pline(c.script, p.next_contact1_crushed, p.contact1_crushed);

    // A joint is continuous in the script, and drawn between its contact points, when a
    // column of it takes part in the mechanism.
    const long col = l.joint_column;
    std::string_view type = "dot";
    if (active_sum(s, col) > 0) {
        line(c, p.contact1, p.contact2);
        type = "continuous";
    }
    write_script_linetype(c.script, type);
    write_short_pline(c.script, p.contact1_crushed, p.contact2_crushed);
    type = "dot";
    if (active_sum(s, col + 4) > 0) {
        line(c, p.next_contact2, p.next_contact1);
        type = "continuous";
    }
    write_script_linetype(c.script, type);
    write_short_pline(c.script, p.next_contact2_crushed, p.next_contact1_crushed);
    write_script_linetype(c.script, "continuous");
}

void plot_point_loads(PlotContext& c)
{
    const AnalysisSession& s = c.session;
    const PlotLoopState& l = c.loop;
    const BlockModel& b = s.block_model;
    if (l.r != b.span_ring_count(l.k)) return;
    const PointLoadList& loads = s.point_load_list;
    const double lc = s.current_load_case;
    if (!loads.point_load_count.contains(to_int32(lc))) return;
    const double count = loads.point_load_count(lc);
    const ChainPoints& p = l.points;
    const JointGeometry& g = s.joint_geometry;
    const double l1 = s.bridge_data.span_lengths(1);
    const double theta = l.ring_rotation;
    const double largest = loads.largest_live_load_pressure;

    for (double i = 1; i <= count; i += 1) {
        if (loads.point_load_span(lc, i) != l.k || loads.point_load_joint(lc, i) != l.j) continue;
        const double magnitude = loads.point_load_magnitude(lc, i);
        const double offset_length = loads.point_load_offset_length(lc, i);
        const double offset_angle = theta + loads.point_load_offset_angle(lc, i);
        PlotPoint at;
        if (l.j == b.span_joint_offset(l.k)) {
            // At the springing the load stands on the block's load point.
            const double r4 = g.joint_fourth_radius(l.k, l.r, l.j);
            const double a4 = g.joint_fourth_angle(l.k, l.r, l.j);
            at = {l.pen_previous_x + r4 * std::cos(a4) + offset_length * std::cos(offset_angle),
                  l.pen_previous_y + r4 * std::sin(a4) + offset_length * std::sin(offset_angle)};
        } else {
            const double face = std::hypot(p.next_contact1_crushed.x - p.contact1_crushed.x,
                                           p.next_contact1_crushed.y - p.contact1_crushed.y);
            at = {p.contact1_crushed.x + (face / 2 + offset_length) * std::cos(offset_angle),
                  p.contact1_crushed.y + (face / 2 + offset_length) * std::sin(offset_angle)};
        }
        const double half_width = loads.point_load_width(lc, i) / 2;
        // A load without width, or a case without pressure, has no box to scale.
        if (magnitude != 0 && s.display_flags.show_live_load_pressures == 1.0 && half_width > 0 &&
            largest > 0) {
            const double height = magnitude / (2 * half_width) / largest * l1 / 30;
            c.canvas.box(at.x - half_width, at.y + height, at.x + half_width, at.y, kBlack, true);
        }
        const double shaft_top = magnitude * l1 / 6 + at.y;
        c.script.write_pline_width_point({at.x, l1 * magnitude + at.y}, {at.x, shaft_top});
        c.script.write_pline_zero_start_width({at.x, shaft_top}, {at.x, at.y});
    }
}

}  // namespace tavo
