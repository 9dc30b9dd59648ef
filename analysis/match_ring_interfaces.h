// Where the joints of stacked arch rings meet the neighbouring ring: every joint end on the
// interface between rings r - 1 and r is placed on the block of the other ring it touches, with
// its polar offset from that block's reference point (RingInterfaceMatch). Lengths mm, angles rad.
#pragma once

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

// A block fixed to the ring below is held to every block of that ring it rests on: each such
// pair takes three equality rows (no relative movement normal to their common face at its two
// ends, none along it) in place of the inequality rows of those two contact points. Returns
// the number of such pairs over the bonded blocks of every span's rings 2 and up (kept by
// match_ring_interfaces as bonded_pair_count).
long bonded_block_pairs(const AnalysisSession& session);

}  // namespace tavo
