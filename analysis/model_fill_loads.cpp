// Fill loads and pressure areas of the top ring's blocks.
#include "analysis/model_fill_loads.h"

#include <cmath>

#include "analysis/shared_routines.h"
#include "platform/vb_math.h"

namespace tavo {
namespace {

constexpr double kHalfPi = kPi / 2.0;
constexpr double kMm2ToM2 = 1E-6;  // mm2 -> m2
constexpr double kMm3ToM3 = 1E-9;  // mm3 -> m3, times kN/m3 gives kN

// The right abutment's outline comes from its profile file and this is its pass (span 2 of the
// model, whatever the number of spans): its blocks are loaded through their intrados faces.
bool rhs_profile_case(const AnalysisSession& s, const BlockLoop& loop)
{
    return s.bridge_data.rhs_abutment_profile_on == 1.0 && loop.span == 2;
}

// Weight of the fill column over face point (x, h) of the span frame on a face of horizontal
// width `width` (mm), kN; `x_bridge` is x along the bridge for the surface level of span `s`.
// A column that comes out negative sets the warning and gives 0.
double fill_column(AnalysisSession& session, std::int16_t span, double x_bridge, double h,
                   double width, double offset_y)
{
    const double level = get_surface_level(session, span, x_bridge);
    const double v = (level - offset_y - h) * width * session.material_properties.fill_unit_weight *
                     session.working_context.fill_load_width * kMm3ToM3;
    if (v < 0.0) {
        session.block_load_tables.fill_below_arch_warning = 1.0;
        return 0.0;
    }
    return v;
}

}  // namespace

void compute_block_fill_loads(AnalysisSession& session, BlockLoop& loop)
{
    const std::int16_t k = loop.span;
    const std::int16_t r = loop.ring;
    const long j = loop.block;
    if (r != session.block_model.span_ring_count(k)) return;
    if (session.crushing_iteration_settings.analysis_count != 0) return;

    AnalysisWorkingContext& ctx = session.working_context;
    BlockLoadTables& loads = session.block_load_tables;
    const BridgeData& bridge = session.bridge_data;
    const double fill_width = ctx.fill_load_width;  // W, mm across the bridge
    const long off = loop.joint_offset;
    const long n = loop.ring_blocks;
    const bool rhs_profile = rhs_profile_case(session, loop);

    // 1. The top face: the extrados face E1-E2, or the intrados face in the right profile case.
    const ModelPoint a = rhs_profile ? loop.i1 : loop.e1;
    const ModelPoint b = rhs_profile ? loop.i2 : loop.e2;
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    double beta = dx == 0.0 ? 0.0 : atn(dy / dx);
    double length = std::sqrt(dx * dx + dy * dy);
    double width = length * std::cos(beta);  // |dx|; the whole length for a vertical face
    ctx.top_face_inclination = beta;
    ctx.top_face_width = width;
    ctx.top_face_backwards = false;

    // 2. Pressure areas; the horizontal one is signed, positive for a rising extrados face.
    loads.vertical_pressure_areas(k, j) =
        static_cast<float>(std::fabs(length * std::cos(beta) * fill_width * kMm2ToM2));
    double horizontal = -std::fabs(length * std::sin(beta) * fill_width * kMm2ToM2);
    if (!rhs_profile && loop.e1.y < loop.e2.y) horizontal = -horizontal;
    loads.horizontal_pressure_areas(k, j) = horizontal;

    // A gross-displacement run keeps the fill loads of its first build.
    if (session.gross_displacement_state.gross_displacement_run != 0.0) return;

    // 3. The fill column over the middle of the loaded face.
    const double x0 = loop.span_offset_x;
    const double y0 = loop.span_offset_y;
    double& load = loads.vertical_fill_loads(k, r, j);
    if (j == off) {
        if (bridge.lhs_abutment_profile_on == 1.0 && k == 1) {
            const ModelPoint m = midpoint(loop.e1, loop.e2);
            load = fill_column(session, k, m.x + x0, m.y, width, y0);
        } else if (rhs_profile) {
            const ModelPoint m = midpoint(loop.i1, loop.i2);
            load = fill_column(session, k, m.x + x0, m.y, width, y0);
        } else {
            // The support's own upper joint, S1 (outer end) to S2 (inner end), is the top face.
            const ModelPoint s1 = loop.saved_top_outer;
            const ModelPoint s2 = loop.saved_top_inner;
            if (s2.x == s1.x) {
                beta = s2.y > s1.y ? kHalfPi : -kHalfPi;
            } else {
                beta = atn((s2.y - s1.y) / (s2.x - s1.x));
            }
            length = distance(s1, s2);
            width = length * std::cos(beta);
            ctx.top_face_inclination = beta;
            ctx.top_face_width = width;
            ctx.top_face_backwards = s2.x < s1.x;
            loads.vertical_pressure_areas(k, j) = static_cast<float>(width * fill_width * kMm2ToM2);
            // The live-load step reads this as the length of the top face.
            loop.block_area.second_joint_length = length;
            const ModelPoint m = midpoint(s1, s2);
            if (loop.right_abutment_pass != 1.0) {
                load = fill_column(session, k, m.x + x0, m.y, width, y0);
            } else {
                // Measured in the last span's frame and against its fill surface.
                const double x = midpoint(loop.i2, loop.e2).x + x0 -
                                 (bridge.span_lengths(k - 1) + bridge.pier_top_thickness(k));
                load = fill_column(session, static_cast<std::int16_t>(k - 1), x, m.y, width, y0);
            }
        }
    } else if (j <= off + n) {
        if (rhs_profile) {
            const ModelPoint m = midpoint(loop.i1, loop.i2);
            load = fill_column(session, k, m.x + x0, m.y, width, y0);
        } else if (j > off) {
            const ModelPoint m = midpoint(loop.e1, loop.e2);
            load = fill_column(session, k, m.x + x0, m.y, width, y0);
        }
    }

    // 4. A face that runs backwards and is not level overhangs: no fill stands on it.
    if (rhs_profile) {
        if (loop.i2.x > loop.i1.x && loop.i2.y != loop.i1.y) load = 0.0;
    } else if (j != off) {
        if (loop.e1.x > loop.e2.x && loop.e1.y != loop.e2.y) load = 0.0;
    }
}

}  // namespace tavo
