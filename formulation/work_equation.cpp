// Work equation. For block j of a ring's chain and every joint q = 1..j of that chain, the
// rotation about each contact point of q moves the block's loads: dead-load work on the hinge
// column, sliding work on its sliding column, and at a second contact point the chain
// correction on every earlier joint's hinge columns. Forces kN, lengths mm, crushing strength
// N/mm2, bridge width mm.
#include "formulation/work_equation.h"

#include <cmath>

#include "formulation/fill_element_table.h"
#include "platform/vb_math.h"

namespace tavo {
namespace {

// Glue flags (sum of 1, 4 and 10) read bit by bit: bit value 1 holds a joint's first column,
// 2 its second, 4 its third and 8 its fourth.
constexpr long kGlueBits[4] = {1, 2, 4, 8};

class WorkEquationStage {
public:
    explicit WorkEquationStage(ProgrammeFrame& frame)
        : f_(frame),
          s_(frame.session),
          model_(s_.block_model),
          g_(s_.joint_geometry),
          loads_(s_.block_load_tables),
          x_(s_.lp_row_buffers.lp_row_x),
          y_(s_.lp_row_buffers.lp_row_y),
          mu_(s_.material_properties.radial_friction)
    {
    }

    void run()
    {
        f_.show_status(kWorkEquationStatus);
        arch_rings();
        if (s_.bridge_data.spandrel_model_on != 0.0) spandrel_nodes();
        for (long i = 1; i <= f_.m; ++i) x_(i) /= kProgrammeScale;
        f_.store(x_, f_.n + 1, RowBlock::objective);
        x_.clear();
    }

private:
    // Crushing term of a crushing depth d (mm): zero for Livesley's method and for d = 0.
    // Crisfield's zone d stands for the tangent at the force d b sigma (d^2); a chord from the
    // zone a to 2 d - a, for a force past half the joint's, for a (2 d - a).
    double crushing_term(double depth, double chord_low) const
    {
        const CrushingIterationSettings& c = s_.crushing_iteration_settings;
        const double method = 1.0 - c.iteration_method;
        if (depth <= 0.0 || method == 0.0) return 0.0;
        const double factor = c.crushing_factor;
        const double square = chord_low > 0.0
                                  ? (factor * chord_low) * (factor * (2.0 * depth - chord_low))
                                  : (factor * depth) * (factor * depth);
        return square * checked_divide(c.crushing_strength * s_.bridge_data.bridge_width, factor) *
               0.001 * method;
    }

    void add_crushing(long column, double depth, double chord_low)
    {
        if (depth > 0.0) x_(f_.structural(column)) += crushing_term(depth, chord_low);
    }

    void arch_rings()
    {
        const long spans = cint(s_.bridge_data.span_count + s_.bridge_data.rhs_abutment_present);
        const long fill_elements = f_.fill_elements;
        long e = 1;
        for (long s = 1; s <= spans; ++s) {
            const long off = model_.span_joint_offset(s);
            for (long r = 1; r <= model_.span_ring_count(s); ++r) {
                const long last_block = off + blocks_of(s, r);
                for (long j = 1; j <= last_block; ++j) {
                    block_work(s, r, j, j == last_block);
                    glue(s, r, j);
                    if (fill_elements != 0 && fill_type(s, r, j) != 0.0) {
                        fill_element_work(s, r, j, e);
                        ++e;
                    }
                }
                glue(s, r, last_block + 1);
            }
        }
    }

    // The ring's own blocks; the right abutment's pass has none.
    long blocks_of(long s, long r) const
    {
        return s <= s_.bridge_data.span_count ? model_.ring_block_count(s, r) : 0;
    }

    double fill_type(long s, long r, long j) const
    {
        return loads_.fill_element_table(s, r, j, fill_element_field::type);
    }

    void block_work(long s, long r, long j, bool last_block)
    {
        const long off = model_.span_joint_offset(s);
        const double w = loads_.block_weights(s, r, j);
        const double v = loads_.vertical_fill_loads(s, r, j);
        // With fill elements a ring block's horizontal fill force acts through its element only.
        const double h =
            (j > off && f_.fill_elements != 0) ? 0.0 : loads_.horizontal_fill_forces(s, r, j);
        const double r3 = g_.joint_third_radius(s, r, j);
        const double a3 = g_.joint_third_angle(s, r, j);
        const double r4 = g_.joint_fourth_radius(s, r, j);
        const double a4 = g_.joint_fourth_angle(s, r, j);
        const CrushingDepths& depths = s_.crushing_depths;

        for (long q = 1; q <= j; ++q) {
            const long first = f_.layout.joint_column(s, r, q);
            for (double sigma : {1.0, -1.0}) {
                f_.let_events_run();
                const long c = f_.column_pair(sigma == 1.0 ? first : first + 2);
                const double radius = g_.joint_radius(s, r, q);
                const double a = g_.joint_position_angle(s, r, q);
                const double t = g_.joint_angle(s, r, q);

                if (q == j) {
                    add_crushing(c,
                                 sigma == 1.0 ? depths.crushing_depth_previous(s, r, j)
                                              : depths.crushing_depth(s, r, j),
                                 crushing_chord_low(depths, s, r, j));
                    if (last_block) end_joint_crushing(s, r, j + 1, sigma);
                }

                const double sin_ta = sigma * std::sin(a) * std::cos(t) + std::cos(a) * std::sin(t);
                const double cos_ta = std::cos(a) * std::cos(t) - sigma * std::sin(a) * std::sin(t);
                x_(c) += 2.0 * radius * (v + w) * sin_ta + 2.0 * radius * h * cos_ta +
                         2.0 * sigma * v * r4 * std::cos(a4) - 2.0 * sigma * h * r4 * std::sin(a4) +
                         2.0 * sigma * w * r3 * std::cos(a3);
                x_(c + 1) +=
                    kProgrammeScale * ((sigma * std::cos(t) + mu_ * std::sin(t)) * (w + v) +
                                       (mu_ * std::cos(t) - sigma * std::sin(t)) * h);

                if (sigma == -1.0 && q > 1) {
                    const double r2 = g_.joint_second_radius(s, r, q - 1);
                    const double b = g_.joint_second_angle(s, r, q - 1);
                    const double p =
                        (4.0 * radius * std::sin(a) * std::cos(t) + 2.0 * r2 * std::cos(b)) *
                        (v + w);
                    const double qh =
                        (4.0 * radius * std::sin(a) * std::sin(t) + 2.0 * r2 * std::sin(b)) * h;
                    for (long qp = 1; qp < q; ++qp) {
                        const long earlier = f_.layout.joint_column(s, r, qp);
                        x_(earlier) += p - qh;
                        x_(earlier + 2) -= p - qh;
                    }
                }
            }
        }
    }

    // The ring's end joint after its last block; the right abutment's top has no columns of
    // its own and takes no crushing term.
    void end_joint_crushing(long s, long r, long joint, double sigma)
    {
        const long first = f_.layout.joint_column(s, r, joint);
        if (first == 0) return;
        const CrushingDepths& depths = s_.crushing_depths;
        const double chord_low = crushing_chord_low(depths, s, r, joint);
        if (sigma == 1.0) {
            add_crushing(first, depths.crushing_depth_previous(s, r, joint), chord_low);
        } else {
            add_crushing(first + 2, depths.crushing_depth(s, r, joint), chord_low);
        }
    }

    // Sets the columns of a glued joint in the extra row from its flags.
    void glue(long s, long r, long joint)
    {
        if (f_.extra_rows != 1) return;
        const double flag = model_.glued_joint_flags(s, r, joint);
        if (flag < 1.0) return;
        const long first = f_.layout.joint_column(s, r, joint);
        if (first == 0) return;
        const long g = static_cast<long>(round_half_even(flag));
        for (long i = 0; i < 4; ++i) {
            y_(f_.structural(first + i)) = (g & kGlueBits[i]) != 0 ? kProgrammeScale : 0.0;
        }
    }

    // A fill element's column: the full horizontal force at the bridge's ends (elements pushing
    // left in the first span, right in the last), half of it elsewhere.
    void fill_element_work(long s, long r, long j, long e)
    {
        const double type = fill_type(s, r, j);
        const double force = std::fabs(loads_.horizontal_fill_forces(s, r, j));
        const bool end = (type < 0.0 && s == 1) || (type > 0.0 && s == s_.bridge_data.span_count);
        const long column = f_.structural(f_.m - f_.fill_elements + e);
        x_(column) = end ? force : force / 2.0;
    }

    // The spandrel nodes over every support, loaded by the fill above them.
    void spandrel_nodes()
    {
        const SpandrelJointGeometry& sg = s_.spandrel_joint_geometry;
        const long spans = s_.bridge_data.span_count;
        for (long s = 1; s <= spans + 1; ++s) {
            const long off = model_.span_joint_offset(s);
            const long nodes = off + s_.bridge_data.span_spandrel_count(s);
            for (long j = 1; j <= nodes; ++j) {
                // The fill over a node; a table no build has sized counts as cleared.
                const double fill =
                    sg.spandrel_fill_height.contains(s, j) ? sg.spandrel_fill_height(s, j) : 0.0;
                if (j > off + 1 && f_.extra_rows == 1) {
                    const long first = node_column(s, j);
                    for (long i = 0; i < 4; ++i) y_(f_.structural(first + i)) = kProgrammeScale;
                }
                const double r3 = sg.spandrel_third_radius(s, j);
                const double a3 = sg.spandrel_third_angle(s, j);
                for (long q = 1; q <= j; ++q) {
                    const long first = node_column(s, q);
                    for (double sigma : {1.0, -1.0}) {
                        const long c = f_.column_pair(sigma == 1.0 ? first : first + 2);
                        const double radius = sg.spandrel_joint_radius(s, q);
                        const double a = sg.spandrel_joint_position_angle(s, q);
                        const double t = sg.spandrel_joint_angle(s, q);
                        const double sin_ta =
                            sigma * std::sin(a) * std::cos(t) + std::cos(a) * std::sin(t);
                        x_(c) +=
                            2.0 * radius * fill * sin_ta + 2.0 * sigma * fill * r3 * std::cos(a3);
                        x_(c + 1) +=
                            kProgrammeScale * (sigma * std::cos(t) + mu_ * std::sin(t)) * fill;
                        if (sigma == -1.0 && q > 1) {
                            const double r2 = sg.spandrel_second_radius(s, q - 1);
                            const double b = sg.spandrel_second_angle(s, q - 1);
                            const double p = (4.0 * radius * std::sin(a) * std::cos(t) +
                                              2.0 * r2 * std::cos(b)) *
                                             fill;
                            for (long qp = 1; qp < q; ++qp) {
                                const long earlier = node_column(s, qp);
                                x_(earlier) += p;
                                x_(earlier + 2) -= p;
                            }
                        }
                    }
                }
            }
        }
    }

    // First column of spandrel node q over support s: the support's own joints first.
    long node_column(long s, long q) const
    {
        const long off = model_.span_joint_offset(s);
        if (q <= off) return f_.layout.span_base(s) + 4L * q - 3L;
        return f_.layout.spandrel_base(s) + 4L * (q - off - 1L) + 1L;
    }

    ProgrammeFrame& f_;
    AnalysisSession& s_;
    const BlockModel& model_;
    const JointGeometry& g_;
    const BlockLoadTables& loads_;
    Table1<double>& x_;
    Table1<double>& y_;
    const double mu_;
};

}  // namespace

void build_work_equation(ProgrammeFrame& frame)
{
    WorkEquationStage(frame).run();
}

}  // namespace tavo
