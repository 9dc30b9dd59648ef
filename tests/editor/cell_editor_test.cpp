// The in-grid cell editor: its moves as a table, and typing a span's ring rows.
#include "editor/grid_editor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "editor/properties_launchers.h"
#include "editor_fixture.h"

namespace tavo::testing {
namespace {

TEST(CellEditorMove, KeysFromEachCell)
{
    // A grid of 4 rows (heading and 3 data rows) and 3 columns (label and 2 data columns).
    FlexGrid grid(4, 3);
    QuilpField editor(grid.viewport());
    GridEditor cells(&grid, &editor, nullptr, {}, &grid);
    enum class Key { down_arrow, up_arrow, enter };
    struct Row {
        int row, col;
        Key key;
        bool moves;
        int new_row, new_col;
    } rows[] = {
        {1, 1, Key::down_arrow, true, 2, 1}, {3, 1, Key::down_arrow, false, 3, 1},
        {2, 2, Key::up_arrow, true, 1, 2},   {1, 2, Key::up_arrow, false, 1, 2},
        {1, 1, Key::enter, true, 2, 1},      {3, 1, Key::enter, true, 1, 2},
        {3, 2, Key::enter, false, 3, 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.row) + "," + std::to_string(r.col) + " key " +
                     std::to_string(static_cast<int>(r.key)));
        int row = r.row;
        int col = r.col;
        const bool moves = r.key == Key::enter ? cells.enter_target(r.row, r.col, row, col)
                                               : cells.row_target(r.key == Key::up_arrow, r.row,
                                                                  r.col, row, col);
        EXPECT_EQ(moves, r.moves);
        EXPECT_EQ(row, r.new_row);
        EXPECT_EQ(col, r.new_col);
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
    // The last cell: Enter stores the value and stays.
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_EQ(grid->TextMatrix(2, 2), "250");
    EXPECT_EQ(f.msfltext3[1]->geometry(),
              grid->cellRect(2, 2).translated(-grid->viewport()->pos()));
    EXPECT_TRUE(f.validator->focus_moving(box, f.Spanspan[1]->txtValue()));
    EXPECT_EQ(grid->TextMatrix(2, 2), "250");
    EXPECT_TRUE(f.msfltext3[1]->isHidden());
}

// Regression: an empty cell was stored as 0 without a word. A cell left empty in a row that
// holds other values, or one the user emptied, is refused, and the editor stays on it.
TEST(CellEditor, AnEmptyCellOfAStartedRowIsRefusedNotStoredAsZero)
{
    OpenedDialog d(file_text(kExampleFolder / "two_span.tvx"));
    Properties_form& f = *d.form;
    f.show();
    FlexGrid* grid = f.SpanRings[2];
    grid->setTextMatrix(1, 2, "");
    f.set_object_name2(2);
    grid->setCurrent(1, 2);
    f.click_grid_cell();
    EXPECT_TRUE(f.msfltext3[2]->txtValue()->text().isEmpty());
    QTest::keyClick(f.msfltext3[2]->txtValue(), Qt::Key_Down);
    EXPECT_EQ(grid->TextMatrix(1, 2), "");
    EXPECT_EQ(grid->Row(), 1);
    ASSERT_EQ(d.messages.shown.size(), 1u);
    EXPECT_EQ(d.messages.shown[0].text,
              "Ring thickness: An empty value is not allowed here: enter a value from 0 to 100000.");
}

// Regression: a click left the caret after the old text, so typing 220 over 215 gave 215220
// (then clamped to 100000), and a double click selected a word, so 10 over 5.729 gave 5.10.
TEST(CellEditor, TypingIntoAClickedOrDoubleClickedCellReplacesItsValue)
{
    OpenedDialog d(template_text());
    Properties_form& f = *d.form;
    f.show();
    FlexGrid* grid = f.SpanRings[1];
    QLineEdit* box = f.msfltext3[1]->txtValue();
    grid->setTextMatrix(1, 1, "5.729");
    struct Row {
        int col;
        bool double_click;
        const char* keys;
        const char* stored;
    } rows[] = {{2, false, "220", "220"}, {1, true, "10", "10"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.keys);
        grid->setCurrent(1, r.col);
        emit grid->Click();
        if (r.double_click) QTest::mouseDClick(box, Qt::LeftButton, {}, QPoint(8, 4));
        QTest::keyClicks(box, r.keys);
        EXPECT_TRUE(f.validator->focus_moving(box, f.GlBridgeWidth->txtValue()));
        EXPECT_EQ(grid->TextMatrix(1, r.col), r.stored);
    }
    EXPECT_TRUE(d.messages.shown.empty());
}

// Regression: after Enter had moved the editor down, a click into it placed the caret, so 400
// typed over 220 gave 220400. The first click keeps the value selected; a later one edits.
TEST(CellEditor, AClickIntoTheEditorEnterMovedSelectsTheValueOnce)
{
    OpenedDialog d(replaced(template_text(), "5000,1250,1,998,998,1,1,40,215,999,999",
                            "5000,1250,2,998,998,1,1,40,215,999,40,220,999,999"));
    ASSERT_TRUE(d.filled);
    Properties_form& f = *d.form;
    f.show();
    QApplication::setActiveWindow(&f);
    FlexGrid* grid = f.SpanRings[1];
    QLineEdit* box = f.msfltext3[1]->txtValue();
    grid->setCurrent(1, 2);
    emit grid->Click();
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_EQ(grid->Row(), 2);
    ASSERT_EQ(box->text(), "220");
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 4, box->height() / 2));
    EXPECT_TRUE(box->hasFocus());
    QTest::keyClicks(box, "400");
    EXPECT_EQ(box->text(), "400");
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 4, box->height() / 2));
    QTest::keyClicks(box, "5");
    EXPECT_EQ(box->text(), "4005");
    EXPECT_TRUE(f.validator->focus_moving(box, f.GlBridgeWidth->txtValue()));
    EXPECT_EQ(grid->TextMatrix(2, 2), "4005");
}

// Regression: Ctrl+A did nothing in a cell (nor in a number field), so with the caret at the end
// what was typed next was added to the value. It selects the cell's text; the editor's context
// menu copies and pastes, a pasted text that is no number refused, and the editor stays on its
// cell with the focus.
TEST(CellEditor, CtrlASelectsAndTheContextMenuCopiesAndPastes)
{
    OpenedDialog d(template_text());
    Properties_form& f = *d.form;
    ASSERT_TRUE(prepare_properties_launch(f, PropertiesLauncher::geometry));
    f.show();
    QApplication::setActiveWindow(&f);
    f.Geometry_tab->setTab(1);  // Span 1
    FlexGrid* grid = f.SpanRings[1];
    QuilpField* editor = f.msfltext3[1];
    QLineEdit* box = editor->txtValue();
    grid->setCurrent(1, 2);
    emit grid->Click();
    ASSERT_EQ(box->text(), "215");
    QTest::keyClick(box, Qt::Key_End);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, "250");
    EXPECT_EQ(box->text(), "250");

    const auto run_menu = [box](const QString& entry) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2),
                                box->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(box, &event);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions()) {
            if (action->text().startsWith(entry)) action->trigger();
        }
        menu->close();
    };
    box->selectAll();
    QApplication::clipboard()->clear();
    run_menu(QStringLiteral("&Copy"));
    EXPECT_EQ(QApplication::clipboard()->text(), "250");
    struct Row {
        const char* pasted;
        const char* text;
    } rows[] = {{"abc", "250"}, {"330", "330"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pasted);
        box->selectAll();
        QApplication::clipboard()->setText(QString::fromLatin1(row.pasted));
        run_menu(QStringLiteral("&Paste"));
        EXPECT_EQ(box->text(), row.text);
        EXPECT_TRUE(editor->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), box);
    }
    EXPECT_TRUE(f.validator->focus_moving(box, f.GlBridgeWidth->txtValue()));
    EXPECT_EQ(grid->TextMatrix(1, 2), "330");
    EXPECT_TRUE(d.messages.shown.empty());
}

// Regression: values outside a field's or a cell's limits were replaced by the limit without a
// word. Leaving the field, moving the cell editor and OK refuse them with the range named, the
// focus and the typed text staying; Cancel still leaves.
TEST(CellEditor, ValuesOutsideTheLimitsAreRefusedWithTheRange)
{
    OpenedDialog d(template_text());
    Properties_form& f = *d.form;
    f.show();
    QApplication::setActiveWindow(&f);
    const std::string before = d.working_text();

    FlexGrid* grid = f.SpanRings[1];
    QLineEdit* cell = f.msfltext3[1]->txtValue();
    grid->setCurrent(1, 2);
    emit grid->Click();
    QTest::keyClicks(cell, "200000");
    EXPECT_FALSE(f.validator->focus_moving(cell, f.GlBridgeWidth->txtValue()));
    ASSERT_EQ(d.messages.shown.size(), 1u);
    EXPECT_EQ(d.messages.shown[0].text,
              "Ring thickness: 200000 is not allowed here: enter a value from 0 to 100000.");
    EXPECT_EQ(d.messages.shown[0].title, "TAVO");
    EXPECT_EQ(grid->TextMatrix(1, 2), "215");
    EXPECT_FALSE(f.msfltext3[1]->isHidden());
    EXPECT_EQ(cell->text(), "200000");
    EXPECT_EQ(cell->selectedText(), "200000");  // ready to be typed over
    QTest::keyClicks(cell, "250");
    EXPECT_TRUE(f.validator->focus_moving(cell, f.GlBridgeWidth->txtValue()));
    EXPECT_EQ(grid->TextMatrix(1, 2), "250");

    // A numeric field: "-500" below the minimum 0 of the bridge width.
    QLineEdit* width = f.GlBridgeWidth->txtValue();
    width->setFocus();
    width->selectAll();
    QTest::keyClicks(width, "-500");
    EXPECT_EQ(width->text(), "-500");
    d.messages.shown.clear();
    EXPECT_FALSE(f.validator->focus_moving(width, f.Spanspan[1]->txtValue()));
    ASSERT_EQ(d.messages.shown.size(), 1u);
    EXPECT_EQ(d.messages.shown[0].text,
              "Bridge width: -500 is not allowed here: enter a value from 0 to 100000.");
    // OK pressed without the focus leaving the field (Enter on the default button) refuses too.
    ASSERT_TRUE(width->hasFocus());
    f.Save_and_exit_button_Click();
    EXPECT_EQ(d.messages.shown.size(), 2u);
    EXPECT_FALSE(f.closed);
    EXPECT_EQ(d.working_text(), before);
    EXPECT_TRUE(f.validator->focus_moving(width, f.quit_button));  // Cancel is never held up
    EXPECT_EQ(d.messages.shown.size(), 2u);
}

// A row move of the cell editor stores nothing outside the limits.
TEST(CellEditor, MoveWithAValueOutsideTheLimitsStaysOnTheCell)
{
    std::string text = template_text();
    text = replaced(text, "5000,1250,1,998,998,1,1,40,215,999,999",
                    "5000,1250,2,998,998,1,1,40,215,999,40,215,999,999");
    OpenedDialog d(text);
    Properties_form& f = *d.form;
    f.show();
    FlexGrid* grid = f.SpanRings[1];
    grid->setCurrent(1, 1);
    emit grid->Click();
    QLineEdit* cell = f.msfltext3[1]->txtValue();
    QTest::keyClicks(cell, "-4");
    QTest::keyClick(cell, Qt::Key_Down);
    EXPECT_EQ(grid->Row(), 1);
    EXPECT_EQ(grid->TextMatrix(1, 1), "40");
    ASSERT_EQ(d.messages.shown.size(), 1u);
    EXPECT_EQ(d.messages.shown[0].text,
              "Number of blocks: -4 is not allowed here: enter a whole number from 1 to 159.");
}

// Regression: the ring table's one editor kept the thickness limits in the blocks column, so 500
// blocks passed the cell and only the analysis refused them. Each column takes the limits and
// the name of its entry in the valid-value table.
TEST(CellEditor, EachRingColumnHasTheLimitsOfItsValue)
{
    struct Case {
        int col;
        const char* typed;
        const char* message;  // empty: accepted
    } cases[] = {
        {1, "500",
         "Number of blocks: 500 is not allowed here: enter a whole number from 1 to 159."},
        {1, "0", "Number of blocks: 0 is not allowed here: enter a whole number from 1 to 159."},
        {1, "159", ""},
        // Regression: a count took 30.5 and only the analysis's reader refused it.
        {1, "30.5",
         "Number of blocks: 30.5 is not allowed here: enter a whole number from 1 to 159."},
        {2, "500", ""},
        {2, "100001",
         "Ring thickness: 100001 is not allowed here: enter a value from 0 to 100000."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " in column " + std::to_string(c.col));
        OpenedDialog d(template_text(), {}, false);
        Properties_form& f = *d.form;
        ASSERT_TRUE(prepare_properties_launch(f, PropertiesLauncher::geometry));
        for (int t = 0; t < f.Geometry_tab->Tabs(); ++t) {
            if (f.Geometry_tab->TabCaption(t) == "Span 1") f.Geometry_tab->setTab(t);
        }
        f.show();
        FlexGrid* grid = f.SpanRings[1];
        grid->setCurrent(1, c.col);
        emit grid->Click();
        QLineEdit* cell = f.msfltext3[1]->txtValue();
        QTest::keyClicks(cell, c.typed);
        const bool left = f.validator->focus_moving(cell, f.GlBridgeWidth->txtValue());
        if (*c.message == '\0') {
            EXPECT_TRUE(left);
            EXPECT_TRUE(d.messages.shown.empty());
            EXPECT_EQ(grid->TextMatrix(1, c.col), c.typed);
        } else {
            EXPECT_FALSE(left);
            ASSERT_EQ(d.messages.shown.size(), 1u);
            EXPECT_EQ(d.messages.shown[0].text, c.message);
            save_refusal_pictures(f, std::string("ring column ") + std::to_string(c.col) + " " +
                                         c.typed, c.message);
        }
    }
}

}  // namespace
}  // namespace tavo::testing
