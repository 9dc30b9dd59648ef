// First stage of the programme: the three closure rows of every ring, the load-case rows of all
// load cases, the boundary rows of the flagged top-ring joints, the optional unit test load,
// and joint_column_map.
#pragma once

#include "formulation/formulate_lp.h"

namespace tavo {

// Walks every ring of every span along its chain of joints (the span's support joints, the
// ring's own joints, then the next support's joints) and stores, per ring, the closure rows X,
// Y and M; per flagged top-ring joint a boundary row; after the last span the load-case rows.
// Writes joint_column_map for every joint it reaches. A point load whose span and block match no
// top-ring joint adds nothing. A project stem starting with "DEZEVEZ" (any case) places live
// loads at the block's self-weight point instead of its load point and ignores their offsets.
void build_closure_rows(ProgrammeFrame& frame);

}  // namespace tavo
