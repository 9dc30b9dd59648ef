// The method of the engine's cold rigid solves, chosen by the programme's size and shape: the
// barrier for spans of several long rings, where the dual simplex's pivots carry forces along
// long chains of blocks, and the dual simplex elsewhere, however many rows.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "bench/common/bridge_projects.h"
#include "engine/model.h"
#include "engine/programme.h"
#include "support/engine_replay.h"
#include "support/test_files.h"

namespace tavo {
namespace {

namespace eng = tavo::engine;

TEST(EngineMethodChoice, TheBarrierTakesLongMultiRingSpansAndTheDualSimplexTheRest)
{
    // Rigid bridges of the benches (200 mm rings, 4 m of fill), with the rows their programmes
    // have and the faster method measured (method_choice_bench): a choice by rows alone (the
    // barrier above 2,000) took the slower one on all but the last two.
    struct Case {
        int spans, rings, blocks;
        int rows;
        bool barrier;
    };
    const Case cases[] = {
        {6, 1, 139, 2922, false},  // one ring: dual simplex 1.7 times faster
        {6, 2, 139, 5424, false},  // two rings: 1.4 times
        {6, 6, 20, 2580, false},   // six short rings: 1.6 times
        {1, 6, 100, 1920, true},   // six long rings: barrier 2.4 times faster
        {1, 4, 100, 1320, true},   // four: 1.8 times
        {1, 6, 139, 2622, true},   // 3.7 times
        {1, 1, 50, 270, false},    // small
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.spans) + " x " + std::to_string(c.rings) + " x " +
                     std::to_string(c.blocks));
        tavo::bench::BridgeShape shape;
        shape.spans = c.spans;
        shape.rings = c.rings;
        shape.ring_blocks = c.blocks;
        shape.fill_depth = 4000;
        shape.crushing_strength = 0.0;
        tavo::testing::ScratchFolder folder;
        std::ofstream(folder.folder() + "bridge.tvx", std::ios::binary)
            << tavo::bench::bridge_project(shape);
        const eng::Model model = tavo::testing::engine_model_of_project(folder.folder(), "bridge");
        const eng::Programme programme(model, nullptr);
        EXPECT_EQ(programme.row_count(), c.rows);
        EXPECT_EQ(eng::barrier_suits(model, programme.row_count(), programme.column_count()),
                  c.barrier);
    }
}

}  // namespace
}  // namespace tavo
