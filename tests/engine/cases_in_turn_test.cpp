// A case's factor on the engine is the one it has when solved alone, whatever cases come before
// it: each solve starts from the last one's basis, and a start that leads nowhere is no answer.
// Through the built runner.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/full_bridge_generator.h"
#include "tools/runner_output.h"

namespace {

namespace fs = std::filesystem;
using tavo::testing::FullBridge;
using tavo::testing::RunResult;

constexpr double kNone = -99999.0;  // the runner's factor of a case without one

// Factors agree to 1e-7 of the larger, or both are none.
void expect_same_factor(double in_turn, double alone)
{
    if (in_turn == kNone || alone == kNone) {
        EXPECT_EQ(in_turn, alone);
        return;
    }
    EXPECT_NEAR(in_turn, alone, 1e-7 * std::max(std::fabs(in_turn), std::fabs(alone)));
}

class CasesInTurn : public tavo::testing::RunnerTest {};

// Two user-defined spans, the first of three rings with blocks of ring 3 fixed to ring 2; a
// 100 kN axle at -478 and -239 mm, over the left abutment, then an 80 kN axle at 0. Case 2,
// started from case 1's basis, ended with a force at the dual simplex's bound of 1e10, a point
// the unscaled rows reject: the engine gave up on it, and on case 3 after it, and named case 1
// (35.97) critical. Road 0: 35.97290314, 39.08163029, 6.225872456.
TEST_F(CasesInTurn, TheFixtureGivesTheInternalSimplexsFactorsAndCriticalCase)
{
    const std::string project =
        std::string(TAVO_FIXTURES_DIR) + "/engine/cases_over_left_abutment.tvx";
    const RunResult r = tavo::testing::run_runner(dir_, "--digits 10 --solver 10 '" + project + "'");
    ASSERT_EQ(r.factors.size(), 3u) << r.err;
    const double simplex[] = {35.97290314, 39.08163029, 6.225872456};
    for (std::size_t c = 0; c < 3; ++c) {
        EXPECT_NEAR(r.factors[c], simplex[c], 1e-6 * simplex[c]) << "case " << c + 1;
    }
    EXPECT_EQ(r.critical, 3);
    EXPECT_EQ(r.err.find("geometrically locked"), std::string::npos) << r.err;
}

// Generated bridges of that kind: each case solved in turn with the others and alone. Seed 163
// (a case over the left abutment after one on span 1) is one the engine gave up on in turn.
TEST_F(CasesInTurn, GeneratedBridgesGiveEachCaseItsFactorAlone)
{
    const tavo::testing::FullDraw draw = tavo::testing::full_feature_draw("cases_over_abutment");
    std::vector<FullBridge> bridges;
    std::vector<std::string> runs;  // per bridge: all its cases, then each case alone
    for (std::uint64_t seed = 155; seed <= 170; ++seed) {
        const FullBridge b = tavo::testing::random_full_bridge(seed, draw, "cases_over_abutment");
        const fs::path folder = dir_ / ("seed_" + std::to_string(seed));
        fs::create_directories(folder);
        auto add = [&](const FullBridge& bridge, const std::string& stem) {
            const fs::path project = folder / (stem + ".tvx");
            tavo::testing::write_full_bridge(bridge, project);
            runs.push_back("--digits 12 --solver 10 '" + project.string() + "'");
        };
        add(b, "in_turn");
        for (std::size_t c = 0; c < b.cases.size(); ++c) {
            FullBridge alone = b;
            alone.cases = {b.cases[c]};
            add(alone, "case_" + std::to_string(c + 1));
        }
        bridges.push_back(b);
    }
    const std::vector<RunResult> results = tavo::testing::run_runners(dir_ / "runs", runs);
    std::size_t next = 0;
    for (const FullBridge& b : bridges) {
        SCOPED_TRACE(b.summary());
        const RunResult& in_turn = results[next++];
        ASSERT_EQ(in_turn.factors.size(), b.cases.size()) << in_turn.err;
        for (std::size_t c = 0; c < b.cases.size(); ++c) {
            SCOPED_TRACE("case " + std::to_string(c + 1));
            const RunResult& alone = results[next++];
            ASSERT_EQ(alone.factors.size(), 1u) << alone.err;
            expect_same_factor(in_turn.factors[c], alone.factors[0]);
        }
    }
}

}  // namespace
