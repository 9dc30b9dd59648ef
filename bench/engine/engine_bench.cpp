// Solves a generated semicircular arch of a few hundred voussoirs under fill and a point load
// moving over 20 load cases, once with every case started cold and once with each case started
// from the previous case's basis, and prints per case the load factors, times and pivots.
// Usage: engine_bench [voussoirs] [cases]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "engine/analysis.h"
#include "engine/block_centroid.h"
#include "engine/model.h"

namespace {

using namespace tavo::engine;
using Clock = std::chrono::steady_clock;

// Intrados radius 5 m, ring 0.75 m, masonry 20 kN/m3, fill 18 kN/m3 up to 0.5 m over the crown,
// 1 m wide; a 50 kN point load on the extrados, moving from the quarter span to three quarters.
Model make_arch(int voussoirs, int cases)
{
    const double R = 5.0, t = 0.75, ro = R + t, gamma = 20.0, fill = 18.0, top = ro + 0.5;
    Model m;
    m.settings.load_case_count = cases;
    m.settings.crushing = false;
    m.loads.assign(static_cast<std::size_t>(cases), {});
    auto at = [](double r, double a) { return Point{r * std::cos(a), r * std::sin(a)}; };
    const Point left[4] = {{-ro, -1.0}, {-R, -1.0}, {-R, 0.0}, {-ro, 0.0}};
    add_block(m, left, 1, 2, 1);
    const int first = voussoirs / 4, last = 3 * voussoirs / 4;
    for (int i = 0; i < voussoirs; ++i) {
        const double a0 = std::numbers::pi * (1.0 - double(i) / voussoirs);
        const double a1 = std::numbers::pi * (1.0 - double(i + 1) / voussoirs);
        const Point p1 = at(R, a0), p4 = at(R, a1), p3 = at(ro, a1), p2 = at(ro, a0);
        const Point v[4] = {p1, p4, p3, p2};
        const int n = static_cast<int>(m.blocks.size()) + 1;
        add_block(m, v, 1, 1, n);
        const Centroid g = quadrilateral_centroid(p1.x, p1.y, p4.x, p4.y, p3.x, p3.y, p2.x, p2.y);
        const Point top_mid{(p2.x + p3.x) / 2.0 - g.x, (p2.y + p3.y) / 2.0 - g.y};
        const double weight = gamma * (ro * ro - R * R) / 2.0 * (a0 - a1);
        const double fill_load = fill * std::fabs(p3.x - p2.x) * (top - (p2.y + p3.y) / 2.0);
        for (int c = 1; c <= cases; ++c) {
            add_load(m, c, {0.0, 0.0}, 90.0, weight, 1);
            add_load(m, c, top_mid, 90.0, fill_load, 1);
            const int at_block = cases > 1 ? first + (last - first) * (c - 1) / (cases - 1) : first;
            if (at_block == i) add_load(m, c, top_mid, 90.0, 50.0, 2);
        }
        add_contact(m, n, n - 1, p2, p1, 0.6);
    }
    const Point right[4] = {{R, 0.0}, {ro, 0.0}, {ro, -1.0}, {R, -1.0}};
    const int n = static_cast<int>(m.blocks.size()) + 1;
    add_block(m, right, 1, 2, n);
    add_contact(m, n, n - 1, {ro, 0.0}, {R, 0.0}, 0.6);
    return m;
}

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
        ms[i] = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        factor[i] = r.load_factor;
    }
    void solve_measured(int load_case, int n) override
    {
        pivots[static_cast<std::size_t>(load_case - 1)] += n;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    const int voussoirs = argc > 1 ? std::max(8, std::atoi(argv[1])) : 300;
    const int cases = argc > 2 ? std::clamp(std::atoi(argv[2]), 1, kMaxLoadCases) : 20;
    const Model model = make_arch(voussoirs, cases);
    std::atomic<bool> stop{false};

    Timing cold(cases), warm(cases);
    const auto t0 = Clock::now();
    run_analysis(model, stop, cold, AnalysisOptions{false});
    const auto t1 = Clock::now();
    run_analysis(model, stop, warm, AnalysisOptions{true});
    const auto t2 = Clock::now();

    std::printf("arch of %d voussoirs + 2 springing blocks, %d load cases\n", voussoirs, cases);
    std::printf("%4s %14s %14s %10s %10s %8s %8s\n", "case", "factor cold", "factor warm",
                "cold ms", "warm ms", "pivots", "pivots");
    int mismatches = 0;
    for (int c = 0; c < cases; ++c) {
        const double a = cold.factor[c], b = warm.factor[c];
        if (std::fabs(a - b) > 1e-7 * std::max(1.0, std::fabs(a))) ++mismatches;
        std::printf("%4d %14.6f %14.6f %10.2f %10.2f %8d %8d\n", c + 1, a, b, cold.ms[c],
                    warm.ms[c], cold.pivots[c], warm.pivots[c]);
    }
    const double total_cold = std::chrono::duration<double, std::milli>(t1 - t0).count();
    const double total_warm = std::chrono::duration<double, std::milli>(t2 - t1).count();
    std::printf("total cold %.1f ms, warm %.1f ms, warm / cold %.2f, factor mismatches %d\n",
                total_cold, total_warm, total_warm / total_cold, mismatches);
    return 0;
}
