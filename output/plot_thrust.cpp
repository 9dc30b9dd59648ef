// Joint thrust of the table road: the normal force and the line of thrust at every joint from
// the reduced costs of its two rotation columns, the thrust zone in light blue, and the
// crushing depths and crushing factor that the next pass of a finite-strength analysis uses.
#include <algorithm>
#include <cmath>
#include <span>

#include "output/plot_ring_steps.h"
#include "output/script_writer.h"
#include "platform/errors.h"
#include "platform/vb_math.h"

namespace tavo {
namespace {

constexpr int kLightBlue = 9;
// A normal force (kN) at or below this in magnitude leaves the thrust position as it was.
constexpr double kSmallestNormalForce = 0.0001;
// A reduced cost of a rotation column is in kN m per half-turn; the joint radius in mm.
constexpr double kRadiusToForce = 0.002;
// kN to N against a width in mm and a strength in N/mm2.
constexpr double kNewtonsPerKilonewton = 1000.0;
// A joint crushes beyond its half depth when its depth exceeds D / this.
constexpr double kHalfDepthDivisor = 2.0001;
// The reset of a failed iteration puts the depth just inside the joint.
constexpr double kResetDivisor = 1.0001;

double reduced_cost(const AnalysisSession& s, long column)
{
    const Table1<double>& r = s.lp_solution.reduced_costs;
    return r.contains(column) ? r(column) : 0.0;
}

PlotPoint between(const PlotPoint& a, const PlotPoint& b, double t)
{
    return {(1 - t) * a.x + t * b.x, (1 - t) * a.y + t * b.y};
}

// Step of the first result plot after a solve: the joint's crushing depth for the next pass
// from its normal force n (kN), and the crushing factor lowered where the depth passes half the
// joint's depth depth1 (mm).
void set_crushing_depth(AnalysisSession& s, long k, long r, long j, double n, double depth1)
{
    CrushingDepths& depths = s.crushing_depths;
    CrushingIterationSettings& crushing = s.crushing_iteration_settings;
    const double method = crushing.iteration_method;
    const double beta = crushing.convergence_beta;
    const double f = crushing.previous_crushing_factor * crushing.finite_strength_on;
    const double d = depths.crushing_depth(k, r, j);
    const double zone_divisor =
        (method + 1) * s.bridge_data.bridge_width * crushing.crushing_strength;
    const double raw = n * kNewtonsPerKilonewton / zone_divisor;
    const double half_depth = depth1 / kHalfDepthDivisor;
    const double chord_low = crushing_chord_low(depths, k, r, j);
    // The zone this pass was formulated with against the one its forces need: a Crisfield
    // pass is exact only where they meet, a Livesley pass safe where the formulated zone is
    // the deeper. A Crisfield chord from a to b holds the resultant (raw - a)(raw - b) / 2 raw
    // too near the joint's end when raw lies outside them, and not at all between them.
    const double used = f * d;
    double gap = method == 1.0 ? std::max(raw - used, 0.0) : std::fabs(raw - used);
    double zone = d;  // the zone the pass stood for: the tangent's, or the chord's high end
    if (method != 1.0 && chord_low > 0) {
        zone = 2 * d - chord_low;
        const double a = f * chord_low;
        const double b = f * zone;
        gap = raw > 0 && (raw < a || raw > b) ? (raw - a) * (raw - b) / (2 * raw) : 0.0;
    }
    if (depth1 > 0 && gap / depth1 > crushing.depth_mismatch) {
        crushing.depth_mismatch = gap / depth1;
    }
    // A Livesley pass is safe wherever its zone is at least the one the forces need, so its
    // zones never shrink: where the rings of a layered span share the force in no fixed way,
    // a shrunk zone would only draw the next solution's force onto it and the passes would
    // swing without settling.
    double relaxed = (1 - beta) * zone + beta * raw;
    if (method == 1.0) relaxed = std::max(relaxed, d);
    double next_chord_low = 0.0;
    // A Crisfield zone past half the joint would carry the two contacts past each other. Up
    // to the whole joint its ends take the chord of the exact bound between the zones
    // D - z and z instead (D the joint's depth): both contacts at the middle, exact at the
    // force of the zone z and safe for any force between. Beyond the whole joint the crushing
    // factor shrinks every zone, as before.
    if (method != 1.0 && relaxed > half_depth && relaxed < 2 * half_depth) {
        next_chord_low = 2 * half_depth - relaxed;
        relaxed = half_depth;
    }
    if (depths.crushing_chord_low.contains(k, r, j)) {
        depths.crushing_chord_low(k, r, j) = next_chord_low;
    }
    depths.crushing_depth(k, r, j) = relaxed;
    depths.crushing_depth_previous(k, r, j) = relaxed;
    if (half_depth < relaxed) {
        const double ratio = half_depth / relaxed;
        if (ratio < crushing.crushing_factor) crushing.crushing_factor = ratio;
    }
}

}  // namespace

void plot_joint_thrust(PlotContext& c, bool iteration_report_shown)
{
    AnalysisSession& s = c.session;
    PlotLoopState& l = c.loop;
    ThrustCarry& carry = l.thrust;
    const BlockModel& b = s.block_model;
    const JointGeometry& g = s.joint_geometry;
    CrushingDepths& depths = s.crushing_depths;
    CrushingIterationSettings& crushing = s.crushing_iteration_settings;
    ThrustResults& thrust = s.thrust_results;
    const std::int16_t k = l.k;
    const std::int16_t r = l.r;
    const std::int16_t j = l.j;
    const long col = l.joint_column;
    const std::int16_t offset = b.span_joint_offset(k);
    const double last_block = offset + b.ring_block_count(k, r);
    const double strength_on = crushing.finite_strength_on;
    const bool finite = strength_on == 1.0;
    const double phi = crushing.previous_crushing_factor;
    const double f = phi * strength_on;
    const double width = s.bridge_data.bridge_width;
    const double sigma = crushing.crushing_strength;
    const double method = crushing.iteration_method;
    const double rho = g.joint_radius(k, r, j);
    const double rho_next = g.joint_radius(k, r, j + 1);
    const double d = depths.crushing_depth(k, r, j);
    const double d_prev = depths.crushing_depth_previous(k, r, j);
    const double d_next = depths.crushing_depth(k, r, j + 1);
    const double d_prev_next = depths.crushing_depth_previous(k, r, j + 1);
    // Denominator of a crushing-zone depth: (mu + 1) b sigma, N/mm.
    const double zone_divisor = (method + 1) * width * sigma;
    const bool new_solution = crushing.analysis_count > crushing.plotted_analysis_count;

    const bool thrust_step =
        c.mode > 0 && j != offset && !(j >= last_block + 1 && k >= s.bridge_data.span_count + 1);
    // The joint under a support's top block (the support's top at the springing level, or its
    // base on the ground when the support is that one block) takes no zone of the block above,
    // but carries the support's load and crushes as every other joint does.
    const bool support_top = c.mode > 0 && j == offset && offset > 0;
    if (thrust_step || support_top) {
        if (finite && !(zone_divisor > 0)) {
            raise_error(ErrorKind::division_by_zero,
                        "a crushing zone needs a positive bridge width and crushing strength");
        }
        const double depth1 = (d + d_prev) * f + 2 * rho;
        const double depth2 = (d_next + d_prev_next) * f + 2 * rho_next;
        const bool own_next = thrust_step && j <= last_block;
        const double m1 = reduced_cost(s, col) / 2;
        const double m2 = reduced_cost(s, col + 2) / 2;
        if (own_next) {
            carry.m3 = reduced_cost(s, col + 4) / 2;
            carry.m4 = reduced_cost(s, col + 6) / 2;
        }
        // The crushed zone's work as the programme had it: a tangent's, or a chord's from the
        // zone a.
        auto correction = [&](double depth, double chord_low) {
            if (chord_low > 0) {
                return phi * chord_low * (2 * depth - chord_low) * width * sigma * strength_on *
                       (1 - method) * 1E-6 / 2;
            }
            return phi * depth * depth * width * sigma * strength_on * (1 - method) * 1E-6 / 2;
        };
        const double low = crushing_chord_low(depths, k, r, j);
        const double low_next = crushing_chord_low(depths, k, r, j + 1);
        const double kappa1 = correction(d_prev, low);
        const double kappa2 = correction(d, low);
        if (own_next) {
            carry.kappa3 = correction(d_prev_next, low_next);
            carry.kappa4 = correction(d_next, low_next);
        }

        // A joint without depth carries no force that could be found; nothing that is not a
        // number reaches the tables.
        auto store_force = [&](long joint, double moments, double radius) {
            if (!(radius > 0)) return;
            const double force = moments / (radius * kRadiusToForce);
            if (!std::isfinite(force)) {
                raise_error(ErrorKind::overflow, "a joint's normal force is not finite");
            }
            thrust.thrust_normal_forces(k, r, joint) = force;
        };
        store_force(j, m1 - kappa1 + m2 - kappa2, rho);
        if (thrust_step) {
            store_force(j + 1, carry.m3 - carry.kappa3 + carry.m4 - carry.kappa4, rho_next);
        }
        const double n = thrust.thrust_normal_forces(k, r, j);
        const double n_next = thrust.thrust_normal_forces(k, r, j + 1);
        if (std::fabs(n) > kSmallestNormalForce) {
            thrust.thrust_positions(k, r, j) =
                (m1 - kappa1) * kNewtonsPerKilonewton / n + f * d_prev;
        }
        if (thrust_step && std::fabs(n_next) > kSmallestNormalForce) {
            thrust.thrust_positions(k, r, j + 1) =
                (carry.m3 - carry.kappa3) * kNewtonsPerKilonewton / n_next + f * d_prev_next;
        }

        if (own_next) {
            if (finite) {
                carry.zone_depth = n * kNewtonsPerKilonewton / zone_divisor;
                carry.next_zone_depth = n_next * kNewtonsPerKilonewton / zone_divisor;
            }
            const double half = (method + 1) * 0.5;
            const double p = thrust.thrust_positions(k, r, j);
            const double p_next = thrust.thrust_positions(k, r, j + 1);
            const double z = carry.zone_depth;
            const double z_next = carry.next_zone_depth;
            const bool glued =
                b.glued_joint_flags(k, r, j) != 0 || b.glued_joint_flags(k, r, j + 1) != 0;
            // A joint without depth has no zone to place on it.
            if (depth1 != 0 && depth2 != 0 && s.display_flags.show_thrust_line == 1.0 && !glued) {
                const ChainPoints& pt = l.points;
                const PlotPoint z1 =
                    between(pt.contact1_crushed, pt.contact2_crushed, (p + half * z) / depth1);
                const PlotPoint z1_next =
                    between(pt.next_contact1_crushed, pt.next_contact2_crushed,
                            (p_next + half * z_next) / depth2);
                const PlotPoint z2 =
                    between(pt.contact1_crushed, pt.contact2_crushed, (p - half * z) / depth1);
                const PlotPoint z2_next =
                    between(pt.next_contact1_crushed, pt.next_contact2_crushed,
                            (p_next - half * z_next) / depth2);
                double w1 = l.pline_width;
                double w2 = l.pline_width;
                if (strength_on * d > 0) {
                    w1 = vb_int(z);
                    w2 = vb_int(z_next);
                }
                c.canvas.line(z1.x, z1.y, z1_next.x, z1_next.y, kLightBlue);
                c.canvas.line(z2.x, z2.y, z2_next.x, z2_next.y, kLightBlue);
                const ScriptPoint end{z1_next.x, z1_next.y};
                c.script.write_pline({z1.x, z1.y}, w1, w2, std::span(&end, 1));
            }
        }

        // The first result plot after a solve sets the depths the next pass formulates with.
        if (finite && new_solution && (thrust_step || rho > 0)) set_crushing_depth(s, k, r, j, n, depth1);
    }

    // After a failed iteration the depths go back just inside the joint, once per failed solve.
    if (!iteration_report_shown && c.mode == -2 &&
        s.analysis_result.load_factor == kNoSolutionLoadFactor && finite && new_solution) {
        const double reset = (d + rho) / ((method + 1) * kResetDivisor);
        if (!std::isfinite(reset)) {
            raise_error(ErrorKind::division_by_zero, "crushing depth reset without a method");
        }
        depths.crushing_depth(k, r, j) = reset;
        depths.crushing_depth_previous(k, r, j) = reset;
        if (depths.crushing_chord_low.contains(k, r, j)) depths.crushing_chord_low(k, r, j) = 0.0;
    }
}

}  // namespace tavo
