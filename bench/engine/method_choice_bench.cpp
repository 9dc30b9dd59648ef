// The method of the engine's cold rigid solves, measured: generated bridges of 1 to 6 spans and
// rings and 10 to 139 blocks a ring (200 mm rings, 4 m of fill, one case), each run whole by the
// method-choice build's runner with the dual simplex and with the barrier forced
// (TAVO_ENGINE_METHOD), and by the engine's own choice. Prints per bridge the programme's rows,
// columns and elements (as the method-choice build names them on stderr), columns and elements
// per row, the median processor time (user and system, all threads, of the runner process) of
// each, and whether their factors agree to 1e-9. Usage: method_choice_bench [REPETITIONS
// [SPANSxRINGSxBLOCKS...]] (default 3 repetitions, the median of them, on the bridges below).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/common/bridge_projects.h"
#include "bench/common/runner_lines.h"

namespace fs = std::filesystem;

namespace {

struct Shape {
    int spans, rings, blocks;
};

// The bridges: single rings up to 6 spans, then more rings, around the sizes where the two
// methods cross.
const Shape kShapes[] = {
    {1, 1, 50},  {1, 1, 139}, {3, 1, 139}, {6, 1, 80},  {6, 1, 139}, {1, 2, 60},  {1, 2, 139},
    {2, 2, 100}, {6, 2, 60},  {1, 3, 60},  {1, 3, 100}, {2, 3, 100}, {1, 4, 40},  {1, 4, 100},
    {2, 4, 60},  {1, 6, 20},  {1, 6, 40},  {1, 6, 60},  {1, 6, 100}, {1, 6, 139}, {2, 6, 40},
    {6, 6, 10},  {6, 6, 20},  {3, 6, 40},  {6, 2, 139}, {6, 3, 100}, {3, 3, 139}, {6, 4, 60},
    {2, 6, 100}, {3, 6, 80},  {6, 6, 40},  {1, 6, 120}, {2, 6, 70},  {3, 4, 100},
};

struct Programme {
    long rows = 0, columns = 0, elements = 0;
};

// The first programme the method-choice build named in `path`.
Programme read_programme(const fs::path& path)
{
    std::ifstream in(path);
    Programme p;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string word, rows, columns, elements;
        words >> word;
        if (word != "programme") continue;
        words >> p.rows >> rows >> p.columns >> columns >> p.elements >> elements;
        break;
    }
    return p;
}

struct Timed {
    double median_ms = 0.0;
    double factor = 0.0;
    bool ok = false;
};

Timed time_method(const std::string& runner, const fs::path& project, const char* method,
                  int repetitions, const fs::path& errors)
{
    std::vector<double> cpu;
    Timed t;
    t.ok = true;
    for (int i = 0; i < repetitions; ++i) {
        std::vector<std::string> environment;
        if (method != nullptr) environment.push_back(std::string("TAVO_ENGINE_METHOD=") + method);
        const tavo::bench::RunnerProcess p = tavo::bench::run_runner_process(
            {runner, "--digits", "12", project.string()}, environment, errors.string());
        if (p.lines.exit_code != 0 || p.lines.factors.empty()) {
            t.ok = false;
            return t;
        }
        t.factor = p.lines.factors[0];
        cpu.push_back(p.cpu_ms);
    }
    std::sort(cpu.begin(), cpu.end());
    t.median_ms = cpu[cpu.size() / 2];
    return t;
}

}  // namespace

int main(int argc, char** argv)
{
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    std::vector<Shape> shapes(std::begin(kShapes), std::end(kShapes));
    if (argc > 2) shapes.clear();
    for (int i = 2; i < argc; ++i) {
        Shape s{};
        if (std::sscanf(argv[i], "%dx%dx%d", &s.spans, &s.rings, &s.blocks) == 3)
            shapes.push_back(s);
    }
    const std::string runner = TAVO_METHOD_CHOICE_RUNNER;
    const fs::path folder = fs::temp_directory_path() / "tavo_method_choice_bench";
    fs::create_directories(folder);
    std::printf("median processor ms of %d runs per method; 200 mm rings, 4 m fill, rigid\n",
                repetitions);
    std::printf("%-10s %6s %7s %8s %6s %6s %9s %9s %9s %7s %s\n", "bridge", "rows", "columns",
                "elements", "col/r", "el/r", "dual", "barrier", "choice", "d/b", "factors");
    for (const Shape& s : shapes) {
        tavo::bench::BridgeShape b;
        b.spans = s.spans;
        b.rings = s.rings;
        b.ring_blocks = s.blocks;
        b.fill_depth = 4000;
        b.crushing_strength = 0.0;
        const std::string name = std::to_string(s.spans) + "x" + std::to_string(s.rings) + "x" +
                                 std::to_string(s.blocks);
        const fs::path project = folder / (name + ".tvx");
        std::ofstream(project, std::ios::binary) << tavo::bench::bridge_project(b);
        const fs::path errors = folder / (name + ".err");
        const Timed dual = time_method(runner, project, "dual", repetitions, errors);
        const Programme p = read_programme(errors);
        const Timed barrier = time_method(runner, project, "barrier", repetitions, errors);
        const Timed choice = time_method(runner, project, nullptr, repetitions, errors);
        const double rows = static_cast<double>(std::max(1L, p.rows));
        const bool agree = dual.ok && barrier.ok && choice.ok &&
                           std::fabs(dual.factor - barrier.factor) <= 1e-9 * dual.factor &&
                           std::fabs(dual.factor - choice.factor) <= 1e-9 * dual.factor;
        std::printf("%-10s %6ld %7ld %8ld %6.2f %6.2f %9.0f %9.0f %9.0f %7.2f %s\n", name.c_str(),
                    p.rows, p.columns, p.elements, p.columns / rows, p.elements / rows,
                    dual.median_ms, barrier.median_ms, choice.median_ms,
                    barrier.median_ms > 0.0 ? dual.median_ms / barrier.median_ms : 0.0,
                    agree ? "agree" : "DIFFER");
        std::fflush(stdout);
    }
    return 0;
}
