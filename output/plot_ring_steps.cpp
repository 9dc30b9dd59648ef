// The joint loop body of the table road's rings: the chain steps in their order with the ring
// overlays (centreline, ring constraints, glued joints, profile-abutment end lines, span-end
// elements), the dead-load arrows and the backing-zone fill elements between them, then the
// gross-displacement record, hinges, thrust, outlines and point loads.
#include "output/plot_ring_steps.h"

#include <cmath>

#include "output/gross_displacement_record.h"
#include "output/script_writer.h"
#include "platform/vb_math.h"

namespace tavo {
namespace {

constexpr int kGreen = 2;
constexpr int kRed = 4;
constexpr int kDarkGrey = 8;
constexpr int kLightMagenta = 13;
constexpr int kBlack = 0;

// Fields of a fill element's entry.
constexpr int kFillElementType = 1;
constexpr int kFillElementForce = 7;   // kN, in the last solution
constexpr int kFillElementLength = 8;  // mm
// Drawing mm per kN/m2 of fill pressure.
constexpr double kArrowScale = 15.0;
// Pressure areas (m2) at or below this carry no arrow component.
constexpr double kSmallestArea = 1E-5;
// A ring block's fill element below this share of the largest element force is inactive.
constexpr double kActiveElementShare = 0.001;
// Fill pressure (kN/m2) above which a block lies in the masonry backing.
constexpr double kBackingPressure = 999.0;
// Arrow barbs: their length as a share of the first span, and their angle to the shaft (rad).
constexpr double kBarbShare = 0.2 / 15;
constexpr double kBarbAngle = 0.3;

PlotPoint along(const PlotPoint& p, double length, double angle)
{
    return {p.x + length * std::cos(angle), p.y + length * std::sin(angle)};
}

double fill_element_field(const AnalysisSession& s, long k, long r, long j, long field)
{
    const Table4<double>& t = s.block_load_tables.fill_element_table;
    return t.contains(k, r, j, field) ? t(k, r, j, field) : 0.0;
}

// The line at joint 1 of a ring that starts on a profile abutment, also in the script.
void draw_profile_end_line(PlotContext& c, const PlotPoint& pen, const ChainJoint& joint)
{
    const PlotPoint p1 = along(pen, 2 * joint.radius, kPi / 2 + joint.angle + joint.position_angle);
    const PlotPoint p2 = along(pen, 2 * joint.radius, joint.angle - kPi / 2 - joint.position_angle);
    c.canvas.line(p1.x, p1.y, p2.x, p2.y);
    write_script_pline(c.script, p1.x, p1.y, p2.x, p2.y);
}

// The span-end elements of the spandrel model at a span's first own joint of its top ring:
// the last block advance is replaced by the spandrel chord of the springing joint.
void draw_span_start_elements(PlotContext& c, const PlotPoint& pen)
{
    const AnalysisSession& s = c.session;
    PlotLoopState& l = c.loop;
    const std::int16_t k = l.k;
    const std::int16_t o = s.block_model.span_joint_offset(k);
    const JointGeometry& g = s.joint_geometry;
    const SpandrelJointGeometry& sg = s.spandrel_joint_geometry;
    const double theta = l.ring_rotation;
    const double back = g.joint_second_radius(k, l.r, o);
    const double back_angle = theta + g.joint_second_angle(k, l.r, o);
    const double chord = sg.spandrel_second_radius(k, o);
    const double chord_angle = theta + sg.spandrel_second_angle(k, o);
    l.end_element_x = pen.x - back * std::cos(back_angle) + chord * std::cos(chord_angle);
    l.end_element_y = pen.y - back * std::sin(back_angle) + chord * std::sin(chord_angle);
    l.end_element_rotation = theta;
    plot_end_elements(c, k, l.end_element_x, l.end_element_y, l.end_element_rotation,
                      l.end_element_column);
}

// Lines to the points where this joint rests on the neighbouring rings.
void draw_ring_constraints(PlotContext& c, const PlotPoint& pen)
{
    const AnalysisSession& s = c.session;
    const PlotLoopState& l = c.loop;
    if (s.display_flags.show_ring_constraints != 1.0) return;
    const RingInterfaceMatch& m = s.ring_interface_match;
    const BlockModel& b = s.block_model;
    const std::int16_t k = l.k;
    const std::int16_t r = l.r;
    const double offset = b.span_joint_offset(k);
    auto draw = [&](const Table3<double>& index, const Table3<double>& radius,
                    const Table3<double>& angle, std::int16_t ring) {
        const double last = b.ring_block_count(k, ring) + offset + 1;
        for (long q = 1; q <= last; ++q) {
            if (index(k, ring, q) != l.j) continue;
            const PlotPoint to =
                along(pen, radius(k, ring, q), l.ring_rotation + angle(k, ring, q));
            c.canvas.line(pen.x, pen.y, to.x, to.y, kLightMagenta);
        }
    };
    if (r < b.span_ring_count(k)) {
        draw(m.ring_match_first_index, m.ring_match_first_radius, m.ring_match_first_angle,
             to_int16(r + 1.0));
    }
    if (r > 1) {
        draw(m.ring_match_second_index, m.ring_match_second_radius, m.ring_match_second_angle, r);
    }
}

// The red arrow of the block's fill pressures, pointing at its load point, on the top ring.
void draw_dead_load_arrow(PlotContext& c, const PlotPoint& pen)
{
    const AnalysisSession& s = c.session;
    const PlotLoopState& l = c.loop;
    const BlockModel& b = s.block_model;
    const std::int16_t k = l.k;
    const std::int16_t r = l.r;
    const std::int16_t j = l.j;
    const double offset = b.span_joint_offset(k);
    if (r != b.span_ring_count(k) || !(j < b.ring_block_count(k, r) + offset + 1) ||
        s.display_flags.show_dead_load_pressures != 1.0) {
        return;
    }
    const BlockLoadTables& loads = s.block_load_tables;
    const double horizontal = loads.horizontal_fill_forces(k, r, j);
    const double vertical = loads.vertical_fill_loads(k, r, j);
    if (horizontal == 0 && vertical == 0) return;

    const JointGeometry& g = s.joint_geometry;
    const double theta = l.ring_rotation;
    const double r4 = g.joint_fourth_radius(k, r, j);
    const double a4 = g.joint_fourth_angle(k, r, j);
    PlotPoint head = along(pen, r4, theta + a4);
    if (j < offset && horizontal >= 0) head = along(pen, r4, kPi - (a4 - theta));

    const float largest = s.lp_solution.largest_contact_force;
    const bool element_active =
        fill_element_field(s, k, r, j, kFillElementForce) >= kActiveElementShare * largest &&
        largest > 1E-5F;
    const double h =
        (j <= offset || s.lp_dimensions.fill_element_count <= 0 || element_active) ? 1.0 : 0.0;
    const double area_h = std::fabs(loads.horizontal_pressure_areas(k, j));
    const double area_v = loads.vertical_pressure_areas(k, j);
    PlotPoint tail = head;
    if (area_h > kSmallestArea) tail.x = head.x + kArrowScale * horizontal * h / area_h;
    if (area_v > kSmallestArea) tail.y = head.y + kArrowScale * vertical / area_v;

    double beta = tail.x - head.x != 0 ? atn((tail.y - head.y) / (tail.x - head.x)) : kPi / 2;
    if (tail.y - head.y == 0 && head.x > tail.x) beta += kPi;
    if (beta < 0) beta += kPi;
    const double barb = s.bridge_data.span_lengths(1) * kBarbShare;
    const PlotPoint barb1 = along(head, barb, beta - kBarbAngle);
    const PlotPoint barb2 = along(head, barb, beta + kBarbAngle);
    c.canvas.line(head.x, head.y, tail.x, tail.y, kRed);
    c.canvas.line(head.x, head.y, barb1.x, barb1.y, kRed);
    c.canvas.line(head.x, head.y, barb2.x, barb2.y, kRed);
    write_script_pline(c.script, head.x, head.y, tail.x, tail.y);
}

// A black square on a glued joint, a fifth of the first ring's thickness across.
void draw_glued_joint(PlotContext& c, const PlotPoint& pen)
{
    const AnalysisSession& s = c.session;
    const PlotLoopState& l = c.loop;
    if (s.block_model.glued_joint_flags(l.k, l.r, l.j) == 0) return;
    const double t = s.block_model.ring_thickness(1, 1) / 10;
    c.canvas.box(pen.x - t, pen.y - t, pen.x + t, pen.y + t, kBlack, true);
}

// The fill element of a top-ring block in the masonry backing: a dark grey line from the
// middle of its displaced upper side, as long as the element.
void draw_backing_fill_element(PlotContext& c)
{
    const AnalysisSession& s = c.session;
    const PlotLoopState& l = c.loop;
    const BlockModel& b = s.block_model;
    const std::int16_t k = l.k;
    const std::int16_t r = l.r;
    const std::int16_t j = l.j;
    const BlockLoadTables& loads = s.block_load_tables;
    const double area = loads.horizontal_pressure_areas(k, j);
    if (r != b.span_ring_count(k) || !(s.material_properties.backing_depth > 0) || area == 0 ||
        j < b.span_joint_offset(k)) {
        return;
    }
    const double pressure = std::fabs(loads.horizontal_fill_forces(k, r, j) / area);
    if (!(pressure > kBackingPressure)) return;
    const PlotPoint& a = l.points.contact1_crushed;
    const PlotPoint& e = l.points.next_contact1_crushed;
    const PlotPoint middle{(a.x + e.x) / 2, (a.y + e.y) / 2};
    const double type = fill_element_field(s, k, r, j, kFillElementType);
    const double length = fill_element_field(s, k, r, j, kFillElementLength);
    // An element at a free end reaches a fiftieth of the span further.
    const double extra = (std::fabs(type) - 1) * s.bridge_data.span_lengths(k) / 50;
    if (type >= 1)
        c.canvas.line(middle.x, middle.y, middle.x + length + extra, middle.y, kDarkGrey);
    if (type <= -1) {
        c.canvas.line(middle.x, middle.y, middle.x - length - extra, middle.y, kDarkGrey);
    }
}

}  // namespace

void TableRoadRingSteps::ring_start(PlotContext& c)
{
    plot_bridge_end_elements(c);
}

void TableRoadRingSteps::joint(PlotContext& c)
{
    AnalysisSession& s = c.session;
    PlotLoopState& l = c.loop;
    const BridgeData& bridge = s.bridge_data;
    const BlockModel& b = s.block_model;
    const JointGeometry& g = s.joint_geometry;
    const CrushingDepths& depths = s.crushing_depths;
    const CrushingIterationSettings& crushing = s.crushing_iteration_settings;
    const DisplayFlags& show = s.display_flags;
    const std::int16_t k = l.k;
    const std::int16_t r = l.r;
    const std::int16_t j = l.j;
    const std::int16_t offset = b.span_joint_offset(k);
    const double f = crushing.previous_crushing_factor * crushing.finite_strength_on;
    const ChainJoint joint{g.joint_radius(k, r, j), g.joint_position_angle(k, r, j),
                           g.joint_angle(k, r, j)};
    const ChainJoint next{g.joint_radius(k, r, j + 1), g.joint_position_angle(k, r, j + 1),
                          g.joint_angle(k, r, j + 1)};
    PlotPoint pen{l.pen_x, l.pen_y};
    PlotPoint previous{l.pen_previous_x, l.pen_previous_y};

    if (j == 1 &&
        (bridge.lhs_abutment_profile_on == 1.0 || bridge.rhs_abutment_profile_on == 1.0)) {
        draw_profile_end_line(c, pen, joint);
    }
    if (j == offset + 1 && bridge.spandrel_model_on != 0 && r == b.span_ring_count(k) &&
        !(k == 1 && bridge.lhs_abutment_present != 1.0)) {
        draw_span_start_elements(c, pen);
    }

    const JointMovement move = joint_movement(s, l.joint_column);
    cross_joint(pen, previous, l.ring_rotation, joint, move);
    if (show.show_arch_centreline == 1.0) {
        c.canvas.line(pen.x, pen.y, previous.x, previous.y, kGreen);
    }
    slide_joint(pen, l.ring_rotation, joint, move, s.material_properties.radial_friction);
    start_face_points(l.points, pen, l.ring_rotation, joint,
                      f * depths.crushing_depth_previous(k, r, j),
                      f * depths.crushing_depth(k, r, j));

    draw_ring_constraints(c, pen);
    draw_dead_load_arrow(c, pen);
    draw_glued_joint(c, pen);

    advance_block(pen, previous, l.ring_rotation, g.joint_second_radius(k, r, j),
                  g.joint_second_angle(k, r, j));
    if (show.show_arch_centreline == 1.0 && !(k == bridge.span_count + 1 && j == offset)) {
        c.canvas.line(pen.x, pen.y, previous.x, previous.y, kGreen);
    }
    l.pen_x = pen.x;
    l.pen_y = pen.y;
    l.pen_previous_x = previous.x;
    l.pen_previous_y = previous.y;
    if (j == b.ring_block_count(k, r) + offset) record_ring_closure(c);

    end_face_points(l.points, pen, l.ring_rotation, next,
                    f * depths.crushing_depth_previous(k, r, j + 1),
                    f * depths.crushing_depth(k, r, j + 1));

    draw_backing_fill_element(c);
    record_displaced_geometry(c);
    track_quarter_point(c);
    plot_hinge_markers(c);
    plot_joint_thrust(c, iteration_report_shown_ && iteration_report_shown_());
    plot_block_outline(c);
    plot_point_loads(c);
}

}  // namespace tavo
