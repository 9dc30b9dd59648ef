// Times of the table roads on the bridges where they were slow: multi-ring spans of thin rings,
// a rigid six-span bridge whose programme has about 9,700 rows, and finite-strength bridges
// whose crushing passes ran long (one of them comes back to an earlier pass's zones at 2
// N/mm2). Each bridge runs on the engine road (10), the internal simplex (0; not the six-span
// bridge, whose dense tableau takes minutes) and the PCx and XPRESS roads (3 and 1; the XPRESS
// road refuses a finite strength) and the bench prints per road the factor of the critical
// case, the passes and the whole run's wall time.
// RUNNER_BEFORE=PATH runs another build's runner (one built before a change, with its pcx and
// xpressmp beside it) on every road as well, so that both sets of times come from one call on
// one machine. A run stopped at the time limit shows as ">N s".
// Usage: table_roads_time_bench [folder]   (default a temp folder, removed at the end)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/common/bridge_projects.h"
#include "bench/common/runner_lines.h"
#include "tests/support/bridge_generator.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRunLimitSeconds = 300;
constexpr int kRoads[] = {10, 0, 3, 1};

struct Bridge {
    std::string name;
    std::string text;
    bool finite = false;
    bool internal_simplex = true;  // false: road 0 left out (its dense tableau takes minutes)
};

std::vector<Bridge> bridges()
{
    std::vector<Bridge> out;
    auto shaped = [&](const std::string& name, int spans, int rings, int blocks, int thickness,
                      int fill, double strength) {
        tavo::bench::BridgeShape shape;
        shape.spans = spans;
        shape.rings = rings;
        shape.ring_blocks = blocks;
        shape.ring_thickness = thickness;
        shape.fill_depth = fill;
        shape.crushing_strength = strength;
        out.push_back({name, tavo::bench::bridge_project(shape), strength > 0.0,
                       spans * rings * blocks < 1000});
    };
    // One 10 m span of four 40 mm rings of 30 blocks; at 15 N/mm2 of 34 blocks.
    shaped("1x4x30x40_rigid", 1, 4, 30, 40, 4500, 0.0);
    shaped("1x4x34x40_15", 1, 4, 34, 40, 4500, 15.0);
    // Three spans of three 150 mm rings at 6 N/mm2.
    shaped("3x3x16x150_6", 3, 3, 16, 150, 2000, 6.0);
    // Six spans of six 150 mm rings of 40 blocks under 4.5 m of fill: 9,710 rows.
    shaped("6x6x40x150_rigid", 6, 6, 40, 150, 4500, 0.0);
    // A generated two-span bridge whose crushing passes at 2 N/mm2 come back to the zones of
    // an earlier pass.
    tavo::testing::BridgeDraw draw;
    draw.rigid_share = 0.0;
    tavo::testing::BridgeRecipe generated = tavo::testing::random_bridge(1, draw);
    generated.crushing_strength = 2.0;
    out.push_back({"generated_1_at_2", tavo::testing::bridge_project_text(generated), true, true});
    return out;
}

struct Timed {
    std::string factor = "-";
    int passes = 1;
    double seconds = 0.0;
    bool timed_out = false;
};

Timed run(const std::string& runner, int road, const fs::path& project)
{
    const std::string command = "timeout " + std::to_string(kRunLimitSeconds) + " '" + runner +
                                "' --digits 10 --solver " + std::to_string(road) + " '" +
                                project.string() + "' 2>/dev/null";
    const auto start = std::chrono::steady_clock::now();
    const tavo::bench::RunnerLines lines = tavo::bench::run_runner_command(command);
    Timed t;
    t.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    t.timed_out = lines.exit_code == 124;
    t.passes = lines.passes > 0 ? lines.passes : 1;
    const std::size_t c = static_cast<std::size_t>(lines.critical);
    if (lines.exit_code == 0 && c >= 1 && c <= lines.factors.size()) {
        char text[32];
        std::snprintf(text, sizeof text, "%.8g", lines.factors[c - 1]);
        t.factor = text;
    } else if (lines.exit_code != 0) {
        t.factor = t.timed_out ? "stopped" : "refused";
    }
    return t;
}

std::string time_text(const Timed& t)
{
    char text[32];
    if (t.timed_out)
        std::snprintf(text, sizeof text, ">%d s", kRunLimitSeconds);
    else
        std::snprintf(text, sizeof text, "%.2f s", t.seconds);
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool keep = argc > 1;
    const fs::path folder =
        keep ? fs::path(argv[1])
             : fs::temp_directory_path() / ("tavo_table_roads_bench_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::vector<std::pair<std::string, std::string>> runners{{"now", TAVO_RUNNER}};
    if (const char* before = std::getenv("RUNNER_BEFORE"))
        runners.insert(runners.begin(), {"before", before});

    std::printf("%-18s %4s %-7s %14s %6s %10s\n", "bridge", "road", "runner", "factor", "passes",
                "time");
    for (const Bridge& b : bridges()) {
        const fs::path project = folder / (b.name + ".tvx");
        std::ofstream(project, std::ios::binary | std::ios::trunc) << b.text;
        for (const int road : kRoads) {
            if (road == 1 && b.finite) continue;  // refused: its command script has no passes
            if (road == 0 && !b.internal_simplex) continue;
            for (const auto& [label, runner] : runners) {
                const Timed t = run(runner, road, project);
                std::printf("%-18s %4d %-7s %14s %6d %10s\n", b.name.c_str(), road, label.c_str(),
                            t.factor.c_str(), t.passes, time_text(t).c_str());
                std::fflush(stdout);
            }
        }
    }
    if (!keep) fs::remove_all(folder);
    std::printf(
        "time: wall time of the whole run (model, every case, every pass); runs stop "
        "after %d s\n",
        kRunLimitSeconds);
    return 0;
}
