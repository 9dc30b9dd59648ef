// Loading-case pages: the tab switch's store and refusal, the add-load-case dialog, deleting
// cases, and what OK writes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include "editor/loadcase_form.h"
#include "editor/properties_launchers.h"
#include "editor/vehicle_form.h"
#include "editor_fixture.h"

namespace tavo::testing {
namespace {

// The two-span example opened on its loading cases: case 1 "Single axle" at 4000 mm, case 2
// "Tandem" at 2000 mm and "Single axle" at 12000 mm.
struct LoadingDialog {
    OpenedDialog d{file_text(kExampleFolder / "two_span.tvx"), {}, false};
    Properties_form& f = *d.form;
    // What the add dialog does when it opens; Cancel when empty.
    std::function<void(Loadcase_form&)> on_add;

    LoadingDialog()
    {
        EXPECT_TRUE(prepare_properties_launch(f, PropertiesLauncher::loading));
        f.show_sub_dialog = [this](QDialog& dialog) {
            auto* add = dynamic_cast<Loadcase_form*>(&dialog);
            if (add != nullptr && on_add) on_add(*add);
        };
    }
    std::string row(int r) const
    {
        return f.Load_Vehicle_grid->TextMatrix(r, 1) + "@" + f.Load_Vehicle_grid->TextMatrix(r, 2);
    }
    std::string captions() const
    {
        std::string out;
        for (int i = 0; i < f.loading_cases_tab->Tabs(); ++i)
            out += f.loading_cases_tab->TabCaption(i) + ";";
        return out;
    }
    std::string table_case(int c) const
    {
        const LoadCaseTable::Case& lc = d.tables.load_case_table.cases[static_cast<std::size_t>(c)];
        std::string out;
        for (int s = 1; s <= lc.vehicle_count; ++s) {
            const LoadCaseVehicle& v = lc.entries[static_cast<std::size_t>(s)];
            out += v.name + "@" + file_number_text(parse_number_text(v.position)) + ";";
        }
        return out;
    }
    void copies(int source, int k, double d_mm)
    {
        on_add = [=](Loadcase_form& add) {
            add.increment_loadcaseno_text->setValue(source);
            add.no_increments_text->setValue(k);
            add.Increment_Length->setValue(d_mm);
            add.Increment_Loadcase_button_Click();
        };
        f.Add_loadcase_Click();
    }
};

TEST(LoadingPages, TabSwitchStoresThePageLeftAndFillsTheNext)
{
    LoadingDialog l;
    EXPECT_EQ(l.row(1), "Single axle@4000");
    l.f.Load_Vehicle_grid->setTextMatrix(1, 2, "4500");
    l.f.loading_cases_tab->setTab(1);
    EXPECT_EQ(l.f.shown_load_case, 2);
    EXPECT_EQ(l.f.Load_Vehicle_grid->Rows(), 3);
    EXPECT_EQ(l.row(2), "Single axle@12000");
    EXPECT_EQ(l.table_case(1), "Single axle@4500;");

    // Three vehicles give four rows numbered 1 to 3; the new row is empty, so the switch is
    // refused, the tab goes back and the page keeps the case.
    l.f.no_of_vehicles->setCurrentIndex(2);
    EXPECT_EQ(l.f.Load_Vehicle_grid->Rows(), 4);
    EXPECT_EQ(l.f.Load_Vehicle_grid->TextMatrix(3, 0), "3");
    l.f.loading_cases_tab->setTab(0);
    EXPECT_EQ(l.f.loading_cases_tab->Tab(), 1);
    ASSERT_EQ(l.d.messages.shown.size(), 1u);
    EXPECT_EQ(l.d.messages.shown[0].text, "Data missing from vehicle list");
    EXPECT_EQ(l.row(1), "Tandem@2000");
    EXPECT_FALSE(l.f.reverting_load_case_tab);
}

// A click where the user's pointer lands: on the control lying over that point, if any.
void click_at(QWidget* widget, QPoint at)
{
    QWidget* child = widget->childAt(at);
    QWidget* target = child != nullptr ? child : widget;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(widget, at));
}

void click_cell(FlexGrid* grid, int row, int col)
{
    click_at(grid->viewport(), grid->visualRect(grid->model()->index(row, col)).center());
}

// Regression: the cases' pages share one grid and one position editor. A value typed on one
// page and left by a click on another tab stayed in the editor, which then showed it over the
// other case's cell; a click there (or Enter, or Tab on to it) wrote it into that case, and OK
// saved a vehicle nobody had moved (a factor of 3.13 became 6.06).
TEST(LoadingPages, APositionTypedOnOneCaseNeverReachesAnother)
{
    struct Row {
        const char* name;
        std::function<void(LoadingDialog&)> on_case_1;  // what the user does on case 1's page
    } rows[] = {
        {"nothing", [](LoadingDialog&) {}},
        {"a click", [](LoadingDialog& l) { click_cell(l.f.Load_Vehicle_grid, 1, 2); }},
        {"a click and Enter",
         [](LoadingDialog& l) {
             click_cell(l.f.Load_Vehicle_grid, 1, 2);
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
         }},
        {"Tab four times from the tab strip",
         [](LoadingDialog& l) {
             l.f.loading_cases_tab->bar()->setFocus(Qt::TabFocusReason);
             for (int k = 0; k < 4; ++k) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LoadingDialog l;
        Properties_form& f = l.f;
        f.show();
        QApplication::setActiveWindow(&f);
        QTabBar* bar = f.loading_cases_tab->bar();
        // Case 2, its last position cell (Enter goes nowhere there): 9000 typed and Enter.
        click_at(bar, bar->tabRect(1).center());
        ASSERT_EQ(f.shown_load_case, 2);
        click_cell(f.Load_Vehicle_grid, 2, 2);
        QLineEdit* box = f.msfltext_veh->txtValue();
        ASSERT_TRUE(box->hasFocus());
        QTest::keyClicks(box, "9000");
        QTest::keyClick(box, Qt::Key_Return);
        // Case 1 by its tab: its own position shows, and stays whatever is clicked.
        click_at(bar, bar->tabRect(0).center());
        ASSERT_EQ(f.shown_load_case, 1);
        EXPECT_TRUE(f.msfltext_veh->isHidden() || box->text() == "4000")
            << box->text().toStdString();
        row.on_case_1(l);
        EXPECT_EQ(l.row(1), "Single axle@4000");
        if (!f.msfltext_veh->isHidden()) {
            EXPECT_EQ(box->text(), "4000");
        }
        f.Save_and_exit_button_Click();
        ASSERT_TRUE(f.closed) << f.last_write_failure;
        const std::string text = l.d.working_text();
        EXPECT_NE(text.find("LOADCASE_1\r\n1\r\nSingle axle,4000\r\n"), std::string::npos) << text;
        // The page left keeps what was typed on it.
        EXPECT_NE(text.find("Tandem,2000\r\nSingle axle,9000\r\n"), std::string::npos) << text;
    }
}

TEST(LoadingPages, AddDialogMakesAnEmptyCaseOrIncrementedCopies)
{
    LoadingDialog l;
    // Two copies of case 1 moved by 300 mm, and then two copies of case 3 moved back 500 mm.
    l.copies(1, 2, 300);
    EXPECT_EQ(l.captions(), "LC 1;LC 2;LC 3;LC 4;");
    EXPECT_EQ(l.f.loading_cases_tab->Tab(), 3);
    EXPECT_EQ(l.row(1), "Single axle@4600");
    EXPECT_EQ(l.table_case(3), "Single axle@4300;");
    l.copies(3, 2, -500);
    EXPECT_EQ(l.table_case(5), "Single axle@3800;");
    EXPECT_EQ(l.table_case(6), "Single axle@3300;");
    EXPECT_EQ(l.d.tables.load_case_table.editor_load_case_count, 6);

    // A new empty case shows one empty row; leaving it unfilled is refused.
    l.on_add = [](Loadcase_form& add) { add.Loadcase_from_scratch_Click(); };
    l.f.Add_loadcase_Click();
    EXPECT_EQ(l.f.loading_cases_tab->Tab(), 6);
    EXPECT_EQ(l.f.Load_Vehicle_grid->Rows(), 2);
    EXPECT_EQ(l.row(1), "@");
    l.f.loading_cases_tab->setTab(0);
    EXPECT_EQ(l.f.loading_cases_tab->Tab(), 6);
    EXPECT_EQ(l.d.messages.shown.back().text, "Data missing from vehicle list");
}

TEST(LoadingPages, AddDialogBoundsAndCancel)
{
    LoadingDialog l;
    int opened = 0;
    // The dialog takes the case shown and bounds n and k by the cases there are; Cancel adds
    // nothing and the last case is shown afterwards.
    l.on_add = [&](Loadcase_form& add) {
        ++opened;
        EXPECT_EQ(add.increment_loadcaseno_text->value(), 1);
        EXPECT_EQ(add.increment_loadcaseno_text->maxValue(), 2);
        EXPECT_EQ(add.no_increments_text->maxValue(), 18);
        EXPECT_EQ(add.Increment_Length->value(), 300);
    };
    l.f.Add_loadcase_Click();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(l.captions(), "LC 1;LC 2;");
    EXPECT_EQ(l.f.loading_cases_tab->Tab(), 1);

    // 17 copies make 19 cases: then one place is left, and at 20 Add opens nothing.
    l.copies(1, 17, 100);
    EXPECT_EQ(l.f.loading_cases_tab->Tabs(), 19);
    l.on_add = [&](Loadcase_form& add) {
        ++opened;
        EXPECT_EQ(add.no_increments_text->maxValue(), 1);
        add.Loadcase_from_scratch_Click();
    };
    l.f.Add_loadcase_Click();
    EXPECT_EQ(l.f.loading_cases_tab->Tabs(), 20);
    const int before = opened;
    l.f.no_of_vehicles->setCurrentIndex(0);
    l.f.Load_Vehicle_grid->setTextMatrix(1, 1, "Tandem");
    l.f.Load_Vehicle_grid->setTextMatrix(1, 2, "0");
    l.f.Add_loadcase_Click();
    EXPECT_EQ(opened, before);
    EXPECT_EQ(l.f.loading_cases_tab->Tabs(), 20);
    EXPECT_EQ(l.f.loading_cases_tab->TabHeight(), 295);
}

// Regression: the number of copies took 2.5 and made 3. A case number or a number of copies
// with a fraction is refused as a count, and no copy is made.
TEST(LoadingPages, AddDialogTakesWholeNumbersOfCopies)
{
    LoadingDialog l;
    l.on_add = [](Loadcase_form& add) {
        add.no_increments_text->setValue(2.5);
        add.Increment_Loadcase_button_Click();
    };
    l.f.Add_loadcase_Click();
    EXPECT_EQ(l.captions(), "LC 1;LC 2;");
    ASSERT_FALSE(l.d.messages.shown.empty());
    EXPECT_EQ(l.d.messages.shown.back().text,
              "2.5 is not allowed here: enter a whole number from 1 to 18.");
}

// Regression: the add dialog took the case shown only when first shown, not when activated
// again (after another window had been in front of it).
TEST(LoadingPages, AddDialogTakesTheCaseShownAtEveryActivation)
{
    LoadingDialog l;
    double after_activation = 0;
    l.on_add = [&](Loadcase_form& add) {
        add.increment_loadcaseno_text->setValue(2);
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(&add, &activate);
        after_activation = add.increment_loadcaseno_text->value();
    };
    l.f.Add_loadcase_Click();
    EXPECT_EQ(after_activation, 1);
}

TEST(LoadingPages, DeleteShiftsTheLaterCasesDown)
{
    LoadingDialog l;
    l.copies(1, 2, 1000);  // cases 3 and 4 at 5000 and 6000 mm
    l.f.loading_cases_tab->setTab(1);
    l.f.Delete_loadcase_Click();
    EXPECT_EQ(l.captions(), "LC 1;LC 2;LC 3;");
    EXPECT_EQ(l.f.loading_cases_tab->Tab(), 1);
    EXPECT_EQ(l.row(1), "Single axle@5000");
    EXPECT_EQ(l.table_case(3), "Single axle@6000;");

    l.f.loading_cases_tab->setTab(2);
    l.f.Delete_loadcase_Click();
    EXPECT_EQ(l.captions(), "LC 1;LC 2;");
    EXPECT_EQ(l.f.loading_cases_tab->Tab(), 1);
    EXPECT_EQ(l.row(1), "Single axle@5000");
    EXPECT_EQ(l.f.load_case_details->parentWidget(), l.f.loading_cases_tab->page(1));

    l.f.Delete_loadcase_Click();
    l.f.Delete_loadcase_Click();  // the last case cannot go
    EXPECT_EQ(l.captions(), "LC 1;");
    EXPECT_EQ(l.row(1), "Single axle@4000");
    EXPECT_TRUE(l.d.messages.shown.empty());
}

TEST(LoadingPages, OkWritesTheCasesAndRefusesAMissingEntry)
{
    LoadingDialog l;
    l.copies(1, 1, 250);
    l.f.Load_Vehicle_grid->setTextMatrix(1, 2, "");
    l.f.Save_and_exit_button_Click();
    EXPECT_FALSE(l.f.closed);
    EXPECT_EQ(l.d.messages.shown.back().text, "Data missing from vehicle list");

    l.f.Load_Vehicle_grid->setTextMatrix(1, 2, "4250.5");
    l.f.Save_and_exit_button_Click();
    ASSERT_TRUE(l.f.closed) << l.f.last_write_failure;
    const std::string text = l.d.working_text();
    EXPECT_NE(text.find("LOADCASE_DATA\r\n3\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("LOADCASE_3\r\n1\r\nSingle axle,4250.5\r\n"), std::string::npos) << text;
}

// Regression: a library vehicle deleted while another page's case used it was written with an
// empty name, and OK refused the file in its own words ("vehicle "" is not in the vehicle
// library (line 72)"). OK says what the tab switch says and shows the case to mend.
TEST(LoadingPages, OkShowsTheCaseWhoseVehicleWasDeleted)
{
    LoadingDialog l;
    const std::string before = l.d.working_text();
    l.f.View_vehicle_lib_Click();
    Vehicle_form& library = l.f.vehicle_library_dialog();
    library.Vehicle_name_combo->setCurrentIndex(library.Vehicle_name_combo->findText("Tandem"));
    library.Delete_Vehicle_Click();
    ASSERT_EQ(l.d.tables.vehicle_library.vehicles.size(), 1u);
    EXPECT_EQ(l.f.shown_load_case, 1);
    l.f.Save_and_exit_button_Click();
    EXPECT_FALSE(l.f.closed);
    EXPECT_EQ(l.d.working_text(), before);
    ASSERT_FALSE(l.d.messages.shown.empty());
    EXPECT_EQ(l.d.messages.shown.back().text, "Data missing from vehicle list");
    EXPECT_EQ(l.f.loading_cases_tab->Tab(), 1);
    EXPECT_EQ(l.f.shown_load_case, 2);
    EXPECT_EQ(l.row(1), "@2000");

    l.f.Load_Vehicle_grid->setTextMatrix(1, 1, "Single axle");
    l.f.Save_and_exit_button_Click();
    ASSERT_TRUE(l.f.closed) << l.f.last_write_failure;
    EXPECT_NE(l.d.working_text().find("LOADCASE_2\r\n2\r\nSingle axle,2000\r\n"),
              std::string::npos);
}

// A name in the project's 8-bit code page passes through the grid unchanged.
TEST(LoadingPages, ANameInTheProjectCodePageKeepsItsBytes)
{
    std::string text = file_text(kExampleFolder / "two_span.tvx");
    for (std::size_t at = text.find("Tandem"); at != std::string::npos;
         at = text.find("Tandem", at + 1)) {
        text.replace(at, 6, "Tand\xE9m");
    }
    OpenedDialog d(text, {}, false);
    ASSERT_TRUE(prepare_properties_launch(*d.form, PropertiesLauncher::loading));
    d.form->loading_cases_tab->setTab(1);
    EXPECT_EQ(d.form->Load_Vehicle_grid->text(1, 1), QString::fromLatin1("Tand\xE9m"));
    d.form->loading_cases_tab->setTab(0);
    EXPECT_TRUE(d.messages.shown.empty());
    EXPECT_EQ(d.tables.load_case_table.cases[2].entries[1].name, "Tand\xE9m");
}

// A load case naming a vehicle the library lacks would load nothing: the file is refused before
// the dialog opens, naming the case, the name and its line.
TEST(LoadingPages, AVehicleMissingFromTheLibraryIsRefused)
{
    std::string text = file_text(kExampleFolder / "two_span.tvx");
    const std::string from = "Tandem,2000";
    text.replace(text.find(from), from.size(), "Lorry,2000");
    OpenedDialog d(text, {}, false);
    EXPECT_FALSE(prepare_properties_launch(*d.form, PropertiesLauncher::loading));
    EXPECT_NE(d.form->last_read_failure.find(
                  "load case 2: vehicle \"Lorry\" is not in the vehicle library (line "),
              std::string::npos)
        << d.form->last_read_failure;
}

}  // namespace
}  // namespace tavo::testing
