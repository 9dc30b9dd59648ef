// The engine's solves end in a number of iterations bounded by their programme's size: a simplex
// run that cycles on a degenerate vertex starts again perturbed, or with the other method,
// rather than going round its loop until CLP's own loop detection gives up.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "bench/common/bridge_projects.h"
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
    std::vector<double> factors;
    void case_started(int) override {}
    void iteration_done(const eng::IterationRecord&) override {}
    void case_finished(const eng::IterationRecord& last, eng::CaseResult r) override
    {
        states.push_back(r.state);
        factors.push_back(last.load_factor);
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

// 6 spans of 6 rings of 42 blocks, 4 m of fill, at 15 N/mm2 (30,204 rows with the crushing rows,
// 4,956 without): the dual simplex's first crushing proof from the rigid iteration's basis needs
// about a pivot per row (50,358 pivots in all, 28,816 of them that proof); started from the
// rigid form's dead-load equilibrium the analysis takes 19,152. The factor stays within the
// iterations' tolerance of the one that path gave.
TEST(EngineIterationBound, ALargeCrushingBridgeStartsItsCrushingFromTheRigidEquilibrium)
{
    tavo::bench::BridgeShape shape;
    shape.ring_blocks = 42;
    shape.fill_depth = 4000;
    shape.crushing_strength = 15.0;
    tavo::testing::ScratchFolder folder;
    std::ofstream(folder.folder() + "large.tvx", std::ios::binary)
        << tavo::bench::bridge_project(shape);
    const eng::Model model = tavo::testing::engine_model_of_project(folder.folder(), "large");
    ASSERT_TRUE(model.settings.crushing);
    std::atomic<bool> stop{false};
    Counter counter;
    ASSERT_TRUE(eng::run_analysis(model, stop, counter));
    EXPECT_LT(counter.pivots, 30000);
    ASSERT_EQ(counter.states, std::vector<eng::CaseState>{eng::CaseState::solved});
    EXPECT_NEAR(counter.factors[0], 126.6489261, 1e-7 * 126.6489261);
}

// Bridges whose masonry (0.5 N/mm2, 200 mm rings, 4 m of fill) crushes under its own weight: the
// dual simplex's proofs on the crushing programme, on the fixed breakpoints and on 16 and 64
// chords, took 7 s on 2 spans of 4 rings of 20 blocks and 127 s on 6 spans of 6 rings (without
// an answer in 10 minutes from 42 blocks a ring on). The tangents of the zones prove it at once,
// on the whole bridge or on a slice of a large one.
TEST(EngineIterationBound, MasonryThatCrushesUnderItsOwnWeightIsProvenSoWithinAFewPivots)
{
    struct Shape {
        int spans, rings, blocks;
        long most_pivots;
    };
    for (const Shape& shape : {Shape{2, 4, 20, 6000}, Shape{6, 6, 20, 15000}}) {
        SCOPED_TRACE(shape.spans);
        tavo::bench::BridgeShape b;
        b.spans = shape.spans;
        b.rings = shape.rings;
        b.ring_blocks = shape.blocks;
        b.fill_depth = 4000;
        b.crushing_strength = 0.5;
        tavo::testing::ScratchFolder folder;
        std::ofstream(folder.folder() + "weak.tvx", std::ios::binary)
            << tavo::bench::bridge_project(b);
        const eng::Model model = tavo::testing::engine_model_of_project(folder.folder(), "weak");
        ASSERT_TRUE(model.settings.crushing);
        std::atomic<bool> stop{false};
        Counter counter;
        ASSERT_TRUE(eng::run_analysis(model, stop, counter));
        EXPECT_LT(counter.pivots, shape.most_pivots);
        EXPECT_EQ(counter.states, std::vector<eng::CaseState>{eng::CaseState::unstable});
    }
}

}  // namespace
}  // namespace tavo
