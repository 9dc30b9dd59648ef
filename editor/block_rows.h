// Block-grid rows between the editor and the project file: the element, ring and block that a
// row of Block_con_grid or Block_char_grid stands for in "GLUE_BLOCK_DETAILS" and
// "CHANGES_IN_ADV_CHARS", by the row's label, ring and block cells and the dialog's support
// block counts.
#pragma once

#include <optional>
#include <string>

#include "project/block_numbering.h"

namespace tavo {

class Properties_form;
class FlexGrid;

// Cells 0 to 2 of a block row: its label ("Abut 1", "Span 2", "Pier 1", "Abut 2"), ring (0 on
// support rows, which show "- ") and block.
struct BlockRowCells {
    std::string label;
    int ring = 0;
    int block = 0;
    bool operator==(const BlockRowCells&) const = default;
};

// The file numbers of a row with these cells in the dialog's bridge as it stands (its spans,
// rings, units and support block counts); nullopt when that bridge has no such block.
std::optional<FileBlock> cells_file_block(const Properties_form& form, const BlockRowCells& cells);

// The cells of the row that stands for a file block in the dialog's bridge as it stands, whether
// the grids hold such a row or not; nullopt when that bridge has no such block.
std::optional<BlockRowCells> file_block_cells(const Properties_form& form, const FileBlock& block);

// The file numbers of a grid row; nullopt for a row without a known label.
std::optional<FileBlock> row_file_block(const Properties_form& form, const FlexGrid& grid,
                                        int row);

// The first row from 1 whose file numbers are the record's; 0 when none. Supports
// are ring 1.
int find_block_row(const Properties_form& form, const FlexGrid& grid, const FileBlock& record);

}  // namespace tavo
