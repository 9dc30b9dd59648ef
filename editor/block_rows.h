// Block-grid rows between the editor and the project file: the element, ring and block that a
// row of Block_con_grid or Block_char_grid stands for in "GLUE_BLOCK_DETAILS" and
// "CHANGES_IN_ADV_CHARS", by the row's label, ring and block cells and the dialog's support
// block counts.
#pragma once

#include <optional>

#include "project/block_numbering.h"

namespace tavo {

class Properties_form;
class FlexGrid;

// The file numbers of a grid row; nullopt for a row without a known label.
std::optional<FileBlock> row_file_block(const Properties_form& form, const FlexGrid& grid,
                                        int row);

// The first row from 1 whose file numbers are the record's; 0 when none. Supports
// are ring 1.
int find_block_row(const Properties_form& form, const FlexGrid& grid, const FileBlock& record);

}  // namespace tavo
