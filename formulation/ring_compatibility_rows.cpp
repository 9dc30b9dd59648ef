// Inter-ring compatibility rows. Each contact point's movement is expressed twice, along the
// lower ring's chain (sign +1) and along the upper ring's chain (sign -1), and resolved in the
// contact's frame: normal part N along (cos(phi - theta), sin(phi - theta)) of the reference
// joint, tangential part T. Lengths mm, angles rad.
#include "formulation/ring_compatibility_rows.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "analysis/match_ring_interfaces.h"
#include "platform/errors.h"
#include "platform/vb_math.h"

namespace tavo {
namespace {

constexpr double kHalfPi = kPi / 2.0;

// A vector in the contact's frame: normal and tangential parts.
struct Resolved {
    double normal = 0.0;
    double tangential = 0.0;

    Resolved operator+(const Resolved& o) const
    {
        return {normal + o.normal, tangential + o.tangential};
    }
    Resolved operator*(double k) const { return {normal * k, tangential * k}; }
};

class CompatibilityStage {
public:
    explicit CompatibilityStage(ProgrammeFrame& frame)
        : f_(frame),
          s_(frame.session),
          model_(s_.block_model),
          g_(s_.joint_geometry),
          match_(s_.ring_interface_match),
          x_(s_.lp_row_buffers.lp_row_x),
          y_(s_.lp_row_buffers.lp_row_y),
          radial_mu_(s_.material_properties.radial_friction),
          sliding_rows_(s_.lp_dimensions.ring_interface_sliding_rows)
    {
        for (const BondedPair& p : match_.held_bond_pairs) {
            held_pairs_.emplace(p, static_cast<long>(held_pairs_.size()));
        }
    }

    void run()
    {
        f_.show_status(kCompatibilityRowsStatus);
        for (long k = 1; k <= s_.bridge_data.span_count; ++k) {
            const long rings = model_.span_ring_count(k);
            const long off = model_.span_joint_offset(k);
            for (long r = 2; r <= rings; ++r) {
                for (int c = 1; c <= 4; ++c) {
                    const long walked = c <= 2 ? r : r - 1;
                    for (long j = off + 1; j <= off + model_.ring_block_count(k, walked); ++j) {
                        contact(k, r, c, j);
                    }
                }
            }
        }
        shut_joints();
    }

private:
    static long whole(double value) { return static_cast<long>(round_half_even(value)); }

    // Direction (rad) of the side of block b from corner `from` to corner `to`, along the ring
    // as a joint's direction is measured.
    double side_direction(long k, long ring, long b, int from, int to) const
    {
        const double dx =
            model_.block_corner_x(k, ring, b, to) - model_.block_corner_x(k, ring, b, from);
        const double dy =
            model_.block_corner_y(k, ring, b, to) - model_.block_corner_y(k, ring, b, from);
        return std::atan2(dy, dx);
    }

    long last_block(long k, long ring) const
    {
        return model_.span_joint_offset(k) + model_.ring_block_count(k, ring);
    }

    struct Corner {
        double x = 0.0;
        double y = 0.0;
    };

    struct Contact {
        long span = 0;
        long upper = 0;        // ring r; the lower ring is r - 1
        int kind = 0;          // 1..4
        long j = 0;            // block of the walked ring
        long lower_block = 0;  // A
        long upper_block = 0;  // M
        double theta = 0.0;    // reference direction, rad
        double mu = 0.0;       // interface friction, 0 at a bonded block
        // A bonded block is held to each block it rests on: at the start of their common face
        // no relative movement (two equality rows), at its end none normal to it (one row).
        enum class Bond { none, face_start, face_end } bond_role = Bond::none;
        bool short_face = false;  // too short to hold: the bond's rows stay empty
        double length = 0.0;      // of the face, mm
        // The point is a joint of both rings: the neighbour is the block whose face starts
        // there, not the one that only touches it with its corner.
        bool next_block = false;
        // At joints of both rings that meet, the point is the lower ring's joint end: what
        // each ring's chain reaches for the point is moved there by these (mm).
        Corner lower_shift;
        Corner upper_shift;
    };

    Corner corner(long k, long ring, long b, int c) const
    {
        return {model_.block_corner_x(k, ring, b, c), model_.block_corner_y(k, ring, b, c)};
    }

    // Direction (rad) of the contact the point is an end of. Where the joints of the rings do
    // not meet, the lower block's upper side and the upper block's lower side are different
    // chords; the two blocks touch along their overlap, from the later of the two faces'
    // starts to the earlier of their ends, and both ends of that contact are resolved in its
    // one frame, as a straight contact's forces are. An overlap too short to have a direction
    // takes the side the point lies on.
    double overlap_direction(Contact& ct) const
    {
        const long k = ct.span;
        const long r = ct.upper;
        const RingOverlap overlap = ring_overlap(s_, k, r, ct.kind, ct.lower_block, ct.upper_block);
        const double lower_side = side_direction(k, r - 1, ct.lower_block, 2, 3);
        const double upper_side = side_direction(k, r, ct.upper_block, 1, 4);
        const double dx = overlap.to.x - overlap.from.x;
        const double dy = overlap.to.y - overlap.from.y;
        ct.length = std::sqrt(overlap.squared_length());
        if (overlap.too_short()) {
            ct.short_face = true;
            return ct.kind <= 2 ? lower_side : upper_side;
        }
        // On the ring's own curve the overlap runs between the two sides' directions. A short
        // overlap of displaced blocks (gross-displacement passes) can point anywhere; it is
        // held between them.
        const double spread = std::remainder(upper_side - lower_side, 2.0 * kPi);
        const double chord = std::remainder(std::atan2(dy, dx) - lower_side, 2.0 * kPi);
        return lower_side + std::clamp(chord, std::min(0.0, spread), std::max(0.0, spread));
    }

    // Joint `a` of ring `ra` and joint `b` of ring `rb` run along the same radial line.
    bool aligned(long k, long ra, long a, long rb, long b) const
    {
        return ring_joints_meet(s_, k, ra, a, rb, b);
    }

    static Corner difference(Corner a, Corner b) { return {a.x - b.x, a.y - b.y}; }

    void contact(long k, long r, int kind, long j)
    {
        Contact ct;
        ct.span = k;
        ct.upper = r;
        ct.kind = kind;
        ct.j = j;
        ct.mu = s_.material_properties.tangential_friction;
        double bond = 0.0;
        switch (kind) {
            case 1:
                ct.lower_block = whole(match_.ring_match_first_index(k, r, j));
                ct.upper_block = j;
                ct.theta = g_.joint_angle(k, r, j);
                bond = model_.ring_bond_flags(k, r, j);
                if (ct.lower_block < last_block(k, r - 1) &&
                    aligned(k, r - 1, ct.lower_block + 1, r, j)) {
                    ct.lower_block += 1;
                    ct.next_block = true;
                    ct.upper_shift =
                        difference(corner(k, r - 1, ct.lower_block, 2), corner(k, r, j, 1));
                }
                break;
            case 2:
                ct.lower_block = whole(match_.ring_match_first_index(k, r, j + 1));
                ct.upper_block = j;
                ct.theta = g_.joint_angle(k, r, j + 1);
                bond = model_.ring_bond_flags(k, r, j);
                if (aligned(k, r - 1, ct.lower_block + 1, r, j + 1)) {
                    // Both chains reach the upper block's corner: moved to the lower one's.
                    ct.lower_shift =
                        difference(corner(k, r - 1, ct.lower_block, 3), corner(k, r, j, 4));
                    ct.upper_shift = ct.lower_shift;
                }
                break;
            case 3:
                ct.lower_block = j;
                ct.upper_block = whole(match_.ring_match_second_index(k, r, j));
                ct.theta = g_.joint_angle(k, r - 1, j);
                if (ct.upper_block < last_block(k, r) &&
                    aligned(k, r, ct.upper_block + 1, r - 1, j)) {
                    ct.upper_block += 1;
                    ct.next_block = true;
                    ct.upper_shift =
                        difference(corner(k, r - 1, j, 2), corner(k, r, ct.upper_block, 1));
                }
                bond = model_.ring_bond_flags(k, r, ct.upper_block);
                break;
            default:
                ct.lower_block = j;
                ct.upper_block = whole(match_.ring_match_second_index(k, r, j + 1));
                ct.theta = g_.joint_angle(k, r - 1, j + 1);
                bond = model_.ring_bond_flags(k, r, ct.upper_block);
                break;
        }
        if (bond == 1.0) {
            ct.mu = 0.0;
            ct.bond_role = bond_role(ct);
        }
        ct.theta = overlap_direction(ct);

        long first_row = 0;
        RowBlock block = RowBlock::ring_contacts;
        if (ct.bond_role != Contact::Bond::none) {
            // A pair whose cluster is held otherwise has no rows of its own.
            const auto held = held_pairs_.find({k, r, ct.upper_block, ct.lower_block});
            if (held == held_pairs_.end()) return;
            block = RowBlock::bonds;
            first_row = f_.rows(RowBlock::bonds).first + 3L * held->second +
                        (ct.bond_role == Contact::Bond::face_start ? 0 : 2);
        } else {
            first_row = ++row_counter_;
            row_counter_ += sliding_rows_;
            // The crushing bound crushes the face from the forces at its two ends.
            if (!ct.short_face) {
                s_.lp_row_buffers.ring_face_ends.push_back(
                    {k, r, ct.lower_block, ct.upper_block, kind == 1 || kind == 3, first_row,
                     1 + sliding_rows_, ct.length});
            }
        }

        if (!ct.short_face || ct.bond_role == Contact::Bond::none) {
            walk(ct, r - 1, ct.lower_block, 1.0);
            walk(ct, r, ct.upper_block, -1.0);
        }

        f_.store(x_, first_row, block);
        x_.clear();
        if (ct.bond_role == Contact::Bond::face_start ||
            (ct.bond_role == Contact::Bond::none && sliding_rows_ == 1)) {
            f_.store(y_, first_row + 1, block);
        }
        y_.clear();
    }

    // The ring joints held shut inside clusters of bonded blocks, one row each after the pairs'
    // rows: the joint's four columns, none negative, sum to 0.
    void shut_joints()
    {
        long row = f_.rows(RowBlock::bonds).first + 3L * static_cast<long>(held_pairs_.size());
        for (const RingJoint& joint : match_.shut_ring_joints) {
            const long first = f_.layout.joint_column(joint.span, joint.ring, joint.joint);
            if (first == 0) raise_error(ErrorKind::subscript, "a shut joint without columns");
            for (long c = 0; c < 4; ++c) x_(f_.structural(first + c)) = kProgrammeScale;
            f_.store(x_, row++, RowBlock::bonds);
            x_.clear();
        }
    }

    // The part a contact point of a bonded block plays on the face it shares with a block of
    // the ring below: the start or end of that face, or neither where the point repeats the
    // block's own corner (joints that meet), which the block's own contact holds.
    Contact::Bond bond_role(const Contact& ct) const
    {
        const long k = ct.span;
        const long r = ct.upper;
        switch (ct.kind) {
            case 1:
                return Contact::Bond::face_start;
            case 2:
                return Contact::Bond::face_end;
            case 3:
                return ring_joints_meet(f_.session, k, r - 1, ct.j, r, ct.upper_block)
                           ? Contact::Bond::none
                           : Contact::Bond::face_start;
            default:
                return ring_joints_meet(f_.session, k, r - 1, ct.j + 1, r, ct.upper_block + 1)
                           ? Contact::Bond::none
                           : Contact::Bond::face_end;
        }
    }

    // The vector (cos(a - theta), sin(a - theta)) scaled by `length`.
    static Resolved polar(double length, double a, double theta)
    {
        return {length * std::cos(a - theta), length * std::sin(a - theta)};
    }

    // A vector given in model axes (mm), resolved in the frame of direction theta.
    static Resolved resolved(Corner v, double theta)
    {
        const double c = std::cos(theta);
        const double s = std::sin(theta);
        return {v.x * c + v.y * s, v.y * c - v.x * s};
    }

    // The contact point's offset from the reference point of the joint the chain ends at, on
    // the side of `ring` (the lower ring r - 1 or the upper ring r).
    Resolved point_vector(const Contact& ct, long ring) const
    {
        const bool lower = ring == ct.upper - 1;
        return chain_point_vector(ct, ring) +
               resolved(lower ? ct.lower_shift : ct.upper_shift, ct.theta);
    }

    // The point's offset as the chain of `ring` reaches it, before any shift.
    Resolved chain_point_vector(const Contact& ct, long ring) const
    {
        const long k = ct.span;
        const long r = ct.upper;
        const long j = ct.j;
        const double th = ct.theta;
        const bool lower = ring == r - 1;
        switch (ct.kind) {
            case 1:
                if (lower && ct.next_block) {
                    // The outer end of the lower block's first joint.
                    const long a = ct.lower_block;
                    return polar(g_.joint_radius(k, r - 1, a),
                                 g_.joint_angle(k, r - 1, a) + kHalfPi +
                                     g_.joint_position_angle(k, r - 1, a),
                                 th);
                }
                if (lower) {
                    return polar(match_.ring_match_first_radius(k, r, j),
                                 match_.ring_match_first_angle(k, r, j), th);
                }
                return polar(g_.joint_radius(k, r, j),
                             g_.joint_angle(k, r, j) - kHalfPi - g_.joint_position_angle(k, r, j),
                             th);
            case 2:
                if (lower) {
                    return polar(match_.ring_match_first_radius(k, r, j + 1),
                                 match_.ring_match_first_angle(k, r, j + 1), th);
                }
                return polar(g_.joint_second_radius(k, r, j), g_.joint_second_angle(k, r, j), th) +
                       polar(g_.joint_radius(k, r, j + 1),
                             g_.joint_angle(k, r, j + 1) - kHalfPi +
                                 g_.joint_position_angle(k, r, j + 1),
                             th);
            case 3:
                if (!lower && ct.next_block) {
                    // The inner end of the upper block's first joint.
                    const long m = ct.upper_block;
                    return polar(
                        g_.joint_radius(k, r, m),
                        g_.joint_angle(k, r, m) - kHalfPi - g_.joint_position_angle(k, r, m), th);
                }
                if (lower) {
                    return polar(g_.joint_radius(k, r - 1, j),
                                 g_.joint_angle(k, r - 1, j) + kHalfPi +
                                     g_.joint_position_angle(k, r - 1, j),
                                 th);
                }
                return polar(match_.ring_match_second_radius(k, r, j),
                             match_.ring_match_second_angle(k, r, j), th);
            default:
                if (lower) {
                    return polar(g_.joint_second_radius(k, r - 1, j),
                                 g_.joint_second_angle(k, r - 1, j), th) +
                           polar(g_.joint_radius(k, r - 1, j + 1),
                                 g_.joint_angle(k, r - 1, j + 1) + kHalfPi -
                                     g_.joint_position_angle(k, r - 1, j + 1),
                                 th);
                }
                return polar(match_.ring_match_second_radius(k, r, j + 1),
                             match_.ring_match_second_angle(k, r, j + 1), th);
        }
    }

    // Adds (N, T) with side sign sigma into the contact's rows at `column`.
    void place(const Contact& ct, long column, const Resolved& v, double sigma)
    {
        if (ct.bond_role != Contact::Bond::none) {
            // Stored at the face's start only: with the normal row, no movement along the
            // face. Written as N - T, as an ordinary contact's second friction row is.
            x_(column) += sigma * v.normal;
            y_(column) += sigma * (v.normal - v.tangential);
        } else if (sliding_rows_ == 1) {
            x_(column) += sigma * (v.normal + ct.mu * v.tangential);
            y_(column) += sigma * (v.normal - ct.mu * v.tangential);
        } else {
            x_(column) += sigma * v.normal;
        }
    }

    // The chain of `ring` from joint 1 to joint `block`.
    void walk(const Contact& ct, long ring, long block, double sigma)
    {
        const long k = ct.span;
        const double th = ct.theta;
        const Resolved point = point_vector(ct, ring);
        for (long ux = 1; ux <= 4L * block; ux += 2) {
            f_.let_events_run();
            const long joint = chain_joint(ux);
            const double s = pair_sign(ux);
            const long c = f_.column_pair(f_.layout.chain_column(k, ring, ux));
            const double rho = g_.joint_radius(k, ring, joint);
            const double alpha = g_.joint_position_angle(k, ring, joint);
            const double d = g_.joint_angle(k, ring, joint) - th;
            const Resolved e{std::cos(d), std::sin(d)};
            const Resolved e_perp{std::sin(d), -std::cos(d)};

            place(ct, c,
                  e * (s * std::sin(alpha)) * (2.0 * rho) + e_perp * (2.0 * rho * std::cos(alpha)),
                  sigma);
            place(ct, c + 1, (e * s + e_perp * radial_mu_) * kProgrammeScale, sigma);
            place(ct, c, point * (2.0 * s), sigma);

            if (s == -1.0 && joint > 1) {
                const Resolved correction = e * (4.0 * rho * std::sin(alpha)) +
                                            polar(2.0 * g_.joint_second_radius(k, ring, joint - 1),
                                                  g_.joint_second_angle(k, ring, joint - 1), th);
                for (long up = 1; up <= ux - 4; up += 2) {
                    place(ct, f_.layout.chain_column(k, ring, up), correction * pair_sign(up),
                          sigma);
                }
            }
        }
    }

    ProgrammeFrame& f_;
    AnalysisSession& s_;
    const BlockModel& model_;
    const JointGeometry& g_;
    const RingInterfaceMatch& match_;
    Table1<double>& x_;
    Table1<double>& y_;
    const double radial_mu_;
    const long sliding_rows_;
    long row_counter_ = 0;
    std::map<BondedPair, long> held_pairs_;  // the pair's place among the held ones
};

}  // namespace

void build_ring_compatibility_rows(ProgrammeFrame& frame)
{
    CompatibilityStage(frame).run();
}

}  // namespace tavo
