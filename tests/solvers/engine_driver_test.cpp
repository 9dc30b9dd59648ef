// The engine driver: load factor status texts, closing the model, starting the solve, and the
// way out when the engine library is missing (with the real binding of an absent library).
#include "solvers/engine_driver.h"
#include "solvers/undecided_case.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "analysis/model_live_loads.h"
#include "support/fakes.h"
#include "support/recording_engine.h"

namespace tavo {
namespace {

using ::tavo::testing::FakeEngineExitHost;
using ::tavo::testing::FakeEngineTimerHost;
using ::tavo::testing::FakeMessageHost;
using ::tavo::testing::FakeStatusHost;
using ::tavo::testing::RecordingEngine;

struct Fixture {
    std::unique_ptr<AnalysisSession> session = std::make_unique<AnalysisSession>();
    FakeMessageHost messages;
    FakeStatusHost status;
    FakeEngineExitHost exit_host;
    FakeEngineTimerHost timer;
    HostServices hosts;

    Fixture()
    {
        hosts.messages = &messages;
        hosts.status = &status;
        session->run_folders.start_up_directory = "/home/user/bridges";
        // One live load on the bridge in cases 1 and 2: a missing factor is the structure's.
        PointLoadList& loads = session->point_load_list;
        loads.point_load_count.redim({{0, 2}});
        loads.point_load_joint.redim({{0, 2}, {0, 1}});
        loads.point_load_magnitude.redim({{0, 2}, {0, 1}});
        for (int c = 1; c <= 2; ++c) {
            loads.point_load_count(c) = 1.0;
            loads.point_load_joint(c, 1) = 3.0;
            loads.point_load_magnitude(c, 1) = 10.0;
        }
    }
    EngineTransferState& transfer() { return session->engine_transfer_state; }
};

// A library that cannot be bound: absent from an empty program folder and the search path.
DynamicEngineLibrary absent_library()
{
    return DynamicEngineLibrary(TAVO_BINARY_DIR "/no_such_folder", "libtavo_1_5_absent.so");
}

void expect_missing_library_message(const ::tavo::testing::ShownMessage& m)
{
    EXPECT_EQ(m.text, kMissingEngineLibraryText);
    EXPECT_EQ(m.icon, MessageIcon::exclamation);
    EXPECT_EQ(m.buttons, MessageButtons::ok);
    EXPECT_EQ(m.title, "TAVO");
}

TEST(EngineLoadFactor, StatusTextAndStoredFactor)
{
    struct Row {
        const char* name;
        double factor;
        const char* shown;
    };
    const Row rows[] = {
        {"rounded up", 1.236, "Failure load factor = 1.24"},
        {"whole", 3.0, "Failure load factor = 3"},
        {"below one", 0.75, "Failure load factor = .75"},
        {"half a hundredth up", 0.005, "Failure load factor = .01"},
        {"under half a hundredth", 0.004, "Failure load factor = 0"},
        {"large", 12345.678, "Failure load factor = 12345.68"},
        {"next to the marker", 999999999.000001, "Failure load factor = 999999999"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fixture f;
        RecordingEngine engine;
        engine.load_factors[2] = row.factor;
        double load_case = 2.0;
        show_engine_load_factor(*f.session, f.hosts, engine, load_case);
        EXPECT_EQ(f.status.texts, std::vector<std::string>{row.shown});
        EXPECT_EQ(f.session->analysis_result.load_factor, row.factor);  // stored unrounded
        EXPECT_EQ(engine.texts(), std::vector<std::string>{"TAVO_get_load_factor(2)"});
    }
}

TEST(EngineLoadFactor, NoSolutionMarkerAndNonFiniteOrNegativeFactorsStoreNoSolution)
{
    const double rows[] = {TAVO_NO_SOLUTION, std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity()};
    for (double factor : rows) {
        SCOPED_TRACE(factor);
        Fixture f;
        RecordingEngine engine;
        engine.load_factors[1] = factor;
        f.session->analysis_result.load_factor = 2.0;
        double load_case = 1.0;
        show_engine_load_factor(*f.session, f.hosts, engine, load_case);
        EXPECT_EQ(f.session->analysis_result.load_factor, -99999.0);
        // No case state: the engine gave up on the case, whose factor is then not known.
        EXPECT_EQ(f.status.texts,
                  std::vector<std::string>{"Solution could not be found (the engine found no "
                                           "sound solution) - the load factor of the bridge is "
                                           "not decided"});
    }
}

// The reason of a case without a factor comes from the library's case state; a negative factor
// (equilibrium only with the live load pulling upwards) is a structure unstable under its own
// weight whatever the state; a case whose live load never reached the bridge says so first.
TEST(EngineLoadFactor, NoSolutionTextSaysWhyFromTheCaseState)
{
    const std::string unstable(kEngineUnstableText);
    const std::string locked(kEngineLockedText);
    const std::string plain = undecided_text(kEngineGaveUpText);
    struct Row {
        double factor;
        std::int32_t state;
        bool live_load;
        std::string text;
    };
    const Row rows[] = {
        {TAVO_NO_SOLUTION, TAVO_CASE_UNSTABLE, true, unstable},
        {TAVO_NO_SOLUTION, TAVO_CASE_LOCKED, true, locked},
        {TAVO_NO_SOLUTION, TAVO_CASE_FAILED, true, plain},
        {TAVO_NO_SOLUTION, 99, true, plain},
        {TAVO_NO_SOLUTION, TAVO_CASE_NO_LIVE_LOAD, true, no_live_load_text(1)},
        {TAVO_NO_SOLUTION, TAVO_CASE_LOCKED, false, no_live_load_text(1)},
        {-1.234, TAVO_CASE_SOLVED, true, unstable},
        {-0.5, TAVO_CASE_FAILED, true, unstable},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.factor << " state " << row.state);
        Fixture f;
        if (!row.live_load) f.session->point_load_list.point_load_magnitude(1, 1) = 0.0;
        f.session->load_case_results.solver_messages_by_case.redim({{0, 2}});
        RecordingEngine engine;
        engine.load_factors[1] = row.factor;
        engine.case_states[1] = row.state;
        double load_case = 1.0;
        show_engine_load_factor(*f.session, f.hosts, engine, load_case);
        EXPECT_EQ(f.session->analysis_result.load_factor, -99999.0);
        EXPECT_EQ(f.status.texts, std::vector<std::string>{row.text});
        EXPECT_EQ(f.session->load_case_results.solver_messages_by_case(1), row.text);
    }
}

// Guards the report's result line: a case without a solution keeps the text that says why, and a
// solved case does not keep an earlier analysis's text.
TEST(EngineLoadFactor, TheCaseMessageFollowsTheLatestAnswer)
{
    Fixture f;
    RecordingEngine engine;
    f.session->load_case_results.solver_messages_by_case.redim({{0, 2}});
    engine.load_factors[2] = TAVO_NO_SOLUTION;
    double load_case = 2.0;
    show_engine_load_factor(*f.session, f.hosts, engine, load_case);
    EXPECT_EQ(f.session->load_case_results.solver_messages_by_case(2),
              undecided_text(kEngineGaveUpText));
    engine.load_factors[2] = 1.5;
    show_engine_load_factor(*f.session, f.hosts, engine, load_case);
    EXPECT_EQ(f.session->load_case_results.solver_messages_by_case(2), "");
    // A case beyond the sized table changes nothing but the factor.
    double outside = 5.0;
    engine.load_factors[5] = TAVO_NO_SOLUTION;
    show_engine_load_factor(*f.session, f.hosts, engine, outside);
    EXPECT_EQ(f.session->analysis_result.load_factor, -99999.0);
}

TEST(EngineClose, ZeroesTheTransferCountersAndPassesTheAnswerOn)
{
    for (std::int32_t answer : {0, 1}) {
        SCOPED_TRACE(answer);
        Fixture f;
        RecordingEngine engine;
        engine.close_answers = {answer};
        auto& t = f.transfer();
        t.engine_block_count = 12;
        t.engine_contact_count = 30;
        t.engine_ring_contact_count = 25;
        t.engine_bar_element_count = 4;
        t.engine_load_counts.fill(7);
        EXPECT_EQ(close_engine_bridge(*f.session, f.hosts, engine, f.exit_host), answer);
        EXPECT_EQ(t.engine_block_count, 0);
        EXPECT_EQ(t.engine_contact_count, 0);
        EXPECT_EQ(t.engine_bar_element_count, 0);
        EXPECT_EQ(t.engine_ring_contact_count, 25);  // not the close's to clear
        EXPECT_EQ(t.engine_load_counts(0), 7);       // entry 0 is left
        for (long c = 1; c <= 20; ++c) EXPECT_EQ(t.engine_load_counts(c), 0) << c;
        EXPECT_FALSE(t.engine_unavailable);
        EXPECT_TRUE(f.messages.shown.empty());
        EXPECT_TRUE(f.exit_host.steps.empty());
    }
}

// The way out when the library cannot be bound: the message once, the save prompt only with
// unsaved changes, and on yes or no the orderly end; Cancel keeps the program running.
TEST(EngineClose, MissingLibraryLeadsOutOrKeepsRunningOnCancel)
{
    const std::vector<std::string> exit_steps = {"change_directory /home/user/bridges",
                                                 "note_down_temp_dir", "end_program"};
    struct Row {
        const char* name;
        bool dirty;
        std::int16_t answer;
        bool ends;
    };
    const Row rows[] = {
        {"clean project: no prompt", false, 1, true},
        {"dirty, yes", true, 2, true},
        {"dirty, no", true, 3, true},
        {"dirty, cancel", true, 1, false},
        {"dirty, unknown answer", true, 4, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fixture f;
        DynamicEngineLibrary engine = absent_library();
        f.exit_host.dirty = row.dirty;
        f.exit_host.save_answer = row.answer;
        f.transfer().engine_block_count = 5;

        EXPECT_EQ(close_engine_bridge(*f.session, f.hosts, engine, f.exit_host), 0);
        ASSERT_EQ(f.messages.shown.size(), 1u);
        expect_missing_library_message(f.messages.shown[0]);
        std::vector<std::string> expected;
        if (row.dirty) expected.push_back("prompt_to_save");
        if (row.ends) expected.insert(expected.end(), exit_steps.begin(), exit_steps.end());
        EXPECT_EQ(f.exit_host.steps, expected);
        EXPECT_EQ(f.exit_host.ended, row.ends);
        EXPECT_TRUE(f.transfer().engine_unavailable);
        EXPECT_EQ(f.transfer().engine_block_count, 5);  // nothing was closed
    }
}

// After Cancel the program runs on without the engine: Analyse's solve start refuses with the
// message again, later calls are refused instead of crashing, and leaving the program shows
// the message and the save prompt once more.
TEST(EngineClose, AfterCancelTheEngineRoadStaysClosed)
{
    Fixture f;
    DynamicEngineLibrary engine = absent_library();
    f.exit_host.dirty = true;
    f.exit_host.save_answer = 1;
    ASSERT_EQ(close_engine_bridge(*f.session, f.hosts, engine, f.exit_host), 0);
    ASSERT_FALSE(f.exit_host.ended);

    f.session->analysis_result.load_factor = 1.5;
    EXPECT_FALSE(start_engine_solve(*f.session, f.hosts, engine, f.timer));
    EXPECT_TRUE(f.timer.pointers.empty());
    EXPECT_TRUE(f.timer.intervals.empty());
    ASSERT_EQ(f.messages.shown.size(), 2u);
    expect_missing_library_message(f.messages.shown[1]);

    double load_case = 1.0;
    try {
        show_engine_load_factor(*f.session, f.hosts, engine, load_case);
        ADD_FAILURE() << "the load factor call went through";
    } catch (const TavoError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::file);
    }
    EXPECT_EQ(f.session->analysis_result.load_factor, 1.5);
    EXPECT_TRUE(f.status.texts.empty());

    f.exit_host.save_answer = 3;  // leaving: "no"
    EXPECT_EQ(close_engine_bridge(*f.session, f.hosts, engine, f.exit_host), 0);
    EXPECT_EQ(f.messages.shown.size(), 3u);
    EXPECT_EQ(f.exit_host.steps,
              (std::vector<std::string>{"prompt_to_save", "prompt_to_save",
                                        "change_directory /home/user/bridges",
                                        "note_down_temp_dir", "end_program"}));
}

TEST(EngineSolveStart, StartsTheSolveAndThePollingTimer)
{
    Fixture f;
    RecordingEngine engine;
    f.transfer().engine_progress = 9;
    f.transfer().engine_iteration_limit_hit = -1;
    EXPECT_TRUE(start_engine_solve(*f.session, f.hosts, engine, f.timer));
    EXPECT_EQ(f.timer.pointers, std::vector<std::int16_t>{11});
    EXPECT_EQ(f.timer.intervals, std::vector<std::int32_t>{100});
    EXPECT_EQ(engine.names(), std::vector<std::string>{"TAVO_solve"});
    EXPECT_EQ(f.transfer().engine_progress, 1);
    EXPECT_EQ(f.transfer().engine_iteration_limit_hit, 0);
    EXPECT_TRUE(f.messages.shown.empty());
}

// The session's mark is enough to refuse, whatever the library object answers.
TEST(EngineSolveStart, RefusesOnAnEngineRoadMarkedUnavailable)
{
    Fixture f;
    RecordingEngine engine;
    f.transfer().engine_unavailable = true;
    EXPECT_FALSE(start_engine_solve(*f.session, f.hosts, engine, f.timer));
    EXPECT_TRUE(engine.calls.empty());
    EXPECT_TRUE(f.timer.pointers.empty());
    EXPECT_TRUE(f.timer.intervals.empty());
    ASSERT_EQ(f.messages.shown.size(), 1u);
    expect_missing_library_message(f.messages.shown[0]);
}

}  // namespace
}  // namespace tavo
