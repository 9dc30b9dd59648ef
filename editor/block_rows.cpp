// File numbers of block-grid rows.
#include "editor/block_rows.h"

#include <QCheckBox>
#include <QComboBox>
#include <cmath>

#include "editor/properties_form.h"
#include "platform/number_text.h"
#include "project/number_parsing.h"

namespace tavo {
namespace {

int support_blocks(const Properties_form& form, int support)
{
    if (support < 0 || support >= kSupportSlots) return 0;
    return static_cast<int>(std::lround(form.Pier_no_of_blocks[support]->value()));
}

int last_digit(const std::string& label)
{
    if (label.empty()) return -1;
    const char c = label.back();
    return (c >= '0' && c <= '9') ? c - '0' : -1;
}

}  // namespace

std::optional<FileBlock> cells_file_block(const Properties_form& form, const BlockRowCells& cells)
{
    const std::string& label = cells.label;
    const int ring = cells.ring;
    const int block = cells.block;
    if (label.empty()) return std::nullopt;
    // The grids keep the rows of the bridge they were built for: a row whose block the dialog's
    // bridge has lost (fewer spans, rings or blocks) stands for no block. Its numbers would name
    // another block now (a pier's block beyond its new count is a voussoir of the next span).
    const int n = form.GlSpans->currentIndex() + 1;
    if (block < 1) return std::nullopt;
    if (label == "Abut 1") {
        if (!form.GlEndblock1->isChecked() || block > support_blocks(form, 0)) return std::nullopt;
        return FileBlock{1, 1, block};
    }
    if (label == "Abut 2") {
        if (!form.GlEndblock2->isChecked() || block > support_blocks(form, n + 1)) {
            return std::nullopt;
        }
        return FileBlock{n + 1, 1, block};
    }
    const int number = last_digit(label);
    if (number < 1) return std::nullopt;
    if (label.front() == 'S') {
        if (number > n || ring < 1 || ring > form.SpanNrings[number]->currentIndex() + 1) {
            return std::nullopt;
        }
        // A ring of u blocks has rows 1 to u + 1.
        const double units = parse_number_text(form.SpanRings[number]->TextMatrix(ring, 1));
        if (!(block <= units + 1)) return std::nullopt;
        if (number == 1) {
            const int offset = form.GlEndblock1->isChecked() ? support_blocks(form, 0) : 0;
            return FileBlock{1, ring, block + offset};
        }
        return FileBlock{number, ring, block + support_blocks(form, number - 1)};
    }
    if (label.front() == 'P') {
        if (number >= n || block > support_blocks(form, number)) return std::nullopt;
        return FileBlock{number + 1, 1, block};
    }
    return std::nullopt;
}

std::optional<BlockRowCells> file_block_cells(const Properties_form& form, const FileBlock& block)
{
    const int n = form.GlSpans->currentIndex() + 1;
    const int e = block.element;
    BlockRowCells cells;
    if (e == n + 1) {
        cells = {"Abut 2", 0, block.ring == 1 ? block.block : 0};
    } else if (e >= 1 && e <= n) {
        // The support on the left of span e holds ring 1's first blocks of element e.
        const int offset = e == 1 ? (form.GlEndblock1->isChecked() ? support_blocks(form, 0) : 0)
                                  : support_blocks(form, e - 1);
        if (block.ring == 1 && block.block <= offset) {
            cells = {e == 1 ? std::string("Abut 1") : "Pier " + std::to_string(e - 1), 0,
                     block.block};
        } else {
            cells = {"Span " + std::to_string(e), block.ring, block.block - offset};
        }
    } else {
        return std::nullopt;
    }
    // The rows' own rule decides: a block the dialog's bridge lacks maps to other numbers or none.
    if (cells_file_block(form, cells) != block) return std::nullopt;
    return cells;
}

std::optional<FileBlock> row_file_block(const Properties_form& form, const FlexGrid& grid,
                                        int row)
{
    return cells_file_block(form, {grid.TextMatrix(row, 0),
                                   static_cast<int>(leading_number(grid.TextMatrix(row, 1))),
                                   static_cast<int>(leading_number(grid.TextMatrix(row, 2)))});
}

int find_block_row(const Properties_form& form, const FlexGrid& grid, const FileBlock& record)
{
    for (int row = 1; row < grid.Rows(); ++row) {
        const std::optional<FileBlock> b = row_file_block(form, grid, row);
        if (b && *b == record) return row;
    }
    return 0;
}

}  // namespace tavo
