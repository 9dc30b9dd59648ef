// Crushed factors against the crushing model solved independently (support/crushing_oracle.h):
// the engine's factor is the optimum of chords inside each joint's crushing bound, so it lies
// between the oracle's inner (chords) and outer (tangents) optima; no road's factor lies above
// the outer optimum or the case's rigid factor.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/crushing_oracle.h"
#include "support/test_files.h"
#include "tools/runner_output.h"

namespace {

namespace fs = std::filesystem;
using tavo::testing::OracleAnswer;
using tavo::testing::OracleCase;
using tavo::testing::run_runner;
using tavo::testing::RunResult;

constexpr double kNone = -99999.0;
// The solves' round-off, relative: far below any digit a factor is compared to.
constexpr double kRoundOff = 1e-6;

class CrushingBracketTest : public tavo::testing::RunnerTest {
protected:
    // Writes `text` as the project, brackets its cases and runs `road` on it; `settle` is the
    // project's convergence tolerance (a fraction), by which the engine may stop below its
    // optimum. Returns the cases the oracle decided.
    int check(const std::string& text, int road, double settle)
    {
        const fs::path project = dir_ / "bracket.tvx";
        std::ofstream(project, std::ios::binary | std::ios::trunc) << text;
        const std::vector<OracleCase> oracle =
            tavo::testing::crushing_oracle(dir_.string() + "/", "bracket");
        const RunResult run = run_runner(
            dir_, "--digits 10 --solver " + std::to_string(road) + " '" + project.string() + "'");
        EXPECT_EQ(run.exit_code, 0) << run.err;
        EXPECT_EQ(run.factors.size(), oracle.size()) << run.err;
        int decided = 0;
        for (std::size_t c = 0; c < oracle.size() && c < run.factors.size(); ++c) {
            SCOPED_TRACE("road " + std::to_string(road) + ", case " + std::to_string(c + 1));
            const OracleCase& o = oracle[c];
            const double f = run.factors[c];
            const bool outer_known = o.outer.kind != OracleAnswer::Kind::failed;
            const bool inner_known = o.inner.kind != OracleAnswer::Kind::failed;
            if (!outer_known) continue;
            ++decided;
            if (f == kNone) {
                // The exact optimum has a factor whenever the inner programme has one; only
                // the engine solves for it.
                if (road == 10 && inner_known) {
                    EXPECT_FALSE(o.inner.has_factor()) << run.err;
                }
                continue;
            }
            // A factor needs an equilibrium of the dead load alone within the outer bound.
            EXPECT_TRUE(o.outer.kind == OracleAnswer::Kind::locked || o.outer.has_factor())
                << f << "\n"
                << run.err;
            if (o.outer.has_factor()) {
                EXPECT_LE(f, o.outer.factor * (1 + kRoundOff)) << "above the crushing bound";
            }
            if (o.rigid.has_factor()) {
                EXPECT_LE(f, o.rigid.factor * (1 + kRoundOff)) << "above the rigid factor";
            }
            if (road == 10 && inner_known && o.inner.has_factor()) {
                EXPECT_GE(f, o.inner.factor * (1 - settle)) << "below the inner optimum";
            }
        }
        return decided;
    }
};

std::string fixture(const std::string& name)
{
    return tavo::testing::file_text(std::string(TAVO_FIXTURES_DIR) + "/" + name);
}

// On every road. The table roads' passes once settled above the bound on the two-span example
// (at 15 N/mm2 2.0169 and 2.6853 where it allows 2.00756 and 2.6702; at 2 N/mm2 1.7259 and
// 2.2718 against 1.71673 and 2.23384). The oracle itself: on the examples its bracket closes to
// 1e-5 of the factor; a span that no rigid mechanism moves (locked) gets a factor only with
// crushing.
TEST_F(CrushingBracketTest, FactorsLieInTheBracketOnExamplesAndFixtures)
{
    struct Project {
        std::string text;
        double strength;
        std::vector<int> roads;  // the table roads take long on the two-span example at 2 N/mm2
    };
    const std::string single =
        tavo::testing::file_text(tavo::testing::kExamples + "single_span.tvx");
    const std::string two = tavo::testing::file_text(tavo::testing::kExamples + "two_span.tvx");
    const std::string locked = fixture("solvers/locked_two_ring_span.tvx");
    int decided = 0;
    for (const auto& [text, strength, roads] :
         {Project{single, 2.0, {10, 0, 3}}, Project{two, 15.0, {10, 0, 3}}, Project{two, 2.0, {10}},
          Project{locked, 20.0, {10, 0, 3}}, Project{locked, 5.0, {10, 0, 3}}}) {
        SCOPED_TRACE(strength);
        for (const int road : roads)
            decided += check(tavo::testing::with_masonry_strength(text, strength), road, 0.01);
    }
    EXPECT_GE(decided, 20);

    // The bracket's width on the one-span example at 2 N/mm2 (engine 58.0609).
    const fs::path project = dir_ / "single.tvx";
    std::ofstream(project, std::ios::binary | std::ios::trunc)
        << tavo::testing::with_masonry_strength(single, 2.0);
    const std::vector<OracleCase> o = tavo::testing::crushing_oracle(dir_.string() + "/", "single");
    ASSERT_EQ(o.size(), 1u);
    ASSERT_TRUE(o[0].inner.has_factor());
    ASSERT_TRUE(o[0].outer.has_factor());
    EXPECT_LE(o[0].inner.factor, o[0].outer.factor);
    EXPECT_NEAR(o[0].inner.factor, o[0].outer.factor, 1e-5 * o[0].outer.factor);
    EXPECT_LT(o[0].outer.factor, 0.8 * o[0].rigid.factor);
}

}  // namespace
