// The user's per-block values from the project's changed characteristics written over the
// computed block weights and fill loads.
#pragma once

#include "analysis/session.h"
#include "platform/checked_table.h"

namespace tavo {

// Applies the records 1.. of `changes` (record, field 1 span, 2 ring, 3 block, 4 type, 5 value)
// up to the first record whose span is 0: type 1 sets block_weights (kN), type 2 sets
// vertical_fill_loads to value (kN/m2) x the block's vertical area, type 3 sets
// horizontal_fill_forces to -value (kN/m2) x its horizontal area; types 2 and 3 on the top
// support block act on the span's top ring. Other types are skipped. The records set values,
// so applying them twice gives the same tables. A record naming a block outside the tables
// raises a subscript error.
void apply_adv_char_changes(AnalysisSession& session, Table2<double>& changes);

}  // namespace tavo
