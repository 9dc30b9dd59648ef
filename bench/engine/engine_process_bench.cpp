// The engine road against a plain solve of the same programmes: three small rigid arches, a
// 40-solve bisection of an arch's ring thickness (the thinnest ring that stands under its own
// weight: about half the rings tried do not), the largest bridge the editor allows with thick fill
// (6 spans of 6 rings of 200 mm and 139 blocks, 4 m of fill), and two crushing analyses of 6-span,
// 6-ring bridges (also timed with every proof by the dual simplex). The plain solve is the
// bench's own build of the engine (plain_reference: a runner linked with it, as the shipped runner
// is with the shipped engine, and the library beside it): each case cold by CLP's dual simplex
// with CLP's own settings but the engine's tolerances, nothing else.
//
// Whole processes: each runner is started directly (no shell) and its own processor time (user
// and system, all its threads) comes from wait4. In process (small arches and bisection only):
// this bench drives the runner's analysis code as the runner does (working copy, project read,
// block model, the model handed to the engine library, status, factors read back), with the
// engine libraries loaded side by side from the runners' folders, and times only the solve: from
// TAVO_solve until the library reports the solve ended, wall and processor time of the process
// (the bench runs nothing else meanwhile). In-process solves follow each other in one process, so
// CLP and the allocator are warm; the factors must equal the runner's (1e-9).
//
// Runs are paired: each project runs on every runner in turn, then in process on every library
// in turn (five times over, in process), repetition after repetition. Per project the least time
// of the repetitions is taken (the least is the run the machine's load disturbed least), and the
// set's figure is the sum of those. A ratio to plain is the median of the repetitions' own
// ratios (each repetition's sum over the projects against plain's sum of the same repetition),
// their range beside it (the spread). "differ": factors of a runner that differ from plain's by
// more than 1e-7. Usage: engine_process_bench [--small | --strengths [--without-plain]
//   [--in-process] [--strength S]...] [REPETITIONS] [BEFORE_RUNNER]
//   (default 3; --small: the small arches and the bisection only; --strengths: only the largest
//   bridge at 5, 15 and 30 N/mm2 (or at each --strength S given), each runner's median of
//   REPETITIONS (default 5), without the plain reference on request, each run the solve in this
//   process with --in-process (no runner's wall limit); BEFORE_RUNNER: another build's
//   analyse_project, timed beside this one's, with the engine library beside it in process)
#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "analysis/analysis_neighbours.h"
#include "analysis/run_analysis_step.h"
#include "analysis/session.h"
#include "bench/common/bridge_projects.h"
#include "bench/common/runner_lines.h"
#include "platform/host.h"
#include "project/working_copy.h"
#include "solvers/engine_driver.h"
#include "solvers/engine_library.h"
#include "solvers/engine_road.h"
#include "tools/tool_support.h"

namespace {

namespace fs = std::filesystem;
using namespace tavo;

struct Runner {
    std::string name;
    std::string path;                      // analyse_project
    std::vector<std::string> environment;  // NAME=value
};

double process_cpu_ms()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// An engine library whose solve is timed: TAVO_solve waits until the library reports the solve
// ended (a small programme is solved inside the call, a larger one on the library's thread);
// every other call is passed on.
class TimedEngine final : public EngineLibrary {
public:
    explicit TimedEngine(const std::string& folder) : library_(folder) {}

    double wall_ms = 0.0;  // of the last solve
    double cpu_ms = 0.0;
    int threaded = 0;  // solves that ran on the library's thread

    std::string bound_from() { return library_.bound_from(); }
    bool available() override { return library_.available(); }

    std::int32_t TAVO_solve() override
    {
        const double c0 = process_cpu_ms();
        const auto w0 = std::chrono::steady_clock::now();
        const std::int32_t answer = library_.TAVO_solve();
        bool waited = false;
        for (std::int32_t finished = 0;;) {
            library_.TAVO_get_status(&finished, nullptr, nullptr);
            if (finished != 0) break;
            waited = true;
            // Every 0.1 ms while a solve may still be short, then every 10 ms: the waits of a
            // solve of minutes would otherwise add seconds of this process's own time to it.
            const bool short_so_far = std::chrono::steady_clock::now() - w0 <
                                      std::chrono::milliseconds(50);
            std::this_thread::sleep_for(short_so_far ? std::chrono::microseconds(100)
                                                     : std::chrono::microseconds(10000));
        }
        wall_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - w0)
                      .count();
        cpu_ms = process_cpu_ms() - c0;
        if (waited) ++threaded;
        return answer;
    }

    std::int32_t TAVO_close_bridge() override { return library_.TAVO_close_bridge(); }
    std::int32_t TAVO_open_bridge(std::int32_t a, double b, std::int32_t c, double d,
                                  std::int32_t e, double f, std::int32_t g, std::int32_t h,
                                  double i, double j, double k) override
    {
        return library_.TAVO_open_bridge(a, b, c, d, e, f, g, h, i, j, k);
    }
    std::int32_t TAVO_add_block(double x1, double y1, double i1, double x2, double y2, double i2,
                                double x3, double y3, double i3, double x4, double y4, double i4,
                                std::int32_t ring, std::int32_t kind, std::int32_t number) override
    {
        return library_.TAVO_add_block(x1, y1, i1, x2, y2, i2, x3, y3, i3, x4, y4, i4, ring, kind,
                                       number);
    }
    std::int32_t TAVO_add_load(std::int32_t c, double x, double y, double a, double m,
                               std::int32_t kind) override
    {
        return library_.TAVO_add_load(c, x, y, a, m, kind);
    }
    std::int32_t TAVO_add_bar_element(double x1, double y1, std::int32_t e1, double x2, double y2,
                                      std::int32_t e2, double c1, double c2) override
    {
        return library_.TAVO_add_bar_element(x1, y1, e1, x2, y2, e2, c1, c2);
    }
    std::int32_t TAVO_add_bar_element_by_block_nos(double x1, double y1, std::int32_t b1, double x2,
                                                   double y2, std::int32_t b2, double c1,
                                                   double c2) override
    {
        return library_.TAVO_add_bar_element_by_block_nos(x1, y1, b1, x2, y2, b2, c1, c2);
    }
    std::int32_t TAVO_add_contact_by_block_no(std::int32_t a, std::int32_t b, double xa, double ya,
                                              double xb, double yb, double friction) override
    {
        return library_.TAVO_add_contact_by_block_no(a, b, xa, ya, xb, yb, friction);
    }
    std::int32_t TAVO_add_constraint_by_block_no(std::int32_t a, std::int32_t b,
                                                 std::int32_t code) override
    {
        return library_.TAVO_add_constraint_by_block_no(a, b, code);
    }
    std::int32_t TAVO_search_for_contacts() override { return library_.TAVO_search_for_contacts(); }
    std::int32_t TAVO_get_status(std::int32_t* f, std::int32_t* c, std::int32_t* i) override
    {
        return library_.TAVO_get_status(f, c, i);
    }
    std::int32_t TAVO_kill_analysis() override { return library_.TAVO_kill_analysis(); }
    double TAVO_get_load_factor(std::int32_t c) override
    {
        return library_.TAVO_get_load_factor(c);
    }
    std::int32_t TAVO_get_case_state(std::int32_t c) override
    {
        return library_.TAVO_get_case_state(c);
    }
    std::int32_t TAVO_get_analysis_details(std::int32_t* i, std::int32_t* c, double* f,
                                           std::int32_t* s) override
    {
        return library_.TAVO_get_analysis_details(i, c, f, s);
    }
    double TAVO_get_max_block_displacement(std::int32_t c) override
    {
        return library_.TAVO_get_max_block_displacement(c);
    }
    std::int32_t TAVO_get_displaced_block(std::int32_t c, std::int32_t b, double s, double* x1,
                                          double* y1, double* x2, double* y2, double* x3,
                                          double* y3, double* x4, double* y4) override
    {
        return library_.TAVO_get_displaced_block(c, b, s, x1, y1, x2, y2, x3, y3, x4, y4);
    }
    std::int32_t TAVO_get_contact_details_by_contact_no(std::int32_t c, std::int32_t n, double s,
                                                        double* u, double* l, double* f, double* p,
                                                        std::int32_t* st, double* a1x, double* a1y,
                                                        double* a2x, double* a2y, double* b1x,
                                                        double* b1y, double* b2x,
                                                        double* b2y) override
    {
        return library_.TAVO_get_contact_details_by_contact_no(c, n, s, u, l, f, p, st, a1x, a1y,
                                                               a2x, a2y, b1x, b1y, b2x, b2y);
    }
    std::int32_t TAVO_get_displaced_load(std::int32_t c, std::int32_t l, double s, std::int32_t* b,
                                         double* x, double* y) override
    {
        return library_.TAVO_get_displaced_load(c, l, s, b, x, y);
    }
    std::int32_t TAVO_get_bar_element_status(std::int32_t c, std::int32_t e, std::int32_t* s,
                                             std::int32_t* b) override
    {
        return library_.TAVO_get_bar_element_status(c, e, s, b);
    }

private:
    DynamicEngineLibrary library_;
};

// The runner's hosts without output: every question gets its cautious answer.
class QuietMessages final : public MessageHost {
public:
    MessageAnswer show_message(const std::string&, MessageIcon, MessageButtons buttons,
                               const std::string&) override
    {
        switch (buttons) {
            case MessageButtons::yes_no:
            case MessageButtons::yes_no_cancel:
                return MessageAnswer::no;
            case MessageButtons::abort_retry_ignore:
                return MessageAnswer::abort;
            case MessageButtons::retry_cancel:
                return MessageAnswer::cancel;
            default:
                return MessageAnswer::ok;
        }
    }
};

class QuietWindow final : public MainWindowServices {
public:
    void VisProps2() override {}
    void set_status_text(const std::string&) override {}
    void clear_picture() override {}
    bool save_picture(const std::string&) override { return false; }
    void beep() override {}
    void end_program() override {}
};

class QuietEngineHosts final : public EngineExitHost, public EngineTimerHost {
public:
    bool project_dirty() const override { return false; }
    std::int16_t prompt_to_save() override { return kSavePromptNo; }
    void change_directory(const std::string&) override {}
    void note_down_temp_dir() override {}
    void end_program() override {}
    void set_mouse_pointers(std::int16_t) override {}
    void set_poll_interval(std::int32_t) override {}
};

class NoPlotter final : public PlotterServices {
public:
    void plot_bridge(AnalysisSession&, const HostServices&, std::int16_t&, double&) override {}
};

class NoFormulation final : public FormulationServices {
public:
    void formulate_lp(AnalysisSession&, const HostServices&) override {}
};

// One analysis of `project` on `engine` as the runner makes it without pictures: the factors it
// would print (-99999 for none); empty when the project could not be analysed.
std::vector<double> analyse_in_process(const fs::path& project, TimedEngine& engine)
{
    tools::ScratchFolder scratch("engine_process_bench");
    fs::path base = project;
    base.replace_extension();
    if (!make_working_copy(base, fs::path(scratch.folder()) / "temp")) return {};

    AnalysisSession session;
    session.run_folders.working_folder = scratch.folder();
    session.run_folders.working_stem = "temp";
    session.model_file_location.model_file_folder = scratch.folder();
    session.model_file_location.model_file_stem = "temp";
    session.saved_project_location.saved_project_name = project.stem().string();
    session.saved_project_location.saved_project_folder = (project.parent_path() / "").string();
    session.solver_code = kSolverEngine;

    QuietMessages messages;
    QuietWindow window;
    NullEventPump events;
    HostServices hosts;
    hosts.messages = &messages;
    hosts.status = &window;
    hosts.events = &events;
    hosts.main_window = &window;
    QuietEngineHosts engine_hosts;
    EngineRoadSolvers solvers(engine, engine_hosts, engine_hosts);
    DefaultModelSteps model;
    NoFormulation formulation;
    NoPlotter plotter;
    AnalysisNeighbours neighbours{&model, &formulation, &solvers, &plotter, &window};

    engine.wall_ms = engine.cpu_ms = 0.0;
    std::int16_t mode = kModeLoadModel;  // reads the project, builds the model, hands it over
    run_analysis_step(session, hosts, neighbours, mode);
    if (session.engine_transfer_state.engine_unavailable || session.model_invalid) return {};
    mode = kModeAssemble;  // the solve (timed)
    run_analysis_step(session, hosts, neighbours, mode);
    if (session.engine_transfer_state.engine_unavailable || session.model_invalid) return {};

    std::int32_t finished_case = 0;
    engine.TAVO_get_status(&finished_case, nullptr, nullptr);
    std::vector<double> factors;
    const std::int16_t case_count = session.analysis_load_cases.load_case_count;
    for (std::int16_t c = 1; c <= case_count; ++c) {
        session.current_load_case = c;
        if (c == finished_case) {
            mode = kModeReadSolution;
            run_analysis_step(session, hosts, neighbours, mode);
        } else {
            solvers.show_engine_load_factor(session, hosts, session.current_load_case);
        }
        factors.push_back(session.analysis_result.load_factor + 0.0);
    }
    engine.TAVO_close_bridge();
    return factors;
}

// A time per project and repetition; the set's figures are sums over the projects.
struct Samples {
    std::vector<std::vector<double>> by_project;  // [project][repetition]

    explicit Samples(std::size_t projects = 0) : by_project(projects) {}
    void add(std::size_t project, double value) { by_project[project].push_back(value); }
    // The sum over the projects of each one's least repetition.
    double least() const
    {
        double sum = 0.0;
        for (const auto& p : by_project) sum += *std::min_element(p.begin(), p.end());
        return sum;
    }
    double repetition(std::size_t k) const
    {
        double sum = 0.0;
        for (const auto& p : by_project) sum += p[k];
        return sum;
    }
    std::size_t repetitions() const { return by_project.empty() ? 0 : by_project[0].size(); }
};

// "0.80 (0.78-0.83)": the median of the repetitions' ratios and their range.
std::string ratio_text(const Samples& s, const Samples& plain)
{
    char text[64];
    std::vector<double> ratios;
    for (std::size_t k = 0; k < s.repetitions(); ++k)
        ratios.push_back(s.repetition(k) / plain.repetition(k));
    if (ratios.empty()) return "-";
    std::sort(ratios.begin(), ratios.end());
    const std::size_t n = ratios.size();
    const double median = n % 2 == 1 ? ratios[n / 2] : 0.5 * (ratios[n / 2 - 1] + ratios[n / 2]);
    if (n > 1) {
        std::snprintf(text, sizeof text, "%.2f (%.2f-%.2f)", median, ratios.front(), ratios.back());
    } else {
        std::snprintf(text, sizeof text, "%.2f", median);
    }
    return text;
}

struct Figures {
    Samples wall, cpu;              // whole processes
    Samples solve_wall, solve_cpu;  // in process
    int mismatches = 0;             // factors that differ from plain's (whole process)
};

tavo::bench::RunnerProcess run(const Runner& r, const fs::path& project)
{
    std::vector<std::string> args{r.path, "--solver", "10", "--digits", "10", project.string()};
    return tavo::bench::run_runner_process(args, r.environment);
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

bool same(const std::vector<double>& a, const std::vector<double>& b, double tolerance)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::fabs(a[i] - b[i]) > tolerance * std::max(1.0, std::fabs(b[i]))) return false;
    }
    return true;
}

// In-process analyses of a project on each library per repetition, in turn (the least counts):
// they cost a few milliseconds, and a solve of one or two milliseconds is easily disturbed.
constexpr int kInProcessRuns = 5;
constexpr double kNever = std::numeric_limits<double>::infinity();

// Runs every project on every runner in turn and, when `libraries` are given (one per runner),
// in process on every library in turn (kInProcessRuns times), `repetitions` times, and prints
// the set's lines.
void time_set(const char* title, const std::vector<fs::path>& projects,
              const std::vector<Runner>& runners, std::vector<TimedEngine*> libraries,
              int repetitions)
{
    const bool in_process = !libraries.empty();
    std::vector<Figures> figures(runners.size());
    for (Figures& f : figures) {
        f.wall = f.cpu = f.solve_wall = f.solve_cpu = Samples(projects.size());
    }
    int in_process_solves = 0, in_process_mismatches = 0;
    for (int k = 0; k < repetitions; ++k) {
        for (std::size_t p = 0; p < projects.size(); ++p) {
            std::vector<std::vector<double>> factors;
            for (std::size_t r = 0; r < runners.size(); ++r) {
                const tavo::bench::RunnerProcess run_ = run(runners[r], projects[p]);
                figures[r].wall.add(p, run_.wall_ms);
                figures[r].cpu.add(p, run_.cpu_ms);
                factors.push_back(run_.lines.factors);
                if (run_.lines.exit_code != 0 || run_.lines.factors.empty()) {
                    std::fprintf(stderr, "engine_process_bench: %s failed on %s\n",
                                 runners[r].name.c_str(), projects[p].c_str());
                }
                if (r > 0 && !same(factors[r], factors[0], 1e-7)) ++figures[r].mismatches;
            }
            std::vector<double> wall(libraries.size(), kNever), cpu(libraries.size(), kNever);
            for (int i = 0; in_process && i < kInProcessRuns; ++i) {
                for (std::size_t r = 0; r < libraries.size(); ++r) {
                    const std::vector<double> inside =
                        analyse_in_process(projects[p], *libraries[r]);
                    wall[r] = std::min(wall[r], libraries[r]->wall_ms);
                    cpu[r] = std::min(cpu[r], libraries[r]->cpu_ms);
                    ++in_process_solves;
                    // The runner prints ten significant digits.
                    if (factors[r].empty() || !same(inside, factors[r], 1e-9))
                        ++in_process_mismatches;
                }
            }
            for (std::size_t r = 0; r < libraries.size(); ++r) {
                figures[r].solve_wall.add(p, wall[r]);
                figures[r].solve_cpu.add(p, cpu[r]);
            }
        }
    }
    std::printf(
        "%s: %zu projects x %d, ms: least of the repetitions per project; ratios: median "
        "of the repetitions (range)\n",
        title, projects.size(), repetitions);
    std::printf("  %-8s %9s %9s %17s %17s %9s %9s %17s %6s\n", "runner", "wall ms", "cpu ms",
                "wall/pl", "cpu/pl", "solve ms", "solve cpu", "solve cpu/pl", "differ");
    for (std::size_t r = 0; r < runners.size(); ++r) {
        const Figures& f = figures[r];
        char solve[3][32] = {"-", "-", "-"};
        if (in_process) {
            std::snprintf(solve[0], sizeof solve[0], "%.1f", f.solve_wall.least());
            std::snprintf(solve[1], sizeof solve[1], "%.1f", f.solve_cpu.least());
            std::snprintf(solve[2], sizeof solve[2], "%s",
                          ratio_text(f.solve_cpu, figures[0].solve_cpu).c_str());
        }
        std::printf("  %-8s %9.0f %9.0f %17s %17s %9s %9s %17s %6d\n", runners[r].name.c_str(),
                    f.wall.least(), f.cpu.least(), ratio_text(f.wall, figures[0].wall).c_str(),
                    ratio_text(f.cpu, figures[0].cpu).c_str(), solve[0], solve[1], solve[2],
                    f.mismatches);
    }
    if (in_process) {
        int threaded = 0;
        for (TimedEngine* l : libraries) threaded += std::exchange(l->threaded, 0);
        std::printf("  in process: %d analyses, %d with factors other than the runner's%s\n",
                    in_process_solves, in_process_mismatches,
                    threaded > 0 ? ", some solved on the library's thread" : "");
    }
    std::fflush(stdout);
}

// The median of `values` (sorted in place); 0 for none.
double median(std::vector<double>& values)
{
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// The machine's load average over the last minute, as /proc/loadavg gives it; -1 when unread.
double load_average()
{
    double load = -1.0;
    std::ifstream("/proc/loadavg") >> load;
    return load;
}

// Finite strength on the largest bridge the editor allows (6 spans of 6 rings of 200 mm and 139
// blocks, 4 m of fill) at each of `strengths` (N/mm2): every runner in turn, `repetitions` times
// (the order of the runners reversed every other repetition, so that neither always runs first),
// each run printed as it ends with the machine's load beside it, then the median of each runner's
// processor and wall times per strength, its factor, "differ": a factor more than 1e-7 from the
// engine's (the iterations' tolerance), and with a runner named "before" each runner's processor
// time against its own: the median of the repetitions' ratios (each repetition's runs follow each
// other, so a ratio compares runs under one load) and their range. With `libraries` (one per
// runner) each run is that library's solve in this process, timed from the solve's start to its
// end, in place of the whole runner, whose own wall limit then does not apply. A run that ends
// without a factor (the runner's wall limit, a failure) is marked "cut" and left out of the medians.
void time_strengths(const fs::path& folder, const std::vector<Runner>& runners,
                    const std::vector<TimedEngine*>& libraries,
                    const std::vector<double>& strengths, int repetitions)
{
    const bool in_process = !libraries.empty();
    std::printf("largest bridge, 6 x 6 x 139, 4 m fill, finite strength: median of %d, ms%s\n",
                repetitions, in_process ? ", the solve in process" : ", whole runners");
    std::size_t before = runners.size();
    for (std::size_t r = 0; r < runners.size(); ++r)
        if (runners[r].name == "before") before = r;
    for (const double strength : strengths) {
        tavo::bench::BridgeShape shape;
        shape.ring_blocks = 139;
        shape.fill_depth = 4000;
        shape.crushing_strength = strength;
        const fs::path project = write(
            folder, "largest_" + std::to_string(static_cast<int>(strength * 1000)) + ".tvx",
            tavo::bench::bridge_project(shape));
        const double load_start = load_average();
        std::vector<std::vector<double>> cpu(runners.size()), wall(runners.size());
        std::vector<std::vector<double>> factors(runners.size());
        std::vector<std::string> ratio(runners.size(), "-");
        std::vector<std::vector<double>> ratios(runners.size());
        for (int k = 0; k < repetitions; ++k) {
            std::vector<double> rep_cpu(runners.size(), kNever);
            for (std::size_t i = 0; i < runners.size(); ++i) {
                const std::size_t r = k % 2 == 0 ? i : runners.size() - 1 - i;
                const double load_before = load_average();
                double run_cpu = 0.0, run_wall = 0.0;
                std::vector<double> run_factors;
                if (in_process) {
                    run_factors = analyse_in_process(project, *libraries[r]);
                    run_cpu = libraries[r]->cpu_ms;
                    run_wall = libraries[r]->wall_ms;
                } else {
                    const tavo::bench::RunnerProcess one = run(runners[r], project);
                    run_cpu = one.cpu_ms;
                    run_wall = one.wall_ms;
                    if (one.lines.exit_code == 0) run_factors = one.lines.factors;
                }
                const bool cut = run_factors.empty();
                std::printf("    %g N/mm2 repetition %d %-8s cpu %8.1f s wall %8.1f s %16.10g%s"
                            "  load %.1f -> %.1f\n",
                            strength, k + 1, runners[r].name.c_str(), run_cpu / 1e3,
                            run_wall / 1e3, cut ? kNever : run_factors[0], cut ? " cut" : "",
                            load_before, load_average());
                std::fflush(stdout);
                if (cut) continue;
                cpu[r].push_back(run_cpu);
                wall[r].push_back(run_wall);
                factors[r] = run_factors;
                rep_cpu[r] = run_cpu;
            }
            for (std::size_t r = 0; r < runners.size() && before < runners.size(); ++r) {
                if (r != before && rep_cpu[r] < kNever && rep_cpu[before] < kNever)
                    ratios[r].push_back(rep_cpu[r] / rep_cpu[before]);
            }
        }
        std::size_t engine = 0;
        while (engine + 1 < runners.size() && runners[engine].name != "engine") ++engine;
        // The paired ratios first: median() sorts its values in place.
        for (std::size_t r = 0; r < runners.size(); ++r) {
            if (ratios[r].empty()) continue;
            char text[64];
            const double middle = median(ratios[r]);
            std::snprintf(text, sizeof text, "%.2f (%.2f-%.2f)", middle, ratios[r].front(),
                          ratios[r].back());
            ratio[r] = text;
        }
        std::printf("  %-8s %8s %10s %10s %5s %16s %6s %22s\n", "runner", "N/mm2", "cpu ms",
                    "wall ms", "runs", "factor", "differ", "cpu / before");
        for (std::size_t r = 0; r < runners.size(); ++r) {
            const double factor = factors[r].empty() ? kNever : factors[r][0];
            const std::size_t runs = cpu[r].size();
            std::printf("  %-8s %8g %10.0f %10.0f %5zu %16.10g %6s %22s\n",
                        runners[r].name.c_str(), strength, median(cpu[r]), median(wall[r]), runs,
                        factor, same(factors[r], factors[engine], 1e-7) ? "" : "yes",
                        ratio[r].c_str());
        }
        std::printf("  load average %.1f at the start, %.1f at the end\n", load_start,
                    load_average());
        std::fflush(stdout);
    }
}

// The libraries of two runners must not share code: each dlopen'd from its own folder with
// RTLD_LOCAL, they load side by side although they carry the same file name.
bool loaded_side_by_side(std::vector<TimedEngine*> libraries)
{
    std::vector<void*> solves;
    for (TimedEngine* l : libraries) {
        if (!l->available()) {
            std::fprintf(stderr, "engine library not loaded\n");
            return false;
        }
        void* handle = ::dlopen(l->bound_from().c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
        if (handle == nullptr) return false;
        void* solve = ::dlsym(handle, "TAVO_solve");
        ::dlclose(handle);
        if (solve == nullptr || std::find(solves.begin(), solves.end(), solve) != solves.end()) {
            std::fprintf(stderr, "%s is not loaded apart from the others\n",
                         l->bound_from().c_str());
            return false;
        }
        solves.push_back(solve);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    const auto small_flag = std::find(args.begin(), args.end(), "--small");
    const bool small_only = small_flag != args.end();
    if (small_only) args.erase(small_flag);
    const auto strengths_flag = std::find(args.begin(), args.end(), "--strengths");
    const bool strengths_only = strengths_flag != args.end();
    if (strengths_only) args.erase(strengths_flag);
    const auto plain_flag = std::find(args.begin(), args.end(), "--without-plain");
    const bool without_plain = plain_flag != args.end();
    if (without_plain) args.erase(plain_flag);
    const auto in_process_flag = std::find(args.begin(), args.end(), "--in-process");
    const bool strengths_in_process = in_process_flag != args.end();
    if (strengths_in_process) args.erase(in_process_flag);
    // --strength S (repeated): the strengths timed, in place of 5, 15 and 30 N/mm2.
    std::vector<double> strengths;
    for (auto a = std::find(args.begin(), args.end(), "--strength"); a != args.end();
         a = std::find(args.begin(), args.end(), "--strength")) {
        if (a + 1 == args.end()) {
            std::fprintf(stderr, "engine_process_bench: --strength needs a value in N/mm2\n");
            return 1;
        }
        strengths.push_back(std::atof((a + 1)->c_str()));
        if (!(strengths.back() > 0.0)) {
            std::fprintf(stderr, "engine_process_bench: --strength %s is not a strength\n",
                         (a + 1)->c_str());
            return 1;
        }
        args.erase(a, a + 2);
    }
    if (strengths.empty()) strengths = {5.0, 15.0, 30.0};
    const int repetitions =
        !args.empty() ? std::max(1, std::atoi(args[0].c_str())) : (strengths_only ? 5 : 3);
    const std::string runner = TAVO_RUNNER;
    std::vector<Runner> runners{{"plain", TAVO_PLAIN_RUNNER, {}}, {"engine", runner, {}}};
    if (args.size() > 1) runners.push_back({"before", args[1], {}});
    std::vector<std::unique_ptr<TimedEngine>> owned;
    std::vector<TimedEngine*> libraries;
    for (const Runner& r : runners) {
        owned.push_back(std::make_unique<TimedEngine>(fs::path(r.path).parent_path().string()));
        libraries.push_back(owned.back().get());
    }
    if (!loaded_side_by_side(libraries)) return 1;

    char pattern[] = "/tmp/engine_process_bench_XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return 1;
    const fs::path folder = pattern;
    if (strengths_only) {
        std::vector<Runner> timed = runners;
        std::vector<TimedEngine*> timed_libraries = libraries;
        // Without the plain reference, whose cold solve of every iteration takes many minutes.
        if (without_plain) {
            timed.erase(timed.begin());
            timed_libraries.erase(timed_libraries.begin());
        }
        if (!strengths_in_process) timed_libraries.clear();
        time_strengths(folder, timed, timed_libraries, strengths, repetitions);
        std::error_code ec;
        fs::remove_all(folder, ec);
        return 0;
    }

    const std::vector<fs::path> arches{
        write(folder, "arch_5m.tvx", arch_project(5000, 1250, 40, 215)),
        write(folder, "arch_8m.tvx", arch_project(8000, 2000, 30, 300)),
        write(folder, "arch_12m.tvx", arch_project(12000, 3000, 60, 450)),
    };
    time_set("small rigid arches", arches, runners, libraries, repetitions);

    // The thinnest ring of a 10 m arch that stands under its own weight, by 40 halvings between
    // 10 and 400 mm on this build's engine; every ring tried is timed.
    std::vector<fs::path> rings;
    double thin = 10.0, thick = 400.0;
    for (int step = 0; step < 40; ++step) {
        const double t = 0.5 * (thin + thick);
        rings.push_back(write(folder, "ring_" + std::to_string(step) + ".tvx",
                              arch_project(10000, 2500, 40, t)));
        const tavo::bench::RunnerLines lines = run(runners[1], rings.back()).lines;
        const bool stands =
            !lines.factors.empty() && lines.factors[0] >= 0.0 && lines.factors[0] < 999999.0;
        (stands ? thick : thin) = t;
    }
    std::printf("bisection: thinnest ring that stands %.3f mm\n", thick);
    time_set("ring bisection", rings, runners, libraries, repetitions);
    if (small_only) {
        std::error_code ec;
        fs::remove_all(folder, ec);
        return 0;
    }

    tavo::bench::BridgeShape largest;
    largest.ring_blocks = 139;
    largest.fill_depth = 4000;
    largest.crushing_strength = 0.0;
    const std::vector<fs::path> big{
        write(folder, "largest.tvx", tavo::bench::bridge_project(largest))};
    time_set("largest bridge, 6 x 6 x 139, 4 m fill, rigid", big, runners, {}, 1);

    // Crushing analyses of 8,316 and 15,156 rows, where the proofs that the dead loads stand run
    // the barrier; "dual" is this build with every proof by the dual simplex, as before.
    std::vector<Runner> crushing = runners;
    crushing.insert(crushing.begin() + 2,
                    {"dual", TAVO_METHOD_CHOICE_RUNNER, {"TAVO_ENGINE_METHOD=dual"}});
    std::vector<fs::path> crushed;
    for (const int blocks : {10, 20}) {
        tavo::bench::BridgeShape shape;
        shape.ring_blocks = blocks;
        shape.fill_depth = 4000;
        shape.crushing_strength = 15.0;
        crushed.push_back(write(folder, "crushing_" + std::to_string(blocks) + ".tvx",
                                tavo::bench::bridge_project(shape)));
    }
    time_set("6 x 6 x 10 and 6 x 6 x 20, 4 m fill, 15 N/mm2", crushed, crushing, {}, 1);

    std::error_code ec;
    fs::remove_all(folder, ec);
    return 0;
}
