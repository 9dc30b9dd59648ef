// The iteration history window: its lines and captions, the Abort/OK button, Esc, the close box
// of a table-road history, and the copy of the selected lines.
#include "app/iteration_frm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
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
    EXPECT_TRUE(w.frm.List1()->font().fixedPitch() ||
                QFontInfo(w.frm.List1()->font()).fixedPitch());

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
