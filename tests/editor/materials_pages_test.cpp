// The Materials pages and the masonry crushing dialog: the horizontal-pressure options, the
// change marks, the passive-zone grid and the crushing settings as written and read back.
#include <gtest/gtest.h>

#include <QApplication>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "editor/adv_masonry_crushing_form.h"
#include "editor/project_file_writer.h"
#include "editor/properties_launchers.h"
#include "editor_fixture.h"

namespace tavo::testing {
namespace {

struct PressureState {
    bool pressure_on, kp_on, zones_on, grid_on;
    double pressure, kp;
    bool operator==(const PressureState&) const = default;
};

PressureState pressure_state(const Properties_form& f)
{
    return {f.soil_pressure->fieldEnabled(), f.Soil_kp->fieldEnabled(),
            f.manual_pressure_check->isEnabled(), f.Backfill_Grid->isEnabled(),
            f.soil_pressure->value(), f.Soil_kp->value()};
}

// Each option from a frame holding a magnitude of 50 and a Kp of 3, run once and run twice,
// with automatic passive zones ticked and not.
TEST(MaterialsPages, PressureOptionsSetTheFrameAndAreHarmlessTwice)
{
    struct Row {
        const char* name;
        void (Properties_form::*handler)();
        bool zones_ticked;
        PressureState expected;
    } rows[] = {
        {"None", &Properties_form::no_pressure_option_Click, false, {false, false, false, false, 0, 0}},
        {"Uniform", &Properties_form::Uniform_pressure_option_Click, false, {true, false, true, true, 50, 0}},
        {"Uniform, zones ticked", &Properties_form::Uniform_pressure_option_Click, true,
         {true, false, true, false, 50, 0}},
        {"Classical", &Properties_form::Hydrostatic_pressure_option_Click, false, {false, true, true, true, 0, 3}},
        {"Classical, zones ticked", &Properties_form::Hydrostatic_pressure_option_Click, true,
         {false, true, true, false, 0, 3}},
    };
    OpenedDialog d(template_text());
    Properties_form& f = *d.form;
    for (const Row& row : rows) {
        for (int runs = 1; runs <= 2; ++runs) {
            SCOPED_TRACE(std::string(row.name) + " x" + std::to_string(runs));
            f.no_pressure_option_Click();
            f.manual_pressure_check->setChecked(row.zones_ticked);
            f.Backfill_Grid->setEnabled(false);
            f.soil_pressure->setValue(50);
            f.Soil_kp->setValue(3);
            for (int k = 0; k < runs; ++k) (f.*row.handler)();
            EXPECT_EQ(pressure_state(f), row.expected);
            EXPECT_EQ(f.soil_pressure_label->isEnabled(), row.expected.pressure_on);
            EXPECT_EQ(f.soil_kp_label->isEnabled(), row.expected.kp_on);
        }
    }
}

TEST(MaterialsPages, EditsMarkTheirKindsOnlyFromNothingOrOtherBits)
{
    struct Row {
        const char* name;
        std::int16_t start;
        std::int16_t after_masonry, after_fill, after_kp;
    } rows[] = {
        {"from nothing", 0, 4, 12, 28},
        {"block count change stays", 1, 1, 1, 1},
        {"geometry change stays", 3, 3, 3, 3},
        {"horizontal already", 16, 20, 28, 28},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OpenedDialog d(template_text());
        Properties_form& f = *d.form;
        EXPECT_EQ(f.pending_change_kind, 0);  // the reader's writes are no edits
        f.Hydrostatic_pressure_option_Click();
        f.pending_change_kind = row.start;
        f.Mas_unitwt->setValue(f.Mas_unitwt->value() + 1);
        EXPECT_EQ(f.pending_change_kind, row.after_masonry);
        f.fill_unitwt->setValue(f.fill_unitwt->value() + 1);
        EXPECT_EQ(f.pending_change_kind, row.after_fill);
        f.Soil_kp->setValue(2.5);
        EXPECT_EQ(f.pending_change_kind, row.after_kp);
    }
}

TEST(MaterialsPages, PassiveZonesBoxAndSupportCells)
{
    OpenedDialog d(file_text(kExampleFolder / "two_span.tvx"), kExampleFolder / "two_span.tvx");
    ASSERT_TRUE(d.filled);
    Properties_form& f = *d.form;
    f.Uniform_pressure_option_Click();
    ASSERT_EQ(f.Backfill_Grid->Rows(), 4);  // heading, LHS, Pier 1, RHS

    // Clicking a cell: "No" becomes "Yes", anything else "No".
    for (const auto& [before, after] : {std::pair{"No", "Yes"}, {"Yes", "No"}, {"", "No"}, {"x", "No"}}) {
        f.Backfill_Grid->setCurrent(2, 1);
        f.Backfill_Grid->setTextMatrix(2, 1, before);
        f.Backfill_Grid_Click();
        EXPECT_EQ(f.Backfill_Grid->TextMatrix(2, 1), after) << before;
    }

    f.pending_change_kind = 0;
    f.manual_pressure_check->setChecked(false);
    f.manual_pressure_check_Click();
    EXPECT_TRUE(f.Backfill_Grid->isEnabled());
    EXPECT_EQ(f.Backfill_Grid->TextMatrix(2, 1), "No");  // unticking keeps the cells
    EXPECT_EQ(f.pending_change_kind, 16);
    f.manual_pressure_check->setChecked(true);
    f.manual_pressure_check_Click();
    EXPECT_FALSE(f.Backfill_Grid->isEnabled());
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(f.Backfill_Grid->TextMatrix(r, 1), "Yes") << r;
    f.Hydrostatic_pressure_option_Click();
    EXPECT_FALSE(f.Backfill_Grid->isEnabled());  // ticked: Classical leaves it disabled
}

// Regression: the Backfill page's fields were squashed to about 14 px, the text touching the
// frame, and the wizard's passive-zone grid had no support names.
TEST(MaterialsPages, BackfillFieldsKeepTheirHeightAndTheWizardNamesTheSupports)
{
    OpenedDialog wizard(fixture_text("two_span.tvx"), {}, false);
    ASSERT_TRUE(prepare_new_bridge_wizard(*wizard.form));
    const FlexGrid* zones = wizard.form->Backfill_Grid;
    EXPECT_EQ(zones->TextMatrix(1, 0), "LHS");
    EXPECT_EQ(zones->TextMatrix(2, 0), "Pier 1");
    EXPECT_EQ(zones->TextMatrix(3, 0), "RHS");

    OpenedDialog d(fixture_text("two_span.tvx"), {}, false);
    Properties_form& f = *d.form;
    ASSERT_TRUE(prepare_properties_launch(f, PropertiesLauncher::materials));
    f.show();
    f.Materials_tab->setTab(1);
    QApplication::processEvents();
    for (QuilpField* field : {f.fill_unitwt, f.fill_barrel_fric, f.Fill_dispangle, f.soil_pressure,
                              f.Soil_kp}) {
        SCOPED_TRACE(field->objectName().toStdString());
        EXPECT_GE(field->height(), field->txtValue()->sizeHint().height());
    }
}

TEST(MaterialsPages, FiniteStrengthEnablesItsFieldsAndNoSectionReopensInfinite)
{
    OpenedDialog d(template_text());
    Properties_form& f = *d.form;
    EXPECT_TRUE(f.Infinite_crushing_strength->isChecked());
    EXPECT_FALSE(f.crushing_strength->fieldEnabled());
    EXPECT_FALSE(f.Advanced_masonry_button->isEnabled());
    f.Finite_crushing_strength->click();
    EXPECT_TRUE(f.crushing_strength->fieldEnabled());
    EXPECT_TRUE(f.masonry_crush_label->isEnabled());
    EXPECT_TRUE(f.Advanced_masonry_button->isEnabled());
    f.Infinite_crushing_strength->click();
    EXPECT_FALSE(f.crushing_strength->fieldEnabled());
}

// The dialog's method options, OK'd into the tables, written and read back: the iterations and
// beta packed in one number with the method code beside it.
TEST(CrushingDialog, MethodsPackIterationsAndBetaAndReadBack)
{
    struct Row {
        const char* name;
        std::vector<QRadioButton* Adv_masonry_crushing_form::*> clicks;
        double iterations;
        const char* line;  // MASONRY_STRENGTH values as written
        CrushingMethod method;
        double beta;
    } rows[] = {
        {"Auto", {}, 20, "5,-1,21,.5", CrushingMethod::automatic, 1.0},
        {"Livesley", {&Adv_masonry_crushing_form::Livesley_Option}, 30, "5,1,30.6,.5",
         CrushingMethod::livesley, 0.6},
        {"Crisfield", {&Adv_masonry_crushing_form::Crisfield_Option}, 12, "5,0,12.9,.5",
         CrushingMethod::crisfield, 0.9},
        {"Livesley then Crisfield then Auto",
         {&Adv_masonry_crushing_form::Livesley_Option, &Adv_masonry_crushing_form::Crisfield_Option,
          &Adv_masonry_crushing_form::Auto_Option},
         20, "5,-1,20.9,.5", CrushingMethod::automatic, 0.9},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OpenedDialog d(template_text());
        Properties_form& f = *d.form;
        f.setWindowTitle("Properties - Materials");
        f.Finite_crushing_strength->click();
        f.crushing_strength->setValue(5);
        bool beta_enabled_after_auto = false;
        f.show_sub_dialog = [&](QDialog& dialog) {
            auto& c = dynamic_cast<Adv_masonry_crushing_form&>(dialog);
            for (auto option : row.clicks) (c.*option)->click();
            if (!row.clicks.empty() && row.clicks.back() == &Adv_masonry_crushing_form::Auto_Option) {
                beta_enabled_after_auto = c.Crisfield_convergence_parameter->fieldEnabled();
            }
            c.Max_num_iterations->setValue(row.iterations);
            c.show();
            c.close();  // the close box and Esc are refused while open from the Properties dialog
            c.reject();
            EXPECT_TRUE(c.isVisible());
            c.Command2->click();
            EXPECT_FALSE(c.isVisible());
        };
        f.Advanced_masonry_button->click();
        EXPECT_FALSE(beta_enabled_after_auto);
        f.Save_and_exit_button_Click();
        ASSERT_TRUE(f.closed);
        EXPECT_NE(d.working_text().find(std::string("MASONRY_STRENGTH\r\n") + row.line + "\r\n"),
                  std::string::npos)
            << d.working_text();

        OpenedDialog again(d.working_text());
        EXPECT_TRUE(again.form->Finite_crushing_strength->isChecked());
        EXPECT_EQ(again.tables.crushing.method, row.method);
        EXPECT_EQ(again.tables.crushing.max_iterations, row.iterations);
        EXPECT_DOUBLE_EQ(again.tables.crushing.convergence_beta, row.beta);
    }
}

// Regression: values typed into the crushing dialog of a cancelled Properties dialog were
// written by a later OK.
TEST(CrushingDialog, CancelledValuesAreNeverWrittenLater)
{
    OpenedDialog d(template_text());
    Properties_form& f = *d.form;
    f.Finite_crushing_strength->click();
    f.show_sub_dialog = [](QDialog& dialog) {
        auto& c = dynamic_cast<Adv_masonry_crushing_form&>(dialog);
        c.Max_num_iterations->setValue(7);
        c.solution_convergence_parameter->setValue(2);
        c.Command2->click();
    };
    f.Advanced_masonry_button->click();
    EXPECT_EQ(d.tables.crushing.max_iterations, 7);
    f.quit_button_Click();
    EXPECT_EQ(d.tables.crushing.max_iterations, 20);

    // A later dialog on the same tables, with finite strength chosen: the defaults are written.
    d.tables.crushing.max_iterations = 7;  // as a stale value would have stood
    PropertiesContext context = d.form->context();
    Properties_form later(context);
    ASSERT_TRUE(fill_properties_form(later));
    later.setWindowTitle("Properties - Materials");
    later.Finite_crushing_strength->click();
    later.Save_and_exit_button_Click();
    EXPECT_NE(d.working_text().find("MASONRY_STRENGTH\r\n10,-1,21,.5\r\n"), std::string::npos) << d.working_text();
}

// A finite crushing strength chosen on the Masonry page reaches the analysis: 5 N/mm2 gives a
// lower load factor than the infinite strength the example was stored with.
TEST(MaterialsPages, FiniteStrengthLowersTheLoadFactor)
{
    OpenedDialog d(file_text(kExampleFolder / "single_span.tvx"));
    const std::vector<double> infinite = runner_load_factors(d.working_copy());
    ASSERT_EQ(infinite.size(), 1u);
    Properties_form& f = *d.form;
    f.setWindowTitle("Properties - Materials");
    f.Finite_crushing_strength->click();
    f.crushing_strength->setValue(5);
    f.Save_and_exit_button_Click();
    ASSERT_TRUE(f.closed);
    const std::vector<double> finite = runner_load_factors(d.working_copy());
    ASSERT_EQ(finite.size(), 1u);
    EXPECT_LT(finite[0], infinite[0] * 0.999);
}

}  // namespace
}  // namespace tavo::testing
