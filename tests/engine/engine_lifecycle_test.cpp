// The engine's lifecycle through its C functions: a solve runs in the background and can be
// queried, killed and closed; leaving or unloading during a solve is safe; warm-started cases
// agree with cases solved on their own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "tests/engine/engine_library.h"

namespace tavo::testing {
namespace {

EngineLibrary& engine()
{
    return EngineLibrary::shared();
}

// Big enough that a solve is still running a moment after it starts.
Arch busy_arch()
{
    Arch a;
    a.voussoirs = 300;
    a.t = 0.75;
    a.cases = 20;
    return a;
}

int32_t iterations_logged(const EngineLibrary& e)
{
    int32_t finished = 0, current = 0, iterations = 0;
    e.TAVO_get_status(&finished, &current, &iterations);
    return iterations;
}

TEST(EngineLifecycle, SmallModelIsSolvedWhenTheSolveCallReturns)
{
    const auto& e = engine();
    ASSERT_TRUE(e.close_and_wait());
    Arch a;  // 12 voussoirs: a programme of a few dozen rows
    a.cases = 3;
    a.open_and_send(e);
    ASSERT_EQ(e.TAVO_solve(), 0);
    int32_t finished = 0, current = 0, iterations = 0;
    e.TAVO_get_status(&finished, &current, &iterations);
    EXPECT_NE(finished, 0);
    EXPECT_EQ(current, 3);
    EXPECT_EQ(iterations, 3);
    for (int32_t c = 1; c <= 3; ++c) EXPECT_NE(e.TAVO_get_load_factor(c), kNone) << c;
    EXPECT_EQ(e.TAVO_close_bridge(), 0);
}

TEST(EngineLifecycle, KillStopsTheSolveAndKeepsFinishedCases)
{
    const auto& e = engine();
    busy_arch().open_and_send(e);
    ASSERT_EQ(e.TAVO_solve(), 0);
    EXPECT_EQ(e.TAVO_solve(), 1);  // one solve at a time
    EXPECT_EQ(e.TAVO_kill_analysis(), 0);
    const int32_t finished = e.wait_finished();
    EXPECT_GE(finished, 1);  // ended, never 0 once stopped
    const int32_t done = iterations_logged(e);
    EXPECT_LT(done, 20);  // it stopped well before the end
    for (int32_t c = 1; c <= done; ++c) EXPECT_NE(e.TAVO_get_load_factor(c), kNone) << c;
    EXPECT_EQ(e.TAVO_get_load_factor(20), kNone);
    EXPECT_EQ(e.TAVO_close_bridge(), 0);
}

TEST(EngineLifecycle, CloseWhileBusyAsksToStopAndCloseWhenIdleDiscards)
{
    const auto& e = engine();
    busy_arch().open_and_send(e);
    ASSERT_EQ(e.TAVO_solve(), 0);
    EXPECT_EQ(e.TAVO_close_bridge(), 1);
    // Edits wait for the solve to end.
    EXPECT_EQ(e.TAVO_open_bridge(1, 10.0, 2, 0.01, 20, 0.6, 2, 2, 0.6, 0.6, 1.0), 1);
    EXPECT_EQ(e.add_rect(0, 0, 1, 1, 1, 303), 1);
    ASSERT_TRUE(e.close_and_wait());
    EXPECT_EQ(e.TAVO_get_load_factor(1), kNone);
    EXPECT_NE(e.contact(1, 1, 0.0).code, 0);
    EXPECT_NE(e.block(1, 1, 0.0).code, 0);

    // Idle: results stay until the close, then everything goes.
    BlockOnBase b;
    ASSERT_NEAR(b.solve(e), 2.5, 1e-7);
    EXPECT_EQ(e.contact(1, 1, 0.0).code, 0);
    EXPECT_EQ(e.TAVO_close_bridge(), 0);
    EXPECT_EQ(e.TAVO_close_bridge(), 0);
    EXPECT_EQ(e.TAVO_get_load_factor(1), kNone);
    EXPECT_NE(e.contact(1, 1, 0.0).code, 0);
    int32_t finished = -1, current = -1, iterations = -1;
    e.TAVO_get_status(&finished, &current, &iterations);
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(iterations, 0);
    // A solve without a model ends at once, so a poller never waits for it.
    EXPECT_EQ(e.TAVO_solve(), 1);
    EXPECT_NE(e.wait_finished(), 0);
}

TEST(EngineLifecycle, QueriesDuringASolveSeeFinishedCasesOnly)
{
    const auto& e = engine();
    const Arch arch = busy_arch();
    arch.open_and_send(e);
    ASSERT_EQ(e.TAVO_solve(), 0);
    int polls = 0;
    for (;;) {
        int32_t finished = -1, current = -1, iterations = -1;
        e.TAVO_get_status(&finished, &current, &iterations);
        if (finished != 0) break;
        ++polls;
        ASSERT_GE(current, 0);
        ASSERT_LE(current, 20);
        // A rigid analysis logs one iteration per case, when the case is done.
        ASSERT_LE(iterations, current);
        double factors[21] = {};
        for (int32_t c = 1; c <= 20; ++c) factors[c] = e.TAVO_get_load_factor(c);
        // The worker may have moved on while the factors were read: judge them only against a
        // status that still holds after the reads.
        int32_t finished_after = -1, current_after = -1, iterations_after = -1;
        e.TAVO_get_status(&finished_after, &current_after, &iterations_after);
        if (finished_after != 0 || current_after != current) continue;
        for (int32_t c = 1; c <= 20; ++c) {
            const double f = factors[c];
            if (c > current) {
                ASSERT_EQ(f, kNone) << c;
            }
            if (c <= iterations) {
                ASSERT_NE(f, kNone) << c;
                int32_t it = c, lc = 0, status = 0;
                double logged = 0;
                ASSERT_EQ(e.TAVO_get_analysis_details(&it, &lc, &logged, &status), 0);
                ASSERT_EQ(lc, c);
                ASSERT_EQ(logged, f);
            }
        }
        ASSERT_EQ(e.block(1, 2, 1.0).code, 0);
        ASSERT_EQ(e.contact(1, 2, 1.0).code, 0);
    }
    EXPECT_GT(polls, 0);
    ASSERT_EQ(iterations_logged(e), 20);
    // Finished: the critical case is the one with the lowest factor.
    int32_t lowest = 1;
    for (int32_t c = 1; c <= 20; ++c) {
        ASSERT_NE(e.TAVO_get_load_factor(c), kNone);
        if (e.TAVO_get_load_factor(c) < e.TAVO_get_load_factor(lowest)) lowest = c;
    }
    EXPECT_EQ(e.wait_finished(), lowest);
    EXPECT_EQ(e.TAVO_close_bridge(), 0);
}

// Each case after the first starts from the previous case's basis; its answer must be the one
// the case gives on its own.
TEST(EngineLifecycle, WarmStartedCasesAgreeWithCasesSolvedAlone)
{
    const auto& e = engine();
    Arch all;
    all.voussoirs = 40;
    all.cases = 6;
    all.open_and_send(e);
    e.TAVO_solve();
    ASSERT_NE(e.wait_finished(), 0);
    std::vector<double> together;
    for (int32_t c = 1; c <= all.cases; ++c) together.push_back(e.TAVO_get_load_factor(c));
    for (int32_t c = 1; c <= all.cases; ++c) {
        SCOPED_TRACE(c);
        Arch alone = all;
        alone.only_case = c;
        alone.open_and_send(e);
        e.TAVO_solve();
        ASSERT_EQ(e.wait_finished(), 1);
        EXPECT_NEAR(e.TAVO_get_load_factor(1), together[static_cast<std::size_t>(c - 1)],
                    1e-7 * together[static_cast<std::size_t>(c - 1)]);
    }
    // The sweep moves the load, so the cases really differ.
    EXPECT_NE(together.front(), together.back());
}

// Leaving the process, or unloading the library, while a solve runs must stop and join the
// worker: the child exits cleanly instead of crashing on freed memory or unmapped code, or
// hanging (an alarm ends a child stuck for two minutes, failing the check).
TEST(EngineLifecycleDeathTest, LeavingOrUnloadingDuringASolveIsSafe)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            alarm(120);
            EngineLibrary e = EngineLibrary::open_fresh();
            busy_arch().open_and_send(e);
            e.TAVO_solve();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            alarm(120);
            EngineLibrary e = EngineLibrary::open_fresh();
            busy_arch().open_and_send(e);
            e.TAVO_solve();
            dlclose(e.handle);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tavo::testing
