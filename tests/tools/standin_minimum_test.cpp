// The programmes the PCx road writes, solved by the stand-ins' solve and by GLPK's glpsol (the
// glpk-utils package): where glpsol finds a minimum the stand-in finds the same one, and where
// glpsol finds none the stand-in reports no optimum either.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "external_solvers/standin_lp.h"
#include "tests/support/full_bridge_generator.h"
#include "tests/support/test_files.h"
#include "tools/runner_output.h"

namespace {

namespace fs = std::filesystem;
using tavo::standin::LpResult;
using tavo::standin::MpsProgramme;
using tavo::standin::Outcome;

constexpr double kAgreement = 1e-6;

// The MPS text with only the right-hand-side set `set` kept (glpsol reads one set).
std::string with_one_rhs_set(const std::string& text, const std::string& set)
{
    std::istringstream in(text);
    std::string kept;
    bool rhs = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] != ' ') rhs = line.rfind("RHS", 0) == 0;
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (rhs && line[0] == ' ' && first != set) continue;
        kept += line + "\n";
    }
    return kept;
}

// glpsol's minimum of the programme in `mps`; none when it finds no optimum.
std::optional<double> glpsol_minimum(const fs::path& mps)
{
    const fs::path out = mps.string() + ".sol";
    const std::string command =
        "glpsol --freemps '" + mps.string() + "' --min -o '" + out.string() + "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    std::ifstream in(out);
    bool optimal = false;
    std::optional<double> objective;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("Status:", 0) == 0) optimal = line.find("OPTIMAL") != std::string::npos;
        const std::size_t eq = line.find(" = ");
        if (line.rfind("Objective:", 0) == 0 && eq != std::string::npos)
            objective = std::stod(line.substr(eq + 3));
    }
    if (!optimal) return std::nullopt;
    return objective;
}

class StandInMinimum : public tavo::testing::RunnerTest {
protected:
    void SetUp() override
    {
        RunnerTest::SetUp();
        ASSERT_EQ(std::system("glpsol --version >/dev/null 2>&1"), 0)
            << "glpsol is missing: scripts/setup.sh installs glpk-utils";
    }

    // Writes `project`'s programme on the PCx road, then solves each case's set both ways.
    void compare(const fs::path& project, int& compared)
    {
        SCOPED_TRACE(project.filename().string());
        const fs::path kept = dir_ / "kept.MPS";
        fs::remove(kept);
        const tavo::testing::RunResult r = tavo::testing::run_runner(
            dir_, "--solver 3 --keep-programme '" + kept.string() + "' '" + project.string() + "'");
        ASSERT_EQ(r.exit_code, 0) << r.err;
        std::ifstream in(kept, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::istringstream read(text.str());
        const MpsProgramme programme = tavo::standin::read_mps(read);
        for (const std::string& set : programme.rhs_names) {
            SCOPED_TRACE(set);
            const fs::path one = dir_ / (set + ".mps");
            std::ofstream(one, std::ios::binary | std::ios::trunc)
                << with_one_rhs_set(text.str(), set);
            const std::optional<double> minimum = glpsol_minimum(one);
            const LpResult solved = tavo::standin::solve(programme, set, {});
            if (!minimum) {
                EXPECT_NE(solved.outcome, Outcome::optimal) << solved.objective;
                continue;
            }
            ASSERT_EQ(solved.outcome, Outcome::optimal) << "glpsol " << *minimum;
            EXPECT_NEAR(solved.objective, *minimum,
                        kAgreement * std::max(1.0, std::fabs(*minimum)));
            ++compared;
        }
    }
};

// Generated bridges with user-defined spans springing at different levels, where the stand-in
// once stopped above the minimum on a quarter of them, and the two bridges it came from (CLP's
// automatic scaling ended at 25.99 where the minimum is 25.61; at 217.14 against 79.76).
TEST_F(StandInMinimum, TheStandInFindsGlpsolsMinimumOfEveryWrittenProgramme)
{
    int compared = 0;
    for (const char* fixture :
         {"solvers/standin_false_optimum.tvx", "solvers/standin_false_optimum_nine_cases.tvx"}) {
        compare(fs::path(TAVO_FIXTURES_DIR) / fixture, compared);
    }
    const tavo::testing::FullDraw draw = tavo::testing::full_feature_draw("level_changes");
    for (int seed = 1; seed <= 12; ++seed) {
        const fs::path project = dir_ / ("level_" + std::to_string(seed) + ".tvx");
        tavo::testing::write_full_bridge(
            tavo::testing::random_full_bridge(seed, draw, "level_changes"), project);
        compare(project, compared);
    }
    EXPECT_GE(compared, 30);
}

}  // namespace
