// Closure, load-case and boundary rows. For a joint with direction phi write
// e = (cos phi, -sin phi) and e_perp = (sin phi, cos phi), and f(a) = (cos a, -sin a); an entry
// pair (X, Y) is one column's coefficients in the ring's first and second closure rows. A hinge
// column of sign s adds 2 rho1 (s sin a1 e + cos a1 e_perp), a sliding column 1000 (s e + mu
// e_perp); at a joint's second pair every earlier hinge column u gains the chain correction
// u (4 rho1 sin a1 e + 2 rho2 f(a2)). Lengths mm, angles rad, loads kN.
#include "formulation/closure_rows.h"

#include <cctype>
#include <cmath>
#include <string>

#include "platform/vb_math.h"

namespace tavo {
namespace {

// Distance (mm) below which the span's end chord and a support's top joint end at one point.
constexpr double kSameSupportPoint = 1E-6;

// Projects whose stem starts with these letters (any case) load the self-weight point.
constexpr const char* kSelfWeightPointStem = "DEZEVEZ";

bool loads_at_self_weight_point(const std::string& stem)
{
    const std::string prefix(kSelfWeightPointStem);
    if (stem.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(stem[i])) != prefix[i]) return false;
    }
    return true;
}

// The joint geometry of one ring of one span, read through the session's tables.
struct RingGeometry {
    const JointGeometry& g;
    long span;
    long ring;

    double radius(long j) const { return g.joint_radius(span, ring, j); }
    double position_angle(long j) const { return g.joint_position_angle(span, ring, j); }
    double angle(long j) const { return g.joint_angle(span, ring, j); }
    double second_radius(long j) const { return g.joint_second_radius(span, ring, j); }
    double second_angle(long j) const { return g.joint_second_angle(span, ring, j); }
};

class ClosureStage {
public:
    explicit ClosureStage(ProgrammeFrame& frame)
        : f_(frame),
          s_(frame.session),
          model_(s_.block_model),
          geometry_(s_.joint_geometry),
          buffers_(s_.lp_row_buffers),
          x_(buffers_.lp_row_x),
          y_(buffers_.lp_row_y),
          moment_(buffers_.lp_row_moment),
          boundary_(buffers_.lp_boundary_row),
          load_rows_(buffers_.lp_load_rows),
          map_(buffers_.joint_column_map),
          mu_(s_.material_properties.radial_friction),
          self_weight_point_(loads_at_self_weight_point(s_.model_file_location.model_file_stem))
    {
    }

    void run()
    {
        f_.show_status(kClosureRowsStatus);
        const long spans = s_.bridge_data.span_count;
        long ring_number = 0;
        for (long k = 1; k <= spans; ++k) {
            const bool right_support = k < spans || s_.bridge_data.rhs_abutment_present == 1.0;
            for (long r = 1; r <= model_.span_ring_count(k); ++r) {
                ++ring_number;
                own_chain(k, r);
                if (right_support) {
                    end_point(k, r);
                    right_support_chain(k);
                    support_top_chord(k, r);
                }
                unit_test_load(k);
                f_.store(x_, f_.closure_row(ring_number, 0), RowBlock::closure);
                f_.store(y_, f_.closure_row(ring_number, 1), RowBlock::closure);
                f_.store(moment_, f_.closure_row(ring_number, 2), RowBlock::closure);
                x_.clear();
                y_.clear();
                moment_.clear();
            }
        }
        right_abutment_loads();
        f_.store_load_rows(load_rows_);
        load_rows_.clear();
    }

private:
    long own_chain_end(long k, long r) const
    {
        return 4L * (model_.span_joint_offset(k) + model_.ring_block_count(k, r) + 1L);
    }

    void own_chain(long k, long r) { walk_chain(k, r, own_chain_end(k, r), true); }

    // The right abutment's blocks ride on its own chain from its base, as the left abutment's
    // ride on span 1's: the live loads on them work through it. Its closure terms belong to the
    // last span's rings (walked from its base the other way), so the chain's rows are dropped.
    void right_abutment_loads()
    {
        if (s_.bridge_data.rhs_abutment_present != 1.0) return;
        if (s_.unit_test_load.unit_test_load_on == 1.0) return;  // no live load at all
        const long k = s_.bridge_data.span_count + 1;
        walk_chain(k, 1, 4L * model_.span_joint_offset(k), false);
        x_.clear();
        y_.clear();
        moment_.clear();
    }

    // Walks chain positions 1..end of ring r of span k; `ring_rows` adds the column map and the
    // top ring's boundary rows (a ring's own chain), else only the live loads are taken.
    void walk_chain(long k, long r, long end, bool ring_rows)
    {
        const RingGeometry ring{geometry_, k, r};
        const bool top = r == model_.span_ring_count(k);
        for (long j = 1; j <= end; j += 2) {
            f_.let_events_run();
            const long joint = chain_joint(j);
            const double s = pair_sign(j);
            const long c = f_.column_pair(f_.layout.chain_column(k, r, j));
            const double rho1 = ring.radius(joint);
            const double a1 = ring.position_angle(joint);
            const double phi = ring.angle(joint);
            if (ring_rows && j == 4L * joint - 3L) map_(k, r, joint) = static_cast<double>(c);

            x_(c) += 2.0 * rho1 * std::cos(a1) * std::sin(phi) +
                     2.0 * s * rho1 * std::sin(a1) * std::cos(phi);
            y_(c) += 2.0 * rho1 * std::cos(a1) * std::cos(phi) -
                     2.0 * s * rho1 * std::sin(a1) * std::sin(phi);
            moment_(c) = kProgrammeScale * s;
            x_(c + 1) += kProgrammeScale * (s * std::cos(phi) + mu_ * std::sin(phi));
            y_(c + 1) += kProgrammeScale * (mu_ * std::cos(phi) - s * std::sin(phi));

            if (joint > 1 && s == -1.0) {
                const double rho2 = ring.second_radius(joint - 1);
                const double a2 = ring.second_angle(joint - 1);
                for (long jp = 1; jp <= j - 4; jp += 2) {
                    const double u = pair_sign(jp);
                    const long cp = f_.layout.chain_column(k, r, jp);
                    x_(cp) += 4.0 * u * rho1 * std::sin(a1) * std::cos(phi) +
                              2.0 * u * rho2 * std::cos(a2);
                    y_(cp) -= 4.0 * u * rho1 * std::sin(a1) * std::sin(phi) +
                              2.0 * u * rho2 * std::sin(a2);
                }
            }
            if (top && s == -1.0) {
                load_case_terms(k, r, joint);
                if (ring_rows) boundary_row(k, r, joint);
            }
        }
    }

    // The live-load work of every case's loads on block `joint`, from the chain as built so far.
    void load_case_terms(long k, long r, long joint)
    {
        const PointLoadList& loads = s_.point_load_list;
        const JointGeometry& g = geometry_;
        const long m = f_.m;
        const long cases = f_.load_cases;
        for (long lc = 1; lc <= cases; ++lc) {
            const double count = loads.point_load_count(lc);
            for (long p = 1; p <= count; ++p) {
                if (loads.point_load_span(lc, p) != static_cast<double>(k) ||
                    loads.point_load_joint(lc, p) != static_cast<double>(joint)) {
                    continue;
                }
                for (long other = 1; other <= cases; ++other) {
                    load_rows_(lc, m + other) = kLoadCaseOtherRhs;
                }
                load_rows_(lc, m + lc) = kLoadCaseOwnRhs;

                const double P = loads.point_load_magnitude(lc, p);
                const double offset = loads.point_load_offset_length(lc, p);
                const double beta = loads.point_load_offset_angle(lc, p);
                for (long jp = 1; jp <= 4L * joint; jp += 2) {
                    const double t = pair_sign(jp);
                    const long cp = f_.layout.chain_column(k, r, jp);
                    load_rows_(lc, cp) -= x_(cp) * P;
                    load_rows_(lc, cp + 1) -= P * x_(cp + 1);
                    if (!self_weight_point_) {
                        load_rows_(lc, cp) -= 2.0 * t * P * g.joint_fourth_radius(k, r, joint) *
                                              std::cos(g.joint_fourth_angle(k, r, joint));
                        load_rows_(lc, cp) -= 2.0 * t * P * offset * std::cos(beta);
                    } else {
                        load_rows_(lc, cp) -= 2.0 * t * P * g.joint_third_radius(k, r, joint) *
                                              std::cos(g.joint_third_angle(k, r, joint));
                    }
                }
            }
        }
    }

    // A flagged top-ring joint: the normal movement of its load point, pushed away from the
    // ring's middle (sigma -1 left of it, +1 right, 0 at it).
    void boundary_row(long k, long r, long joint)
    {
        if (model_.boundary_joint_flags(k, joint) != 1) return;
        const double half = model_.ring_block_count(k, r) / 2.0;
        const double sigma = -sgn(half + model_.span_joint_offset(k) - static_cast<double>(joint));
        const double rho4 = geometry_.joint_fourth_radius(k, r, joint);
        const double a4 = geometry_.joint_fourth_angle(k, r, joint);
        for (long jp = 1; jp <= 4L * joint; jp += 2) {
            const double t = pair_sign(jp);
            const long cp = f_.layout.chain_column(k, r, jp);
            boundary_(cp) += sigma * y_(cp);
            boundary_(cp + 1) += sigma * y_(cp + 1);
            boundary_(cp) -= 2.0 * t * sigma * rho4 * std::sin(a4);
        }
        ++boundary_count_;
        f_.store(boundary_, f_.le_rows + boundary_count_, RowBlock::boundary);
        boundary_.clear();
    }

    // The chord from the ring's last joint to the next support, on every hinge of the chain.
    void end_point(long k, long r)
    {
        const long last_joint = model_.span_joint_offset(k) + model_.ring_block_count(k, r) + 1L;
        const double rho2 = geometry_.joint_second_radius(k, r, last_joint);
        const double a2 = geometry_.joint_second_angle(k, r, last_joint);
        const long end = own_chain_end(k, r);
        for (long j = 1; j <= end; j += 2) {
            const double u = pair_sign(j);
            const long c = f_.layout.chain_column(k, r, j);
            x_(c) += 2.0 * u * rho2 * std::cos(a2);
            y_(c) -= 2.0 * u * rho2 * std::sin(a2);
        }
    }

    // The next support's joints, walked from its base: its terms enter with the opposite sign.
    void right_support_chain(long k)
    {
        const long next = k + 1;
        const RingGeometry support{geometry_, next, 1};
        const long base = f_.layout.span_base(next);
        const long end = 4L * model_.span_joint_offset(next);
        for (long j = 1; j <= end; j += 2) {
            f_.let_events_run();
            const long joint = chain_joint(j);
            const double s = pair_sign(j);
            const long c = f_.column_pair(base + j);
            const double rho1 = support.radius(joint);
            const double a1 = support.position_angle(joint);
            const double phi = support.angle(joint);
            if (j == 4L * joint - 3L) map_(next, 1, joint) = static_cast<double>(c);

            x_(c) -= 2.0 * rho1 * std::cos(a1) * std::sin(phi) +
                     2.0 * s * rho1 * std::sin(a1) * std::cos(phi);
            y_(c) -= 2.0 * rho1 * std::cos(a1) * std::cos(phi) -
                     2.0 * s * rho1 * std::sin(a1) * std::sin(phi);
            moment_(c) = -kProgrammeScale * s;
            x_(c + 1) -= kProgrammeScale * (s * std::cos(phi) + mu_ * std::sin(phi));
            y_(c + 1) -= kProgrammeScale * (mu_ * std::cos(phi) - s * std::sin(phi));

            if (joint > 1 && s == -1.0) {
                const double rho2 = support.second_radius(joint - 1);
                const double a2 = support.second_angle(joint - 1);
                for (long jp = 1; jp <= j - 4; jp += 2) {
                    const double t = pair_sign(jp);
                    const long cp = base + jp;
                    x_(cp) -= 4.0 * t * rho1 * std::sin(a1) * std::cos(phi);
                    y_(cp) += 4.0 * t * rho1 * std::sin(a1) * std::sin(phi);
                    x_(cp) -= 2.0 * t * rho2 * std::cos(a2);
                    y_(cp) += 2.0 * t * rho2 * std::sin(a2);
                }
            }
        }
    }

    // The next support's walk ends at the reference point of its top joint (the middle of its
    // top block's lower joint; for a support of one block, its base), while the end point's chord
    // ends at the support's top middle at the springing level. The two differ by the height of a
    // one-block support, or by how far the top joint lies below the springing level where a
    // springing joint dips below the support's top. The chord from that reference point up to
    // there belongs to the top block: every hinge of the support's walk turns it. Without it
    // the span's end stayed put when the support rocked on its base, or the top block's hinges
    // moved the span's end as if it sat on the top joint. The corners are those of the first
    // build; crushing shortens a support joint equally at both ends, so its middle stays where
    // they put it.
    void support_top_chord(long k, long r)
    {
        const long next = k + 1;
        const long top = model_.span_joint_offset(next);
        if (top < 1) return;
        const long last = model_.span_joint_offset(k) + model_.ring_block_count(k, r) + 1L;
        const double dx = corner_middle_x(k, r, last, 3, 4) - corner_middle_x(next, 1, top, 1, 2);
        const double dy = corner_middle_y(k, r, last, 3, 4) - corner_middle_y(next, 1, top, 1, 2);
        // Where the top joint lies at the springing level the two points are one, but for the
        // rounding of the frames they were carried through.
        if (std::hypot(dx, dy) < kSameSupportPoint) return;
        const long base = f_.layout.span_base(next);
        for (long j = 1; j <= 4L * top; j += 2) {
            const double t = pair_sign(j);
            const long c = base + j;
            x_(c) -= 2.0 * t * dx;
            y_(c) += 2.0 * t * dy;
        }
    }

    // Middle of two corners of a block, mm along the bridge (all spans in one frame).
    double corner_middle_x(long k, long r, long j, int c1, int c2) const
    {
        return (model_.block_corner_x(k, r, j, c1) + model_.block_corner_x(k, r, j, c2)) / 2.0;
    }
    double corner_middle_y(long k, long r, long j, int c1, int c2) const
    {
        return (model_.block_corner_y(k, r, j, c1) + model_.block_corner_y(k, r, j, c2)) / 2.0;
    }

    // The hidden test load: no live load at all, and +-1000 on a closure row of every ring of
    // the chosen span.
    void unit_test_load(long k)
    {
        const UnitTestLoad& test = s_.unit_test_load;
        if (test.unit_test_load_on != 1.0) return;
        load_rows_.clear();
        if (test.unit_test_load_span != static_cast<double>(k)) return;
        const double code = test.unit_test_load_code;
        const long rhs = f_.m + 1;
        if (code <= 2.0) x_(rhs) = kProgrammeScale * sgn(code - 1.5);
        if (code >= 3.0) y_(rhs) = kProgrammeScale * sgn(code - 3.5);
    }

    ProgrammeFrame& f_;
    AnalysisSession& s_;
    const BlockModel& model_;
    const JointGeometry& geometry_;
    LpRowBuffers& buffers_;
    Table1<double>& x_;
    Table1<double>& y_;
    Table1<double>& moment_;
    Table1<double>& boundary_;
    Table2<double>& load_rows_;
    Table3<double>& map_;
    const double mu_;
    const bool self_weight_point_;
    long boundary_count_ = 0;
};

}  // namespace

void build_closure_rows(ProgrammeFrame& frame)
{
    ClosureStage(frame).run();
}

}  // namespace tavo
