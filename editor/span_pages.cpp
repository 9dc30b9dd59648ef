// Span pages set-up and the binding of the block-grid layout to the dialog's grids.
#include <QCheckBox>
#include <QComboBox>

#include "analysis/session.h"
#include "editor/block_grid_layout.h"
#include "editor/properties_form.h"
#include "project/number_parsing.h"

namespace tavo {
namespace {

// Copies every cell's text, fixed cells included, into a table with one entry per grid row.
GridTexts read_grid(const FlexGrid* grid)
{
    GridTexts texts(static_cast<std::size_t>(grid->Rows()));
    for (int r = 0; r < grid->Rows(); ++r) {
        for (int c = 0; c < grid->Cols(); ++c) texts[r].push_back(grid->TextMatrix(r, c));
    }
    return texts;
}

void write_grid(FlexGrid* grid, const GridTexts& texts)
{
    // The row count comes from texts, and a cell is written only when its text differs. Only
    // columns present in both the grid and that row are written, so any other cells keep their
    // text.
    grid->setRows(static_cast<int>(texts.size()));
    for (int r = 0; r < grid->Rows(); ++r) {
        for (int c = 0; c < grid->Cols() && c < static_cast<int>(texts[r].size()); ++c) {
            if (grid->TextMatrix(r, c) != texts[r][c]) grid->setTextMatrix(r, c, texts[r][c]);
        }
    }
}

}  // namespace

void Properties_form::build_block_grids()
{
    // Without a model no layout is built and the grids are left as they are.
    if (context_.model == nullptr) return;
    BlockGridDialog dialog;
    dialog.end_block_1 = GlEndblock1->isChecked();
    dialog.end_block_2 = GlEndblock2->isChecked();
    for (int k = 0; k < kSupportSlots; ++k) dialog.pier_blocks[k] = Pier_no_of_blocks[k]->value();
    for (int i = 1; i < kSpanSlots; ++i) {
        // Combo index 0 stands for one ring; span slot 0 is skipped because the loop starts at 1.
        dialog.ring_counts[i] = SpanNrings[i]->currentIndex() + 1;
        for (int j = 1; j <= kEditorMaxRingsPerSpan; ++j) {
            dialog.units[i][j] = parse_number_text(SpanRings[i]->TextMatrix(j, 1));
        }
    }
    BlockGridTexts in;
    in.chars = read_grid(Block_char_grid);
    in.cons = read_grid(Block_con_grid);
    // The first rows of the 8 supports go through the layout and come back updated, then are
    // narrowed to int16 when they are stored.
    for (int k = 0; k < 8; ++k) in.support_first_row[k] = support_first_row[k];
    const BlockGridTexts out = layout_block_grids(
        context_.model->block_model, context_.model->block_load_tables,
        context_.model->bridge_data, dialog, tables().block_override_flags, std::move(in),
        get_locale_decimal_separator());
    write_grid(Block_char_grid, out.chars);
    write_grid(Block_con_grid, out.cons);
    for (int k = 0; k < 8; ++k) support_first_row[k] = static_cast<std::int16_t>(out.support_first_row[k]);
}

void Properties_form::show_backfill_rows()
{
    const int n = span_count();
    // Rows for n = 3: 0 is the header, 1 is LHS, 2 and 3 are Pier 1 and Pier 2, and 4 is RHS.
    Backfill_Grid->setRows(n + 2);
    Backfill_Grid->setTextMatrix(0, 1, "Present?");
    Backfill_Grid->setTextMatrix(1, 0, "LHS");
    Backfill_Grid->setTextMatrix(n + 1, 0, "RHS");
    for (int r = 2; r <= n; ++r) Backfill_Grid->setTextMatrix(r, 0, "Pier " + std::to_string(r - 1));
    for (int r = 1; r <= n + 1; ++r) {
        // Only empty "Present?" cells default to "Yes", so answers already entered survive a
        // rebuild.
        if (Backfill_Grid->TextMatrix(r, 1).empty()) Backfill_Grid->setTextMatrix(r, 1, "Yes");
    }
}

void Properties_form::set_up_span_pages()
{
    // The frames leave the pages before the pages are rebuilt.
    hide_geometry_frames();
    // The block grids are rebuilt from the abutment checkboxes and ring counts before the tabs
    // are.
    build_block_grids();
    const int n = span_count();
    // The tabs are cut back to the first one and then appended; with both abutments and n = 2 this
    // gives Abut 1, Span 1, Pier 1, Span 2, Abut 2.
    Geometry_tab->setTabs(1);
    auto append = [this](const std::string& caption) {
        Geometry_tab->setTabs(Geometry_tab->Tabs() + 1);
        Geometry_tab->setTabCaption(Geometry_tab->Tabs() - 1, caption);
    };
    if (GlEndblock1->isChecked()) append("Abut 1");
    for (int i = 1; i <= n; ++i) {
        append("Span " + std::to_string(i));
        if (i < n) append("Pier " + std::to_string(i));
    }
    if (GlEndblock2->isChecked()) append("Abut 2");
    Geometry_tab->setTab(0);

    show_backfill_rows();
    for (int i = 1; i <= n; ++i) {
        // Each span's ring and abutment handlers are run again so that its controls match the
        // rebuilt pages.
        SpanNrings_Click(i);
        angabutcheck1_Click(i);
    }
}

}  // namespace tavo
