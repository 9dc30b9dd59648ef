// The engine's solves end in a number of iterations bounded by their programme's size: a simplex
// run that cycles on a degenerate vertex starts again perturbed, or with the other method,
// rather than going round its loop until CLP's own loop detection gives up.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>
#include <vector>

#include "engine/analysis.h"
#include "engine/model.h"
#include "support/engine_replay.h"
#include "support/test_files.h"

namespace tavo {
namespace {

namespace eng = tavo::engine;

class Counter final : public eng::AnalysisSink {
public:
    long pivots = 0;
    std::vector<eng::CaseState> states;
    void case_started(int) override {}
    void iteration_done(const eng::IterationRecord&) override {}
    void case_finished(const eng::IterationRecord&, eng::CaseResult r) override
    {
        states.push_back(r.state);
    }
    void solve_measured(int, int p) override { pivots += p; }
};

// The two-span fixture at 0.2 and 0.21 N/mm2: the primal simplex's check from scratch of a
// failure met from a warm start went round a loop of 17 pivots over a million times (about
// ten minutes each). Its dead load crushes it, as at 0.15 and 0.25 N/mm2.
TEST(EngineIterationBound, CyclingCheckOfAWeakTwoSpanBridgeEndsAndCallsItUnstable)
{
    const std::string fixture =
        tavo::testing::file_text(std::string(TAVO_FIXTURES_DIR) + "/loads/two_span_uniform.tvx");
    for (const char* strength : {"0.2", "0.21"}) {
        SCOPED_TRACE(strength);
        tavo::testing::ScratchFolder folder;
        std::ofstream(folder.folder() + "weak.tvx", std::ios::binary)
            << tavo::testing::replaced(fixture, "OPTIONAL PARAMETERS\r\n",
                                       std::string("OPTIONAL PARAMETERS\r\nMASONRY_STRENGTH\r\n") +
                                           strength + ",-1,20.5,1\r\nEND_MASONRY_STRENGTH\r\n");
        const eng::Model model = tavo::testing::engine_model_of_project(folder.folder(), "weak");
        ASSERT_TRUE(model.settings.crushing);
        std::atomic<bool> stop{false};
        Counter counter;
        ASSERT_TRUE(eng::run_analysis(model, stop, counter));
        // About 17,000 iterations in all; the cycling check alone took 1,054,501.
        EXPECT_LT(counter.pivots, 200000);
        EXPECT_EQ(counter.states, std::vector<eng::CaseState>(3, eng::CaseState::unstable));
    }
}

}  // namespace
}  // namespace tavo
