// The editor's grids from the keyboard: Tab walks the data cells and leaves after the last, the
// moves never land on a heading, and the ring table's cell editor follows Tab.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "editor_fixture.h"

namespace tavo::testing {
namespace {

bool inside(const QWidget* widget, const QWidget* container)
{
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (w == container) return true;
    }
    return false;
}

// Regression: Tab moved round the cells of a grid for ever (back to the first after the last).
TEST(FlexGridKeys, TabWalksTheDataCellsAndLeavesAfterTheLast)
{
    QWidget window;
    auto* grid = new FlexGrid(3, 3, 1, 1, &window);  // data cells (1,1) (1,2) (2,1) (2,2)
    auto* after = new QLineEdit(&window);
    grid->move(0, 0);
    after->move(0, 200);
    window.show();
    QApplication::setActiveWindow(&window);
    grid->setFocus(Qt::TabFocusReason);
    std::vector<std::pair<int, int>> walked;
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(grid, Qt::Key_Tab);
        walked.emplace_back(grid->Row(), grid->Col());
    }
    EXPECT_EQ(walked, (std::vector<std::pair<int, int>>{{1, 2}, {2, 1}, {2, 2}}));
    ASSERT_TRUE(grid->hasFocus());
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_TRUE(after->hasFocus());
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_EQ(grid->Col(), 2);

    // Shift+Tab walks back and leaves before the first data cell.
    grid->setFocus(Qt::BacktabFocusReason);
    for (int i = 0; i < 3; ++i) QTest::keyClick(grid, Qt::Key_Backtab);
    EXPECT_EQ(grid->Row(), 1);
    EXPECT_EQ(grid->Col(), 1);
    QTest::keyClick(grid, Qt::Key_Backtab);
    EXPECT_FALSE(grid->hasFocus());
}

// Regression: the arrows and Home took the current cell onto the headings, and the cell editor
// opened over them.
TEST(FlexGridKeys, MovesStayOnDataCells)
{
    QWidget window;
    auto* grid = new FlexGrid(3, 3, 1, 1, &window);
    window.show();
    QApplication::setActiveWindow(&window);
    grid->setFocus();
    int entered = 0;
    QObject::connect(grid, &FlexGrid::EnterCell, grid, [&entered] { ++entered; });
    for (const Qt::Key key : {Qt::Key_Up, Qt::Key_Left, Qt::Key_Home, Qt::Key_PageUp}) {
        SCOPED_TRACE(key);
        QTest::keyClick(grid, key);
        EXPECT_EQ(grid->Row(), 1);
        EXPECT_EQ(grid->Col(), 1);
        EXPECT_EQ(grid->currentRow(), 1);
        EXPECT_EQ(grid->currentColumn(), 1);
    }
    EXPECT_EQ(entered, 0);
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_EQ(entered, 1);
}

// Regression: typing on a grid searched its cells for the first digit and moved the current
// cell there (a value typed after a click beside the cells replaced another cell's). Typing
// never moves the current cell of any grid.
TEST(FlexGridKeys, TypingNeverSearchesTheCells)
{
    QWidget window;
    auto* grid = new FlexGrid(3, 3, 1, 1, &window);
    grid->setTextMatrix(1, 1, "40");
    grid->setTextMatrix(2, 1, "36");
    grid->setTextMatrix(2, 2, "5000");
    window.show();
    QApplication::setActiveWindow(&window);
    grid->setFocus();
    QTest::keyClicks(grid, "3650");
    EXPECT_EQ(grid->Row(), 1);
    EXPECT_EQ(grid->Col(), 1);
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_EQ(grid->currentColumn(), 1);
}

// Tab into a span's ring table opens the editor on the current cell; Tab stores and walks on,
// typing replaces each value, and Tab after the last cell leaves the table.
TEST(FlexGridKeys, RingTableFromTheKeyboard)
{
    std::string text = template_text();
    text = replaced(text, "5000,1250,1,998,998,1,1,40,215,999,999",
                    "5000,1250,2,998,998,1,1,40,215,999,40,215,999,999");
    OpenedDialog d(text);
    Properties_form& f = *d.form;
    f.show();
    QApplication::setActiveWindow(&f);
    f.Geometry_tab->setTab(1);
    FlexGrid* grid = f.SpanRings[1];
    QLineEdit* editor = f.msfltext3[1]->txtValue();
    grid->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ASSERT_TRUE(editor->hasFocus());
    for (const char* value : {"36", "300", "30", "250"}) {
        SCOPED_TRACE(value);
        ASSERT_TRUE(editor->hasFocus());
        QTest::keyClicks(editor, value);
        QTest::keyClick(editor, Qt::Key_Tab);
    }
    EXPECT_FALSE(inside(QApplication::focusWidget(), grid));
    EXPECT_EQ(grid->TextMatrix(1, 1), "36");
    EXPECT_EQ(grid->TextMatrix(1, 2), "300");
    EXPECT_EQ(grid->TextMatrix(2, 1), "30");
    EXPECT_EQ(grid->TextMatrix(2, 2), "250");
    EXPECT_TRUE(f.msfltext3[1]->isHidden());
    EXPECT_TRUE(d.messages.shown.empty());
}

// Enter in a cell editor moves it down its column and presses no button; elsewhere Enter presses
// OK.
TEST(FlexGridKeys, EnterStaysWithTheCellEditorAndPressesOkElsewhere)
{
    OpenedDialog d(template_text());
    Properties_form& f = *d.form;
    f.show();
    QApplication::setActiveWindow(&f);
    FlexGrid* grid = f.SpanRings[1];
    grid->setCurrent(1, 1);
    emit grid->Click();
    QLineEdit* editor = f.msfltext3[1]->txtValue();
    QTest::keyClicks(editor, "30");
    QTest::keyClick(editor, Qt::Key_Return);  // on to the top of the thickness column
    EXPECT_EQ(grid->TextMatrix(1, 1), "30");
    EXPECT_EQ(grid->Col(), 2);
    EXPECT_FALSE(f.closed);

    f.GlBridgeWidth->txtValue()->setFocus();
    QTest::keyClick(f.GlBridgeWidth->txtValue(), Qt::Key_Return);
    EXPECT_TRUE(f.closed);
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_NE(d.working_text().find(",1,1,30,215,"), std::string::npos);
}

}  // namespace
}  // namespace tavo::testing
