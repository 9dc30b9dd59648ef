// Spandrel stage of the programme: the contact rows between each span's top ring and the
// spandrel walls, only when the spandrel model is on.
#pragma once

#include "formulation/formulate_lp.h"

namespace tavo {

// Does nothing (not even the status text) when spandrel_model_on is 0. Otherwise, span by
// span: rows reserved for the springing blocks' contacts with the spandrel, stored empty
// (families 1 and 2); then one contact at the left joint (family 3) and one at the right joint
// (family 4) of every top-ring block, whose <= row compares the contact point's movement along
// the ring's chain with its movement along the spandrel's chain (plus a second row carrying the
// spandrel friction when spandrel_sliding_rows is 1). Contacts of blocks strictly inside the
// span's pressure range are stored empty. The rows end just before the fill-element rows.
void build_spandrel_rows(ProgrammeFrame& frame);

}  // namespace tavo
