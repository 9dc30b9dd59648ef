/*
 * Drives run_analysis_step through each mode against fixture projects. Recording fakes stand in
 * for the model steps, solvers, plotter and hosts, so each test compares the ordered list of
 * recorded calls and the message boxes shown. Most tests load a project with mode -1, clear the
 * record, then run the mode under test on the same session, because later modes depend on what
 * loading left behind. The tests cover the call order on each solver road, load warnings and error
 * boxes, the model_invalid flag that blocks analysis until a clean rebuild, sizing of the linear
 * programme, and reading and redrawing solutions.
 */
#include "analysis/run_analysis_step.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/size_linear_programme.h"
#include "project/project_format.h"
#include "project/value_limits.h"
#include "support/fake_neighbours.h"
#include "support/fakes.h"
#include "tests/support/test_files.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;
using Calls = std::vector<std::string>;

// Ends in a separator so a stem, or a stem and extension, can be appended directly, as in the
// template.tvx path expected in a refusal.
const std::string kFixtures = std::string(TAVO_FIXTURES_DIR) + "/";
// What the fake main window records when a solved read saves the picture: temp.bmp in the scratch
// folder, which the reset points at the fixtures folder here.
const std::string kPicture = "save_picture " + kFixtures + "temp.bmp";
// The status call recorded after the MPS file is written: 34 blanks that overwrite the table-size
// text.
const std::string kClearedStatus = "status " + std::string(34, ' ');
// Text of the box shown when a step fails as if a file were missing; the reader's refusals use
// kInvalidFormat instead.
const std::string kFileNotFound = "No such file, or path incorrect";
const std::string kInvalidFormat = "Input file has invalid format";

// One session on a fixture, the recording neighbours and the host fakes.
class RunAnalysisStep : public ::testing::Test {
protected:
    // Hosts must point at the fakes before any run, because every message box and view-menu read
    // goes through them. The test then starts on the template fixture and the internal simplex
    // road.
    void SetUp() override
    {
        hosts.messages = &messages;
        hosts.view_menu = &view_menu;
        neighbours = fakes.bundle();
        use_fixture("template");
        s.solver_code = kSolverInternalSimplex;
    }

    // Only the folder and stem are set; the code under test appends the extension, so the reader
    // opens template.tvx for the stem "template".
    void use_fixture(const std::string& stem)
    {
        s.model_file_location.model_file_folder = kFixtures;
        s.model_file_location.model_file_stem = stem;
    }

    // Runs the mode and returns what the call left in the mode variable.
    std::int16_t run(std::int16_t mode)
    {
        // mode is passed as a variable the call may change, and the returned copy lets tests
        // compare it with the mode they asked for.
        run_analysis_step(s, hosts, neighbours, mode);
        return mode;
    }

    // Loads the project (mode -1) and forgets what that showed and called.
    void load()
    {
        run(kModeLoadModel);
        forget();
    }

    void forget()
    {
        // Only the call log and the shown boxes are cleared; effects and the failing list set by a
        // test stay in force for later runs.
        fakes.log.calls.clear();
        messages.shown.clear();
    }

    Calls& calls() { return fakes.log.calls; }

    // A refusal of the reader as its first line: the second names what it refused.
    std::vector<std::string> message_texts() const
    {
        std::vector<std::string> texts;
        for (const testing::ShownMessage& m : messages.shown) {
            // rfind with position 0 is a prefix test. A refusal carries the file path and the
            // refused item on later lines, so collapsing it to its first line lets rows compare
            // refusals without spelling out paths.
            const bool refusal = m.text.rfind(kInvalidFormat + "\r\n", 0) == 0;
            texts.push_back(refusal ? kInvalidFormat : m.text);
        }
        return texts;
    }

    AnalysisSession s;
    // Records each box with its text, title, icon and buttons.
    testing::FakeMessageHost messages;
    // Tests check items here to decide what the drawing's display flags become.
    testing::FakeViewMenuHost view_menu;
    HostServices hosts;
    testing::FakeNeighbours fakes;
    // A copy of the fake bundle, so a test can swap one neighbour, such as the model steps or the
    // plotter, without touching the fakes.
    AnalysisNeighbours neighbours;
};

// The model-building steps that loading and a rebuild call, in this order. Each row that builds
// expects all four before any drawing.
const Calls kModelSteps = {"build_block_model", "match_ring_interfaces",
                           "prepare_spandrel_geometry", "apply_adv_char_changes"};

// Joins two expected call lists so rows can write the model steps once.
Calls concat(const Calls& a, const Calls& b)
{
    Calls out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

TEST_F(RunAnalysisStep, EachModeCallsItsStepsInOrder)
{
    // One mode run on a fresh session. It names the solver road, an optional load before the run,
    // a session tweak, and the exact calls and mode expected.
    struct Row {
        const char* name;
        std::int16_t solver_code;
        bool load_first;  // mode -1 runs first, unrecorded
        std::function<void(AnalysisSession&)> setup;
        std::int16_t mode;
        Calls expected;
        std::int16_t mode_after;
    };
    const auto none = [](AnalysisSession&) {};
    // A positive load factor, so the read and redraw modes treat the run as solved and draw the
    // result rather than the input.
    const auto solved = [](AnalysisSession& a) { a.analysis_result.load_factor = 3.5; };
    // clang-format off
    const Row rows[] = {
        {"-999 resets only", 0, false, none, -999, {}, -999},
        {"-2 redraws the input", 0, true, none, -2, {"clear_picture", "plot_bridge -2 0"}, -2},
        {"-3 behaves as -2", 0, true, none, -3, {"clear_picture", "plot_bridge -3 0"}, -3},
        {"-1 on the table road", 0, false, none, -1,
         concat(kModelSteps, {"clear_picture", "plot_bridge -1 0"}), -1},
        {"-1 on the engine road hands the model over", 10, false, none, -1,
         concat(kModelSteps, {"clear_picture", "send_model_to_engine", "plot_bridge -1 0"}), -1},
        {"0 internal simplex formulates", 0, true, none, 0, {"formulate_lp"}, 0},
        {"0 XPRESS writes the MPS file", 1, true, none, 0,
         {"formulate_lp", "status Required space for .TAB file= 0Mb", "write_mps_file",
          kClearedStatus}, 0},
        {"0 PCx writes the MPS file", 3, true, none, 0,
         {"formulate_lp", "status Required space for .TAB file= 0Mb", "write_mps_file",
          kClearedStatus}, 0},
        {"0 engine starts the solve", 10, true, none, 0,
         {"status Solving...", "start_engine_solve"}, 0},
        {"1 internal simplex", 0, true, solved, 1,
         {"read_simplex_solution 1 analysis", "clear_picture", "plot_bridge 1 0", kPicture}, 1},
        {"1 XPRESS", 2, true, solved, 1,
         {"read_external_solution_xpress analysis", "clear_picture", "plot_bridge 1 0", kPicture}, 1},
        {"1 PCx", 3, true, solved, 1,
         {"read_external_solution_pcx analysis", "clear_picture", "plot_bridge 1 0", kPicture}, 1},
        {"1 engine", 10, true, solved, 1,
         {"show_engine_load_factor 1", "clear_picture", "plot_bridge 1 0", kPicture}, 1},
        {"2 internal simplex redraws", 0, true, solved, 2,
         {"read_simplex_solution 1 redraw", "clear_picture", "plot_bridge 2 0"}, 2},
        {"3 XPRESS redraws", 1, true, solved, 3,
         {"read_external_solution_xpress redraw", "clear_picture", "plot_bridge 3 0"}, 3},
        {"2 engine redraws the case shown", 10, true,
         [](AnalysisSession& a) { a.analysis_result.load_factor = 2.0; a.current_load_case = 2.0; }, 2,
         {"show_engine_load_factor 2", "clear_picture", "plot_bridge 2 0"}, 2},
        {"4 ends", 0, true, none, 4, {"end_program"}, 4},
        {"5 ends", 0, true, none, 5, {"end_program"}, 5},
        {"99 ends", 0, true, none, 99, {"end_program"}, 99},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from a default session, so nothing one row loads or solves carries into
        // the next.
        s = AnalysisSession{};
        use_fixture("template");
        // Solver codes in these rows: 0 internal simplex, 1 and 2 XPRESS, 3 PCx, 10 the engine.
        // Only the MPS-writing rows use 1, and only the read rows use 2.
        s.solver_code = row.solver_code;
        if (row.load_first) load();
        // Clears the record for rows that skip loading as well, so any fake state left by SetUp
        // cannot leak into the comparison.
        forget();
        row.setup(s);
        // Every mode in this table leaves the mode variable as it was passed in.
        EXPECT_EQ(run(row.mode), row.mode_after);
        EXPECT_EQ(calls(), row.expected);
        // None of these runs should show a box; warnings and errors are tested separately.
        EXPECT_TRUE(messages.shown.empty());
    }
}

TEST_F(RunAnalysisStep, ModeMinus999OnlyResets)
{
    // Planted so the test can see that mode -999 resets the sizes and the scratch folder.
    s.lp_dimensions.total_blocks = 5.0;
    s.model_file_location.scratch_folder = "elsewhere/";
    run(kModeResetOnly);
    EXPECT_EQ(s.lp_dimensions.total_blocks, 0.0);
    // After the reset the scratch folder follows the project folder, which SetUp set to the
    // fixtures folder.
    EXPECT_EQ(s.model_file_location.scratch_folder, kFixtures);
    EXPECT_EQ(s.bridge_data.span_count, 0);  // nothing read
}

TEST_F(RunAnalysisStep, LoadingResetsThenReadsBeforeTheModelIsBuilt)
{
    // Left over from another project: mode -1 clears the first two itself, the reset the third.
    s.point_load_list.largest_live_load_pressure = 7.0;
    s.block_load_tables.fill_below_arch_warning = 1.0;
    s.lp_dimensions.total_blocks = 999.0;
    // -1 is a value the build never produces, so it shows whether the effect ran at all.
    double blocks_at_build = -1.0;
    double pressure_at_build = -1.0;
    // The effect runs inside the fake builder, so it sees the session as it was when the model was
    // built, after the reset and the read.
    fakes.log.effects["build_block_model"] = [&](AnalysisSession& a) {
        blocks_at_build = a.lp_dimensions.total_blocks;
        pressure_at_build = a.point_load_list.largest_live_load_pressure;
    };
    run(kModeLoadModel);
    EXPECT_EQ(blocks_at_build, 40.0);  // reset to 0, then the template's 40 blocks
    EXPECT_EQ(pressure_at_build, 0.0);
    EXPECT_TRUE(messages.shown.empty());  // the old backfill flag raises no warning
    EXPECT_FALSE(s.model_invalid);
}

// Each row gives a fixture, a solver road and whether the builder raises the backfill flag, then
// lists the expected warnings in order. On the engine road (code 10) the finite-strength warning
// never appears.
TEST_F(RunAnalysisStep, LoadingWarnsUnderItsConditionsOnly)
{
    struct Row {
        const char* fixture;
        std::int16_t solver_code;
        bool fill_below_arch;  // what the model builder finds
        std::vector<std::string> expected;
    };
    // The warning texts come from project headers, so rows compare them by value rather than
    // spelling them out.
    const std::string backfill = kBackfillBelowArchWarning;
    const std::string finite = kFiniteStrengthRingWarning;
    // The two-span fixture has finite-strength masonry and two blocks bonded between rings.
    // clang-format off
    const Row rows[] = {
        {"template", 0, false, {}},
        {"template", 0, true, {backfill}},
        {"two_span", 0, false, {finite}},
        {"two_span", 3, true, {backfill, finite}},
        {"two_span", 10, true, {backfill}},
        {"two_span", 10, false, {}},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.fixture) + " code " + std::to_string(row.solver_code) +
                     (row.fill_below_arch ? " with fill below the arch" : ""));
        s = AnalysisSession{};
        use_fixture(row.fixture);
        s.solver_code = row.solver_code;
        forget();
        // Stands in for the real builder, which sets this flag when fill lies below the arch. The
        // run then decides whether that flag becomes a warning box.
        fakes.log.effects["build_block_model"] = [&](AnalysisSession& a) {
            if (row.fill_below_arch) a.block_load_tables.fill_below_arch_warning = 1.0;
        };
        run(kModeLoadModel);
        // When both warnings appear, backfill comes before finite strength.
        EXPECT_EQ(message_texts(), row.expected);
        for (const testing::ShownMessage& m : messages.shown) {
            EXPECT_EQ(m.title, "TAVO");
            EXPECT_EQ(m.icon, MessageIcon::exclamation);
            EXPECT_EQ(m.buttons, MessageButtons::ok);
        }
        // The warnings come after the drawing.
        if (!row.expected.empty()) {
            // The drawing is the last recorded step, so loading still drew the bridge before the
            // warning boxes were shown.
            EXPECT_EQ(calls().back(), "plot_bridge -1 0");
        }
    }
}

TEST_F(RunAnalysisStep, UnreadableProjectShowsInvalidFormatOnceAndRefusesTheAnalysis)
{
    // A missing file, a file that ends early and a number field holding a letter. All three must
    // give the same single refusal.
    for (const char* stem : {"no_such_project", "truncated", "letter_in_number"}) {
        SCOPED_TRACE(stem);
        s = AnalysisSession{};
        use_fixture(stem);
        forget();
        run(kModeLoadModel);
        EXPECT_EQ(message_texts(), std::vector<std::string>{kInvalidFormat});
        EXPECT_EQ(messages.shown.at(0).title, "TAVO Error!");
        // The invalid-format box resets the menus through the main window, and no model step runs
        // once the read fails.
        EXPECT_EQ(calls(), Calls{"VisProps2"});
        EXPECT_TRUE(s.model_invalid);

        // Analyse then formulates and solves nothing.
        forget();
        // Planted so the test can see that a refused analysis overwrites any earlier load factor
        // with the no-solution value.
        s.analysis_result.load_factor = 1.5;
        run(kModeAssemble);
        EXPECT_TRUE(calls().empty());
        EXPECT_TRUE(messages.shown.empty());
        EXPECT_EQ(s.analysis_result.load_factor, kNoSolutionLoadFactor);
        // The pass counter is not advanced when the analysis is refused.
        EXPECT_EQ(s.crushing_iteration_settings.analysis_count, 0);
    }
}

TEST_F(RunAnalysisStep, ARebuildOfAnUnreadableProjectProducesNoLoadFactor)
{
    // The first assemble pass counts 1. A second pass therefore rebuilds the model, which re-reads
    // the project, now pointed at the truncated fixture.
    load();
    run(kModeAssemble);
    ASSERT_EQ(s.crushing_iteration_settings.analysis_count, 1);
    s.analysis_result.load_factor = 2.5;
    forget();
    use_fixture("truncated");
    run(kModeAssemble);
    EXPECT_EQ(message_texts(), std::vector<std::string>{kInvalidFormat});
    EXPECT_EQ(calls(), Calls{"VisProps2"});
    EXPECT_EQ(s.analysis_result.load_factor, kNoSolutionLoadFactor);
    // The failed rebuild leaves the count at 1 and produces no load factor.
    EXPECT_EQ(s.crushing_iteration_settings.analysis_count, 1);
}

// Guards against a half-built model being formulated and solved.
TEST_F(RunAnalysisStep, AFailedBuildShowsOneMessageGoesOnAndBlocksTheAnalysisUntilARebuild)
{
    // Each listed fake step fails the way a missing file would. The engine road is chosen so
    // send_model_to_engine runs and can fail too.
    fakes.log.failing = {"build_block_model", "match_ring_interfaces", "send_model_to_engine"};
    s.solver_code = kSolverEngine;
    run(kModeLoadModel);
    // Three steps failed, yet only one file-not-found box is shown.
    EXPECT_EQ(message_texts(), std::vector<std::string>{kFileNotFound});
    EXPECT_EQ(messages.shown.at(0).title, "TAVO Error!");
    // Every step after the failed ones still ran.
    EXPECT_EQ(calls(),
              concat(kModelSteps, {"clear_picture", "send_model_to_engine", "plot_bridge -1 0"}));
    EXPECT_TRUE(s.model_invalid);

    // Analyse: no sizing, no solve, no load factor, on either road.
    for (std::int16_t code : {kSolverEngine, kSolverInternalSimplex, kSolverPcx}) {
        SCOPED_TRACE(code);
        s.solver_code = code;
        s.analysis_result.load_factor = 4.0;
        forget();
        run(kModeAssemble);
        EXPECT_TRUE(calls().empty());
        // A refused run never sized the programme, so the column count stays 0 and the row buffers
        // stay empty.
        EXPECT_EQ(s.lp_dimensions.column_count, 0);
        EXPECT_TRUE(s.lp_row_buffers.lp_row_x.empty());
        EXPECT_EQ(s.analysis_result.load_factor, kNoSolutionLoadFactor);
        EXPECT_EQ(s.crushing_iteration_settings.analysis_count, 0);
        EXPECT_TRUE(s.model_invalid);
    }

    // A clean rebuild makes the model usable again.
    fakes.log.failing.clear();
    s.solver_code = kSolverInternalSimplex;
    // Loading again with nothing failing clears model_invalid, so the next assemble formulates.
    run(kModeLoadModel);
    EXPECT_FALSE(s.model_invalid);
    forget();
    run(kModeAssemble);
    EXPECT_EQ(calls(), Calls{"formulate_lp"});
    // The fake builder leaves the template's 40 blocks read from the file: (40 + 1 + 1 - 1) x 4 =
    // 164 columns.
    EXPECT_EQ(s.lp_dimensions.column_count, 164);
}

TEST_F(RunAnalysisStep, FailuresWhileProgrammingRefuseTheAnalysis)
{
    // The fake step that fails, the road that reaches it, the calls recorded up to and including
    // it, and the pass count left afterwards.
    struct Row {
        const char* failing;
        std::int16_t solver_code;
        Calls expected;
        std::int16_t analysis_count;
    };
    // clang-format off
    const Row rows[] = {
        {"formulate_lp", 1, {"formulate_lp"}, 0},
        {"write_mps_file", 3,
         {"formulate_lp", "status Required space for .TAB file= 0Mb", "write_mps_file",
          kClearedStatus}, 1},
        {"start_engine_solve", 10, {"status Solving...", "start_engine_solve"}, 0},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.failing);
        s = AnalysisSession{};
        use_fixture("template");
        s.solver_code = row.solver_code;
        fakes.log.failing.clear();
        load();
        // Set only after loading, so the load itself succeeds and just the named programming step
        // fails.
        fakes.log.failing = {row.failing};
        s.analysis_result.load_factor = 4.0;
        run(kModeAssemble);
        EXPECT_EQ(calls(), row.expected);
        EXPECT_EQ(message_texts(), std::vector<std::string>{kFileNotFound});
        EXPECT_EQ(s.analysis_result.load_factor, kNoSolutionLoadFactor);
        EXPECT_TRUE(s.model_invalid);
        // The PCx row counts its pass, because formulation succeeded before the MPS write failed.
        // The other two failures leave the count at 0.
        EXPECT_EQ(s.crushing_iteration_settings.analysis_count, row.analysis_count);
    }
}

// Memory that runs out while the programme is formulated is said to have run out, with the
// programme's size, not taken for a missing file.
TEST_F(RunAnalysisStep, MemoryRunningOutWhileProgrammingSaysSoWithTheProgrammeSize)
{
    load();
    // Throws from inside the formulation step, after sizing has set the row and column counts that
    // the message reports.
    fakes.log.effects["formulate_lp"] = [](AnalysisSession&) { throw std::bad_alloc(); };
    s.analysis_result.load_factor = 4.0;
    run(kModeAssemble);
    EXPECT_EQ(calls(), Calls{"formulate_lp"});
    // The expected text is built from the same counts the session holds after the failed run.
    EXPECT_EQ(message_texts(), std::vector<std::string>{out_of_memory_text(
                                   s.lp_dimensions.row_count, s.lp_dimensions.column_count)});
    EXPECT_NE(message_texts().at(0).find(" columns"), std::string::npos);
    EXPECT_EQ(s.analysis_result.load_factor, kNoSolutionLoadFactor);
    EXPECT_TRUE(s.model_invalid);
}

// A step that fails for a cause other than a file says what failed and why, never that a
// file is missing (a point-load table outgrown, a division by zero in a support's blocks were
// both shown as "No such file, or path incorrect"); a value the model cannot be built with
// names its section, item and value as the reader's refusals do.
TEST_F(RunAnalysisStep, AFailureOtherThanAFilesNamesItsCause)
{
    // Each row names the fake step that raises, the mode that reaches it, the raised error and the
    // one box text expected.
    const struct {
        const char* step;
        std::int16_t mode;
        std::function<void()> fail;
        std::string message;
    } rows[] = {
        {"build_block_model", kModeLoadModel,
         [] { raise_error(ErrorKind::subscript, "subscript out of range"); },
         "The model could not be built\r\nsubscript out of range"},
        {"build_block_model", kModeLoadModel,
         [] { raise_error(ErrorKind::division_by_zero, "division by zero"); },
         "The model could not be built\r\ndivision by zero"},
        {"build_block_model", kModeLoadModel,
         [] { throw ValueRefused(ErrorKind::invalid_argument, "PIERDATA support 1, height"); },
         kInvalidFormat + "\r\n" + kFixtures + "template.tvx\r\nPIERDATA support 1, height"},
        {"formulate_lp", kModeAssemble, [] { raise_error(ErrorKind::overflow, "overflow"); },
         "The model could not be built\r\noverflow"},
        {"plot_bridge", kModeLoadModel,
         [] { raise_error(ErrorKind::subscript, "subscript out of range"); },
         "The drawing could not be made\r\nsubscript out of range"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.message);
        s = AnalysisSession{};
        s.solver_code = kSolverInternalSimplex;
        use_fixture("template");
        fakes.log.effects.clear();
        // A formulation failure needs a loaded model, so assemble rows load first. Loading rows
        // start straight from the reset session.
        if (row.mode == kModeAssemble) load();
        messages.shown.clear();
        // The effect raises the row's error from inside the named step, so the run meets it at
        // that point.
        fakes.log.effects[row.step] = [&row](AnalysisSession&) { row.fail(); };
        run(row.mode);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, row.message);
        EXPECT_EQ(messages.shown[0].title, "TAVO Error!");
        // A failed drawing leaves the model usable. A failure in any model or programming step
        // marks it invalid.
        EXPECT_EQ(s.model_invalid, row.step != std::string("plot_bridge"));
    }
}

TEST_F(RunAnalysisStep, AProgrammeBeyondTheColumnLimitIsRefusedWithItsOwnMessage)
{
    load();
    // (2000 + 1 + 1 - 1) x 4 = 8004 columns.
    s.lp_dimensions.total_blocks = 2000.0;
    s.analysis_result.load_factor = 4.0;
    run(kModeAssemble);
    ASSERT_EQ(messages.shown.size(), 1U);
    EXPECT_EQ(messages.shown[0].title, "TAVO Error!");
    EXPECT_NE(messages.shown[0].text.find("8004 columns"), std::string::npos);
    EXPECT_NE(messages.shown[0].text.find("7889"), std::string::npos);
    // The refusal comes before formulation, so nothing is recorded and neither the row buffers nor
    // the tableau are allocated.
    EXPECT_TRUE(calls().empty());
    EXPECT_TRUE(s.lp_row_buffers.lp_row_x.empty());
    EXPECT_TRUE(s.simplex_tableau.simplex_tableau.empty());
    EXPECT_EQ(s.analysis_result.load_factor, kNoSolutionLoadFactor);
    EXPECT_TRUE(s.model_invalid);
}

TEST_F(RunAnalysisStep, TheSecondAnalysisPassRebuildsBeforeSizing)
{
    load();
    run(kModeAssemble);
    // The first pass (count 0 to 1) only formulates, without rebuilding.
    EXPECT_EQ(calls(), Calls{"formulate_lp"});
    forget();
    double blocks_at_build = -1.0;
    fakes.log.effects["build_block_model"] = [&](AnalysisSession& a) {
        blocks_at_build = a.lp_dimensions.total_blocks;
    };
    // With the count at 1, this pass rebuilds the model before sizing.
    run(kModeAssemble);
    // No picture clearing and no engine transfer in the rebuild.
    EXPECT_EQ(calls(), concat(kModelSteps, {"formulate_lp"}));
    // The reset before the re-read sets the block total back to 0, so the build sees the file's 40
    // again.
    EXPECT_EQ(blocks_at_build, 40.0);  // reset and read afresh, not accumulated
    EXPECT_EQ(s.crushing_iteration_settings.analysis_count, 2);

    // The engine road never counts passes and so never rebuilds.
    s = AnalysisSession{};
    use_fixture("template");
    s.solver_code = kSolverEngine;
    load();
    run(kModeAssemble);
    run(kModeAssemble);
    // Two engine passes leave build_block_model unrecorded after the load was forgotten, and the
    // count at 0.
    EXPECT_EQ(fakes.log.named("build_block_model").size(), 0U);
    EXPECT_EQ(s.crushing_iteration_settings.analysis_count, 0);
}

TEST_F(RunAnalysisStep, TheRealBlockBuilderLoadsAndSizesTheFixtures)
{
    // Counts worked out by hand in size_linear_programme_test.cpp.
    struct Row {
        const char* fixture;
        int columns;
        double rows;
    };
    // The real model steps replace the recording fake, so only the clear, plot and formulate calls
    // are still recorded.
    DefaultModelSteps model_steps;
    neighbours.model = &model_steps;
    for (const Row& row : {Row{"template", 204, 44.0}, Row{"two_span", 672, 382.0}}) {
        SCOPED_TRACE(row.fixture);
        s = AnalysisSession{};
        use_fixture(row.fixture);
        s.solver_code = kSolverInternalSimplex;
        forget();
        run(kModeLoadModel);
        run(kModeAssemble);
        // Warnings may be shown for a fixture, but no error box may be.
        for (const testing::ShownMessage& m : messages.shown) EXPECT_NE(m.title, "TAVO Error!");
        EXPECT_FALSE(s.model_invalid);
        EXPECT_EQ(calls(), (Calls{"clear_picture", "plot_bridge -1 0", "formulate_lp"}));
        EXPECT_EQ(s.lp_dimensions.column_count, row.columns);
        // These differ from the fake-builder counts, because the real builder derives the block
        // total from the geometry.
        EXPECT_EQ(s.lp_dimensions.row_count, row.rows);
        EXPECT_EQ(s.crushing_iteration_settings.analysis_count, 1);
    }
}

using tavo::testing::ScratchFolder;

using tavo::testing::file_text;

TEST_F(RunAnalysisStep, AFileMissingBesideTheProjectIsReportedByWhoNeedsIt)
{
    DefaultModelSteps model_steps;
    neighbours.model = &model_steps;
    // A scratch folder, so a project can be placed with files deliberately left out beside it.
    ScratchFolder scratch;
    s.model_file_location.model_file_folder = scratch.folder();
    s.model_file_location.model_file_stem = "project";
    s.solver_code = kSolverEngine;
    // With stem "project", every side file the run asks for is named project plus an extension in
    // this folder.
    const fs::path project = scratch.folder() + "project.tvx";

    // A user-defined span without its ".tv1" geometry file: met while reading.
    fs::copy_file(kFixtures + "user_span.tvx", project);
    // The missing geometry file is met by the reader, so this gives the reader's refusal and no
    // model step runs.
    run(kModeLoadModel);
    EXPECT_EQ(message_texts(), std::vector<std::string>{kInvalidFormat});
    EXPECT_EQ(calls(), Calls{"VisProps2"});

    // A left abutment outlined by a ".adl" profile that is not there: met while building, and
    // the call goes on.
    forget();
    std::string text = file_text(kFixtures + "two_span.tvx");
    // The replacement has the same 10 characters, so only the section name changes and the rest of
    // the file keeps its layout.
    text.replace(text.find("PIERDATA_0"), 10, "P999DATA_0");
    // Overwrites the copied project in place with the edited text.
    std::ofstream(project, std::ios::binary | std::ios::trunc) << text;
    run(kModeLoadModel);
    EXPECT_EQ(message_texts(),
              std::vector<std::string>{kFileNotFound + "\r\n" + scratch.folder() +
                                       "project.adl\r\nThe file is missing; the project reads "
                                       "the left abutment's profile from it."});
    // After the missing-profile box the load carries on, so the engine transfer and the drawing
    // still happen.
    EXPECT_EQ(calls(), (Calls{"clear_picture", "send_model_to_engine", "plot_bridge -1 0"}));
    EXPECT_TRUE(s.model_invalid);
}

TEST(TabFileSpaceStatus, TruncatesTheTableSizeToOneDecimal)
{
    struct Row {
        double rows, columns;
        const char* expected;
    };
    // The table holds (rows + 1) x (columns + 1) eight-byte values. The size in MB (1,048,576
    // bytes) is truncated to one decimal place, with a leading zero dropped.
    const Row rows[] = {
        // 3,000 x 8 x 4,000 = 96,000,000 bytes = 91.55 MB.
        {2999, 3999, "Required space for .TAB file= 91.5Mb"},
        // 4 x 8 x 3,277 = 104,864 bytes, just over 0.1 MB.
        {3, 3276, "Required space for .TAB file= .1Mb"},
        {127, 1023, "Required space for .TAB file= 1Mb"},
        {4, 164, "Required space for .TAB file= 0Mb"},
    };
    for (const Row& row : rows) {
        // 128 x 8 x 1,024 = 1,048,576 bytes, exactly 1 MB, is shown as "1Mb". 5 x 8 x 165 = 6,600
        // bytes truncates to "0Mb".
        EXPECT_EQ(tab_file_space_status(row.rows, row.columns), row.expected);
    }
}

TEST_F(RunAnalysisStep, TheExternalRoadShowsTheTableSizeBeforeWritingAndClearsItAfter)
{
    // The XPRESS batch road writes an MPS file, so the table-size status appears.
    s.solver_code = kSolverXpressBatch;
    load();
    // m = (998 + 1 + 1 - 1) x 4 + 3 fill elements = 3,999;
    // n = 3 fill rows + 4 equality rows + 2,992 boundary rows = 2,999.
    s.lp_dimensions.total_blocks = 998.0;
    s.lp_dimensions.fill_element_count = 3;
    s.lp_dimensions.boundary_row_count = 2992.0;
    run(kModeAssemble);
    // The same counts as the first TabFileSpaceStatus row, so the status reads 91.5Mb. It is shown
    // before the file is written and cleared after.
    EXPECT_EQ(calls(), (Calls{"formulate_lp", "status Required space for .TAB file= 91.5Mb",
                              "write_mps_file", kClearedStatus}));
    EXPECT_EQ(s.lp_dimensions.row_count, 2999.0);
    EXPECT_EQ(s.lp_dimensions.column_count, 3999);
}

TEST_F(RunAnalysisStep, ReadingTheSolution)
{
    // One solution read after a load, with the road, a session tweak, what the reader does, and
    // the calls, mode and crushing factor expected.
    struct Row {
        const char* name;
        std::int16_t solver_code;
        std::function<void(AnalysisSession&)> setup;
        std::function<void(AnalysisSession&)> reader_effect;  // of whichever reader runs
        Calls expected;
        std::int16_t mode_after;
        double crushing_factor_after;  // from 0.25 before
    };
    const auto none = [](AnalysisSession&) {};
    // Makes whichever reader runs report that no solution was found.
    const auto no_solution = [](AnalysisSession& a) {
        a.analysis_result.load_factor = kNoSolutionLoadFactor;
    };
    // clang-format off
    const Row rows[] = {
        {"solved", 0, none, none,
         {"read_simplex_solution 1 analysis", "clear_picture", "plot_bridge 1 0", kPicture}, 1, 0.5},
        {"no solution: the input, keeping the window", 1, none, no_solution,
         {"read_external_solution_xpress analysis", "clear_picture", "plot_bridge -2 2", kPicture},
         -2, 0.5},
        {"the simplex failed: nothing read or drawn, no stale factor", 0,
         [](AnalysisSession& a) { a.simplex_tableau.simplex_status = 2; }, none,
         {"clear_picture", kPicture}, -2, 0.25},
        {"aborted: the previous drawing stays, no picture", 3,
         [](AnalysisSession& a) { a.abort_requested = 1; }, none,
         {"read_external_solution_pcx analysis"}, 1, 0.25},
        {"the crushing factor is capped at 1", 10,
         [](AnalysisSession& a) { a.crushing_iteration_settings.crushing_factor = 0.75; }, none,
         {"show_engine_load_factor 1", "clear_picture", "plot_bridge 1 0", kPicture}, 1, 1.0},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        s = AnalysisSession{};
        use_fixture("template");
        s.solver_code = row.solver_code;
        load();
        // A load factor, zoom and one solution entry are planted, so a row with no result must be
        // seen clearing them.
        s.analysis_result.load_factor = 3.5;
        s.crushing_iteration_settings.crushing_factor = 0.25;
        s.view_state.zoom_factor = 4.0;
        s.lp_solution.solution_values(5) = 0.125;
        s.lp_solution.active_columns(5) = 1;
        row.setup(s);
        // Every reader gets the row's effect, because the solver code decides which one runs.
        for (const char* reader : {"read_simplex_solution", "read_external_solution_xpress",
                                   "read_external_solution_pcx", "show_engine_load_factor"}) {
            fakes.log.effects[reader] = row.reader_effect;
        }
        EXPECT_EQ(run(kModeReadSolution), row.mode_after);
        EXPECT_EQ(calls(), row.expected);
        EXPECT_TRUE(messages.shown.empty());
        // The factor rises only when a read completes, and stays at 0.25 when the simplex failed
        // or the run was aborted.
        EXPECT_EQ(s.crushing_iteration_settings.crushing_factor, row.crushing_factor_after);
        // Rows that end in mode -2 (input redraw) must also clear the planted solution entries and
        // set the no-solution load factor.
        const bool no_result = row.mode_after == kModeRedrawInput;
        EXPECT_EQ(s.lp_solution.solution_values(5), no_result ? 0.0 : 0.125);
        EXPECT_EQ(s.lp_solution.active_columns(5), no_result ? 0 : 1);
        if (no_result) {
            EXPECT_EQ(s.analysis_result.load_factor, kNoSolutionLoadFactor);
        }
    }
}

TEST_F(RunAnalysisStep, AFailedSolutionReaderLeavesNoSolutionAndAFailedSaveIsSilent)
{
    s.solver_code = kSolverXpressBatch;
    load();
    s.analysis_result.load_factor = 2.0;
    fakes.log.failing = {"read_external_solution_xpress"};
    // The picture save fails, yet no box is added for it.
    fakes.main_window.picture_saved = false;
    EXPECT_EQ(run(kModeReadSolution), kModeRedrawInput);
    EXPECT_EQ(message_texts(), std::vector<std::string>{kFileNotFound});
    EXPECT_EQ(s.analysis_result.load_factor, kNoSolutionLoadFactor);
    EXPECT_EQ(calls(), (Calls{"read_external_solution_xpress analysis", "clear_picture",
                              "plot_bridge -2 2", kPicture}));
    // A failed reader marks no model fault, so a later analysis is not blocked.
    EXPECT_FALSE(s.model_invalid);
}

TEST_F(RunAnalysisStep, ARedrawReadsTheSimplexOnlyWhenSolvedAndKeepsTheZoom)
{
    load();
    // The simplex status is set but the load factor says no solution, so the redraw must skip
    // reading the simplex.
    s.simplex_tableau.simplex_status = 1;
    s.analysis_result.load_factor = kNoSolutionLoadFactor;
    s.view_state.zoom_factor = 4.0;
    s.lp_solution.solution_values(3) = 1.0;
    // A redraw with no solution turns into an input redraw (-2) and clears the planted solution
    // value.
    EXPECT_EQ(run(kModeRedrawResult), kModeRedrawInput);
    EXPECT_EQ(calls(), (Calls{"clear_picture", "plot_bridge -2 4"}));
    EXPECT_EQ(s.lp_solution.solution_values(3), 0.0);
}

TEST_F(RunAnalysisStep, AFiniteStrengthRedrawRebuildsTheCaseShownWithoutCrushingIfNotIterated)
{
    use_fixture("two_span");  // finite-strength masonry
    load();
    // The two-span fixture turns finite strength on when loaded.
    ASSERT_EQ(s.crushing_iteration_settings.finite_strength_on, 1.0);
    s.analysis_result.load_factor = 3.0;
    // The iteration ran on load case 1, so showing case 2 must rebuild without finite strength.
    s.iteration_load_case = 1.0;
    for (double shown : {2.0, 1.0}) {
        SCOPED_TRACE(shown);
        forget();
        s.current_load_case = shown;
        double finite_at_build = -1.0;
        // Captures the flag as the rebuild saw it, before the run restores it.
        fakes.log.effects["build_block_model"] = [&](AnalysisSession& a) {
            finite_at_build = a.crushing_iteration_settings.finite_strength_on;
        };
        // kModeRedrawResult + 1 is mode 3. A finite-strength redraw rebuilds the model first, then
        // reads the simplex in redraw mode.
        EXPECT_EQ(run(kModeRedrawResult + 1), kModeRedrawResult + 1);
        EXPECT_EQ(calls(), concat(kModelSteps, {"read_simplex_solution 1 redraw", "clear_picture",
                                                "plot_bridge 3 0"}));
        EXPECT_EQ(finite_at_build, shown == 1.0 ? 1.0 : 0.0);
        // The flag is back on after the redraw, whichever case was shown.
        EXPECT_EQ(s.crushing_iteration_settings.finite_strength_on, 1.0);
        EXPECT_TRUE(messages.shown.empty());
    }
}

TEST_F(RunAnalysisStep, TheDrawingTakesTheDisplayFlagsFromTheViewMenu)
{
    // The display flags are read from these check marks when the drawing is made.
    view_menu.checked[ViewMenuItem::shthrust] = true;
    view_menu.checked[ViewMenuItem::sh_hinges] = true;
    s.display_flags.show_contacts = 1.0;
    run(kModeLoadModel);
    EXPECT_EQ(s.display_flags.show_thrust_line, 1.0);
    EXPECT_EQ(s.display_flags.show_hinges, 1.0);
    // An unchecked item writes 0 over a flag that was 1, so the flags follow the menu rather than
    // keeping older values.
    EXPECT_EQ(s.display_flags.show_contacts, 0.0);
}

TEST_F(RunAnalysisStep, EveryNeighbourIsRequired)
{
    // A single missing neighbour is enough for the call to refuse.
    neighbours.plotter = nullptr;
    EXPECT_THROW(run(kModeLoadModel), std::invalid_argument);
    // The check comes before any step runs, so nothing is recorded.
    EXPECT_TRUE(calls().empty());
}

}  // namespace
}  // namespace tavo
