// Runs every example project through the headless runner on both solver roads, code 10 (the
// engine) and code 0 (the internal simplex), and prints per load case the factor on each road
// and each road's time for the whole project (model build, solve of every case, read-out),
// the best of the repetitions. The roads model fill and ends differently: the factors are
// printed side by side for comparison, never checked against each other.
// Usage: roads_bench [repetitions]   (default 3)
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kEngineRoad = 10;
constexpr int kSimplexRoad = 0;

struct RoadRun {
    bool ok = false;
    std::vector<double> factors;  // by case, from 1
    int critical = 0;
    long best_ms = std::numeric_limits<long>::max();
};

// One run of the runner; its stdout lines "case <n> <factor>", "critical <n>", "total_ms <ms>".
bool run_once(int road, const fs::path& project, RoadRun& run)
{
    const std::string command = std::string("'") + TAVO_RUNNER + "' --solver " +
                                std::to_string(road) + " '" + project.string() + "' 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return false;
    std::string text;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) text += buffer;
    const int status = ::pclose(pipe);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;

    std::vector<double> factors;
    long ms = -1;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream in(line);
        std::string word;
        in >> word;
        if (word == "case") {
            int n = 0;
            double factor = 0.0;
            in >> n >> factor;
            factors.push_back(factor);
        } else if (word == "critical") {
            in >> run.critical;
        } else if (word == "total_ms") {
            in >> ms;
        }
    }
    if (factors.empty() || ms < 0) return false;
    run.factors = factors;
    run.best_ms = std::min(run.best_ms, ms);
    run.ok = true;
    return true;
}

RoadRun run_road(int road, const fs::path& project, int repetitions)
{
    RoadRun run;
    for (int i = 0; i < repetitions; ++i) {
        if (!run_once(road, project, run)) {
            run.ok = false;
            break;
        }
    }
    return run;
}

std::string factor_text(const RoadRun& run, std::size_t c)
{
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

    std::printf("%-18s %4s %12s %12s %10s %10s\n", "project", "case", "factor_10", "factor_0",
                "ms_10", "ms_0");
    for (const fs::path& project : projects) {
        const RoadRun engine = run_road(kEngineRoad, project, repetitions);
        const RoadRun simplex = run_road(kSimplexRoad, project, repetitions);
        const std::size_t cases = std::max(engine.factors.size(), simplex.factors.size());
        for (std::size_t c = 0; c < std::max<std::size_t>(cases, 1); ++c) {
            std::printf("%-18s %4zu %12s %12s %10s %10s\n", project.filename().c_str(), c + 1,
                        factor_text(engine, c).c_str(), factor_text(simplex, c).c_str(),
                        time_text(engine).c_str(), time_text(simplex).c_str());
        }
        std::printf("%-18s critical: road 10 case %d, road 0 case %d\n",
                    project.filename().c_str(), engine.critical, simplex.critical);
    }
    std::printf("times: best of %d runs of the whole project per road, in ms\n", repetitions);
    return 0;
}
