// Model tables and springing corners: the first stage of every model build.
#include "analysis/model_springing.h"

#include <algorithm>
#include <cmath>

#include "platform/vb_math.h"

namespace tavo {
namespace {

// The x and y tables of one springing corner, const or not as the record is.
template <typename Corners>
auto tables_of(Corners& c, SpringingCorner which)
{
    using TablePointer = decltype(&c.springing_inner_left_x);
    // Both members point to tables of one record; TablePointer is taken from the address of a
    // member of c, so for a const record they point to const tables and springing_corner can only
    // read through them.
    struct XY {
        TablePointer x;
        TablePointer y;
    };
    // inner_left, outer_left and inner_right return from inside the switch; outer_right breaks out
    // to the return below it, which any other value of the enum also reaches.
    switch (which) {
        case SpringingCorner::inner_left:
            return XY{&c.springing_inner_left_x, &c.springing_inner_left_y};
        case SpringingCorner::outer_left:
            return XY{&c.springing_outer_left_x, &c.springing_outer_left_y};
        case SpringingCorner::inner_right:
            return XY{&c.springing_inner_right_x, &c.springing_inner_right_y};
        case SpringingCorner::outer_right:
            break;
    }
    return XY{&c.springing_outer_right_x, &c.springing_outer_right_y};
}

// The number of passes of the span loop: the spans, and the right abutment when present.
long span_pass_count(const BridgeData& bridge)
{
    // The reader sets rhs_abutment_present to 0 or 1, so 3 spans with a right abutment give 4
    // passes, and the fourth uses span index span_count + 1.
    return to_int16(bridge.span_count + bridge.rhs_abutment_present);
}

}  // namespace

ModelPoint springing_corner(const SpringingCorners& corners, SpringingCorner which, long span,
                            long ring)
{
    const auto t = tables_of(corners, which);
    // Both coordinates come from the same (span, ring) cell of the pair of tables the corner
    // selects; set_springing_corner writes those same cells.
    return {(*t.x)(span, ring), (*t.y)(span, ring)};
}

void set_springing_corner(SpringingCorners& corners, SpringingCorner which, long span, long ring,
                          ModelPoint p)
{
    const auto t = tables_of(corners, which);
    (*t.x)(span, ring) = p.x;
    (*t.y)(span, ring) = p.y;
}

ModelBounds find_model_bounds(const AnalysisSession& session)
{
    const BridgeData& bridge = session.bridge_data;
    const BlockModel& model = session.block_model;
    ModelBounds b;
    const long passes = span_pass_count(bridge);
    // For every ring of a pass, J widens to offset + ring blocks + 5: a 4-block left support under
    // a 12-block ring makes J at least 21.
    for (long k = 1; k <= passes; ++k) {
        const bool right_abutment = k > bridge.span_count;
        for (long r = 1; r <= model.span_ring_count(k); ++r) {
            b.joint_index_bound = std::max<std::int16_t>(
                b.joint_index_bound,
                to_int16(model.span_joint_offset(k) + model.ring_block_count(k, r) + 5.0));
        }
        if (right_abutment) {
            b.joint_index_bound = std::max<std::int16_t>(
                b.joint_index_bound, to_int16(model.span_joint_offset(k) + 5.0));
        }
        b.max_ring_count = std::max(b.max_ring_count, model.span_ring_count(k));
    }
    return b;
}

void size_model_tables(AnalysisSession& session, const ModelBounds& bounds)
{
    // Span indices run 0 .. span_count + 1 so the right abutment pass has a row. rings_above adds
    // one ring for the copy of the top ring's outer corners at ring m + 1: m = 3 gives rings 0..4.
    const long s = session.bridge_data.span_count + 1;
    const long m = bounds.max_ring_count;
    const long j = bounds.joint_index_bound;
    const bool first_build = session.crushing_iteration_settings.analysis_count == 0;
    const Bounds spans{0, s};
    const Bounds rings{0, m};
    const Bounds rings_above{0, m + 1};
    const Bounds joints{0, j};

    JointGeometry& joints_geometry = session.joint_geometry;
    CrushingDepths& crushing = session.crushing_depths;
    RingInterfaceMatch& match = session.ring_interface_match;
    SpandrelJointGeometry& spandrel = session.spandrel_joint_geometry;
    SpandrelLineHits& hits = session.spandrel_line_hits;
    BlockLoadTables& loads = session.block_load_tables;

    // On later builds of an iterative analysis these tables are not resized, so they keep their
    // values and bounds from the first build.
    if (first_build) {
        for (Table3<double>* t : {&crushing.crushing_depth, &crushing.crushing_depth_previous,
                                  &crushing.crushing_depth_saved, &crushing.crushing_chord_low}) {
            t->redim({spans, rings_above, joints});
        }
        loads.block_weights.redim({spans, rings, joints});
        for (Table3<double>* t :
             {&joints_geometry.joint_fourth_radius, &joints_geometry.joint_third_radius,
              &joints_geometry.joint_fourth_angle, &joints_geometry.joint_third_angle}) {
            t->redim({spans, rings, joints});
        }
        for (Table3<double>* t :
             {&match.ring_match_first_index, &match.ring_match_first_radius,
              &match.ring_match_first_angle, &match.ring_match_second_index,
              &match.ring_match_second_radius, &match.ring_match_second_angle}) {
            t->redim({spans, rings, joints});
        }
    }

    // Thrust positions and normal forces are resized at every build, with the extra ring m + 1 row
    // like the springing corners.
    session.thrust_results.thrust_positions.redim({spans, rings_above, joints});
    session.thrust_results.thrust_normal_forces.redim({spans, rings_above, joints});
    SpringingCorners& c = session.springing_corners;
    for (Table2<double>* t :
         {&c.springing_inner_left_x, &c.springing_inner_left_y, &c.springing_outer_left_x,
          &c.springing_outer_left_y, &c.springing_inner_right_x, &c.springing_inner_right_y,
          &c.springing_outer_right_x, &c.springing_outer_right_y}) {
        t->redim({spans, rings_above});
    }
    joints_geometry.joint_angle.redim({spans, rings, joints});

    // The fill loads of a gross-displacement run stand from the run's first build.
    const GrossDisplacementState& gross = session.gross_displacement_state;
    // Option 0 never keeps the fill. Option 1 keeps it only once gross_displacement_run is
    // nonzero. Any other nonzero option keeps it even with no run under way.
    const bool gross_keeps_fill =
        gross.gross_displacement_option != 0.0 &&
        (gross.gross_displacement_run != 0.0 || gross.gross_displacement_option != 1.0);
    // When skip_fill_pressures is 1, the fill tables are not sized here at all and keep whatever
    // bounds and values they had.
    if (first_build && !gross_keeps_fill && loads.skip_fill_pressures != 1.0) {
        loads.horizontal_fill_forces.redim({spans, rings, joints});
        loads.vertical_fill_loads.redim({spans, rings, joints});
    }

    spandrel.spandrel_course_weight.redim({spans, joints});
    for (Table3<double>* t :
         {&hits.spandrel_hit_block, &hits.spandrel_hit_distance, &hits.spandrel_hit_angle}) {
        t->redim({spans, rings, joints});
    }
    for (Table2<double>* t :
         {&hits.joint_line_hit_block, &hits.joint_line_hit_distance, &hits.joint_line_hit_angle}) {
        t->redim({spans, joints});
    }
    joints_geometry.joint_radius.redim({spans, rings, joints});
    joints_geometry.joint_second_radius.redim({spans, rings, joints});
    for (Table2<double>* t : {&spandrel.spandrel_joint_position_angle,
                              &spandrel.spandrel_joint_angle, &spandrel.spandrel_joint_radius,
                              &spandrel.spandrel_second_radius, &spandrel.spandrel_second_angle,
                              &spandrel.spandrel_fourth_angle, &spandrel.spandrel_third_angle}) {
        t->redim({spans, joints});
    }
    joints_geometry.joint_position_angle.redim({spans, rings, joints});
    joints_geometry.joint_second_angle.redim({spans, rings, joints});
    spandrel.spandrel_fourth_radius.redim({spans, joints});
    spandrel.spandrel_third_radius.redim({spans, joints});
    spandrel.spandrel_joint_offsets.redim({spans, {0, 1}, joints});
}

void compute_springing_corners(AnalysisSession& session)
{
    BridgeData& bridge = session.bridge_data;
    const BlockModel& model = session.block_model;
    const SpringingAngles& angles = session.springing_angles;
    ModelBuilderTables& builder = session.model_builder_tables;
    SpringingCorners& corners = session.springing_corners;

    // Intrados circle of each segmental span: centre at x = L/2, y = 0 of the span's frame.
    for (long k = 1; k <= bridge.span_count; ++k) {
        // This loop gives user-shaped spans no intrados circle or ring radii, and the same flag
        // skips them in the corner loop below.
        if (angles.span_has_user_shape(k) == 1.0) continue;
        const double span = bridge.span_lengths(k);
        const double rise = bridge.span_rise(k);
        // The radius comes from chord and rise, R = (h^2 + (L/2)^2) / (2h): L = 10000 and h = 2500
        // give (6.25e6 + 25e6) / 5000 = 6250, and the springing level R - h is 3750.
        const double radius = checked_divide(rise * rise + (span / 2.0) * (span / 2.0), 2.0 * rise);
        builder.span_intrados_radius(k) = radius;
        // Index 0 is the intrados and each ring adds its thickness, so thicknesses 300 and 200
        // give surface radii 6250, 6550 and 6750.
        builder.ring_surface_radius(k, 0) = radius;
        // A semicircle has its springings on the centre's level: its half-angle is a right
        // angle, the limit of every rise a hair lower.
        builder.span_half_angle(k) =
            radius - rise == 0.0 ? kPi / 2.0 : atn(checked_divide(span / 2.0, radius - rise));
        for (long r = 1; r <= model.span_ring_count(k); ++r) {
            builder.ring_surface_radius(k, r) =
                builder.ring_surface_radius(k, r - 1) + model.ring_thickness(k, r);
        }
    }

    const long passes = span_pass_count(bridge);
    // When a right abutment is present, this loop runs one pass more than the circle loop and
    // reads that pass's angles and ring count.
    for (long k = 1; k <= passes; ++k) {
        if (angles.span_has_user_shape(k) == 1.0) continue;
        const double span = bridge.span_lengths(k);
        const double beta_left = angles.lhs_springing_angles(k);
        const double beta_right = angles.rhs_springing_angles(k);
        for (long r = 1; r <= model.span_ring_count(k); ++r) {
            // Only ring 1's inner corners are placed from the circle. Every higher ring finds its
            // inner corners already written as ring r - 1's outer corners, so the rings must run
            // in ascending order.
            if (r == 1) {
                const double level = builder.span_intrados_radius(k) - bridge.span_rise(k);
                set_springing_corner(corners, SpringingCorner::inner_left, k, 1, {0.0, level});
                // The right springing lies support_side_length below the left one; span_gap is
                // always 0, so that is 0 too.
                bridge.support_side_length(k) = 0.0;
                set_springing_corner(
                    corners, SpringingCorner::inner_right, k, 1,
                    {span + bridge.span_gap(k), level - bridge.support_side_length(k)});
            }
            const ModelPoint inner_left =
                springing_corner(corners, SpringingCorner::inner_left, k, r);
            const ModelPoint inner_right =
                springing_corner(corners, SpringingCorner::inner_right, k, r);
            // Subtracting ring 1's x keeps the horizontal distance measured from the span's centre
            // line. For ring 1 both denominators are L/2, so alpha = atn(3750 / 5000), about
            // 0.6435 rad.
            const double ring1_left_x = corners.springing_inner_left_x(k, 1);
            const double ring1_right_x = corners.springing_inner_right_x(k, 1);
            // Elevation of the ring's inner corners seen from the intrados centre.
            const double alpha_left =
                atn(checked_divide(inner_left.y, span / 2.0 - inner_left.x + ring1_left_x));
            const double alpha_right =
                atn(checked_divide(inner_right.y, span / 2.0 + inner_right.x - ring1_right_x));
            // Length along each springing face that takes the radius through the ring.
            const double thickness =
                builder.ring_surface_radius(k, r) - builder.ring_surface_radius(k, r - 1);
            // Here the automatic springing angle atn(L/(4h) - h/L) = atn(1 - 0.25) is also 0.6435,
            // so alpha - beta = 0 and along equals the thickness. As alpha - beta nears a right
            // angle, the length grows without bound.
            const double along_left = checked_divide(thickness, std::cos(alpha_left - beta_left));
            const double along_right =
                checked_divide(thickness, std::cos(alpha_right - beta_right));
            // Left corners move to smaller x and right ones to larger x, and both rise by along
            // times sin(beta). With along 300 and beta 0.6435 (cos 0.8, sin 0.6), the left outer
            // corner is (-240, 3930).
            const ModelPoint outer_left{inner_left.x - along_left * std::cos(beta_left),
                                        inner_left.y + along_left * std::sin(beta_left)};
            const ModelPoint outer_right{inner_right.x + along_right * std::cos(beta_right),
                                         inner_right.y + along_right * std::sin(beta_right)};
            set_springing_corner(corners, SpringingCorner::outer_left, k, r, outer_left);
            set_springing_corner(corners, SpringingCorner::outer_right, k, r, outer_right);
            // The outer corners become ring r + 1's inner corners, so top ring m fills ring m + 1,
            // which rings_above allows. In the example ring 2 then starts at (-240, 3930), where
            // atn(3930 / 5240) is again 0.6435.
            set_springing_corner(corners, SpringingCorner::inner_left, k, r + 1, outer_left);
            set_springing_corner(corners, SpringingCorner::inner_right, k, r + 1, outer_right);
        }
    }
}

}  // namespace tavo
