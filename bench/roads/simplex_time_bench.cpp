// Times of the internal simplex road (--solver 0) on the bridges where it was slow: generated
// one-span bridges of three aligned rings of 39 blocks (about 120-130 blocks), a 6.55 m span of
// six 73 mm rings of 40 blocks, three 3 m spans of two rings, free and with every block of the
// upper ring fixed to the lower one. Each bridge runs on the engine road (10) for reference and
// on road 0, which is run once with the default (one thread for the elimination steps, up to
// four for the flushes of a deferred elimination) and once with four for both
// (TAVO_SIMPLEX_THREADS=4); the bench prints every case's factor (10 digits), the wall time and the processor
// time of the runner process (all its threads).
// RUNNER_BEFORE=PATH runs another build's runner on road 0 as well, paired with this build's
// runs, so that both sets of times come from one call on one machine; the bench then says
// whether every factor agrees with it to 1e-9.
// Project files named after the folder run the same way after the generated bridges (the two
// slow bridges of the deferred elimination are tests/fixtures/solvers/road0_slow_*.tvx).
// Usage: simplex_time_bench [folder [project.tvx ...]]   (default a temp folder, removed at the
// end; "-" names it too)
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/common/runner_lines.h"
#include "tests/support/bridge_generator.h"

namespace {

namespace fs = std::filesystem;
using tavo::testing::BridgeRecipe;
using tavo::testing::GeneratedRing;

struct Bridge {
    std::string name;
    BridgeRecipe recipe;
};

// A one-span bridge of three aligned rings of 39 blocks and three load cases, from a seed of
// the bridge generator (the span, supports, fill and materials as drawn).
BridgeRecipe three_ring_span(std::uint64_t seed)
{
    tavo::testing::BridgeDraw draw;
    draw.max_spans = 1;
    draw.rigid_share = 1.0;
    BridgeRecipe b = tavo::testing::random_bridge(seed, draw);
    const int barrel = b.spans[0].span / 12;
    b.spans[0].rings.assign(3, GeneratedRing{39, 5 * (barrel / 15)});
    b.fill_depth = b.spans[0].rise + 3 * 5 * (barrel / 15) + 600;
    const double room = b.length() - b.axles.back().position;
    b.case_positions = {std::round(0.2 * room / 10.0) * 10.0, std::round(0.5 * room / 10.0) * 10.0,
                        std::round(0.8 * room / 10.0) * 10.0};
    return b;
}

BridgeRecipe spans_of_rings(int spans, int span, int rise, int rings, int blocks, int thickness)
{
    BridgeRecipe b;
    b.seed = 0;
    b.spans.assign(spans, tavo::testing::GeneratedSpan{});
    for (tavo::testing::GeneratedSpan& s : b.spans) {
        s.span = span;
        s.rise = rise;
        s.rings.assign(rings, GeneratedRing{blocks, thickness});
    }
    b.supports.assign(spans + 1, tavo::testing::GeneratedSupport{2000, 1000, 1400, 4});
    b.left_abutment = true;
    b.right_abutment = true;
    b.fill_depth = rise + rings * thickness + 500;
    b.axles = {{0.0, 300.0, 100.0}, {1500.0, 300.0, 100.0}};
    b.case_positions = {0.3 * span, 0.6 * span};
    return b;
}

std::vector<Bridge> bridges()
{
    std::vector<Bridge> out;
    for (const std::uint64_t seed : {5, 22, 40}) {
        out.push_back({"3x39_seed" + std::to_string(seed), three_ring_span(seed)});
    }
    out.push_back({"1x6x40x73_6.55m", spans_of_rings(1, 6550, 1640, 6, 40, 73)});
    out.push_back({"3x2x16x150_3m", spans_of_rings(3, 3000, 900, 2, 16, 150)});
    BridgeRecipe bonded = spans_of_rings(3, 3000, 900, 2, 16, 150);
    for (tavo::testing::GeneratedSpan& s : bonded.spans) {
        for (int f = 1; f <= 16; ++f) s.rings[1].fixed.push_back(f);
    }
    out.push_back({"3x2x16x150_3m_bonded", bonded});
    return out;
}

struct Timed {
    std::vector<double> factors;
    bool ok = false;
    double wall_s = 0.0;
    double cpu_s = 0.0;
};

Timed run(const std::string& runner, int road, const fs::path& project,
          const std::vector<std::string>& environment)
{
    const tavo::bench::RunnerProcess p = tavo::bench::run_runner_process(
        {runner, "--digits", "12", "--solver", std::to_string(road), project.string()},
        environment);
    Timed t;
    t.ok = p.lines.exit_code == 0;
    t.factors = p.lines.factors;
    t.wall_s = p.wall_ms / 1000.0;
    t.cpu_s = p.cpu_ms / 1000.0;
    return t;
}

std::string factors_text(const Timed& t)
{
    if (!t.ok) return "failed";
    std::string s;
    for (const double f : t.factors) {
        char text[32];
        std::snprintf(text, sizeof text, "%s%.10g", s.empty() ? "" : " ", f);
        s += text;
    }
    return s;
}

bool agree(const Timed& a, const Timed& b)
{
    if (!a.ok || !b.ok || a.factors.size() != b.factors.size()) return false;
    for (std::size_t c = 0; c < a.factors.size(); ++c) {
        const double x = a.factors[c], y = b.factors[c];
        if (std::fabs(x - y) > 1e-9 * std::max({1.0, std::fabs(x), std::fabs(y)})) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool keep = argc > 1 && std::string(argv[1]) != "-";
    const fs::path folder =
        keep ? fs::path(argv[1])
             : fs::temp_directory_path() / ("tavo_simplex_bench_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const char* before = std::getenv("RUNNER_BEFORE");

    std::printf("%-22s %-12s %8s %8s  %s\n", "bridge", "run", "wall s", "cpu s", "factors");
    auto line = [](const std::string& bridge, const std::string& label, const Timed& t,
                   const std::string& note) {
        std::printf("%-22s %-12s %8.2f %8.2f  %s%s\n", bridge.c_str(), label.c_str(), t.wall_s,
                    t.cpu_s, factors_text(t).c_str(), note.c_str());
        std::fflush(stdout);
    };
    int differ = 0;
    std::vector<std::pair<std::string, fs::path>> projects;
    for (const Bridge& b : bridges()) {
        const fs::path project = folder / (b.name + ".tvx");
        std::ofstream(project, std::ios::binary | std::ios::trunc)
            << tavo::testing::bridge_project_text(b.recipe);
        projects.emplace_back(b.name, project);
    }
    for (int i = 2; i < argc; ++i)
        projects.emplace_back(fs::path(argv[i]).stem().string(), fs::absolute(argv[i]));
    for (const auto& [name, project] : projects) {
        line(name, "engine", run(TAVO_RUNNER, 10, project, {}), "");
        Timed old;
        if (before != nullptr) {
            old = run(before, 0, project, {});
            line(name, "0 before", old, "");
        }
        const Timed four = run(TAVO_RUNNER, 0, project, {"TAVO_SIMPLEX_THREADS=4"});
        const Timed now = run(TAVO_RUNNER, 0, project, {});
        const bool same = agree(four, now) && (before == nullptr || agree(old, now));
        differ += !same;
        line(name, "0 4 threads", four, "");
        line(name, "0 now", now, same ? "" : "  (factors differ)");
    }
    if (!keep) fs::remove_all(folder);
    std::printf("road 0 runs whose factors differ beyond 1e-9: %d\n", differ);
    return 0;
}
