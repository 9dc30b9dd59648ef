// The new-bridge wizard over the real dialog: the page walk, its captions and enabled pages, the
// Back refusal on an incomplete first load case, and Finish.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "editor/properties_launchers.h"
#include "editor_fixture.h"

namespace tavo::testing {
namespace {

std::string shown_set(const Properties_form& f)
{
    if (!f.Geometry_tab->isHidden()) return "G";
    if (!f.Materials_tab->isHidden()) return "M";
    if (!f.loading_cases_tab->isHidden()) return "L";
    return "?";
}

// The visible set and its current page, its pages ("+" enabled, "." disabled), and whether
// "< Back" and "Next >" are enabled: "G1 .+.... BN".
std::string where(const Properties_form& f)
{
    const TabSet* set = !f.Geometry_tab->isHidden()    ? f.Geometry_tab
                        : !f.Materials_tab->isHidden() ? f.Materials_tab
                                                       : f.loading_cases_tab;
    std::string pages;
    for (int i = 0; i < set->Tabs(); ++i) pages += set->TabEnabled(i) ? '+' : '.';
    return shown_set(f) + std::to_string(set->Tab()) + " " + pages + " " +
           (f.Back_button->isEnabled() ? "B" : "-") + (f.Forward_button->isEnabled() ? "N" : "-");
}

int step(const Properties_form& f) { return wizard_step_of_caption(f.windowTitle().toStdString()); }

TEST(NewBridgeWizard, WalksEveryPageAndBackAgain)
{
    OpenedDialog d(file_text(kExampleFolder / "two_span.tvx"), {}, false);
    Properties_form& f = *d.form;
    ASSERT_TRUE(fill_properties_form(f));
    ASSERT_TRUE(prepare_new_bridge_wizard(f));
    const int geometry_pages = f.Geometry_tab->Tabs();
    ASSERT_EQ(geometry_pages, 6);  // Global, Abut 1, Span 1, Pier 1, Span 2, Abut 2
    EXPECT_EQ(f.windowTitle().toStdString(), "New bridge wizard - Step 1 - Geometry");
    EXPECT_EQ(f.Save_and_exit_button->text().toStdString(), "Finish");
    EXPECT_EQ(where(f), "G0 +..... -N");

    std::vector<std::string> walk{where(f)};
    for (int i = 1; i < 10; ++i) {
        f.Forward_button_Click();
        EXPECT_EQ(step(f), i + 1);
        walk.push_back(where(f));
    }
    const std::vector<std::string> expected{
        "G0 +..... -N", "G1 .+.... BN", "G2 ..+... BN", "G3 ...+.. BN", "G4 ....+. BN",
        "G5 .....+ BN", "M0 +. BN",     "M1 .+ BN",     "L0 +. BN",     "L1 .+ B-"};
    EXPECT_EQ(walk, expected);
    EXPECT_EQ(f.windowTitle().toStdString(), "New bridge wizard - Step 10 - Loading Cases");
    f.Forward_button_Click();  // Next is disabled on the last case: nothing happens
    EXPECT_EQ(step(f), 10);
    EXPECT_FALSE(f.View_vehicle_lib->isHidden());
    EXPECT_FALSE(f.Add_loadcase->isEnabled());

    for (int i = 9; i >= 1; --i) {
        f.Back_button_Click();
        EXPECT_EQ(step(f), i);
        // Back from the first materials page shows the last geometry page, still enabled.
        if (i == 6) EXPECT_EQ(where(f), "G5 .....+ BN");
    }
    EXPECT_EQ(where(f), "G0 +..... -N");
    EXPECT_TRUE(d.messages.shown.empty());
}

TEST(NewBridgeWizard, BackFromTheFirstCaseNeedsItsVehicles)
{
    OpenedDialog d(template_text(), {}, false);
    Properties_form& f = *d.form;
    ASSERT_TRUE(prepare_new_bridge_wizard(f));
    while (shown_set(f) != "L") f.Forward_button_Click();
    // One load case: Next is disabled on arrival.
    EXPECT_FALSE(f.Forward_button->isEnabled());
    EXPECT_EQ(f.Load_Vehicle_grid->TextMatrix(1, 1), "1kN Single Axle");
    f.Load_Vehicle_grid->setTextMatrix(1, 2, "");
    const int at = step(f);
    f.Back_button_Click();
    EXPECT_EQ(shown_set(f), "L");
    EXPECT_EQ(step(f), at);
    ASSERT_EQ(d.messages.shown.size(), 1u);
    EXPECT_EQ(d.messages.shown[0].text, "Data missing from vehicle list");
    f.Load_Vehicle_grid->setTextMatrix(1, 2, "1500");
    f.Back_button_Click();
    EXPECT_EQ(shown_set(f), "M");
    EXPECT_EQ(step(f), at - 1);
    EXPECT_TRUE(f.Forward_button->isEnabled());
}

TEST(NewBridgeWizard, TwoDigitStepsAndFinish)
{
    OpenedDialog d(file_text(kExampleFolder / "two_span.tvx"), {}, false);
    Properties_form& f = *d.form;
    ASSERT_TRUE(fill_properties_form(f));
    ASSERT_TRUE(prepare_new_bridge_wizard(f));
    // Twelve load cases: the walk reaches steps beyond 9 and reads them back.
    d.tables.load_case_table.editor_load_case_count = 12;
    for (int c = 3; c <= 12; ++c) d.tables.load_case_table.cases[static_cast<std::size_t>(c)] = d.tables.load_case_table.cases[1];
    for (int t = 3; t <= 12; ++t) f.append_load_case_tab();
    for (int i = 1; i < 19; ++i) f.Forward_button_Click();
    EXPECT_EQ(f.windowTitle().toStdString(), "New bridge wizard - Step 19 - Loading Cases");
    EXPECT_EQ(f.loading_cases_tab->Tab(), 10);
    f.Forward_button_Click();
    EXPECT_EQ(f.windowTitle().toStdString(), "New bridge wizard - Step 20 - Loading Cases");
    EXPECT_FALSE(f.Forward_button->isEnabled());
    f.Back_button_Click();
    EXPECT_EQ(step(f), 19);
    EXPECT_TRUE(f.Forward_button->isEnabled());

    // Finish is OK: the cases are written, and afterwards the dialog has its normal buttons.
    f.Save_and_exit_button_Click();
    ASSERT_TRUE(f.closed) << f.last_write_failure;
    EXPECT_NE(d.working_text().find("LOADCASE_DATA\r\n12\r\n"), std::string::npos);
    restore_after_wizard(f);
    EXPECT_TRUE(f.Forward_button->isHidden());
    EXPECT_EQ(f.Save_and_exit_button->text().toStdString(), "OK");
    for (int i = 0; i < f.loading_cases_tab->Tabs(); ++i) EXPECT_TRUE(f.loading_cases_tab->TabEnabled(i));
}

// Regression: Finish refusing a value of the Global page showed that page under the caption of
// the step left ("Step 2"), and Next then skipped the span page. The step follows the page shown,
// from a later geometry page and from the materials pages alike.
TEST(NewBridgeWizard, AValueRefusedByFinishTakesTheWalkBackToItsPage)
{
    for (const int nexts : {1, 3}) {
        SCOPED_TRACE(nexts);
        OpenedDialog d(template_text(), {}, false);
        Properties_form& f = *d.form;
        ASSERT_TRUE(fill_properties_form(f));
        ASSERT_TRUE(prepare_new_bridge_wizard(f));
        f.show();
        for (int i = 0; i < nexts; ++i) f.Forward_button_Click();
        ASSERT_EQ(step(f), nexts + 1);
        f.GlBridgeWidth->setValue(0);
        f.Save_and_exit_button_Click();
        EXPECT_FALSE(f.closed);
        ASSERT_EQ(d.messages.shown.size(), 1u);
        EXPECT_EQ(f.windowTitle().toStdString(), "New bridge wizard - Step 1 - Geometry");
        EXPECT_EQ(where(f).substr(0, 2), "G0");
        EXPECT_TRUE(f.GlBridgeWidth->isVisible());
        EXPECT_TRUE(f.Geometry_tab->TabEnabled(0));
        EXPECT_FALSE(f.Geometry_tab->TabEnabled(1));
        EXPECT_FALSE(f.Back_button->isEnabled());
        f.GlBridgeWidth->setValue(5000);
        f.Forward_button_Click();
        EXPECT_EQ(f.windowTitle().toStdString(), "New bridge wizard - Step 2 - Geometry");
        EXPECT_EQ(where(f).substr(0, 2), "G1");
    }
}

// Regression: Enter pressed nothing in the wizard. It presses "Next >" while the walk can go on,
// and "Finish" once it cannot.
TEST(NewBridgeWizard, EnterPressesNextThenFinish)
{
    OpenedDialog d(template_text(), {}, false);
    Properties_form& f = *d.form;
    ASSERT_TRUE(fill_properties_form(f));
    ASSERT_TRUE(prepare_new_bridge_wizard(f));
    f.show();
    QApplication::setActiveWindow(&f);
    int steps = 0;
    while (f.Forward_button->isEnabled() && steps < 10) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        const int before = step(f);
        QTest::keyClick(focus, Qt::Key_Return);
        ASSERT_EQ(step(f), before + 1) << f.windowTitle().toStdString();
        ++steps;
    }
    EXPECT_GE(steps, 3);
    EXPECT_TRUE(f.Save_and_exit_button->isDefault());
    f.Save_and_exit_button->setFocus();
    QTest::keyClick(f.Save_and_exit_button, Qt::Key_Return);
    EXPECT_TRUE(f.closed);
}

}  // namespace
}  // namespace tavo::testing
