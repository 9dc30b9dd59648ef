// Fill-element rows. Each end contributes sigma times the second components of the chain
// terms up to its joint (hinge, sliding and chain correction, as in the closure rows) plus, on
// every hinge column, sigma times the second component of 2 s l f(gamma), l and gamma the polar
// offset of the end point from the joint's reference point. Lengths mm, angles rad.
#include "formulation/fill_element_rows.h"

#include <cmath>

#include "formulation/fill_element_table.h"
#include "platform/vb_math.h"

namespace tavo {
namespace {

class FillElementStage {
public:
    explicit FillElementStage(ProgrammeFrame& frame)
        : f_(frame),
          s_(frame.session),
          geometry_(s_.joint_geometry),
          map_(s_.lp_row_buffers.joint_column_map),
          x_(s_.lp_row_buffers.lp_row_x),
          mu_(s_.material_properties.radial_friction)
    {
    }

    void run()
    {
        f_.show_status(kFillElementRowsStatus);
        if (f_.fill_elements == 0) return;  // no element can be in the table

        const BlockModel& model = s_.block_model;
        const Table4<double>& table = s_.block_load_tables.fill_element_table;
        long e = 0;
        for (long k = 1; k <= s_.bridge_data.span_count; ++k) {
            const long top = model.span_ring_count(k);
            const long off = model.span_joint_offset(k);
            for (long b = off + 1; b <= off + model.ring_block_count(k, top); ++b) {
                const double type = table(k, top, b, fill_element_field::type);
                if (type == 0.0) continue;
                ++e;
                const long column = f_.structural(f_.m - f_.fill_elements + e);

                add_end(k, top, b, geometry_.joint_fourth_radius(k, top, b),
                        geometry_.joint_fourth_angle(k, top, b), type >= 0.0 ? 1.0 : -1.0);
                if (std::fabs(type) <= 1.0) {
                    add_end(whole(table(k, top, b, fill_element_field::partner_span)),
                            whole(table(k, top, b, fill_element_field::partner_ring)),
                            whole(table(k, top, b, fill_element_field::partner_joint)),
                            table(k, top, b, fill_element_field::partner_length),
                            table(k, top, b, fill_element_field::partner_angle),
                            type >= 0.0 ? -1.0 : 1.0);
                }
                x_(column) = -1.0;
                f_.store(x_, f_.le_rows - f_.fill_elements + e, RowBlock::fill_elements);
                x_.clear();
            }
        }
    }

private:
    static long whole(double value) { return static_cast<long>(round_half_even(value)); }

    // First column of the pair at odd chain position p of (span, ring); 0 when the closure
    // rows reached no such joint.
    long pair_column(long span, long ring, long p) const
    {
        const long first = whole(map_(span, ring, chain_joint(p)));
        if (first == 0) return 0;
        return f_.column_pair(pair_sign(p) == 1.0 ? first : first + 2);
    }

    // One end at offset (length mm, gamma rad) from the reference point of joint `joint`.
    void add_end(long span, long ring, long joint, double length, double gamma, double sigma)
    {
        for (long p = 1; p <= 4L * joint; p += 2) {
            f_.let_events_run();
            const long c = pair_column(span, ring, p);
            if (c == 0) continue;
            const long j = chain_joint(p);
            const double s = pair_sign(p);
            const double rho1 = geometry_.joint_radius(span, ring, j);
            const double a1 = geometry_.joint_position_angle(span, ring, j);
            const double phi = geometry_.joint_angle(span, ring, j);

            x_(c) += sigma * 2.0 * rho1 *
                     (std::cos(phi) * std::cos(a1) - s * std::sin(a1) * std::sin(phi));
            x_(c) -= 2.0 * s * length * std::sin(gamma) * sigma;
            x_(c + 1) += sigma * kProgrammeScale * (mu_ * std::cos(phi) - s * std::sin(phi));

            if (s == -1.0 && j > 1) {
                const double rho2 = geometry_.joint_second_radius(span, ring, j - 1);
                const double a2 = geometry_.joint_second_angle(span, ring, j - 1);
                const double a =
                    4.0 * rho1 * std::sin(a1) * std::sin(phi) + 2.0 * rho2 * std::sin(a2);
                for (long pp = 1; pp <= p - 4; pp += 2) {
                    const long cp = pair_column(span, ring, pp);
                    if (cp == 0) continue;
                    x_(cp) -= pair_sign(pp) * sigma * a;
                }
            }
        }
    }

    ProgrammeFrame& f_;
    AnalysisSession& s_;
    const JointGeometry& geometry_;
    const Table3<double>& map_;
    Table1<double>& x_;
    const double mu_;
};

}  // namespace

void build_fill_element_rows(ProgrammeFrame& frame)
{
    FillElementStage(frame).run();
}

}  // namespace tavo
