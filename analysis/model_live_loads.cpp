// Live loads from the axles of every load case to point loads on the top faces of the blocks.
#include "analysis/model_live_loads.h"

#include <algorithm>
#include <cmath>

#include "analysis/shared_routines.h"
#include "platform/vb_math.h"

namespace tavo {
namespace {

constexpr double kHalfPi = kPi / 2.0;
constexpr int kLoadsPerFace = 5;
// Widest angle from the vertical (rad) at which the uniform model lets an axle reach a face.
constexpr double kUniformReachLimit = 1.3;
// Length of the virtual level face beyond an end of the bridge, in first-span lengths: long
// enough to take whatever share of an axle spreads past the end.
constexpr double kVirtualFaceSpans = 100.0;
// Slope taken for a face line without horizontal extent, and abscissa of the point where a level
// face line reaches the surface: "never".
constexpr double kNoIntersection = 1e99;
// The growing columns hold this many loads per axle of the largest case before they grow.
constexpr long kPointLoadsPerItem = 50;
// Loads per case in the fixed columns.
constexpr long kFixedPointLoadUpper = 6001;
// The strip-load pressure formula's own constants.
constexpr double kStripHalfPi = 1.57079632679;
constexpr double kStripPi = 3.14159265359;
// An axle centre this near a face's end (mm) stands on that end: joints placed by trigonometry
// miss a position set on them by round-off.
constexpr double kPointOnFaceEnd = 1e-6;
// Shortest stretch a clipped load keeps, mm, so that a touching zone still leaves it a share.
constexpr double kMinimumClippedWidth = 0.01;

// A face along the bridge: left end (xl, yl), right end (xr, yr), mm.
struct Face {
    double xl = 0.0;
    double yl = 0.0;
    double xr = 0.0;
    double yr = 0.0;
};

// What every axle sees of the block in hand.
struct BlockFace {
    std::int16_t span = 0;
    long block = 0;            // j
    long last_voussoir = 0;    // off + n
    long ring_blocks = 0;      // n
    Face face;                 // the top face along the bridge
    double inclination = 0.0;  // theta of the top face, rad
    double length = 0.0;       // l, the top face's length, mm
};

// The axle's centre along the bridge: its position in its span plus the spans and supports
// before that span, mm.
double item_centre(const AnalysisSession& s, long c, long u)
{
    const LoadItemTable& items = s.load_item_table;
    const BridgeData& bridge = s.bridge_data;
    double x = items.load_item_positions(c, u);
    const long span = cint(items.load_item_spans(c, u));
    for (long t = 1; t <= span - 1; ++t) {
        x += bridge.span_lengths(t) + bridge.pier_top_thickness(t + 1);
    }
    return x;
}

// Angle from the vertical of the line from a face end down `depth` below the surface to a point
// `dx` along; a zero depth gives +-pi/2 with the sign of dx (0 for dx 0).
double reach_angle(double dx, double depth)
{
    if (depth == 0.0) return sgn(dx) * kHalfPi;
    return atn(dx / depth);
}

// Counts one more load of case c and returns its number; grows the three growing columns when
// it would not fit, and with them the five others: to 0..6001 at the legacy record's first
// growth, beyond that as far as the growing ones (a case of many axles over deep fill under the
// uniform model reaches more than 6,001 loads).
long next_point_load(AnalysisSession& s, long c)
{
    PointLoadList& p = s.point_load_list;
    AnalysisWorkingContext& ctx = s.working_context;
    p.point_load_count(c) += 1.0;
    const long n = cint(p.point_load_count(c));
    const long per_step = kPointLoadsPerItem * s.load_item_table.max_load_items;
    if (n > (ctx.point_load_growth + 1) * per_step + 1) {
        ctx.point_load_growth = to_int16(ctx.point_load_growth + 1.0);
        const long upper = (ctx.point_load_growth + 1) * per_step + 1;
        const Bounds cases{0, p.point_load_span.ubound(0)};
        for (Table2<double>* t : {&p.point_load_span, &p.point_load_joint, &p.point_load_width}) {
            t->redim_preserve({cases, {0, upper}});
        }
        const long fixed_upper = std::max(upper, kFixedPointLoadUpper);
        if (p.point_load_magnitude.ubound(1) < fixed_upper) {
            for (Table2<double>* t :
                 {&p.point_load_magnitude, &p.point_load_offset_angle, &p.point_load_offset_length,
                  &p.point_load_item, &ctx.point_load_x}) {
                t->redim_preserve({cases, {0, fixed_upper}});
            }
        }
    }
    return n;
}

// Pressure shape under axle (P, w) centred at X at load point xp, z below the surface. Only
// its shape matters: the loads are scaled to P afterwards.
double dispersed_pressure(double P, double w, double X, double xp, double z)
{
    double q = 0.0;
    if (w != 0.0) {
        // Boussinesq strip load.
        const double d = std::fabs(xp - X);
        const double a = atn(checked_divide(z, d + w / 2.0));
        const double b = atn(checked_divide(d - w / 2.0, z));
        const double psi = kStripHalfPi - (a + b);
        q = (P / w) / kStripPi * (std::sin(psi) * std::cos(2.0 * b + psi) + psi);
    } else {
        // Boussinesq line load.
        const double r2 = z * z + (X - xp) * (X - xp);
        q = checked_divide(2.0 * P * z * z * z, r2 * r2);
    }
    if (!std::isfinite(q)) raise_error(ErrorKind::overflow, "live-load pressure overflow");
    return q;
}

// One axle u of case c spread onto the block's face, and onto a virtual face beyond the end of
// the bridge where it spreads past the first block or the last voussoir.
void spread_item(AnalysisSession& s, const BlockFace& f, long c, long u)
{
    const LoadItemTable& items = s.load_item_table;
    const MaterialProperties& mat = s.material_properties;
    const BridgeData& bridge = s.bridge_data;
    PointLoadList& p = s.point_load_list;

    const double P = items.load_item_intensities(c, u);
    const double w = items.load_item_widths(c, u);
    const double delta = items.load_item_dispersal_angles(c, u);
    const double X = item_centre(s, c, u);
    const double left_edge = X - w / 2.0;
    const double right_edge = X + w / 2.0;
    const double alpha = mat.dispersal_type == 1.0 ? delta : kUniformReachLimit;
    // A point axle at dispersal angle 0 is the limit of a small angle: the whole axle stands on
    // the faces right below its centre, at the centre; a face that ends there takes half of
    // what a face running on past it takes (its window lies on one side only).
    const bool point_limit = mat.dispersal_type == 1.0 && delta == 0.0 && w == 0.0;
    const auto at_left_end = [&](const Face& g) { return X <= g.xl + kPointOnFaceEnd; };
    const auto at_right_end = [&](const Face& g) { return X >= g.xr - kPointOnFaceEnd; };

    Face face = f.face;
    long J = f.block;
    int next_sweep = 1;
    while (next_sweep != 0) {
        next_sweep = 0;
        double& xl = face.xl;
        double& yl = face.yl;
        double& xr = face.xr;
        double& yr = face.yr;
        const double S = get_surface_level(s, f.span, X);

        const double reach_right = reach_angle(left_edge - xr, S - yr);
        const double reach_left = -reach_angle(right_edge - xl, S - yl);
        const double steepness = yr == yl ? kHalfPi : std::fabs(atn((xr - xl) / (yr - yl)));
        const bool reached = point_limit ? xl - kPointOnFaceEnd <= X && X <= xr + kPointOnFaceEnd
                                         : !(reach_right >= alpha || reach_left >= alpha);

        // The face line y = m x + c0 and where it reaches the surface level.
        const double m = xr == xl ? kNoIntersection : (yr - yl) / (xr - xl);
        const double c0 = yl - m * xl;
        const double xs = m == 0.0 ? kNoIntersection : (S - c0) / m;
        const bool loaded_side = (m > 0.0 && left_edge < xs) || (m < 0.0 && right_edge > xs);
        const bool facing = !((steepness < reach_right || steepness < reach_left) && !loaded_side);

        if (reached && facing) {
            // The loaded stretch, cut where the dispersion lines from the axle's edges (at
            // delta on both sides, so that a mirror image is cut alike) meet the face line. The
            // depth S - yr is the fill over R, both in the bridge's levels (yr holds the span
            // frame's offset already).
            double x1 = xl;
            double x2 = xr;
            if (atn(checked_divide(left_edge - xl, S - yl)) > alpha) {
                const double xi =
                    delta == 0.0 ? left_edge
                                 : checked_divide(left_edge / std::tan(delta) - (S - yr) - m * xr,
                                                  checked_divide(1.0, std::tan(delta)) - m);
                if (xi > xl) x1 = xi;
            }
            if (-atn(checked_divide(right_edge - xr, S - yr)) > alpha) {
                const double xi =
                    delta == 0.0 ? right_edge
                                 : checked_divide(right_edge / std::tan(delta) + (S - yr) + m * xr,
                                                  checked_divide(1.0, std::tan(delta)) + m);
                if (xi < xr) x2 = xi;
            }

            // Uniform model: the axle's width widened at delta down to the face below its centre.
            // Where faces overlap below it (rings crossing above a support) the highest face
            // gives the narrowest spread and wins, whichever block the loop reaches last; 0, as
            // the reader leaves it, is not yet set.
            if (mat.dispersal_type == 0.0 && xl <= X && X <= xr) {
                const double spread = w + 2.0 * (S - yl - (X - xl) * m) * std::tan(delta);
                double& kept = s.load_item_table.load_item_spread_widths(c, u);
                if (kept == 0.0 || spread < kept) kept = spread;
            }

            // Past the left end of the bridge from span 1's first voussoir when no abutment
            // closes it, as past the right end from the last voussoir of the last span. Block 1
            // of a later span or of the right abutment is a one-block support inside the bridge
            // or at its right end, and a one-block left abutment's top keeps the whole axle as a
            // taller abutment's does.
            if (f.span == 1 && J == 1 && f.last_voussoir - f.ring_blocks == 0 &&
                (point_limit ? at_left_end(face)
                             : atn(checked_divide(left_edge - xl, S - yr)) < alpha)) {
                next_sweep = 1;
            }
            if (bridge.rhs_abutment_present == 0.0 && J == f.last_voussoir &&
                f.span == bridge.span_count &&
                (point_limit ? at_right_end(face)
                             : -atn(checked_divide(right_edge - xr, S - yl)) < alpha)) {
                next_sweep = 2;
            }

            if (point_limit) x1 = x2 = std::clamp(X, xl, xr);
            const double stretch = (x2 - x1) / kLoadsPerFace;
            for (int i = 0; i < kLoadsPerFace; ++i) {
                const long n = next_point_load(s, c);
                const double xp = x1 + (2 * i + 1) * (x2 - x1) / (2.0 * kLoadsPerFace);
                s.working_context.point_load_x(c, n) = xp;
                p.point_load_joint(c, n) = J;
                p.point_load_width(c, n) = std::max(stretch, 0.0);
                if (point_limit) {
                    // Only the shares matter: the loads are scaled to P afterwards.
                    p.point_load_magnitude(c, n) =
                        at_left_end(face) || at_right_end(face) ? 0.5 : 1.0;
                } else {
                    const double z = S - (yr + m * (xp - xr));
                    const double q = dispersed_pressure(P, w, X, xp, z);
                    p.point_load_magnitude(c, n) = q * p.point_load_width(c, n);
                }
                p.point_load_span(c, n) = f.span;
                p.point_load_item(c, n) = u;
                p.point_load_offset_length(c, n) =
                    (xp - xl) / std::cos(f.inclination) - f.length / 2.0;
                p.point_load_offset_angle(c, n) = f.inclination;
            }
        }

        const double virtual_length = kVirtualFaceSpans * bridge.span_lengths(1);
        if (next_sweep == 1) {
            xr = xl;
            yr = yl;
            xl -= virtual_length;
            J = 0;
        } else if (next_sweep == 2) {
            xl = xr;
            yl = yr;
            xr += virtual_length;
            J = 0;
        }
    }
}

}  // namespace

void place_block_point_loads(AnalysisSession& session, const BlockLoop& loop)
{
    const std::int16_t k = loop.span;
    const long j = loop.block;
    const long off = loop.joint_offset;
    if (loop.ring != session.block_model.span_ring_count(k)) return;
    if (session.crushing_iteration_settings.analysis_count != 0) return;
    if (j < off || j > off + loop.ring_blocks) return;

    const BridgeData& bridge = session.bridge_data;
    const AnalysisWorkingContext& ctx = session.working_context;
    BlockFace f;
    f.span = k;
    f.block = j;
    f.last_voussoir = off + loop.ring_blocks;
    f.ring_blocks = loop.ring_blocks;
    f.inclination = ctx.top_face_inclination;
    // The top support block's face is the one the fill-load step measured.
    f.length = j == off ? loop.block_area.second_joint_length : distance(loop.e1, loop.e2);

    Face& face = f.face;
    // The top support block's upper joint is the springing joint by now; under a springing
    // joint falling below the support's top, the top face ends short of it, at the ring's back.
    const bool short_top =
        j == off && loop.support_top_drop > 0.0 && loop.right_abutment_pass != 1.0;
    const ModelPoint e2 = short_top ? loop.saved_top_inner : loop.e2;
    face.xl = loop.e1.x + loop.span_offset_x;
    face.yl = loop.e1.y + loop.span_offset_y;
    face.xr = e2.x + loop.span_offset_x;
    face.yr = e2.y + loop.span_offset_y;
    if (j == off) {
        const double width = ctx.top_face_width;
        // The top face S1-S2 runs backwards (S2 left of S1) where the rings are wider than the
        // support's top and the extrados springings cross above it; the face is still the
        // stretch between the two, as the fill-load step measured it.
        const bool backwards = ctx.top_face_backwards;
        if (loop.right_abutment_pass == 1.0) {
            // Here xr is S1's x, in this pass's frame; S2 lies a width beyond (before) it.
            face.xl = face.xr - (bridge.span_lengths(k - 1) + bridge.pier_top_thickness(k));
            face.xr = face.xl + width;
            if (backwards) {
                face.xr = face.xl;
                face.xl = face.xr - width;
            }
            face.yr += session.springing_corners.springing_inner_right_y(k - 1, 1) -
                       session.springing_corners.springing_inner_left_y(k - 1, 1);
            // The top face rises from its near end as the left abutment's does, not from the
            // block's first joint (the support's base when it is one block).
            face.yl = face.yr - width * std::tan(f.inclination);
        } else if (backwards) {
            // xr is S2's x, the face's left end.
            face.xl = face.xr;
            face.yl = face.yr;
            face.xr = face.xl + width;
            face.yr = face.yl + width * std::tan(f.inclination);
        } else {
            face.xl = face.xr - width;
            face.yl = face.yr - width * std::tan(f.inclination);
        }
    }
    // Decision: a face without horizontal extent takes no live load; its load points would have
    // no defined depth.
    if (face.xl == face.xr) return;

    const LoadItemTable& items = session.load_item_table;
    const long cases = session.analysis_load_cases.load_case_count;
    for (long c = 1; c <= cases; ++c) {
        const long count = cint(items.case_load_item_counts(c));
        for (long u = 1; u <= count; ++u) spread_item(session, f, c, u);
    }
}

void finish_point_loads(AnalysisSession& session)
{
    // The list was rebuilt in this build exactly when the live-load step ran, at analysis_count
    // 0, whatever the mode of the call (a finite-strength rebuild on the engine road too).
    if (session.crushing_iteration_settings.analysis_count != 0) return;
    session.working_context.point_load_growth = 0;

    PointLoadList& p = session.point_load_list;
    AnalysisWorkingContext& ctx = session.working_context;
    const LoadItemTable& items = session.load_item_table;
    const long cases = session.analysis_load_cases.load_case_count;

    // Uniform dispersal: each load keeps only the part of its stretch inside the axle's spread
    // zone, and that length is its magnitude, so the axle spreads evenly over the zone.
    if (session.material_properties.dispersal_type == 0.0) {
        for (long c = 1; c <= cases; ++c) {
            const long count = cint(p.point_load_count(c));
            for (long n = 1; n <= count; ++n) {
                const long u = cint(p.point_load_item(c, n));
                const double X = item_centre(session, c, u);
                const double H = items.load_item_spread_widths(c, u) / 2.0;
                double x = ctx.point_load_x(c, n);
                double b = p.point_load_width(c, n);
                const double cos_theta = std::cos(p.point_load_offset_angle(c, n));
                if (X - H > x + b / 2.0 || X + H < x - b / 2.0) {
                    p.point_load_magnitude(c, n) = 0.0;
                    continue;
                }
                if (X - H > x - b / 2.0) {
                    const double overlap = x + b / 2.0 - (X - H);
                    ctx.point_load_x(c, n) = x + b / 2.0 - overlap / 2.0;
                    p.point_load_offset_length(c, n) +=
                        checked_divide(b - overlap, 2.0 * cos_theta);
                    p.point_load_width(c, n) = std::max(overlap, kMinimumClippedWidth);
                    x = ctx.point_load_x(c, n);
                    b = p.point_load_width(c, n);
                }
                if (X + H < x + b / 2.0) {
                    const double overlap = X + H - (x - b / 2.0);
                    ctx.point_load_x(c, n) = x - b / 2.0 + overlap / 2.0;
                    p.point_load_offset_length(c, n) +=
                        checked_divide(overlap - b, 2.0 * cos_theta);
                    p.point_load_width(c, n) = std::max(overlap, kMinimumClippedWidth);
                }
                p.point_load_magnitude(c, n) = p.point_load_width(c, n);
            }
        }
    }

    // Every axle's loads, shares beyond the bridge's ends included, scaled to its intensity.
    for (long c = 1; c <= cases; ++c) {
        const long count = cint(p.point_load_count(c));
        // Sized to the case's axles (a case holds up to 120).
        Table1<double> totals{{0, cint(items.case_load_item_counts(c))}};
        for (long n = 1; n <= count; ++n)
            totals(p.point_load_item(c, n)) += p.point_load_magnitude(c, n);
        const long item_count = cint(items.case_load_item_counts(c));
        for (long u = 1; u <= item_count; ++u) {
            const double f = totals(u) == 0.0 ? 0.0 : items.load_item_intensities(c, u) / totals(u);
            for (long n = 1; n <= count; ++n) {
                if (p.point_load_item(c, n) != u) continue;
                double& magnitude = p.point_load_magnitude(c, n);
                magnitude *= f;
                const double width = p.point_load_width(c, n);
                // A point load (a point axle at dispersal angle 0) has no pressure.
                if (width > 0.0 && magnitude > p.largest_live_load_pressure * width) {
                    p.largest_live_load_pressure = checked_divide(magnitude, width);
                }
            }
        }
    }
}

bool live_load_reaches_bridge(const AnalysisSession& session, long load_case)
{
    const PointLoadList& p = session.point_load_list;
    if (load_case < p.point_load_count.lbound() || load_case > p.point_load_count.ubound()) {
        return false;
    }
    const long count = cint(p.point_load_count(load_case));
    for (long n = 1; n <= count; ++n) {
        if (p.point_load_joint(load_case, n) != 0.0 && p.point_load_magnitude(load_case, n) > 0.0) {
            return true;
        }
    }
    return false;
}

std::string no_live_load_text(long load_case)
{
    return "No live load reached the bridge in load case " + std::to_string(load_case) +
           " (check the fill surface over the arch and the vehicle's position)";
}

}  // namespace tavo
