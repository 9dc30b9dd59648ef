// The engine road against a plain solve of the same programmes, whole processes of the headless
// runner: three small rigid arches, a 40-solve bisection of an arch's ring thickness (the
// thinnest ring that stands under its own weight: about half the rings tried do not) and the
// largest bridge the editor allows with thick fill (6 spans of 6 rings of 200 mm and 139 blocks, 4
// m of fill), and two crushing analyses of 6-span, 6-ring bridges (also timed with every proof
// by the dual simplex). The plain solve is a copy of the runner beside the bench's own build of the
// engine library (plain_reference): each case cold by CLP's dual simplex with CLP's own settings,
// nothing else. Runs are paired: each project runs on every runner in turn. Prints per set the wall
// and processor time of the whole processes, the runner's own time (total_ms, in process) and the
// ratios to plain. Usage: engine_process_bench [REPETITIONS] [BEFORE_RUNNER]
//   (default 3; BEFORE_RUNNER: another build's analyse_project, timed beside this one's)
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/common/bridge_projects.h"
#include "bench/common/runner_lines.h"

namespace {

namespace fs = std::filesystem;

struct Runner {
    std::string name;
    std::string command;  // the runner with its environment
};

struct Times {
    double wall_ms = 0.0;
    double cpu_ms = 0.0;     // processor time of the runner processes
    double inside_ms = 0.0;  // the runner's total_ms
    int runs = 0;
    int mismatches = 0;  // factors that differ from the plain runner's
};

double children_cpu_ms()
{
    rusage u{};
    ::getrusage(RUSAGE_CHILDREN, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
           (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

tavo::bench::RunnerLines run(const Runner& r, const fs::path& project, Times& t)
{
    const std::string command =
        r.command + " --solver 10 --digits 10 '" + project.string() + "' 2>/dev/null";
    const double c0 = children_cpu_ms();
    const auto w0 = std::chrono::steady_clock::now();
    tavo::bench::RunnerLines lines = tavo::bench::run_runner_command(command);
    t.wall_ms +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - w0).count();
    t.cpu_ms += children_cpu_ms() - c0;
    t.inside_ms += static_cast<double>(std::max(0L, lines.total_ms));
    ++t.runs;
    return lines;
}

// A single-span rigid arch of `blocks` voussoirs and a ring of `thickness` mm under 500 mm of fill
// at the crown, one load case: a 100 kN axle at the quarter span.
std::string arch_project(int span, int rise, int blocks, double thickness)
{
    char ring[64];
    std::snprintf(ring, sizeof ring, "%d,%.6f,999", blocks, thickness);
    const int fill = rise + static_cast<int>(thickness) + 500;
    return "SYSTEMDATA\r\n0,0,0\r\nMATERIALS\r\n20,20,18,20,0.6,0.5,0.6,0\r\nLOADDATA\r\n1,1," +
           std::to_string(span / 4) + ",300,0.524,100\r\nBRIDGEDATA\r\n1," + std::to_string(fill) +
           ",1000,0,1000,0\r\nSPANDATA_1\r\n" + std::to_string(span) + "," + std::to_string(rise) +
           ",1,998,998,1,1," + ring + ",999\r\nOPTIONAL PARAMETERS\r\nEND\r\n";
}

fs::path write(const fs::path& folder, const std::string& name, const std::string& text)
{
    const fs::path p = folder / name;
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
    return p;
}

bool same(const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::fabs(a[i] - b[i]) > 1e-7 * std::max(1.0, std::fabs(b[i]))) return false;
    }
    return true;
}

// Runs every project on every runner in turn, `repetitions` times, and prints the set's line.
void time_set(const char* title, const std::vector<fs::path>& projects,
              const std::vector<Runner>& runners, int repetitions)
{
    std::vector<Times> times(runners.size());
    for (int k = 0; k < repetitions; ++k) {
        for (const fs::path& p : projects) {
            std::vector<std::vector<double>> factors;
            for (std::size_t r = 0; r < runners.size(); ++r)
                factors.push_back(run(runners[r], p, times[r]).factors);
            for (std::size_t r = 1; r < runners.size(); ++r)
                if (!same(factors[r], factors[0])) ++times[r].mismatches;
        }
    }
    std::printf("%s: %zu projects x %d\n", title, projects.size(), repetitions);
    std::printf("  %-8s %10s %10s %10s %8s %8s %8s %6s\n", "runner", "wall ms", "cpu ms",
                "inside ms", "wall/pl", "cpu/pl", "in/pl", "differ");
    const Times& plain = times[0];
    for (std::size_t r = 0; r < runners.size(); ++r) {
        const Times& t = times[r];
        std::printf("  %-8s %10.0f %10.0f %10.0f %8.2f %8.2f %8.2f %6d\n", runners[r].name.c_str(),
                    t.wall_ms, t.cpu_ms, t.inside_ms, t.wall_ms / plain.wall_ms,
                    t.cpu_ms / plain.cpu_ms, t.inside_ms / plain.inside_ms, t.mismatches);
    }
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::string runner = TAVO_RUNNER;
    std::vector<Runner> runners{{"plain", std::string("'") + TAVO_PLAIN_RUNNER + "'"},
                                {"engine", "'" + runner + "'"}};
    if (argc > 2) runners.push_back({"before", std::string("'") + argv[2] + "'"});

    char pattern[] = "/tmp/engine_process_bench_XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return 1;
    const fs::path folder = pattern;

    const std::vector<fs::path> arches{
        write(folder, "arch_5m.tvx", arch_project(5000, 1250, 40, 215)),
        write(folder, "arch_8m.tvx", arch_project(8000, 2000, 30, 300)),
        write(folder, "arch_12m.tvx", arch_project(12000, 3000, 60, 450)),
    };
    time_set("small rigid arches", arches, runners, repetitions);

    // The thinnest ring of a 10 m arch that stands under its own weight, by 40 halvings between
    // 10 and 400 mm on this build's engine; every ring tried is timed.
    std::vector<fs::path> rings;
    double thin = 10.0, thick = 400.0;
    for (int step = 0; step < 40; ++step) {
        const double t = 0.5 * (thin + thick);
        rings.push_back(write(folder, "ring_" + std::to_string(step) + ".tvx",
                              arch_project(10000, 2500, 40, t)));
        Times ignored;
        const tavo::bench::RunnerLines lines = run(runners[1], rings.back(), ignored);
        const bool stands =
            !lines.factors.empty() && lines.factors[0] >= 0.0 && lines.factors[0] < 999999.0;
        (stands ? thick : thin) = t;
    }
    std::printf("bisection: thinnest ring that stands %.3f mm\n", thick);
    time_set("ring bisection", rings, runners, repetitions);

    tavo::bench::BridgeShape largest;
    largest.ring_blocks = 139;
    largest.fill_depth = 4000;
    largest.crushing_strength = 0.0;
    const std::vector<fs::path> big{
        write(folder, "largest.tvx", tavo::bench::bridge_project(largest))};
    time_set("largest bridge, 6 x 6 x 139, 4 m fill, rigid", big, runners, 1);

    // Crushing analyses of 8,316 and 15,156 rows, where the proofs that the dead loads stand run
    // the barrier; "dual" is this build with every proof by the dual simplex, as before.
    std::vector<Runner> crushing = runners;
    crushing.insert(crushing.begin() + 2, {"dual", "TAVO_ENGINE_METHOD=dual '" + runner + "'"});
    std::vector<fs::path> crushed;
    for (const int blocks : {10, 20}) {
        tavo::bench::BridgeShape shape;
        shape.ring_blocks = blocks;
        shape.fill_depth = 4000;
        shape.crushing_strength = 15.0;
        crushed.push_back(write(folder, "crushing_" + std::to_string(blocks) + ".tvx",
                                tavo::bench::bridge_project(shape)));
    }
    time_set("6 x 6 x 10 and 6 x 6 x 20, 4 m fill, 15 N/mm2", crushed, crushing, 1);

    std::error_code ec;
    fs::remove_all(folder, ec);
    return 0;
}
