// Engine measurements on generated semicircular arches under fill and a moving point load:
// 1. a sweep of small arches (8 to 40 voussoirs, rigid and finite-strength, one to four load
//    cases), each analysed through the library's C calls as the program does, next to a plain
//    engine that builds the same programmes and solves each cold with CLP's own settings (but
//    the engine's tolerances), synchronously; the engine's share of the plain time is the figure to
//    watch;
// 2. per arch size, the time of an analysis with and without CLP's scaling, the measurement
//    behind the engine's small-programme threshold;
// 3. one large arch over 20 load cases, every case cold and then each from the previous basis.
// Usage: engine_bench [voussoirs] [cases] [repetitions]   (defaults 300, 20, 3)
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <numbers>
#include <thread>
#include <vector>

#include "engine/analysis.h"
#include "engine/block_centroid.h"
#include "engine/model.h"
#include "engine/programme.h"
#include "engine/tavo_engine.h"

namespace {

using namespace tavo::engine;
using Clock = std::chrono::steady_clock;

// Wall time in ms from the steady clock, which never runs backwards, so differences are never
// negative.
double ms_since(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Processor time of the whole process (every thread), ms: steadier than the wall time on a
// machine that is busy with other work.
double cpu_ms()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    // Seconds and nanoseconds are both turned into ms: 2 s and 500,000,000 ns give 2500 ms. t
    // starts at zero, so the result is 0 if clock_gettime leaves it untouched.
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// An arch as the calls that send it: blocks, their loads and the contacts.
struct ArchShape {
    int voussoirs = 40;
    double radius = 5.0;      // intrados, m
    double thickness = 0.75;  // m
    int cases = 1;
    double crushing_strength = 0.0;  // kN/m2; 0 rigid
};

struct SentBlock {
    // Corners in the order sent to the library. make_arch gives kind 2 to the two springing blocks
    // and kind 1 to each voussoir.
    Point v[4];
    int kind = 1;
    // x and y are offsets from the block's centroid: the self-weight acts at (0, 0) and the fill
    // and point load at the extrados mid-point.
    std::vector<std::array<double, 5>> loads;  // case, x, y, magnitude, kind (angle 90)
};
struct SentContact {
    // a and b are the 1-based block numbers that the senders hand out in the order of `blocks`. e1
    // and e2 are the ends of the joint the two blocks share.
    int a = 0, b = 0;
    Point e1, e2;
};
struct Arch {
    ArchShape shape;
    std::vector<SentBlock> blocks;
    std::vector<SentContact> contacts;
};

// Masonry 20 kN/m3, fill 18 kN/m3 up to 0.5 m over the crown, 1 m wide, friction 0.6; a 50 kN
// point load on the extrados moving from the quarter span to three quarters over the cases.
Arch make_arch(const ArchShape& shape)
{
    const int n = shape.voussoirs, cases = shape.cases;
    const double R = shape.radius, ro = R + shape.thickness, gamma = 20.0, fill = 18.0,
                 top = ro + 0.5;
    Arch arch{shape, {}, {}};
    auto at = [](double r, double a) { return Point{r * std::cos(a), r * std::sin(a)}; };
    // The left springing block is a 1 m deep rectangle from -ro to -R under the left end. It is
    // block number 1.
    arch.blocks.push_back({{{-ro, -1.0}, {-R, -1.0}, {-R, 0.0}, {-ro, 0.0}}, 2, {}});
    // These are the voussoirs the moving load starts and ends on. For 40 voussoirs they are 10 and
    // 30.
    const int first = n / 4, last = 3 * n / 4;
    for (int i = 0; i < n; ++i) {
        // The angles run from pi down to 0, so voussoir i lies left of voussoir i + 1, and each
        // spans pi / n.
        const double a0 = std::numbers::pi * (1.0 - double(i) / n);
        const double a1 = std::numbers::pi * (1.0 - double(i + 1) / n);
        const Point p1 = at(R, a0), p4 = at(R, a1), p3 = at(ro, a1), p2 = at(ro, a0);
        SentBlock b{{p1, p4, p3, p2}, 1, {}};
        const Centroid g = quadrilateral_centroid(p1.x, p1.y, p4.x, p4.y, p3.x, p3.y, p2.x, p2.y);
        const Point top_mid{(p2.x + p3.x) / 2.0 - g.x, (p2.y + p3.y) / 2.0 - g.y};
        // The weight is the annular sector's area times 20 kN/m3 over 1 m width. For R 5, ro 5.75
        // and n 40: (33.0625 - 25) / 2 × pi/40 ≈ 0.3166 m2, so about 6.33 kN.
        const double weight = gamma * (ro * ro - R * R) / 2.0 * (a0 - a1);
        // The fill load is 18 kN/m3 times the extrados edge's horizontal width times the depth
        // from the edge's mid-height up to `top`.
        const double fill_load = fill * std::fabs(p3.x - p2.x) * (top - (p2.y + p3.y) / 2.0);
        for (int c = 1; c <= cases; ++c) {
            b.loads.push_back({double(c), 0.0, 0.0, weight, 1.0});
            b.loads.push_back({double(c), top_mid.x, top_mid.y, fill_load, 1.0});
            // The point load moves linearly with integer division. For 4 cases and 40 voussoirs it
            // sits on voussoirs 10, 16, 23 and 30; a single case keeps it on `first`.
            const int at_block = cases > 1 ? first + (last - first) * (c - 1) / (cases - 1) : first;
            if (at_block == i) b.loads.push_back({double(c), top_mid.x, top_mid.y, 50.0, 2.0});
        }
        arch.blocks.push_back(b);
        // blocks[0] is number 1, so voussoir i is number i + 2 = k. Its joint p2–p1 at angle a0 is
        // shared with block k - 1.
        const int k = static_cast<int>(arch.blocks.size());
        arch.contacts.push_back({k, k - 1, p2, p1});
    }
    // The right springing block gets the last number, n + 2, and its contact closes the n + 1
    // joints at angle 0.
    arch.blocks.push_back({{{R, 0.0}, {ro, 0.0}, {ro, -1.0}, {R, -1.0}}, 2, {}});
    const int k = static_cast<int>(arch.blocks.size());
    arch.contacts.push_back({k, k - 1, {ro, 0.0}, {R, 0.0}});
    return arch;
}

// The in-process model and the C calls use the same values, so their factors can be compared.
constexpr double kFriction = 0.6;
constexpr double kTolerance = 0.001;
constexpr int kIterations = 20;
constexpr double kRelaxation = 0.6;

Model model_of(const Arch& arch)
{
    Model m;
    m.settings.load_case_count = arch.shape.cases;
    m.settings.crushing = arch.shape.crushing_strength > 0.0;
    m.settings.crushing_strength = arch.shape.crushing_strength;
    m.settings.width = 1.0;
    m.settings.tolerance = kTolerance;
    m.settings.max_iterations = kIterations;
    m.settings.relaxation = kRelaxation;
    // The load lists are sized to one per case before any add_load call.
    m.loads.assign(static_cast<std::size_t>(arch.shape.cases), {});
    int number = 0;
    for (const SentBlock& b : arch.blocks) {
        // The numbering matches the one the contacts were built with.
        add_block(m, b.v, 1, b.kind, ++number);
        for (const auto& l : b.loads) add_load(m, int(l[0]), {l[1], l[2]}, 90.0, l[3], int(l[4]));
    }
    for (const SentContact& c : arch.contacts) add_contact(m, c.a, c.b, c.e1, c.e2, kFriction);
    return m;
}

// One analysis through the C calls, polled as a caller would; the load factors by case.
std::vector<double> analyse_through_library(const Arch& arch)
{
    const bool crushing = arch.shape.crushing_strength > 0.0;
    // A finite-strength arch sends its strength and 1 as the second and third arguments; a rigid
    // one sends 1.0 and 2.
    TAVO_open_bridge(arch.shape.cases, crushing ? arch.shape.crushing_strength : 1.0,
                     crushing ? 1 : 2, kTolerance, kIterations, kRelaxation, 0, 0, kFriction,
                     kFriction, 1.0);
    int number = 0;
    for (const SentBlock& b : arch.blocks) {
        TAVO_add_block(b.v[0].x, b.v[0].y, 0, b.v[1].x, b.v[1].y, 0, b.v[2].x, b.v[2].y, 0,
                       b.v[3].x, b.v[3].y, 0, 1, b.kind, ++number);
        for (const auto& l : b.loads) TAVO_add_load(int(l[0]), l[1], l[2], 90.0, l[3], int(l[4]));
    }
    for (const SentContact& c : arch.contacts)
        TAVO_add_contact_by_block_no(c.a, c.b, c.e1.x, c.e1.y, c.e2.x, c.e2.y, kFriction);
    // The loop below waits on TAVO_get_status until `finished` is non-zero, yielding between
    // polls.
    TAVO_solve();
    for (;;) {
        int32_t finished = 0, current = 0, iterations = 0;
        TAVO_get_status(&finished, &current, &iterations);
        if (finished != 0) break;
        std::this_thread::yield();
    }
    std::vector<double> factors;
    // The factors are read before the bridge is closed.
    for (int c = 1; c <= arch.shape.cases; ++c) factors.push_back(TAVO_get_load_factor(c));
    while (TAVO_close_bridge() != 0) std::this_thread::yield();
    return factors;
}

struct Factors : AnalysisSink {
    std::vector<double> factor;
    // Each case starts at kNoSolution, so a case that never finishes keeps it. Cases are 1-based,
    // hence load_case - 1.
    explicit Factors(int cases) : factor(static_cast<std::size_t>(cases), kNoSolution) {}
    void case_started(int) override {}
    void iteration_done(const IterationRecord&) override {}
    void case_finished(const IterationRecord& last, CaseResult r) override
    {
        factor[static_cast<std::size_t>(last.load_case - 1)] = r.load_factor;
    }
};

struct Pivots : Factors {
    int pivots = 0;
    using Factors::Factors;
    // Adds up the count passed with each solve over all cases.
    void solve_measured(int, int n) override { pivots += n; }
};

std::vector<double> analyse_in_process(const Arch& arch, const AnalysisOptions& options)
{
    const Model m = model_of(arch);
    // The stop flag is never set, so run_analysis runs every case to the end before returning.
    std::atomic<bool> stop{false};
    Factors sink(arch.shape.cases);
    run_analysis(m, stop, sink, options);
    return sink.factor;
}

AnalysisOptions plain_options()
{
    AnalysisOptions o;
    o.warm_start = false;
    // Both warm starting and the programme's `plain` setting are changed from the defaults.
    o.programme.plain = true;
    return o;
}

bool same(double a, double b)
{
    // The tolerance is relative, with a floor of 1: for 0.5 the allowance is 1e-6, for 200 it is
    // 2e-4. kNoSolution on both sides counts as the same.
    return std::fabs(a - b) <= 1e-6 * std::max(1.0, std::fabs(a));
}

void small_arch_sweep(int repetitions)
{
    std::vector<Arch> arches;
    // 33 sizes by 4 shapes gives 132 arches in each repetition.
    for (int n = 8; n <= 40; ++n) {
        arches.push_back(make_arch({n, 5.0, 0.75, 1, 0.0}));
        arches.push_back(make_arch({n, 3.0, 0.45, 4, 0.0}));
        arches.push_back(make_arch({n, 2.0, 0.3, 2, 0.0}));
        arches.push_back(make_arch({n, 5.0, 0.6, 1, 5000.0}));
    }
    double best_engine = 1e300, best_plain = 1e300, best_engine_cpu = 1e300, best_plain_cpu = 1e300;
    int mismatches = 0, solved = 0;
    for (int rep = 0; rep < repetitions; ++rep) {
        double engine_ms = 0.0, plain_ms = 0.0, engine_cpu = 0.0, plain_cpu = 0.0;
        // The counts are reset each repetition, so the printed ones come from the last repetition.
        mismatches = 0;
        solved = 0;
        for (const Arch& a : arches) {
            auto t0 = Clock::now();
            double c0 = cpu_ms();
            const std::vector<double> engine = analyse_through_library(a);
            engine_ms += ms_since(t0);
            engine_cpu += cpu_ms() - c0;
            t0 = Clock::now();
            c0 = cpu_ms();
            const std::vector<double> plain = analyse_in_process(a, plain_options());
            plain_ms += ms_since(t0);
            plain_cpu += cpu_ms() - c0;
            for (std::size_t c = 0; c < engine.size(); ++c) {
                // engine and plain hold one factor per case of the same arch, so they have the
                // same length.
                if (!same(engine[c], plain[c])) ++mismatches;
                if (engine[c] != kNoSolution) ++solved;
            }
        }
        // Each best is the minimum of a total over all arches. They are taken independently, so
        // the engine and plain bests may come from different repetitions.
        best_engine = std::min(best_engine, engine_ms);
        best_plain = std::min(best_plain, plain_ms);
        best_engine_cpu = std::min(best_engine_cpu, engine_cpu);
        best_plain_cpu = std::min(best_plain_cpu, plain_cpu);
    }
    std::printf(
        "small arches: %zu analyses (8 to 40 voussoirs; rigid 1, 2 and 4 cases, finite "
        "strength 1 case), %d cases solved, %d factors differ from the plain solve\n",
        arches.size(), solved, mismatches);
    std::printf(
        "  engine through the C calls %.1f ms, plain cold CLP %.1f ms, engine / plain "
        "%.2f (best of %d)\n",
        best_engine, best_plain, best_engine / best_plain, repetitions);
    std::printf("  processor time: engine %.1f ms, plain %.1f ms, engine / plain %.2f\n",
                best_engine_cpu, best_plain_cpu, best_engine_cpu / best_plain_cpu);
}

void scaling_by_size(int repetitions)
{
    std::printf("scaling by size: 4 rigid cases, each from the previous basis, best of %d\n",
                repetitions);
    std::printf("%10s %8s %10s %10s %8s %10s %10s\n", "voussoirs", "rows", "scaled", "unscaled",
                "ratio", "pivots", "pivots");
    std::printf("%10s %8s %10s %10s %8s %10s %10s\n", "", "", "cpu ms", "cpu ms", "", "scaled",
                "unscaled");
    // Every size has 4 rigid cases with default options; only the scaling changes between the two
    // runs.
    for (int n : {8, 16, 24, 40, 60, 80, 120, 160, 240, 320, 480, 640, 960}) {
        const Arch a = make_arch({n, 5.0, 0.75, 4, 0.0});
        double best[2] = {1e300, 1e300};
        int pivots[2] = {0, 0};
        for (int rep = 0; rep < repetitions; ++rep) {
            for (int k = 0; k < 2; ++k) {
                AnalysisOptions o;
                o.programme.scaling =
                    k == 0 ? ProgrammeOptions::Scaling::on : ProgrammeOptions::Scaling::off;
                // The model is built before c0 is read, so only run_analysis is timed, in
                // processor time.
                const Model m = model_of(a);
                std::atomic<bool> stop{false};
                Pivots sink(a.shape.cases);
                const double c0 = cpu_ms();
                run_analysis(m, stop, sink, o);
                best[k] = std::min(best[k], cpu_ms() - c0);
                // This is overwritten each repetition, so the table shows the last repetition's
                // counts.
                pivots[k] = sink.pivots;
            }
        }
        // programme_size is given another model built just for the row count.
        std::printf("%10d %8ld %10.2f %10.2f %8.2f %10d %10d\n", n, programme_size(model_of(a)),
                    best[0], best[1], best[1] / best[0], pivots[0], pivots[1]);
    }
}

// Records each case's wall time from case_started to case_finished, along with its factor and
// solve counts. `start` is one shared field, so it relies on a case starting and finishing before
// the next case starts.
struct Timing : AnalysisSink {
    std::vector<double> ms, factor;
    std::vector<int> pivots;
    Clock::time_point start;
    explicit Timing(int cases) : ms(cases, 0.0), factor(cases, kNoSolution), pivots(cases, 0) {}
    void case_started(int) override { start = Clock::now(); }
    void iteration_done(const IterationRecord&) override {}
    void case_finished(const IterationRecord& last, CaseResult r) override
    {
        const auto i = static_cast<std::size_t>(last.load_case - 1);
        ms[i] = ms_since(start);
        factor[i] = r.load_factor;
    }
    void solve_measured(int load_case, int n) override
    {
        pivots[static_cast<std::size_t>(load_case - 1)] += n;
    }
};

void warm_against_cold(int voussoirs, int cases)
{
    const Model model = model_of(make_arch({voussoirs, 5.0, 0.75, cases, 0.0}));
    std::atomic<bool> stop{false};

    Timing cold(cases), warm(cases);
    const auto t0 = Clock::now();
    AnalysisOptions cold_options;
    cold_options.warm_start = false;
    // The same unset stop flag serves both runs. The second run uses the default options, which
    // this bench reports as warm.
    run_analysis(model, stop, cold, cold_options);
    const auto t1 = Clock::now();
    run_analysis(model, stop, warm, AnalysisOptions{});
    const auto t2 = Clock::now();

    std::printf("arch of %d voussoirs + 2 springing blocks, %d load cases, %ld rows\n", voussoirs,
                cases, programme_size(model));
    std::printf("%4s %14s %14s %10s %10s %8s %8s\n", "case", "factor cold", "factor warm",
                "cold ms", "warm ms", "pivots", "pivots");
    int mismatches = 0;
    for (int c = 0; c < cases; ++c) {
        const double a = cold.factor[c], b = warm.factor[c];
        // The tolerance here is ten times tighter than the one in same().
        if (std::fabs(a - b) > 1e-7 * std::max(1.0, std::fabs(a))) ++mismatches;
        std::printf("%4d %14.6f %14.6f %10.2f %10.2f %8d %8d\n", c + 1, a, b, cold.ms[c],
                    warm.ms[c], cold.pivots[c], warm.pivots[c]);
    }
    // The totals cover each whole run_analysis call, not only the sum of the per-case times.
    const double total_cold = std::chrono::duration<double, std::milli>(t1 - t0).count();
    const double total_warm = std::chrono::duration<double, std::milli>(t2 - t1).count();
    std::printf("total cold %.1f ms, warm %.1f ms, warm / cold %.2f, factor mismatches %d\n",
                total_cold, total_warm, total_warm / total_cold, mismatches);
}

}  // namespace

int main(int argc, char** argv)
{
    // atoi gives 0 for text that is not a number, so a bad argument becomes 8 voussoirs, 1 case or
    // 1 repetition.
    const int voussoirs = argc > 1 ? std::max(8, std::atoi(argv[1])) : 300;
    const int cases = argc > 2 ? std::clamp(std::atoi(argv[2]), 1, kMaxLoadCases) : 20;
    const int repetitions = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    // The three sections run in this order, each printing its own table to stdout.
    small_arch_sweep(repetitions);
    scaling_by_size(repetitions);
    warm_against_cold(voussoirs, cases);
    return 0;
}
