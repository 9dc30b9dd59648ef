// The Advanced pages: typed block values marked as the user's in light red, the constraint
// toggles, Reset, the warnings on OK, and an override's effect on the load factor.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <cmath>

#include "editor/properties_launchers.h"
#include "editor/rules/advanced_warnings.h"
#include "editor_fixture.h"

namespace tavo::testing {
namespace {

const QColor kRed(255, 0, 0);
const QColor kBlack(0, 0, 0);

// The first Block_char_grid row of `label` and `block`.
int block_row(const FlexGrid& grid, const std::string& label, int block)
{
    for (int r = 1; r < grid.Rows(); ++r) {
        if (grid.TextMatrix(r, 0) == label && grid.TextMatrix(r, 2) == std::to_string(block)) return r;
    }
    return -1;
}

// A value cell (column 3 to 5) and a "- " cell of the single-span example.
struct Cells {
    int value_row = -1;
    int dash_row = -1;
    int dash_col = -1;
};

Cells find_cells(const FlexGrid& grid)
{
    Cells c;
    c.value_row = block_row(grid, "Span 1", 10);
    for (int r = 1; r < grid.Rows() && c.dash_row < 0; ++r) {
        for (int col = 3; col <= 5; ++col) {
            if (grid.TextMatrix(r, col) == "- ") {
                c.dash_row = r;
                c.dash_col = col;
                break;
            }
        }
    }
    return c;
}

TEST(AdvancedPages, TypingMarksTheCellAtOnceAndMovingOnDoesNotMarkTheNext)
{
    OpenedDialog d(file_text(kExampleFolder / "single_span.tvx"));
    ASSERT_TRUE(d.filled);
    Properties_form& f = *d.form;
    f.show();
    FlexGrid& grid = *f.Block_char_grid;
    const Cells cells = find_cells(grid);
    ASSERT_GT(cells.value_row, 0);
    const int r = cells.value_row;
    const std::string model_w = grid.TextMatrix(r, 3);

    // Entering and clicking load the editor without marking anything.
    grid.setCurrent(r, 3);
    grid.setCurrent(r + 1, 3);
    grid.setCurrent(r, 3);
    f.Block_char_grid_Click();
    EXPECT_TRUE(f.msfltext5->isVisible());
    EXPECT_EQ(d.tables.block_override_flags.at(r, 3), 0);
    EXPECT_EQ(grid.CellForeColor(r, 3), kBlack);

    // The model's own value typed back still counts as the user's.
    QLineEdit* box = f.msfltext5->txtValue();
    box->selectAll();
    QTest::keyClicks(box, QString::fromStdString(model_w).left(1));
    EXPECT_EQ(d.tables.block_override_flags.at(r, 3), 1);
    EXPECT_EQ(grid.CellForeColor(r, 3), kRed);
    EXPECT_EQ(grid.TextMatrix(r, 3), model_w);  // stored only on leaving the cell
    box->selectAll();
    QTest::keyClicks(box, QString::fromStdString(model_w));
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(grid.Row(), r + 1);
    EXPECT_EQ(grid.TextMatrix(r, 3), model_w);
    EXPECT_EQ(d.tables.block_override_flags.at(r + 1, 3), 0);
    EXPECT_EQ(grid.CellForeColor(r + 1, 3), kBlack);

    // A "- " cell can be neither entered nor clicked into edit, and a keystroke cannot reach it.
    ASSERT_GT(cells.dash_row, 0);
    grid.setCurrent(cells.dash_row, cells.dash_col);
    f.Block_char_grid_Click();
    EXPECT_TRUE(f.msfltext5->isHidden());
    f.msfltext5->setValue(123);
    EXPECT_EQ(grid.TextMatrix(cells.dash_row, cells.dash_col), "- ");
    EXPECT_EQ(d.tables.block_override_flags.at(cells.dash_row, cells.dash_col), 0);

    // Scrolling with a typed value pending writes it into its cell and hides the editor.
    grid.setCurrent(r + 2, 4);
    f.Block_char_grid_Click();
    box->selectAll();
    QTest::keyClicks(box, "7.25");
    f.Block_char_grid_Scroll();
    EXPECT_EQ(grid.TextMatrix(r + 2, 4), "7.25");
    EXPECT_TRUE(f.msfltext5->isHidden());
    EXPECT_EQ(d.tables.block_override_flags.at(r + 2, 4), 1);
}

// Regression: Enter in the weights and pressures editor pressed OK, closing the dialog with the
// typed value stored as an override. It stores the cell and moves down, as in the other grids.
TEST(AdvancedPages, EnterStoresTheCellAndMovesDownWithTheDialogOpen)
{
    OpenedDialog d(file_text(kExampleFolder / "single_span.tvx"));
    ASSERT_TRUE(d.filled);
    Properties_form& f = *d.form;
    f.show();
    QApplication::setActiveWindow(&f);
    FlexGrid& grid = *f.Block_char_grid;
    const int r = find_cells(grid).value_row;
    ASSERT_GT(r, 0);
    grid.setCurrent(r, 3);
    f.Block_char_grid_Click();
    QLineEdit* box = f.msfltext5->txtValue();
    ASSERT_TRUE(box->hasFocus());
    QTest::keyClicks(box, "7.5");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_FALSE(f.closed);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(grid.TextMatrix(r, 3), "7.5");
    EXPECT_EQ(d.tables.block_override_flags.at(r, 3), 1);
    EXPECT_EQ(grid.Row(), r + 1);
    EXPECT_EQ(grid.Col(), 3);
    EXPECT_TRUE(f.msfltext5->isVisible());
    EXPECT_TRUE(box->hasFocus());
}

TEST(AdvancedPages, ConstraintCellsToggleAndResetButtonFollowsThePage)
{
    OpenedDialog d(file_text(kExampleFolder / "two_span.tvx"), kExampleFolder / "two_span.tvx");
    ASSERT_TRUE(d.filled);
    Properties_form& f = *d.form;
    FlexGrid& cons = *f.Block_con_grid;
    const int ring2 = 1 + 10 + 41 + 12 + 41;
    struct Row {
        int row, col;
        const char* before;
        const char* after_one;
        const char* after_two;
    } rows[] = {
        {ring2 + 4, 6, "N", "Y", "N"},
        {ring2 + 2, 6, "Y", "N", "Y"},
        {ring2 + 36, 6, "- ", "- ", "- "},
        {5, 3, "Y", "N", "Y"},  // stored as constrained
        {5, 2, "5", "5", "5"},  // the block column is not a mark
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.row) + "," + std::to_string(row.col) + " of " +
                     std::to_string(cons.Rows()));
        cons.setCurrent(row.row, row.col);
        EXPECT_EQ(cons.TextMatrix(row.row, row.col), row.before);
        f.Block_con_grid_Click();
        EXPECT_EQ(cons.TextMatrix(row.row, row.col), row.after_one);
        f.Block_con_grid_Click();
        EXPECT_EQ(cons.TextMatrix(row.row, row.col), row.after_two);
    }
    f.Advanced_tab->setTab(1);
    EXPECT_TRUE(f.reset1->isHidden());
    f.Advanced_tab->setTab(0);
    EXPECT_FALSE(f.reset1->isHidden());
}

// The warnings of OK over the dialog: nothing advanced never warns; Cancel refills the dialog
// from the working copy and writes nothing.
TEST(AdvancedPages, OkWarnsOnlyWithAdvancedDataAndCancelRefills)
{
    {
        OpenedDialog d(file_text(kExampleFolder / "single_span.tvx"));
        d.form->setWindowTitle("Properties - Materials");
        d.form->Mas_unitwt->setValue(25);
        d.form->Save_and_exit_button_Click();
        EXPECT_TRUE(d.messages.shown.empty());
        EXPECT_TRUE(d.form->closed);
    }
    // Overrides in the pv column only.
    std::string text = file_text(kExampleFolder / "two_span.tvx");
    text = replaced(text, "2,1,15,5.5,n,n", "2,1,15,n,n,n");
    text = replaced(text, "2,2,19,1.5,2.5,3.5", "2,2,19,n,2.5,n");
    OpenedDialog d(text, kExampleFolder / "two_span.tvx");
    Properties_form& f = *d.form;
    const std::string before = d.working_text();
    f.setWindowTitle("Properties - Materials");
    f.Mas_unitwt->setValue(25);
    f.fill_unitwt->setValue(21);
    ASSERT_EQ(f.pending_change_kind, 12);
    d.messages.answers = {MessageAnswer::cancel};
    f.Save_and_exit_button_Click();
    ASSERT_EQ(d.messages.shown.size(), 1u);
    EXPECT_EQ(d.messages.shown[0].text, advanced_warning_text(4));
    EXPECT_FALSE(f.closed);
    EXPECT_EQ(f.Mas_unitwt->value(), 20);  // refilled from the working copy
    EXPECT_EQ(f.pending_change_kind, 0);
    EXPECT_EQ(d.working_text(), before);

    f.fill_unitwt->setValue(21);
    d.messages.answers = {MessageAnswer::ok};
    f.Save_and_exit_button_Click();
    EXPECT_TRUE(f.closed);
    EXPECT_EQ(d.messages.shown.size(), 2u);
}

// Regression: override flags set in a cancelled dialog outlived it and were written by the
// next OK.
TEST(AdvancedPages, CancelAndCloseBoxRestoreTheOverrideFlags)
{
    for (bool close_box : {false, true}) {
        SCOPED_TRACE(close_box ? "close box" : "Cancel");
        OpenedDialog d(file_text(kExampleFolder / "single_span.tvx"));
        Properties_form& f = *d.form;
        f.show();
        const int r = block_row(*f.Block_char_grid, "Span 1", 10);
        f.Block_char_grid->setCurrent(r, 3);
        f.Block_char_grid_Click();
        QTest::keyClicks(f.msfltext5->txtValue(), "5");
        ASSERT_EQ(d.tables.block_override_flags.at(r, 3), 1);
        if (close_box) {
            f.close();
        } else {
            f.quit_button_Click();
        }
        EXPECT_EQ(d.tables.block_override_flags.at(r, 3), 0);
    }
}

// An overridden block weight changes the load factor; Reset answered Yes stores the project
// with no override left and gives the original factor back; answered No it changes nothing.
TEST(AdvancedPages, OverrideChangesTheLoadFactorAndResetRestoresIt)
{
    OpenedDialog d(file_text(kExampleFolder / "single_span.tvx"));
    const std::vector<double> original = runner_load_factors(d.working_copy());
    ASSERT_EQ(original.size(), 1u);
    {
        Properties_form& f = *d.form;
        ASSERT_TRUE(prepare_properties_launch(f, PropertiesLauncher::block_properties));
        f.show();
        FlexGrid& grid = *f.Block_char_grid;
        for (int block = 8; block <= 12; ++block) {
            const int r = block_row(grid, "Span 1", block);
            ASSERT_GT(r, 0);
            grid.setCurrent(r, 3);
            f.Block_char_grid_Click();
            QLineEdit* box = f.msfltext5->txtValue();
            box->selectAll();
            QTest::keyClicks(box, QString::number(f.msfltext5->value() * 20));
            QTest::keyClick(box, Qt::Key_Down);
        }
        f.Save_and_exit_button_Click();
        ASSERT_TRUE(f.closed);
    }
    const std::string no_changes = "CHANGES_IN_ADV_CHARS\r\nEND_CHANGES_IN_ADV_CHARS";
    EXPECT_EQ(d.working_text().find(no_changes), std::string::npos);
    const std::vector<double> overridden = runner_load_factors(d.working_copy());
    ASSERT_EQ(overridden.size(), 1u);
    EXPECT_GT(std::fabs(overridden[0] - original[0]), 1e-3 * original[0]);

    OpenedDialog again(d.working_text());
    Properties_form& f = *again.form;
    ASSERT_TRUE(prepare_properties_launch(f, PropertiesLauncher::block_properties));
    const std::string with_overrides = again.working_text();
    again.messages.answers = {MessageAnswer::no};
    f.reset1_Click();
    EXPECT_FALSE(f.closed);
    EXPECT_EQ(again.working_text(), with_overrides);
    const int r = block_row(*f.Block_char_grid, "Span 1", 10);
    EXPECT_EQ(f.Block_char_grid->CellForeColor(r, 3), kRed);

    again.messages.answers = {MessageAnswer::yes};
    f.reset1_Click();
    ASSERT_EQ(again.messages.shown.size(), 2u);
    EXPECT_EQ(again.messages.shown[1].text,
              "This will permanently reset all the Advanced Properties.\rClicking Cancel will not "
              "restore the old values.\rDo you want to continue with Reset?");
    EXPECT_TRUE(f.closed);
    EXPECT_TRUE(f.reopen_block_properties);
    EXPECT_EQ(f.Block_char_grid->CellForeColor(r, 3), kBlack);
    EXPECT_NE(again.working_text().find(no_changes), std::string::npos);
    const std::vector<double> reset = runner_load_factors(again.working_copy());
    ASSERT_EQ(reset.size(), 1u);
    EXPECT_NEAR(reset[0], original[0], 1e-9 * original[0]);
}

}  // namespace
}  // namespace tavo::testing
