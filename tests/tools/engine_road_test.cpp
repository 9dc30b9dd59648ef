// The engine road's solver services without a library: the missing-library path runs once
// through the transfer, and a later solve start shows the message again and starts nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "analysis/session.h"
#include "platform/errors.h"
#include "solvers/engine_driver.h"
#include "solvers/engine_library.h"
#include "solvers/engine_road.h"
#include "support/fakes.h"

namespace {

using tavo::AnalysisSession;
using tavo::HostServices;

// Fixture that builds a solver road over an engine library which cannot load. Members start in
// declaration order, so `road` must stay below the three fakes it takes.
struct MissingLibraryRoad {
    tavo::DynamicEngineLibrary engine{"/nonexistent-tavo-folder/", "libtavo_missing.so"};
    tavo::testing::FakeEngineExitHost exit_host;
    tavo::testing::FakeEngineTimerHost timer;
    tavo::testing::FakeMessageHost messages;
    tavo::testing::FakeStatusHost status;
    tavo::EngineRoadSolvers road{engine, exit_host, timer};
    AnalysisSession session;
    HostServices hosts;

    // Routes the road's messages into `messages.shown`, where `missing_messages` counts them.
    MissingLibraryRoad()
    {
        hosts.messages = &messages;
        hosts.status = &status;
    }

    // Counts only the missing-library message among all shown messages: 1 after the transfer, 2
    // after the later solve start.
    int missing_messages() const
    {
        int n = 0;
        for (const auto& m : messages.shown) {
            if (m.text == tavo::kMissingEngineLibraryText) ++n;
        }
        return n;
    }
};

TEST(EngineRoadSolvers, MissingLibraryClosesTheRoadAndALaterSolveStartsNothing)
{
    MissingLibraryRoad r;
    // A nonzero earlier factor, so that the final check shows a refused start resets it to the
    // no-solution value instead of leaving 2.5.
    r.session.analysis_result.load_factor = 2.5;  // a factor of an earlier solve

    r.road.send_model_to_engine(r.session, r.hosts);
    EXPECT_TRUE(r.session.engine_transfer_state.engine_unavailable);
    EXPECT_EQ(r.missing_messages(), 1);
    EXPECT_TRUE(r.exit_host.ended);

    // The library is already marked unavailable, so this start must repeat the message and
    // register no timer interval or pointer.
    r.road.start_engine_solve(r.session, r.hosts);
    EXPECT_EQ(r.missing_messages(), 2);
    EXPECT_TRUE(r.timer.intervals.empty());
    EXPECT_TRUE(r.timer.pointers.empty());
    EXPECT_EQ(r.session.analysis_result.load_factor, tavo::kNoSolutionLoadFactor);
}

TEST(EngineRoadSolvers, TableRoadCallsAreRefused)
{
    MissingLibraryRoad r;
    double flag = 1.0;
    const std::vector<std::function<void()>> calls = {
        [&] { r.road.read_simplex_solution(r.session, r.hosts, flag, tavo::SolutionRead::analysis); },
        [&] { r.road.write_mps_file(r.session, r.hosts); },
        [&] { r.road.read_external_solution_xpress(r.session, r.hosts, tavo::SolutionRead::redraw); },
        [&] { r.road.read_external_solution_pcx(r.session, r.hosts, tavo::SolutionRead::analysis); },
    };
    // Each call must throw an invalid-argument `TavoError` naming the road. A call that returns
    // normally is recorded as a failure, and `SCOPED_TRACE` tags it with the call's index.
    for (std::size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(i);
        try {
            calls[i]();
            ADD_FAILURE() << "no error";
        } catch (const tavo::TavoError& e) {
            EXPECT_EQ(e.kind(), tavo::ErrorKind::invalid_argument);
            EXPECT_NE(std::string(e.what()).find("not available on this road"), std::string::npos);
        }
    }
}

}  // namespace
