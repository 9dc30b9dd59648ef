#include "solvers/analysis_passes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "analysis/run_analysis_step.h"
#include "support/fakes.h"
#include "solvers/undecided_case.h"
#include "support/recording_engine.h"

namespace tavo {
namespace {

// The window's name of the members the passes enable and disable (a toolbar button by the
// toolbar and its position on it).
std::string control_text(MainFrmControl control)
{
    switch (control) {
        case MainFrmControl::AnalysisGo:
            return "AnalysisGo";
        case MainFrmControl::toolbar_Analyse:
            return "Toolbar113";
        case MainFrmControl::summary:
            return "summary";
        case MainFrmControl::IterativeReport:
            return "IterativeReport";
        default:
            return "control " + std::to_string(static_cast<int>(control));
    }
}

// Records what a tick does to the window, in order, as short texts.
class RecordingPollingWindow final : public EnginePollingWindow {
public:
    std::vector<std::string> steps;
    std::vector<std::string> status_at_step;
    testing::FakeStatusHost* status_host = nullptr;

    void stop_poll_timer() override { steps.push_back("stop"); }
    void set_default_pointers() override { steps.push_back("pointer"); }
    std::function<void()> on_initialise;  // the reset the real window does
    void initialise_parameters() override
    {
        steps.push_back("initialise");
        if (on_initialise) on_initialise();
    }
    void apply_menu_state(MenuState state) override
    {
        steps.push_back("menu " + std::to_string(static_cast<int>(state)));
    }
    void set_control_enabled(MainFrmControl control, bool enabled) override
    {
        steps.push_back(control_text(control) + (enabled ? " on" : " off"));
    }
    void clear_picture() override { steps.push_back("clear"); }
    void show_load_case(std::int16_t load_case, std::int16_t maximum) override
    {
        steps.push_back("case " + std::to_string(load_case) + "/" + std::to_string(maximum));
    }
    void run_analysis_step(std::int16_t& mode) override
    {
        steps.push_back("step " + std::to_string(mode));
        status_at_step.push_back(status_host != nullptr ? status_host->last() : "");
    }
    void post_process_solution() override
    {
        steps.emplace_back("post");
        status_at_step.push_back(status_host != nullptr ? status_host->last() : "");
    }
    std::string status_text() const override
    {
        return status_host != nullptr ? status_host->last() : "";
    }
    std::vector<std::string> history;
    int history_shown = 0;
    void add_history_line(const std::string& line) override { history.push_back(line); }
    void show_history() override { ++history_shown; }
    void complete_history() override { steps.push_back("history complete"); }
    void write_rtf_report() override { steps.push_back("report"); }
};

std::string menu(MenuState state)
{
    return "menu " + std::to_string(static_cast<int>(state));
}

struct Fixture {
    AnalysisSession session;
    testing::RecordingEngine engine;
    testing::FakeStatusHost status;
    testing::FakeMessageHost messages;
    HostServices hosts;
    RecordingPollingWindow window;
    EngineHistoryListing listing;

    Fixture()
    {
        hosts.status = &status;
        hosts.messages = &messages;
        window.status_host = &status;
        session.analysis_load_cases.load_case_count = 3;
        session.analysis_result.load_factor = 0.0;
        session.engine_transfer_state.engine_progress = 1;  // as a solve starts
    }
    EnginePollResult tick() { return engine_poll_tick(session, hosts, engine, window, listing); }
};

TEST(EnginePolling, RunningTickOnlyShowsTheCaseBeingSolved)
{
    Fixture f;
    f.engine.finished_case = 0;
    f.engine.current_case = 2;
    EXPECT_EQ(f.tick(), EnginePollResult::running);
    EXPECT_EQ(f.status.last(), "Solving (load case 2)...");
    EXPECT_TRUE(f.window.steps.empty());
    EXPECT_EQ(f.engine.names(), std::vector<std::string>{"TAVO_get_status"});
}

TEST(EnginePolling, AbortKillsTheSolveStopsTheTimerAndRedrawsTheInput)
{
    Fixture f;
    f.engine.finished_case = 0;
    f.session.abort_requested = 1;
    EXPECT_EQ(f.tick(), EnginePollResult::aborted);
    EXPECT_EQ(f.engine.names(),
              (std::vector<std::string>{"TAVO_get_status", "TAVO_kill_analysis"}));
    const std::vector<std::string> expected = {
        "pointer", "stop",          "initialise",    "summary off", menu(MenuState::model_loaded),
        "step -1", "AnalysisGo on", "Toolbar113 on", "pointer"};
    EXPECT_EQ(f.window.steps, expected);
    // The last text, after the rebuild's own texts.
    EXPECT_EQ(f.status.last(), "Analysis aborted");
    EXPECT_NE(f.window.status_at_step.at(0), "Analysis aborted");
    // The next Analyse rebuilds the model first.
    EXPECT_EQ(f.session.abort_requested, 1);
}

TEST(EnginePolling, FinishedCaseIsReadDrawnAndLeavesTheResultMenus)
{
    Fixture f;
    f.engine.finished_case = 2;
    f.engine.load_factors[2] = 3.25;
    f.session.analysis_result.load_factor = kNoSolutionLoadFactor;  // left by an earlier run
    EXPECT_EQ(f.tick(), EnginePollResult::finished);
    const std::vector<std::string> expected = {"stop",
                                               "clear",
                                               "case 2/3",
                                               "post",
                                               "report",
                                               menu(MenuState::model_loaded),
                                               menu(MenuState::results_present),
                                               "AnalysisGo off",
                                               "Toolbar113 off",
                                               "pointer"};
    EXPECT_EQ(f.window.steps, expected);
    EXPECT_EQ(f.session.current_load_case, 2.0);
    // A solved case never shows the no-solution text, whatever an earlier run left.
    for (const std::string& text : f.status.texts) EXPECT_NE(text, kEngineNoSolutionStatus);
    EXPECT_EQ(f.engine.count("TAVO_kill_analysis"), 0u);
}

TEST(EnginePolling, EscAfterTheEngineFinishedStillShowsTheResult)
{
    Fixture f;
    f.engine.finished_case = 1;
    f.engine.load_factors[1] = 2.0;
    f.session.abort_requested = 1;
    EXPECT_EQ(f.tick(), EnginePollResult::finished);
    EXPECT_EQ(f.session.abort_requested, 0);
    EXPECT_EQ(f.engine.count("TAVO_kill_analysis"), 0u);
}

TEST(EnginePolling, FinishedWithoutSolutionMarksTheFactorBeforePostProcessing)
{
    Fixture f;
    f.engine.finished_case = 1;  // no load factor scripted: the library's no-solution value
    f.session.analysis_result.load_factor = 1.5;
    EXPECT_EQ(f.tick(), EnginePollResult::finished);
    EXPECT_EQ(f.session.analysis_result.load_factor, kNoSolutionLoadFactor);
    ASSERT_EQ(f.window.status_at_step.size(), 1u);
    EXPECT_EQ(f.window.status_at_step[0], kEngineNoSolutionStatus);
    EXPECT_EQ(f.window.steps[0], "stop");
}

TEST(EnginePolling, LibraryThatCannotBeAskedStopsThePollingOnce)
{
    Fixture f;
    f.engine.missing = true;
    EXPECT_EQ(f.tick(), EnginePollResult::failed);
    EXPECT_EQ(f.window.steps.front(), "stop");
    EXPECT_EQ(f.messages.shown.size(), 1u);
    const std::vector<std::string> tail(f.window.steps.end() - 2, f.window.steps.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"AnalysisGo on", "Toolbar113 on"}));
}

// ---- finite strength: the engine's iterations in the history ---------------------------------

using Iteration = testing::RecordingEngine::Iteration;

TEST(EnginePollingHistory, RunningTicksListEveryIterationButTheNewest)
{
    Fixture f;
    f.session.crushing_iteration_settings.finite_strength_on = 1.0;
    f.engine.iteration_log = {{1, 2.0, 0}, {1, 2.5, 0}, {1, 2.6, 1}};
    f.engine.iterations = 3;
    EXPECT_EQ(f.tick(), EnginePollResult::running);
    ASSERT_EQ(f.window.history.size(), 4u);
    EXPECT_EQ(f.window.history[0], " ");
    EXPECT_EQ(f.window.history[2].substr(0, 1), "1");
    EXPECT_EQ(f.window.history[3].substr(0, 1), ".");
    EXPECT_EQ(f.session.engine_transfer_state.engine_progress, 3);
    // Nothing new: the next tick lists nothing.
    EXPECT_EQ(f.tick(), EnginePollResult::running);
    EXPECT_EQ(f.window.history.size(), 4u);
    EXPECT_EQ(f.window.history_shown, 1);
}

TEST(EnginePollingHistory, SecondCaseAtTheIterationLimitIsReportedAtTheEnd)
{
    Fixture f;
    f.session.crushing_iteration_settings.finite_strength_on = 1.0;
    f.session.analysis_load_cases.load_case_count = 2;
    f.engine.iteration_log = {{1, 3.0, 0}, {1, 3.1, 1}, {2, 4.0, 0}, {2, 4.2, 0}};
    f.engine.iterations = 4;
    f.engine.finished_case = 1;
    f.engine.load_factors[1] = 3.1;
    // The post-processing's status text, as the real step writes it.
    f.status.set_status_text("Failure load factor = 3.1");
    EXPECT_EQ(f.tick(), EnginePollResult::finished);
    const std::vector<std::string>& h = f.window.history;
    ASSERT_GE(h.size(), 11u);
    EXPECT_EQ(h[0], " ");
    EXPECT_EQ(h[1], "Load case   Iteration   Load factor");
    EXPECT_EQ(h[2].substr(0, 1), "1");
    EXPECT_EQ(h[3].substr(0, 1), ".");
    EXPECT_EQ(h[4], " ");
    EXPECT_EQ(h[6].substr(0, 1), "2");
    EXPECT_EQ(h[6].substr(12, 1), "1");  // numbered again from 1 within case 2
    const std::vector<std::string> tail(h.end() - 4, h.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"Iteration limit reached!", " ",
                                              "Failure load factor = 3.1",
                                              "N.B. converged solution not found for all load "
                                              "cases!"}));
    EXPECT_EQ(f.session.engine_transfer_state.engine_iteration_limit_hit, -1);
    EXPECT_EQ(f.listing.listed_load_case, 0);
    EXPECT_EQ(f.window.steps.back(), "pointer");
    EXPECT_NE(std::find(f.window.steps.begin(), f.window.steps.end(), "IterativeReport on"),
              f.window.steps.end());
}

TEST(EnginePollingHistory, FinalCallThatObtainsNoIterationReportsTheLimit)
{
    Fixture f;
    f.session.crushing_iteration_settings.finite_strength_on = 1.0;
    f.session.engine_transfer_state.engine_progress = 2;  // iteration 1 listed already
    f.listing.last_iteration_status = 1;
    f.engine.iterations = 0;  // target 1: nothing left to obtain
    f.engine.finished_case = 1;
    f.engine.load_factors[1] = 2.0;
    f.status.set_status_text("Failure load factor = 2");
    f.tick();
    const std::vector<std::string> expected = {"Iteration limit reached!", " ",
                                               "Failure load factor = 2",
                                               "N.B. converged solution not found for all load "
                                               "cases!"};
    EXPECT_EQ(f.window.history, expected);
}

TEST(EnginePollingHistory, NoSolutionEndsWithItsOwnLineAndAbortWithAbortedLine)
{
    {
        Fixture f;
        f.session.crushing_iteration_settings.finite_strength_on = 1.0;
        f.engine.iteration_log = {{1, TAVO_NO_SOLUTION, 0}, {1, TAVO_NO_SOLUTION, 0}};
        f.engine.iterations = 2;
        f.engine.finished_case = 1;  // no factor: no solution
        f.tick();
        EXPECT_NE(f.window.history.at(3).find("**No solution found**"), std::string::npos);
        EXPECT_EQ(f.window.history.back(), "Solution could not be found.");
        EXPECT_EQ(f.session.engine_transfer_state.engine_iteration_limit_hit, -1);
    }
    {
        Fixture f;
        f.session.crushing_iteration_settings.finite_strength_on = 1.0;
        f.session.abort_requested = 1;
        EXPECT_EQ(f.tick(), EnginePollResult::aborted);
        EXPECT_EQ(f.window.history.back(), "Analysis aborted!");
        const std::vector<std::string> tail(f.window.steps.end() - 4, f.window.steps.end());
        EXPECT_EQ(tail, (std::vector<std::string>{"history complete", "IterativeReport on",
                                                  "summary off", "pointer"}));
    }
}

// ---- table road ------------------------------------------------------------------------------

// One scripted pass: the load factor the post-processing stores, the crushing factor the drawing
// leaves, and where the user aborts.
struct ScriptedPass {
    double load_factor = 5.0;
    double crushing_factor = 1.0;
    bool abort_in_solve = false;
    bool abort_in_post = false;
    bool writes_displaced_geometry = true;  // the drawing of a gross-displacement pass
    double zone = -1.0;  // the crushing zone the drawing leaves; below 0, a new one every pass
    double mismatch = 0.0;  // the depth mismatch the drawing measures
};

// The drawing's crushing zone of a pass: one joint's depth.
void leave_zone(AnalysisSession& session, double zone)
{
    Table3<double>& depth = session.crushing_depths.crushing_depth;
    if (depth.empty()) depth.redim({{1, 1}, {1, 1}, {1, 1}});
    depth(1, 1, 1) = zone;
}

// The run control's three steps over a script (the last pass repeats), with the bookkeeping the
// real steps do: a formulation counted per assembly, the factors moved on by the read-out.
class ScriptedTableDriver final : public AnalysisDriver {
public:
    explicit ScriptedTableDriver(AnalysisSession& session) : s_(session) {}
    std::vector<ScriptedPass> script{ScriptedPass{}};
    std::vector<std::string> calls;

    void run_analysis_step(std::int16_t& mode) override
    {
        calls.push_back("step " + std::to_string(mode));
    }
    std::int32_t close_engine_bridge(EngineExitHost&) override { return 0; }
    void start_analysis() override
    {
        calls.emplace_back("start");
        ++s_.crushing_iteration_settings.analysis_count;
    }
    void run_lp_solver() override
    {
        calls.emplace_back("solve");
        if (pass().abort_in_solve) s_.abort_requested = 1;
    }
    void post_process_solution() override
    {
        calls.emplace_back("post");
        CrushingIterationSettings& c = s_.crushing_iteration_settings;
        s_.analysis_result.previous_load_factor = s_.analysis_result.load_factor;
        s_.analysis_result.load_factor = pass().load_factor;
        c.previous_crushing_factor = c.crushing_factor;
        c.crushing_factor = pass().crushing_factor;
        leave_zone(s_, pass().zone < 0 ? static_cast<double>(done_ + 1) : pass().zone);
        c.depth_mismatch = pass().mismatch;
        if (pass().abort_in_post) s_.abort_requested = 1;
        GrossDisplacementState& gross = s_.gross_displacement_state;
        if (gross.gross_displacement_option == 1.0) {
            gross.displaced_geometry_written = pass().writes_displaced_geometry ? 1.0 : 0.0;
        }
        ++done_;
    }
    int passes_run() const
    {
        return static_cast<int>(std::count(calls.begin(), calls.end(), "start"));
    }

private:
    const ScriptedPass& pass() const
    {
        return script[std::min<std::size_t>(done_, script.size() - 1)];
    }
    AnalysisSession& s_;
    std::size_t done_ = 0;
};

struct TableFixture {
    AnalysisSession session;
    testing::FakeStatusHost status;
    testing::FakeMessageHost messages;
    HostServices hosts;
    RecordingPollingWindow window;
    ScriptedTableDriver driver{session};

    TableFixture()
    {
        hosts.status = &status;
        hosts.messages = &messages;
        window.status_host = &status;
        session.solver_code = kSolverInternalSimplex;
        session.analysis_load_cases.load_case_count = 1;
        session.current_load_case = 1.0;
        CrushingIterationSettings& c = session.crushing_iteration_settings;
        c.crushing_strength = 10.0;
        c.crushing_factor = 1.0;
        c.convergence_beta = 0.6;
        c.convergence_tolerance_percent = 1.0;
        c.max_crushing_iterations = 10.0;
    }
    void finite() { session.crushing_iteration_settings.finite_strength_on = 1.0; }
    TableRoadRun run() { return run_table_road_analysis(session, hosts, driver, window); }
    bool has_step(const std::string& step) const
    {
        return std::find(window.steps.begin(), window.steps.end(), step) != window.steps.end();
    }
};

TEST(TableRoad, InfiniteStrengthMakesOnePassAndEndsInTheResultState)
{
    TableFixture f;
    const TableRoadRun run = f.run();
    EXPECT_EQ(run.passes, 1);
    EXPECT_FALSE(run.aborted);
    EXPECT_EQ(f.driver.calls, (std::vector<std::string>{"start", "solve", "post"}));
    const std::vector<std::string> expected = {menu(MenuState::analysis_running),
                                               "report",
                                               menu(MenuState::model_loaded),
                                               menu(MenuState::results_present),
                                               "AnalysisGo off",
                                               "Toolbar113 off",
                                               "pointer"};
    EXPECT_EQ(f.window.steps, expected);
    // The history is never added to, shown or completed, and its report stays disabled.
    EXPECT_TRUE(f.window.history.empty());
    EXPECT_EQ(f.window.history_shown, 0);
    EXPECT_TRUE(f.messages.shown.empty());
}

TEST(TableRoad, CrushingIterationPassesEndByTheirRules)
{
    struct Row {
        const char* name;
        double max_iterations;
        std::vector<ScriptedPass> script;
        int passes;
        std::string result_line;
        double final_load_factor;
        bool no_converged_status;
    };
    const ScriptedPass solved{5.0, 1.0};
    const Row rows[] = {
        {"settles at the second pass",
         10,
         {solved},
         2,
         "Converged solution found (iteration 2)",
         5.0,
         false},
        {"a lowered crushing factor asks for one more pass",
         10,
         {{5.0, 0.5}, {5.0, 1.0}},
         3,
         "Converged solution found (iteration 3)",
         5.0,
         false},
        {"limit 1 ends unconverged",
         1,
         {solved},
         1,
         "No converged solution found (iteration limit reached)",
         0.0,
         true},
        {"changing factors end at the limit unconverged",
         4,
         {{5.0}, {6.0}, {7.0}, {8.0}},
         4,
         "No converged solution found (iteration limit reached)",
         0.0,
         true},
        // Regression: a load factor of 0 or no solution must not iterate for ever.
        {"load factor 0 ends at the limit",
         5,
         {{0.0}},
         5,
         "No converged solution found (iteration limit reached)",
         0.0,
         true},
        {"no solution ends at the limit",
         4,
         {{kNoSolutionLoadFactor}},
         4,
         "*no solution could be obtained*",
         kNoSolutionLoadFactor,
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TableFixture f;
        f.finite();
        f.session.crushing_iteration_settings.max_crushing_iterations = row.max_iterations;
        f.driver.script = row.script;
        const TableRoadRun run = f.run();
        EXPECT_EQ(run.passes, row.passes);
        EXPECT_EQ(f.driver.passes_run(), row.passes);
        EXPECT_EQ(f.session.analysis_result.load_factor, row.final_load_factor);
        // One history line per pass, shown as it arrives, then " " and the result.
        ASSERT_EQ(f.window.history.size(), static_cast<std::size_t>(row.passes) + 2);
        EXPECT_EQ(f.window.history_shown, row.passes);
        EXPECT_EQ(f.window.history[static_cast<std::size_t>(row.passes)], " ");
        EXPECT_EQ(f.window.history.back(), row.result_line);
        EXPECT_EQ(f.status.last() == "No converged solution found", row.no_converged_status);
        EXPECT_TRUE(f.has_step("history complete"));
        EXPECT_EQ(f.window.steps.back(), "pointer");
        EXPECT_EQ(f.window.steps.at(f.window.steps.size() - 2), "IterativeReport on");
        EXPECT_TRUE(f.has_step("AnalysisGo off"));
    }
}

// Each pass is solved from the zones, crushing factor and load factors the one before left, so
// a pass that leaves them as an earlier pass did (to a ten-millionth) starts the same passes
// again. Come back to the pass before it, the run has settled there: on its factor where its
// zones hold its forces, else on the optimum within every joint's crushing limit (none without
// the rigid programme here). Come back to an earlier pass, it stops unsettled, as at the
// iteration limit. Equal load factors with new zones are progress. A pass repeating the one
// before it once stopped unsettled too, without a factor.
TEST(TableRoad, PassesThatComeBackToTheirStateSettleOrStopUnsettled)
{
    struct Row {
        const char* name;
        std::vector<ScriptedPass> script;
        int passes;
        std::string repeat_line;  // empty: none
        std::string result_line;
        double factor;  // the case's, as the run leaves it
    };
    const std::string limit = "No converged solution found (iteration limit reached)";
    const std::string repeat = "No converged solution found (the passes repeat)";
    const Row rows[] = {
        {"zones held while the crushing factor stays lowered",
         {{6.15, 0.5, false, false, true, 3.0}},
         3,
         "Iteration 3 repeats iteration 2: the crushing zones have settled",
         "Converged solution found (iteration 3)",
         6.15},
        {"the same with a zone shallower than its force needs",
         {{6.15, 0.5, false, false, true, 3.0, 0.05}},
         3,
         "Iteration 3 repeats iteration 2: the crushing zones have settled",
         "*no solution could be obtained*",
         kNoSolutionLoadFactor},
        {"two states in turn",
         {{6.1, 1.0, false, false, true, 1.0},
          {6.2, 1.0, false, false, true, 2.0},
          {6.1, 1.0, false, false, true, 1.0},
          {6.2, 1.0, false, false, true, 2.0},
          {6.1, 1.0, false, false, true, 1.0},
          {6.2, 1.0, false, false, true, 2.0}},
         4,
         "Iteration 4 repeats iteration 2: the crushing zones go round without settling, the "
         "passes stop",
         repeat,
         0.0},
        {"zones and factor creeping by less than a ten-millionth",
         {{6.2, 0.5, false, false, true, 2.0},
          {6.15, 0.5, false, false, true, 3.0},
          {6.15 + 1e-9, 0.5, false, false, true, 3.0 + 1e-8},
          {6.15 + 1.5e-9, 0.5, false, false, true, 3.0 + 1.5e-8}},
         4,
         "Iteration 4 repeats iteration 3: the crushing zones have settled",
         "Converged solution found (iteration 4)",
         6.15 + 1.5e-9},
        {"the same factors on zones that still move run to the limit",
         {{6.1}, {6.2}, {6.1}, {6.2}, {6.1}, {6.2}, {6.1}, {6.2}},
         8,
         "",
         limit,
         0.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TableFixture f;
        f.finite();
        f.session.crushing_iteration_settings.max_crushing_iterations = 8.0;
        f.driver.script = row.script;
        const TableRoadRun run = f.run();
        EXPECT_EQ(run.passes, row.passes);
        EXPECT_EQ(f.driver.passes_run(), row.passes);
        const auto repeat_line = std::find_if(
            f.window.history.begin(), f.window.history.end(),
            [](const std::string& line) { return line.find(" repeats iteration ") != line.npos; });
        EXPECT_EQ(repeat_line == f.window.history.end() ? std::string() : *repeat_line,
                  row.repeat_line);
        EXPECT_EQ(f.window.history.back(), row.result_line);
        EXPECT_EQ(f.session.analysis_result.load_factor, row.factor);
        const bool unsettled = row.result_line == limit || row.result_line == repeat;
        EXPECT_EQ(f.status.last() == "No converged solution found", unsettled);
    }
}

// A crushing factor that leaves every physical scale ends the passes, the case without a factor
// and with its reason: on a two-span bridge the factor went 0.38, 3.8E-05, 3.8E-09 a pass (the
// zones' crushing work read back as ever larger forces) until the programmes were beyond what
// the solvers take, and road 0 called the bridge unstable under its own weight.
TEST(TableRoad, PassesWhoseCrushingFactorLeavesEveryScaleStopWithAReason)
{
    TableFixture f;
    f.finite();
    LoadCaseResults& results = f.session.load_case_results;
    results.load_factors_by_case.redim({{0, 1}});
    results.solver_messages_by_case.redim({{0, 1}});
    f.driver.script = {{32.24, 1.0}, {15.05, 0.38}, {23.21, 3.8e-5}, {32.24, 3.8e-9}};
    const TableRoadRun run = f.run();
    EXPECT_EQ(run.passes, 3);
    EXPECT_EQ(f.session.analysis_result.load_factor, kNoSolutionLoadFactor);
    EXPECT_EQ(results.load_factors_by_case(1), kNoSolutionLoadFactor);
    // Its factor is not decided: the reason and the status bar say so.
    EXPECT_EQ(results.solver_messages_by_case(1), undecided_text(kCrushingRunawayLine));
    EXPECT_EQ(f.status.last(), undecided_text(kCrushingRunawayLine));
    ASSERT_GE(f.window.history.size(), 4u);
    EXPECT_EQ(f.window.history[3],
              "Iteration 3 needs a crushed zone 13158 times the depth of its joint: the crushing "
              "zones outgrew the joints, the passes stop");
    EXPECT_EQ(f.window.history.back(), "*no solution could be obtained*");
    // At the floor the passes go on.
    TableFixture g;
    g.finite();
    g.driver.script = {{5.0, 1.0}, {5.0, kLeastCrushingFactor}, {5.0, 1.0}};
    EXPECT_EQ(g.run().passes, 4);
    EXPECT_EQ(g.session.analysis_result.load_factor, 5.0);
}

TEST(TableRoad, HistoryLinesShowInfiniteThenTheScaledStrength)
{
    TableFixture f;
    f.finite();
    f.driver.script = {{12.344, 0.5}, {12.346, 1.0}, {12.346, 1.0}};
    f.run();
    ASSERT_GE(f.window.history.size(), 3u);
    // Columns 5, 15, 17 and 10 wide; the strength is 10 / the factor of the pass just solved.
    EXPECT_EQ(f.window.history[0], "1    12.34          Infinite         -         ");
    EXPECT_EQ(f.window.history[1], "2    12.35          20               .6        ");
    EXPECT_EQ(f.window.history[2], "3    12.35          10               .6        ");
}

TEST(TableRoad, SeveralLoadCasesNameTheCriticalCaseInTheSummary)
{
    TableFixture f;
    f.finite();
    f.session.analysis_load_cases.load_case_count = 3;
    f.session.current_load_case = 2.0;
    f.run();
    const std::vector<std::string> tail(f.window.history.end() - 5, f.window.history.end());
    EXPECT_EQ(tail,
              (std::vector<std::string>{" ", "Converged solution found (iteration 2)", " ",
                                        "N.B. Crushing calculations have only been performed",
                                        "for loadcase 2 which has been assumed to be critical."}));
}

// The table road over load cases of their own crushing: each case's factor pass by pass in a
// run of its own (the rigid first pass first), as the real steps store it, with the case each
// pass solved. The first pass solves every case and takes the lowest as current.
class CaseCrushingDriver final : public AnalysisDriver {
public:
    explicit CaseCrushingDriver(AnalysisSession& session) : s_(session) {}
    std::vector<std::vector<double>> cases;  // case 1 first
    std::vector<long> solved;
    bool same_zones = false;  // every pass leaves one zone; else each its own

    void run_analysis_step(std::int16_t&) override {}
    std::int32_t close_engine_bridge(EngineExitHost&) override { return 0; }
    void start_analysis() override { ++s_.crushing_iteration_settings.analysis_count; }
    void run_lp_solver() override {}
    void post_process_solution() override
    {
        const std::size_t pass =
            static_cast<std::size_t>(s_.crushing_iteration_settings.analysis_count - 1);
        LoadCaseResults& results = s_.load_case_results;
        const long count = static_cast<long>(cases.size());
        if (s_.lone_crushing_case == 0 && pass == 0) {
            results.load_factors_by_case.redim({{0, count}});
            results.solver_messages_by_case.redim({{0, count}});
            long lowest = 0;
            for (long c = 1; c <= count; ++c) {
                const double f = factor(c, 0);
                results.load_factors_by_case(c) = f;
                if (f != kNoSolutionLoadFactor && (lowest == 0 || f < factor(lowest, 0)))
                    lowest = c;
            }
            s_.current_load_case = static_cast<double>(lowest);
        }
        const long c = static_cast<long>(s_.current_load_case);
        AnalysisResult& result = s_.analysis_result;
        result.previous_load_factor = result.load_factor;
        result.load_factor = factor(c, pass);
        results.load_factors_by_case(c) = result.load_factor;
        CrushingIterationSettings& crushing = s_.crushing_iteration_settings;
        crushing.previous_crushing_factor = crushing.crushing_factor;
        crushing.crushing_factor = 1.0;
        leave_zone(s_, same_zones ? 1.0 : static_cast<double>(crushing.analysis_count));
        solved.push_back(c);
    }

private:
    double factor(long c, std::size_t pass) const
    {
        const std::vector<double>& run = cases[static_cast<std::size_t>(c - 1)];
        return run[std::min(pass, run.size() - 1)];
    }
    AnalysisSession& s_;
};

// Once the first pass's critical case has settled, every other case with a first-pass factor is
// crushed in its own run, lowest first-pass factor first, and the lowest settled case is
// critical: its last pass is solved again when another case's run came after it. A case whose
// run ends without a factor is critical at once, also one whose passes only stopped unsettled
// at the limit above the lowest factor (crushing may yet bring it below): its factor, and so the
// bridge's, is not decided.
TEST(TableRoad, EveryCaseIsCrushedAndTheLowestSettledOneIsCritical)
{
    constexpr double kNone = kNoSolutionLoadFactor;
    struct Row {
        const char* name;
        std::vector<std::vector<double>> cases;
        std::vector<std::string> runs;  // the history's lines that start a further case's run
        long critical;
        double factor;
        std::vector<long> solved;
        std::vector<std::string> tail;
        long unsettled = 0;                // the case whose passes ended undecided
        std::vector<long> uncrushed = {};  // cases the passes never reached: no factor either
        bool same_zones = false;           // every pass leaves the zones as they were
        double max_iterations = 4.0;
    };
    const std::string nb = "N.B. Crushing calculations have only been performed";
    const Row rows[] = {
        {"a later case crushes lowest",
         {{5, 4, 4}, {7, 3, 3}, {6, 4.5, 4.5}},
         {"Crushing calculations for loadcase 3", "Crushing calculations for loadcase 2"},
         2,
         3.0,
         {1, 1, 1, 3, 3, 3, 2, 2, 2},
         {" ", "Converged solution found (iteration 3)"}},
        {"a case without a first-pass factor is crushed last; with none on any pass it has "
         "none and is not critical",
         {{5, 4, 4}, {7, 5, 5}, {kNone}},
         {"Crushing calculations for loadcase 2", "Crushing calculations for loadcase 3"},
         1,
         4.0,
         {1, 1, 1, 2, 2, 2, 3, 3, 3, 3, 1},
         {" ", "*no solution could be obtained*"}},
        {"a case without a first-pass factor that its own zones free settles lowest",
         {{5, 4, 4}, {7, 5, 5}, {kNone, 3, 3}},
         {"Crushing calculations for loadcase 2", "Crushing calculations for loadcase 3"},
         3,
         3.0,
         {1, 1, 1, 2, 2, 2, 3, 3, 3},
         {" ", "Converged solution found (iteration 3)"}},
        {"a case that stops unsettled above the lowest is critical, undecided",
         {{5, 4, 4}, {7, 6, 7, 6}},
         {"Crushing calculations for loadcase 2"},
         2,
         0.0,
         {1, 1, 1, 2, 2, 2, 2},
         {" ", "No converged solution found (iteration limit reached)"},
         2},
        {"a case that stops unsettled below the lowest is critical, undecided",
         {{5, 4, 4}, {7, 3, 2, 1}},
         {"Crushing calculations for loadcase 2"},
         2,
         0.0,
         {1, 1, 1, 2, 2, 2, 2},
         {" ", "No converged solution found (iteration limit reached)"},
         2},
        {"a case crushed into no solution ends it; the case never crushed has no factor",
         {{5, 4, 4}, {6, kNone}, {7, 2, 2}},
         {"Crushing calculations for loadcase 2"},
         2,
         kNone,
         {1, 1, 1, 2, 2, 2, 2},
         {" ", "*no solution could be obtained*"},
         0,
         {3}},
        {"the first case's passes end unsettled: no other case keeps its uncrushed factor",
         {{7, 6, 7, 6}, {5, 4, 3, 2}, {9, 8, 8}},
         {},
         2,
         0.0,
         {2, 2, 2, 2},
         {nb, "for loadcase 2 which has been assumed to be critical."},
         2,
         {1, 3}},
        {"a further case whose passes repeat stops there, critical and undecided",
         {{5, 4, 4}, {7, 6, 7, 6, 7, 6, 7, 6, 7, 6}},
         {"Crushing calculations for loadcase 2"},
         2,
         0.0,
         {1, 1, 1, 2, 2, 2, 2},
         {" ", "No converged solution found (the passes repeat)"},
         2,
         {},
         true,
         10.0},
        {"the first case's passes repeat: it is critical without a factor, no other has one",
         {{7, 6, 7, 6, 7, 6, 7, 6, 7, 6}, {9, 8, 8}},
         {},
         1,
         0.0,
         {1, 1, 1, 1},
         {nb, "for loadcase 1 which has been assumed to be critical."},
         1,
         {2},
         true,
         10.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TableFixture f;
        f.finite();
        f.session.analysis_load_cases.load_case_count = 3;
        f.session.crushing_iteration_settings.max_crushing_iterations = row.max_iterations;
        CaseCrushingDriver driver(f.session);
        driver.cases = row.cases;
        driver.same_zones = row.same_zones;
        const TableRoadRun run = run_table_road_analysis(f.session, f.hosts, driver, f.window);
        EXPECT_FALSE(run.aborted);
        EXPECT_EQ(f.session.current_load_case, static_cast<double>(row.critical));
        EXPECT_EQ(f.session.analysis_result.load_factor, row.factor);
        EXPECT_EQ(driver.solved, row.solved);
        std::vector<std::string> runs;
        for (const std::string& line : f.window.history) {
            if (line.rfind("Crushing calculations for", 0) == 0) runs.push_back(line);
        }
        EXPECT_EQ(runs, row.runs);
        ASSERT_GE(f.window.history.size(), row.tail.size());
        const std::vector<std::string> tail(
            f.window.history.end() - static_cast<std::ptrdiff_t>(row.tail.size()),
            f.window.history.end());
        EXPECT_EQ(tail, row.tail);
        // More than one case was crushed: the note that one case alone was is left out.
        EXPECT_EQ(std::count(f.window.history.begin(), f.window.history.end(), nb),
                  row.runs.empty() ? 1 : 0);
        EXPECT_EQ(f.session.lone_crushing_case, 0);
        for (long c = 1; c <= 3; ++c) {
            if (!f.session.load_case_results.solver_messages_by_case.contains(c)) continue;
            const std::string& message = f.session.load_case_results.solver_messages_by_case(c);
            const bool unsettled = factor_undecided(message);
            EXPECT_EQ(unsettled, c == row.unsettled) << c;
            if (unsettled) {
                EXPECT_EQ(f.session.load_case_results.load_factors_by_case(c), kNone);
                // The status bar gives the undecided case's reason, as the runner and the
                // report do.
                EXPECT_EQ(f.status.last(), message);
                EXPECT_TRUE(message.starts_with(row.same_zones
                                                    ? kRepeatedNoConvergedLine
                                                    : kNoConvergedSolutionLine))
                    << message;
            }
            const bool uncrushed =
                std::find(row.uncrushed.begin(), row.uncrushed.end(), c) != row.uncrushed.end();
            EXPECT_EQ(f.session.load_case_results.solver_messages_by_case(c) == kNotCrushedLine,
                      uncrushed)
                << c;
            if (uncrushed) {
                EXPECT_EQ(f.session.load_case_results.load_factors_by_case(c), kNone) << c;
            }
        }
    }
}

TEST(TableRoad, AbortInTheSecondPassResetsAndLeavesAnalyseEnabled)
{
    for (const bool in_post : {false, true}) {
        SCOPED_TRACE(in_post ? "abort in the post-processing" : "abort in the solve");
        TableFixture f;
        f.finite();
        ScriptedPass second;
        second.abort_in_solve = !in_post;
        second.abort_in_post = in_post;
        f.driver.script = {ScriptedPass{}, second};
        // The reset clears the results and the formulation count, as the real one does.
        f.window.on_initialise = [&f] {
            f.session.analysis_result = AnalysisResult{};
            f.session.crushing_iteration_settings.analysis_count = 0;
        };
        const TableRoadRun run = f.run();
        EXPECT_TRUE(run.aborted);
        EXPECT_EQ(run.passes, 1);
        EXPECT_EQ(f.driver.calls.back(), in_post ? "post" : "solve");
        EXPECT_EQ(f.window.history.size(), 3u);
        EXPECT_EQ(f.window.history.back(), "Analysis aborted");
        // The summary runs after the reset's "Analysis aborted" status.
        EXPECT_EQ(f.status.last(), "No converged solution found");
        // The abort path in its order, straight after the reset.
        const auto reset = std::find(f.window.steps.begin(), f.window.steps.end(), "initialise");
        ASSERT_GE(std::distance(reset, f.window.steps.end()), 6);
        EXPECT_EQ(std::vector<std::string>(reset, reset + 6),
                  (std::vector<std::string>{
                      "initialise", "summary off", menu(MenuState::model_loaded),
                      menu(MenuState::results_present), "AnalysisGo on", "Toolbar113 on"}));
        const std::vector<std::string> tail(f.window.steps.end() - 6, f.window.steps.end());
        EXPECT_EQ(tail, (std::vector<std::string>{"report", menu(MenuState::model_loaded),
                                                  "AnalysisGo on", "Toolbar113 on",
                                                  "IterativeReport on", "pointer"}));
        EXPECT_EQ(f.session.abort_requested, 1);
    }
}

TEST(TableRoad, GrossDisplacementRunsToTheLimitThenAsksBeforeEachFurtherPass)
{
    TableFixture f;
    f.session.gross_displacement_state.gross_displacement_option = 1.0;
    f.session.crushing_iteration_settings.max_crushing_iterations = 2.0;
    f.messages.answers = {MessageAnswer::yes, MessageAnswer::no};
    const TableRoadRun run = f.run();
    EXPECT_EQ(run.passes, 3);
    ASSERT_EQ(f.messages.shown.size(), 2u);
    EXPECT_EQ(f.messages.shown[0].text, "Gross displacement analysis - continue?");
    EXPECT_EQ(f.messages.shown[0].title, "Tavo (iterative analysis)");
    EXPECT_EQ(f.messages.shown[0].buttons, MessageButtons::yes_no);
    EXPECT_EQ(f.messages.shown[0].icon, MessageIcon::question);
    EXPECT_TRUE(f.window.history.empty());
    EXPECT_TRUE(f.has_step(menu(MenuState::results_present)));

    // A pass whose drawing wrote no displaced geometry ends the passes without the question.
    TableFixture stopped;
    stopped.session.gross_displacement_state.gross_displacement_option = 1.0;
    stopped.session.crushing_iteration_settings.max_crushing_iterations = 5.0;
    stopped.driver.script = {ScriptedPass{}, ScriptedPass{5.0, 1.0, false, false, false}};
    EXPECT_EQ(stopped.run().passes, 2);
    EXPECT_TRUE(stopped.messages.shown.empty());
}

// A crushed factor against the crushing bound: kept within the outer bound, else the inner
// optimum or none; an outer bound that could not be solved checks nothing, so the factor stands
// only at or below an inner optimum, gives way to a lower one, and without one the case has no
// factor (the unchecked 19.53 of the bonded ring cluster, where the engine carries 1.2233, was
// printed as the case's factor).
TEST(CrushingCap, AFactorAboveTheOuterBoundOrUncheckedGivesWayToTheInnerOptimum)
{
    using Kind = CrushingBound::Kind;
    auto bound = [](Kind kind, double factor) {
        CrushingBound b;
        b.kind = kind;
        b.factor = factor;
        b.stands = true;
        return b;
    };
    struct Row {
        const char* what;
        CrushingBound outer;
        CrushingBound inner;
        double lf;
        bool changed;
        double taken;
        std::string line;
    };
    const CrushingBound failed = bound(Kind::failed, 0.0);
    const std::vector<Row> rows = {
        {"within the outer bound", bound(Kind::factor, 2.0), failed, 1.9, false, 1.9, ""},
        {"no mechanism in the bound", bound(Kind::locked, 0.0), failed, 1.9, false, 1.9, ""},
        {"above it, inner below", bound(Kind::factor, 2.0), bound(Kind::factor, 1.95), 2.2, true,
         1.95,
         "Load factor 2.2 above the crushing limit 2: load factor 1.95 taken, within every "
         "joint's crushing limit"},
        {"above it, no inner factor", bound(Kind::factor, 2.0), failed, 2.2, true,
         kNoSolutionLoadFactor,
         "Load factor 2.2 above the crushing limit 2: no load factor within every joint's "
         "crushing limit"},
        {"an inner optimum above the outer one", bound(Kind::factor, 2.0),
         bound(Kind::factor, 2.5), 2.2, true, kNoSolutionLoadFactor,
         "Load factor 2.2 above the crushing limit 2: no load factor within every joint's "
         "crushing limit"},
        {"dead load unstable in the bound", bound(Kind::unstable, 0.0), failed, 2.2, true,
         kNoSolutionLoadFactor,
         "Load factor 2.2 above the crushing limit: no load factor within every joint's "
         "crushing limit"},
        // The tangents of a three-ring span called unstable where the chords inside them
        // carry 1.1088: the passes' 1.0952 was lost.
        {"dead load unstable in the bound, refuted by the inner optimum above",
         bound(Kind::unstable, 0.0), bound(Kind::factor, 1.1088), 1.0952, false, 1.0952,
         "Load factor 1.1 not checked against the crushing limit (its programme could not be "
         "solved): at or below load factor 1.11, within every joint's crushing limit"},
        {"dead load unstable in the bound, refuted by the inner optimum below",
         bound(Kind::unstable, 0.0), bound(Kind::factor, 1.1088), 1.2, true, 1.1088,
         "Load factor 1.2 not checked against the crushing limit (its programme could not be "
         "solved): load factor 1.11 taken, within every joint's crushing limit"},
        {"outer unsolved, inner below", failed, bound(Kind::factor, 1.95), 2.2, true, 1.95,
         "Load factor 2.2 not checked against the crushing limit (its programme could not be "
         "solved): load factor 1.95 taken, within every joint's crushing limit"},
        {"outer unsolved, inner above", failed, bound(Kind::factor, 2.3), 2.2, false, 2.2,
         "Load factor 2.2 not checked against the crushing limit (its programme could not be "
         "solved): at or below load factor 2.3, within every joint's crushing limit"},
        {"outer unsolved, inner unsolved", failed, failed, 2.2, true, kNoSolutionLoadFactor,
         "Load factor 2.2 not checked against the crushing limit (its programme could not be "
         "solved): no load factor within every joint's crushing limit"},
        {"outer unsolved, inner locked", failed, bound(Kind::locked, 0.0), 2.2, true,
         kNoSolutionLoadFactor,
         "Load factor 2.2 not checked against the crushing limit (its programme could not be "
         "solved): no load factor within every joint's crushing limit"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        int inner_solves = 0;
        const CrushingCap cap = cap_by_crushing_bound(r.lf, r.outer, [&] {
            ++inner_solves;
            return r.inner;
        });
        EXPECT_EQ(cap.changed, r.changed);
        EXPECT_DOUBLE_EQ(cap.taken, r.taken);
        EXPECT_EQ(cap.line, r.line);
        EXPECT_EQ(inner_solves, r.line.empty() ? 0 : 1);
        // A case left without a factor says why.
        const std::string_view reason = !(r.changed && r.taken == kNoSolutionLoadFactor)
                                            ? std::string_view()
                                        : r.outer.kind == Kind::failed ? kUncheckedCrushingLine
                                                                       : kAboveCrushingLimitLine;
        EXPECT_EQ(cap.reason, reason);
    }
}

}  // namespace
}  // namespace tavo
