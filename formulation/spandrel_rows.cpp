// Spandrel contact rows. Every term is a pair (P, Q) on one column: P the movement along the
// contact direction theta0, Q across it. The ring side adds X += P (+ mu_s Q with sliding) and
// Y += P - mu_s Q; the spandrel side subtracts the same. Lengths mm, angles rad.
#include "formulation/spandrel_rows.h"

#include <cmath>

#include "platform/vb_math.h"

namespace tavo {
namespace {

// Quarter turn added to a joint's angle when a contact point's direction is formed from the
// joint's position angle.
constexpr double kHalfPi = kPi / 2.0;

// One term: p along the contact direction theta0, q across it; apply folds both into the X and Y
// row buffers.
struct Pair {
    double p = 0.0;
    double q = 0.0;
};

// Builds the spandrel contact rows by adding ring-chain and spandrel-chain terms into the shared
// row buffers x_ and y_, then flushing them with store_contact; the terms of one contact must all
// be added before that store, since it clears the buffers.
class SpandrelStage {
public:
    explicit SpandrelStage(ProgrammeFrame& frame)
        : f_(frame),
          s_(frame.session),
          model_(s_.block_model),
          g_(s_.joint_geometry),
          sg_(s_.spandrel_joint_geometry),
          hits_(s_.spandrel_line_hits),
          x_(s_.lp_row_buffers.lp_row_x),
          y_(s_.lp_row_buffers.lp_row_y),
          sliding_rows_(s_.lp_dimensions.spandrel_sliding_rows),
          spandrel_mu_(s_.material_properties.spandrel_friction),
          radial_mu_(s_.material_properties.radial_friction)
    {
    }

    void run()
    {
        // With the spandrel model off, no rows are stored and row_ is never set.
        if (s_.bridge_data.spandrel_model_on == 0.0) return;
        f_.show_status(kSpandrelRowsStatus);
        // store_contact increments before storing, so the first row used is spandrel_start + 1.
        row_ = f_.spandrel_start;
        for (long s = 1; s <= s_.bridge_data.span_count; ++s) {
            for (int family = 1; family <= 2; ++family) {
                for (long side = 0; side <= 1; ++side) {
                    // Side 1 takes the joint offset of the next span, the support on the span's
                    // right.
                    const long off = model_.span_joint_offset(s + side);
                    // Families 1 and 2 add no terms here: each springing block only takes its row,
                    // or its row pair with sliding, so the ring contacts' rows come after all of
                    // them.
                    const long count = cint(hits_.springing_block_numbers(s, side));
                    for (long j = off + 1; j <= off + count; ++j) store_contact();
                }
            }
            const long top = model_.span_ring_count(s);
            const long blocks = model_.ring_block_count(s, top);
            const long off = model_.span_joint_offset(s);
            for (int family = 3; family <= 4; ++family) {
                long side = 0;
                for (long j = off + 1; j <= off + blocks; ++j) {
                    const long joint = family == 3 ? j : j + 1;
                    // A run that has reached the crown stays on the right-hand side.
                    if (static_cast<double>(joint - off) > (blocks + 1.0) / 2.0) side = 1;
                    ring_contact(s, top, family, j, joint, side);
                }
            }
        }
    }

private:
    void store_contact()
    {
        // Layout with sliding (sliding_rows_ == 1) from row_ = 10: X goes to 11, Y to 12, row_
        // ends at 12. Without sliding, one X row per contact and nothing is written to y_.
        ++row_;
        f_.store(x_, row_, RowBlock::spandrel_contacts);
        x_.clear();
        if (sliding_rows_ == 1) {
            f_.store(y_, row_ + 1, RowBlock::spandrel_contacts);
            y_.clear();
        }
        row_ += sliding_rows_;
    }

    // Side sign +1 adds (ring side), -1 subtracts (spandrel side).
    void apply(long column, const Pair& v, double side_sign)
    {
        // Friction enters only with sliding rows: X takes p + mu q and Y takes p - mu q.
        if (sliding_rows_ == 1) {
            x_(column) += side_sign * (v.p + spandrel_mu_ * v.q);
            y_(column) += side_sign * (v.p - spandrel_mu_ * v.q);
        } else {
            x_(column) += side_sign * v.p;
        }
    }

    void ring_contact(long s, long t, int family, long j, long joint, long side)
    {
        const double theta0 = g_.joint_angle(s, t, joint);
        ring_side(s, t, family, j, theta0);
        spandrel_side(s, joint, side, theta0);
        const Table2<std::int16_t>& range = hits_.pressure_block_range;
        // Blocks strictly inside the span's pressure range have their terms discarded, but the
        // empty row is still stored so later rows keep their numbers.
        if (range(s, 0) < j && j < range(s, 1)) {
            x_.clear();
            y_.clear();
        }
        store_contact();
    }

    // The ring's chain: the span's support joints, then the top ring's joints up to block j.
    void ring_side(long s, long t, int family, long j, double theta0)
    {
        double sigma = 1.0;
        // Two steps per block, 2j in all for block j; sigma alternates from +1 at each step.
        for (long c = 1; c <= 4L * j; c += 2) {
            const long q = chain_joint(c);
            const long col = f_.column_pair(f_.layout.chain_column(s, t, c));
            const double rho = g_.joint_radius(s, t, q);
            const double alpha = g_.joint_position_angle(s, t, q);
            const double delta = g_.joint_angle(s, t, q) - theta0;
            const double rho2 = g_.joint_second_radius(s, t, q - 1);
            const double alpha2 = g_.joint_second_angle(s, t, q - 1);

            apply(col,
                  {2.0 * sigma * rho * std::sin(alpha) * std::cos(delta) +
                       2.0 * rho * std::cos(alpha) * std::sin(delta),
                   2.0 * sigma * rho * std::sin(alpha) * std::sin(delta) -
                       2.0 * rho * std::cos(alpha) * std::cos(delta)},
                  1.0);
            // The pair's second column takes the sliding term.
            apply(col + 1, sliding_pair(sigma, delta), 1.0);

            // Family 4's point lies at the far end of block j, reached from joint j's second
            // radius and angle plus joint j + 1's radius; the other family reaches it from joint j
            // alone.
            if (family == 4) {
                const double rho2p = g_.joint_second_radius(s, t, j);
                const double alpha2p = g_.joint_second_angle(s, t, j);
                const double rhop = g_.joint_radius(s, t, j + 1);
                const double psi = kHalfPi + g_.joint_angle(s, t, j + 1) -
                                   g_.joint_position_angle(s, t, j + 1) - theta0;
                apply(col,
                      {sigma *
                           (2.0 * rho2p * std::cos(alpha2p - theta0) + 2.0 * rhop * std::cos(psi)),
                       sigma *
                           (2.0 * rho2p * std::sin(alpha2p - theta0) + 2.0 * rhop * std::sin(psi))},
                      1.0);
            } else {
                const double rhop = g_.joint_radius(s, t, j);
                const double psi =
                    kHalfPi + g_.joint_angle(s, t, j) + g_.joint_position_angle(s, t, j) - theta0;
                apply(col, {2.0 * sigma * rhop * std::cos(psi), 2.0 * sigma * rhop * std::sin(psi)},
                      1.0);
            }

            // On each step with sigma -1 past the first joint, every earlier chain column gets the
            // same correction with alternating sign tau. Example c = 7: v = 1 takes +correction
            // and v = 3 takes -correction.
            if (sigma == -1.0 && q > 1) {
                const Pair correction = chain_correction(rho, alpha, delta, rho2, alpha2, theta0);
                double tau = 1.0;
                for (long v = 1; v <= c - 4; v += 2) {
                    apply(f_.layout.chain_column(s, t, v), {tau * correction.p, tau * correction.q},
                          1.0);
                    tau = -tau;
                }
            }
            f_.let_events_run();
            sigma = -sigma;
        }
    }

    // The spandrel's chain on support u = s + side: its support joints, then its nodes up to
    // the block that the contact joint's line meets.
    void spandrel_side(long s, long joint, long side, double theta0)
    {
        // The spandrel chain is walked on support u, which is s or s + 1.
        const long u = s + side;
        // The contact joint's line meets spandrel block hit, at distance lambda and direction
        // beta; the chain runs up to that block.
        const long hit = cint(hits_.joint_line_hit_block(s, joint));
        const double lambda = hits_.joint_line_hit_distance(s, joint);
        const double beta = hits_.joint_line_hit_angle(s, joint);
        double sigma = 1.0;
        for (long c = 1; c <= 4L * hit; c += 2) {
            const long q = chain_joint(c);
            const long col = f_.column_pair(f_.layout.spandrel_chain_column(u, c));
            const double rho = sg_.spandrel_joint_radius(u, q);
            const double alpha = sg_.spandrel_joint_position_angle(u, q);
            const double delta = sg_.spandrel_joint_angle(u, q) - theta0;
            const double rho2 = sg_.spandrel_second_radius(u, q - 1);
            const double alpha2 = sg_.spandrel_second_angle(u, q - 1);

            // Spandrel-side terms are subtracted (sign -1) and use 4 rho sin(alpha) where the ring
            // side uses 2.
            apply(col,
                  {4.0 * sigma * rho * std::sin(alpha) * std::cos(delta) +
                       2.0 * rho * std::cos(alpha) * std::sin(delta),
                   -4.0 * sigma * rho * std::sin(alpha) * std::sin(delta) -
                       2.0 * rho * std::cos(alpha) * std::cos(delta)},
                  -1.0);
            apply(col + 1, sliding_pair(sigma, delta), -1.0);
            // The hit point's offset, resolved in the contact's frame.
            apply(col,
                  {2.0 * sigma * lambda * std::cos(beta - theta0),
                   2.0 * sigma * lambda * std::sin(beta - theta0)},
                  -1.0);

            if (sigma == -1.0 && q > 1) {
                const Pair correction = chain_correction(rho, alpha, delta, rho2, alpha2, theta0);
                double tau = 1.0;
                for (long v = 1; v <= c - 4; v += 2) {
                    apply(f_.layout.spandrel_chain_column(u, v),
                          {tau * correction.p, tau * correction.q}, -1.0);
                    tau = -tau;
                }
            }
            f_.let_events_run();
            sigma = -sigma;
        }
    }

    // Term of a pair's second column: its cos and sin, with radial friction mixed in, scaled by
    // kProgrammeScale.
    Pair sliding_pair(double sigma, double delta) const
    {
        return {kProgrammeScale * (sigma * std::cos(delta) + radial_mu_ * std::sin(delta)),
                kProgrammeScale * (sigma * std::sin(delta) - radial_mu_ * std::cos(delta))};
    }

    // The correction that earlier chain columns take on a sigma -1 step.
    static Pair chain_correction(double rho, double alpha, double delta, double rho2, double alpha2,
                                 double theta0)
    {
        return {
            4.0 * rho * std::sin(alpha) * std::cos(delta) + 2.0 * rho2 * std::cos(alpha2 - theta0),
            4.0 * rho * std::sin(alpha) * std::sin(delta) + 2.0 * rho2 * std::sin(alpha2 - theta0)};
    }

    ProgrammeFrame& f_;
    AnalysisSession& s_;
    const BlockModel& model_;
    const JointGeometry& g_;
    const SpandrelJointGeometry& sg_;
    const SpandrelLineHits& hits_;
    Table1<double>& x_;
    Table1<double>& y_;
    const long sliding_rows_;
    const double spandrel_mu_;
    const double radial_mu_;
    // Last row used so far; stays 0 until run sets it.
    long row_ = 0;
};

}  // namespace

// A fresh stage per call, so the row counter starts again from spandrel_start.
void build_spandrel_rows(ProgrammeFrame& frame)
{
    SpandrelStage(frame).run();
}

}  // namespace tavo
