// Runs the bridges of tests/support/full_bridge_generator.h, N seeds per feature class, through
// the headless runner on the engine road (10), the internal simplex (0) and the two external
// roads (3 and 1), and prints per bridge its summary and every road's factors, then per feature
// class and road pair (10-0, 3-0, 1-0, 3-1) how many load cases agree, differ, or have a solution
// on one road only, and the seeds that did not agree. Two table roads agree to 1e-6 of the
// larger factor (at least 1), the engine and the internal simplex to 1e-5. The class
// "bridge_generator" runs the draws of tests/support/bridge_generator.h (default draw) instead.
// A bridge the runner refuses (exit status not 0) is a generator fault and is counted as
// refused; a run stopped after 60 s as timed out.
// Usage: generated_features_bench [count per class] [first seed] [folder] [class...]
//   (defaults 200, 1, a temp folder, bridge_generator and every feature class).
//   GENERATED_JOBS=N runs N bridges at once
//   (default 2); GENERATED_ROADS="10 0" limits the roads (default "10 0 3 1");
//   RUNNER=PATH runs another build's runner.
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/common/runner_lines.h"
#include "tests/support/full_bridge_generator.h"

namespace {

namespace fs = std::filesystem;
constexpr double kNoSolution = -99999.0;

struct RoadRun {
    bool ran = false;        // the runner exited 0
    bool timed_out = false;  // stopped after kTimeout seconds
    std::vector<double> factors;
};

constexpr int kTimeout = 60;

RoadRun run_road(int road, const fs::path& project)
{
    // RUNNER names another build's runner (a baseline kept aside).
    const char* runner = std::getenv("RUNNER");
    const std::string command = "timeout " + std::to_string(kTimeout) + " '" +
                                std::string(runner != nullptr ? runner : TAVO_RUNNER) +
                                "' --digits 12 --solver " + std::to_string(road) + " '" +
                                project.string() + "' 2>/dev/null";
    tavo::bench::RunnerLines run = tavo::bench::run_runner_command(command);
    return {run.exit_code == 0, run.exit_code == 124, run.factors};
}

struct Counts {
    int agree = 0;
    int differ = 0;
    int one_road = 0;
    int neither = 0;
    std::vector<std::string> seeds;  // "seed/case" of every case that did not agree
};

// The class that runs the draws of tests/support/bridge_generator.h.
const std::string kOldGenerator = "bridge_generator";

struct Bridge {
    std::uint64_t seed = 0;
    std::string summary;
    std::map<int, RoadRun> runs;
};

// Writes the project of `seed` in `feature` into `folder` and returns its path.
fs::path write_bridge(const std::string& feature, std::uint64_t seed, const fs::path& folder,
                      Bridge& b)
{
    b.seed = seed;
    const fs::path project = folder / ("bridge_" + std::to_string(seed) + ".tvx");
    if (feature == kOldGenerator) {
        const tavo::testing::BridgeRecipe recipe = tavo::testing::random_bridge(seed);
        b.summary = feature + " " + recipe.summary();
        std::ofstream(project, std::ios::binary | std::ios::trunc)
            << tavo::testing::bridge_project_text(recipe);
    } else {
        const tavo::testing::FullBridge recipe = tavo::testing::random_full_bridge(
            seed, tavo::testing::full_feature_draw(feature), feature);
        b.summary = recipe.summary();
        tavo::testing::write_full_bridge(recipe, project);
    }
    return project;
}

// The relative tolerance of a road pair: two table roads solve one programme.
double tolerance(const std::pair<int, int>& pair)
{
    return pair.first == 10 || pair.second == 10 ? 1e-5 : 1e-6;
}

}  // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 200;
    const std::uint64_t first = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
    const fs::path folder =
        argc > 3 ? fs::path(argv[3]) : fs::temp_directory_path() / "generated_features";
    std::vector<std::string> classes;
    for (int i = 4; i < argc; ++i) classes.push_back(argv[i]);
    if (classes.empty()) {
        classes = tavo::testing::full_feature_classes();
        classes.insert(classes.begin(), kOldGenerator);
    }
    const char* jobs_text = std::getenv("GENERATED_JOBS");
    const int jobs = std::max(1, jobs_text != nullptr ? std::atoi(jobs_text) : 2);
    std::vector<int> roads{10, 0, 3, 1};
    if (const char* r = std::getenv("GENERATED_ROADS")) {
        roads.clear();
        std::istringstream in(r);
        for (int road; in >> road;) roads.push_back(road);
    }
    const std::vector<std::pair<int, int>> pairs{{10, 0}, {3, 0}, {1, 0}, {3, 1}};

    std::map<std::string, std::map<std::pair<int, int>, Counts>> table;
    std::map<std::string, std::map<int, int>> refused;
    std::map<std::string, std::map<int, int>> timed_out;
    std::map<std::string, double> seconds;
    std::mutex print;
    for (const std::string& feature : classes) {
        const auto start = std::chrono::steady_clock::now();
        const fs::path sub = folder / feature;
        fs::create_directories(sub);
        std::vector<Bridge> bridges(count);
        std::atomic<int> next{0};
        auto work = [&] {
            for (int k; (k = next++) < count;) {
                Bridge& b = bridges[k];
                const fs::path project = write_bridge(feature, first + k, sub, b);
                for (int road : roads) b.runs[road] = run_road(road, project);
                std::lock_guard<std::mutex> lock(print);
                std::printf("%s\n", b.summary.c_str());
                for (int road : roads) {
                    std::printf("  road %2d:", road);
                    if (b.runs[road].timed_out) {
                        std::printf(" TIMED OUT");
                    } else if (!b.runs[road].ran) {
                        std::printf(" REFUSED");
                    }
                    for (double f : b.runs[road].factors) std::printf(" %.10g", f);
                    std::printf("\n");
                }
                std::fflush(stdout);
            }
        };
        std::vector<std::thread> threads;
        for (int j = 0; j < jobs; ++j) threads.emplace_back(work);
        for (std::thread& t : threads) t.join();
        seconds[feature] =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

        for (Bridge& b : bridges) {
            for (int road : roads) {
                if (b.runs[road].timed_out) {
                    ++timed_out[feature][road];
                } else if (!b.runs[road].ran) {
                    ++refused[feature][road];
                }
            }
            for (const auto& pair : pairs) {
                if (!b.runs.count(pair.first) || !b.runs.count(pair.second)) continue;
                const RoadRun& x = b.runs[pair.first];
                const RoadRun& y = b.runs[pair.second];
                if (!x.ran || !y.ran) continue;
                Counts& c = table[feature][pair];
                const std::size_t cases = std::min(x.factors.size(), y.factors.size());
                for (std::size_t i = 0; i < cases; ++i) {
                    const double a = x.factors[i];
                    const double e = y.factors[i];
                    const bool na = a == kNoSolution;
                    const bool ne = e == kNoSolution;
                    const std::string tag = std::to_string(b.seed) + "/" + std::to_string(i + 1);
                    if (na && ne) {
                        ++c.neither;
                    } else if (na || ne) {
                        ++c.one_road;
                        c.seeds.push_back(tag + (na ? "(only " : "(only ") +
                                          std::to_string(na ? pair.second : pair.first) + ")");
                    } else if (std::fabs(a - e) <=
                               tolerance(pair) * std::max({1.0, std::fabs(a), std::fabs(e)})) {
                        ++c.agree;
                    } else {
                        ++c.differ;
                        c.seeds.push_back(tag);
                    }
                }
            }
        }
    }

    std::printf(
        "\nload cases per feature class and road pair: agree (10-0 to 1e-5, the table roads to "
        "1e-6) / differ / one road only (no solution on either road)\n");
    std::printf("%-22s", "class");
    for (const auto& pair : pairs) std::printf(" %10d-%-2d         ", pair.first, pair.second);
    std::printf("   wall s  refused, timed out (road:bridges)\n");
    for (const std::string& feature : classes) {
        std::printf("%-22s", feature.c_str());
        for (const auto& pair : pairs) {
            const Counts& c = table[feature][pair];
            std::printf(" %5d/%4d/%4d (%4d)", c.agree, c.differ, c.one_road, c.neither);
        }
        std::printf(" %8.0f", seconds[feature]);
        for (const auto& [road, n] : refused[feature]) std::printf(" refused %d:%d", road, n);
        for (const auto& [road, n] : timed_out[feature]) std::printf(" timed out %d:%d", road, n);
        std::printf("\n");
    }
    std::printf("\ncases that did not agree (seed/case)\n");
    for (const std::string& feature : classes) {
        for (const auto& pair : pairs) {
            const Counts& c = table[feature][pair];
            if (c.seeds.empty()) continue;
            std::printf("%s %d-%d:", feature.c_str(), pair.first, pair.second);
            for (const std::string& s : c.seeds) std::printf(" %s", s.c_str());
            std::printf("\n");
        }
    }
    return 0;
}
