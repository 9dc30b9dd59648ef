// Third stage of the programme: the compatibility rows that keep each arch ring from passing
// through the ring beneath it, with interface friction and bonded blocks.
#pragma once

#include "formulation/formulate_lp.h"

namespace tavo {

// For every span of more than one ring, for each ring above the first, the contacts of the
// upper ring's blocks on the lower ring (at the inner ends of their joints) and of the lower
// ring's blocks against the upper ring (at the outer ends of their joints). An ordinary contact
// gets one <= row, or two with interface friction (the normal movement plus and minus mu times
// the tangential one). The two contact points a bonded block shares with a block it rests on
// take three equality rows after the load-case rows instead, for the pairs plan_bond_rows keeps;
// after them one row per ring joint it holds shut. Contacts touching a bonded block have no
// friction.
void build_ring_compatibility_rows(ProgrammeFrame& frame);

}  // namespace tavo
