// The in-grid cell editor: its moves as a table, and typing a span's ring rows.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "editor/cell_editor.h"
#include "editor_fixture.h"

namespace tavo::testing {
namespace {

TEST(CellEditorMove, KeysFromEachCell)
{
    // A grid of 4 rows (heading and 3 data rows) and 3 columns (label and 2 data columns).
    struct Row {
        int row, col;
        CellKey key;
        bool store;
        int new_row, new_col;
    } rows[] = {
        {1, 1, CellKey::down_arrow, true, 2, 1},  {3, 1, CellKey::down_arrow, false, 3, 1},
        {2, 2, CellKey::up_arrow, true, 1, 2},    {1, 2, CellKey::up_arrow, false, 1, 2},
        {1, 1, CellKey::enter, true, 2, 1},       {3, 1, CellKey::enter, true, 1, 2},
        {3, 2, CellKey::enter, false, 3, 2},      {2, 1, CellKey::other, false, 2, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.row) + "," + std::to_string(r.col) + " key " +
                     std::to_string(static_cast<int>(r.key)));
        const CellMove m = cell_editor_move(r.row, r.col, 4, 3, r.key);
        EXPECT_EQ(m.store, r.store);
        EXPECT_EQ(m.row, r.new_row);
        EXPECT_EQ(m.col, r.new_col);
    }
}

TEST(CellEditor, TypingRingRowsWithEnterWalksDownThenToTheNextColumn)
{
    std::string text = template_text();
    text = replaced(text, "5000,1250,1,998,998,1,1,40,215,999,999",
                    "5000,1250,2,998,998,1,1,40,215,999,40,215,999,999");
    OpenedDialog d(text);
    ASSERT_TRUE(d.filled);
    Properties_form& f = *d.form;
    f.show();
    FlexGrid* grid = f.SpanRings[1];
    ASSERT_EQ(grid->Rows(), 3);
    f.set_object_name2(1);
    grid->setCurrent(1, 1);
    f.click_grid_cell();
    QLineEdit* box = f.msfltext3[1]->txtValue();
    auto type = [box](const char* value) {
        box->selectAll();
        QTest::keyClicks(box, value);
        QTest::keyClick(box, Qt::Key_Return);
    };
    type("36");
    EXPECT_EQ(grid->Row(), 2);
    type("30");
    EXPECT_EQ(grid->Row(), 1);  // the top of the next column
    EXPECT_EQ(grid->Col(), 2);
    type("300");
    type("250");
    EXPECT_EQ(grid->TextMatrix(1, 1), "36");
    EXPECT_EQ(grid->TextMatrix(2, 1), "30");
    EXPECT_EQ(grid->TextMatrix(1, 2), "300");
    // The last cell: Enter goes nowhere and stores nothing; leaving the editor stores it.
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_EQ(grid->TextMatrix(2, 2), "215");
    EXPECT_EQ(f.msfltext3[1]->geometry(),
              grid->cellRect(2, 2).translated(-grid->viewport()->pos()));
    EXPECT_TRUE(f.validator->focus_moving(box, f.Spanspan[1]->txtValue()));
    EXPECT_EQ(grid->TextMatrix(2, 2), "250");
    EXPECT_TRUE(f.msfltext3[1]->isHidden());
}

TEST(CellEditor, AnEmptyCellLeftByTheDownArrowBecomesZero)
{
    OpenedDialog d(file_text(kExampleFolder / "two_span.tvx"));
    Properties_form& f = *d.form;
    f.show();
    FlexGrid* grid = f.SpanRings[2];
    grid->setTextMatrix(1, 2, "");
    f.set_object_name2(2);
    grid->setCurrent(1, 2);
    f.click_grid_cell();
    EXPECT_TRUE(f.msfltext3[2]->blank());
    QTest::keyClick(f.msfltext3[2]->txtValue(), Qt::Key_Down);
    EXPECT_EQ(grid->TextMatrix(1, 2), "0");
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_EQ(f.msfltext3[2]->value(), 215);
}

}  // namespace
}  // namespace tavo::testing
