// The spandrel zone dialog through the Properties dialog: what it shows for a project, what its
// OK stores and summarises, and what the Properties dialog's OK writes or its Cancel drops.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "editor/spandrel_frm.h"
#include "editor_fixture.h"

namespace tavo::testing {
namespace {

// Opens the spandrel dialog from `form`, runs `edit` on it and answers with OK or Cancel.
void run_spandrel_dialog(Properties_form& form, const std::function<void(SpandrelFrm&)>& edit,
                         bool ok = true)
{
    form.show_sub_dialog = [&](QDialog& dialog) {
        auto& s = dynamic_cast<SpandrelFrm&>(dialog);
        edit(s);
        (ok ? s.OKButton : s.CancelButton)->click();
    };
    form.Modify_spandrel_button->click();
}

std::string summary(const Properties_form& f)
{
    return f.spandrel_type_text_value;
}

TEST(SpandrelDialog, HorizontalFillOpensAsItIsAndOkSummarises)
{
    OpenedDialog d(replaced(template_text(), "1,2000,1000", "1,1250,1000"));
    Properties_form& f = *d.form;
    run_spandrel_dialog(f, [](SpandrelFrm& s) {
        EXPECT_TRUE(s.horizontal_profile_option->isChecked());
        EXPECT_EQ(s.backfill_depth->value(), 1250);
        EXPECT_TRUE(s.user_defined_profile_grid->isHidden());
        EXPECT_FALSE(s.Image1a->isHidden());
        EXPECT_TRUE(s.Image2a->isHidden());
        EXPECT_FALSE(s.BackingHeight->fieldEnabled());
        EXPECT_EQ(s.user_defined_profile_grid->TextMatrix(20, 0), " 20");
    });
    EXPECT_EQ(summary(f),
              "Spandrel void: Backfill only\r\nBackfill profile: Horizontal\r\n"
              "Height of fill (above span 1 springer, mm): 1250\r\n");
}

TEST(SpandrelDialog, BackingPicturesSetTheHeightAndTheSummary)
{
    struct Row {
        const char* name;
        std::vector<void (SpandrelFrm::*)()> clicks;
        double height;
        bool enabled;
        const char* text;
        const char* first_line;
    } rows[] = {
        {"backing", {&SpandrelFrm::Image2_Click}, 500, true, "Fill with masonry backing",
         "Spandrel void: Backfill and backing\r\n"},
        {"backing then fill only", {&SpandrelFrm::Image2_Click, &SpandrelFrm::Image1_Click}, 0, false,
         "Fill only", "Spandrel void: Backfill only\r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OpenedDialog d(template_text());
        Properties_form& f = *d.form;
        run_spandrel_dialog(f, [&](SpandrelFrm& s) {
            for (auto click : row.clicks) (s.*click)();
            EXPECT_EQ(s.BackingHeight->value(), row.height);
            EXPECT_EQ(s.BackingHeight->fieldEnabled(), row.enabled);
            EXPECT_EQ(s.Label2->isEnabled(), row.enabled);
            EXPECT_EQ(s.Text1->toPlainText().toStdString(), row.text);
        });
        EXPECT_EQ(summary(f).substr(0, std::string(row.first_line).size()), row.first_line);
        EXPECT_EQ(d.tables.backing_depth, static_cast<float>(row.height));
    }
}

// A profile typed into the grid is written by the Properties dialog's OK and read back; the
// row after the first empty one is stored but ends nothing the writer or the next listing use.
TEST(SpandrelDialog, UserProfileIsWrittenAndReadBackUpToItsFirstEmptyRow)
{
    OpenedDialog d(template_text());
    Properties_form& f = *d.form;
    f.setWindowTitle("Properties - Geometry");
    run_spandrel_dialog(f, [](SpandrelFrm& s) {
        s.user_defined_profile_option->click();
        EXPECT_FALSE(s.user_defined_profile_grid->isHidden());
        EXPECT_TRUE(s.backfill_depth->isHidden());
        FlexGrid& g = *s.user_defined_profile_grid;
        const char* cells[][2] = {{"0", "2000"}, {"2500", "1800"}, {"5000", "1600"}, {"", ""}, {"7000", "1500"}};
        for (int r = 1; r <= 5; ++r) {
            g.setTextMatrix(r, 1, cells[r - 1][0]);
            g.setTextMatrix(r, 2, cells[r - 1][1]);
        }
        s.Image2_Click();
        s.BackingHeight->setValue(300);
    });
    EXPECT_EQ(summary(f), "Spandrel void: Backfill and backing\r\nFill profile: User-defined\r\n");
    EXPECT_EQ(d.tables.editor_fill_profile.points[5][1], 7000.0f);
    f.Save_and_exit_button_Click();
    ASSERT_TRUE(f.closed);
    const std::string text = d.working_text();
    EXPECT_NE(text.find("BACKING\r\n300\r\nEND_BACKING"), std::string::npos) << text;
    EXPECT_NE(text.find("0,2000\r\n2500,1800\r\n5000,1600\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("7000,1500"), std::string::npos);

    OpenedDialog again(text);
    EXPECT_EQ(summary(*again.form), summary(f));
    run_spandrel_dialog(*again.form, [](SpandrelFrm& s) {
        EXPECT_TRUE(s.user_defined_profile_option->isChecked());
        const FlexGrid& g = *s.user_defined_profile_grid;
        EXPECT_EQ(g.TextMatrix(3, 1) + ";" + g.TextMatrix(3, 2), "5000;1600");
        EXPECT_EQ(g.TextMatrix(4, 1) + g.TextMatrix(5, 1), "");
        EXPECT_EQ(s.BackingHeight->value(), 300);
        EXPECT_FALSE(s.Image2a->isHidden());
    }, false);
}

TEST(SpandrelDialog, GridEditingAndProfilesThatAreHorizontal)
{
    OpenedDialog d(template_text());
    Properties_form& f = *d.form;
    // An empty cell clicked stays empty; the value typed goes in when the cell is left (here by
    // the dialog's OK).
    run_spandrel_dialog(f, [](SpandrelFrm& s) {
        s.user_defined_profile_option->click();
        s.show();
        FlexGrid& g = *s.user_defined_profile_grid;
        g.setTextMatrix(1, 1, "0");
        g.setCurrent(1, 2);
        s.user_defined_profile_grid_Click();
        EXPECT_EQ(g.TextMatrix(1, 2), "");
        EXPECT_TRUE(s.msflextext->isVisible());
        s.msflextext->setValue(1750);
        // Point 2 left at (0, 0): the profile is a horizontal fill at point 1's height.
    });
    EXPECT_EQ(summary(f),
              "Spandrel void: Backfill only\r\nBackfill profile: Horizontal\r\n"
              "Height of fill (above span 1 springer, mm): 1750\r\n");
    // "User-defined" switched back to "Horizontal" discards the grid's points.
    run_spandrel_dialog(f, [](SpandrelFrm& s) {
        EXPECT_TRUE(s.horizontal_profile_option->isChecked());
        EXPECT_EQ(s.backfill_depth->value(), 1750);
        s.user_defined_profile_option->click();
        s.user_defined_profile_grid->setTextMatrix(2, 1, "3000");
        s.user_defined_profile_grid->setTextMatrix(2, 2, "900");
        s.horizontal_profile_option->click();
    });
    EXPECT_EQ(d.tables.editor_fill_profile.points[2][1], 0.0f);
    EXPECT_EQ(d.tables.editor_fill_profile.height(), 1750.0f);
}

// Regression: Enter in a profile cell was the dialog's OK, so a profile half typed came back as
// a horizontal fill at point 1's height (0 where 4000 stood), and Tab left the editor on its cell
// while the current cell moved on, so "0 Tab 4000 Tab 15000" went into one cell. Enter stores
// and moves down, Tab along the row, the arrows a row, as in the ring table; the dialog stays
// open.
TEST(SpandrelDialog, EnterAndTabWalkTheProfileCellsAndNeverCloseTheDialog)
{
    OpenedDialog d(template_text());
    Properties_form& f = *d.form;
    f.setWindowTitle("Properties - Geometry");
    // A refusal's message box would wait for an answer: it is closed and kept.
    std::vector<std::string> boxes;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&boxes] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxes.push_back(box->text().toStdString());
            box->close();
        }
    });
    answer.start(50);
    run_spandrel_dialog(f, [](SpandrelFrm& s) {
        s.user_defined_profile_option->click();
        s.show();
        QApplication::setActiveWindow(&s);
        FlexGrid& g = *s.user_defined_profile_grid;
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {},
                          g.visualRect(g.model()->index(1, 1)).center());
        ASSERT_TRUE(s.msflextext->txtValue()->hasFocus());
        // Each key goes to whatever holds the focus, as the user's keyboard does.
        const auto type = [](const char* text, Qt::Key key) {
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr) << "no control has the focus before " << text;
            QTest::keyClicks(focus, text);
            QTest::keyClick(QApplication::focusWidget(), key);
        };
        type("0", Qt::Key_Tab);
        type("4000", Qt::Key_Tab);
        type("15000", Qt::Key_Tab);
        type("3500", Qt::Key_Return);
        EXPECT_TRUE(s.isVisible());
        EXPECT_EQ(s.result(), 0);
        EXPECT_EQ(g.Row(), 3);
        EXPECT_EQ(g.Col(), 2);
        EXPECT_EQ(QApplication::focusWidget(), s.msflextext->txtValue());
        EXPECT_EQ(s.msflextext->geometry(), g.cellRect(3, 2).translated(-g.viewport()->pos()));
        type("3000", Qt::Key_Return);  // down the y column
        EXPECT_EQ(g.Row(), 4);
        type("", Qt::Key_Up);  // the arrows move a row
        EXPECT_EQ(g.Row(), 3);
        EXPECT_EQ(s.msflextext->txtValue()->text(), "3000");
        for (int r = 1; r <= 3; ++r) {
            SCOPED_TRACE(r);
            const char* cells[][2] = {{"0", "4000"}, {"15000", "3500"}, {"", "3000"}};
            EXPECT_EQ(g.TextMatrix(r, 1), cells[r - 1][0]);
            EXPECT_EQ(g.TextMatrix(r, 2), cells[r - 1][1]);
        }
        // Enter on the last cell goes nowhere and still does not close the dialog.
        g.setCurrent(20, 2);
        s.user_defined_profile_grid_Click();
        type("100", Qt::Key_Return);
        EXPECT_TRUE(s.isVisible());
        EXPECT_EQ(g.TextMatrix(20, 2), "100");
        s.msflextext->hide();
        g.setTextMatrix(20, 2, "");
        g.setTextMatrix(3, 2, "");
    });
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(summary(f), "Spandrel void: Backfill only\r\nFill profile: User-defined\r\n");
    f.Save_and_exit_button_Click();
    ASSERT_TRUE(f.closed);
    const std::string text = d.working_text();
    EXPECT_NE(text.find("0,4000\r\n15000,3500\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("BRIDGEDATA\r\n1\r\n4000\r\n"), std::string::npos) << text;  // fill height
}

// Regression: the dialog's edits reached the project after the Properties dialog was cancelled,
// and a backing left from an earlier dialog made the summary and the written file disagree.
TEST(SpandrelDialog, EditsLiveOnlyUntilThePropertiesDialogIsCancelled)
{
    OpenedDialog d(template_text());
    Properties_form& f = *d.form;
    const std::string before = d.working_text();
    run_spandrel_dialog(f, [](SpandrelFrm& s) { s.Image2_Click(); });
    EXPECT_EQ(d.tables.backing_depth, 500.0f);
    // Cancel in the spandrel dialog itself stores nothing.
    run_spandrel_dialog(f, [](SpandrelFrm& s) { s.Image1_Click(); }, false);
    EXPECT_EQ(d.tables.backing_depth, 500.0f);
    f.quit_button_Click();
    EXPECT_EQ(d.tables.backing_depth, 0.0f);
    EXPECT_EQ(d.working_text(), before);

    d.tables.backing_depth = 500.0f;  // as a stale value would have stood
    PropertiesContext context = f.context();
    Properties_form later(context);
    ASSERT_TRUE(fill_properties_form(later));
    EXPECT_EQ(later.spandrel_type_text_value.substr(0, 28), "Spandrel void: Backfill only");
    later.setWindowTitle("Properties - Geometry");
    later.Save_and_exit_button_Click();
    EXPECT_EQ(d.working_text().find("BACKING"), std::string::npos);
}

}  // namespace
}  // namespace tavo::testing
