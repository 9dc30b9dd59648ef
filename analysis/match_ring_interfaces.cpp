// The two sweeps along each pair of neighbouring rings. The matching compares joint directions
// (joint_angle falls along a ring), not positions; the reference points are walked once along
// each ring with the chain of JointGeometry, as the formulation walks them.
#include "analysis/match_ring_interfaces.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "analysis/block_geometry.h"
#include "analysis/model_springing.h"
#include "platform/vb_math.h"

namespace tavo {
namespace {

constexpr double kHalfPi = kPi / 2.0;

// A joint counts as having reached another joint's direction when it falls short of it by at
// most this much (rad): far below any voussoir's angular step, far above the rounding of two
// rings' radial joints computed on the same angles.
constexpr double kDirectionTolerance = 0.00001;

ModelPoint unit(double angle)
{
    return {std::cos(angle), std::sin(angle)};
}

// The reference point of one ring's blocks, walked block by block from the ring's first joint.
class RingWalk {
public:
    RingWalk(const AnalysisSession& s, long span, long ring, long first_joint)
        : g_(s.joint_geometry), k_(span), r_(ring), block_(first_joint)
    {
        const ModelPoint c =
            springing_corner(s.springing_corners, SpringingCorner::inner_left, span, ring);
        const long f = first_joint;
        reference_ = c + radius(f) * unit(angle(f) - position_angle(f) + kHalfPi);
    }

    long block() const { return block_; }
    ModelPoint reference() const { return reference_; }

    // Across block b to the reference point of block b + 1.
    void advance()
    {
        const long b = block_;
        reference_ = reference_ +
                     g_.joint_second_radius(k_, r_, b) * unit(g_.joint_second_angle(k_, r_, b)) +
                     (2.0 * radius(b + 1) * std::sin(position_angle(b + 1))) * unit(angle(b + 1));
        ++block_;
    }

    // The intrados and extrados ends of the joint the walk stands on.
    ModelPoint intrados_end() const
    {
        const long b = block_;
        return reference_ + radius(b) * unit(angle(b) - kHalfPi - position_angle(b));
    }
    ModelPoint extrados_end() const
    {
        const long b = block_;
        return reference_ + radius(b) * unit(kHalfPi + position_angle(b) + angle(b));
    }

private:
    double radius(long j) const { return g_.joint_radius(k_, r_, j); }
    double angle(long j) const { return g_.joint_angle(k_, r_, j); }
    double position_angle(long j) const { return g_.joint_position_angle(k_, r_, j); }

    const JointGeometry& g_;
    long k_;
    long r_;
    long block_;
    ModelPoint reference_;
};

struct PolarOffset {
    double radius = 0.0;  // mm
    double angle = 0.0;   // rad, -pi/2 .. 3pi/2; pi/2 straight up or down
};

PolarOffset polar_offset(ModelPoint from, ModelPoint to)
{
    const double dx = to.x - from.x;
    const double dy = to.y - from.y;
    return {std::sqrt(dy * dy + dx * dx), direction_angle(dx, dy, DirectionRule::upward)};
}

// The joints of ring r onto the blocks of ring r - 1 (first set).
void match_outer_joints(AnalysisSession& s, long k, long r)
{
    const BlockModel& model = s.block_model;
    const Table3<double>& theta = s.joint_geometry.joint_angle;
    RingInterfaceMatch& m = s.ring_interface_match;
    const long off = model.span_joint_offset(k);
    const long f = off + 1;
    const long last_outer_joint = off + model.ring_block_count(k, r) + 1;
    const long last_inner_block = off + model.ring_block_count(k, r - 1);

    RingWalk outer(s, k, r, f);
    RingWalk inner(s, k, r - 1, f);
    for (long j = f; j <= last_outer_joint; ++j) {
        const ModelPoint p = outer.intrados_end();
        if (j != f) {
            for (;;) {
                const long i = inner.block();
                const bool reached =
                    theta(k, r - 1, i + 1) - kDirectionTolerance <= theta(k, r, j) &&
                    j != last_outer_joint;
                if (reached || i >= last_inner_block) break;
                inner.advance();
            }
        }
        const PolarOffset o = polar_offset(inner.reference(), p);
        m.ring_match_first_index(k, r, j) = static_cast<double>(inner.block());
        m.ring_match_first_radius(k, r, j) = o.radius;
        m.ring_match_first_angle(k, r, j) = o.angle;
        if (j != last_outer_joint) outer.advance();
    }
}

// The joints of ring r - 1 onto the blocks of ring r (second set, filed under ring r).
void match_inner_joints(AnalysisSession& s, long k, long r)
{
    const BlockModel& model = s.block_model;
    const Table3<double>& theta = s.joint_geometry.joint_angle;
    RingInterfaceMatch& m = s.ring_interface_match;
    const long off = model.span_joint_offset(k);
    const long f = off + 1;
    const long last_inner_joint = off + model.ring_block_count(k, r - 1) + 1;
    const long last_outer_block = off + model.ring_block_count(k, r);

    RingWalk outer(s, k, r, f);
    RingWalk inner(s, k, r - 1, f);
    for (long i = f; i <= last_inner_joint; ++i) {
        const ModelPoint q = inner.extrados_end();
        if (i != f) {
            for (;;) {
                const long j = outer.block();
                const bool reached =
                    theta(k, r - 1, i) + kDirectionTolerance >= theta(k, r, j + 1) &&
                    i != last_inner_joint;
                if (reached || j >= last_outer_block) break;
                outer.advance();
            }
        }
        const PolarOffset o = polar_offset(outer.reference(), q);
        m.ring_match_second_index(k, r, i) = static_cast<double>(outer.block());
        m.ring_match_second_radius(k, r, i) = o.radius;
        m.ring_match_second_angle(k, r, i) = o.angle;
        if (i != last_inner_joint) inner.advance();
    }
}

}  // namespace

void match_ring_interfaces(AnalysisSession& session)
{
    const double gross = session.gross_displacement_state.gross_displacement_option;
    if (gross != 1.0 && session.crushing_iteration_settings.analysis_count != 0) return;

    const BlockModel& model = session.block_model;
    for (long k = 1; k <= session.bridge_data.span_count; ++k) {
        for (long r = 2; r <= model.span_ring_count(k); ++r) {
            match_outer_joints(session, k, r);
            match_inner_joints(session, k, r);
        }
    }
    RingInterfaceMatch& match = session.ring_interface_match;
    match.bonded_pair_count = bonded_block_pairs(session);
    BondRowPlan plan = plan_bond_rows(session);
    match.bond_row_count = plan.row_count();
    match.held_bond_pairs = std::move(plan.held_pairs);
    match.shut_ring_joints = std::move(plan.shut_joints);
}

bool ring_joints_meet(const AnalysisSession& session, long k, long ra, long a, long rb, long b)
{
    const Table3<double>& angle = session.joint_geometry.joint_angle;
    // A joint beyond the table (a model built without joint geometry) meets nothing.
    if (!angle.contains(k, ra, a) || !angle.contains(k, rb, b)) return false;
    return std::fabs(angle(k, ra, a) - angle(k, rb, b)) <= kDirectionTolerance;
}

BlocksBeneath blocks_beneath(const AnalysisSession& session, long k, long r, long j)
{
    const RingInterfaceMatch& match = session.ring_interface_match;
    const long last_lower =
        session.block_model.span_joint_offset(k) + session.block_model.ring_block_count(k, r - 1);
    BlocksBeneath b;
    b.first = static_cast<long>(round_half_even(match.ring_match_first_index(k, r, j)));
    b.last = static_cast<long>(round_half_even(match.ring_match_first_index(k, r, j + 1)));
    // Joints that meet match the block that ends there; the block rests on the one that starts.
    if (b.first < last_lower && ring_joints_meet(session, k, r - 1, b.first + 1, r, j)) {
        b.first += 1;
    }
    return b;
}

long bonded_block_pairs(const AnalysisSession& session)
{
    const BlockModel& model = session.block_model;
    long pairs = 0;
    for (long k = 1; k <= session.bridge_data.span_count; ++k) {
        const long off = model.span_joint_offset(k);
        for (long r = 2; r <= model.span_ring_count(k); ++r) {
            for (long j = off + 1; j <= off + model.ring_block_count(k, r); ++j) {
                if (model.ring_bond_flags.contains(k, r, j) &&
                    model.ring_bond_flags(k, r, j) == 1.0) {
                    pairs += blocks_beneath(session, k, r, j).count();
                }
            }
        }
    }
    return pairs;
}

double RingOverlap::squared_length() const
{
    const double dx = to.x - from.x;
    const double dy = to.y - from.y;
    return dx * dx + dy * dy;
}

bool RingOverlap::too_short() const
{
    return squared_length() < 1E-4;
}

RingOverlap ring_overlap(const AnalysisSession& session, long k, long r, int kind, long lower,
                         long upper)
{
    const BlockModel& model = session.block_model;
    auto corner = [&](long ring, long b, int c) {
        return ModelPoint{model.block_corner_x(k, ring, b, c), model.block_corner_y(k, ring, b, c)};
    };
    const ModelPoint lower_start = corner(r - 1, lower, 2);
    const ModelPoint lower_end = corner(r - 1, lower, 3);
    const ModelPoint upper_start = corner(r, upper, 1);
    const ModelPoint upper_end = corner(r, upper, 4);
    RingOverlap o;
    switch (kind) {
        case 1:
            o.from = upper_start;
            o.to = lower_end.x > upper_end.x ? upper_end : lower_end;
            break;
        case 2:
            o.from = lower_start.x < upper_start.x ? upper_start : lower_start;
            o.to = upper_end;
            break;
        case 3:
            o.from = lower_start;
            o.to = upper_end.x > lower_end.x ? lower_end : upper_end;
            break;
        default:
            o.from = upper_start.x < lower_start.x ? lower_start : upper_start;
            o.to = lower_end;
            break;
    }
    // Joints that meet are one point, the lower ring's joint end.
    if (ring_joints_meet(session, k, r - 1, lower, r, upper)) o.from = lower_start;
    if (ring_joints_meet(session, k, r - 1, lower + 1, r, upper + 1)) o.to = lower_end;
    return o;
}

namespace {

// A block of one span: (ring, block).
using SpanBlock = std::pair<long, long>;

// Blocks joined into sets, each named by one of its blocks.
class BlockSets {
public:
    bool contains(SpanBlock b) const { return parent_.contains(b); }
    SpanBlock find(SpanBlock b)
    {
        SpanBlock& parent = parent_.try_emplace(b, b).first->second;
        if (parent != b) parent = find(parent);
        return parent;
    }
    // Joins the sets of a and b; false when they are one set already.
    bool unite(SpanBlock a, SpanBlock b)
    {
        const SpanBlock ra = find(a);
        const SpanBlock rb = find(b);
        if (ra == rb) return false;
        parent_[rb] = ra;
        return true;
    }

private:
    std::map<SpanBlock, SpanBlock> parent_;
};

}  // namespace

BondRowPlan plan_bond_rows(const AnalysisSession& session)
{
    const BlockModel& model = session.block_model;
    BondRowPlan plan;
    for (long k = 1; k <= session.bridge_data.span_count; ++k) {
        const long off = model.span_joint_offset(k);
        const long rings = model.span_ring_count(k);
        // The pairs that hold, and the clusters they tie.
        struct Holding {
            BondedPair pair;
            double face = 0.0;  // the shorter of the overlaps its two contact points see, mm2
        };
        std::vector<Holding> holding;
        BlockSets clusters;
        for (long r = 2; r <= rings; ++r) {
            for (long j = off + 1; j <= off + model.ring_block_count(k, r); ++j) {
                if (!model.ring_bond_flags.contains(k, r, j) ||
                    model.ring_bond_flags(k, r, j) != 1.0) {
                    continue;
                }
                const BlocksBeneath beneath = blocks_beneath(session, k, r, j);
                for (long a = beneath.first; a <= beneath.last; ++a) {
                    const BondedPair pair{k, r, j, a};
                    const int start_kind = a == beneath.first ? 1 : 3;
                    const int end_kind = a == beneath.last ? 2 : 4;
                    const RingOverlap start = ring_overlap(session, k, r, start_kind, a, j);
                    const RingOverlap end = ring_overlap(session, k, r, end_kind, a, j);
                    if (start.too_short() || end.too_short()) {
                        plan.held_pairs.push_back(pair);
                        continue;
                    }
                    holding.push_back(
                        {pair, std::min(start.squared_length(), end.squared_length())});
                    clusters.unite({r, j}, {r - 1, a});
                }
            }
        }
        if (holding.empty()) continue;
        // Neighbouring blocks of one cluster: their joint is held shut. Then the pairs that join
        // what those joints leave apart.
        BlockSets held;
        for (long q = 1; q <= rings; ++q) {
            for (long b = off + 1; b < off + model.ring_block_count(k, q); ++b) {
                const SpanBlock left{q, b};
                const SpanBlock right{q, b + 1};
                if (!clusters.contains(left) || !clusters.contains(right)) continue;
                if (clusters.find(left) != clusters.find(right)) continue;
                if (held.unite(left, right)) plan.shut_joints.push_back({k, q, b + 1});
            }
        }
        // The longest faces first: a sliver where two rings' joints nearly meet would fix a
        // rotation by two rows a hair apart.
        std::stable_sort(holding.begin(), holding.end(),
                         [](const Holding& a, const Holding& b) { return a.face > b.face; });
        for (const Holding& h : holding) {
            const BondedPair& p = h.pair;
            if (held.unite({p.ring, p.upper}, {p.ring - 1, p.lower})) plan.held_pairs.push_back(p);
        }
    }
    return plan;
}

}  // namespace tavo
