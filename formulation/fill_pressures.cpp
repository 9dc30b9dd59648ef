// Horizontal fill forces of the top ring: pressure option, wedge cap, passive zones, backing.
#include "formulation/fill_pressures.h"

#include <cmath>

#include "platform/vb_math.h"

namespace tavo {
namespace {

// Pressure of the masonry backing, kN/m2: stiff enough that no mechanism moves the blocks it
// holds.
constexpr double kBackingPressure = 5000.0;

double corner_x(const BlockModel& m, long k, long r, long b, int c)
{
    return m.block_corner_x(k, r, b, c);
}
double corner_y(const BlockModel& m, long k, long r, long b, int c)
{
    return m.block_corner_y(k, r, b, c);
}

// Absolute slope angle of the block's upper side, corner 2 to corner 3, rad. A vertical side
// (as an abutment outline from a profile file has) is pi/2, a side of no length level.
double upper_side_slope(const BlockModel& m, long k, long r, long b)
{
    const double dx = corner_x(m, k, r, b, 3) - corner_x(m, k, r, b, 2);
    const double dy = corner_y(m, k, r, b, 3) - corner_y(m, k, r, b, 2);
    if (dx == 0.0) return dy == 0.0 ? 0.0 : kPi / 2.0;
    return std::fabs(atn(dy / dx));
}

// The horizontal fill force of top-ring block b of span k before the support rule, kN.
double top_ring_force(const AnalysisSession& s, long k, long r, long b)
{
    const MaterialProperties& mat = s.material_properties;
    const BlockLoadTables& loads = s.block_load_tables;
    const BlockModel& model = s.block_model;

    double e = 0.0;
    const double vertical_area = loads.vertical_pressure_areas(k, b);
    if (mat.classical_pressure_on == 0.0) {
        e = mat.uniform_pressure_value * loads.horizontal_pressure_areas(k, b);
    } else if (mat.classical_pressure_on == 1.0 && vertical_area != 0.0) {
        // Passive pressure: Kp times the vertical fill pressure, pushing against the face.
        const double vertical_pressure = loads.vertical_fill_loads(k, r, b) / vertical_area;
        e = loads.horizontal_pressure_areas(k, b) *
            (-mat.passive_pressure_coefficient * vertical_pressure);
    }

    // Wedge cap: the fill sliding up the block's upper side (corner 2 to 3, at lambda to the
    // horizontal) at the fill-arch friction angle delta pushes at most V = vertical load x
    // tan(lambda + delta); past lambda + delta = pi/2 the wedge holds any force and there is no
    // cap.
    const double lambda = upper_side_slope(model, k, r, b);
    const double tan_delta = std::tan(mat.fill_arch_friction_angle);
    if (std::cos(lambda) > tan_delta * std::sin(lambda)) {
        const double cap = std::fabs((std::cos(lambda) * tan_delta + std::sin(lambda)) *
                                     loads.vertical_fill_loads(k, r, b) /
                                     (std::cos(lambda) - std::sin(lambda) * tan_delta));
        if (std::fabs(e) > cap) e = cap * sgn(e);
    }

    // A side rising to the right faces the left part of the span.
    const int side = corner_y(model, k, r, b, 2) <= corner_y(model, k, r, b, 3) ? 0 : 1;
    return e * loads.passive_zone_flags(k, side);
}

}  // namespace

void compute_fill_pressures(AnalysisSession& session)
{
    BlockLoadTables& loads = session.block_load_tables;
    if (loads.skip_fill_pressures == 1.0) return;
    const BridgeData& bridge = session.bridge_data;
    const BlockModel& model = session.block_model;

    loads.total_fill_pressure_force = 0.0;
    const long passes = cint(bridge.span_count + bridge.rhs_abutment_present);
    for (long k = 1; k <= passes; ++k) {
        const long top = model.span_ring_count(k);
        const long offset = model.span_joint_offset(k);
        for (long r = 1; r <= top; ++r) {
            const long last = model.ring_block_count(k, r) + offset;
            for (long b = 1; b <= last; ++b) {
                double d = 0.0;
                if (r == top) {
                    const double e = top_ring_force(session, k, r, b);
                    // Support blocks take no fill pressure unless the left end is a profile.
                    if (b > offset || bridge.lhs_abutment_profile_on == 1.0) d = e;
                }
                loads.horizontal_fill_forces(k, r, b) = d;
                loads.total_fill_pressure_force += d;
            }
        }
    }
}

void override_fill_pressures(AnalysisSession& session)
{
    const BlockModel& model = session.block_model;
    BlockLoadTables& loads = session.block_load_tables;
    const float backing = session.material_properties.backing_depth;
    for (long k = 1; k <= session.bridge_data.span_count; ++k) {
        const long t = model.span_ring_count(k);
        const long o = model.span_joint_offset(k);
        const long n = model.ring_block_count(k, t);
        for (long b = o + 1; b <= o + n; ++b) {
            // Height of the block's upper corner above the ring's end corner on its side, mm.
            const double y2 = corner_y(model, k, t, b, 2);
            const double y3 = corner_y(model, k, t, b, 3);
            const float h = static_cast<float>(y3 > y2 ? y3 - corner_y(model, k, t, o + 1, 2)
                                                       : y2 - corner_y(model, k, t, o + n, 3));
            if (h < backing) {
                loads.horizontal_fill_forces(k, t, b) =
                    -kBackingPressure * loads.horizontal_pressure_areas(k, b);
            }
        }
    }
}

}  // namespace tavo
