// Masonry strength sweeps through the built analyse_project: weaker masonry never carries more.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/common/bridge_projects.h"
#include "tests/support/test_files.h"
#include "tools/runner_output.h"

namespace {

namespace fs = std::filesystem;
using tavo::testing::kExamples;
using tavo::testing::run_runner;
using tavo::testing::RunResult;

constexpr double kNone = -99999.0;

// N/mm2, strongest first: the editor's range down to where both examples crush.
const double kStrengths[] = {1000.0, 100.0, 15.0, 5.0, 2.0, 1.0, 0.7, 0.5, 0.2, 0.1};

// A road's crushing iterations stop within the project's convergence tolerance (1 % for the
// two-span example, 0.5 % for the one-span with the editor's defaults), so a weaker masonry's
// factor never exceeds a stronger one's by more than that.
constexpr double kTolerance = 0.01;

class StrengthSweepTest : public tavo::testing::RunnerTest {
protected:
    // The run at every strength of kStrengths on `road`.
    std::vector<RunResult> sweep(const std::string& example, int road)
    {
        const std::string text = tavo::testing::file_text(kExamples + example);
        // Every strength at once, four runner processes at a time.
        std::vector<std::string> arguments;
        for (const double strength : kStrengths) {
            const fs::path project = dir_ / ("sweep_" + std::to_string(road) + "_" +
                                             std::to_string(arguments.size()) + ".tvx");
            std::ofstream(project, std::ios::binary)
                << tavo::testing::with_masonry_strength(text, strength);
            arguments.push_back("--digits 10 --solver " + std::to_string(road) + " '" +
                                project.string() + "'");
        }
        const fs::path runs_dir = dir_ / ("runs_" + std::to_string(road));
        const std::vector<RunResult> runs = tavo::testing::run_runners(runs_dir, arguments);
        for (std::size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].exit_code, 0) << kStrengths[i] << ": " << runs[i].err;
        }
        return runs;
    }

    // The engine solves the crushing zones' convex region, which only shrinks as the strength
    // falls: no case's factor rises (beyond the 1e-7 its iterations settle to), and a case that
    // crushes under its own weight stays without a factor, saying why, for all weaker masonry.
    static void expect_engine_never_rises(const std::vector<RunResult>& runs)
    {
        ASSERT_FALSE(runs.empty());
        for (std::size_t c = 0; c < runs.front().factors.size(); ++c) {
            SCOPED_TRACE("engine, case " + std::to_string(c + 1));
            double above = runs.front().factors[c];
            EXPECT_NE(above, kNone);
            for (std::size_t i = 1; i < runs.size(); ++i) {
                SCOPED_TRACE(kStrengths[i]);
                ASSERT_EQ(runs[i].factors.size(), runs.front().factors.size());
                const double f = runs[i].factors[c];
                if (above == kNone) {
                    EXPECT_EQ(f, kNone);
                    continue;
                }
                if (f == kNone) {
                    EXPECT_NE(runs[i].err.find("unstable under self weight alone"),
                              std::string::npos)
                        << runs[i].err;
                } else {
                    EXPECT_LE(f, above * (1.0 + 1e-6));
                }
                above = f;
            }
        }
    }
};

// The table road iterates its critical case, whose passes end either converged, on a factor
// within the project's tolerance of the crushed bridge's, or without a factor: weaker never
// carries more there either, and where both roads converge they agree within 3 %: on the
// two-span example down to 1 N/mm2, where the supports' joints crush as much as the rings' (the
// engine gives 1.36 there when its abutments' and pier's ground contacts do not crush, 1.18
// when they do). Below that the two roads' passes part on a bridge crushing under little more
// than its own weight. The one-span example's joints near the crown need zones past half their
// depth from 1 N/mm2 down: its passes settle there too (they once shrank every zone instead and
// stalled 9 % above the engine).
struct SweptExample {
    const char* file;
    double compared_from;  // N/mm2, the weakest masonry at which the roads are compared
    double settles_from;   // N/mm2, the weakest at which the passes settle wherever the
                           // engine finds a factor
};

void PrintTo(const SweptExample& e, std::ostream* out)
{
    *out << e.file;
}

class WeakerMasonrySweep : public StrengthSweepTest,
                           public ::testing::WithParamInterface<SweptExample> {};

TEST_P(WeakerMasonrySweep, NeverCarriesMoreOnEitherRoadAndTheRoadsAgree)
{
    const SweptExample& example = GetParam();
    const std::vector<RunResult> engine = sweep(example.file, 10);
    const std::vector<RunResult> table = sweep(example.file, 0);
    expect_engine_never_rises(engine);
    double strongest = kNone;  // the table road's factor at the last strength that had one
    int compared = 0;
    for (std::size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(kStrengths[i]);
        ASSERT_GE(table[i].critical, 1) << table[i].err;
        const std::size_t c = static_cast<std::size_t>(table[i].critical) - 1;
        ASSERT_LT(c, table[i].factors.size());
        ASSERT_EQ(engine[i].factors.size(), table[i].factors.size());
        const double t = table[i].factors[c];
        // The passes settle wherever the engine finds a factor (they once swung without
        // settling on the two-ring span's shared force).
        if (kStrengths[i] >= example.settles_from && engine[i].factors[c] != kNone) {
            EXPECT_NE(t, kNone) << table[i].err;
        }
        if (t == kNone) continue;
        if (strongest != kNone) {
            EXPECT_LE(t, strongest * (1.0 + kTolerance));
        }
        strongest = t;
        const double e = engine[i].factors[c];
        if (e == kNone || kStrengths[i] < example.compared_from) continue;
        EXPECT_NEAR(t, e, 0.03 * e);
        ++compared;
    }
    EXPECT_GE(compared, 3) << "the roads must meet at several strengths";
}

INSTANTIATE_TEST_SUITE_P(StrengthSweepTest, WeakerMasonrySweep,
                         ::testing::Values(SweptExample{"single_span.tvx", 0.0, 0.7},
                                           SweptExample{"two_span.tvx", 1.0, 2.0}),
                         [](const auto& info) {
                             const std::string file = info.param.file;
                             return file.substr(0, file.find('.'));
                         });

// One ring over 5.3 m (generated seed 96 at 3 N/mm2) whose two cases trade places as they
// crush: rigid, case 1 is critical (5.30 against 37.7), crushed, case 2 (1.93 against 2.48 on
// the engine). On each table road every case's factor is the one its own passes give with the
// case alone in the project, and the critical case is the lowest, as on the engine (the table
// roads once crushed case 1 only, PCx then reporting 2.48 for the bridge).
TEST_F(StrengthSweepTest, EveryCaseIsCrushedAsIfAloneAndTheLowestIsCritical)
{
    const std::string text = tavo::testing::file_text(std::string(TAVO_FIXTURES_DIR) +
                                                      "/solvers/generated_crushed_96.tvx");
    const std::string both = "LOADCASE_DATA\r\n2\r\n";
    const std::string first = "LOADCASE_1\r\n1\r\nGenerated,4770\r\n";
    const std::string second = "LOADCASE_2\r\n1\r\nGenerated,1640\r\n";
    const std::string alone[] = {
        tavo::testing::replaced(text, both + first + second, "LOADCASE_DATA\r\n1\r\n" + first),
        tavo::testing::replaced(text, both + first + second,
                                "LOADCASE_DATA\r\n1\r\n" +
                                    tavo::testing::replaced(second, "LOADCASE_2", "LOADCASE_1"))};
    auto run = [&](const std::string& project_text, const std::string& road) {
        const fs::path project = dir_ / "crushed.tvx";
        std::ofstream(project, std::ios::binary | std::ios::trunc) << project_text;
        RunResult r =
            run_runner(dir_, "--digits 10 --solver " + road + " '" + project.string() + "'");
        EXPECT_EQ(r.exit_code, 0) << r.err;
        return r;
    };
    const RunResult engine = run(text, "10");
    ASSERT_EQ(engine.factors.size(), 2u) << engine.err;
    ASSERT_EQ(engine.critical, 2);
    for (const char* road : {"0", "3"}) {
        SCOPED_TRACE(road);
        const RunResult table = run(text, road);
        ASSERT_EQ(table.factors.size(), 2u) << table.err;
        EXPECT_EQ(table.critical, 2) << table.err;
        EXPECT_NEAR(table.factors[1], engine.factors[1], 0.03 * engine.factors[1]);
        for (std::size_t c = 0; c < 2; ++c) {
            const RunResult single = run(alone[c], road);
            ASSERT_EQ(single.factors.size(), 1u) << single.err;
            EXPECT_NEAR(table.factors[c], single.factors[0], kTolerance * single.factors[0])
                << "case " << c + 1;
        }
    }
}

// Both table roads run the same passes on the same programmes, so they settle on the same
// factors. A flat one-ring span (4.45 m, rise 0.86 m) at 18 N/mm2 that no rigid mechanism
// moves: the first pass finds both cases locked, and only the crushing zones of the passes
// after it free the ring; each case is crushed in a run of its own, also one the first pass
// left without a factor, and both roads settle where the engine's optimum lies (12.3125 and
// 14.6251). The internal simplex once solved the same locked programme again on every pass and
// gave no factor; the PCx road crushed case 2 only. A 9 m span of three 185 mm rings at
// 11 N/mm2: the internal simplex once kept no record of its passes' factors, so the relaxation
// of the zones never adapted there. Two spans (4.6 m of one ring, 10.65 m of two) on a pier at
// 7 N/mm2, the vehicle of case 1 on the short span: the long span and the pier stand outside
// its mechanism, so the optimum leaves their forces open; each solver returned others, and the
// zones drawn from them gave case 1 0.11 on the internal simplex and 13.66 on the PCx road.
// (Both roads now settle at 2.02 there, far below the engine's 18.31: the zones of the passes
// at factor 21 are held, and a Livesley zone never shrinks.)
struct SettlingFixture {
    const char* file;
    long critical;
    double near_engine;  // largest relative distance of a case from the engine's factor,
                         // 0 where it is not compared
};

void PrintTo(const SettlingFixture& f, std::ostream* out)
{
    *out << f.file;
}

class BothTableRoads : public StrengthSweepTest,
                       public ::testing::WithParamInterface<SettlingFixture> {};

TEST_P(BothTableRoads, SettleOnTheSameFactors)
{
    const SettlingFixture& fixture = GetParam();
    const std::string project = std::string(TAVO_FIXTURES_DIR) + "/solvers/" + fixture.file;
    const RunResult engine = run_runner(dir_, "--digits 10 --solver 10 '" + project + "'");
    ASSERT_EQ(engine.factors.size(), 2u) << engine.err;
    std::vector<RunResult> table;
    for (const char* road : {"0", "3"}) {
        SCOPED_TRACE(road);
        table.push_back(
            run_runner(dir_, std::string("--digits 10 --solver ") + road + " '" + project + "'"));
        const RunResult& r = table.back();
        ASSERT_EQ(r.exit_code, 0) << r.err;
        ASSERT_EQ(r.factors.size(), 2u) << r.err;
        EXPECT_EQ(r.critical, fixture.critical) << r.err;
        for (std::size_t c = 0; c < 2 && fixture.near_engine > 0; ++c) {
            EXPECT_NEAR(r.factors[c], engine.factors[c], fixture.near_engine * engine.factors[c])
                << "case " << c + 1 << "\n"
                << r.err;
        }
    }
    for (std::size_t c = 0; c < 2; ++c) {
        EXPECT_NEAR(table[0].factors[c], table[1].factors[c], 1e-6 * table[1].factors[c])
            << "case " << c + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(StrengthSweepTest, BothTableRoads,
                         ::testing::Values(SettlingFixture{"locked_until_crushed.tvx", 1, 1e-3},
                                           SettlingFixture{"three_ring_span_relaxed.tvx", 2, 0.03},
                                           SettlingFixture{"two_span_crushing_cliff.tvx", 1, 0.0}),
                         [](const auto& info) {
                             const std::string file = info.param.file;
                             return file.substr(0, file.find('.'));
                         });

// A user-defined span and a segmental one at 1.2871 N/mm2, six cases. The passes of case 2
// come back exactly to the pass before them (1.21, 1.21, 1.21), held by a crushing factor
// lowered for a zone its first pass's forces made deeper than half its joint, while another zone
// is shallower than its force needs: a fixed point that solves no crushed bridge. The passes
// settle there, the history says so, and the case takes the optimum within every joint's
// crushing limit, as case 4's passes, which now run, do too; both then lie at the engine's
// factors and case 3 is critical, as on the engine. The passes once stopped as going round
// without settling, and case 2 had no factor and was named critical. Case 2's 3.601916898 is the
// optimum of the chords' programme after its three rounds (glpsol gives the same on that
// programme), 3e-7 below the crushing model's optimum 3.601917974, where chords and tangents meet
// after six rounds; the engine's 3.601857516 stops 1.7e-5 below it, within the project's 0.1 %
// convergence tolerance. Hence 1e-4 here.
TEST_F(StrengthSweepTest, PassesThatRepeatThePassBeforeHaveSettled)
{
    const std::string project =
        std::string(TAVO_FIXTURES_DIR) + "/solvers/passes_repeat_exactly.tvx";
    const RunResult engine = run_runner(dir_, "--digits 10 --solver 10 '" + project + "'");
    ASSERT_EQ(engine.factors.size(), 6u) << engine.err;
    for (const char* road : {"0", "3"}) {
        SCOPED_TRACE(road);
        const RunResult r =
            run_runner(dir_, std::string("--digits 10 --solver ") + road + " '" + project + "'");
        ASSERT_EQ(r.exit_code, 0) << r.err;
        ASSERT_EQ(r.factors.size(), 6u) << r.err;
        EXPECT_NE(r.err.find("Iteration 4 repeats iteration 3: the crushing zones have settled"),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(r.critical, engine.critical) << r.err;
        for (const std::size_t c : {1u, 3u}) {
            EXPECT_NEAR(r.factors[c], engine.factors[c], 1e-4 * engine.factors[c])
                << "case " << c + 1 << "\n"
                << r.err;
        }
    }
}

// Passes that end a case unsettled leave its factor undecided: crushing may yet bring it below
// every other case's. That case is critical, its reason ending with the note that the bridge's
// factor is not decided, on both table roads, in the runner and the report. With four passes
// road 3 stops case 2 at 2.7, above case 1's settled 2.48, where twenty settle it at 1.93 (the
// engine 1.9316): it was passed over and case 1 named critical. With five passes case 1 of the
// cliff's bridge stops unsettled beside case 2's 4.56, and its reason lacked the note.
TEST_F(StrengthSweepTest, ACaseWhosePassesEndUnsettledIsCriticalAndUndecided)
{
    struct Row {
        const char* file;
        const char* road;
        int undecided;  // the case without a factor, critical
        double other;   // the other case's settled factor
    };
    const Row rows[] = {
        {"unsettled_above_the_lowest.tvx", "3", 2, 2.479600181},
        {"unsettled_beside_a_factor.tvx", "0", 1, 4.562418175},
        {"unsettled_beside_a_factor.tvx", "3", 1, 4.562418169},
    };
    const std::string reason =
        "No converged solution found (iteration limit reached) - the load factor of the bridge "
        "is not decided";
    // Side by side, each with its report.
    std::vector<std::string> arguments;
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        arguments.push_back(std::string("--digits 10 --solver ") + rows[i].road + " --report '" +
                            (dir_ / ("undecided_" + std::to_string(i) + ".rtf")).string() + "' '" +
                            TAVO_FIXTURES_DIR + "/solvers/" + rows[i].file + "'");
    }
    const std::vector<RunResult> runs = tavo::testing::run_runners(dir_ / "runs", arguments);
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        const RunResult& r = runs[i];
        SCOPED_TRACE(std::string(row.file) + " road " + row.road);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        ASSERT_EQ(r.factors.size(), 2u) << r.err;
        EXPECT_EQ(r.critical, row.undecided) << r.err;
        const std::size_t u = static_cast<std::size_t>(row.undecided - 1);
        EXPECT_EQ(r.factors[u], kNone) << r.err;
        EXPECT_NEAR(r.factors[1 - u], row.other, 1e-8 * row.other) << r.err;
        EXPECT_NE(r.err.find("case " + std::to_string(row.undecided) + ": " + reason),
                  std::string::npos)
            << r.err;
        const std::string rtf = (dir_ / ("undecided_" + std::to_string(i) + ".rtf")).string();
        EXPECT_NE(tavo::testing::file_text(rtf).find(
                      "No converged solution found [last calculated load factor = 0 (load case " +
                      std::to_string(row.undecided) +
                      ")] - the load factor of the bridge is not decided"),
                  std::string::npos);
    }
}

// Three rings of 600 mm over 5 m, all but locked: the collapse forces are huge and so are the
// crushing zones. The table road's passes there either settle, the history saying so, or end
// at the iteration limit without a factor. At 8 N/mm2 a zone of the early passes stays deeper
// than half its joint, the crushing factor stays lowered, and the passes come back to the pass
// before them at 671.59 with every zone holding its force: settled there (the engine 1919.4;
// they once stopped without a factor). Weaker never carries more.
TEST_F(StrengthSweepTest, NearLockedRingsSettleOrGiveNoFactor)
{
    const std::string text = tavo::testing::file_text(std::string(TAVO_FIXTURES_DIR) +
                                                      "/solvers/near_locking_rings.tvx");
    for (const char* road : {"0", "3"}) {
        SCOPED_TRACE(road);
        double stronger = kNone;
        for (const double strength : {50.0, 20.0, 8.0}) {
            SCOPED_TRACE(strength);
            const fs::path project = dir_ / "near_locked.tvx";
            std::ofstream(project, std::ios::binary)
                << tavo::testing::with_masonry_strength(text, strength);
            const RunResult run = run_runner(
                dir_, std::string("--digits 10 --solver ") + road + " '" + project.string() + "'");
            ASSERT_EQ(run.exit_code, 0) << run.err;
            ASSERT_EQ(run.factors.size(), 1u) << run.err;
            const double t = run.factors[0];
            const bool settled = run.err.find("Converged solution found") != std::string::npos;
            const bool unsettled =
                run.err.find("case 1: No converged solution found (iteration limit reached)") !=
                std::string::npos;
            EXPECT_NE(settled, unsettled) << run.err;
            EXPECT_EQ(t == kNone, unsettled) << t;
            if (strength == 8.0) {
                EXPECT_NE(run.err.find("repeats iteration 5: the crushing zones have settled"),
                          std::string::npos)
                    << run.err;
            }
            if (t == kNone) continue;
            if (stronger != kNone) {
                EXPECT_LE(t, stronger * (1.0 + kTolerance));
            }
            stronger = t;
        }
    }
}

// A crushing analysis of more than 2,000 rows proves its dead loads stand by the barrier and
// solves its factor by the primal simplex from the barrier's point; the dual simplex alone
// (TAVO_ENGINE_METHOD=dual, in the benches' method-choice build) gives the same factors and
// verdicts: a bridge that stands, and one whose rings of 5 mm do not stand rigid (the barrier
// finds no equilibrium and the dual simplex has the last word).
TEST_F(StrengthSweepTest, LargeCrushingBridgesGetTheDualSimplexAnswersFromTheBarrierProofs)
{
#ifndef TAVO_METHOD_CHOICE_DIR
    GTEST_SKIP() << "needs the benches' method-choice build (TAVO_BUILD_BENCH)";
#else
    const std::string method_choice = TAVO_METHOD_CHOICE_DIR "/analyse_project";
    struct Shape {
        int spans, rings, blocks, thickness;
    };
    for (const Shape& shape : {Shape{2, 4, 20, 200}, Shape{3, 3, 20, 5}}) {
        tavo::bench::BridgeShape b;
        b.spans = shape.spans;
        b.rings = shape.rings;
        b.ring_blocks = shape.blocks;
        b.support_blocks = 4;
        b.ring_thickness = shape.thickness;
        b.fill_depth = 4000;
        b.crushing_strength = 15.0;
        SCOPED_TRACE(shape.thickness);
        const fs::path project = dir_ / "large.tvx";
        std::ofstream(project, std::ios::binary) << tavo::bench::bridge_project(b);
        const std::string args = "--digits 10 --solver 10 '" + project.string() + "'";
        const RunResult by_size = run_runner(dir_, args);
        ::setenv("TAVO_ENGINE_METHOD", "dual", 1);
        const RunResult dual = run_runner(dir_, args, method_choice);
        ::unsetenv("TAVO_ENGINE_METHOD");
        ASSERT_EQ(by_size.factors.size(), 1u) << by_size.err;
        ASSERT_EQ(dual.factors.size(), 1u) << dual.err;
        EXPECT_EQ(by_size.factors[0] == kNone, shape.thickness == 5) << by_size.factors[0];
        EXPECT_NEAR(by_size.factors[0], dual.factors[0], 1e-7 * std::fabs(dual.factors[0]));
        EXPECT_EQ(by_size.err.find("unstable under self weight alone") != std::string::npos,
                  dual.err.find("unstable under self weight alone") != std::string::npos);
    }
#endif
}

}  // namespace
