// Fill elements: a horizontal strut through the fill from each top-ring block that carries a
// horizontal fill force to the structure it pushes against (next span, previous span or a
// support), tabulated for the programme, the plotter and the result readers.
#pragma once

#include "analysis/session.h"

namespace tavo {

// Field numbers of fill_element_table(span, ring, block, field).
namespace fill_element_field {
inline constexpr int type = 1;  // 1 next span / right support, -1 previous / left
                                // support, 2 / -2 bridge end without partner, 0 none
inline constexpr int partner_span = 2;
inline constexpr int partner_ring = 3;
inline constexpr int partner_joint = 4;
inline constexpr int partner_length = 5;  // mm from the partner joint's reference point
inline constexpr int partner_angle = 6;   // rad
inline constexpr int length = 8;          // mm, horizontal length of the element
}  // namespace fill_element_field

// Re-dimensions fill_element_table (all 0) and sets lp_dimensions.fill_element_count to 0; when
// use_fill_elements is not 0, fills the entry of every block of each span's top ring whose upper
// side is not level and counts the blocks whose horizontal_fill_forces entry is not 0 (the
// entry of a block without force gets type 0). Reads the block corner table. Every strut ends
// at its own height on the block it bears on: a support's top block, the pier top between two
// spans, or the neighbouring span's top-ring block whose upper side it meets (a level side: at
// the end facing the pushing block; a neighbour whose crown stays below the strut: its near
// half's highest block).
void build_fill_element_table(AnalysisSession& session);

}  // namespace tavo
