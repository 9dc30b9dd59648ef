// Analyse on the engine road in the real window with the real engine library of the build:
// open an example, analyse, let Timer1 poll the solve to its end.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QAction>
#include <QCoreApplication>
#include <QSpinBox>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/main_frm.h"
#include "app/real_analysis_driver.h"
#include "output/rtf_report.h"
#include "solvers/engine_driver.h"
#include "solvers/run_control.h"
#include "solvers/undecided_case.h"
#include "support/fakes.h"
#include "tests/support/test_files.h"
#include "tests/app/real_window.h"
#include "tools/runner_output.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

// Generous: a sanitised build solves the examples in well under a second, but a loaded
// machine must not fail the test.
constexpr int kSolveWaitMs = 120000;

using Scratch = tavo::testing::ScratchFolder;

// Runs the event loop until `done` holds or the wait ends; the result of `done` then.
bool wait_until(const std::function<bool()>& done, int timeout_ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeout_ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

struct AnalyseWindow : testing::RealWindow {
    using RealWindow::RealWindow;

    bool enabled(MainFrmControl control) const
    {
        const QAction* item = frm->menu_item(control);
        return item != nullptr && item->isEnabled();
    }
};

TEST(AnalyseWindow, EngineRoadAnalysesEachExampleToItsFailureLoadFactor)
{
    for (const char* example : {"single_span.tvx", "two_span.tvx"}) {
        SCOPED_TRACE(example);
        AnalyseWindow w;
        w.open_example(example);
        ASSERT_FALSE(w.frm->session().model_invalid);
        ASSERT_EQ(w.frm->session().solver_code, kSolverEngine);

        w.frm->AnalysisGo_Click();
        ASSERT_TRUE(w.frm->Timer1().isActive()) << w.frm->status_text();
        EXPECT_EQ(w.frm->Timer1().interval(), 100);
        EXPECT_FALSE(w.enabled(MainFrmControl::AnalysisGo));

        ASSERT_TRUE(wait_until([&] { return !w.frm->Timer1().isActive(); }, kSolveWaitMs));
        EXPECT_EQ(w.frm->status_text().rfind("Failure load factor = ", 0), 0u)
            << w.frm->status_text();
        EXPECT_GT(w.frm->session().analysis_result.load_factor, 0.0);
        EXPECT_TRUE(w.enabled(MainFrmControl::viewcontrol));
        EXPECT_TRUE(w.enabled(MainFrmControl::shthrust));
        EXPECT_FALSE(w.enabled(MainFrmControl::AnalysisGo));
        EXPECT_EQ(w.frm->mouse_pointer(), kPointerDefault);
        EXPECT_TRUE(w.messages.shown.empty()) << w.messages.shown.front().text;
        // The finite-strength example lists the engine's iterations and shows them as the
        // report once; the other never shows the history.
        const bool finite = w.frm->session().crushing_iteration_settings.finite_strength_on == 1.0;
        EXPECT_EQ(w.history_reports.size(), finite ? 1u : 0u);
        EXPECT_EQ(w.enabled(MainFrmControl::IterativeReport), finite);
    }
}

// The engine road runs through the run control as the table road does: the zoom reset, the
// Solver menu enabled afterwards, and the gross-displacement step. Its drawing records the
// displaced geometry from the library's blocks, so the pass shows the deformation of the
// quarter point and appends its line to the ".grd" history.
TEST(AnalyseWindow, EngineRoadGrossDisplacementShowsTheDeformationAndAppendsItsRecord)
{
    AnalyseWindow w;
    w.open_fixture("gross/single_span_gross.tvx");
    AnalysisSession& s = w.frm->session();
    ASSERT_FALSE(s.model_invalid);
    ASSERT_EQ(s.gross_displacement_state.gross_displacement_option, 1.0);
    auto* solver_menu = w.frm->findChild<QAction*>(QStringLiteral("Solver_type"));
    ASSERT_NE(solver_menu, nullptr);
    // Revealed, as its hidden command does (a hidden action cannot be enabled), then off.
    solver_menu->setVisible(true);
    solver_menu->setEnabled(false);
    s.view_state.zoom_level = 3.0;
    const std::string stem =
        s.model_file_location.model_file_folder + s.model_file_location.model_file_stem;

    w.frm->AnalysisGo_Click();
    EXPECT_EQ(s.view_state.zoom_level, 1.0);
    ASSERT_TRUE(w.frm->Timer1().isActive()) << w.frm->status_text();
    ASSERT_TRUE(wait_until([&] { return !w.frm->Timer1().isActive(); }, kSolveWaitMs));

    const GrossDisplacementState& gross = s.gross_displacement_state;
    const double factor = s.analysis_result.load_factor;
    EXPECT_GT(factor, 0.0);
    EXPECT_NE(gross.gross_vertical_displacement, 0.0);
    ASSERT_EQ(w.messages.shown.size(), 1u);
    EXPECT_EQ(w.messages.shown[0].title, "Gross displacement analysis");
    EXPECT_EQ(
        w.messages.shown[0].text,
        gross_displacement_message(gross.gross_vertical_displacement,
                                   gross.gross_radial_displacement, gross.gross_closure_error));
    const std::string history = testing::file_text(stem + ".grd");
    ASSERT_EQ(std::count(history.begin(), history.end(), '\n'), 1) << history;
    EXPECT_NEAR(std::stod(history), factor, 1e-5 * factor) << history;
    EXPECT_TRUE(fs::exists(stem + ".tv0"));
    EXPECT_EQ(gross.gross_displacement_run, 2.0);
    EXPECT_TRUE(solver_menu->isEnabled());
}

// Regression: the window's working copy was made without the project's geometry files beside it
// (and the runner refused a packed project), so the two roads saw different bridges.
TEST(AnalyseWindow, ProjectsWithGeometryFilesGiveTheFactorTheRunnerPrints)
{
    for (const char* fixture :
         {"user_span.tvx", "geometry/profile.tvx", "packing/two_user_spans.tvx",
          "packing/two_user_spans_packed.tvx"}) {
        SCOPED_TRACE(fixture);
        AnalyseWindow w;
        const fs::path project = fs::path(TAVO_FIXTURES_DIR) / fixture;
        const testing::RunResult headless =
            testing::run_runner(w.scratch.folder("runner"), "'" + project.string() + "'");
        ASSERT_EQ(headless.exit_code, 0) << headless.err;
        ASSERT_EQ(headless.factors.size(), 1u);

        w.open_fixture(fixture);
        ASSERT_FALSE(w.frm->session().model_invalid);
        EXPECT_TRUE(w.messages.shown.empty() ||
                    w.messages.shown[0].text.find("lower than the arch") != std::string::npos)
            << w.messages.shown[0].text;
        w.frm->AnalysisGo_Click();
        ASSERT_TRUE(w.frm->Timer1().isActive()) << w.frm->status_text();
        ASSERT_TRUE(wait_until([&] { return !w.frm->Timer1().isActive(); }, kSolveWaitMs));
        // The runner prints six significant digits.
        const double factor = w.frm->session().analysis_result.load_factor;
        EXPECT_NEAR(factor, headless.factors[0], 1e-5 * std::max(1.0, std::fabs(factor)))
            << w.frm->status_text();
    }
}

// Regression: the analysis reader's and the model build's refusals of an opened file named no
// file. Each names the file where the user keeps it (never the working copy) and what is wrong.
TEST(AnalyseWindow, RefusalsOfAnOpenedFileNameTheFileAndWhatIsWrong)
{
    Scratch folder;
    const std::string lonely = folder.folder() + "lonely.tvx";
    fs::copy_file(fs::path(TAVO_FIXTURES_DIR) / "user_span.tvx", lonely);
    const std::string letter =
        (fs::path(TAVO_FIXTURES_DIR) / "letter_in_number.tvx").lexically_normal().string();
    // A stray character in the per-span geometry file, which is there: no missing file.
    const std::string stray = folder.folder() + "stray.tvx";
    fs::copy_file(fs::path(TAVO_FIXTURES_DIR) / "user_span.tvx", stray);
    std::string shape = testing::file_text(fs::path(TAVO_FIXTURES_DIR) / "user_span.tv1");
    const std::size_t third_line = shape.find("\r\n", shape.find("\r\n") + 2) + 2;
    shape.insert(third_line, "x");
    std::ofstream(folder.folder() + "stray.tv1", std::ios::binary) << shape;
    // A NUL byte inside a span length: the value is quoted whole, the NUL written out
    // (regression: the message ended at the NUL).
    const std::string nul = folder.folder() + "nul.tvx";
    std::string project = testing::file_text(fs::path(TAVO_FIXTURES_DIR) / "template.tvx");
    project.replace(project.find("5000,1250"), 4, std::string("50") + '\0' + "00");
    std::ofstream(nul, std::ios::binary) << project;
    struct Case {
        std::string path;
        std::string text;  // the message begins with it
    } cases[] = {
        {letter, "Input file has invalid format\r\n" + letter + "\r\nSPANDATA_1: "},
        {lonely, "Input file has invalid format\r\n" + lonely + "\r\n" + folder.folder() +
                     "lonely.tv1\r\nThe file is missing; the project reads span 1's "
                     "user-defined arch shape from it."},
        {stray, "Input file has invalid format\r\n" + stray + "\r\n" + folder.folder() +
                    "stray.tv1\r\nThe file cannot be read, line 3: \"x"},
        {nul, "Input file has invalid format\r\n" + nul +
                  "\r\nSPANDATA_1: not a number: \"50\\x0000\" (line 10)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        AnalyseWindow w;
        std::int16_t have_path = 1;
        std::string path = c.path;
        w.frm->open_project_file(have_path, path);
        ASSERT_EQ(w.messages.shown.size(), 1u);
        EXPECT_EQ(w.messages.shown[0].text.rfind(c.text, 0), 0u) << w.messages.shown[0].text;
        EXPECT_EQ(w.messages.shown[0].text.find("tvx42"), std::string::npos);
    }
}

// Regression: an Open whose file could not be read left the window without a model, the
// project that was open lost from view.
TEST(AnalyseWindow, AnOpenThatCannotBeReadRestoresThePreviousProject)
{
    AnalyseWindow w;
    w.open_example("single_span.tvx");
    const AnalysisSession& s = w.frm->session();
    const std::string working_copy =
        s.run_folders.working_folder + s.run_folders.working_stem + ".tvx";
    const std::string before = testing::file_text(working_copy);
    ASSERT_FALSE(s.model_invalid);

    // Regression: while the refusal was up the caption named the refused file; it shows the
    // project that stays open, as the status bar does.
    std::string caption_behind;
    std::string status_behind;
    w.messages.on_show = [&] {
        caption_behind = w.frm->windowTitle().toStdString();
        status_behind = w.frm->status_text();
    };
    w.open_fixture("truncated.tvx");
    w.messages.on_show = nullptr;
    EXPECT_EQ(caption_behind, "TAVO 1.5 - single_span");
    EXPECT_EQ(status_behind, w.frm->status_text());
    ASSERT_EQ(w.messages.shown.size(), 1u);
    const std::string truncated =
        (fs::path(TAVO_FIXTURES_DIR) / "truncated.tvx").lexically_normal().string();
    EXPECT_EQ(
        w.messages.shown[0].text.rfind("Input file has invalid format\r\n" + truncated + "\r\n", 0),
        0u)
        << w.messages.shown[0].text;
    EXPECT_EQ(w.frm->windowTitle().toStdString(), "TAVO 1.5 - single_span");
    EXPECT_EQ(testing::file_text(working_copy), before);
    EXPECT_EQ(s.saved_project_location.saved_project_name, "single_span");
    EXPECT_FALSE(s.model_invalid);
    EXPECT_TRUE(w.enabled(MainFrmControl::AnalysisGo));
    EXPECT_TRUE(w.enabled(MainFrmControl::Geometry));

    w.frm->AnalysisGo_Click();
    ASSERT_TRUE(w.frm->Timer1().isActive()) << w.frm->status_text();
    ASSERT_TRUE(wait_until([&] { return !w.frm->Timer1().isActive(); }, kSolveWaitMs));
    EXPECT_EQ(w.frm->status_text().rfind("Failure load factor = ", 0), 0u) << w.frm->status_text();
}

TEST(AnalyseWindow, EscDuringTheSolveEndsInAnAbortOrTheResultAndAnalyseRecovers)
{
    AnalyseWindow w;
    w.open_example("single_span.tvx");
    w.frm->AnalysisGo_Click();
    ASSERT_TRUE(w.frm->Timer1().isActive());
    // Esc before the first tick: the tick either sees the solve running and aborts it, or
    // sees it finished already (a fast machine); both stop the timer.
    w.frm->session().abort_requested = 1;
    ASSERT_TRUE(wait_until([&] { return !w.frm->Timer1().isActive(); }, kSolveWaitMs));
    if (w.frm->status_text() == "Analysis aborted") {
        EXPECT_TRUE(w.enabled(MainFrmControl::AnalysisGo));
        // The next Analyse rebuilds the model and solves to the end.
        w.frm->AnalysisGo_Click();
        ASSERT_TRUE(w.frm->Timer1().isActive());
        EXPECT_EQ(w.frm->session().abort_requested, 0);
        ASSERT_TRUE(wait_until([&] { return !w.frm->Timer1().isActive(); }, kSolveWaitMs));
    }
    EXPECT_EQ(w.frm->status_text().rfind("Failure load factor = ", 0), 0u) << w.frm->status_text();
}

// The table road runs every pass inside the command: the result is there when it returns.
TEST(AnalyseWindow, TableRoadAnalysesEachProjectToItsCarryingCapacity)
{
    struct Row {
        const char* fixture;
        bool finite_strength;
    };
    for (const Row& row :
         {Row{"formulation/template_axle_100.tvx", false},
          Row{"../../examples/single_span.tvx", false}, Row{"../../examples/two_span.tvx", true}}) {
        SCOPED_TRACE(row.fixture);
        AnalyseWindow w;
        w.open_fixture(row.fixture);
        ASSERT_FALSE(w.frm->session().model_invalid);
        w.frm->session().solver_code = kSolverInternalSimplex;
        ASSERT_EQ(w.frm->session().crushing_iteration_settings.finite_strength_on == 1.0,
                  row.finite_strength);

        w.frm->AnalysisGo_Click();
        EXPECT_FALSE(w.frm->Timer1().isActive());
        EXPECT_EQ(w.frm->status_text().rfind("  BRIDGE CARRYING CAPACITY = ", 0), 0u)
            << w.frm->status_text();
        EXPECT_GT(w.frm->session().analysis_result.load_factor, 0.0);
        EXPECT_TRUE(w.enabled(MainFrmControl::viewcontrol));
        EXPECT_TRUE(w.enabled(MainFrmControl::shthrust));
        EXPECT_TRUE(w.enabled(MainFrmControl::summary));
        EXPECT_FALSE(w.enabled(MainFrmControl::AnalysisGo));
        EXPECT_EQ(w.frm->mouse_pointer(), kPointerDefault);
        EXPECT_TRUE(w.messages.shown.empty()) << w.messages.shown.front().text;

        const std::vector<std::string>& history = w.frm->iteration_history();
        ASSERT_FALSE(history.empty());
        EXPECT_EQ(history.front().rfind("ITERATION HISTORY (", 0), 0u) << history.front();
        EXPECT_EQ(w.enabled(MainFrmControl::IterativeReport), row.finite_strength);
        if (row.finite_strength) {
            // Shown once, as the report, with the list the window keeps.
            ASSERT_EQ(w.history_reports.size(), 1u);
            EXPECT_EQ(w.history_reports[0], history);
            // The crushing passes settle within the iteration limit.
            EXPECT_NE(std::find_if(history.begin(), history.end(),
                                   [](const std::string& line) {
                                       return line.rfind("Converged solution found (iteration ",
                                                         0) == 0;
                                   }),
                      history.end())
                << ::testing::PrintToString(history);
            EXPECT_FALSE(w.frm->iteration_frm().isVisible());
            EXPECT_EQ(w.frm->iteration_frm().windowTitle().toStdString(),
                      "TAVO - iterative analysis report");
        } else {
            EXPECT_EQ(history.size(), 3u);
            EXPECT_TRUE(w.history_reports.empty());
        }
    }
}

// Road 1 solves one case a run, the one its command script names: the window shows and reports
// that case, whichever case was on screen, with its factor, or its own reason for having none
// (a solve given up says that the bridge's factor is not decided).
TEST(AnalyseWindow, XpressRoadReportsTheCaseItsCommandScriptSolved)
{
    // Rigid, two cases: 0.4130624249 and 7.465316308.
    struct Row {
        int named;      // the case the command script names
        int on_screen;  // the case shown when Analyse is clicked
        bool gives_up;  // the stand-in gives up on the named case
        const char* result;
    };
    for (const Row& row : {Row{1, 2, false, "Critical load factor = 0.41 (load case 1)"},
                           Row{2, 1, false, "Critical load factor = 7.47 (load case 2)"},
                           Row{1, 2, true, "No solution found (the solver stopped: "}}) {
        SCOPED_TRACE("case " + std::to_string(row.named) + (row.gives_up ? ", gives up" : ""));
        // A program folder of the test's own, its XPRESS command script naming the case.
        Scratch program;
        const std::string bin = program.folder("bin");
        const std::string built = std::string(TAVO_BINARY_DIR) + "/bin/";
        fs::create_directories(bin + "xpressmp");
        fs::create_symlink(built + "xpressmp/mp-opt", bin + "xpressmp/mp-opt");
        fs::create_symlink(built + "libtavo_1_5.so", bin + "libtavo_1_5.so");
        std::ofstream(bin + "xpressmp/batch.xlp", std::ios::binary)
            << "rhsname RHS0000" << row.named << "\r\n";

        AnalyseWindow w(bin);
        w.open_fixture("solvers/two_vehicles_one_block_pier.tvx");
        ASSERT_FALSE(w.frm->session().model_invalid);
        w.frm->session().solver_code = kSolverXpressBatch;
        w.frm->UpDown1()->setValue(row.on_screen);
        ASSERT_EQ(w.frm->session().current_load_case, row.on_screen);

        if (row.gives_up) ::setenv("TAVO_STANDIN_GIVE_UP", "RHS00001", 1);
        w.frm->AnalysisGo_Click();
        if (row.gives_up) ::unsetenv("TAVO_STANDIN_GIVE_UP");

        EXPECT_EQ(w.frm->session().current_load_case, row.named);
        EXPECT_EQ(w.frm->UpDown1()->value(), row.named);
        std::ifstream in(rtf_report_path(w.frm->session()), std::ios::binary);
        const std::string report{std::istreambuf_iterator<char>(in), {}};
        ASSERT_FALSE(report.empty());
        EXPECT_NE(report.find(row.result), std::string::npos) << w.frm->status_text();
        if (row.gives_up) {
            // The reason in the status bar and the report, the note at its end.
            const std::string status = w.frm->status_text();
            EXPECT_TRUE(status.ends_with(kUndecidedNote)) << status;
            EXPECT_NE(report.find(status), std::string::npos) << status;
            EXPECT_EQ(report.find(kReportNoSolutionFallback), std::string::npos);
        } else {
            EXPECT_NE(report.find("Thrust in arch [load case " + std::to_string(row.named)),
                      std::string::npos);
        }
    }
}

TEST(AnalyseWindow, RefusedAtOnceWithoutAnEngineOrAModel)
{
    AnalyseWindow w;
    w.open_example("single_span.tvx");
    w.frm->set_analysis_driver(nullptr);  // the stand-in has no engine
    w.frm->AnalysisGo_Click();
    EXPECT_FALSE(w.frm->Timer1().isActive());
    ASSERT_EQ(w.messages.shown.size(), 1u);
    EXPECT_EQ(w.messages.shown[0].text, kMissingEngineLibraryText);
    EXPECT_TRUE(w.enabled(MainFrmControl::AnalysisGo));
}

// Regression: Analyse on a model whose build failed only beeped. It reads the working copy
// again, so the user is told why every time, and goes ahead once the build succeeds.
TEST(AnalyseWindow, AnalyseOnAFailedBuildReadsTheProjectAgainAndShowsWhy)
{
    AnalyseWindow w;
    // The abutment-profile project without its profile files.
    const std::string folder = w.scratch.folder("alone");
    fs::copy_file(fs::path(TAVO_FIXTURES_DIR) / "geometry" / "profile.tvx", folder + "profile.tvx");
    std::int16_t have_path = 1;
    std::string path = folder + "profile.tvx";
    w.frm->open_project_file(have_path, path);
    ASSERT_TRUE(w.frm->session().model_invalid);
    ASSERT_EQ(w.messages.shown.size(), 1u);
    const std::string why = w.messages.shown[0].text;
    EXPECT_EQ(why, "No such file, or path incorrect\r\n" + folder +
                       "profile.adl\r\nThe file is missing; the project reads the left "
                       "abutment's profile from it.");

    w.frm->AnalysisGo_Click();
    EXPECT_FALSE(w.frm->Timer1().isActive());
    ASSERT_EQ(w.messages.shown.size(), 2u);
    EXPECT_EQ(w.messages.shown[1].text, why);

    // With the profiles in place the same command builds the model and analyses it.
    const RunFolders& run = w.frm->session().run_folders;
    for (const char* ext : {".adl", ".adr"}) {
        fs::copy_file(fs::path(TAVO_FIXTURES_DIR) / "geometry" / (std::string("profile") + ext),
                      run.working_folder + run.working_stem + ext);
    }
    w.frm->AnalysisGo_Click();
    EXPECT_FALSE(w.frm->session().model_invalid);
    ASSERT_TRUE(w.frm->Timer1().isActive()) << w.frm->status_text();
    ASSERT_TRUE(wait_until([&] { return !w.frm->Timer1().isActive(); }, kSolveWaitMs));
    EXPECT_EQ(w.frm->status_text().rfind("Failure load factor = ", 0), 0u) << w.frm->status_text();
    EXPECT_EQ(w.messages.shown.size(), 2u);
}

}  // namespace
}  // namespace tavo
