// Spandrel wall courses over the supports. The circle formulas of the courses measure x from
// the span's centre line, while the span frames put x = 0 at the left intrados springing: every
// x taken from the frames is moved by - L / 2 on the way in and every x handed back (the surface
// level's position) by + L / 2. Radii and angles do not depend on the origin.
#include "analysis/spandrel_courses.h"

#include <cmath>

#include "analysis/block_geometry.h"
#include "analysis/model_springing.h"
#include "analysis/shared_routines.h"
#include "platform/vb_math.h"

namespace tavo {
namespace {

constexpr double kHalfPi = kPi / 2.0;

// Two x this close (mm) count as equal: a ring-side bed-joint end this close to the centre line
// is on it. Well below any course dimension, well above the rounding of frame coordinates of
// some metres.
constexpr double kXTolerance = 1E-5;

// mm3 x kN/m3 to kN.
constexpr double kKnPerMm3 = 1E-9;

ModelPoint unit(double angle)
{
    return {std::cos(angle), std::sin(angle)};
}

// The support's courses and the frame they are built in.
class SupportCourses {
public:
    SupportCourses(AnalysisSession& s, long k)
        : s_(s),
          bridge_(s.bridge_data),
          model_(s.block_model),
          g_(s.spandrel_joint_geometry),
          k_(k),
          n_(bridge_.span_count),
          off_(model_.span_joint_offset(k))
    {
    }

    void build()
    {
        copy_ring_one_supports();
        const long count = bridge_.span_spandrel_count(k_);
        if (count == 0) return;

        ModelPoint i1;
        ModelPoint e1;
        place_first_bed_joint(i1, e1);
        const double height = s_.working_context.spandrel_header_value / count;
        for (long j = off_ + 1; j <= off_ + count; ++j) {
            const double y_top = i1.y + height;
            const ModelPoint i2{inner_x(i1, y_top), y_top};
            const ModelPoint e2{outer_x(e1, y_top), y_top};
            store_ring_side_angles(j, i1, e1);
            const BlockArea a = compute_block_area_and_centroid(i1, e1, i2, e2);
            const AnalysisWorkingContext& ctx = s_.working_context;
            g_.spandrel_course_weight(k_, j) =
                a.area * ctx.spandrel_wall_width * ctx.spandrel_unit_weight * kKnPerMm3;
            if (j == off_ + count) add_fill_above(j, i2, e2);
            store_polar_geometry(j, i1, e1, i2, e2, a);
            if (j == off_ + 1 && support_present()) link_support_top(j, i1);
            i1 = i2;
            e1 = e2;
        }
    }

private:
    bool left_end() const { return k_ == 1; }
    bool right_end() const { return k_ == n_ + 1; }
    bool pier() const { return !left_end() && !right_end(); }

    bool support_present() const
    {
        if (left_end()) return bridge_.lhs_abutment_present == 1.0;
        if (right_end()) return bridge_.rhs_abutment_present == 1.0;
        return true;
    }

    double length(long span) const { return bridge_.span_lengths(span); }

    // A springing corner of `span` with x from that span's centre line.
    ModelPoint centred(SpringingCorner which, long span, long ring) const
    {
        const ModelPoint p = springing_corner(s_.springing_corners, which, span, ring);
        return {p.x - length(span) / 2.0, p.y};
    }

    long top_ring(long span) const { return model_.span_ring_count(span); }
    double extrados_radius(long span) const
    {
        return s_.model_builder_tables.ring_surface_radius(span, top_ring(span));
    }
    // x of the crown of `span` from its centre line, measured from its left springing (for the
    // courses on its left) or from its right springing (for those on its right).
    double crown_from_left(long span) const
    {
        return bridge_.span_split_fractions(span) * length(span) +
               centred(SpringingCorner::inner_left, span, 1).x;
    }
    double crown_from_right(long span) const
    {
        return centred(SpringingCorner::inner_right, span, 1).x -
               (1.0 - bridge_.span_split_fractions(span)) * length(span) - bridge_.span_gap(span);
    }

    // Pier: the shift that carries a point of span k - 1 into span k's frame, its pier top being
    // level: x by the half spans, the gap and the pier top; y by the difference of the two
    // springing levels (the frame advance of the block loop).
    double carry_x() const
    {
        return length(k_ - 1) / 2.0 + bridge_.span_gap(k_ - 1) + length(k_) / 2.0 +
               bridge_.pier_top_thickness(k_);
    }
    double carry_y() const
    {
        return s_.springing_corners.springing_inner_left_y(k_, 1) -
               s_.springing_corners.springing_inner_right_y(k_ - 1, 1);
    }
    ModelPoint carried(ModelPoint p) const { return {p.x - carry_x(), p.y + carry_y()}; }

    void copy_ring_one_supports()
    {
        const JointGeometry& ring = s_.joint_geometry;
        for (long j = 1; j <= off_; ++j) {
            g_.spandrel_joint_radius(k_, j) = ring.joint_radius(k_, 1, j);
            g_.spandrel_joint_position_angle(k_, j) = ring.joint_position_angle(k_, 1, j);
            g_.spandrel_joint_angle(k_, j) = ring.joint_angle(k_, 1, j);
            g_.spandrel_second_radius(k_, j) = ring.joint_second_radius(k_, 1, j);
            g_.spandrel_second_angle(k_, j) = ring.joint_second_angle(k_, 1, j);
            g_.spandrel_third_radius(k_, j) = ring.joint_third_radius(k_, 1, j);
            g_.spandrel_third_angle(k_, j) = ring.joint_third_angle(k_, 1, j);
        }
    }

    // I1 (inner, larger x) and E1 of the first course's lower bed joint (out).
    void place_first_bed_joint(ModelPoint& i1, ModelPoint& e1) const
    {
        const AnalysisWorkingContext& ctx = s_.working_context;
        if (left_end()) {
            const ModelPoint ol = centred(SpringingCorner::outer_left, 1, top_ring(1));
            if (bridge_.lhs_abutment_present != 1.0) {
                i1 = ol - ModelPoint{ctx.spandrel_left_a, ctx.spandrel_left_b};
                e1 = ol - ModelPoint{ctx.spandrel_left_c, ctx.spandrel_left_d};
            } else {
                // The course stands on the abutment's top, whose back face is the top
                // thickness behind ring 1's intrados springing.
                i1 = ol;
                e1 = {centred(SpringingCorner::inner_left, 1, 1).x - bridge_.pier_top_thickness(1),
                      ol.y};
            }
        } else if (right_end()) {
            const ModelPoint outer = centred(SpringingCorner::outer_right, n_, top_ring(n_));
            if (bridge_.rhs_abutment_present != 1.0) {
                i1 = outer + ModelPoint{ctx.spandrel_right_c, -ctx.spandrel_right_d};
                e1 = outer + ModelPoint{ctx.spandrel_right_a, -ctx.spandrel_right_b};
            } else {
                i1 = {centred(SpringingCorner::inner_right, n_, 1).x +
                          bridge_.pier_top_thickness(n_ + 1),
                      outer.y};
                e1 = outer;
            }
        } else {
            i1 = centred(SpringingCorner::outer_left, k_, top_ring(k_));
            e1 = carried(centred(SpringingCorner::outer_right, k_ - 1, top_ring(k_ - 1)));
        }
    }

    // x of the upper inner corner at level y_top: on span k's extrados, at its crown above it.
    double inner_x(ModelPoint i1, double y_top) const
    {
        if (right_end()) return i1.x;
        const double rho = extrados_radius(k_);
        double x = rho > y_top ? -checked_sqrt(rho * rho - y_top * y_top) : crown_from_left(k_);
        // Below the extrados springing the course rises straight from its lower corner.
        if (left_end() && y_top < centred(SpringingCorner::outer_left, 1, top_ring(1)).y) {
            x = i1.x;
        }
        return x;
    }

    // x of the upper outer corner at level y_top: on the neighbouring span's extrados for a
    // pier or the right abutment, straight above for the left abutment.
    double outer_x(ModelPoint e1, double y_top) const
    {
        if (left_end()) return e1.x;
        if (right_end()) {
            const double rho = extrados_radius(n_);
            double x = rho > y_top ? checked_sqrt(rho * rho - y_top * y_top) : crown_from_right(n_);
            if (y_top < centred(SpringingCorner::outer_right, n_, top_ring(n_)).y) x = e1.x;
            return x;
        }
        const long before = k_ - 1;
        const double rho = extrados_radius(before);
        const double y_before = y_top - carry_y();  // the level in span k - 1's frame
        const double x = y_before < rho ? checked_sqrt(rho * rho - y_before * y_before)
                                        : crown_from_right(before);
        return x - carry_x();
    }

    // -atan(x / y) of a ring-side end: its angle from the upward vertical through the centre.
    static double angle_from_vertical(ModelPoint p) { return -atn(checked_divide(p.x, p.y)); }

    void store_ring_side_angles(long j, ModelPoint i1, ModelPoint e1)
    {
        Table3<double>& offsets = g_.spandrel_joint_offsets;
        if (left_end() || pier()) {
            offsets(k_, 0, j) = std::fabs(i1.x) > kXTolerance ? angle_from_vertical(i1) : 0.0;
        }
        if (right_end()) {
            offsets(n_, 1, j) = std::fabs(e1.x) > kXTolerance ? angle_from_vertical(e1) : 0.0;
        } else if (pier()) {
            // The span on the pier's left sees the course from its own centre line.
            offsets(k_ - 1, 1, j) =
                std::fabs(e1.x + carry_x()) <= kXTolerance ? 0.0 : angle_from_vertical(e1);
        }
    }

    // The top course also carries the fill between its upper face and the road surface. A
    // course standing above the surface gets no fill (not a negative weight).
    void add_fill_above(long j, ModelPoint i2, ModelPoint e2)
    {
        const long frame_span = right_end() ? n_ : k_;
        const double width = std::fabs(i2.x - e2.x);
        const double x = (i2.x + e2.x) / 2.0 + length(frame_span) / 2.0;
        // The right abutment's courses stand in the last span's frame, so its datum is that
        // span's (the right abutment's own entry exists only when the abutment is present).
        const double level = get_surface_level(s_, to_int16(frame_span), x);
        const double fill = (level - i2.y) * width * s_.material_properties.fill_unit_weight *
                            s_.working_context.fill_load_width * kKnPerMm3;
        if (fill > 0.0) g_.spandrel_course_weight(k_, j) += fill;
    }

    void store_polar_geometry(long j, ModelPoint i1, ModelPoint e1, ModelPoint i2, ModelPoint e2,
                              const BlockArea& a)
    {
        const JointPolarGeometry p = compute_joint_polar_geometry(
            bridge_, to_int16(k_), i1, e1, i2, e2, a.first_joint_length, a.second_joint_length,
            kHalfPi, kHalfPi, a.centroid);
        g_.spandrel_joint_position_angle(k_, j) = p.first_position_angle;
        g_.spandrel_joint_position_angle(k_, j + 1) = p.second_position_angle;
        g_.spandrel_joint_angle(k_, j) = kHalfPi;
        g_.spandrel_joint_angle(k_, j + 1) = kHalfPi;
        g_.spandrel_joint_radius(k_, j) = p.first_radius;
        g_.spandrel_joint_radius(k_, j + 1) = p.second_radius;
        g_.spandrel_second_angle(k_, j) = p.second_angle;
        g_.spandrel_second_radius(k_, j) = p.second_distance;
        g_.spandrel_third_radius(k_, j) = p.centroid_distance;
        g_.spandrel_third_angle(k_, j) = p.centroid_angle;
    }

    // The support's top joint (entry off_k) leads to the middle of the first course's lower bed
    // joint instead of to the ring.
    void link_support_top(long j, ModelPoint i1)
    {
        ModelPoint t1;
        ModelPoint t2;
        if (right_end()) {
            const ModelPoint ir = centred(SpringingCorner::inner_right, n_, 1);
            t1 = {ir.x + bridge_.pier_top_thickness(n_ + 1), ir.y};
            t2 = ir;
        } else {
            t1 = centred(SpringingCorner::inner_left, k_, 1);
            t2 = left_end() ? ModelPoint{t1.x - bridge_.pier_top_thickness(1), t1.y}
                            : carried(centred(SpringingCorner::inner_right, k_ - 1, 1));
        }
        const ModelPoint s =
            midpoint(t1, t2) +
            ModelPoint{0.0, g_.spandrel_joint_radius(k_, off_) *
                                std::sin(g_.spandrel_joint_position_angle(k_, off_))};
        const ModelPoint m =
            i1 + g_.spandrel_joint_radius(k_, j) * unit(kHalfPi + g_.spandrel_joint_angle(k_, j) +
                                                        g_.spandrel_joint_position_angle(k_, j));
        const double dx = m.x - s.x;
        const double dy = m.y - s.y;
        g_.spandrel_second_radius(k_, off_) = std::sqrt(dx * dx + dy * dy);
        // The half-turn goes with the sign of dx itself: a link a rounding error left of
        // vertical must still point up, not down.
        g_.spandrel_second_angle(k_, off_) = direction_angle(dx, dy, DirectionRule::upward);
    }

    AnalysisSession& s_;
    const BridgeData& bridge_;
    const BlockModel& model_;
    SpandrelJointGeometry& g_;
    long k_;
    long n_;
    long off_;
};

}  // namespace

void build_spandrel_courses(AnalysisSession& session)
{
    // Nothing reads the displaced geometry after the block loop.
    if (session.gross_displacement_state.displaced_geometry_written == 1.0) {
        session.working_context.span_reader.reset();
    }
    if (session.bridge_data.spandrel_model_on == 0.0) return;
    for (long k = 1; k <= session.bridge_data.span_count + 1; ++k) {
        SupportCourses(session, k).build();
    }
}

}  // namespace tavo
