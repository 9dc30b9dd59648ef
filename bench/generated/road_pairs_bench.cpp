// Counts how far the roads agree on generated bridges: N bridges of each generator (the draws of
// tests/support/bridge_generator.h with the default draw, and those of
// tests/support/full_bridge_generator.h spread evenly over its feature classes) through the
// headless runner on roads 10, 0, 3 and 1 (--digits 10), then per road pair (10/0, 10/3, 10/1,
// 0/3, 3/1) and generator (the first one's rigid and finite-strength bridges also apart) the load
// cases whose factors agree within 1e-6 of the larger one, within 1e-4, differ by more, have a
// factor on one road only, or on neither; the worst differences are listed by generator, seed, case
// and factors. A run stopped by the time limit is counted as timed out, one that exits with a
// status other than 0 as refused (road 1 refuses a finite strength); a pair is compared only where
// both roads ran.
//
// Usage: road_pairs_bench [count per generator] [first seed] [folder]
//   (defaults 300, 1, a temp folder). GENERATED_JOBS=N runs N runner processes at once
//   (default 3), GENERATED_TIMEOUT=S stops a run after S seconds of processor time (default
//   120), RUNNER=PATH runs another build's runner (with its engine library and stand-ins
//   beside it).
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench/common/runner_lines.h"
#include "tests/support/bridge_generator.h"
#include "tests/support/full_bridge_generator.h"

namespace {

namespace fs = std::filesystem;
constexpr double kNoSolution = -99999.0;
constexpr int kRoads[] = {10, 0, 3, 1};
constexpr std::pair<int, int> kPairs[] = {{10, 0}, {10, 3}, {10, 1}, {0, 3}, {3, 1}};
const std::string kBridgeGenerator = "bridge";
const std::string kFullGenerator = "full";

struct RoadRun {
    bool ran = false;        // the runner exited 0
    bool timed_out = false;  // stopped by the time limit
    std::vector<double> factors;
    double cpu_s = 0.0;
};

struct Bridge {
    std::string generator;
    std::string feature;  // the full generator's class
    bool finite = false;  // a finite masonry strength
    std::uint64_t seed = 0;
    std::string summary;
    std::map<int, RoadRun> runs;
};

// A case pair that differs by more than the looser tolerance.
struct Difference {
    double relative = 0.0;
    std::string where;
};

struct PairCounts {
    int within_tight = 0;  // 1e-6
    int within_loose = 0;  // 1e-4, not 1e-6
    int differ = 0;
    int one_only[2] = {0, 0};  // a factor on the pair's first road only, on its second only
    int neither = 0;
    int bridges_skipped = 0;  // a road timed out or refused
    std::vector<Difference> worst;
    std::vector<std::string> one_road;  // where only one road has a factor
};

std::string runner_path()
{
    const char* runner = std::getenv("RUNNER");
    return runner != nullptr ? runner : TAVO_RUNNER;
}

int env_int(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    return text != nullptr ? std::max(1, std::atoi(text)) : fallback;
}

// A run is stopped after `limit` seconds of processor time (its own and its solver
// processes', each held to it) or ten times that of wall time; on a shared machine the wall
// time follows the load.
RoadRun run_road(int road, const fs::path& project, int limit)
{
    const tavo::bench::RunnerProcess p = tavo::bench::run_runner_process(
        {"/usr/bin/prlimit", "--cpu=" + std::to_string(limit), "/usr/bin/timeout",
         std::to_string(10 * limit), runner_path(), "--digits", "10", "--solver",
         std::to_string(road), project.string()});
    RoadRun r;
    r.cpu_s = p.cpu_ms / 1000.0;
    r.timed_out = p.lines.exit_code == 124 || r.cpu_s >= limit - 1;
    r.ran = p.lines.exit_code == 0 && !r.timed_out;
    r.factors = p.lines.factors;
    return r;
}

// Writes bridge `b`'s project into `folder` and returns its path.
fs::path write_bridge(Bridge& b, const fs::path& folder)
{
    const fs::path sub = folder / (b.generator + (b.feature.empty() ? "" : "_" + b.feature));
    fs::create_directories(sub);
    const fs::path project = sub / ("bridge_" + std::to_string(b.seed) + ".tvx");
    if (b.generator == kBridgeGenerator) {
        const tavo::testing::BridgeRecipe recipe = tavo::testing::random_bridge(b.seed);
        b.summary = recipe.summary();
        b.finite = !recipe.rigid();
        std::ofstream(project, std::ios::binary | std::ios::trunc)
            << tavo::testing::bridge_project_text(recipe);
    } else {
        const tavo::testing::FullBridge recipe = tavo::testing::random_full_bridge(
            b.seed, tavo::testing::full_feature_draw(b.feature), b.feature);
        b.summary = recipe.summary();
        tavo::testing::write_full_bridge(recipe, project);
    }
    return project;
}

std::string factor_text(double f)
{
    if (f == kNoSolution) return "none";
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", f);
    return text;
}

void compare(const Bridge& b, const std::pair<int, int>& pair, PairCounts& c)
{
    const RoadRun& x = b.runs.at(pair.first);
    const RoadRun& y = b.runs.at(pair.second);
    if (!x.ran || !y.ran || x.factors.size() != y.factors.size()) {
        ++c.bridges_skipped;
        return;
    }
    for (std::size_t i = 0; i < x.factors.size(); ++i) {
        const double a = x.factors[i];
        const double e = y.factors[i];
        const std::string where = b.generator + (b.feature.empty() ? "" : "/" + b.feature) +
                                  " seed " + std::to_string(b.seed) + " case " +
                                  std::to_string(i + 1) + ": " + factor_text(a) + " / " +
                                  factor_text(e);
        if (a == kNoSolution && e == kNoSolution) {
            ++c.neither;
        } else if (a == kNoSolution || e == kNoSolution) {
            ++c.one_only[a == kNoSolution ? 1 : 0];
            c.one_road.push_back(where);
        } else {
            const double larger = std::max(std::fabs(a), std::fabs(e));
            const double relative = larger > 0.0 ? std::fabs(a - e) / larger : 0.0;
            if (relative <= 1e-6) {
                ++c.within_tight;
            } else if (relative <= 1e-4) {
                ++c.within_loose;
            } else {
                ++c.differ;
                c.worst.push_back({relative, where});
            }
        }
    }
}

void print_counts(const std::string& title, const std::map<std::pair<int, int>, PairCounts>& t)
{
    std::printf("\n%s: load cases per road pair\n", title.c_str());
    std::printf("%-6s %9s %9s %7s %9s %9s %8s %14s\n", "pair", "<=1e-6", "<=1e-4", "more",
                "1st only", "2nd only", "neither", "bridges skip");
    for (const auto& pair : kPairs) {
        const PairCounts& c = t.at(pair);
        const std::string name = std::to_string(pair.first) + "/" + std::to_string(pair.second);
        std::printf("%-6s %9d %9d %7d %9d %9d %8d %14d\n", name.c_str(), c.within_tight,
                    c.within_loose, c.differ, c.one_only[0], c.one_only[1], c.neither,
                    c.bridges_skipped);
    }
    for (const auto& pair : kPairs) {
        PairCounts c = t.at(pair);
        std::sort(c.worst.begin(), c.worst.end(),
                  [](const Difference& p, const Difference& q) { return p.relative > q.relative; });
        for (std::size_t k = 0; k < c.worst.size() && k < 8; ++k) {
            std::printf("  %d/%d differs by %.3g: %s\n", pair.first, pair.second,
                        c.worst[k].relative, c.worst[k].where.c_str());
        }
        for (std::size_t k = 0; k < c.one_road.size() && k < 8; ++k) {
            std::printf("  %d/%d one road only: %s\n", pair.first, pair.second,
                        c.one_road[k].c_str());
        }
        if (c.one_road.size() > 8) {
            std::printf("  %d/%d one road only: %zu more\n", pair.first, pair.second,
                        c.one_road.size() - 8);
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 300;
    const std::uint64_t first = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
    const fs::path folder = argc > 3 ? fs::path(argv[3]) : fs::temp_directory_path() / "road_pairs";
    const int jobs = env_int("GENERATED_JOBS", 3);
    const int timeout = env_int("GENERATED_TIMEOUT", 120);

    // The full generator's bridges take its classes in turn, each class its own seeds.
    const std::vector<std::string> classes = tavo::testing::full_feature_classes();
    std::vector<Bridge> bridges;
    for (int k = 0; k < count; ++k) {
        Bridge b;
        b.generator = kBridgeGenerator;
        b.seed = first + k;
        bridges.push_back(b);
        b.generator = kFullGenerator;
        b.feature = classes[k % classes.size()];
        b.seed = first + k / classes.size();
        bridges.push_back(b);
    }

    // One runner process per worker at a time.
    std::atomic<std::size_t> next{0};
    std::mutex print;
    auto work = [&] {
        for (std::size_t k; (k = next++) < bridges.size();) {
            Bridge& b = bridges[k];
            const fs::path project = write_bridge(b, folder);
            for (const int road : kRoads) b.runs[road] = run_road(road, project, timeout);
            std::lock_guard<std::mutex> lock(print);
            std::printf("%zu %s %s\n", k + 1, b.generator.c_str(), b.summary.c_str());
            for (const int road : kRoads) {
                const RoadRun& r = b.runs[road];
                std::printf("  road %2d (%.1f s):%s", road, r.cpu_s,
                            r.timed_out ? " TIMED OUT" : (r.ran ? "" : " REFUSED"));
                for (const double f : r.factors) std::printf(" %s", factor_text(f).c_str());
                std::printf("\n");
            }
            std::fflush(stdout);
        }
    };
    std::vector<std::thread> threads;
    for (int j = 0; j < jobs; ++j) threads.emplace_back(work);
    for (std::thread& t : threads) t.join();

    std::map<std::string, std::map<std::pair<int, int>, PairCounts>> tables;
    std::map<std::string, std::map<int, std::pair<int, int>>> stopped;  // timed out, refused
    // Each generator, the bridge generator's rigid and finite-strength bridges apart, and all.
    const std::string kinds[] = {"bridge", "bridge rigid", "bridge finite", "full", "both"};
    for (const Bridge& b : bridges) {
        std::vector<std::string> titles{b.generator, "both"};
        if (b.generator == kBridgeGenerator)
            titles.push_back(b.finite ? "bridge finite" : "bridge rigid");
        for (const std::string& title : titles) {
            for (const auto& pair : kPairs) compare(b, pair, tables[title][pair]);
            for (const int road : kRoads) {
                const RoadRun& r = b.runs.at(road);
                stopped[title][road].first += r.timed_out;
                stopped[title][road].second += !r.ran && !r.timed_out;
            }
        }
    }
    for (const std::string& title : kinds) {
        if (!tables.count(title)) continue;
        print_counts(title == "both" ? "both generators" : title, tables[title]);
        std::printf("  runs timed out (%d s of processor time) / refused per road:", timeout);
        for (const int road : kRoads) {
            std::printf(" %d: %d/%d", road, stopped[title][road].first,
                        stopped[title][road].second);
        }
        std::printf("\n");
    }
    return 0;
}
