// The layout of the two block grids (block characteristics and block constraints) as a pure
// function: from the block model's counts and load tables, the dialog's geometry controls, the
// override flags and the grids' present texts, every cell's new text.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "project/editor_tables.h"

namespace tavo {

struct BlockModel;
struct BlockLoadTables;
struct BridgeData;

// Cell texts of a grid, [row][col]; rows may be shorter than the column count.
using GridTexts = std::vector<std::vector<std::string>>;

// What the layout reads of the dialog.
struct BlockGridDialog {
    bool end_block_1 = false;  // GlEndblock1 ticked
    bool end_block_2 = false;  // GlEndblock2 ticked
    std::array<double, 8> pier_blocks{};  // Pier_no_of_blocks values, supports 0..7
    std::array<int, 7> ring_counts{};     // SpanNrings list index + 1, spans 1..6
    // SpanRings cell (ring, 1) as a number: units[span][ring], spans and rings 1..6.
    std::array<std::array<double, 7>, 7> units{};
};

struct BlockGridTexts {
    GridTexts chars;  // Block_char_grid: 6 columns
    GridTexts cons;   // Block_con_grid: 7 columns
    // support_first_row of the dialog (kept between builds).
    std::array<int, 8> support_first_row{1, 0, 0, 0, 0, 0, 0, 0};
};

// Value text of the grid: rounded to 3 decimals half to even, no trailing zeros, the given
// decimal separator; "0" for zero.
std::string block_value_text(double value, const std::string& separator);

// Rebuilds both grids: row count NB + NR + 1 (present texts kept, added rows empty), labels,
// the model's values, "- " where a value does not apply, "N" constraint marks. `in` is the
// grids' present state. Nothing raises: a cell the model has no entry for is left as it was.
BlockGridTexts layout_block_grids(const BlockModel& model, const BlockLoadTables& loads,
                                  const BridgeData& bridge, const BlockGridDialog& dialog,
                                  const BlockOverrideFlags& flags, BlockGridTexts in,
                                  const std::string& separator);

}  // namespace tavo
