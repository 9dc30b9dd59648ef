/*
 * Tests for engine_poll_tick, the step a polling timer runs while the external engine solves. Each
 * test scripts a RecordingEngine (finished case, load factors, iteration log, abort flag or
 * missing library) and runs one or two ticks through the Fixture. It then checks the poll result,
 * the status texts, the engine calls made and the ordered window actions. RecordingPollingWindow
 * turns every window call into a short text, so a whole sequence can be compared at once. The
 * second group covers finite-strength runs, where ticks list the engine's iterations into the
 * history.
 */
#include "app/engine_polling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "analysis/run_analysis_step.h"
#include "support/fakes.h"
#include "support/recording_engine.h"

namespace tavo {
namespace {

// Records what a tick does to the window, in order, as short texts.
class RecordingPollingWindow final : public EnginePollingWindow {
public:
    // Window calls in the order they happen; history lines go to `history` instead, so these
    // sequences stay short enough to compare whole.
    std::vector<std::string> steps;
    // One entry per run_analysis_step call, holding the status text at that moment; this shows
    // what post-processing sees, as opposed to what is written after it.
    std::vector<std::string> status_at_step;
    // Not owned; the Fixture points it at its own FakeStatusHost, and null yields empty texts.
    testing::FakeStatusHost* status_host = nullptr;

    void stop_poll_timer() override { steps.push_back("stop"); }
    void set_default_pointers() override { steps.push_back("pointer"); }
    void initialise_parameters() override { steps.push_back("initialise"); }
    void apply_menu_state(MenuState state) override
    {
        steps.push_back("menu " + std::to_string(static_cast<int>(state)));
    }
    void set_control_enabled(MainFrmControl control, bool enabled) override
    {
        // Toolbar buttons get their index after the name and menu items do not, which is how
        // expected lists come to spell "Toolbar113 on" beside "AnalysisGo on".
        steps.push_back(std::string(control_name(control)) +
                        (is_toolbar_button(control) ? std::to_string(control_index(control)) : "") +
                        (enabled ? " on" : " off"));
    }
    void clear_picture() override { steps.push_back("clear"); }
    void show_load_case(std::int16_t load_case, std::int16_t maximum) override
    {
        steps.push_back("case " + std::to_string(load_case) + "/" + std::to_string(maximum));
    }
    // The mode is recorded as received and left unchanged, so the tick's own handling of it is
    // what the tests see.
    void run_analysis_step(std::int16_t& mode) override
    {
        steps.push_back("step " + std::to_string(mode));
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
};

// Builds the same text apply_menu_state records, so expected lists need not know the enum's
// numeric values.
std::string menu(MenuState state)
{
    return "menu " + std::to_string(static_cast<int>(state));
}

// Every test starts from this: three load cases, a zero load factor and a solve just begun.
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
        // Three cases make a finished case 2 show as "case 2/3".
        session.analysis_load_cases.load_case_count = 3;
        session.analysis_result.load_factor = 0.0;
        // The history tests count listed iterations from here: progress 1 means nothing listed
        // yet.
        session.engine_transfer_state.engine_progress = 1;  // as a solve starts
    }
    EnginePollResult tick() { return engine_poll_tick(session, hosts, engine, window, listing); }
};

// A running tick only asks the engine's status and writes the case being solved; it neither stops
// the timer nor touches the window.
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
    // Abort order: hourglass off, timer stopped, parameters reset, model rebuilt by step -1, then
    // Analyse re-enabled and the pointer set again.
    const std::vector<std::string> expected = {
        "pointer", "stop",          "initialise",    "summary off", menu(MenuState::model_loaded),
        "step -1", "AnalysisGo on", "Toolbar113 on", "pointer"};
    EXPECT_EQ(f.window.steps, expected);
    // The last text, after the rebuild's own texts.
    EXPECT_EQ(f.status.last(), "Analysis aborted");
    // The abort text is written after the rebuild step, so the step itself must not already see
    // it.
    EXPECT_NE(f.window.status_at_step.at(0), "Analysis aborted");
    // The next Analyse rebuilds the model first.
    EXPECT_EQ(f.session.abort_requested, 1);
}

TEST(EnginePolling, FinishedCaseIsReadDrawnAndLeavesTheResultMenus)
{
    Fixture f;
    f.engine.finished_case = 2;
    f.engine.load_factors[2] = 3.25;
    // Stale no-solution value from an earlier run; a solved case must not keep showing its text.
    f.session.analysis_result.load_factor = kNoSolutionLoadFactor;  // left by an earlier run
    EXPECT_EQ(f.tick(), EnginePollResult::finished);
    const std::vector<std::string> expected = {"stop",
                                               "clear",
                                               "case 2/3",
                                               "step 1",
                                               menu(MenuState::model_loaded),
                                               menu(MenuState::results_present),
                                               "AnalysisGo off",
                                               "Toolbar113 off",
                                               "pointer"};
    EXPECT_EQ(f.window.steps, expected);
    // Finished case 2 becomes the displayed load case.
    EXPECT_EQ(f.session.current_load_case, 2.0);
    // A solved case never shows the no-solution text, whatever an earlier run left.
    for (const std::string& text : f.status.texts) EXPECT_NE(text, kEngineNoSolutionStatus);
    EXPECT_EQ(f.engine.count("TAVO_kill_analysis"), 0u);
}

// When the engine has already finished, a pending Esc is dropped: the result is shown, the flag
// cleared and nothing killed.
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
    // With no factor scripted, the tick stores kNoSolutionLoadFactor and sets the no-solution
    // status before step 1 runs, as status_at_step[0] shows.
    f.engine.finished_case = 1;  // no load factor scripted: the library's no-solution value
    f.session.analysis_result.load_factor = 1.5;
    EXPECT_EQ(f.tick(), EnginePollResult::finished);
    EXPECT_EQ(f.session.analysis_result.load_factor, kNoSolutionLoadFactor);
    ASSERT_EQ(f.window.status_at_step.size(), 1u);
    EXPECT_EQ(f.window.status_at_step[0], kEngineNoSolutionStatus);
    EXPECT_EQ(f.window.steps[0], "stop");
}

// A library that cannot be queried fails the tick once: the timer stops first, one message is
// shown and Analyse is re-enabled last.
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
    // Three iterations of case 1 are available; progress moves from 1 to 3, so two are listed and
    // the newest is held back. Per the assertions, the first line of a case starts with its number
    // and later lines start with ".".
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
    // Case 2's lines follow a blank separator, and per the column-12 check its iterations are
    // numbered again from 1.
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
    // The last four lines: the limit notice, a blank, the post-processing status text and the
    // warning that not every case converged.
    const std::vector<std::string> tail(h.end() - 4, h.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"Iteration limit reached!", " ",
                                              "Failure load factor = 3.1",
                                              "N.B. converged solution not found for all load "
                                              "cases!"}));
    // After reporting, the limit flag reads -1 and the listed case resets to 0.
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
    // Iteration 1 is already listed and the engine offers nothing more, yet the stored status of 1
    // still produces the whole limit report; it is the only thing written to the history.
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
        // No-solution factors make the fourth history line carry "**No solution found**", and the
        // history ends with its own closing line.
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
        // An abort during a finite-strength run ends the history with "Analysis aborted!" and
        // completes it before the report item is enabled.
        f.session.abort_requested = 1;
        EXPECT_EQ(f.tick(), EnginePollResult::aborted);
        EXPECT_EQ(f.window.history.back(), "Analysis aborted!");
        const std::vector<std::string> tail(f.window.steps.end() - 4, f.window.steps.end());
        EXPECT_EQ(tail, (std::vector<std::string>{"history complete", "IterativeReport on",
                                                  "summary off", "pointer"}));
    }
}

}  // namespace
}  // namespace tavo
