// Ring closure, displaced-geometry records and quarter-point tracking of a gross-displacement
// analysis on the table road.
#include "output/gross_displacement_record.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <ostream>
#include <string>

#include "output/plot_ring_steps.h"
#include "output/script_writer.h"
#include "platform/errors.h"
#include "platform/vb_math.h"

namespace tavo {
namespace {

bool gross_on(const AnalysisSession& s)
{
    // Only exactly 1.0 counts as on; any other stored value leaves the option off.
    return s.gross_displacement_state.gross_displacement_option == 1.0;
}

// Load case 1's first point load's span, 0 when there is none.
double quarter_point_span(const AnalysisSession& s)
{
    const Table2<double>& spans = s.point_load_list.point_load_span;
    // Without that entry the span is 0, which no pass counted from 1 matches, so the tracker never
    // arms or updates.
    return spans.contains(1, 1) ? spans(1, 1) : 0.0;
}

}  // namespace

void write_displaced_geometry_record(std::ostream& out, double x2, double y2, double x1,
                                     double y1, double direction)
{
    std::string line;
    // Each number is formatted on its own and the pieces are joined into one line, so the five
    // fields always appear in the same order.
    for (double v : {x2, y2, x1, y1, direction}) line += displaced_geometry_number_text(v);
    out << line << "\r\n";
    if (!out) raise_error(ErrorKind::file, "cannot write the displaced geometry");
}

void record_ring_closure(PlotContext& c)
{
    AnalysisSession& s = c.session;
    const PlotLoopState& l = c.loop;
    const JointGeometry& g = s.joint_geometry;
    const long next = l.j + 1;
    // Each joint has four columns, so adding 4 reads the movement of the next joint, the ring's
    // far end.
    const JointMovement move = joint_movement(s, l.joint_column + 4L);
    const double a = move.turn1;
    const double b = move.turn2;
    const double delta = 2 * (a - b);
    const double x = l.pen_x + 2 * g.joint_radius(l.k, l.r, next) *
                                   std::sin(g.joint_position_angle(l.k, l.r, next) + a + b) *
                                   std::cos(g.joint_angle(l.k, l.r, next) + a - b + delta);
    // On the undisplaced pass the x becomes the reference. On later passes, with the option on,
    // the error is reference minus current, e.g. 12000 - 11995 = 5 mm.
    if (s.crushing_iteration_settings.analysis_count == 0) {
        s.gross_displacement_tracker.closure_reference_x = x;
    } else if (gross_on(s)) {
        s.gross_displacement_state.gross_closure_error =
            s.gross_displacement_tracker.closure_reference_x - x;
    }
}

void record_displaced_geometry(PlotContext& c)
{
    const AnalysisSession& s = c.session;
    if (!gross_on(s) || c.mode >= 2 || c.displaced_geometry == nullptr) return;
    const PlotLoopState& l = c.loop;
    const PlotPoint& p1 = l.points.contact1_crushed;
    const PlotPoint& p2 = l.points.contact2_crushed;
    // The right abutment's records stand in the last span's frame, as its pass reads them back.
    double dx = l.span_offset_x;
    if (l.k > s.bridge_data.span_count) {
        // For example, with a last span of 10000 and a pier top of 1500, every x moves 11500 to
        // the left.
        dx -= s.bridge_data.span_lengths(l.k - 1) + s.bridge_data.pier_top_thickness(l.k);
    }
    // Both points are written at the lower of their two heights with direction pi/2, so the
    // support's first joint is a level face.
    if (s.block_model.span_joint_offset(l.k) > 0 && l.j == 1) {
        const double level = std::min(p1.y, p2.y);
        write_displaced_geometry_record(*c.displaced_geometry, p2.x - dx, level, p1.x - dx, level,
                                        kPi / 2);
        return;
    }
    write_displaced_geometry_record(*c.displaced_geometry, p2.x - dx, p2.y, p1.x - dx, p1.y,
                                    l.ring_rotation + s.joint_geometry.joint_angle(l.k, l.r, l.j));
}

void track_quarter_point(PlotContext& c)
{
    const PlotLoopState& l = c.loop;
    track_quarter_point_on_chord(c.session, l.k, l.r, l.j, l.span_offset_x,
                                 l.points.contact2_crushed, l.points.next_contact2_crushed);
}

void track_quarter_point_on_chord(AnalysisSession& s, std::int16_t k, std::int16_t r, long j,
                                  double span_offset_x, const PlotPoint& from, const PlotPoint& to)
{
    GrossDisplacementTracker& t = s.gross_displacement_tracker;
    const double span = quarter_point_span(s);
    // A quarter span before the span's middle: the span frames put x = 0 at the left intrados
    // springing and the middle at half the span.
    const double length = s.bridge_data.span_lengths(k);
    // This reduces to a quarter of the length; for a 20000 mm span the target is x = 5000 past the
    // span's origin.
    const double target_x = span_offset_x + length / 2 - length / 4;

    // The arming test comes after this one, so the call that arms the tracker does not also update
    // it. Updates begin on the next matching call.
    if (gross_on(s) && t.quarter_point_armed == 1.0 && r == 1 && j == t.quarter_point_joint &&
        k == span) {
        // The point is found at the same fraction along the displaced chord that it had along the
        // original chord.
        const double xq = from.x + t.quarter_point_fraction * (to.x - from.x);
        const double yq = from.y + t.quarter_point_fraction * (to.y - from.y);
        t.quarter_point_vertical = t.quarter_point_initial_y - yq;
        const double distance = std::hypot(target_x - xq, yq - t.quarter_point_initial_y);
        // A vertical movement (xq equal to target_x) would divide by zero, so it takes pi/2
        // directly.
        const double gamma =
            target_x - xq != 0 ? atn((t.quarter_point_initial_y - yq) / (target_x - xq)) : kPi / 2;
        // The movement is projected onto the normal of the original chord, whose angle is chord
        // angle - pi/2.
        t.quarter_point_radial =
            std::cos(gamma - (t.quarter_point_chord_angle - kPi / 2)) * distance;
        // The message after a pass reports the displacement of the solution just drawn.
        GrossDisplacementState& gross = s.gross_displacement_state;
        gross.gross_vertical_displacement = t.quarter_point_vertical;
        gross.gross_radial_displacement = t.quarter_point_radial;
    }

    // Both inequalities are strict, so to.x - from.x is positive and the divisions below cannot be
    // by zero. Once armed, nothing here disarms the tracker.
    if (from.x < target_x && target_x < to.x && r == 1 && t.quarter_point_armed == 0 &&
        k == span) {
        t.quarter_point_fraction = (target_x - from.x) / (to.x - from.x);
        t.quarter_point_initial_y = from.y + t.quarter_point_fraction * (to.y - from.y);
        t.quarter_point_chord_angle = atn((to.y - from.y) / (to.x - from.x));
        t.quarter_point_joint = static_cast<double>(j);
        t.quarter_point_armed = 1.0;
    }
}

}  // namespace tavo
