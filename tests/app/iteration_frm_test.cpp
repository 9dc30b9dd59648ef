// The iteration history window: its lines and captions, the Abort/OK button, Esc, the close box
// of a table-road history, and the copy of the selected lines.
#include "app/iteration_frm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <string>
#include <vector>

namespace tavo {
namespace {

struct HistoryWindow {
    AnalysisSession session;
    IterationFrm frm{session};

    explicit HistoryWindow(const std::vector<std::string>& lines = {"a", "b", "c", "d"})
    {
        for (const std::string& line : lines) frm.add_line(line);
    }
    void select(std::initializer_list<int> rows)
    {
        frm.List1()->clearSelection();
        for (int row : rows) frm.List1()->item(row)->setSelected(true);
    }
    static std::string clipboard() { return QApplication::clipboard()->text().toStdString(); }
};

TEST(IterationFrm, CopyTextEndsEveryLineWithCrLf)
{
    EXPECT_EQ(history_copy_text({}), "");
    EXPECT_EQ(history_copy_text({"1    2.5", " "}), "1    2.5\r\n \r\n");
}

TEST(IterationFrm, ListsLinesSelectsTheLastAndTurnsIntoTheReport)
{
    HistoryWindow w;
    EXPECT_EQ(w.frm.windowTitle().toStdString(), "TAVO - Iterative analysis progress");
    EXPECT_EQ(w.frm.OKButton()->text().toStdString(), "Abort");
    EXPECT_EQ(w.frm.lines(), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(w.frm.List1()->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_TRUE(has_equal_advances(w.frm.List1()->font()));

    w.select({0, 2});
    w.frm.select_last_line();
    EXPECT_EQ(w.frm.selected_lines(), std::vector<std::string>{"d"});

    w.frm.show_as_report();
    EXPECT_EQ(w.frm.windowTitle().toStdString(), "TAVO - iterative analysis report");
    EXPECT_EQ(w.frm.OKButton()->text().toStdString(), "OK");

    // Unloading restores the loaded window.
    ASSERT_TRUE(w.frm.unload());
    EXPECT_TRUE(w.frm.lines().empty());
    EXPECT_EQ(w.frm.OKButton()->text().toStdString(), "Abort");
    EXPECT_EQ(w.frm.windowTitle().toStdString(), "TAVO - Iterative analysis progress");
}

// Regression: the list asked for the system's fixed font and trusted it, but where "monospace"
// is a font whose widths differ the columns of the history do not line up. A proportional
// family standing first (as the system's fixed font on such a machine) is passed over for one
// whose characters all advance alike.
TEST(IterationFrm, TheListsFontHasEqualAdvancesWhateverTheSystemsFixedFont)
{
    const QString proportional = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    if (has_equal_advances(QFont(proportional, 9))) GTEST_SKIP() << "no proportional font here";
    QStringList families = history_font_families();
    families.prepend(proportional);
    const QFont font = history_list_font(families);
    EXPECT_TRUE(has_equal_advances(font)) << font.family().toStdString();
    EXPECT_EQ(font.pointSize(), 9);
    const QFontMetricsF metrics(font);
    EXPECT_DOUBLE_EQ(metrics.horizontalAdvance(QStringLiteral("  12   0.5")),
                     metrics.horizontalAdvance(QStringLiteral("WWWWWWWWWW")));
}

// Regression: as the report, Enter and Esc did nothing (Esc asked an ended analysis to stop);
// both press OK. While the analysis runs Esc asks it to stop and Enter does nothing.
TEST(IterationFrm, EnterAndEscPressOkOnTheReport)
{
    struct Row {
        bool report;
        Qt::Key key;
        bool visible;
        int abort;
    };
    const Row rows[] = {{true, Qt::Key_Return, false, 0},
                        {true, Qt::Key_Escape, false, 0},
                        {false, Qt::Key_Return, true, 0},
                        {false, Qt::Key_Escape, true, 1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.key) + (r.report ? " report" : " running"));
        HistoryWindow w;
        if (r.report) w.frm.show_as_report();
        w.frm.show();
        QApplication::setActiveWindow(&w.frm);
        w.frm.List1()->setFocus();
        QTest::keyClick(w.frm.List1(), r.key);
        EXPECT_EQ(w.frm.isVisible(), r.visible);
        EXPECT_EQ(w.session.abort_requested, r.abort);
        EXPECT_EQ(w.frm.OKButton()->isDefault(), r.report);
    }
}

TEST(IterationFrm, AbortButtonAndEscAskToStopOkHides)
{
    {
        HistoryWindow w;
        w.frm.show();
        QTest::mouseClick(w.frm.OKButton(), Qt::LeftButton);
        EXPECT_EQ(w.session.abort_requested, 1);
        EXPECT_TRUE(w.frm.isVisible());
    }
    {
        // Esc on the list reaches the window and never closes it (a dialog's default).
        HistoryWindow w;
        w.frm.show();
        QTest::keyClick(w.frm.List1(), Qt::Key_Escape);
        EXPECT_EQ(w.session.abort_requested, 1);
        EXPECT_TRUE(w.frm.isVisible());
    }
    {
        HistoryWindow w;
        w.frm.show_as_report();
        w.frm.show();
        QTest::mouseClick(w.frm.OKButton(), Qt::LeftButton);
        EXPECT_EQ(w.session.abort_requested, 0);
        EXPECT_FALSE(w.frm.isVisible());
    }
}

TEST(IterationFrm, TableRoadHistoryStaysWhileItsFormulationsCount)
{
    HistoryWindow w;
    w.session.crushing_iteration_settings.analysis_count = 2;
    w.frm.show_as_report();
    w.frm.show();
    // The close box has no effect and the history cannot be unloaded; OK still hides it.
    EXPECT_FALSE(w.frm.close());
    EXPECT_TRUE(w.frm.isVisible());
    EXPECT_FALSE(w.frm.unload());
    EXPECT_EQ(w.frm.lines().size(), 4u);
    w.frm.OKButton_Click();
    EXPECT_FALSE(w.frm.isVisible());

    // The engine road counts no formulation: its window closes.
    w.session.crushing_iteration_settings.analysis_count = 0;
    w.frm.show();
    EXPECT_TRUE(w.frm.close());
}

TEST(IterationFrm, CtrlCAndTheRightButtonCopyOnlyTheLinesSelectedThen)
{
    HistoryWindow w;
    w.frm.show();
    QApplication::clipboard()->setText(QStringLiteral("before"));

    w.select({1, 3});
    QTest::keyClick(w.frm.List1(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(HistoryWindow::clipboard(), "b\r\nd\r\n");
    w.select({0});
    QTest::keyClick(w.frm.List1(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(HistoryWindow::clipboard(), "a\r\n");

    // Ctrl+Shift+C copies nothing.
    w.select({2});
    QTest::keyClick(w.frm.List1(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(HistoryWindow::clipboard(), "a\r\n");

    // The right button copies and leaves the selection as it was.
    const QRect first = w.frm.List1()->visualItemRect(w.frm.List1()->item(0));
    QTest::mouseClick(w.frm.List1()->viewport(), Qt::RightButton, {}, first.center());
    EXPECT_EQ(HistoryWindow::clipboard(), "c\r\n");
    EXPECT_EQ(w.frm.selected_lines(), std::vector<std::string>{"c"});
}

}  // namespace
}  // namespace tavo
