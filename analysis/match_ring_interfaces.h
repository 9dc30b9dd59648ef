// Where the joints of stacked arch rings meet the neighbouring ring: every joint end on the
// interface between rings r - 1 and r is placed on the block of the other ring it touches, with
// its polar offset from that block's reference point (RingInterfaceMatch). Lengths mm, angles rad.
#pragma once

#include <vector>

#include "analysis/block_geometry.h"
#include "analysis/session.h"

namespace tavo {

// Fills RingInterfaceMatch for every span of more than one ring from the joint geometry of the
// build just made (run after build_block_model). For ring r >= 2 of span k, entry (k, r, j):
// the first set places the intrados end of joint j of ring r on a block of ring r - 1, the
// second set the extrados end of joint j of ring r - 1 on a block of ring r. Block numbers are
// whole numbers in doubles and never fall along a ring. Entries of ring 1 and of one-ring spans
// are left as they are. Does nothing on a rebuild (analysis_count not 0) unless the
// gross-displacement option is on (exactly 1.0), so an iterative analysis keeps the first
// build's record. No failure of its own: the only division is guarded.
void match_ring_interfaces(AnalysisSession& session);

// Joint a of ring ra and joint b of ring rb of span k run along one radial line: their
// directions differ by no more than the matching's tolerance. Such joints meet at one point,
// the outer end of the lower ring's joint, on both roads: their ends a few micrometres apart (a
// springing angle written to four places) leave no sliver of a face between the rings.
bool ring_joints_meet(const AnalysisSession& session, long k, long ra, long a, long rb, long b);

// The blocks of ring r - 1 that block j of ring r (r >= 2) rests on, first to last: from the
// block under its first joint's inner end (where the joints meet, the block whose face starts
// there) to the block under its second joint's inner end. Read from RingInterfaceMatch.
struct BlocksBeneath {
    long first = 0;
    long last = -1;
    long count() const { return last >= first ? last - first + 1 : 0; }
};
BlocksBeneath blocks_beneath(const AnalysisSession& session, long k, long r, long j);

// A block fixed to the ring below is held to every block of that ring it rests on (no relative
// movement normal to their common face at its two ends, none along it), in place of the
// inequality rows of those two contact points. Returns the number of such pairs over the bonded
// blocks of every span's rings 2 and up (kept by match_ring_interfaces as bonded_pair_count).
long bonded_block_pairs(const AnalysisSession& session);

// The contact between block `lower` of ring r - 1 and block `upper` of ring r as the contact
// point of the given kind holds it: 1 and 2 the inner ends of the upper block's first and second
// joints, 3 and 4 the outer ends of the lower block's. It runs from the later of the two faces'
// starts to the earlier of their ends (compared along the ring by x, the point's own end taken
// as it is); where joints of both rings meet, from or to the lower ring's joint end.
struct RingOverlap {
    ModelPoint from;
    ModelPoint to;
    double squared_length() const;  // mm2
    // Shorter than 0.01 mm: no direction of its own; a bond there holds nothing.
    bool too_short() const;
};
RingOverlap ring_overlap(const AnalysisSession& session, long k, long r, int kind, long lower,
                         long upper);

// How the bonded blocks are held by equality rows. The bonds tie blocks of neighbouring rings
// into clusters that move as one body. Three rows per pair would close loops wherever a cluster
// holds two blocks of one ring side by side (a block resting on two blocks, two bonded blocks on
// one): in exact arithmetic such loops only say that the joint between those blocks stays shut,
// but each row rounded on its own turns them into spurious constraints on the whole chain (an
// MPS file's ten decimals raised factors by up to a half). So the joints between neighbouring
// blocks of one cluster are held shut by their own columns (one row each: the sum of the joint's
// four columns, none of them negative, is 0), and only the pairs that join what those joints
// leave apart keep their three rows, the longest faces first. A pair whose face has an end too
// short to hold keeps its rows and joins nothing. Same model, no more rows than three per pair.
struct BondRowPlan {
    std::vector<BondedPair> held_pairs;
    std::vector<RingJoint> shut_joints;
    long row_count() const
    {
        return 3L * static_cast<long>(held_pairs.size()) + static_cast<long>(shut_joints.size());
    }
};
BondRowPlan plan_bond_rows(const AnalysisSession& session);

}  // namespace tavo
