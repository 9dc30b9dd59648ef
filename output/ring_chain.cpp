// The displaced ring chain: the pen, the block rotation and the contact points of every joint
// from the solution's turns and slides; and the spandrel-model end elements, walked the same way.
#include <cmath>
#include <span>

#include "output/plot_ring_steps.h"
#include "output/script_writer.h"
#include "platform/vb_math.h"

namespace tavo {
namespace {

// A slide column is in metres; the drawing is in mm.
constexpr double kSlideToMm = 1000.0;
// Below this (rad or m after magnification) a column's value is the solution's zero.
constexpr double kZeroValue = 0.00001;

// Returns the point `length` away from p in direction `angle` (radians from the +x axis); a
// negative length steps the opposite way, which end_face_points relies on.
PlotPoint along(const PlotPoint& p, double length, double angle)
{
    return {p.x + length * std::cos(angle), p.y + length * std::sin(angle)};
}

// A column outside the table reads as 0.0, so a column past the solution's end counts as no
// movement.
double value_at(const Table1<double>& values, long column)
{
    return values.contains(column) ? values(column) : 0.0;
}

// A column outside the flag table reads as 0, so it counts as inactive.
std::int16_t flag_at(const Table1<std::int16_t>& flags, long column)
{
    return flags.contains(column) ? flags(column) : std::int16_t{0};
}

}  // namespace

// Reads the four consecutive solution columns starting at `column` into the members of
// JointMovement, in their declared order; missing columns give 0.
JointMovement joint_movement(const AnalysisSession& s, long column)
{
    const Table1<double>& v = s.lp_solution.solution_values;
    return {value_at(v, column), value_at(v, column + 1), value_at(v, column + 2),
            value_at(v, column + 3)};
}

// Moves the pen across the joint as a chord of the joint circle: length
// 2·radius·sin(position_angle + a + b), direction joint.angle + a − b plus the chain's rotation so
// far; e.g. a = b = 0 and position_angle = π/2 give the full 2·radius. The old pen is kept in
// pen_previous.
void cross_joint(PlotPoint& pen, PlotPoint& pen_previous, double rotation, const ChainJoint& joint,
                 const JointMovement& move)
{
    const double a = move.turn1;
    const double b = move.turn2;
    pen_previous = pen;
    pen = along(pen, 2 * joint.radius * std::sin(joint.position_angle + a + b),
                joint.angle + a - b + rotation);
}

void slide_joint(PlotPoint& pen, double& rotation, const ChainJoint& joint,
                 const JointMovement& move, double friction)
{
    // The slide runs along the undisplaced joint; its dilatancy opens the joint along the normal.
    const double opening = kSlideToMm * friction * (move.slide1 + move.slide2);
    // Example: slide1 = 0.002 and slide2 = 0.001 with friction 0.5 give an opening of 1.5 mm along
    // the joint and a slide of 1 mm across it.
    const double slide = kSlideToMm * (move.slide1 - move.slide2);
    pen = along(pen, opening, joint.angle);
    pen = along(pen, slide, joint.angle + kPi / 2);
    // The rotation is passed by reference, so every later face and block of this chain is drawn
    // turned by the sum of these increments.
    rotation += 2 * (move.turn1 - move.turn2);
}

// Sets the two contacts of the joint's near face, `radius` from the pen on either side
// (joint.angle ± (π/2 + position_angle) plus rotation); the crushed points lie further out by
// offset1 and offset2.
void start_face_points(ChainPoints& p, const PlotPoint& pen, double rotation,
                       const ChainJoint& joint, double offset1, double offset2)
{
    const double side1 = rotation + joint.angle + kPi / 2 + joint.position_angle;
    const double side2 = rotation + joint.angle - kPi / 2 - joint.position_angle;
    p.contact1 = along(pen, joint.radius, side1);
    p.contact1_crushed = along(pen, joint.radius + offset1, side1);
    p.contact2 = along(pen, joint.radius, side2);
    p.contact2_crushed = along(pen, joint.radius + offset2, side2);
}

// Steps the pen across the block along its chord; it must run after the near face is set and
// before the far face, because both faces are measured from the pen.
void advance_block(PlotPoint& pen, PlotPoint& pen_previous, double rotation, double chord_radius,
                   double chord_angle)
{
    pen_previous = pen;
    pen = along(pen, chord_radius, rotation + chord_angle);
}

// Uses the next joint's geometry with negated lengths, so the far-face points sit behind the pen.
void end_face_points(ChainPoints& p, const PlotPoint& pen, double rotation, const ChainJoint& next,
                     double offset1, double offset2)
{
    // Seen from the near side: the far side's directions turned by half a turn.
    const double side1 = rotation + next.angle - kPi / 2 - next.position_angle;
    const double side2 = rotation + next.angle + kPi / 2 + next.position_angle;
    p.next_contact1 = along(pen, -next.radius, side1);
    p.next_contact1_crushed = along(pen, -(next.radius + offset1), side1);
    p.next_contact2 = along(pen, -next.radius, side2);
    p.next_contact2_crushed = along(pen, -(next.radius + offset2), side2);
}

// Emits a one-segment polyline, with both ends converted by short_point.
void write_short_pline(ScriptWriter& script, const PlotPoint& from, const PlotPoint& to)
{
    const ScriptPoint end = short_point(to.x, to.y);
    script.write_constant_width_pline(short_point(from.x, from.y), std::span(&end, 1));
}

// Draws each end element of the span in turn, each consuming four solution columns. x, y, rotation
// and column are updated in place, so the caller can carry on from where the walk ended.
void plot_end_elements(PlotContext& c, std::int16_t span, double& x, double& y, double& rotation,
                       std::int16_t& column)
{
    const AnalysisSession& s = c.session;
    const SpandrelJointGeometry& g = s.spandrel_joint_geometry;
    const LpSolution& sol = s.lp_solution;
    const double friction = s.material_properties.radial_friction;
    const std::int16_t first = s.block_model.span_joint_offset(span);
    const std::int16_t count = s.bridge_data.span_spandrel_count(span);
    // The hinge marker size is a fixed share of the first span; e.g. a span of 15000 gives a
    // circle radius of 100.
    const double hinge_radius = s.bridge_data.span_lengths(1) / 150;
    constexpr int kLightGrey = 7;

    auto joint_at = [&](long i) {
        return ChainJoint{g.spandrel_joint_radius(span, i),
                          g.spandrel_joint_position_angle(span, i),
                          g.spandrel_joint_angle(span, i)};
    };
    // Counts the active flags among the four columns of one joint; more than 0 means the joint
    // carries something.
    auto active_sum = [&](long col) {
        int sum = 0;
        for (long i = col; i <= col + 3; ++i) sum += flag_at(sol.active_columns, i);
        return sum;
    };
    // True when `turn` is the only active column of its four and its solution value is above
    // kZeroValue. An int16 flag below kZeroValue means a flag of 0 or less.
    auto alone = [&](long turn, long others0, long others1, long others2) {
        return flag_at(sol.active_columns, turn) == 1 &&
               flag_at(sol.active_columns, others0) < kZeroValue &&
               flag_at(sol.active_columns, others1) < kZeroValue &&
               flag_at(sol.active_columns, others2) < kZeroValue &&
               value_at(sol.solution_values, turn) > kZeroValue;
    };

    PlotPoint pen{x, y};
    PlotPoint previous;
    ChainPoints p;
    // Element i lies between joint i and joint i + 1, so joint_at(i + 1) is read for its far face.
    for (long i = first + 1; i <= first + count; ++i) {
        const ChainJoint joint = joint_at(i);
        const JointMovement move = joint_movement(s, column);
        // The order cross, slide, near face, advance, far face matters: each step moves the pen or
        // the rotation that the next step measures from.
        cross_joint(pen, previous, rotation, joint, move);
        slide_joint(pen, rotation, joint, move, friction);
        start_face_points(p, pen, rotation, joint, 0.0, 0.0);
        advance_block(pen, previous, rotation, g.spandrel_second_radius(span, i),
                      g.spandrel_second_angle(span, i));
        end_face_points(p, pen, rotation, joint_at(i + 1), 0.0, 0.0);

        // The block's sides are drawn in the default colour and both faces in light grey; an
        // active face is drawn again below in the default colour.
        c.canvas.line(p.contact1.x, p.contact1.y, p.next_contact1.x, p.next_contact1.y);
        c.canvas.line(p.contact2.x, p.contact2.y, p.next_contact2.x, p.next_contact2.y);
        c.canvas.line(p.contact1.x, p.contact1.y, p.contact2.x, p.contact2.y, kLightGrey);
        c.canvas.line(p.next_contact2.x, p.next_contact2.y, p.next_contact1.x, p.next_contact1.y,
                      kLightGrey);
        write_short_pline(c.script, p.contact2, p.next_contact2);
        write_short_pline(c.script, p.next_contact1, p.contact1);

        // The near face is solid, and dotted in the script otherwise, when any of this joint's
        // four columns is active.
        const bool start_active = active_sum(column) > 0;
        if (start_active) c.canvas.line(p.contact1.x, p.contact1.y, p.contact2.x, p.contact2.y);
        write_script_linetype(c.script, start_active ? "continuous" : "dot");
        write_short_pline(c.script, p.contact1, p.contact2);

        // The far face belongs to the next joint, whose columns start four on; the last element's
        // far face is always drawn solid.
        const bool end_active = i == first + count || active_sum(column + 4) > 0;
        if (end_active) {
            c.canvas.line(p.next_contact2.x, p.next_contact2.y, p.next_contact1.x,
                          p.next_contact1.y);
        }
        write_script_linetype(c.script, end_active ? "continuous" : "dot");
        write_short_pline(c.script, p.next_contact2, p.next_contact1);
        // Resets the linetype so that later polylines are not left dotted.
        write_script_linetype(c.script, "continuous");

        if (alone(column, column + 1, column + 2, column + 3)) {
            c.canvas.circle(p.contact1.x, p.contact1.y, hinge_radius);
        }
        if (alone(column + 2, column, column + 1, column + 3)) {
            c.canvas.circle(p.contact2.x, p.contact2.y, hinge_radius);
        }
        // Moves to the next joint's four columns; after the loop, `column` is left just past this
        // span's columns.
        column = to_int16(column + 4.0);
    }
    x = pen.x;
    y = pen.y;
}

// Draws the spandrel end elements only when the spandrel model is on and the plot loop is at the
// first or the last span; the start pen, rotation and column are stored in the loop state even
// when an abutment suppresses the drawing.
void plot_bridge_end_elements(PlotContext& c)
{
    const AnalysisSession& s = c.session;
    const BridgeData& b = s.bridge_data;
    if (b.spandrel_model_on == 0) return;
    PlotLoopState& l = c.loop;
    const std::int16_t span_count = b.span_count;
    if (l.k != 1 && l.k != span_count) return;
    const SpandrelJointGeometry& g = s.spandrel_joint_geometry;
    const SpringingCorners& sc = s.springing_corners;
    const double columns = s.lp_dimensions.column_count;
    // The spandrel geometry of the right end is indexed by the support after the last span.
    const auto right = to_int16(span_count + 1.0);

    // A one-span bridge treats both of its ends in this one step, the left one first.
    const bool left_end = l.k == 1;
    const bool right_end = l.k == span_count;
    if (left_end) {
        const std::int16_t rings = s.block_model.span_ring_count(1);
        l.end_element_x = sc.springing_outer_left_x(1, rings);
        // The pen starts below the outer springing corner by sin(position_angle)·radius of the
        // first end joint.
        l.end_element_y =
            sc.springing_outer_left_y(1, rings) -
            std::sin(g.spandrel_joint_position_angle(1, 1)) * g.spandrel_joint_radius(1, 1);
        // The left end's columns start 4·spandrel_column_total before the last column; e.g. 400
        // columns and a total of 10 start at 361.
        l.end_element_column = to_int16(columns - 4 * b.spandrel_column_total + 1);
        l.end_element_rotation = l.ring_rotation;
        // Only an exact 1.0 marks the abutment as present, in which case the end elements are not
        // drawn.
        if (b.lhs_abutment_present != 1.0) {
            plot_end_elements(c, 1, l.end_element_x, l.end_element_y, l.end_element_rotation,
                              l.end_element_column);
        }
    }
    if (right_end) {
        const std::int16_t rings = s.block_model.span_ring_count(span_count);
        // The right springing corner is moved by the span offset of the loop state, as are all the
        // right end's points.
        l.end_element_x = sc.springing_outer_right_x(span_count, rings) + l.span_offset_x;
        l.end_element_y = sc.springing_outer_right_y(span_count, rings) -
                          std::sin(g.spandrel_joint_position_angle(right, 1)) *
                              g.spandrel_joint_radius(right, 1) +
                          l.span_offset_y;
        // The right end takes the last 4·count(right) columns; e.g. 400 columns and 5 elements
        // start at 381.
        l.end_element_column = to_int16(columns - 4.0 * b.span_spandrel_count(right) + 1);
        l.end_element_rotation = l.ring_rotation;
        if (b.rhs_abutment_present != 1.0) {
            plot_end_elements(c, right, l.end_element_x, l.end_element_y, l.end_element_rotation,
                              l.end_element_column);
        }
        // Afterwards the column is set a further 4·count(span_count) back; e.g. 400 columns with
        // counts 5 and 3 give 369.
        l.end_element_column = to_int16(
            columns - 4.0 * (b.span_spandrel_count(right) + b.span_spandrel_count(span_count)) + 1);
    }
}

}  // namespace tavo
