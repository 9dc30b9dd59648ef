// Crushed factors against the crushing model solved independently (support/crushing_oracle.h):
// the engine's factor is the optimum of chords inside each joint's crushing bound, so it lies
// between the oracle's inner (chords) and outer (tangents) optima; no road's factor lies above
// the outer optimum or the case's rigid factor.
#include <gtest/gtest.h>
#include <unistd.h>

#include <ClpSimplex.hpp>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "analysis/size_linear_programme.h"
#include "formulation/formulate_lp.h"
#include "solvers/crushing_bound.h"
#include "support/bridge_generator.h"
#include "support/built_project.h"
#include "support/crushing_oracle.h"
#include "support/fake_neighbours.h"
#include "support/full_bridge_generator.h"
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

// What a comparison of a run with the oracle found.
struct Tally {
    int decided = 0;  // cases whose outer bound the oracle decided
    int factors = 0;  // of those, cases the road gave a factor
    int above = 0;    // factors above the outer bound or the rigid factor
    int below = 0;    // engine factors below the inner optimum
};

// Every factor of `run` against the oracle's bracket of its case. `settle`: the fraction by which
// the engine may stop below the inner optimum, or below 0 where the engine may crush more joints
// than the oracle (the backing's joints): then only counted.
Tally compare(const std::vector<OracleCase>& oracle, const RunResult& run, int road, double settle)
{
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.factors.size(), oracle.size()) << run.err;
    Tally t;
    for (std::size_t c = 0; c < oracle.size() && c < run.factors.size(); ++c) {
        SCOPED_TRACE("road " + std::to_string(road) + ", case " + std::to_string(c + 1));
        const OracleCase& o = oracle[c];
        const double f = run.factors[c];
        const bool outer_known = o.outer.kind != OracleAnswer::Kind::failed;
        const bool inner_known = o.inner.kind != OracleAnswer::Kind::failed;
        if (!outer_known) continue;
        ++t.decided;
        if (f == kNone) {
            // The exact optimum has a factor whenever the inner programme has one; only
            // the engine solves for it.
            if (road == 10 && inner_known) {
                EXPECT_FALSE(o.inner.has_factor()) << run.err;
            }
            continue;
        }
        ++t.factors;
        // A factor needs an equilibrium of the dead load alone within the outer bound.
        const bool admitted = o.outer.kind == OracleAnswer::Kind::locked || o.outer.has_factor();
        EXPECT_TRUE(admitted) << f << "\n" << run.err;
        const bool above_outer = o.outer.has_factor() && f > o.outer.factor * (1 + kRoundOff);
        const bool above_rigid = o.rigid.has_factor() && f > o.rigid.factor * (1 + kRoundOff);
        EXPECT_FALSE(above_outer) << f << " above the crushing bound " << o.outer.factor;
        EXPECT_FALSE(above_rigid) << f << " above the rigid factor " << o.rigid.factor;
        t.above += !admitted || above_outer || above_rigid;
        if (road == 10 && inner_known && o.inner.has_factor() &&
            f < o.inner.factor * (1 - (settle >= 0 ? settle : 0.01))) {
            if (settle >= 0) ADD_FAILURE() << f << " below the inner optimum " << o.inner.factor;
            ++t.below;
        }
    }
    return t;
}

class CrushingBracketTest : public tavo::testing::RunnerTest {
protected:
    // Writes `text` as the project, brackets its cases once and runs each of `roads` on it;
    // `settle` is the project's convergence tolerance (a fraction), by which the engine may stop
    // below its optimum. Returns the cases the oracle decided, summed over the roads.
    // The passes of the table roads' runs are checked as check_passes says.
    int check(const std::string& text, const std::vector<int>& roads, double settle,
              double passes_over)
    {
        const fs::path project = write_project("bracket.tvx", text);
        // The runners work beside the oracle, which solves in this process.
        std::future<std::vector<RunResult>> runs =
            std::async(std::launch::async, [&] { return run_roads(project, roads); });
        const std::vector<OracleCase> oracle =
            tavo::testing::crushing_oracle(dir_.string() + "/", "bracket");
        const std::vector<RunResult> results = runs.get();
        int decided = 0;
        for (std::size_t r = 0; r < roads.size(); ++r)
            decided += compare(oracle, results[r], roads[r], settle).decided;
        check_passes(roads, results, passes_over);
        return decided;
    }

    // The table roads' passes, which the cap's bound hides, in `runs` of `roads`: where the
    // engine has a factor they reach one in the same case, and the factor they settle on lies at
    // most `passes_over` (a fraction; below 0 unchecked) above the crushing limit the cap then
    // takes it down to, never on zones shallower than their forces need, never unchecked.
    // Half-size zones once passed every bracket: the cap or the passes' end without a factor hid
    // them. Returns the cases checked for a factor.
    static int check_passes(const std::vector<int>& roads, const std::vector<RunResult>& runs,
                            double passes_over)
    {
        int checked = 0;
        const RunResult* engine = nullptr;
        for (std::size_t r = 0; r < roads.size(); ++r) {
            if (roads[r] == 10) engine = &runs[r];
        }
        for (std::size_t r = 0; r < roads.size(); ++r) {
            if (roads[r] == 10) continue;
            SCOPED_TRACE("road " + std::to_string(roads[r]));
            const RunResult& run = runs[r];
            EXPECT_EQ(run.exit_code, 0) << run.err;
            for (std::size_t c = 0; engine != nullptr && c < engine->factors.size(); ++c) {
                if (engine->factors[c] == kNone || c >= run.factors.size()) continue;
                EXPECT_NE(run.factors[c], kNone) << "case " << c + 1 << "\n" << run.err;
                ++checked;
            }
            if (passes_over < 0) continue;
            std::istringstream lines(run.err);
            const std::string head = "history: Load factor ";
            const std::string above = " above the crushing limit ";
            for (std::string line; std::getline(lines, line);) {
                if (line.rfind(head, 0) != 0) continue;
                const std::size_t at = line.find(above);
                EXPECT_NE(at, std::string::npos) << line;
                if (at == std::string::npos) continue;
                // Both printed to two decimals.
                const double passes = std::stod(line.substr(head.size()));
                const double limit = std::stod(line.substr(at + above.size()));
                EXPECT_LE(passes, limit * (1 + passes_over) + 0.01) << line;
            }
        }
        return checked;
    }

    // `text` written as the project `name` in the test's folder.
    fs::path write_project(const std::string& name, const std::string& text)
    {
        const fs::path project = dir_ / name;
        std::ofstream(project, std::ios::binary | std::ios::trunc) << text;
        return project;
    }

    // Each of `roads` run on `project`, side by side.
    std::vector<RunResult> run_roads(const fs::path& project, const std::vector<int>& roads)
    {
        std::vector<std::string> arguments;
        for (const int road : roads) {
            arguments.push_back("--digits 10 --solver " + std::to_string(road) + " '" +
                                project.string() + "'");
        }
        return tavo::testing::run_runners(dir_ / "runs", arguments,
                                          static_cast<int>(arguments.size()));
    }
};

std::string fixture(const std::string& name)
{
    return tavo::testing::file_text(std::string(TAVO_FIXTURES_DIR) + "/" + name);
}

// An example or fixture at one strength, on the roads that run it.
struct BracketProject {
    std::string name;        // the test's name
    std::string path;        // under the examples' folder, or "fixtures/" and a fixture's path
    double strength;         // N/mm2
    std::vector<int> roads;  // the table roads take long on the two-span example at 2 N/mm2
    int decided;             // cases the oracle decides, summed over the roads
    // The fraction by which the engine may lie below the inner optimum; below 0 only counted,
    // where the engine crushes joints that the table roads' programme holds.
    double settle = 0.01;
    // The fraction by which the table roads' passes may settle above the crushing limit (the
    // cap takes them down to it); below 0 unchecked, where the faces between rings, which the
    // passes do not crush, carry far more than the limit lets them.
    double passes_over = 0.0;
};

std::string project_text(const BracketProject& p)
{
    const std::string fixtures = "fixtures/";
    return p.path.rfind(fixtures, 0) == 0
               ? fixture(p.path.substr(fixtures.size()))
               : tavo::testing::file_text(tavo::testing::kExamples + p.path);
}

void PrintTo(const BracketProject& p, std::ostream* out)
{
    *out << p.name;
}

class ExampleBracketTest : public CrushingBracketTest,
                           public ::testing::WithParamInterface<BracketProject> {};

// On every road. The table roads' passes once settled above the bound on the two-span example
// (at 15 N/mm2 2.0169 and 2.6853 where it allows 2.00756 and 2.6702; at 2 N/mm2 1.7259 and
// 2.2718 against 1.71673 and 2.23384). The oracle itself: on the examples its bracket closes to
// 1e-5 of the factor; a span that no rigid mechanism moves (locked) gets a factor only with
// crushing. A ring joint held shut under a block bonded across it carries a pull: the outer
// bound once crushed it and turned it about its middle, 1.0987 where the engine carries 1.2233.
// The faces between rings crush too: the bound once held them whole, the engine's 1.2233 lay 4 %
// below its inner optimum and the table roads took 1.2747 (110 kN on the 576 mm face at the
// springing, all of it at the face's end, where half its 55 mm zone must lie inside).
// On a 4.65 m span of three staggered rings at 14 N/mm2 the rotation columns carry round-off
// (1e-16) in rows they take no part in: CLP stalled on the bound's programmes until its time
// limit, the bound had no answer, and the table roads' 0.7103 stood where the engine carries
// 0.7034; the bracket is 0.70318 to 0.70341 (road 3 runs the same passes and bound).
// One test a project and strength, so the suite spreads them over its processes.
// The passes behind the table roads' factors are checked too: half-size zones settled the
// one-span example at 60.56 where the limit is 58.06 (the cap then took 58.06) and left every
// other project without a factor, and the bracket alone passed them.
TEST_P(ExampleBracketTest, FactorsLieInTheBracket)
{
    const BracketProject& p = GetParam();
    const int decided = check(tavo::testing::with_masonry_strength(project_text(p), p.strength),
                              p.roads, p.settle, p.passes_over);
    EXPECT_GE(decided, p.decided);
}

INSTANTIATE_TEST_SUITE_P(
    ExamplesAndFixtures, ExampleBracketTest,
    ::testing::Values(BracketProject{"single_span_at_2", "single_span.tvx", 2.0, {10, 0, 3}, 3},
                      BracketProject{
                          "two_span_at_15", "two_span.tvx", 15.0, {10, 0, 3}, 6, 0.01, 0.01},
                      BracketProject{"two_span_at_2", "two_span.tvx", 2.0, {10}, 2},
                      BracketProject{"locked_two_ring_span_at_20",
                                     "fixtures/solvers/locked_two_ring_span.tvx",
                                     20.0,
                                     {10, 0, 3},
                                     6},
                      BracketProject{"locked_two_ring_span_at_5",
                                     "fixtures/solvers/locked_two_ring_span.tvx",
                                     5.0,
                                     {10, 0, 3},
                                     6},
                      BracketProject{"bonded_ring_cluster_at_2",
                                     "fixtures/solvers/bonded_ring_cluster.tvx",
                                     2.0,
                                     {10, 0},
                                     2,
                                     0.01,
                                     -1.0},
                      BracketProject{"three_ring_span_round_off_at_14",
                                     "fixtures/solvers/three_ring_span_round_off.tvx",
                                     14.0,
                                     {10, 0},
                                     2,
                                     0.01,
                                     0.01}),
    [](const auto& info) { return info.param.name; });

// The bracket's width on the one-span example at 2 N/mm2 (engine 58.0609).
TEST_F(CrushingBracketTest, TheBracketClosesOnTheSingleSpanExample)
{
    const fs::path project = dir_ / "single.tvx";
    std::ofstream(project, std::ios::binary | std::ios::trunc)
        << tavo::testing::with_masonry_strength(
               tavo::testing::file_text(tavo::testing::kExamples + "single_span.tvx"), 2.0);
    const std::vector<OracleCase> o = tavo::testing::crushing_oracle(dir_.string() + "/", "single");
    ASSERT_EQ(o.size(), 1u);
    ASSERT_TRUE(o[0].inner.has_factor());
    ASSERT_TRUE(o[0].outer.has_factor());
    EXPECT_LE(o[0].inner.factor, o[0].outer.factor);
    EXPECT_NEAR(o[0].inner.factor, o[0].outer.factor, 1e-5 * o[0].outer.factor);
    EXPECT_LT(o[0].outer.factor, 0.8 * o[0].rigid.factor);
}

// The rigid programme the table roads' crushing cap solves its bound on, of the project
// `folder``stem`.tvx.
tavo::CrushingBoundProgramme roads_bound_programme(const std::string& folder,
                                                   const std::string& stem)
{
    tavo::AnalysisSession s;
    s.solver_code = 3;
    tavo::testing::read_and_build_project(s, folder, stem);
    tavo::testing::FakeNeighbours fakes;
    tavo::size_linear_programme(s, fakes.main_window);
    tavo::formulate_lp(s, tavo::HostServices{});
    const tavo::LpDimensions& dims = s.lp_dimensions;
    const long cases = s.analysis_load_cases.load_case_count;
    return tavo::crushing_bound_programme(
        s, tavo::keep_programme(s.lp_row_buffers.external_tableau, dims, cases,
                                tavo::to_int32(dims.row_count) + 1, dims.column_count + 1, cases));
}

// The single-span example at 2 N/mm2: its bracket as solved, and again with the first solve of
// each bound programme spoiled by `spoil` after CLP has answered.
struct SpoiledBracket {
    tavo::CrushingBracket sound;
    tavo::CrushingBracket again;
    int spoiled = 0;
};

SpoiledBracket single_span_bracket_spoiled(const fs::path& dir,
                                           const std::function<bool(ClpSimplex&)>& spoil)
{
    std::ofstream(dir / "single.tvx", std::ios::binary | std::ios::trunc)
        << tavo::testing::with_masonry_strength(
               tavo::testing::file_text(tavo::testing::kExamples + "single_span.tvx"), 2.0);
    tavo::CrushingBoundProgramme p = roads_bound_programme(dir.string() + "/", "single");
    SpoiledBracket out;
    out.sound = tavo::crushing_bracket(p, 1, true, true, true);
    p.after_first_solve = [&](ClpSimplex& model) {
        if (spoil(model)) ++out.spoiled;
    };
    out.again = tavo::crushing_bracket(p, 1, true, true, true);
    return out;
}

// CLP's presolved solve of a bound programme once came back optimal at a point far above the
// optimum with duals far below it (2124548 against 1.109 on a three-span bridge's inner
// programme), and the cap lost the factor it should have taken. Such an optimum is solved again
// without presolve: here every first solve's point and objective are spoiled a thousandfold,
// and the bound still gives the factor of the unspoiled solves.
// A programme CLP calls unbounded is taken so only when a mechanism of unbounded descent checks
// against it: with every first solve spoiled into that verdict the bound still gives the
// factors of the unspoiled solves.
TEST_F(CrushingBracketTest, AnOptimumItsDualsDoNotPriceOrAnUnboundedVerdictIsSolvedAgain)
{
    const std::pair<const char*, std::function<bool(ClpSimplex&)>> spoilers[] = {
        {"optimum scaled a thousandfold",
         [](ClpSimplex& model) {
             if (!model.isProvenOptimal()) return false;
             double* x = model.primalColumnSolution();
             for (int j = 0; j < model.numberColumns(); ++j) x[j] *= 1000.0;
             model.setObjectiveValue(model.objectiveValue() * 1000.0);
             return true;
         }},
        {"unbounded",
         [](ClpSimplex& model) {
             model.setProblemStatus(2);
             return true;
         }},
    };
    for (const auto& [name, spoil] : spoilers) {
        SCOPED_TRACE(name);
        const SpoiledBracket b = single_span_bracket_spoiled(dir_, spoil);
        ASSERT_TRUE(b.sound.rigid.has_factor());
        ASSERT_TRUE(b.sound.inner.has_factor());
        ASSERT_TRUE(b.sound.outer.has_factor());
        EXPECT_GT(b.spoiled, 0);
        ASSERT_TRUE(b.again.rigid.has_factor());
        ASSERT_TRUE(b.again.inner.has_factor());
        ASSERT_TRUE(b.again.outer.has_factor());
        EXPECT_NEAR(b.again.rigid.factor, b.sound.rigid.factor, 1e-7 * b.sound.rigid.factor);
        EXPECT_NEAR(b.again.inner.factor, b.sound.inner.factor, 1e-7 * b.sound.inner.factor);
        EXPECT_NEAR(b.again.outer.factor, b.sound.outer.factor, 1e-7 * b.sound.outer.factor);
    }
}

// A span of three rings of 155 mm (15, 34 and 13 blocks) at 7 N/mm2: the dual simplex called the
// tangents' programme of its second round unbounded, so the bridge was said to fall under its own
// weight (roads 0 and 3: no factor) while the chords inside it carry 1.1088 and the engine 1.1090.
// glpsol gives that programme's minimum as 1.109037736. Asked as the cap asks: the tangents
// without the dead load's check, the chords with it.
TEST_F(CrushingBracketTest, TheTangentsHoldEveryEquilibriumTheChordsFind)
{
    std::ofstream(dir_ / "span.tvx", std::ios::binary | std::ios::trunc)
        << fixture("solvers/three_ring_span_false_unbounded.tvx");
    const tavo::CrushingBoundProgramme p = roads_bound_programme(dir_.string() + "/", "span");
    const tavo::CrushingBound inner = tavo::crushing_bracket(p, 1, true, false, true).inner;
    const tavo::CrushingBound outer = tavo::crushing_bracket(p, 1, false, true, false).outer;
    ASSERT_TRUE(inner.has_factor());
    ASSERT_TRUE(outer.has_factor()) << "kind " << static_cast<int>(outer.kind);
    EXPECT_NEAR(inner.factor, 1.1088, 1e-4);
    EXPECT_LE(inner.factor, outer.factor * (1 + kRoundOff));
    EXPECT_NEAR(outer.factor, 1.1090, 1e-4);
}

// This bridge stands rigid (2.73) but its dead load alone has no equilibrium within its joints'
// crushing limits: only the vehicle holds it up. The table roads' passes never settle on it (road
// 0 ended at 2.11 after 20 passes) and said only that; every road now says why.
TEST_F(CrushingBracketTest, PassesEndingWithoutAFactorSayTheBridgeFallsUnderItsOwnWeight)
{
    const std::vector<int> roads = {10, 0, 3};
    const std::vector<RunResult> runs = run_roads(
        write_project("falls.tvx",
                      tavo::testing::bridge_project_text(tavo::testing::random_bridge(37))),
        roads);
    for (std::size_t r = 0; r < roads.size(); ++r) {
        SCOPED_TRACE("road " + std::to_string(roads[r]));
        EXPECT_EQ(runs[r].exit_code, 0) << runs[r].err;
        EXPECT_EQ(runs[r].factors, std::vector<double>{kNone}) << runs[r].err;
        EXPECT_NE(runs[r].err.find(
                      "case 1: Solution could not be found (structure unstable under self weight "
                      "alone)"),
                  std::string::npos)
            << runs[r].err;
    }
}

// Two segmental spans at 2.322 N/mm2, Crisfield's method: the passes reached the engine's 14.01
// at their third, then the crushing factor fell ten thousandfold a pass; the PCx stand-in died on
// CLP's assertion on the programme's objective (no solution file, "Analysis aborted") and road 0
// called the bridge unstable under its own weight. Each table road ends with a factor at or
// below the engine's, or with the reason its passes stopped.
TEST_F(CrushingBracketTest, RunawayCrushingPassesEndWithAReason)
{
    const std::vector<int> roads = {10, 0, 3};
    const std::vector<RunResult> runs = run_roads(
        write_project("runaway.tvx", fixture("solvers/two_span_runaway_crushing.tvx")), roads);
    ASSERT_EQ(runs[0].factors.size(), 1u) << runs[0].err;
    const double engine = runs[0].factors[0];
    ASSERT_NE(engine, kNone) << runs[0].err;
    for (std::size_t r = 1; r < roads.size(); ++r) {
        SCOPED_TRACE("road " + std::to_string(roads[r]));
        EXPECT_EQ(runs[r].exit_code, 0) << runs[r].err;
        ASSERT_EQ(runs[r].factors.size(), 1u) << runs[r].err;
        EXPECT_EQ(runs[r].err.find("unstable"), std::string::npos) << runs[r].err;
        if (runs[r].factors[0] != kNone) {
            EXPECT_LE(runs[r].factors[0], engine * (1 + kRoundOff)) << runs[r].err;
        } else {
            EXPECT_NE(runs[r].err.find("case 1: No solution with crushing (the crushing zones "
                                       "outgrew the joints"),
                      std::string::npos)
                << runs[r].err;
        }
    }
}

// Seeds drawn, per bridge of the sample, until the bridges found crush and stand.
constexpr int kMaxBracketDraws = 12;

// Bridges of every generator class, and of the first generator, at four strengths from one
// that crushes most bridges under their own weight to one that barely lowers a factor, drawn
// until they crush and stand (the sample once bracketed no case at all): no road's factor lies
// above the outer bound or the case's rigid factor. The engine may lie below the inner optimum
// where it crushes the backing's joints, which the table roads' programme does not hinge. One
// test a strength and class, so the suite spreads them over its processes. TAVO_BRACKET_SAMPLE
// sets the bridges per class (default 1) for a longer run outside the suite.

class GeneratedBracketTest : public CrushingBracketTest,
                             public ::testing::WithParamInterface<std::tuple<double, std::string>> {
};

std::vector<std::string> bracket_classes()
{
    std::vector<std::string> classes = tavo::testing::full_feature_classes();
    classes.push_back("random_bridge");
    return classes;
}

TEST_P(GeneratedBracketTest, EveryRoadLiesAtOrBelowTheBound)
{
    int per_class = 1;
    if (const char* n = std::getenv("TAVO_BRACKET_SAMPLE")) per_class = std::max(1, std::atoi(n));
    const auto& [strength, feature] = GetParam();
    constexpr int kRoads[] = {10, 0, 3};
    struct Project {
        std::string name;     // the project's stem, in a folder of its own
        std::string summary;  // the bridge in a few words
        double strength = 0.0;
    };
    std::vector<Project> projects;
    std::vector<std::vector<OracleCase>> oracles;
    auto folder_of = [&](const Project& p) { return dir_ / p.name; };
    // Bridges that crush: a case with a factor on both bounds, the outer one below the rigid
    // factor. Most seeds at 0.5 N/mm2 fall under their own weight, and many at 20 barely crush.
    for (int seed = 1;
         seed <= kMaxBracketDraws * per_class && static_cast<int>(projects.size()) < per_class;
         ++seed) {
        Project p;
        p.name = feature + "_" + std::to_string(seed);
        p.strength = strength;
        fs::create_directories(folder_of(p));
        const fs::path file = folder_of(p) / "bridge.tvx";
        std::string text;
        if (feature == "random_bridge") {
            tavo::testing::BridgeDraw draw;
            draw.rigid_share = 0.0;
            draw.max_spans = 2;
            draw.max_rings = 2;
            tavo::testing::BridgeRecipe b = tavo::testing::random_bridge(seed, draw);
            b.crushing_strength = strength;
            p.summary = b.summary();
            text = tavo::testing::bridge_project_text(b);
        } else {
            tavo::testing::FullDraw draw = tavo::testing::full_feature_draw(feature);
            draw.max_voussoirs = 40;
            // The oracle reads the span files beside the project, as File > Open leaves them.
            tavo::testing::FullBridge b = tavo::testing::random_full_bridge(seed, draw, feature);
            b.packed = false;
            p.summary = b.summary();
            tavo::testing::write_full_bridge(b, file);
            text = tavo::testing::with_masonry_strength(tavo::testing::file_text(file.string()),
                                                        strength);
        }
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        // Screened on a first round's bracket, which holds the final one: its chords lie inside
        // the final chords, its tangents outside the final tangents.
        const std::string folder = folder_of(p).string() + "/";
        const std::vector<OracleCase> screen = tavo::testing::crushing_oracle(folder, "bridge", 1);
        const bool crushes = std::any_of(screen.begin(), screen.end(), [](const OracleCase& o) {
            return o.inner.has_factor() && o.outer.has_factor() && o.rigid.has_factor() &&
                   o.outer.factor < o.rigid.factor * (1 - kRoundOff);
        });
        if (!crushes) continue;
        projects.push_back(p);
        oracles.push_back(tavo::testing::crushing_oracle(folder, "bridge"));
    }
    ASSERT_EQ(static_cast<int>(projects.size()), per_class)
        << "too few of " << kMaxBracketDraws * per_class << " bridges drawn crush and stand";
    // The runners work beside the oracle, which solves in this process.
    std::vector<std::string> arguments;
    for (const Project& p : projects) {
        for (const int road : kRoads) {
            arguments.push_back("--digits 10 --solver " + std::to_string(road) + " '" +
                                (folder_of(p) / "bridge.tvx").string() + "'");
        }
    }
    const std::vector<RunResult> results = tavo::testing::run_runners(dir_ / "runs", arguments, 4);

    std::map<int, Tally> per_road;
    int bracketed = 0;      // cases whose inner and outer optima both have a factor
    int one_road_only = 0;  // cases with a factor on one of roads 0 and 3
    for (std::size_t i = 0; i < projects.size(); ++i) {
        const Project& p = projects[i];
        SCOPED_TRACE(p.summary + " at " + std::to_string(p.strength) + " N/mm2");
        for (std::size_t r = 0; r < std::size(kRoads); ++r) {
            const int road = kRoads[r];
            const Tally t = compare(oracles[i], results[i * std::size(kRoads) + r], road, -1.0);
            Tally& sum = per_road[road];
            sum.decided += t.decided;
            sum.factors += t.factors;
            sum.above += t.above;
            sum.below += t.below;
        }
        for (const OracleCase& o : oracles[i])
            bracketed += o.inner.has_factor() && o.outer.has_factor();
        // Roads 0 and 3 run the same passes.
        const RunResult& simplex = results[i * std::size(kRoads) + 1];
        const RunResult& pcx = results[i * std::size(kRoads) + 2];
        for (std::size_t c = 0; c < simplex.factors.size() && c < pcx.factors.size(); ++c) {
            if ((simplex.factors[c] == kNone) != (pcx.factors[c] == kNone)) {
                ++one_road_only;
                std::cout << "case " << c + 1 << " of " << p.summary << " at " << p.strength
                          << ": road 0 " << simplex.factors[c] << ", road 3 " << pcx.factors[c]
                          << "\n";
            }
        }
    }
    for (const auto& [road, t] : per_road) {
        std::cout << "road " << road << ": " << t.decided << " cases decided, " << t.factors
                  << " factors, " << t.above << " above the bound, " << t.below
                  << " below the inner optimum\n";
    }
    std::cout << bracketed << " cases with a factor on both bounds, " << one_road_only
              << " with a factor on one of roads 0 and 3\n";
    // Every bridge drawn has a bound, and a factor within it in at least one case.
    EXPECT_GE(per_road[10].decided, static_cast<int>(projects.size()));
    EXPECT_GE(bracketed, static_cast<int>(projects.size()));
}

INSTANTIATE_TEST_SUITE_P(Strengths, GeneratedBracketTest,
                         ::testing::Combine(::testing::Values(0.5, 2.0, 5.0, 20.0),
                                            ::testing::ValuesIn(bracket_classes())),
                         [](const auto& info) {
                             const double strength = std::get<0>(info.param);
                             return "at_" + std::to_string(static_cast<int>(strength * 10)) +
                                    "_tenths_" + std::get<1>(info.param);
                         });

}  // namespace
