// The Geometry pages of the Properties dialog offscreen: the shape switch, the ring and point
// rows, the page switch, the end-abutment boxes, the support fields' checks on leaving, the
// edit marks, and OK's geometry validation with the cursor on the failing cell.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QStackedWidget>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QAbstractItemView>
#include <QTest>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <sstream>

#include "editor/rules/geometry_rules.h"
#include "editor_fixture.h"
#include "support/runner_factors.h"

namespace tavo::testing {
namespace {

namespace fs = std::filesystem;

void lose_focus(QWidget* widget, Qt::FocusReason reason = Qt::TabFocusReason)
{
    QFocusEvent lost(QEvent::FocusOut, reason);
    QApplication::sendEvent(widget, &lost);
}

// Types into the cell editor of a span's grid at (row, col) as the user does after a click.
void type_into_cell(Properties_form& f, FlexGrid* grid, int row, int col, double value)
{
    grid->setCurrent(row, col);
    emit grid->Click();
    ASSERT_FALSE(f.current_cell_editor->isHidden());
    f.current_cell_editor->setValue(value);
}

int tab_named(const TabSet& tabs, const std::string& caption)
{
    for (int t = 0; t < tabs.Tabs(); ++t) {
        if (tabs.TabCaption(t) == caption) return t;
    }
    return -1;
}

std::vector<std::string> captions(const TabSet& tabs)
{
    std::vector<std::string> out;
    for (int t = 0; t < tabs.Tabs(); ++t) out.push_back(tabs.TabCaption(t));
    return out;
}

TEST(GeometryPages, ShapeSwitchShowsTheShapesOwnControls)
{
    OpenedDialog d(fixture_text("two_span.tvx"));
    Properties_form& f = *d.form;
    const auto segmental_only = std::vector<QWidget*>{
        f.Label4[1], f.Label10[1], f.SpanRise[1], f.Spanspan[1], f.abutangtext1[1],
        f.Label34[1], f.abutangtext2[1], f.Label29[1], f.angabutcheck1[1]};
    const auto user_only =
        std::vector<QWidget*>{f.Label28[1], f.SpanUserShape[1], f.SpanNpoints[1]};
    auto shown = [](const std::vector<QWidget*>& widgets, bool visible) {
        for (QWidget* w : widgets) EXPECT_EQ(!w->isHidden(), visible) << w->objectName().toStdString();
    };
    shown(segmental_only, true);
    shown(user_only, false);

    f.pending_change_kind = 0;
    f.SpanShape[1]->setCurrentText(kUserDefinedShape);
    shown(segmental_only, false);
    shown(user_only, true);
    EXPECT_FALSE(f.Frame5[1]->isHidden());
    EXPECT_EQ(f.SpanUserShape[1]->Rows(), 4);  // three points
    EXPECT_EQ(f.SpanUserShape[1]->TextMatrix(1, 1), "0");
    EXPECT_EQ(f.SpanUserShape[1]->TextMatrix(1, 2), "0");
    EXPECT_EQ(f.SpanUserShape[1]->TextMatrix(3, 0), " 3");
    EXPECT_EQ(f.SpanUserShape[1]->TextMatrix(0, 1), "x co-ord");
    EXPECT_EQ(f.abutangtext1[1]->value(), kUserShapeAngle);
    EXPECT_EQ(f.abutangtext2[1]->value(), kUserShapeAngle);
    EXPECT_EQ(f.pending_change_kind, 1);

    // Back to segmental with the box clear: computed angles again (8000 / 2000).
    f.angabutcheck1[1]->setChecked(false);
    f.SpanShape[1]->setCurrentText(kSegmentalShape);
    shown(segmental_only, true);
    shown(user_only, false);
    EXPECT_TRUE(f.angabutcheck1[1]->isChecked());
    const double angle = *automatic_springing_angle(8000, 2000);
    EXPECT_EQ(f.abutangtext1[1]->value(), angle);
    EXPECT_EQ(f.abutangtext2[1]->value(), angle);
    EXPECT_FALSE(f.abutangtext1[1]->fieldEnabled());
}

TEST(GeometryPages, AutomaticAngleFollowsTheBoxAndItsOwnSpan)
{
    OpenedDialog d(template_text());
    Properties_form& f = *d.form;
    EXPECT_TRUE(f.angabutcheck1[1]->isChecked());
    EXPECT_EQ(f.abutangtext1[1]->value(), 0.644);
    EXPECT_FALSE(f.abutangtext2[1]->fieldEnabled());
    f.angabutcheck1[1]->setChecked(false);
    EXPECT_TRUE(f.abutangtext1[1]->fieldEnabled());
    EXPECT_EQ(f.abutangtext2[1]->value(), 0.644);

    // The rule reads the span it computes even while another span's page is current.
    f.Spanspan[2]->setValue(8000);
    f.SpanRise[2]->setValue(2000);
    f.current_span = 1;
    f.angabutcheck1[2]->setChecked(true);
    f.angabutcheck1_Click(2);
    EXPECT_EQ(f.abutangtext1[2]->value(), *automatic_springing_angle(8000, 2000));
}

// Rows of the rings grid follow the ring count and keep the rings that remain; the points grid
// follows the point count.
TEST(GeometryPages, RingAndPointRowsFollowTheirLists)
{
    OpenedDialog d(fixture_text("two_span.tvx"));
    Properties_form& f = *d.form;
    FlexGrid* rings = f.SpanRings[2];
    rings->setTextMatrix(2, 1, "36");
    struct Step {
        int count;
        std::vector<std::string> ring_3_cells;
    };
    f.SpanNrings[2]->setCurrentIndex(2);
    f.SpanNrings_Click(2);
    rings->setTextMatrix(3, 1, "30");
    rings->setTextMatrix(3, 2, "100");
    for (const Step& step : {Step{2, {}}, Step{3, {" 3", "", ""}}}) {
        SCOPED_TRACE(step.count);
        f.SpanNrings[2]->setCurrentIndex(step.count - 1);
        f.SpanNrings_Click(2);
        EXPECT_EQ(rings->Rows(), step.count + 1);
        EXPECT_EQ(rings->TextMatrix(1, 1), "40");
        EXPECT_EQ(rings->TextMatrix(2, 0), " 2");
        EXPECT_EQ(rings->TextMatrix(2, 1), "36");
        if (!step.ring_3_cells.empty()) {
            for (int c = 0; c < 3; ++c) EXPECT_EQ(rings->TextMatrix(3, c), step.ring_3_cells[c]);
        }
    }
    EXPECT_EQ(f.current_span, 2);

    FlexGrid* points = f.SpanUserShape[1];
    for (int count : {7, 3, 20}) {
        SCOPED_TRACE(count);
        f.SpanNpoints[1]->setCurrentIndex(count - kEditorMinShapePoints);
        f.SpanNpoints_Click(1);
        EXPECT_EQ(points->Rows(), count + 1);
        EXPECT_EQ(points->TextMatrix(count, 0), " " + std::to_string(count));
    }
}

TEST(GeometryPages, PageSwitchShowsTheFrameAndStoresAPendingCellValue)
{
    OpenedDialog d(fixture_text("two_span.tvx"));
    Properties_form& f = *d.form;
    EXPECT_EQ(captions(*f.Geometry_tab),
              (std::vector<std::string>{"Global", "Abut 1", "Span 1", "Pier 1", "Span 2", "Abut 2"}));
    f.Geometry_tab->setTab(tab_named(*f.Geometry_tab, "Span 2"));
    EXPECT_EQ(f.current_span, 2);
    EXPECT_FALSE(f.geometry_frames->isHidden());
    EXPECT_EQ(f.geometry_frames->currentWidget(), f.SpanDetails[2]);
    EXPECT_EQ(f.SpanRings[2]->TextMatrix(0, 1), "No. of units");

    type_into_cell(f, f.SpanRings[2], 2, 2, 250);
    f.Geometry_tab->setTab(0);
    EXPECT_EQ(f.SpanRings[2]->TextMatrix(2, 2), "250");
    EXPECT_TRUE(f.geometry_frames->isHidden());

    // A pending 0 is not stored.
    f.Geometry_tab->setTab(tab_named(*f.Geometry_tab, "Span 2"));
    type_into_cell(f, f.SpanRings[2], 1, 2, 0);
    f.Geometry_tab->setTab(tab_named(*f.Geometry_tab, "Pier 1"));
    EXPECT_EQ(f.SpanRings[2]->TextMatrix(1, 2), "215");
    EXPECT_EQ(f.geometry_frames->currentWidget(), f.PierDetails[1]);
    f.Geometry_tab->setTab(tab_named(*f.Geometry_tab, "Abut 2"));
    EXPECT_EQ(f.geometry_frames->currentWidget(), f.PierDetails[3]);
    EXPECT_EQ(f.current_abutment, 2);

    // Rebuilding the pages while a frame is shown keeps every frame alive.
    f.Geometry_tab->setTab(tab_named(*f.Geometry_tab, "Span 2"));
    f.GlSpans->setCurrentIndex(0);
    f.GlSpans_Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(captions(*f.Geometry_tab),
              (std::vector<std::string>{"Global", "Abut 1", "Span 1", "Abut 2"}));
    f.Geometry_tab->setTab(2);
    EXPECT_EQ(f.geometry_frames->currentWidget(), f.SpanDetails[1]);
    f.Geometry_tab->setTab(3);
    EXPECT_EQ(f.geometry_frames->currentWidget(), f.PierDetails[2]);
}

// Unticking an end abutment is a global change: with advanced properties it asks, and No puts
// the box back without asking again; Yes rebuilds the pages.
TEST(GeometryPages, EndAbutmentBoxAsksWhenAdvancedPropertiesExist)
{
    OpenedDialog d(fixture_text("two_span.tvx"));
    Properties_form& f = *d.form;
    d.tables.block_override_flags.set(2, 3, 1);
    d.messages.answers = {MessageAnswer::no};
    f.GlEndblock2->click();
    ASSERT_EQ(d.messages.shown.size(), 1u);
    EXPECT_EQ(d.messages.shown[0].text.rfind("You have advanced properties in this file.\r", 0), 0u);
    EXPECT_EQ(d.messages.shown[0].buttons, MessageButtons::yes_no);
    EXPECT_TRUE(f.GlEndblock2->isChecked());
    EXPECT_EQ(f.advanced_check_outcome, 2);
    EXPECT_EQ(captions(*f.Geometry_tab).back(), "Abut 2");

    d.messages.answers = {MessageAnswer::yes};
    f.GlEndblock2->click();
    EXPECT_EQ(d.messages.shown.size(), 2u);
    EXPECT_FALSE(f.GlEndblock2->isChecked());
    EXPECT_EQ(captions(*f.Geometry_tab).back(), "Span 2");

    // Without advanced properties nothing is asked.
    d.tables.block_override_flags = {};
    f.GlEndblock1->click();
    EXPECT_EQ(d.messages.shown.size(), 2u);
    EXPECT_EQ(captions(*f.Geometry_tab),
              (std::vector<std::string>{"Global", "Span 1", "Pier 1", "Span 2"}));
}

// Coming to the number of spans from another control is a global change: No sends the focus to
// Cancel.
TEST(GeometryPages, NumberOfSpansAsksOnArrivalWithAdvancedProperties)
{
    OpenedDialog d(fixture_text("two_span.tvx"));
    Properties_form& f = *d.form;
    d.tables.block_override_flags.set(2, 3, 1);
    f.show();
    QApplication::setActiveWindow(&f);
    f.GlBridgeWidth->txtValue()->setFocus();
    ASSERT_TRUE(f.GlBridgeWidth->txtValue()->hasFocus());
    d.messages.answers = {MessageAnswer::no};
    f.GlSpans->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(d.messages.shown.size(), 1u);
    EXPECT_EQ(d.messages.shown[0].buttons, MessageButtons::yes_no);
    EXPECT_TRUE(f.quit_button->hasFocus());
}

// Regression: No to the warning stopped only the keyboard; the click that brought the focus to
// the list still opened it and the new count went through, pages and all.
TEST(GeometryPages, NoToTheSpansWarningStopsTheClickThatAsked)
{
    OpenedDialog d(fixture_text("editor_full.tvx"));
    Properties_form& f = *d.form;
    f.show();
    QApplication::setActiveWindow(&f);
    const std::vector<std::string> pages = captions(*f.Geometry_tab);
    f.GlBridgeWidth->txtValue()->setFocus();
    d.messages.answers = {MessageAnswer::no};
    QTest::mouseClick(f.GlSpans, Qt::LeftButton);
    ASSERT_EQ(d.messages.shown.size(), 1u);
    EXPECT_FALSE(f.GlSpans->view()->isVisible());
    EXPECT_TRUE(f.quit_button->hasFocus());
    EXPECT_EQ(f.span_count(), 2);
    EXPECT_EQ(captions(*f.Geometry_tab), pages);
    f.GlSpans->hidePopup();
    QApplication::processEvents();  // the refusal lasts only for the events then pending

    // Yes lets the same click open the list.
    f.GlBridgeWidth->txtValue()->setFocus();
    d.messages.answers = {MessageAnswer::yes};
    QTest::mouseClick(f.GlSpans, Qt::LeftButton);
    EXPECT_EQ(d.messages.shown.size(), 2u);
    EXPECT_TRUE(f.GlSpans->view()->isVisible());
    f.GlSpans->hidePopup();
}

// Regression: the ring lists started on "1", so a span added by the number of spans had an empty
// ring table and OK refused it; a new span gets one ring of 40 blocks, 215 mm.
TEST(GeometryPages, NewSpanGetsTheDefaultRing)
{
    OpenedDialog d(template_text());
    Properties_form& f = *d.form;
    f.GlSpans->setCurrentIndex(1);
    f.GlSpans_Click();
    FlexGrid* rings = f.SpanRings[2];
    ASSERT_EQ(rings->Rows(), 2);
    EXPECT_EQ(rings->TextMatrix(1, 1), "40");
    EXPECT_EQ(rings->TextMatrix(1, 2), "215");
    EXPECT_EQ(f.SpanNrings[2]->currentText(), "1");
    f.Save_and_exit_button_Click();
    EXPECT_TRUE(d.messages.shown.empty());
    EXPECT_TRUE(f.closed);
    const std::string written = d.working_text();
    const std::size_t span_2 = written.find("SPANDATA_2");
    ASSERT_NE(span_2, std::string::npos);
    EXPECT_EQ(written.substr(written.find_first_of('5', span_2), 6), "5000,1");
    EXPECT_NE(written.find(",40,215,", span_2), std::string::npos);
}

// Regression: Cancel in an OK warning read the working copy back but kept the pages of the
// edited number of spans.
TEST(GeometryPages, CancelInTheOkWarningRestoresThePagesToo)
{
    OpenedDialog d(fixture_text("editor_full.tvx"));
    Properties_form& f = *d.form;
    const std::vector<std::string> pages = captions(*f.Geometry_tab);
    f.GlSpans->setCurrentIndex(2);
    f.GlSpans_Click();
    ASSERT_NE(captions(*f.Geometry_tab), pages);
    f.pending_change_kind = 1;
    d.messages.answers = {MessageAnswer::cancel};
    f.Save_and_exit_button_Click();
    ASSERT_EQ(d.messages.shown.size(), 1u);
    EXPECT_EQ(d.messages.shown[0].buttons, MessageButtons::ok_cancel);
    EXPECT_FALSE(f.closed);
    EXPECT_EQ(f.span_count(), 2);
    EXPECT_EQ(captions(*f.Geometry_tab), pages);
}

// Leaving a support's fields: a block count below 2 keeps the focus with a message, a base
// thinner than the top is raised silently; moving to Cancel checks nothing.
TEST(GeometryPages, SupportFieldsCheckedOnLeaving)
{
    OpenedDialog d(fixture_text("two_span.tvx"));
    Properties_form& f = *d.form;
    QWidget* elsewhere = f.Pier_height[1]->txtValue();

    f.Pier_no_of_blocks[1]->setValue(1);
    EXPECT_FALSE(f.validator->focus_moving(f.Pier_no_of_blocks[1]->txtValue(), elsewhere));
    ASSERT_EQ(d.messages.shown.size(), 1u);
    EXPECT_EQ(d.messages.shown[0].text, "Must have at least 2 blocks in the pier!");
    EXPECT_EQ(d.messages.shown[0].title, "TAVO");
    EXPECT_TRUE(f.validator->focus_moving(f.Pier_no_of_blocks[1]->txtValue(), f.quit_button));
    EXPECT_EQ(d.messages.shown.size(), 1u);
    f.Pier_no_of_blocks[1]->setValue(2);
    EXPECT_TRUE(f.validator->focus_moving(f.Pier_no_of_blocks[1]->txtValue(), elsewhere));

    f.Pier_thick_top[1]->setValue(800);
    f.Pier_thick_base[1]->setValue(600);
    EXPECT_TRUE(f.validator->focus_moving(f.Pier_thick_base[1]->txtValue(), elsewhere));
    EXPECT_EQ(f.Pier_thick_base[1]->value(), 800);
    f.Pier_thick_top[1]->setValue(900);
    EXPECT_TRUE(f.validator->focus_moving(f.Pier_thick_top[1]->txtValue(), elsewhere));
    EXPECT_EQ(f.Pier_thick_base[1]->value(), 800);
    EXPECT_EQ(d.messages.shown.size(), 1u);
}

// Each control's edit marks the pending change the advanced warnings read on OK.
TEST(GeometryPages, EditsMarkTheirChangeKind)
{
    OpenedDialog d(fixture_text("two_span.tvx"));
    Properties_form& f = *d.form;
    EXPECT_EQ(f.pending_change_kind, 0);
    struct Row {
        const char* edit;
        std::int16_t before;
        std::function<void()> act;
        std::int16_t after;
    };
    const std::vector<Row> rows{
        {"bridge width from 0", 0, [&] { f.GlBridgeWidth->setValue(3000); }, 4},
        {"bridge width from 8", 8, [&] { f.GlBridgeWidth->setValue(3100); }, 12},
        {"bridge width from 3", 3, [&] { f.GlBridgeWidth->setValue(3200); }, 3},
        {"pier height from 16", 16, [&] { f.Pier_height[1]->setValue(3000); }, 20},
        {"pier blocks", 12, [&] { f.Pier_no_of_blocks[1]->setValue(9); }, 1},
        {"span length", 4, [&] { f.Spanspan[1]->setValue(7000); }, 3},
        {"span length after a structural change", 1, [&] { f.Spanspan[1]->setValue(7100); }, 1},
        {"typed angle", 0,
         [&] {
             f.angabutcheck1[2]->setChecked(false);
             f.pending_change_kind = 0;
             f.abutangtext1[2]->setValue(0.5);
         },
         3},
        {"leaving an unchanged rise", 12, [&] { lose_focus(f.SpanRise[1]->txtValue()); }, 3},
        {"another window activated over the rise field", 0,
         [&] { lose_focus(f.SpanRise[1]->txtValue(), Qt::ActiveWindowFocusReason); }, 0},
        {"leaving the rings grid", 3, [&] { lose_focus(f.SpanRings[1]); }, 1},
        {"ring count", 0, [&] { f.SpanNrings_Click(1); }, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.edit);
        f.pending_change_kind = row.before;
        row.act();
        EXPECT_EQ(f.pending_change_kind, row.after);
    }
    // Leaving the span field recomputed the ticked angles of span 1 from 7100 / 2000.
    EXPECT_EQ(f.abutangtext1[1]->value(), *automatic_springing_angle(7100, 2000));
}

// An emptied span field is refused when left (its 0 lies below the minimum 1), and the angle
// rule its loss of focus runs gives no angle that is not a number.
TEST(GeometryPages, EmptiedSpanFieldIsRefusedWhenLeft)
{
    OpenedDialog d(template_text());
    Properties_form& f = *d.form;
    f.Spanspan[1]->txtValue()->setText(QString());
    EXPECT_EQ(f.Spanspan[1]->value(), 0);
    EXPECT_FALSE(f.validator->focus_moving(f.Spanspan[1]->txtValue(), f.SpanRise[1]->txtValue()));
    ASSERT_EQ(d.messages.shown.size(), 1u);
    EXPECT_EQ(d.messages.shown[0].text,
              "Span: An empty value is not allowed here: enter a value from 1 to 100000.");
    lose_focus(f.Spanspan[1]->txtValue());
    EXPECT_TRUE(std::isfinite(f.abutangtext1[1]->value()));
}

struct RefusedOk {
    const char* name;
    std::function<void(Properties_form&)> edit;
    std::vector<MessageAnswer> answers;
    std::string message;
    int span;
    int kind;  // 3 rings grid, 1 or 2 points grid
    int row;
    int column;
};

// OK on a geometry that cannot be built: the message, the cursor on the cell, the dialog open
// and the working copy as it was.
TEST(GeometryValidationOnOk, RefusesWithTheCursorOnTheCell)
{
    const std::vector<RefusedOk> cases{
        {"empty ring cell",
         [](Properties_form& f) {
             f.SpanNrings[2]->setCurrentIndex(2);
             f.SpanNrings_Click(2);
         },
         {},
         "Value not entered in ring table for:\rSpan number 2, ring number 3.",
         2, 3, 3, 1},
        {"zero thickness",
         [](Properties_form& f) { f.SpanRings[1]->setTextMatrix(1, 2, "0"); },
         {},
         "Value in ring table for span number 1, ring number 1 \ris not greater than zero",
         1, 3, 1, 2},
        {"points not increasing",
         [](Properties_form& f) {
             f.SpanShape[2]->setCurrentText(kUserDefinedShape);
             f.SpanUserShape[2]->setTextMatrix(2, 1, "2000");
             f.SpanUserShape[2]->setTextMatrix(2, 2, "1000");
             f.SpanUserShape[2]->setTextMatrix(3, 1, "2000");
             f.SpanUserShape[2]->setTextMatrix(3, 2, "0");
         },
         {},
         "x co-ord value for span number 2, point number 3 \ris not greater than value for point "
         "number 2.",
         2, 1, 3, 1},
        {"too many blocks in a ring",
         [](Properties_form& f) { f.SpanRings[1]->setTextMatrix(1, 1, "150"); },
         {},
         "The number of bricks/blocks you have specified exceeds program limits",
         1, 3, 1, 1},
        {"pier of one block, left by a click on OK",
         [](Properties_form& f) { f.Pier_no_of_blocks[1]->setValue(1); },
         {},
         "Must have at least 2 blocks in the pier!",
         0, 0, 0, 0},
        {"pier too narrow, answered No",
         [](Properties_form& f) { f.Pier_thick_top[1]->setValue(100); },
         // OK first warns that the block weights may change (the file overrides some).
         {MessageAnswer::ok, MessageAnswer::no},
         "Pier thickness for pier number 1 is not large enough to carry both rings.\rDo you want "
         "to continue anyway?",
         0, 0, 0, 0},
    };
    for (const RefusedOk& c : cases) {
        SCOPED_TRACE(c.name);
        OpenedDialog d(fixture_text("two_span.tvx"));
        Properties_form& f = *d.form;
        f.setWindowTitle("Properties - Geometry");
        const std::string before = d.working_text();
        c.edit(f);
        d.messages.answers = {c.answers.begin(), c.answers.end()};
        f.Save_and_exit_button_Click();
        EXPECT_FALSE(f.closed);
        EXPECT_EQ(f.validation_failed, 1);
        EXPECT_EQ(d.working_text(), before);
        EXPECT_EQ(d.host.dirty, 0);
        ASSERT_FALSE(d.messages.shown.empty());
        EXPECT_EQ(d.messages.shown.back().text, c.message);
        EXPECT_EQ(d.messages.shown.back().title, "TAVO");
        if (c.span == 0) continue;
        EXPECT_EQ(f.Geometry_tab->Tab(), span_tab_index(c.span, true));
        FlexGrid* grid = c.kind == 3 ? f.SpanRings[c.span] : f.SpanUserShape[c.span];
        QuilpField* editor = c.kind == 3 ? f.msfltext3[c.span] : f.msfltext2[c.span];
        EXPECT_EQ(grid->Row(), c.row);
        EXPECT_EQ(grid->Col(), c.column);
        EXPECT_EQ(f.current_cell_grid, grid);
        EXPECT_FALSE(editor->isHidden());
    }
}

// A user-defined span the writer cannot build: message 8, the cursor on the x cell of point 2,
// nothing replaced.
TEST(GeometryValidationOnOk, UnbuildableUserSpanGoesToItsFirstEditablePoint)
{
    // With its per-span file, which the analysis's reading of the working copy needs.
    OpenedDialog d(fixture_text("user_span.tvx"), kFixtures / "user_span.tvx");
    Properties_form& f = *d.form;
    f.setWindowTitle("Properties - Geometry");
    const std::string before = d.working_text();
    f.SpanUserShape[1]->setTextMatrix(2, 2, "0");  // two neighbouring highest points
    f.Save_and_exit_button_Click();
    EXPECT_FALSE(f.closed);
    EXPECT_EQ(d.working_text(), before);
    ASSERT_FALSE(d.messages.shown.empty());  // the fit's own error comes first
    EXPECT_EQ(d.messages.shown.back().text, unbuildable_span_message(1));
    EXPECT_EQ(f.Geometry_tab->Tab(), span_tab_index(1, f.GlEndblock1->isChecked()));
    EXPECT_EQ(f.SpanUserShape[1]->Row(), 2);
    EXPECT_EQ(f.SpanUserShape[1]->Col(), 1);
    EXPECT_EQ(f.current_cell_grid, f.SpanUserShape[1]);
    EXPECT_FALSE(f.msfltext2[1]->isHidden());

    // The origin row never takes the editor.
    f.SpanUserShape[1]->setCurrent(1, 2);
    EXPECT_TRUE(f.msfltext2[1]->isHidden());
    EXPECT_EQ(f.SpanUserShape[1]->TextMatrix(1, 2), "0");
}

// The pier check on two spans of 5000 / 1250 with one 215 mm ring: 343 mm is too narrow, 344 mm
// carries both springings; a base below the top is raised on OK and the write goes on.
TEST(GeometryValidationOnOk, PierWidthLimitAndBaseReset)
{
    std::string text = template_text();
    OpenedDialog d(text);
    Properties_form& f = *d.form;
    f.GlSpans->setCurrentIndex(1);
    f.GlSpans_Click();
    for (int s = 1; s <= 2; ++s) {
        f.Spanspan[s]->setValue(5000);
        f.SpanRise[s]->setValue(1250);
        f.SpanRings[s]->setTextMatrix(1, 1, "40");
        f.SpanRings[s]->setTextMatrix(1, 2, "215");
        f.angabutcheck1[s]->setChecked(true);
        f.angabutcheck1_Click(s);
    }
    f.Pier_thick_top[1]->setValue(343);
    d.messages.answers = {MessageAnswer::no};
    f.Save_and_exit_button_Click();
    EXPECT_FALSE(f.closed);
    ASSERT_EQ(d.messages.shown.size(), 1u);
    EXPECT_EQ(d.messages.shown[0].buttons, MessageButtons::yes_no);

    f.Pier_thick_base[1]->setValue(300);
    f.Pier_thick_top[1]->setValue(344);
    f.Save_and_exit_button_Click();
    ASSERT_EQ(d.messages.shown.size(), 2u);
    EXPECT_EQ(d.messages.shown[1].text, "Pier/abutment thickness at base reset to equal thickness at top.");
    EXPECT_EQ(f.Pier_thick_base[1]->value(), 344);
    EXPECT_TRUE(f.closed);
    EXPECT_NE(d.working_text().find("PIERDATA_1\r\n"), std::string::npos);
}

// Cancel and the close box leave without running any check.
TEST(GeometryValidationOnOk, CancelAndCloseBoxRunNoCheck)
{
    for (bool close_box : {false, true}) {
        SCOPED_TRACE(close_box);
        OpenedDialog d(fixture_text("two_span.tvx"));
        Properties_form& f = *d.form;
        const std::string before = d.working_text();
        f.SpanRings[1]->setTextMatrix(1, 2, "");
        f.Pier_no_of_blocks[1]->setValue(1);
        if (close_box) {
            f.show();
            f.close();
        } else {
            f.quit_button_Click();
        }
        EXPECT_TRUE(f.closed);
        EXPECT_TRUE(d.messages.shown.empty());
        EXPECT_EQ(d.working_text(), before);
    }
}

// Load factors of every case as the runner prints them.
std::vector<double> load_factors(const fs::path& project)
{
    return runner_load_factors(project.string(), (project.parent_path() / "factors.out").string());
}

// Span length and ring thickness edited through the page's controls reach the working copy, and
// the runner reads the result and finds another load factor.
TEST(GeometryPagesEndToEnd, EditedSpanIsAnalysed)
{
    OpenedDialog d(file_text(kExampleFolder / "single_span.tvx"), kExampleFolder / "single_span.tvx");
    Properties_form& f = *d.form;
    const std::vector<double> before = load_factors(d.working_copy());
    ASSERT_FALSE(before.empty());

    f.setWindowTitle("Properties - Geometry");
    f.Geometry_tab->setTab(tab_named(*f.Geometry_tab, "Span 1"));
    f.Spanspan[1]->txtValue()->setText(QStringLiteral("6000"));
    lose_focus(f.Spanspan[1]->txtValue());
    type_into_cell(f, f.SpanRings[1], 1, 2, 300);
    f.Geometry_tab->setTab(0);
    f.Save_and_exit_button_Click();
    ASSERT_TRUE(f.closed) << (d.messages.shown.empty() ? "" : d.messages.shown.back().text);

    const std::string written = d.working_text();
    EXPECT_NE(written.find("SPANDATA_1\r\n6000,1250,1,998,998,"), std::string::npos) << written;
    EXPECT_NE(written.find(",40,300,"), std::string::npos) << written;
    const std::vector<double> after = load_factors(d.working_copy());
    ASSERT_EQ(after.size(), before.size());
    EXPECT_GT(std::fabs(after[0] - before[0]), 1e-3 * before[0]);
}

// Regression: a ring of 3 blocks over a ring of 5 blocks 105 mm thick, each outer block's inner
// face passing below the whole ring beneath, was written and analysed; OK refuses it in the
// analysis's words and leaves the working copy as it was.
TEST(GeometryPages, OkRefusesARingWhoseBlocksPassThroughTheRingBeneath)
{
    OpenedDialog d(fixture_text("rings/few_blocks_over_thin_ring.tvx"));
    ASSERT_TRUE(d.filled);
    const std::string before = d.working_text();
    d.form->Save_and_exit_button_Click();
    EXPECT_FALSE(d.form->closed);
    ASSERT_EQ(d.messages.shown.size(), 1u);
    EXPECT_NE(d.messages.shown[0].text.find(
                  "SPANDATA span 1, ring 2, block 1 of 3: its inner face passes "
                  "below the whole of ring 1"),
              std::string::npos)
        << d.messages.shown[0].text;
    EXPECT_EQ(d.working_text(), before);
}

}  // namespace
}  // namespace tavo::testing

namespace tavo::testing {
namespace {

// The glue and change records OK writes, one line each.
std::string block_records(const std::string& written)
{
    const std::size_t from = written.find("GLUE_BLOCK_DETAILS");
    const std::size_t to = written.find("VEHICLES");
    return written.substr(from, to - from);
}

// Regression: the block grids keep the rows of the bridge they were built for, and OK wrote
// the records of blocks the edited bridge had lost under their old numbers. Pier 1 cut from 12
// blocks to 2 put its blocks 3 to 12, glued fast, on span 2's first ten voussoirs (case 2 2.1507
// became 2.1519) and its changed weight on another; one ring fewer in span 2 left the outer
// ring's records, which the analysis refuses, so OK refused the edit. Records of lost blocks
// are left out; every other block keeps its records under its new numbers.
TEST(GeometryPages, OkLeavesOutTheRecordsOfBlocksTheBridgeLost)
{
    std::string glued_pier;
    for (int b = 1; b <= 12; ++b) glued_pier += "2,1," + std::to_string(b) + ",1,1,1\r\n";
    const std::string text =
        replaced(replaced(fixture_text("two_span.tvx"), "GLUE_BLOCK_DETAILS\r\n",
                          "GLUE_BLOCK_DETAILS\r\n" + glued_pier),
                 "CHANGES_IN_ADV_CHARS\r\n", "CHANGES_IN_ADV_CHARS\r\n2,1,10,9,n,n\r\n");
    const struct {
        const char* edit;
        std::function<void(Properties_form&)> change;
        std::string records;
    } rows[] = {
        // The pier keeps blocks 1 and 2; span 2's blocks move down by ten.
        {"pier 1 of 2 blocks", [](Properties_form& f) { f.Pier_no_of_blocks[1]->setValue(2); },
         "GLUE_BLOCK_DETAILS\r\n1,1,5,1,0,0\r\n2,1,1,1,1,1\r\n2,1,2,1,1,1\r\n2,1,10,1,1,1\r\n"
         "2,2,4,0,1,1\r\n3,1,2,0,0,1\r\nEND_OF_GLUE_BLOCK_DETAILS\r\nCHANGES_IN_ADV_CHARS\r\n"
         "1,1,3,n,12,n\r\n2,1,5,5.5,n,n\r\nEND_CHANGES_IN_ADV_CHARS\r\n"},
        {"span 2 of one ring",
         [](Properties_form& f) {
             f.SpanNrings[2]->setCurrentIndex(0);
             f.SpanNrings_Click(2);
         },
         "GLUE_BLOCK_DETAILS\r\n1,1,5,1,0,0\r\n" + glued_pier +
             "2,1,20,1,1,1\r\n3,1,2,0,0,1\r\nEND_OF_GLUE_BLOCK_DETAILS\r\n"
             "CHANGES_IN_ADV_CHARS\r\n1,1,3,n,12,n\r\n2,1,10,9,n,n\r\n2,1,15,5.5,n,n\r\n"
             "END_CHANGES_IN_ADV_CHARS\r\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.edit);
        OpenedDialog d(text);
        ASSERT_TRUE(d.filled);
        d.form->setWindowTitle("Properties - Geometry");
        row.change(*d.form);
        d.form->Save_and_exit_button_Click();
        ASSERT_TRUE(d.form->closed)
            << (d.messages.shown.empty() ? "" : d.messages.shown.back().text);
        EXPECT_EQ(block_records(d.working_text()), row.records);
    }
}

}  // namespace
}  // namespace tavo::testing
