// Contact search between the spandrel courses and the outermost ring. Both chains are walked
// in the span's frame from its springing corners: the ring's reference points with JointGeometry,
// the courses' with SpandrelJointGeometry. The two crown tests measure x from the span's centre
// line (x_frame - L / 2), as the courses' own formulas do.
#include "analysis/spandrel_contacts.h"

#include <cmath>
#include <vector>

#include "analysis/block_geometry.h"
#include "analysis/model_springing.h"
#include "platform/vb_math.h"

namespace tavo {
namespace {

constexpr double kHalfPi = kPi / 2.0;

// Two x this close (mm) count as equal: a corner on the shared end of two blocks lies on both,
// a corner this close to the crown is on it. Well below any block, well above the rounding of
// frame coordinates of some metres.
constexpr double kXTolerance = 1E-5;

ModelPoint unit(double angle)
{
    return {std::cos(angle), std::sin(angle)};
}

struct PolarOffset {
    double distance = 0.0;  // mm
    double angle = 0.0;     // rad, upward rule
};

PolarOffset polar_offset(ModelPoint from, ModelPoint to)
{
    const ModelPoint d = to - from;
    return {distance(from, to), direction_angle(d.x, d.y, DirectionRule::upward)};
}

bool within(double low, double x, double high)
{
    return low - kXTolerance < x && x < high + kXTolerance;
}

// The outermost ring of span s: reference point P(b) and extrados end E(b) of its joints
// off + 1 .. off + N + 1, indexed from off + 1.
struct RingChain {
    long first = 0;  // off + 1
    std::vector<ModelPoint> reference;
    std::vector<ModelPoint> extrados;
    ModelPoint p(long b) const { return reference.at(static_cast<std::size_t>(b - first)); }
    ModelPoint e(long b) const { return extrados.at(static_cast<std::size_t>(b - first)); }
};

RingChain walk_ring(const AnalysisSession& s, long span)
{
    const JointGeometry& g = s.joint_geometry;
    const CrushingDepths& d = s.crushing_depths;
    const double c = s.crushing_iteration_settings.finite_strength_on;
    const long t = s.block_model.span_ring_count(span);
    const long off = s.block_model.span_joint_offset(span);
    const long last = off + s.block_model.ring_block_count(span, t) + 1;
    auto rho = [&](long b) { return g.joint_radius(span, t, b); };
    auto alpha = [&](long b) { return g.joint_position_angle(span, t, b); };
    auto theta = [&](long b) { return g.joint_angle(span, t, b); };

    RingChain ring;
    ring.first = off + 1;
    const ModelPoint il =
        springing_corner(s.springing_corners, SpringingCorner::inner_left, span, t);
    ModelPoint p = il + (rho(off + 1) + c * d.crushing_depth(span, t, off + 1)) *
                            unit(theta(off + 1) - alpha(off + 1) + kHalfPi);
    for (long b = off + 1; b <= last; ++b) {
        if (b > off + 1) {
            p = p +
                g.joint_second_radius(span, t, b - 1) * unit(g.joint_second_angle(span, t, b - 1)) +
                (2.0 * rho(b) * std::sin(alpha(b))) * unit(theta(b));
        }
        ring.reference.push_back(p);
        ring.extrados.push_back(p + (rho(b) + c * d.crushing_depth_previous(span, t, b)) *
                                        unit(theta(b) + alpha(b) + kHalfPi));
    }
    return ring;
}

// The courses of one end of span s: midpoint Q(j) and ring-side end T(j) of bed joints
// off_k + 1 .. off_k + c_k + 1, indexed from off_k + 1.
struct CourseChain {
    long first = 0;        // off_k + 1
    long last_course = 0;  // off_k + c_k
    std::vector<ModelPoint> middle;
    std::vector<ModelPoint> ring_side;
    ModelPoint q(long j) const { return middle.at(static_cast<std::size_t>(j - first)); }
    ModelPoint t(long j) const { return ring_side.at(static_cast<std::size_t>(j - first)); }
};

CourseChain walk_courses(const AnalysisSession& s, long span, int side, double left_dx,
                         double left_dy, double right_dx, double right_dy)
{
    const SpandrelJointGeometry& g = s.spandrel_joint_geometry;
    const BridgeData& bridge = s.bridge_data;
    const long k = span + side;
    const long off_k = s.block_model.span_joint_offset(k);
    const long count = bridge.span_spandrel_count(k);
    const long t = s.block_model.span_ring_count(span);
    const double sigma = side == 0 ? 1.0 : -1.0;
    auto rho = [&](long j) { return g.spandrel_joint_radius(k, j); };
    auto alpha = [&](long j) { return g.spandrel_joint_position_angle(k, j); };
    auto theta = [&](long j) { return g.spandrel_joint_angle(k, j); };

    CourseChain chain;
    chain.first = off_k + 1;
    chain.last_course = off_k + count;
    const long j0 = chain.first;
    const SpringingCorners& corners = s.springing_corners;
    const ModelPoint ol = springing_corner(corners, SpringingCorner::outer_left, span, t);
    const ModelPoint orr = springing_corner(corners, SpringingCorner::outer_right, span, t);
    ModelPoint q;
    if (side == 0 && span == 1 && bridge.lhs_abutment_present == 0.0) {
        q = ol + rho(j0) * unit(theta(j0) - alpha(j0) + kHalfPi) - ModelPoint{left_dx, left_dy};
    } else if (side == 1 && span == bridge.span_count && bridge.rhs_abutment_present == 0.0) {
        q = orr + rho(j0) * unit(theta(j0) - alpha(j0) + kHalfPi) + ModelPoint{right_dx, -right_dy};
    } else if (side == 0) {
        q = ol + rho(j0) * unit(theta(j0) - alpha(j0) + kHalfPi);
    } else {
        q = orr + rho(j0) * unit(theta(j0) + alpha(j0) - kHalfPi);
    }
    for (long j = j0; j <= chain.last_course + 1; ++j) {
        if (j > j0) {
            q = q + g.spandrel_second_radius(k, j - 1) * unit(g.spandrel_second_angle(k, j - 1)) +
                (2.0 * rho(j) * std::sin(alpha(j))) * unit(theta(j));
        }
        chain.middle.push_back(q);
        chain.ring_side.push_back(q + rho(j) * unit(theta(j) - sigma * kHalfPi - sigma * alpha(j)));
    }
    return chain;
}

// Course corners on the ring's extrados, with the end's springing_block_numbers entry.
void find_course_corners(AnalysisSession& s, long span, int side, const RingChain& ring,
                         const CourseChain& courses)
{
    SpandrelLineHits& h = s.spandrel_line_hits;
    const BridgeData& bridge = s.bridge_data;
    const long off = s.block_model.span_joint_offset(span);
    const long last_block =
        off + s.block_model.ring_block_count(span, s.block_model.span_ring_count(span));
    const long off_k = s.block_model.span_joint_offset(span + side);
    const double half = bridge.span_lengths(span) / 2.0;
    const double crown = bridge.span_split_fractions(span) * bridge.span_lengths(span) - half;

    bool found = false;
    for (long j = courses.first; j <= courses.last_course; ++j) {
        const ModelPoint corner = courses.t(j);
        for (long b = off + 1; b <= last_block; ++b) {
            if (found || !within(ring.e(b).x, corner.x, ring.e(b + 1).x)) continue;
            if (within(crown, corner.x - half, crown)) found = true;
            h.springing_block_numbers(span, side) = static_cast<double>(j - off_k - 1);
            const PolarOffset o = polar_offset(ring.p(b), corner);
            h.spandrel_hit_block(span, side, j) = static_cast<double>(b);
            h.spandrel_hit_distance(span, side, j) = o.distance;
            h.spandrel_hit_angle(span, side, j) = o.angle;
        }
    }
}

// Ring joint ends beside the courses' ring-side faces.
void find_ring_corners(AnalysisSession& s, long span, int side, const RingChain& ring,
                       const CourseChain& courses)
{
    SpandrelLineHits& h = s.spandrel_line_hits;
    const long off = s.block_model.span_joint_offset(span);
    const long last_joint =
        off + s.block_model.ring_block_count(span, s.block_model.span_ring_count(span)) + 1;
    const double half = s.bridge_data.span_lengths(span) / 2.0;

    for (long b = off + 1; b <= last_joint; ++b) {
        const ModelPoint end = ring.e(b);
        bool found = false;
        for (long j = courses.first; j <= courses.last_course; ++j) {
            const double lower = courses.t(j).x;
            const double upper = courses.t(j + 1).x;
            const bool beside =
                side == 0 ? within(lower, end.x, upper) : within(upper, end.x, lower);
            if (found || !beside) continue;
            if (within(0.0, upper - half, 0.0)) found = true;
            const PolarOffset o = polar_offset(courses.q(j), end);
            h.joint_line_hit_block(span, b) = static_cast<double>(j);
            h.joint_line_hit_distance(span, b) = o.distance;
            h.joint_line_hit_angle(span, b) = o.angle;
        }
    }
}

// Clears the vertical fill loads of the top-ring blocks outside the span's pressure range.
void restrict_fill_loads(AnalysisSession& s)
{
    const BlockModel& model = s.block_model;
    const SpandrelLineHits& h = s.spandrel_line_hits;
    for (long span = 1; span <= s.bridge_data.span_count; ++span) {
        const long t = model.span_ring_count(span);
        const long last = model.span_joint_offset(span) + model.ring_block_count(span, t);
        for (long b = 1; b <= last; ++b) {
            const bool inside =
                h.pressure_block_range(span, 0) < b && b < h.pressure_block_range(span, 1);
            if (!inside) s.block_load_tables.vertical_fill_loads(span, t, b) = 0.0;
        }
    }
}

}  // namespace

void prepare_spandrel_geometry(AnalysisSession& session, double left_dx, double left_dy,
                               double right_dx, double right_dy)
{
    if (session.bridge_data.spandrel_model_on == 0.0) return;
    SpandrelLineHits& h = session.spandrel_line_hits;
    for (long span = 1; span <= session.bridge_data.span_count; ++span) {
        const RingChain ring = walk_ring(session, span);
        for (int side = 0; side <= 1; ++side) {
            const CourseChain courses =
                walk_courses(session, span, side, left_dx, left_dy, right_dx, right_dy);
            find_course_corners(session, span, side, ring, courses);
            h.pressure_block_range(span, side) =
                to_int16(h.spandrel_hit_block(span, side, courses.last_course));
            session.lp_dimensions.spandrel_block_count += h.springing_block_numbers(span, side);
            find_ring_corners(session, span, side, ring, courses);
        }
    }
    if (h.restrict_pressures_to_range != 0.0) restrict_fill_loads(session);
}

}  // namespace tavo
