// Runs generated bridges (tests/support/bridge_generator.h) through the headless runner on the
// engine road (code 10) and the internal simplex road (code 0) and prints, per bridge, its
// summary and both roads' factors, then how many load cases agree to 1e-5 (relative to the
// larger factor, at least 1), differ, or have no solution on either road.
// Usage: generated_roads_bench [first seed] [count] [folder]   (defaults 1, 200, a temp folder)
// Set GENERATED_RIGID=1 for rigid masonry only.
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/common/runner_lines.h"
#include "tests/support/bridge_generator.h"

namespace {

namespace fs = std::filesystem;

// The factors of every load case; empty when the runner fails or passes 600 s.
std::vector<double> run_road(int road, const fs::path& project)
{
    const std::string command = "timeout 600 '" + std::string(TAVO_RUNNER) +
                                "' --digits 12 --solver " + std::to_string(road) + " '" +
                                project.string() + "' 2>/dev/null";
    tavo::bench::RunnerLines run = tavo::bench::run_runner_command(command);
    if (run.exit_code != 0) return {};
    return run.factors;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::uint64_t first = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1;
    const int count = argc > 2 ? std::atoi(argv[2]) : 200;
    fs::path folder = argc > 3 ? fs::path(argv[3]) : fs::temp_directory_path() / "generated_roads";
    fs::create_directories(folder);
    tavo::testing::BridgeDraw draw;
    const char* rigid = std::getenv("GENERATED_RIGID");
    if (rigid != nullptr && std::string(rigid) == "1") draw.rigid_share = 1.0;

    int agree = 0;
    int differ = 0;
    int no_solution_both = 0;
    int no_solution_one = 0;
    int failed = 0;
    for (int k = 0; k < count; ++k) {
        const tavo::testing::BridgeRecipe b = tavo::testing::random_bridge(first + k, draw);
        const fs::path project = folder / ("bridge_" + std::to_string(b.seed) + ".tvx");
        std::ofstream(project, std::ios::binary | std::ios::trunc)
            << tavo::testing::bridge_project_text(b);
        const std::vector<double> engine = run_road(10, project);
        const std::vector<double> simplex = run_road(0, project);
        std::printf("%s\n", b.summary().c_str());
        if (engine.empty() || simplex.empty() || engine.size() != simplex.size()) {
            std::printf("  runner failed: engine %zu simplex %zu cases\n", engine.size(),
                        simplex.size());
            ++failed;
            continue;
        }
        for (std::size_t c = 0; c < engine.size(); ++c) {
            const double e = engine[c];
            const double s = simplex[c];
            const char* verdict = "agree";
            if (e < 0.0 && s < 0.0) {
                verdict = "no solution";
                ++no_solution_both;
            } else if (e < 0.0 || s < 0.0) {
                verdict = "NO SOLUTION ON ONE ROAD";
                ++no_solution_one;
            } else if (std::fabs(e - s) <= 1e-5 * std::max({1.0, e, s})) {
                ++agree;
            } else {
                verdict = "DIFFER";
                ++differ;
            }
            std::printf("  case %zu engine %.10g simplex %.10g %s\n", c + 1, e, s, verdict);
        }
        std::fflush(stdout);
    }
    std::printf(
        "cases: agree %d, differ %d, no solution on one road %d, on both %d; "
        "bridges the runner failed %d\n",
        agree, differ, no_solution_one, no_solution_both, failed);
    return 0;
}
