// The load-case loop and the iteration of crushing zones for a finite crushing strength.
#include "engine/analysis.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <utility>

#include "engine/limits.h"
#include "engine/programme.h"

namespace tavo::engine {
namespace {

CaseResult no_result(const Model& m, CaseState state = CaseState::failed)
{
    CaseResult r;
    r.state = state;
    r.motions.assign(m.blocks.size(), Motion{});
    r.contact_forces.assign(m.contacts.size(), ContactForce{});
    r.bar_forces.assign(m.bars.size(), 0.0);
    r.bar_mobilised.assign(m.bars.size(), false);
    return r;
}

// The rigid iteration of a crushing analysis too large for the barrier's proofs: its crushing
// rows are free, yet they take the simplex through the crushing form's rows (six per joint,
// where the rigid form holds a plain joint as four rays without rows). The rigid form solves
// it, by the barrier as a rigid analysis of that size, and the dead loads' equilibrium it
// proves is where the crushing programme's first proof starts.
Programme::Solution solve_rigid_apart(const Model& model, Programme& crushing, int load_case,
                                      const std::atomic<bool>& stop, const AnalysisOptions& options,
                                      CaseResult& standing)
{
    Model rigid_model = model;
    rigid_model.settings.crushing = false;
    Programme rigid(rigid_model, &stop, options.programme);
    rigid.keep_standing_point();
    Programme::Solution sol = rigid.solve(load_case, options.warm_start);
    standing = rigid.standing_forces();
    if (sol.outcome == Programme::Outcome::solved && standing.state == CaseState::solved)
        crushing.start_from(standing);
    return sol;
}

// True when the dead loads' rigid equilibrium `standing` puts more than its capacity on a joint:
// then the masonry may crush under its own weight, and the proof of that is worth its cost.
bool overloads(const CaseResult& standing, const std::vector<double>& capacity)
{
    if (standing.state != CaseState::solved) return false;
    for (std::size_t i = 0; i < standing.contact_forces.size() && i < capacity.size(); ++i) {
        const ContactForce& f = standing.contact_forces[i];
        if (capacity[i] > 0.0 && f.n1 + f.n2 > capacity[i]) return true;
    }
    return false;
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
    if (s.crushing) programme.keep_standing_point();
    const std::size_t contacts = model.contacts.size();
    std::vector<double> capacity;  // per contact: the force that crushes its whole face, kN
    std::size_t refinements = 0;   // even splits of every joint's chords so far
    for (int c = 1; c <= s.load_case_count; ++c) {
        if (stop.load()) return false;
        sink.case_started(c);
        if (!s.crushing) {
            Programme::Solution sol = programme.solve(c, options.warm_start);
            sink.solve_measured(c, sol.pivots);
            if (sol.outcome == Programme::Outcome::stopped) return false;
            IterationRecord last{++iteration, c, sol.result.load_factor, 1};
            // The factors with an equilibrium form one interval; when it lies wholly above 0 the
            // vehicle holds up a bridge that does not stand under its own weight.
            const CaseState st = sol.result.state;
            if ((st == CaseState::solved || st == CaseState::locked) &&
                !programme.stands_unloaded(c)) {
                last.load_factor = kNoSolution;
                sol.result = no_result(model, CaseState::unstable);
            }
            sink.case_finished(last, std::move(sol.result));
            continue;
        }

        // Crushing: a joint of face length w, out-of-plane width d and strength sigma carries N
        // on a compressed zone z = N / (sigma d) with the resultant z / 2 or more from either
        // face end: n1 >= N^2 / (2 s) and n2 >= N^2 / (2 s), s = sigma d w (so N <= s). That
        // region is convex and grows with sigma, so its optimum never rises as sigma falls.
        // Chords of the parabola between breakpoints of N lie inside it, so every programme on
        // them is a safe lower bound; with breakpoints at fixed fractions of s that bound, too,
        // never rises as sigma falls. Each later iteration adds the last solution's N, and the
        // middles of the chords beside it, as breakpoints: the region only grows, the factor
        // only rises towards the exact optimum, and the case converges when it moves by less
        // than the tolerance. The first iteration is the rigid one (an upper bound, and the
        // proof of a rigid failure).
        if (capacity.empty()) {
            // One joint sent as two contacts (the faces between two rings come once from each
            // ring) would crush only under twice its force: contacts of one pair of blocks share
            // the pair's strength. Two contacts on one face each of half its strength carry what
            // the face carries; on faces apart, less (safe).
            std::map<std::pair<int, int>, int> per_pair;
            auto pair_of = [&](std::size_t i) {
                const Contact& c = model.contacts[i];
                return std::minmax(c.block_a, c.block_b);
            };
            for (std::size_t i = 0; i < contacts; ++i) {
                if (programme.crushable(static_cast<int>(i) + 1)) ++per_pair[pair_of(i)];
            }
            capacity.assign(contacts, 0.0);
            std::vector<std::vector<double>> fixed(contacts);
            for (std::size_t i = 0; i < contacts; ++i) {
                if (!programme.crushable(static_cast<int>(i) + 1)) continue;
                capacity[i] =
                    s.crushing_strength * s.width * model.contacts[i].length / per_pair[pair_of(i)];
                for (const double f : kCrushingBreakpoints) fixed[i].push_back(f * capacity[i]);
            }
            programme.add_crushing_breakpoints(fixed, capacity);
        }
        // Adds the result's normal forces, and the chord middles beside them, as breakpoints;
        // the number added.
        auto add_breaks = [&](const CaseResult& r) {
            std::vector<std::vector<double>> forces(contacts);
            for (std::size_t i = 0; i < contacts; ++i) {
                const ContactForce& f = r.contact_forces[i];
                forces[i].push_back(f.n1 + f.n2);
            }
            return programme.add_crushing_breakpoints(forces, capacity, true);
        };

        // Splits every joint's chords evenly, finer each time (kStandingChords); the number of
        // breakpoints added.
        auto refine_evenly = [&] {
            const int chords = kStandingChords[refinements++];
            std::vector<std::vector<double>> even(contacts);
            for (std::size_t i = 0; i < contacts; ++i) {
                if (!(capacity[i] > 0.0)) continue;
                for (int j = 1; j < chords; ++j) even[i].push_back(capacity[i] * j / chords);
            }
            return programme.add_crushing_breakpoints(even, capacity);
        };

        const int limit = std::max(2, s.max_iterations);
        IterationRecord last_record;
        CaseResult final_result;
        programme.set_crushing(false);
        CaseResult standing;
        Programme::Solution rigid =
            programme.row_count() > kRigidApartRows && !options.programme.plain &&
                    options.programme.method == ProgrammeOptions::Method::by_size
                ? solve_rigid_apart(model, programme, c, stop, options, standing)
                : programme.solve(c, options.warm_start);
        if (standing.state != CaseState::solved) standing = programme.standing_forces();
        sink.solve_measured(c, rigid.pivots);
        if (rigid.outcome == Programme::Outcome::stopped) return false;
        if (rigid.outcome == Programme::Outcome::no_solution) {
            // No rigid equilibrium: crushing can only take strength away, so this is final.
            sink.case_finished({++iteration, c, kNoSolution, 1}, std::move(rigid.result));
            continue;
        }
        int proof_pivots = 0;
        const bool beyond = overloads(standing, capacity) &&
                            programme.dead_load_beyond_zones(c, capacity, proof_pivots);
        if (proof_pivots > 0) sink.solve_measured(c, proof_pivots);
        if (beyond) {
            // The dead loads cannot stand within the exact zones, so within no chords either:
            // the case ends as the iterations would end it once every refinement failed.
            sink.iteration_done({++iteration, c, rigid.result.load_factor, 0});
            sink.case_finished({++iteration, c, kNoSolution, 1},
                               no_result(model, CaseState::unstable));
            continue;
        }
        if (stop.load()) return false;
        // A rigid lock is no answer for finite strength: the crushing rows bound each joint's
        // force.
        sink.iteration_done({++iteration, c, rigid.result.load_factor, 0});
        programme.set_crushing(true);
        std::optional<CaseResult> best;  // the highest safe solution so far
        double previous = kNoSolution;
        for (int it = 2;; ++it) {
            Programme::Solution sol = programme.solve(c, options.warm_start);
            sink.solve_measured(c, sol.pivots);
            if (sol.outcome == Programme::Outcome::stopped) return false;
            // The chords lie inside the zones, so a programme on them can lack the equilibrium
            // the zones allow (a joint whose dead load nearly crushes it keeps the chords' gap,
            // up to 1.1 % of its face, on its resultant's inset). Before the bridge is called
            // unstable, every joint's chords are split evenly, finer each time, and the same
            // iteration solves again.
            bool refined = false;
            while (!refined && sol.outcome == Programme::Outcome::no_solution && !best &&
                   refinements < std::size(kStandingChords)) {
                refined = refine_evenly() > 0;
            }
            if (refined) {
                --it;
                continue;
            }
            if (sol.outcome != Programme::Outcome::solved) {
                if (!best) {
                    // No equilibrium within the crushing zones: the masonry crushes under its
                    // own weight (unstable), or no crushable joint bounds the mechanism. A solve
                    // that ended in numerical trouble says neither; the dead load alone decides.
                    last_record = {++iteration, c, kNoSolution, 1};
                    final_result = std::move(sol.result);
                    if (final_result.state == CaseState::failed && !programme.stands_unloaded(c))
                        final_result.state = CaseState::unstable;
                } else {
                    // A larger region lost an equilibrium a smaller one had: the solver's
                    // trouble, so the case keeps its safe solution, unconverged.
                    last_record = {++iteration, c, best->load_factor, 0};
                    final_result = std::move(*best);
                }
                break;
            }
            const double factor = sol.result.load_factor;
            // The project's tolerance, or a tighter one: the iterations are cheap, and an answer
            // that stops early depends on the path the solver took to it.
            const double tolerance = std::min(s.tolerance, kCrushingTolerance);
            const bool converged =
                it > 2 && std::fabs(factor - previous) <= tolerance * std::fabs(factor);
            const bool settled = converged || add_breaks(sol.result) == 0;
            if (!best || factor >= best->load_factor) best = std::move(sol.result);
            if (settled || it >= limit) {
                last_record = {++iteration, c, best->load_factor, settled ? 1 : 0};
                final_result = std::move(*best);
                break;
            }
            sink.iteration_done({++iteration, c, factor, 0});
            previous = factor;
        }
        // A factor is an answer only when the dead load alone stands within the zones: the
        // factors that have an equilibrium form one interval, which may lie wholly above 0 (a
        // vehicle that holds the thrust inside the zones of a bridge that crushes without it).
        // Checked on the chords reached, then on finer ones.
        if (final_result.state == CaseState::solved) {
            bool stands = programme.stands_unloaded(c);
            while (!stands && !stop.load() && refinements < std::size(kStandingChords)) {
                if (refine_evenly() > 0) stands = programme.stands_unloaded(c);
            }
            if (stop.load()) return false;
            if (!stands) {
                last_record = {last_record.iteration, c, kNoSolution, 1};
                final_result = no_result(model, CaseState::unstable);
            }
        }
        sink.case_finished(last_record, std::move(final_result));
    }
    return true;
}

}  // namespace tavo::engine
