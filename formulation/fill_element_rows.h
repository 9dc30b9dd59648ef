// Second stage of the programme: one inequality row per fill element, tying the element's own
// column to the movement of its two end points along the chains of joints up to each end.
#pragma once

#include "formulation/formulate_lp.h"

namespace tavo {

// For every entry of fill_element_table (span by span, block by block of the top ring) stores
// the row L - F + e with -1 in the element's column m - F + e and, for each end, the chain terms
// up to the end's joint, found through joint_column_map. Types 2 and -2 have no partner end. A
// joint no chain reached (map entry 0) contributes nothing. Raises ErrorKind::subscript when
// the table holds more elements than fill_element_count.
void build_fill_element_rows(ProgrammeFrame& frame);

}  // namespace tavo
