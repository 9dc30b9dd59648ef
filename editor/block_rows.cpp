// File numbers of block-grid rows.
#include "editor/block_rows.h"

#include <QCheckBox>
#include <QComboBox>
#include <cmath>

#include "editor/properties_form.h"
#include "platform/number_text.h"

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

std::optional<FileBlock> row_file_block(const Properties_form& form, const FlexGrid& grid,
                                        int row)
{
    const std::string label = grid.TextMatrix(row, 0);
    const int ring = static_cast<int>(leading_number(grid.TextMatrix(row, 1)));
    const int block = static_cast<int>(leading_number(grid.TextMatrix(row, 2)));
    if (label.empty()) return std::nullopt;
    if (label == "Abut 1") return FileBlock{1, 1, block};
    if (label == "Abut 2") return FileBlock{form.GlSpans->currentIndex() + 2, 1, block};
    const int number = last_digit(label);
    if (number < 1) return std::nullopt;
    if (label.front() == 'S') {
        if (number == 1) {
            const int offset = form.GlEndblock1->isChecked() ? support_blocks(form, 0) : 0;
            return FileBlock{1, ring, block + offset};
        }
        return FileBlock{number, ring, block + support_blocks(form, number - 1)};
    }
    if (label.front() == 'P') return FileBlock{number + 1, 1, block};
    return std::nullopt;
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
