// Runs every example project through the headless runner on every solver road, code 10 (the
// engine), code 0 (the internal simplex), code 3 (PCx) and code 1 (XPRESS), the last two
// through the MPS file, the run scripts and the stand-ins, and prints per load case the factor
// on each road and each road's time for the whole project (model build, solve of every case,
// read-out), the best of the repetitions. The engine models fill and ends differently from
// the table roads: the factors are printed side by side for comparison, never checked.
// Then two generated bridges of 6 spans of 6 rings: one of 40 blocks a ring, and the largest
// the editor allows (139 blocks a ring beside supports of 20), which the table road refuses,
// analysed once only, then once more with its axle doubled (the factor ratio is printed);
// the largest bridge also once with the engine's cold solves forced to the dual simplex, the
// method its barrier replaced, so that the two times stand side by side.
// A run that passes the time limit is stopped and shown as ">N s".
// Usage: roads_bench [repetitions]   (default 3)
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "bench/common/bridge_projects.h"
#include "bench/common/runner_lines.h"

namespace {

namespace fs = std::filesystem;

// The roads in the order of the columns.
constexpr int kRoads[] = {10, 0, 3, 1};
constexpr std::size_t kRoadCount = sizeof kRoads / sizeof kRoads[0];

struct RoadRun {
    bool ok = false;
    bool timed_out = false;       // stopped at the run's time limit
    std::vector<double> factors;  // by case, from 1
    int critical = 0;
    long best_ms = std::numeric_limits<long>::max();
};

// Seconds one run of a road may take before it is stopped (the internal simplex can take
// hours on the generated bridges); 0 for no limit.
constexpr int kRunLimitSeconds = 600;

// One run of the runner; its stdout lines "case <n> <factor>", "critical <n>", "total_ms <ms>".
// `environment`: assignments put before the command ("TAVO_ENGINE_METHOD=dual "), or empty;
// `runner`: the runner to run (the method-choice build's for such an assignment).
bool run_once(int road, const fs::path& project, RoadRun& run, const std::string& environment,
              const std::string& runner)
{
    const std::string limit =
        kRunLimitSeconds > 0 ? "timeout " + std::to_string(kRunLimitSeconds) + " " : "";
    const std::string command = environment + limit + "'" + runner + "' --digits 10 --solver " +
                                std::to_string(road) + " '" + project.string() + "' 2>/dev/null";
    const tavo::bench::RunnerLines lines = tavo::bench::run_runner_command(command);
    if (lines.exit_code == 124) run.timed_out = true;  // timeout's code
    if (lines.exit_code != 0 || lines.factors.empty() || lines.total_ms < 0) return false;
    run.factors = lines.factors;
    run.critical = lines.critical;
    run.best_ms = std::min(run.best_ms, lines.total_ms);
    run.ok = true;
    return true;
}

RoadRun run_road(int road, const fs::path& project, int repetitions,
                 const std::string& environment = "", const std::string& runner = TAVO_RUNNER)
{
    RoadRun run;
    for (int i = 0; i < repetitions; ++i) {
        if (!run_once(road, project, run, environment, runner)) {
            run.ok = false;
            break;
        }
    }
    return run;
}

std::string factor_text(const RoadRun& run, std::size_t c)
{
    if (run.timed_out) return ">" + std::to_string(kRunLimitSeconds) + " s";
    if (!run.ok || c >= run.factors.size()) return "failed";
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", run.factors[c]);
    return text;
}

std::string time_text(const RoadRun& run)
{
    return run.ok ? std::to_string(run.best_ms) : "-";
}

}  // namespace

int main(int argc, char** argv)
{
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    std::vector<fs::path> projects;
    for (const auto& entry : fs::directory_iterator(TAVO_EXAMPLES_DIR)) {
        if (entry.path().extension() == ".tvx") projects.push_back(entry.path());
    }
    std::sort(projects.begin(), projects.end());

    std::printf("%-18s %4s", "project", "case");
    for (const int road : kRoads) std::printf(" %12s", ("factor_" + std::to_string(road)).c_str());
    for (const int road : kRoads) std::printf(" %8s", ("ms_" + std::to_string(road)).c_str());
    std::printf("\n");
    for (const fs::path& project : projects) {
        std::vector<RoadRun> runs;
        std::size_t cases = 1;
        for (const int road : kRoads) {
            runs.push_back(run_road(road, project, repetitions));
            cases = std::max(cases, runs.back().factors.size());
        }
        for (std::size_t c = 0; c < cases; ++c) {
            std::printf("%-18s %4zu", project.filename().c_str(), c + 1);
            for (const RoadRun& run : runs) std::printf(" %12s", factor_text(run, c).c_str());
            for (const RoadRun& run : runs) std::printf(" %8s", time_text(run).c_str());
            std::printf("\n");
        }
        std::printf("%-18s critical:", project.filename().c_str());
        for (std::size_t r = 0; r < kRoadCount; ++r) {
            std::printf(" road %d case %d%s", kRoads[r], runs[r].critical,
                        r + 1 < kRoadCount ? "," : "\n");
        }
    }

    // Rigid masonry, rings of 150 mm under 4.5 m of fill: a finite factor on the engine road.
    // The largest bridge runs once more with its axle doubled, which must halve its factor.
    const fs::path folder =
        fs::temp_directory_path() / ("tavo_roads_bench_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    struct Generated {
        const char* name;
        int ring_blocks;
        int axle_kn;
    };
    std::printf("%-18s %4s %12s %12s %10s %10s\n", "generated", "case", "factor_10", "factor_0",
                "ms_10", "ms_0");
    double largest_factor = 0.0;
    for (const Generated g : {Generated{"bridge_6x6x40", 40, 1}, Generated{"largest_bridge", 0, 1},
                              Generated{"largest_axle_x2", 0, 2}}) {
        tavo::bench::BridgeShape shape;
        if (g.ring_blocks > 0) shape.ring_blocks = g.ring_blocks;
        shape.ring_thickness = 150;
        shape.fill_depth = 4500;
        shape.crushing_strength = 0.0;
        shape.axle_kn = g.axle_kn;
        const fs::path project = folder / (std::string(g.name) + ".tvx");
        std::ofstream(project, std::ios::binary) << tavo::bench::bridge_project(shape);
        // The largest bridge takes minutes a run: once is enough, and the table road, which
        // refuses it, is asked once only.
        const bool largest = g.ring_blocks == 0;
        const RoadRun engine = run_road(10, project, largest ? 1 : repetitions);
        const RoadRun simplex = g.axle_kn == 1 ? run_road(0, project, 1) : RoadRun{};
        std::printf("%-18s %4d %12s %12s %10s %10s\n", g.name, 1, factor_text(engine, 0).c_str(),
                    g.axle_kn != 1                    ? "-"
                    : simplex.ok || simplex.timed_out ? factor_text(simplex, 0).c_str()
                                                      : "refused",
                    time_text(engine).c_str(), time_text(simplex).c_str());
        if (largest && engine.ok && !engine.factors.empty()) {
            if (g.axle_kn == 1) {
                largest_factor = engine.factors[0];
                // The engine solves this programme by the barrier; before, by the dual simplex.
                const RoadRun dual =
                    run_road(10, project, 1, "TAVO_ENGINE_METHOD=dual ", TAVO_METHOD_CHOICE_RUNNER);
                std::printf(
                    "largest bridge on the engine road: %s ms by the engine's choice, "
                    "%s ms by the dual simplex it replaced (factor %s",
                    time_text(engine).c_str(), time_text(dual).c_str(),
                    factor_text(dual, 0).c_str());
                if (dual.ok && !dual.factors.empty()) {
                    std::printf(", %.1e apart, relative",
                                std::fabs(dual.factors[0] - largest_factor) / largest_factor);
                }
                std::printf(")\n");
            } else if (largest_factor > 0.0) {
                std::printf("largest bridge, axle doubled: factor ratio %.6f (0.5 expected)\n",
                            engine.factors[0] / largest_factor);
            }
        }
    }
    fs::remove_all(folder);
    std::printf("times: best of %d runs of the whole project per road, in ms\n", repetitions);
    return 0;
}
