// Runs the built analyse_project on the example projects with --solver 0, the internal simplex.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_files.h"
#include "tools/runner_output.h"

namespace {

namespace fs = std::filesystem;
using tavo::testing::expect_solved;
using tavo::testing::kExamples;
using tavo::testing::run_runner;
using tavo::testing::RunResult;
using tavo::testing::scale_vehicle_axles;

class AnalyseProjectSimplexTest : public tavo::testing::RunnerTest {
protected:
};

TEST_F(AnalyseProjectSimplexTest, EveryExampleSolvesEveryCaseAndTheLowestIsCritical)
{
    struct Example {
        const char* file;
        std::size_t cases;
    };
    for (const Example& e : {Example{"single_span.tvx", 1}, Example{"two_span.tvx", 2}}) {
        SCOPED_TRACE(e.file);
        const RunResult r = run_runner(dir_, "--solver 0 '" + kExamples + e.file + "'");
        expect_solved(r, e.cases);
        // A case the simplex could not finish is reported on stderr as "case <n>: <text>".
        EXPECT_FALSE(r.err.starts_with("case ") || r.err.find("\ncase ") != std::string::npos)
            << r.err;
        if (r.factors.size() != e.cases || r.critical < 1) continue;
        for (double f : r.factors)
            EXPECT_LE(r.factors[static_cast<std::size_t>(r.critical - 1)], f);
    }
}

TEST_F(AnalyseProjectSimplexTest, ScaledVehiclesScaleEveryFactor)
{
    // The live load enters the programme through the factor alone, so scaling every axle by s
    // divides every factor by s. At 0.37 the two-span programme's second case runs into a
    // long degenerate stall that once ended at the iteration limit. The masonry strength is
    // left out: the crushing depths of a finite strength grow with the load.
    const std::string example = kExamples + "two_span.tvx";
    std::ifstream in(example, std::ios::binary);
    const std::string text = tavo::testing::without_masonry_strength(
        std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    const fs::path infinite = dir_ / "infinite.tvx";
    std::ofstream(infinite, std::ios::binary) << text;
    const RunResult base = run_runner(dir_, "--solver 0 '" + infinite.string() + "'");
    expect_solved(base, 2);
    for (const double scale : {0.37, 2.0}) {
        SCOPED_TRACE(scale);
        const fs::path copy = dir_ / "scaled.tvx";
        std::ofstream(copy, std::ios::binary) << scale_vehicle_axles(text, scale);
        const RunResult scaled = run_runner(dir_, "--solver 0 '" + copy.string() + "'");
        expect_solved(scaled, base.factors.size());
        if (scaled.factors.size() != base.factors.size()) continue;
        for (std::size_t c = 0; c < base.factors.size(); ++c) {
            // Both runs print 6 significant digits.
            EXPECT_NEAR(scaled.factors[c], base.factors[c] / scale, 2e-5 * scaled.factors[c])
                << "case " << c + 1;
        }
    }
}

TEST_F(AnalyseProjectSimplexTest, ThinRingsAndOneAxleSpansSolveAsClpSolvesTheirProgramme)
{
    // Each once ended in "Error! (in simplex solver module)": the ratio test took exact ties on
    // entries of 2E-5 beside entries of 4E+3, and the tableau grew to 1E+15. The first two are
    // rigid (road 3 solves the same programme); the last two run crushing passes on road 0
    // only, so their factors lie at most at the rigid programme's and close to it.
    struct Project {
        const char* file;
        bool rigid;
        double closeness;  // finite strength: the least share of the rigid factor
    };
    const fs::path solvers = fs::path(TAVO_FIXTURES_DIR) / "solvers";
    // The generated bridges once missed CLP's factor by up to 2E-5: right-hand sides below 1E-9
    // were zeroed after each pivot, and their mechanisms' rotations lie near 1E-6.
    const Project projects[] = {Project{"thin_rings.tvx", true, 1.0},
                                Project{"generated_rigid_36.tvx", true, 1.0},
                                Project{"generated_rigid_53.tvx", true, 1.0},
                                Project{"two_span_one_axle.tvx", true, 1.0},
                                Project{"two_span_one_axle.tvx", false, 0.95},
                                Project{"two_span_strong_masonry.tvx", false, 0.995}};
    // Every project's run on road 0 and its rigid programme's on road 3, four at a time.
    std::vector<std::string> arguments;
    for (std::size_t i = 0; i < std::size(projects); ++i) {
        const Project& p = projects[i];
        std::ifstream in(solvers / p.file, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        const std::string stem = std::to_string(i) + "_";
        const fs::path project = dir_ / (stem + p.file);
        std::ofstream(project, std::ios::binary)
            << (p.rigid ? tavo::testing::without_masonry_strength(text) : text);
        const fs::path rigid = dir_ / (stem + "rigid.tvx");
        std::ofstream(rigid, std::ios::binary) << tavo::testing::without_masonry_strength(text);
        arguments.push_back("--digits 12 --solver 0 '" + project.string() + "'");
        arguments.push_back("--digits 12 --solver 3 '" + rigid.string() + "'");
    }
    const std::vector<RunResult> runs = tavo::testing::run_runners(dir_ / "runs", arguments);
    for (std::size_t i = 0; i < std::size(projects); ++i) {
        const Project& p = projects[i];
        SCOPED_TRACE(std::string(p.file) + (p.rigid ? " rigid" : " finite strength"));
        const RunResult& table = runs[2 * i];
        const RunResult& clp = runs[2 * i + 1];
        EXPECT_EQ(table.err.find("Error!"), std::string::npos) << table.err;
        ASSERT_EQ(table.factors.size(), clp.factors.size()) << table.err << clp.err;
        for (std::size_t c = 0; c < clp.factors.size(); ++c) {
            SCOPED_TRACE("case " + std::to_string(c + 1));
            ASSERT_GT(clp.factors[c], 0.0) << clp.err;
            if (p.rigid) {
                EXPECT_NEAR(table.factors[c], clp.factors[c], 1e-6 * clp.factors[c]);
            } else {
                EXPECT_LE(table.factors[c], clp.factors[c] * (1.0 + 1e-6));
                EXPECT_GE(table.factors[c], p.closeness * clp.factors[c]);
            }
        }
        EXPECT_EQ(table.critical, clp.critical);
    }
}

// A case's factor never depends on how many other cases the bridge has: a four-span bridge
// whose one case (a 33.1 kN axle at 41,750 mm) is repeated five times gives the one case's
// factor in every case, as the other roads do (22.167415). With five or six cases
// every case once ended in "Error! (in simplex solver module)": the other cases' rows, zeroed
// in place, sent the simplex another way than the case alone.
TEST_F(AnalyseProjectSimplexTest, ACasesFactorDoesNotDependOnHowManyCasesTheBridgeHas)
{
    const std::string text = tavo::testing::file_text(std::string(TAVO_FIXTURES_DIR) +
                                                      "/solvers/road0_five_equal_cases.tvx");
    const std::string five = "LOADCASE_DATA\r\n5\r\n";
    ASSERT_NE(text.find(five), std::string::npos);
    ASSERT_NE(text.find("LOADCASE_1\r\n1\r\nV1,41750\r\n"), std::string::npos);
    std::string cases;
    std::vector<double> alone;
    for (int count = 1; count <= 6; ++count) {
        cases += "LOADCASE_" + std::to_string(count) + "\r\n1\r\nV1,41750\r\n";
        if (count != 1 && count != 5) continue;
        SCOPED_TRACE(count);
        const std::size_t from = text.find(five);
        const std::size_t to = text.find("END_LOADCASE_DATA");
        const std::string project_text = text.substr(0, from) + "LOADCASE_DATA\r\n" +
                                         std::to_string(count) + "\r\n" + cases +
                                         text.substr(to);
        const fs::path project = dir_ / ("cases_" + std::to_string(count) + ".tvx");
        std::ofstream(project, std::ios::binary) << project_text;
        const RunResult r = run_runner(dir_, "--digits 12 --solver 0 '" + project.string() + "'");
        expect_solved(r, static_cast<std::size_t>(count));
        if (r.factors.size() != static_cast<std::size_t>(count)) continue;
        if (alone.empty()) alone = r.factors;
        for (std::size_t c = 0; c < r.factors.size(); ++c) {
            EXPECT_NEAR(r.factors[c], alone[0], 1e-9 * alone[0]) << "case " << c + 1;
        }
    }
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_NEAR(alone[0], 22.167415, 1e-6 * 22.167415);
}

TEST_F(AnalyseProjectSimplexTest, ThickLayeredSpanFindsTheEnginesMechanism)
{
    // Three rings of 600 mm over 5 m with aligned joints: the table road's programme once had no
    // mechanism at all (corner-to-corner contacts at the shared joints held the rings locked);
    // it now finds the engine's factor, through the internal simplex and through CLP alike.
    const std::string project = std::string(TAVO_FIXTURES_DIR) + "/solvers/near_locking_rings.tvx";
    const RunResult engine = run_runner(dir_, "--digits 12 --solver 10 '" + project + "'");
    ASSERT_EQ(engine.factors.size(), 1u) << engine.err;
    ASSERT_GT(engine.factors[0], 0.0);
    for (const char* road : {"0", "3"}) {
        SCOPED_TRACE(road);
        const RunResult table =
            run_runner(dir_, std::string("--digits 12 --solver ") + road + " '" + project + "'");
        ASSERT_EQ(table.factors.size(), 1u) << table.err;
        EXPECT_NEAR(table.factors[0], engine.factors[0], 1e-6 * engine.factors[0]);
    }
}

TEST_F(AnalyseProjectSimplexTest, DegenerateProgrammesSolveAsClp)
{
    // Semicircles of three aligned rings of 39 blocks under a tandem, passive zones at Kp 3,
    // whose programmes (about 670 rows, 519 columns) the simplex once failed where the engine
    // and CLP find a factor: a 4.5 m span of 500 mm rings went round pivots without progress,
    // tiny positive steps among them, to the iteration limit of 93250 (Bland's rule after a long
    // run without progress ends it), a 4 m span of 400 mm rings ended in "Error! (in simplex
    // solver module)". The 9 m span of three rings under three cases once ended every case
    // "UNBOUNDED SOLUTION": a pivot of 1.4E-5 in a column reaching 8.6E+9 inflated the tableau
    // to 1E+22, and phase 2 then found a column with no entry it could pivot on. Two spans of
    // five and six rings (the second user-defined, from its .tv2) under a uniform fill pressure
    // once ended in "Error!": the check of the optimum allowed its values 1E-11 each, and the
    // pressure's rows of coefficients summing to 2E+5 on rotations near 1E-10 missed by 4E-6.
    for (const char* file :
         {"cycling_semicircle_three_rings.tvx", "semicircle_three_rings_error.tvx",
          "passive_zone_semicircle_unbounded.tvx", "two_spans_fill_pressure_error.tvx"}) {
        SCOPED_TRACE(file);
        const std::string project = std::string(TAVO_FIXTURES_DIR) + "/solvers/" + file;
        const std::vector<RunResult> runs =
            tavo::testing::run_runners(dir_ / "runs", {"--digits 12 --solver 0 '" + project + "'",
                                                       "--digits 12 --solver 3 '" + project + "'"});
        const RunResult& table = runs[0];
        const RunResult& clp = runs[1];
        EXPECT_EQ(table.err.find("iteration limit"), std::string::npos) << table.err;
        EXPECT_EQ(table.err.find("Error!"), std::string::npos) << table.err;
        EXPECT_EQ(table.err.find("UNBOUNDED"), std::string::npos) << table.err;
        ASSERT_GE(clp.factors.size(), 1u) << clp.err;
        ASSERT_EQ(table.factors.size(), clp.factors.size()) << table.err;
        for (std::size_t c = 0; c < clp.factors.size(); ++c) {
            SCOPED_TRACE("case " + std::to_string(c + 1));
            ASSERT_GT(clp.factors[c], 0.0) << clp.err;
            EXPECT_NEAR(table.factors[c], clp.factors[c], 1e-6 * clp.factors[c]) << table.err;
        }
        EXPECT_EQ(table.critical, clp.critical);
    }
}

TEST_F(AnalyseProjectSimplexTest, DeferredEliminationGivesTheFactorOfImmediateSteps)
{
    // Two spans of five and six rings (1,780 rows): a tableau large enough to defer its
    // eliminations, whose right-hand-side care zeroes round-off in rows that owe no pivot. The
    // factor once moved in its ninth digit (22.51225103 for 22.51225096) when that care was
    // lost on the rows' stored copies.
    const std::string project =
        std::string(TAVO_FIXTURES_DIR) + "/solvers/two_spans_fill_pressure_error.tvx";
    const std::string arguments = "--digits 12 --solver 0 '" + project + "'";
    const RunResult deferred = run_runner(dir_, arguments);
    const RunResult immediate =
        run_runner(dir_, "TAVO_SIMPLEX_DEFERRED_BYTES=1e30 '" + std::string(tavo::testing::kRunner) + "' " +
                             arguments, "env");
    ASSERT_EQ(deferred.factors.size(), 1u) << deferred.err;
    ASSERT_EQ(immediate.factors.size(), 1u) << immediate.err;
    EXPECT_EQ(deferred.factors[0], immediate.factors[0]);
}

// Numbers of the stderr lines that start with `prefix`, each the first number after it.
std::vector<double> numbers_after(const std::string& err, const std::string& prefix)
{
    std::vector<double> out;
    for (const std::string& line : tavo::testing::split_lines(err)) {
        if (line.rfind(prefix, 0) != 0) continue;
        std::istringstream in(line.substr(prefix.size()));
        double value = 0.0;
        if (in >> value) out.push_back(value);
    }
    return out;
}

// The number after each occurrence of `marker` anywhere in `err`.
std::vector<double> numbers_after_text(const std::string& err, const std::string& marker)
{
    std::vector<double> out;
    for (std::size_t at = err.find(marker); at != std::string::npos;
         at = err.find(marker, at + marker.size())) {
        std::istringstream in(err.substr(at + marker.size(), 40));
        double value = 0.0;
        if (in >> value) out.push_back(value);
    }
    return out;
}

TEST_F(AnalyseProjectSimplexTest, CrushingPassesGoOnWhenTheLeastForceSolveStalls)
{
    // A generated four-span bridge at 2 N/mm2 whose third pass once stayed for more than 25
    // minutes in CLP's primal simplex choosing the least-force equilibrium. That choice now has
    // a budget of simplex iterations and keeps the simplex's equilibrium when it runs out; the
    // history says so, the passes go on and every case ends with a factor at or below the
    // engine's or with its reason.
    const double engine[] = {2.00806659248, 1.51844823184};
    const RunResult r =
        run_runner(dir_, "--digits 12 --solver 0 '" + std::string(TAVO_FIXTURES_DIR) +
                             "/solvers/four_spans_least_force_stall.tvx'");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(r.factors.size(), std::size(engine)) << r.err;
    EXPECT_GE(numbers_after(r.err, "history: ").size(), 4u) << r.err;
    const std::vector<std::string> lines = tavo::testing::split_lines(r.err);
    const auto cut = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.starts_with("history: Least-force choice stopped at its budget of ");
    });
    ASSERT_NE(cut, lines.end()) << r.err;
    ASSERT_NE(cut + 1, lines.end());
    std::istringstream next(cut[1].substr(std::string("history: ").size()));
    int pass = 0;
    EXPECT_TRUE(next >> pass) << "the passes go on after the cut: " << cut[1];
    for (std::size_t c = 0; c < std::size(engine); ++c) {
        SCOPED_TRACE("case " + std::to_string(c + 1));
        if (r.factors[c] == -99999.0) {
            EXPECT_NE(r.err.find("case " + std::to_string(c + 1) + ": "), std::string::npos)
                << r.err;
        } else {
            EXPECT_GT(r.factors[c], 0.0);
            EXPECT_LE(r.factors[c], engine[c] * (1.0 + 1e-6));
        }
    }
}

// A generated two-span bridge at 1 N/mm2 whose sixteenth least-force choice takes 9,590
// simplex iterations, more than the budget of ten per row and column it once had: cut, it left
// the zones to the simplex's own equilibrium and the passes parted, case 2 settling on 0.0581
// where a choice that ends leaves it without a factor (the engine 0.1139). Every choice that ends
// is taken; those the history names were stopped going round a loop of pivots.
TEST_F(AnalyseProjectSimplexTest, EveryLeastForceChoiceThatEndsIsTaken)
{
    const RunResult r =
        run_runner(dir_, "--digits 12 --solver 0 '" + std::string(TAVO_FIXTURES_DIR) +
                             "/solvers/least_force_budget_cut.tvx'");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(r.factors.size(), 2u) << r.err;
    EXPECT_EQ(r.factors[1], -99999.0);
    EXPECT_NE(r.err.find("case 2: "), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Least-force choice stopped at its budget"), std::string::npos) << r.err;
}

TEST_F(AnalyseProjectSimplexTest, FiniteStrengthPassesLowerTheFactorAsTheEngineDoes)
{
    // The two-span fixture at a masonry strength of 5 N/mm2: the crushing depths of each pass
    // lower the next one's factor until the change is within the tolerance of 1 %.
    std::ifstream in(std::string(TAVO_FIXTURES_DIR) + "/two_span.tvx", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const fs::path weak = dir_ / "weak.tvx";
    std::ofstream(weak, std::ios::binary)
        << tavo::testing::replaced(text, "\n15,-1,20.5,1", "\n5,-1,20.5,1");
    const RunResult table = run_runner(dir_, "--solver 0 '" + weak.string() + "'");
    expect_solved(table, 2);
    // "history: <pass> <load factor> ...", one per pass of the first case, then a blank line
    // and its verdict (the other case's passes follow).
    std::vector<double> factors;
    for (const std::string& line : tavo::testing::split_lines(table.err)) {
        if (!factors.empty() && line == "history:  ") break;
        std::istringstream fields(line);
        std::string word;
        int pass = 0;
        double factor = 0.0;
        if (fields >> word >> pass >> factor && word == "history:") factors.push_back(factor);
    }
    ASSERT_GE(factors.size(), 3u) << table.err;
    EXPECT_LE(factors.size(), 20u);
    EXPECT_LT(factors.back(), factors.front());
    for (std::size_t i = 1; i < factors.size(); ++i) EXPECT_LE(factors[i], factors[i - 1]) << i;
    EXPECT_NE(table.err.find("Converged solution found (iteration " +
                             std::to_string(factors.size()) + ")"),
              std::string::npos)
        << table.err;

    const RunResult engine = run_runner(dir_, "--solver 10 '" + weak.string() + "'");
    expect_solved(engine, 2);
    if (engine.factors.empty() || table.factors.empty()) return;
    EXPECT_NEAR(table.factors[0], engine.factors[0], 0.1 * engine.factors[0]);
}

TEST_F(AnalyseProjectSimplexTest, GrossDisplacementPassesBuildOnTheDisplacedGeometry)
{
    const RunResult r =
        run_runner(dir_, "--solver 0 --gross-passes 4 '" + std::string(TAVO_FIXTURES_DIR) +
                             "/gross_displacement.tvx'");
    expect_solved(r, 1);
    const std::string prefix =
        "Gross displacement analysis: Repeat analysis to increase deformation, currently ";
    const std::vector<double> vertical = numbers_after(r.err, prefix);
    ASSERT_EQ(vertical.size(), 4u) << r.err;
    EXPECT_GT(vertical[0], 0.0);
    for (std::size_t i = 1; i < vertical.size(); ++i) EXPECT_GT(vertical[i], vertical[i - 1]);
    EXPECT_EQ(r.err.find("Input file has invalid format"), std::string::npos) << r.err;
}

// Each gross-displacement pass rebuilds the bridge its predecessor recorded. A right abutment
// read back in the wrong frame moved by the last span and its top width every pass; the rings of
// a multi-ring span were read back as if each span had one, so the span after it was built from
// ring 2's records. With the supports rebuilt in place, the last ring drawn (the right
// abutment's) still closes on its recorded far end and the factor moves only by one pass's small
// deformation.
TEST_F(AnalyseProjectSimplexTest, GrossDisplacementPassesRebuildTheSupportsTheyRecorded)
{
    const std::string fixtures(TAVO_FIXTURES_DIR);
    const fs::path multi_ring = dir_ / "multi_ring_gross.tvx";
    std::ofstream(multi_ring, std::ios::binary) << tavo::testing::replaced(
        tavo::testing::file_text(fixtures + "/multi_ring_bridge.tvx"), "OPTIONAL PARAMETERS\r\n",
        "OPTIONAL PARAMETERS\r\nGROSS_DISPLACEMENT_OPTIONS\r\n1\r\n"
        "END_GROSS_DISPLACEMENT_OPTIONS\r\n");
    const fs::path projects[] = {fixtures + "/gross/single_span_abutments.tvx", multi_ring};
    for (const fs::path& project : projects) {
        SCOPED_TRACE(project.filename().string());
        std::vector<double> factors;
        for (int passes = 1; passes <= 3; ++passes) {
            SCOPED_TRACE(passes);
            const RunResult r =
                run_runner(dir_, "--solver 0 --gross-passes " + std::to_string(passes) + " '" +
                                     project.string() + "'");
            expect_solved(r, 1);
            if (r.factors.empty()) return;
            factors.push_back(r.factors[0]);
            const std::vector<double> errors = numbers_after_text(r.err, "Error in span ");
            EXPECT_EQ(errors.size(), static_cast<std::size_t>(passes)) << r.err;
            for (double e : errors) EXPECT_LT(std::fabs(e), 5.0) << r.err;
            EXPECT_EQ(r.err.find("could not be recorded"), std::string::npos) << r.err;
        }
        for (std::size_t i = 1; i < factors.size(); ++i) {
            EXPECT_NEAR(factors[i], factors[i - 1], 0.02 * factors[i - 1]) << "pass " << i + 1;
        }
    }
}

}  // namespace
