// Runs the built analyse_project with --solver 3 (PCx) and --solver 1 (XPRESS) through the run
// scripts and the solver stand-ins, and checks them against --solver 0: the same programme
// solved two ways gives every case's factor and the critical case alike; a case whose solve gives
// up is critical on these roads and on the engine's.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/full_bridge_generator.h"
#include "tests/support/test_files.h"
#include "tools/runner_output.h"

namespace {

namespace fs = std::filesystem;
using tavo::testing::kExamples;
using tavo::testing::run_runner;
using tavo::testing::RunResult;

// Relative agreement of the roads: both solve the programme exactly up to round-off; the MPS
// file carries its coefficients to ten decimals.
constexpr double kAgreement = 1e-6;

class AnalyseProjectExternalTest : public tavo::testing::RunnerTest {
protected:
    RunResult run(int road, const fs::path& project)
    {
        return run_runner(
            dir_, "--digits 12 --solver " + std::to_string(road) + " '" + project.string() + "'");
    }
};

TEST_F(AnalyseProjectExternalTest, BothExternalRoadsAgreeWithTheInternalSimplexEverywhere)
{
    std::vector<fs::path> projects;
    for (const fs::path& folder : {fs::path(kExamples), fs::path(TAVO_FIXTURES_DIR),
                                   fs::path(TAVO_FIXTURES_DIR) / "formulation"}) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().extension() == ".tvx") projects.push_back(entry.path());
        }
    }
    // Two vehicles beside a one-block pier: case 2's vehicle, mostly over the abutment, does
    // little work in its own mechanism beside case 1's axle, whose load row once bound case 2's
    // programme on both external roads (91390.7 against 7.47).
    projects.push_back(fs::path(TAVO_FIXTURES_DIR) / "solvers/two_vehicles_one_block_pier.tvx");
    // Blocks fixed to the ring below in clusters (a fixed block on two blocks, two neighbours on
    // one): three rows for every pair closed loops of equalities that only cancel exactly, and
    // the file's ten decimals turned them into constraints: 18.06 on both external roads
    // against 12.13.
    projects.push_back(fs::path(TAVO_FIXTURES_DIR) / "solvers/fixed_block_clusters.tvx");
    // Locked cases (a vehicles bridge's case 2, a mixed bridge's case 1): the file rounds a
    // negative coefficient to nine decimals and a positive one to ten, so columns that cancel
    // in the live-load row do live work there, and the stand-ins scaled them up to a factor of
    // 74690991.44 and 248152542.5 where the other roads find the case locked.
    projects.push_back(fs::path(TAVO_FIXTURES_DIR) / "solvers/locked_case_rounded_load_row.tvx");
    fs::create_directories(dir_ / "generated");
    projects.push_back(dir_ / "generated/mixed_218.tvx");
    tavo::testing::write_full_bridge(
        tavo::testing::random_full_bridge(218, tavo::testing::full_feature_draw("mixed"), "mixed"),
        projects.back());
    // Six four-axle vehicles over deep fill: more point loads in one case than the load tables
    // once held (the model was not built on any road, "No such file, or path incorrect").
    const fs::path many_axles = fs::path(TAVO_FIXTURES_DIR) / "loads/four_spans_six_vehicles.tvx";
    projects.push_back(many_axles);
    int solved = 0;
    for (const fs::path& original : projects) {
        SCOPED_TRACE(original.string());
        // The rigid programme, with the project's companion files beside it.
        const fs::path project = dir_ / original.filename();
        for (const auto& entry : fs::directory_iterator(original.parent_path())) {
            if (entry.path().stem() == original.stem() && entry.path() != original) {
                fs::copy_file(entry.path(), dir_ / entry.path().filename(),
                              fs::copy_options::overwrite_existing);
            }
        }
        std::ofstream(project, std::ios::binary)
            << tavo::testing::without_masonry_strength(tavo::testing::file_text(original.string()));
        const RunResult simplex = run(0, project);
        if (original == many_axles) {
            EXPECT_EQ(simplex.exit_code, 0) << simplex.err;
            EXPECT_EQ(simplex.factors.size(), 1u) << simplex.err;
        }
        for (const int road : {3, 1}) {
            SCOPED_TRACE(road);
            const RunResult external = run(road, project);
            // A project no road can analyse is refused alike.
            EXPECT_EQ(external.exit_code, simplex.exit_code) << external.err;
            ASSERT_EQ(external.factors.size(), simplex.factors.size()) << external.err;
            for (std::size_t c = 0; c < simplex.factors.size(); ++c) {
                EXPECT_NEAR(external.factors[c], simplex.factors[c],
                            kAgreement * std::fabs(simplex.factors[c]))
                    << "case " << c + 1;
            }
            EXPECT_EQ(external.critical, simplex.critical);
        }
        if (!simplex.factors.empty()) ++solved;
    }
    EXPECT_GE(solved, 4) << "the comparison must cover projects that solve";
}

// Every case carries the same dead load: with the fill's unit weight cut to 0.5 kN/m3 the
// two-span bridge no longer stands under its own weight in cases 1 and 2 (no load factor holds
// it). Case 3's axle happens to hold it up to 22.4, yet the bridge falls before it comes: every
// road makes case 1 critical, says why, and gives no case a factor (case 3 once kept 22.4).
TEST_F(AnalyseProjectExternalTest, EveryRoadPutsACaseUnstableUnderItsOwnWeightFirst)
{
    const fs::path project = dir_ / "light_fill.tvx";
    const std::string original =
        tavo::testing::file_text(fs::path(TAVO_FIXTURES_DIR) / "loads/two_span_boussinesq.tvx");
    const std::string light =
        tavo::testing::replaced(original, "\r\n20,20,18,20,", "\r\n20,20,.5,20,");
    ASSERT_NE(light, original);
    std::ofstream(project, std::ios::binary) << light;
    for (const int road : {10, 0, 3, 1}) {
        SCOPED_TRACE(road);
        const RunResult r = run(road, project);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        ASSERT_EQ(r.factors.size(), 3U) << r.err;
        EXPECT_EQ(r.critical, 1);
        for (const double f : r.factors) EXPECT_EQ(f, -99999.0);
        EXPECT_NE(r.err.find("case 1: "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("case 3: "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("unstable under"), std::string::npos) << r.err;
    }
}

// A finite strength: PCx runs the crushing passes as the window does on its road (it once ran
// one rigid pass, 14 % above the crushed factor), and XPRESS, whose command script names one
// right-hand side, refuses the project with a message rather than answer for the rigid bridge.
TEST_F(AnalyseProjectExternalTest, PcxRunsTheCrushingPassesAndXpressRefusesThem)
{
    const std::string text = tavo::testing::file_text(kExamples + "two_span.tvx");
    const fs::path rigid = dir_ / "rigid.tvx";
    std::ofstream(rigid, std::ios::binary) << tavo::testing::without_masonry_strength(text);
    const fs::path weak = dir_ / "weak.tvx";
    std::ofstream(weak, std::ios::binary) << tavo::testing::with_masonry_strength(text, 5.0);

    // The three runs side by side, each in a folder of its own.
    const std::vector<RunResult> runs =
        tavo::testing::run_runners(dir_ / "runs",
                                   {"--digits 12 --solver 0 '" + weak.string() + "'",
                                    "--digits 12 --solver 3 '" + weak.string() + "'",
                                    "--digits 12 --solver 3 '" + rigid.string() + "'"},
                                   3);
    const RunResult& simplex = runs[0];
    const RunResult& pcx = runs[1];
    const RunResult& pcx_rigid = runs[2];
    ASSERT_EQ(simplex.exit_code, 0) << simplex.err;
    ASSERT_EQ(pcx.exit_code, 0) << pcx.err;
    ASSERT_EQ(pcx_rigid.exit_code, 0) << pcx_rigid.err;
    ASSERT_EQ(pcx.factors.size(), simplex.factors.size());
    ASSERT_EQ(pcx.critical, simplex.critical);
    const std::size_t c = static_cast<std::size_t>(simplex.critical) - 1;
    // Both roads iterate the same programmes, each stopping within the project's tolerance of
    // 1 % (their duals, and so the crushing depths, may differ in round-off), and the crushed
    // factor lies well below the rigid one.
    EXPECT_NEAR(pcx.factors[c], simplex.factors[c], 1e-2 * simplex.factors[c]);
    EXPECT_LT(pcx.factors[c], 0.97 * pcx_rigid.factors[c]);

    const RunResult xpress = run(1, weak);
    EXPECT_EQ(xpress.exit_code, 1);
    EXPECT_TRUE(xpress.factors.empty());
    EXPECT_NE(xpress.err.find("solver 1 refuses"), std::string::npos) << xpress.err;
}

// A runner killed in the middle of a solve leaves its scratch folder (the MPS file, the run
// script, the solver's files); the next runner's start removes it, and leaves alone the folder
// of a runner that still runs (here this test's own process id).
TEST_F(AnalyseProjectExternalTest, AKilledRunnersScratchFolderGoesAtTheNextStart)
{
    const fs::path temp = dir_ / "temp";
    fs::create_directories(temp);
    const fs::path live = temp / ("analyse_project." + std::to_string(::getpid()) + ".live");
    fs::create_directories(live);
    const std::string project = kExamples + "two_span.tvx";

    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        ::setenv("TMPDIR", temp.c_str(), 1);
        ::freopen("/dev/null", "w", stdout);
        ::freopen("/dev/null", "w", stderr);
        ::execl(tavo::testing::kRunner.c_str(), tavo::testing::kRunner.c_str(), "--solver", "3",
                project.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Killed once its programme file is written.
    const std::string prefix = "analyse_project." + std::to_string(child) + ".";
    fs::path left;
    const auto start = std::chrono::steady_clock::now();
    while (left.empty() && std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(temp, ec)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(prefix, 0) == 0 && fs::exists(entry.path() / "temp.MPS")) {
                left = entry.path();
            }
        }
        if (left.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_FALSE(left.empty()) << "the runner wrote no programme file";
    ASSERT_TRUE(WIFSIGNALED(status)) << "the runner ended before it was killed";
    ASSERT_TRUE(fs::exists(left));

    ::setenv("TMPDIR", temp.c_str(), 1);
    const RunResult next = run(3, fs::path(TAVO_FIXTURES_DIR) / "solvers/two_span_one_axle.tvx");
    ::unsetenv("TMPDIR");
    EXPECT_EQ(next.exit_code, 0) << next.err;
    EXPECT_FALSE(fs::exists(left)) << left.string();
    EXPECT_TRUE(fs::exists(live));
    std::size_t remaining = 0;
    for (const auto& entry : fs::directory_iterator(temp)) remaining += entry.path() != live;
    EXPECT_EQ(remaining, 0u) << "the next runner removes its own folder too";
}

}  // namespace

namespace {

constexpr const char* kUndecided = " - the load factor of the bridge is not decided";

// The reason the runner gives for case `c`, empty when it gives none.
std::string reason_of(const std::string& err, int c)
{
    const std::string marker = "case " + std::to_string(c) + ": ";
    const std::size_t at = err.find(marker);
    if (at == std::string::npos) return {};
    const std::size_t end = err.find('\n', at);
    return err.substr(at + marker.size(),
                      end == std::string::npos ? end : end - at - marker.size());
}

}  // namespace

// A case whose solve gives up (the stand-in at an iteration limit of 1 through its test seam
// TAVO_STANDIN_GIVE_UP) beside a case with a factor: on both external roads it is named critical
// with its reason, never passed over as a locked case for the other case's factor.
TEST_F(AnalyseProjectExternalTest, ACaseWhoseSolveGivesUpIsCriticalOnBothExternalRoads)
{
    // Rigid, two cases: 0.413 and 7.465.
    const fs::path project =
        fs::path(TAVO_FIXTURES_DIR) / "solvers/two_vehicles_one_block_pier.tvx";
    for (const int road : {3, 1}) {
        for (const int gives_up : {1, 2}) {
            SCOPED_TRACE("road " + std::to_string(road) + ", case " + std::to_string(gives_up));
            ::setenv("TAVO_STANDIN_GIVE_UP", ("RHS0000" + std::to_string(gives_up)).c_str(), 1);
            const RunResult r = run(road, project);
            ::unsetenv("TAVO_STANDIN_GIVE_UP");
            ASSERT_EQ(r.exit_code, 0) << r.err;
            ASSERT_EQ(r.factors.size(), 2u) << r.err;
            EXPECT_EQ(r.factors[static_cast<std::size_t>(gives_up - 1)], -99999.0);
            EXPECT_GT(r.factors[static_cast<std::size_t>(2 - gives_up)], 0.0);
            EXPECT_EQ(r.critical, gives_up);
            const std::string reason = reason_of(r.err, gives_up);
            EXPECT_EQ(reason.rfind("No solution found (the solver stopped: ", 0), 0u) << reason;
            EXPECT_TRUE(reason.ends_with(kUndecided)) << reason;
        }
    }
}

// The engine road keeps the same rule: a case the engine gives up on (this fixture's cases 2
// and 3, where road 0 finds 39.08 and 6.226) is no locked case; it is named critical before
// case 1's 35.97, and the runner and the report say that the bridge's factor is not decided. Every
// case without a factor is either one of the decided kinds or undecided.
TEST_F(AnalyseProjectExternalTest, ACaseTheEngineGivesUpOnIsCriticalAndTheReportSaysSo)
{
    const fs::path report = dir_ / "gives_up.rtf";
    const RunResult r = run_runner(
        dir_, "--digits 12 --solver 10 --report '" + report.string() + "' '" +
                  (fs::path(TAVO_FIXTURES_DIR) / "solvers/engine_gives_up_case3.tvx").string() +
                  "'");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(r.factors.size(), 3u) << r.err;
    int first_undecided = 0;
    int lowest = 0;
    for (int c = 1; c <= 3; ++c) {
        const double f = r.factors[static_cast<std::size_t>(c - 1)];
        if (f != -99999.0) {
            if (lowest == 0 || f < r.factors[static_cast<std::size_t>(lowest - 1)]) lowest = c;
            continue;
        }
        const std::string reason = reason_of(r.err, c);
        const bool decided = reason.find("may be") == std::string::npos &&
                             (reason.find("'locked'") != std::string::npos ||
                              reason.find("unstable under") != std::string::npos ||
                              reason.find("live load") != std::string::npos);
        EXPECT_TRUE(decided || reason.ends_with(kUndecided)) << c << ": " << reason;
        if (!decided && first_undecided == 0) first_undecided = c;
    }
    std::ifstream in(report, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (first_undecided != 0) {
        EXPECT_EQ(r.critical, first_undecided);
        EXPECT_NE(text.find("the load factor of the bridge is not decided"), std::string::npos);
    } else {
        EXPECT_EQ(r.critical, lowest);
    }
}
