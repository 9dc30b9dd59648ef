// The Properties dialog filled by the reader and written by the writer: round trips, the
// reader's dispatch, refused files, OK and Cancel.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "control_dump.h"
#include "editor/project_file_reader.h"
#include "editor/project_file_writer.h"
#include "editor/properties_launchers.h"
#include "editor/tab_set.h"
#include "editor_fixture.h"
#include "platform/errors.h"
#include "project/span_file_packing.h"

namespace tavo::testing {
namespace {

namespace fs = std::filesystem;

// OK's write without the main window: automatic angles marked, the writer, status 0.
std::string write_through_editor(OpenedDialog& d)
{
    d.form->store_automatic_angle_marks();
    std::int16_t status = 0;
    const WriteOutcome written = write_project_file(*d.form, status);
    EXPECT_TRUE(written.ok) << written.failure;
    EXPECT_EQ(status, 0);
    pack_span_geometry_files(d.scratch.base("temp"), ".tvx");
    return d.working_text();
}

struct RoundTripFile {
    const char* name;
    fs::path path;
    bool model_builds = true;  // false: the analysis refuses the original, so no block grids
};

class RoundTrip : public ::testing::TestWithParam<RoundTripFile> {};

// Reader then writer: the written file reads back to the same control values, and a second
// round trip writes the same bytes.
TEST_P(RoundTrip, KeepsEveryControlValueAndIsStableOnTheSecondPass)
{
    OpenedDialog first(file_text(GetParam().path), GetParam().path);
    ASSERT_TRUE(first.filled) << first.form->last_read_failure;
    auto values_of = [](const Properties_form& f) {
        return GetParam().model_builds ? control_values(f) : without_block_values(control_values(f));
    };
    const std::string values = values_of(*first.form);
    const std::string once = write_through_editor(first);

    OpenedDialog second(once);
    ASSERT_TRUE(second.filled) << second.form->last_read_failure;
    EXPECT_EQ(values_of(*second.form), values);
    EXPECT_EQ(write_through_editor(second), once);
}

INSTANTIATE_TEST_SUITE_P(
    Files, RoundTrip,
    ::testing::Values(RoundTripFile{"single_span", kExampleFolder / "single_span.tvx"},
                      RoundTripFile{"two_span_example", kExampleFolder / "two_span.tvx"},
                      RoundTripFile{"template", kFixtures / "template.tvx"},
                      RoundTripFile{"two_span", kFixtures / "two_span.tvx"},
                      RoundTripFile{"user_span", kFixtures / "user_span.tvx"},
                      RoundTripFile{"editor_full", kFixtures / "editor_full.tvx"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EditorReader, TemplateGivesTheLegacyVehicleAndTheAutomaticAngle)
{
    OpenedDialog d(template_text());
    ASSERT_TRUE(d.filled);
    Properties_form& f = *d.form;
    ASSERT_EQ(d.tables.vehicle_library.vehicles.size(), 1u);
    EXPECT_EQ(d.tables.vehicle_library.vehicles[0].name, "1kN Single Axle");
    EXPECT_EQ(d.tables.load_case_table.cases[1].entries[1].name, "1kN Single Axle");
    EXPECT_EQ(d.tables.load_case_table.cases[1].entries[1].position, "1250");
    EXPECT_EQ(f.Load_Vehicle_grid->TextMatrix(1, 1), "1kN Single Axle");
    EXPECT_DOUBLE_EQ(f.Fill_dispangle->value(), 0.524);
    // 998 ticks "Auto calculate" with atan(5000 / 5000 - 1250 / 5000) to 3 decimals.
    EXPECT_TRUE(f.angabutcheck1[1]->isChecked());
    EXPECT_DOUBLE_EQ(f.abutangtext1[1]->value(), 0.644);
    EXPECT_DOUBLE_EQ(f.abutangtext2[1]->value(), 0.644);
    EXPECT_TRUE(f.boussinesq_dispersion_option->isChecked());
    EXPECT_TRUE(f.Hydrostatic_pressure_option->isChecked());  // Kp 1
    EXPECT_TRUE(f.Infinite_crushing_strength->isChecked());
    EXPECT_EQ(f.CommentRTB->Text(), "");
    EXPECT_EQ(f.Backfill_Grid->TextMatrix(1, 1), "Yes");
}

TEST(EditorReader, SeveralLegacyAxlesMakeAMultipleAxleVehicleMeasuredFromTheFirst)
{
    const std::string text = replaced(template_text(), "1,1,1250,300,0.524,1",
                                      "2,1,1000,300,0.6,10,1,2500,200,0.6,20");
    OpenedDialog d(text);
    ASSERT_TRUE(d.filled);
    const LibraryVehicle& v = d.tables.vehicle_library.vehicles.at(0);
    EXPECT_EQ(v.name, "Multiple Axle");
    ASSERT_EQ(v.axles.size(), 2u);
    EXPECT_DOUBLE_EQ(v.axles[1].position, 1500);
    EXPECT_DOUBLE_EQ(v.axles[1].intensity, 20);
    EXPECT_EQ(d.tables.load_case_table.cases[1].entries[1].position, "1000");
}

TEST(EditorReader, KeywordsInAnyLetterCaseReadAlike)
{
    std::string lower = template_text();
    for (const char* k : {"MATERIALS", "LOADDATA", "BRIDGEDATA", "SPANDATA_1", "BACKFILL_OPTIONS",
                          "JOB_DETAILS", "JOB_COMMENTS"}) {
        std::string l = k;
        for (char& c : l) c = static_cast<char>(std::tolower(c));
        lower = replaced(lower, std::string(k) + "\r\n", l + "\r\n");
    }
    lower = replaced(lower, "SYSTEMDATA", "SystemData");
    OpenedDialog original(template_text());
    OpenedDialog mixed(lower);
    ASSERT_TRUE(mixed.filled);
    // The analysis reads keywords in any case too, so even the block grids agree.
    EXPECT_EQ(control_values(*mixed.form), control_values(*original.form));
}

TEST(EditorReader, PressureOptionsFollowTheMaterialsAndBackfillSections)
{
    const std::string uniform = replaced(template_text(),
                                         "0.6,0.5,0.6,0", "0.6,0.5,0.6,-12");
    const std::string no_kp = replaced(uniform, "1, 1, 0.524, 1", "1, 0, 0.524, 1");
    OpenedDialog d(no_kp);
    EXPECT_TRUE(d.form->Uniform_pressure_option->isChecked());
    EXPECT_DOUBLE_EQ(d.form->soil_pressure->value(), 12);
    EXPECT_FALSE(d.form->Soil_kp->txtValue()->isEnabled());

    OpenedDialog classical(replaced(uniform, "1, 1, 0.524, 1", "1, 2, 0.524, 1"));
    EXPECT_TRUE(classical.form->Hydrostatic_pressure_option->isChecked());
    EXPECT_DOUBLE_EQ(classical.form->soil_pressure->value(), 0);
    EXPECT_DOUBLE_EQ(classical.form->Soil_kp->value(), 2);
}

TEST(EditorReader, FormLoadTwiceGivesTheSameControls)
{
    OpenedDialog d(fixture_text("two_span.tvx"));
    const std::string once = control_values(*d.form);
    ASSERT_TRUE(d.form->Form_Load());
    EXPECT_EQ(control_values(*d.form), once);
}

TEST(EditorReader, PackedIterationValuesUnpack)
{
    struct Row {
        const char* packed;
        double iterations;
        double beta;
    } rows[] = {{"21", 20, 1}, {"20.5", 20, 0.5}, {".8", 10, 0.8}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.packed);
        OpenedDialog d(replaced(fixture_text("two_span.tvx"), "15,-1,20.5,1",
                                std::string("15,0,") + row.packed + ",1"));
        EXPECT_TRUE(d.form->Finite_crushing_strength->isChecked());
        EXPECT_EQ(d.tables.crushing.method, CrushingMethod::crisfield);
        EXPECT_DOUBLE_EQ(d.tables.crushing.max_iterations, row.iterations);
        EXPECT_DOUBLE_EQ(d.tables.crushing.convergence_beta, row.beta);
    }
}

TEST(EditorReader, BlockRecordsMatchInAnyOrderAndUnmatchedOnesAreReported)
{
    const std::string reordered = replaced(
        fixture_text("two_span.tvx"),
        "1,1,5,1,0,0\r\n2,1,20,1,0,0\r\n2,1,20,0,1,1\r\n2,2,14,0,1,1\r\n3,1,2,0,0,1\r\n",
        "3,1,2,0,0,1\r\n1,3,5,1,1,1\r\n2,2,14,0,1,1\r\n2,1,20,1,0,0\r\n1,1,5,1,0,0\r\n");
    OpenedDialog d(reordered);
    ASSERT_TRUE(d.filled);
    const FlexGrid& con = *d.form->Block_con_grid;
    auto marks = [&con](const char* label, int ring, int block) {
        for (int r = 1; r < con.Rows(); ++r) {
            if (con.TextMatrix(r, 0) == label && con.TextMatrix(r, 1) == (ring ? std::to_string(ring) : "- ") &&
                con.TextMatrix(r, 2) == std::to_string(block)) {
                return con.TextMatrix(r, 3) + con.TextMatrix(r, 4) + con.TextMatrix(r, 5);
            }
        }
        return std::string("no row");
    };
    EXPECT_EQ(marks("Abut 1", 0, 5), "YNN");
    EXPECT_EQ(marks("Span 2", 1, 8), "YNN");
    EXPECT_EQ(marks("Span 2", 2, 2), "NYY");
    EXPECT_EQ(marks("Abut 2", 0, 2), "NNY");
    ASSERT_FALSE(d.form->unmatched_records.empty());
    // A ring span 1 lacks; a block beyond its ring is refused by both readers.
    EXPECT_EQ(d.form->unmatched_records.front(), "GLUE_BLOCK_DETAILS 1,3,5");
}

// Files the editor refuses, each with the reason it must be refused.
struct BrokenFile {
    const char* name;
    std::string text;
};

std::vector<BrokenFile> broken_files()
{
    const std::string two = fixture_text("two_span.tvx");
    const std::string tpl = template_text();
    return {
        {"truncated", fixture_text("truncated.tvx")},
        {"letter_in_number", fixture_text("letter_in_number.tvx")},
        {"eight_rings", fixture_text("eight_rings.tvx")},
        {"nine_spans", fixture_text("nine_spans.tvx")},
        {"seven_spans", replaced(tpl, "1,2000,1000,0,1000,0", "7,2000,1000,0,1000,0")},
        {"support_of_101_blocks", replaced(two, "3000,1500,2000,10", "3000,1500,2000,101")},
        {"shape_of_21_points", replaced(fixture_text("user_span.tvx"), " 1 \r\n3\r\n", " 1 \r\n21\r\n")},
        {"shape_of_span_7", replaced(fixture_text("user_span.tvx"), " 1 \r\n3\r\n", " 7 \r\n3\r\n")},
        {"21_vehicles", replaced(two, "VEHICLES\r\n2\r\n", "VEHICLES\r\n21\r\n")},
        {"21_axles", replaced(two, "Single axle\r\n1\r\n", "Single axle\r\n21\r\n")},
        {"21_load_cases", replaced(two, "LOADCASE_DATA\r\n2\r\n", "LOADCASE_DATA\r\n21\r\n")},
        {"7_vehicles_in_a_case", replaced(two, "LOADCASE_1\r\n1\r\n", "LOADCASE_1\r\n7\r\n")},
        {"missing_end_vehicles", replaced(two, "END_VEHICLES", "JOB_DETAILS")},
        {"bad_load_case_header", replaced(two, "LOADCASE_2", "CASE_2")},
        {"missing_end_loadcase_data", replaced(two, "END_LOADCASE_DATA", "END_LOADCASES")},
    };
}

TEST(EditorReader, BrokenFilesAreRefusedAndLeaveDialogAndWorkingCopyAsTheyWere)
{
    for (const BrokenFile& broken : broken_files()) {
        SCOPED_TRACE(broken.name);
        OpenedDialog d(fixture_text("two_span.tvx"));
        ASSERT_TRUE(d.filled);
        const std::string before = control_values(*d.form);
        const EditorTables tables_before = d.tables;
        d.scratch.write("temp.tvx", broken.text);
        d.messages.shown.clear();
        EXPECT_FALSE(d.form->Form_Load());
        ASSERT_EQ(d.messages.shown.size(), 1u);
        // The box says why, as the window does, not the first line alone; its lines break at
        // a carriage return alone, as the editor's messages do.
        ASSERT_FALSE(d.form->last_read_failure.empty());
        std::string why = d.form->last_read_failure;
        for (std::size_t at; (at = why.find("\r\n")) != std::string::npos;) why.erase(at + 1, 1);
        EXPECT_EQ(d.messages.shown[0].text,
                  "Input file has invalid format\r" + d.working_copy().string() + "\r" + why);
        EXPECT_EQ(control_values(*d.form), before);
        EXPECT_EQ(d.working_text(), broken.text);
        EXPECT_EQ(d.tables.vehicle_library.vehicles.size(), tables_before.vehicle_library.vehicles.size());
    }
}

// Every file of the reader's fuzz corpus through the editor reader, into one dialog: refused or
// read, never a crash or a sanitizer report.
// The analysis took the last of two vehicles of one name; the editor reader refuses such a
// library as the analysis reader does, naming the vehicle.
TEST(EditorReader, ALibraryNamingOneVehicleTwiceIsRefusedNamingIt)
{
    OpenedDialog d(fixture_text("two_span.tvx"));
    auto with_third = [](const std::string& name) {
        return replaced(replaced(fixture_text("two_span.tvx"), "VEHICLES\r\n2\r\n",
                                 "VEHICLES\r\n3\r\n"),
                        "1500,250,80\r\nEND_VEHICLES",
                        "1500,250,80\r\n" + name + "\r\n1\r\n0,300,10\r\nEND_VEHICLES");
    };
    d.scratch.write("temp.tvx", with_third("Single axle"));
    const std::string refusal = check_project_file_for_editor(*d.form, d.working_copy());
    EXPECT_NE(refusal.find("VEHICLES, vehicle name: Single axle (vehicles 1 and 3; valid: each "
                           "name once)"),
              std::string::npos)
        << refusal;
    d.scratch.write("temp.tvx", with_third("single axle"));
    EXPECT_EQ(check_project_file_for_editor(*d.form, d.working_copy()), "");
}

TEST(EditorReader, FuzzCorpusNeverCrashes)
{
    const fs::path corpus = kFixtures / ".." / "fuzz" / "corpus";
    EditorTables tables;
    PropertiesContext context;
    ScratchFolder scratch;
    context.model_file_folder = scratch.folder();
    context.model_file_stem = "temp";
    context.tables = &tables;
    Properties_form form(context);
    int files = 0;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        try {
            read_project_file(form, entry.path());
        } catch (const TavoError&) {
            // A malformed file: refused.
        }
        ++files;
    }
    EXPECT_GT(files, 0);
}

TEST(EditorWriter, TextItemsNeverShiftTheFileItemsAndNamesStayKeys)
{
    OpenedDialog d(fixture_text("two_span.tvx"));
    d.tables.vehicle_library.vehicles[0].name = "Axle, heavy\r\nsingle";
    d.tables.load_case_table.cases[1].entries[1].name = "Axle, heavy\r\nsingle";
    d.tables.load_case_table.cases[2].entries[2].name = "Axle, heavy\r\nsingle";
    d.form->Detail_text_box[0]->setText(QStringLiteral("\"Mill, Lane\" Bridge"));
    const std::string written = write_through_editor(d);
    EXPECT_NE(written.find("\r\nAxle  heavy  single\r\n"), std::string::npos);
    EXPECT_NE(written.find("\r\nAxle  heavy  single,4000\r\n"), std::string::npos);
    EXPECT_NE(written.find("\r\nMill  Lane\" Bridge,MLN1,"), std::string::npos);
    OpenedDialog again(written);
    ASSERT_TRUE(again.filled);
    EXPECT_EQ(again.tables.vehicle_library.vehicles[0].name,
              again.tables.load_case_table.cases[1].entries[1].name);
    EXPECT_EQ(again.form->Detail_text_box[1]->text().toStdString(), "MLN1");
}

TEST(EditorWriter, NumbersComeFromValuesInFileFormWhateverTheLocale)
{
    ScopedDecimalSeparator comma(",");
    OpenedDialog d(fixture_text("two_span.tvx"));
    EXPECT_EQ(d.form->SpanRings[2]->TextMatrix(1, 2), "215");
    d.form->SpanRings[2]->setTextMatrix(1, 2, "215,5");
    d.form->Fric_rad->setValue(0.65);
    const std::string written = write_through_editor(d);
    EXPECT_NE(written.find("\r\n.65,.5,.65\r\n"), std::string::npos);
    EXPECT_NE(written.find(",1,1,40,215.5,999\r\n"), std::string::npos);
}

TEST(EditorWriter, FailedWritesLeaveTheWorkingCopyWhole)
{
    // A control that cannot be read: no number of spans selected.
    OpenedDialog d(fixture_text("two_span.tvx"));
    const std::string before = d.working_text();
    d.form->GlSpans->setCurrentIndex(-1);
    d.form->show();
    d.form->Save_and_exit_button_Click();
    EXPECT_FALSE(d.form->closed);
    EXPECT_FALSE(d.form->last_write_failure.empty());
    EXPECT_EQ(d.working_text(), before);
    EXPECT_EQ(d.host.dirty, 0);
    EXPECT_FALSE(fs::exists(d.scratch.path() / "temp_temp.tvx"));

    // The folder gone.
    OpenedDialog gone(fixture_text("two_span.tvx"));
    fs::remove_all(gone.scratch.path());
    gone.form->Save_and_exit_button_Click();
    EXPECT_FALSE(gone.form->closed);
    EXPECT_EQ(gone.host.dirty, 0);
    ASSERT_FALSE(gone.messages.shown.empty());
    fs::create_directories(gone.scratch.path());
}

TEST(EditorWriter, UnbuildableUserSpanLeavesEveryOldFileInPlace)
{
    OpenedDialog d(fixture_text("user_span.tvx"), kFixtures / "user_span.tvx");
    d.scratch.write("temp.tv1", "old geometry\r\n");
    const std::string before = d.working_text();
    // Two neighbouring highest points: no circle can be fitted.
    d.form->SpanUserShape[1]->setTextMatrix(2, 2, "0");
    std::int16_t status = 0;
    const WriteOutcome written = write_project_file(*d.form, status);
    EXPECT_TRUE(written.ok);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(d.working_text(), before);
    EXPECT_EQ(file_text(d.scratch.path() / "temp.tv1"), "old geometry\r\n");
    EXPECT_FALSE(fs::exists(d.scratch.path() / "temp_temp.tvx"));
    EXPECT_FALSE(fs::exists(d.scratch.path() / "temp_temp.tv1"));
}

// The numbers of two texts, separated by blanks, commas and line ends, alike to 1e-3.
bool same_numbers(const std::string& a, const std::string& b)
{
    auto numbers = [](std::string text) {
        std::replace(text.begin(), text.end(), ',', ' ');
        std::istringstream in(text);
        std::vector<double> values;
        for (double v; in >> v;) values.push_back(v);
        return values;
    };
    const std::vector<double> x = numbers(a);
    const std::vector<double> y = numbers(b);
    if (x.size() != y.size()) return false;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (std::fabs(x[i] - y[i]) > 1e-3) return false;
    }
    return true;
}

// Regression: OK fitted every user-defined span again from its points, over a geometry made by
// hand (joint 3 moved: 2.0538 became 11.147) or stored without points (written back as a
// segmental span). Such a geometry is kept while the span's rings and points stay as read; a
// point edited refits the span from its points.
TEST(PropertiesDialog, OkKeepsAStoredGeometryItsPointsDoNotGive)
{
    for (const char* name :
         {"roundtrip/user_span_joint_edited", "roundtrip/user_span_without_points"}) {
        SCOPED_TRACE(name);
        const fs::path source = kFixtures / (std::string(name) + ".tvx");
        const std::string stored = file_text(kFixtures / (std::string(name) + ".tv1"));
        for (const bool edited : {false, true}) {
            OpenedDialog d(file_text(source), source);
            ASSERT_TRUE(d.filled);
            EXPECT_EQ(d.form->SpanShape[1]->currentText().toStdString(), kUserDefinedShape);
            if (edited) {
                const FlexGrid* grid = d.form->SpanUserShape[1];
                const int last = d.form->SpanNpoints[1]->currentIndex() + kEditorMinShapePoints;
                d.form->SpanUserShape[1]->setTextMatrix(
                    last, 2, grid->TextMatrix(last, 2) == "0" ? "0.001" : "0");
            }
            d.form->setWindowTitle("Properties - Geometry");
            d.form->Save_and_exit_button_Click();
            ASSERT_TRUE(d.form->closed)
                << (d.messages.shown.empty() ? "" : d.messages.shown.back().text);
            EXPECT_NE(d.working_text().find("\r\n5000,1250,1,999,999,"), std::string::npos);
            // A geometry that is the points' fit comes back as their fit again (to 1e-3 mm).
            EXPECT_EQ(same_numbers(file_text(d.scratch.path() / "temp.tv1"), stored), !edited);
        }
    }
}

TEST(PropertiesDialog, OkWritesTheEditMarksDirtyAndRebuilds)
{
    OpenedDialog d(fixture_text("two_span.tvx"));
    d.form->setWindowTitle("Properties - Geometry");
    d.form->Spanspan[1]->setValue(8500);
    d.form->Save_and_exit_button_Click();
    EXPECT_TRUE(d.form->closed);
    EXPECT_NE(d.working_text().find("SPANDATA_1\r\n8500,2000,1,998,998,"), std::string::npos);
    EXPECT_EQ(d.host.dirty, 1);
    EXPECT_EQ(d.host.rebuilds, 1);
}

// Values of older projects that the fields hold: OK writes them back as they were read (100
// iterations had come back as 99; the pressure, the wide axle and the steep angle were refused).
TEST(PropertiesDialog, OkKeepsTheValuesOfOlderProjects)
{
    std::string text = replaced(fixture_text("two_span.tvx"), "15,-1,20.5,1", "15,-1,101,1");
    text = replaced(text, "-5\r\nLOADDATA", "-12.5\r\nLOADDATA");
    text = replaced(text, "BACKFILL_OPTIONS\r\n1\r\n1\r\n", "BACKFILL_OPTIONS\r\n1\r\n0\r\n");
    text = replaced(text, "0,250,80\r\n1500,250,80", "0,150000,80\r\n1500,250,80");
    text = replaced(text, "6000,1800,2,998,998,", "6000,1800,2,1.5705,1.5705,");
    OpenedDialog d(text);
    ASSERT_TRUE(d.filled);
    d.form->setWindowTitle("Properties - Geometry");
    d.form->Save_and_exit_button_Click();
    ASSERT_TRUE(d.form->closed) << (d.messages.shown.empty() ? "" : d.messages.shown.back().text);
    const std::string written = d.working_text();
    for (const char* kept : {"\r\n15,-1,101,1\r\n", "\r\n-12.5\r\n", "\r\n0,150000,80\r\n",
                             "SPANDATA_2\r\n6000,1800,2,1.5705,1.5705,"}) {
        EXPECT_NE(written.find(kept), std::string::npos) << kept;
    }
}

TEST(PropertiesDialog, ProjectDetailsOkMarksDirtyWithoutRebuilding)
{
    OpenedDialog d(fixture_text("two_span.tvx"));
    d.form->setWindowTitle("Properties - Project Details");
    d.form->Save_and_exit_button_Click();
    EXPECT_EQ(d.host.dirty, 1);
    EXPECT_EQ(d.host.rebuilds, 0);
}

TEST(PropertiesDialog, CancelChangesNothingOnDiskOrInTheTables)
{
    OpenedDialog d(fixture_text("two_span.tvx"));
    const std::string before = d.working_text();
    const EditorTables tables = d.tables;
    d.form->Spanspan[1]->setValue(8500);
    d.tables.backing_depth = 123;
    d.tables.crushing.max_iterations = 5;
    d.tables.block_override_flags.set(1, 3, 1);
    d.form->quit_button_Click();
    EXPECT_TRUE(d.form->closed);
    EXPECT_EQ(d.working_text(), before);
    EXPECT_EQ(d.host.dirty, 0);
    EXPECT_EQ(d.host.rebuilds, 0);
    EXPECT_EQ(d.tables.backing_depth, tables.backing_depth);
    EXPECT_EQ(d.tables.crushing.max_iterations, tables.crushing.max_iterations);
    EXPECT_EQ(d.tables.block_override_flags.rows, tables.block_override_flags.rows);
}

}  // namespace
}  // namespace tavo::testing

namespace tavo::testing {
namespace {

// The corpus of valid mutants: hand-made projects holding what the dialog once lost (one
// automatic and one explicit angle, MATERIALS items 2, 4 and 7 of their own, no
// BACKFILL_OPTIONS beside a uniform pressure, a fill load width of its own, a fill profile
// starting left of the springing, whose point at x = 0 ended the profile written back).
const char* const kRoundTripCorpus[] = {
    "roundtrip/mixed_angles.tvx", "roundtrip/materials_items.tvx",
    "roundtrip/no_backfill_options.tvx", "roundtrip/fill_load_width.tvx",
    "roundtrip/fill_profile_left_of_springing.tvx",
    // Points of a span that is not user-defined, the geometry
    // of a user-defined span stored without points or
    // edited by hand, a block's changes in two records, a
    // uniform pressure beside Kp, a fill profile above the
    // fill depth, a line END in a packed file's comment.
    "roundtrip/shape_points_of_segmental_span.tvx", "roundtrip/shape_points_of_missing_span.tvx",
    "roundtrip/user_span_without_points.tvx", "roundtrip/user_span_joint_edited.tvx",
    "loads/backing_changes_two_records.tvx", "roundtrip/uniform_pressure_beside_kp.tvx",
    "roundtrip/fill_profile_above_fill_depth.tvx", "packing/end_line_in_comments_packed.tvx",
    // Older files users keep: six axles in the older load record, that record beside a vehicle
    // library without load cases, the header's old switches and the old test-load marker.
    "roundtrip/loaddata_six_axles.tvx", "roundtrip/loaddata_beside_vehicles.tvx",
    "roundtrip/systemdata_1_0_0.tvx", "roundtrip/systemdata_0_1_0.tvx",
    "roundtrip/abut_marker.tvx"};

// What the dialog says it does not carry, and whether the bridge stays the same all the same
// (else the factors are not compared: the dialog said so before anything was written).
struct ListedRecord {
    const char* file;
    const char* listed;
    bool same_bridge;
};
const ListedRecord kListedRecords[] = {
    {"roundtrip/shape_points_of_segmental_span.tvx",
     "not carried: USER_DEFINED_ARCH_SHAPE span 1: its 3 points (the span is segmental", true},
    {"roundtrip/shape_points_of_missing_span.tvx",
     "not carried: USER_DEFINED_ARCH_SHAPE span 2: its 3 points (the bridge has 1 span)", true},
    {"roundtrip/loaddata_two_angles.tvx",
     "not carried: LOADDATA axle 1: dispersal angle 0.3 (the dialog keeps one angle, the last "
     "axle's: 0.9)",
     false},
    {"roundtrip/loaddata_axles_on_span_2.tvx",
     "not carried: LOADDATA axle 3: span 2 (the dialog places it on span 1)", false},
    {"roundtrip/loaddata_beside_vehicles.tvx",
     "not carried: LOADDATA: its vehicle joins the vehicle library as \"Multiple Axle\", which "
     "load case 1 names",
     true},
    {"roundtrip/systemdata_1_0_0.tvx", "not carried: SYSTEMDATA 1,0,0 (no road takes", true},
    {"roundtrip/systemdata_0_1_0.tvx", "not carried: SYSTEMDATA 0,1,0 (no road takes", true},
    {"roundtrip/abut_marker.tvx", "not carried: ABUT in place of LOADDATA", true},
    {"roundtrip/pier_backfill_flags_differ.tvx",
     "not carried: SPANDATA_1 backfill against pier 1: 0 (the dialog holds one flag per support "
     "and keeps SPANDATA_2's: 1)",
     false},
};

// Values the round trip writes back as they were read, though the dialog shows another.
const std::pair<const char*, const char*> kWrittenBack[] = {
    {"roundtrip/uniform_pressure_beside_kp.tvx", "MATERIALS\r\n20,20,18,20\r\n.6,.5,.6\r\n-12\r\n"},
    {"roundtrip/fill_profile_above_fill_depth.tvx", "BRIDGEDATA\r\n2\r\n2600\r\n"},
};

// The factors `analyse_project` prints for `project` with `options`; `exit_code` (out) is its
// exit code.
std::vector<double> runner_factors(const fs::path& project, const std::string& options,
                                   int& exit_code)
{
    const std::string out = (project.parent_path() / (project.stem().string() + ".out")).string();
    return tavo::testing::runner_factors(project.string(), options, out, &exit_code);
}

// The load factors of every example, every fixture the analysis accepts and the corpus, before
// and after a round trip through the editor (project_roundtrip), on the engine road.
TEST(EditorRoundTrip, LoadFactorsStayTheSame)
{
    const std::string bin = std::string(TAVO_BINARY_DIR) + "/bin/";
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(kExampleFolder)) {
        if (entry.path().extension() == ".tvx") files.push_back(entry.path());
    }
    for (const auto& entry : fs::recursive_directory_iterator(kFixtures)) {
        if (entry.path().extension() == ".tvx") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    int compared = 0;
    int corpus = 0;
    int listed_files = 0;
    int written_back = 0;
    for (const fs::path& path : files) {
        SCOPED_TRACE(path.string());
        const std::string relative = fs::relative(path, kFixtures).generic_string();
        const bool in_corpus =
            std::find(std::begin(kRoundTripCorpus), std::end(kRoundTripCorpus), relative) !=
            std::end(kRoundTripCorpus);
        ScratchFolder scratch;
        const fs::path original = scratch.path() / "original.tvx";
        fs::copy_file(path, original);
        // The file as given (span sections packed) is what project_roundtrip opens.
        const fs::path packed = scratch.path() / "packed.tvx";
        fs::copy_file(path, packed);
        for (int k = 0; k <= 6; ++k) {
            fs::path companion = path;
            companion.replace_extension(".tv" + std::to_string(k));
            if (fs::exists(companion)) {
                fs::copy_file(companion, scratch.path() / ("original.tv" + std::to_string(k)));
                // Beside the file as given too: Open brings a project's span files along.
                if (k > 0)
                    fs::copy_file(companion, scratch.path() / ("packed.tv" + std::to_string(k)));
            }
        }
        for (const char* extension : {".adl", ".adr"}) {
            fs::path companion = path;
            companion.replace_extension(extension);
            if (fs::exists(companion)) {
                fs::copy_file(companion, scratch.path() / (std::string("original") + extension));
                fs::copy_file(companion, scratch.path() / (std::string("packed") + extension));
            }
        }
        unpack_span_geometry_files(scratch.base("original"));
        int exit_code = 0;
        const std::vector<double> before = runner_factors(original, "--digits 17", exit_code);
        if (exit_code != 0) {
            // A fixture of a refused file; the corpus holds only valid projects.
            EXPECT_FALSE(in_corpus);
            continue;
        }
        const fs::path trip = scratch.path() / "trip.tvx";
        const fs::path said = scratch.path() / "trip.out";
        ASSERT_EQ(std::system((bin + "project_roundtrip '" + packed.string() + "' '" +
                               trip.string() + "' > '" + said.string() + "' 2>&1")
                                  .c_str()),
                  0);
        const ListedRecord* listed = nullptr;
        for (const ListedRecord& record : kListedRecords) {
            if (relative == record.file) listed = &record;
        }
        if (listed != nullptr) {
            EXPECT_NE(file_text(said).find(listed->listed), std::string::npos) << file_text(said);
            ++listed_files;
            if (!listed->same_bridge) continue;
        }
        for (const auto& [file, text] : kWrittenBack) {
            if (relative != file) continue;
            EXPECT_NE(file_text(trip).find(text), std::string::npos) << file_text(trip);
            ++written_back;
        }
        unpack_span_geometry_files(scratch.base("trip"));
        for (const char* extension : {".adl", ".adr"}) {
            const fs::path companion = scratch.path() / (std::string("original") + extension);
            if (fs::exists(companion)) fs::copy_file(companion, scratch.path() / (std::string("trip") + extension));
        }
        const std::vector<double> after = runner_factors(trip, "--digits 17", exit_code);
        EXPECT_EQ(exit_code, 0);
        ASSERT_FALSE(before.empty());
        ASSERT_EQ(before.size(), after.size());
        // A rigid programme's optimum does not depend on the order of its rows; the crushing
        // iterations of a finite strength settle to 1e-7 of the factor, along a path that the
        // order of the records written back may change.
        const bool finite = file_text(original).find("MASONRY_STRENGTH") != std::string::npos;
        const double tolerance = finite ? 1e-7 : 1e-9;
        for (std::size_t c = 0; c < before.size(); ++c) {
            EXPECT_NEAR(after[c], before[c], tolerance * std::max(1.0, std::fabs(before[c])))
                << "case " << c + 1;
        }
        ++compared;
        if (in_corpus) ++corpus;
    }
    EXPECT_EQ(corpus, static_cast<int>(std::size(kRoundTripCorpus)));
    EXPECT_EQ(listed_files, static_cast<int>(std::size(kListedRecords)));
    EXPECT_EQ(written_back, static_cast<int>(std::size(kWrittenBack)));
    EXPECT_GE(compared, 20);
}

// What project_roundtrip prints for `project` (the dialog's list of what it leaves out), the
// project OK writes going to `trip`; `exit_code` (out) is the tool's exit code.
std::string round_trip(const fs::path& project, const fs::path& trip, int& exit_code)
{
    const std::string bin = std::string(TAVO_BINARY_DIR) + "/bin/";
    const fs::path said = trip.parent_path() / (trip.stem().string() + ".said");
    exit_code = std::system((bin + "project_roundtrip '" + project.string() + "' '" +
                             trip.string() + "' > '" + said.string() + "' 2>&1")
                                .c_str());
    return file_text(said);
}

// Regression: older files the readers accept gave no factor on some roads (six axles in the
// older load record: "subscript out of range" on every road; the header's old switches and the
// old test-load marker: no factor on roads 0 and 3), and OK refused to write the older record
// beside a vehicle library without load cases. Each gives a factor on every road, and the
// project OK writes gives the same factor there.
TEST(EditorRoundTrip, OlderFilesGiveTheirFactorOnEveryRoadAsOkWritesThem)
{
    const char* const files[] = {"loaddata_six_axles", "loaddata_beside_vehicles",
                                 "systemdata_1_0_0", "systemdata_0_1_0", "abut_marker"};
    for (const char* file : files) {
        SCOPED_TRACE(file);
        ScratchFolder scratch;
        const fs::path original = scratch.path() / "original.tvx";
        fs::copy_file(kFixtures / "roundtrip" / (std::string(file) + ".tvx"), original);
        const fs::path trip = scratch.path() / "trip.tvx";
        int exit_code = 0;
        const std::string said = round_trip(original, trip, exit_code);
        ASSERT_EQ(exit_code, 0) << said;
        const std::vector<double> engine = runner_factors(original, "--digits 12", exit_code);
        ASSERT_FALSE(engine.empty());
        for (const char* road : {"10", "0", "3", "1"}) {
            SCOPED_TRACE(std::string("road ") + road);
            const std::string options = std::string("--digits 12 --solver ") + road;
            const std::vector<double> before = runner_factors(original, options, exit_code);
            EXPECT_EQ(exit_code, 0);
            const std::vector<double> after = runner_factors(trip, options, exit_code);
            EXPECT_EQ(exit_code, 0);
            ASSERT_EQ(before.size(), engine.size());
            ASSERT_EQ(after.size(), engine.size());
            for (std::size_t c = 0; c < engine.size(); ++c) {
                EXPECT_NEAR(after[c], before[c], 1e-9 * before[c]) << "case " << c + 1;
                // The table roads solve the engine's programme; the MPS file holds ten decimals.
                EXPECT_NEAR(before[c], engine[c], 1e-6 * engine[c]) << "case " << c + 1;
            }
        }
    }
}

// Regression: a glue or change record on a ring its span lacks (what the editor wrote before,
// when a ring was removed) is refused by the analysis at its line, and the dialog refused the
// project too, so it could only be mended by hand. The dialog opens it, lists the records it
// leaves out, keeps the bridge's valid records, and OK writes a project that analyses as the
// bridge without them.
TEST(EditorRoundTrip, RecordsOnALostRingAreListedAndLeftOut)
{
    ScratchFolder scratch;
    const fs::path original = scratch.path() / "original.tvx";
    fs::copy_file(kFixtures / "roundtrip" / "records_on_lost_ring.tvx", original);
    int exit_code = 0;
    runner_factors(original, "--digits 12", exit_code);
    EXPECT_NE(exit_code, 0);
    EXPECT_NE(file_text(scratch.path() / "original.out").find("ring: 2 (valid: a whole number "
                                                              "from 1 to 1) (line 42)"),
              std::string::npos)
        << file_text(scratch.path() / "original.out");

    const fs::path trip = scratch.path() / "trip.tvx";
    const std::string said = round_trip(original, trip, exit_code);
    ASSERT_EQ(exit_code, 0) << said;
    EXPECT_NE(said.find("not carried: GLUE_BLOCK_DETAILS 1,2,5"), std::string::npos) << said;
    EXPECT_NE(said.find("not carried: CHANGES_IN_ADV_CHARS 1,2,7"), std::string::npos) << said;
    EXPECT_EQ(said.find("not carried: GLUE_BLOCK_DETAILS 2"), std::string::npos) << said;

    // The bridge it was before the ring was removed: the example, rigid.
    const fs::path rigid = scratch.path() / "rigid.tvx";
    scratch.write("rigid.tvx",
                  replaced(file_text(kFixtures / "roundtrip" / "systemdata_1_0_0.tvx"),
                           "SYSTEMDATA\r\n1,0,0", "SYSTEMDATA\r\n0,0,0"));
    const std::vector<double> expected = runner_factors(rigid, "--digits 12", exit_code);
    ASSERT_EQ(exit_code, 0);
    const std::vector<double> after = runner_factors(trip, "--digits 12", exit_code);
    ASSERT_EQ(exit_code, 0);
    ASSERT_EQ(after.size(), expected.size());
    for (std::size_t c = 0; c < expected.size(); ++c) {
        EXPECT_NEAR(after[c], expected[c], 1e-9 * expected[c]) << "case " << c + 1;
    }
}

}  // namespace
}  // namespace tavo::testing

namespace tavo::testing {
namespace {

// Regression: at the dialog's smallest size number fields were narrower than their values and
// showed only their ends (an angle of 0.644 read "644"). On every page every value shown fits
// its field: with the caret at the end the field has not scrolled its start away.
TEST(PropertiesForm, AtItsSmallestSizeNoValueIsCutOff)
{
    int checked = 0;
    for (const PropertiesLauncher launcher :
         {PropertiesLauncher::geometry, PropertiesLauncher::materials, PropertiesLauncher::loading,
          PropertiesLauncher::block_properties}) {
        // A dialog of its own for each launch, as the window makes one.
        OpenedDialog d(file_text(kExampleFolder / "two_span.tvx"));
        Properties_form& f = *d.form;
        ASSERT_TRUE(prepare_properties_launch(f, launcher));
        f.show();
        TabSet* shown = nullptr;
        for (TabSet* set : f.findChildren<TabSet*>()) {
            if (set->isVisible()) shown = set;
        }
        ASSERT_NE(shown, nullptr);
        for (int tab = 0; tab < shown->Tabs(); ++tab) {
            if (!shown->TabVisible(tab) || !shown->TabEnabled(tab)) continue;
            shown->setTab(tab);
            f.resize(1, 1);  // the layout keeps it at its smallest
            QApplication::processEvents();
            for (QuilpField* field : f.findChildren<QuilpField*>()) {
                QLineEdit* box = field->txtValue();
                // Cell editors take their cell's size.
                if (!box->isVisible() || qobject_cast<QAbstractScrollArea*>(
                                             field->parentWidget()->parentWidget()) != nullptr) {
                    continue;
                }
                const QString text = box->text();
                if (text.isEmpty()) continue;
                SCOPED_TRACE(shown->TabCaption(tab) + " " + field->objectName().toStdString() +
                             " \"" + text.toStdString() + "\"");
                box->setCursorPosition(0);
                static_cast<void>(box->grab());  // the scroll is set as it paints
                const int start =
                    box->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
                box->setCursorPosition(static_cast<int>(text.size()));
                static_cast<void>(box->grab());
                const int end = box->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
                EXPECT_GE(end - start, box->fontMetrics().horizontalAdvance(text) - 1);
                ++checked;
            }
        }
        f.hide();
    }
    EXPECT_GE(checked, 20);
}

}  // namespace
}  // namespace tavo::testing
