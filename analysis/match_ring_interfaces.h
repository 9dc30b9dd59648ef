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

}  // namespace tavo
