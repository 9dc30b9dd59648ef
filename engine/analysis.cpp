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

// One analysis: the model's programme, built once for every case, and what the cases hand on.
//
// Crushing: a joint of face length w, out-of-plane width d and strength sigma carries N on a
// compressed zone z = N / (sigma d) with the resultant z / 2 or more from either face end:
// n1 >= N^2 / (2 s) and n2 >= N^2 / (2 s), s = sigma d w (so N <= s). That region is convex and
// grows with sigma, so its optimum never rises as sigma falls. Chords of the parabola between
// breakpoints of N lie inside it, so every programme on them is a safe lower bound; with
// breakpoints at fixed fractions of s that bound, too, never rises as sigma falls. Each later
// iteration adds the last solution's N, and the middles of the chords beside it, as
// breakpoints: the region only grows and the factor only rises towards the exact optimum. The
// first iteration is the rigid one (an upper bound, and the proof of a rigid failure).
class Analysis {
public:
    Analysis(const Model& model, const std::atomic<bool>& stop, AnalysisSink& sink,
             const AnalysisOptions& options)
        : model_(model),
          stop_(stop),
          sink_(sink),
          options_(options),
          programme_(model, &stop, options.programme)
    {
        if (model.settings.crushing) programme_.keep_standing_point();
    }

    // Runs load case c to its end; false when stopped.
    bool run_case(int c) { return model_.settings.crushing ? crushing_case(c) : rigid_case(c); }

private:
    // How a step of a crushing case ended.
    enum class Step { go_on, finished, stopped };

    bool rigid_case(int c);
    bool crushing_case(int c);
    void set_up_zones();
    Step rigid_iteration(int c);
    Step iterate(int c, IterationRecord& last, CaseResult& result);
    bool refine_before_unstable();
    bool check_standing(int c, IterationRecord& last, CaseResult& result);
    int add_breaks(const CaseResult& r);
    int refine_evenly();

    const Model& model_;
    const std::atomic<bool>& stop_;
    AnalysisSink& sink_;
    const AnalysisOptions& options_;
    Programme programme_;
    int iteration_ = 0;
    std::vector<double> capacity_;  // per contact: the force that crushes its whole face, kN
    std::size_t refinements_ = 0;   // even splits of every joint's chords so far
};

bool Analysis::rigid_case(int c)
{
    Programme::Solution sol = programme_.solve(c, options_.warm_start);
    sink_.solve_measured(c, sol.pivots);
    if (sol.outcome == Programme::Outcome::stopped) return false;
    IterationRecord last{++iteration_, c, sol.result.load_factor, 1};
    // The factors with an equilibrium form one interval; when it lies wholly above 0 the vehicle
    // holds up a bridge that does not stand under its own weight.
    const CaseState st = sol.result.state;
    if ((st == CaseState::solved || st == CaseState::locked) && !programme_.stands_unloaded(c)) {
        last.load_factor = kNoSolution;
        sol.result = no_result(model_, CaseState::unstable);
    }
    sink_.case_finished(last, std::move(sol.result));
    return true;
}

bool Analysis::crushing_case(int c)
{
    if (capacity_.empty()) set_up_zones();
    const Step rigid = rigid_iteration(c);
    if (rigid != Step::go_on) return rigid == Step::finished;
    IterationRecord last;
    CaseResult result;
    if (iterate(c, last, result) == Step::stopped) return false;
    if (!check_standing(c, last, result)) return false;
    sink_.case_finished(last, std::move(result));
    return true;
}

// Each crushable joint's crushing force and its first breakpoints, at fixed fractions of it.
void Analysis::set_up_zones()
{
    const Settings& s = model_.settings;
    const std::size_t contacts = model_.contacts.size();
    // One joint sent as two contacts (the faces between two rings come once from each ring)
    // would crush only under twice its force: contacts of one pair of blocks share the pair's
    // strength. Two contacts on one face each of half its strength carry what the face carries;
    // on faces apart, less (safe).
    std::map<std::pair<int, int>, int> per_pair;
    auto pair_of = [&](std::size_t i) {
        const Contact& c = model_.contacts[i];
        return std::minmax(c.block_a, c.block_b);
    };
    for (std::size_t i = 0; i < contacts; ++i) {
        if (programme_.crushable(static_cast<int>(i) + 1)) ++per_pair[pair_of(i)];
    }
    capacity_.assign(contacts, 0.0);
    std::vector<std::vector<double>> fixed(contacts);
    for (std::size_t i = 0; i < contacts; ++i) {
        if (!programme_.crushable(static_cast<int>(i) + 1)) continue;
        capacity_[i] =
            s.crushing_strength * s.width * model_.contacts[i].length / per_pair[pair_of(i)];
        for (const double f : kCrushingBreakpoints) fixed[i].push_back(f * capacity_[i]);
    }
    programme_.add_crushing_breakpoints(fixed, capacity_);
}

// Adds the result's normal forces, and the chord middles beside them, as breakpoints; the
// number added.
int Analysis::add_breaks(const CaseResult& r)
{
    std::vector<std::vector<double>> forces(model_.contacts.size());
    for (std::size_t i = 0; i < forces.size(); ++i) {
        const ContactForce& f = r.contact_forces[i];
        forces[i].push_back(f.n1 + f.n2);
    }
    return programme_.add_crushing_breakpoints(forces, capacity_, true);
}

// Splits every joint's chords evenly, finer each time (kStandingChords); the number of
// breakpoints added.
int Analysis::refine_evenly()
{
    const int chords = kStandingChords[refinements_++];
    std::vector<std::vector<double>> even(model_.contacts.size());
    for (std::size_t i = 0; i < even.size(); ++i) {
        if (!(capacity_[i] > 0.0)) continue;
        for (int j = 1; j < chords; ++j) even[i].push_back(capacity_[i] * j / chords);
    }
    return programme_.add_crushing_breakpoints(even, capacity_);
}

// The first iteration of a crushing case, rigid. Finished when it is the case's last: no rigid
// equilibrium (crushing can only take strength away), or dead loads proven to crush the masonry
// under their own weight; else the crushing rows are on for the iterations that follow.
Analysis::Step Analysis::rigid_iteration(int c)
{
    programme_.set_crushing(false);
    CaseResult standing;
    const ProgrammeOptions& po = options_.programme;
    Programme::Solution rigid =
        programme_.row_count() > po.rigid_apart_rows && !po.plain &&
                po.method == ProgrammeOptions::Method::by_size
            ? solve_rigid_apart(model_, programme_, c, stop_, options_, standing)
            : programme_.solve(c, options_.warm_start);
    if (standing.state != CaseState::solved) standing = programme_.standing_forces();
    sink_.solve_measured(c, rigid.pivots);
    if (rigid.outcome == Programme::Outcome::stopped) return Step::stopped;
    if (rigid.outcome == Programme::Outcome::no_solution) {
        sink_.case_finished({++iteration_, c, kNoSolution, 1}, std::move(rigid.result));
        return Step::finished;
    }
    int proof_pivots = 0;
    const bool beyond = overloads(standing, capacity_) &&
                        programme_.dead_load_beyond_zones(c, capacity_, proof_pivots);
    if (proof_pivots > 0) sink_.solve_measured(c, proof_pivots);
    if (beyond) {
        // The dead loads cannot stand within the exact zones, so within no chords either: the
        // case ends as the iterations would end it once every refinement failed.
        sink_.iteration_done({++iteration_, c, rigid.result.load_factor, 0});
        sink_.case_finished({++iteration_, c, kNoSolution, 1},
                            no_result(model_, CaseState::unstable));
        return Step::finished;
    }
    if (stop_.load()) return Step::stopped;
    // A rigid lock is no answer for finite strength: the crushing rows bound each joint's force.
    sink_.iteration_done({++iteration_, c, rigid.result.load_factor, 0});
    programme_.set_crushing(true);
    return Step::go_on;
}

// The chords lie inside the zones, so a programme on them can lack the equilibrium the zones
// allow (a joint whose dead load nearly crushes it keeps the chords' gap, up to 1.1 % of its
// face, on its resultant's inset). Splits every joint's chords evenly, finer each time, while
// any refinement is left; true when breakpoints were added.
bool Analysis::refine_before_unstable()
{
    while (refinements_ < std::size(kStandingChords)) {
        if (refine_evenly() > 0) return true;
    }
    return false;
}

// The crushing iterations after the rigid one, each on the chords the last one's forces
// refined, until the factor is proven within kCrushingTolerance (or the project's tolerance,
// when tighter) of the exact zones' optimum (Programme::zone_gap), or moves by less than that,
// or the iteration limit. `last` and `result`: the case's last record and its result, the
// highest safe solution found.
Analysis::Step Analysis::iterate(int c, IterationRecord& last, CaseResult& result)
{
    const Settings& s = model_.settings;
    const int limit = std::max(2, s.max_iterations);
    std::optional<CaseResult> best;  // the highest safe solution so far
    double previous = kNoSolution;
    for (int it = 2;; ++it) {
        Programme::Solution sol = programme_.solve(c, options_.warm_start);
        sink_.solve_measured(c, sol.pivots);
        if (sol.outcome == Programme::Outcome::stopped) return Step::stopped;
        // Before the bridge is called unstable, the same iteration solves again on finer chords.
        if (sol.outcome == Programme::Outcome::no_solution && !best && refine_before_unstable()) {
            --it;
            continue;
        }
        if (sol.outcome != Programme::Outcome::solved) {
            if (!best) {
                // No equilibrium within the crushing zones: the masonry crushes under its own
                // weight (unstable), or no crushable joint bounds the mechanism. A solve that
                // ended in numerical trouble says neither; the dead load alone decides.
                last = {++iteration_, c, kNoSolution, 1};
                result = std::move(sol.result);
                if (result.state == CaseState::failed && !programme_.stands_unloaded(c))
                    result.state = CaseState::unstable;
            } else {
                // A larger region lost an equilibrium a smaller one had: the solver's trouble,
                // so the case keeps its safe solution, unconverged.
                last = {++iteration_, c, best->load_factor, 0};
                result = std::move(*best);
            }
            return Step::finished;
        }
        const double factor = sol.result.load_factor;
        // kCrushingTolerance, or the project's tolerance when tighter. Certain: the exact zones'
        // optimum is proven to lie within it above the factor. Still: the factor moved by less
        // than it since the last iteration.
        const double tolerance = std::min(s.tolerance, kCrushingTolerance);
        const bool certain = programme_.zone_gap(capacity_) <= tolerance * std::fabs(factor);
        const bool still = it > 2 && std::fabs(factor - previous) <= tolerance * std::fabs(factor);
        const bool settled = certain || still || add_breaks(sol.result) == 0;
        if (!best || factor >= best->load_factor) best = std::move(sol.result);
        if (settled || it >= limit) {
            last = {++iteration_, c, best->load_factor, settled ? 1 : 0};
            result = std::move(*best);
            return Step::finished;
        }
        sink_.iteration_done({++iteration_, c, factor, 0});
        previous = factor;
    }
}

// A factor is an answer only when the dead load alone stands within the zones: the factors
// that have an equilibrium form one interval, which may lie wholly above 0 (a vehicle that
// holds the thrust inside the zones of a bridge that crushes without it). Checked on the chords
// reached, then on finer ones; a case that does not stand is unstable. False when stopped.
bool Analysis::check_standing(int c, IterationRecord& last, CaseResult& result)
{
    if (result.state != CaseState::solved) return true;
    bool stands = programme_.stands_unloaded(c);
    while (!stands && !stop_.load() && refinements_ < std::size(kStandingChords)) {
        if (refine_evenly() > 0) stands = programme_.stands_unloaded(c);
    }
    if (stop_.load()) return false;
    if (!stands) {
        last = {last.iteration, c, kNoSolution, 1};
        result = no_result(model_, CaseState::unstable);
    }
    return true;
}

}  // namespace

bool run_analysis(const Model& model, const std::atomic<bool>& stop, AnalysisSink& sink,
                  const AnalysisOptions& options)
{
    const int cases = model.settings.load_case_count;
    if (model.invalid) {
        for (int c = 1; c <= cases; ++c) {
            sink.case_started(c);
            sink.case_finished({c, c, kNoSolution, 1}, no_result(model));
        }
        return true;
    }
    Analysis analysis(model, stop, sink, options);
    for (int c = 1; c <= cases; ++c) {
        if (stop.load()) return false;
        sink.case_started(c);
        if (!analysis.run_case(c)) return false;
    }
    return true;
}

}  // namespace tavo::engine
