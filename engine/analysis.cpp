// The load-case loop and the iteration of crushing zones for a finite crushing strength.
#include "engine/analysis.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "engine/programme.h"

namespace tavo::engine {
namespace {

CaseResult no_result(const Model& m)
{
    CaseResult r;
    r.motions.assign(m.blocks.size(), Motion{});
    r.contact_forces.assign(m.contacts.size(), ContactForce{});
    r.bar_forces.assign(m.bars.size(), 0.0);
    r.bar_mobilised.assign(m.bars.size(), false);
    return r;
}

}  // namespace

bool run_analysis(const Model& model, const std::atomic<bool>& stop, AnalysisSink& sink,
                  const AnalysisOptions& options)
{
    const Settings& s = model.settings;
    int iteration = 0;
    if (model.invalid) {
        for (int c = 1; c <= s.load_case_count; ++c) {
            sink.case_started(c);
            sink.case_finished({++iteration, c, kNoSolution, 1}, no_result(model));
        }
        return true;
    }

    Programme programme(model, &stop, options.programme);
    const std::size_t contacts = model.contacts.size();
    bool forces_limited = false;
    for (int c = 1; c <= s.load_case_count; ++c) {
        if (stop.load()) return false;
        sink.case_started(c);
        if (!s.crushing) {
            Programme::Solution sol = programme.solve(c, options.warm_start);
            sink.solve_measured(c, sol.pivots);
            if (sol.outcome == Programme::Outcome::stopped) return false;
            const IterationRecord last{++iteration, c, sol.result.load_factor, 1};
            sink.case_finished(last, std::move(sol.result));
            continue;
        }

        // Crushing: each contact's compressed depth z = N / (sigma d) from the last solution,
        // moved towards by the relaxation factor, keeps the resultant z / 2 from either face end:
        // n1 >= k N and n2 >= k N with k = z / (2 w). The first iteration is the rigid one.
        std::vector<double> depth(contacts, 0.0), good_depth(contacts, 0.0), k(contacts, 0.0);
        programme.set_crushing(k);
        if (forces_limited) {  // a locked case before this one bounded the contact forces
            programme.limit_crushable_forces(std::numeric_limits<double>::infinity());
            forces_limited = false;
        }
        const int limit = std::max(1, s.max_iterations);
        double previous = kNoSolution;
        bool previous_solved = false;
        bool cold_next = false;
        CaseResult final_result;
        IterationRecord last_record;
        std::optional<CaseResult> last_solved;  // the latest solved iteration's result
        for (int it = 1;; ++it) {
            Programme::Solution sol = programme.solve(c, options.warm_start && !cold_next);
            cold_next = false;
            sink.solve_measured(c, sol.pivots);
            if (sol.outcome == Programme::Outcome::stopped) return false;
            const bool solved = sol.outcome == Programme::Outcome::solved;
            const double factor = sol.result.load_factor;
            if (sol.outcome == Programme::Outcome::unbounded && it == 1 && it < limit) {
                // Locked as rigid blocks, yet masonry of finite strength always has a finite
                // capacity: the iterations start from a bounded first pass, in which no joint
                // carries more than crushes its whole face. The bound stays for the case's
                // later iterations (it is part of the crushing model), so none can run away.
                sink.iteration_done({++iteration, c, kNoSolution, 0});
                programme.limit_crushable_forces(s.crushing_strength * s.width);
                forces_limited = true;
                cold_next = true;
                continue;
            }
            if (!solved && it == 1) {
                // No rigid solution: crushing can only take strength away, so this is final.
                last_record = {++iteration, c, kNoSolution, 1};
                final_result = std::move(sol.result);
                break;
            }
            const bool converged = solved && previous_solved &&
                                   std::fabs(factor - previous) <= s.tolerance * std::fabs(factor);
            const bool last = converged || it >= limit;
            const IterationRecord record{++iteration, c, solved ? factor : kNoSolution,
                                         converged ? 1 : 0};
            if (last && !solved && last_solved) {
                // The limit met zones that admit no equilibrium after solved iterations (the
                // zones of a multi-ring bridge can swing between the two): the case keeps the
                // latest solved iteration's result, unconverged, rather than reporting none;
                // the last iteration's record carries that factor.
                last_record = {record.iteration, c, last_solved->load_factor, 0};
                final_result = std::move(*last_solved);
                break;
            }
            if (last) {
                last_record = record;
                final_result = std::move(sol.result);
                break;
            }
            sink.iteration_done(record);
            if (solved) {
                good_depth = depth;
                for (std::size_t i = 0; i < contacts; ++i) {
                    if (!programme.crushable(static_cast<int>(i) + 1)) continue;
                    const ContactForce& f = sol.result.contact_forces[i];
                    const double target =
                        std::max(f.n1 + f.n2, 0.0) / (s.crushing_strength * s.width);
                    depth[i] += s.relaxation * (target - depth[i]);
                }
                previous = factor;
                previous_solved = true;
                last_solved = sol.result;
            } else {
                // Zones that admit no equilibrium: back off halfway to the last workable ones.
                for (std::size_t i = 0; i < contacts; ++i) {
                    depth[i] = 0.5 * (depth[i] + good_depth[i]);
                }
                previous_solved = false;
            }
            for (std::size_t i = 0; i < contacts; ++i) {
                const double w = model.contacts[i].length;
                k[i] = w > 0.0 ? depth[i] / (2.0 * w) : 0.0;
            }
            programme.set_crushing(k);
        }
        sink.case_finished(last_record, std::move(final_result));
    }
    return true;
}

}  // namespace tavo::engine
