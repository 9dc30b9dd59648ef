// The static limit-analysis programme of a model, held in one CLP model for a whole solve: the
// matrix is built once, each load case only changes its load-factor column, objective and
// dead-load right-hand sides, and each solve may start from the basis the previous one left.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/limits.h"
#include "engine/model.h"

class ClpSimplex;

namespace tavo::engine {

// Rows of the static programme of a model, counted from its blocks and contacts without building
// it: three per free block, two friction rows per contact and two crushing rows per contact in a
// crushing analysis. An upper bound (contacts without friction or crushing rows count too).
long programme_size(const Model& model);

// The most contacts between a free block and the nearest fixed block, over active contacts: how
// far a force travels through the blocks to the ground.
int support_depth(const Model& model);

// True when the cold rigid solve of `model`'s programme of `rows` rows and `columns` columns (as
// built) runs the barrier rather than the dual simplex (kBarrierColumnsPerRow).
bool barrier_suits(const Model& model, long rows, long columns);

// True for a programme small enough to solve inside the solve call at default tolerances.
bool small_programme(const Model& model);

// True when the row multipliers `ray` (CLP's infeasibility ray, of either sign) prove that no
// point meets `model`'s rows and bounds as they stand, unscaled; false for nullptr or a ray that
// proves nothing.
bool ray_proves_infeasible(const ClpSimplex& model, const double* ray);

struct ProgrammeOptions {
    // by_size: unscaled, a large programme with tight tolerances (the engine's choice); on,
    // off: CLP's scaling forced on or off at its default tolerances (measurements).
    enum class Scaling { by_size, on, off } scaling = Scaling::by_size;
    // A plain solve for measurements: CLP's own settings but the tolerances, every solve cold
    // and its optimum taken as it comes, without the check of the unscaled rows or the dead-load
    // proof.
    bool plain = false;
    // Method of a cold solve. by_size: the barrier for a rigid programme barrier_suits, else the
    // dual simplex (the engine's choice); dual, barrier: forced (measurements). A warm start
    // always runs the dual simplex from the previous basis.
    enum class Method { by_size, dual, barrier } method = Method::by_size;
    // A crushing analysis of more rows than this solves its rigid iteration apart and its first
    // crushing programme by the barrier on the bounded form (kRigidApartRows; 0 forces it on
    // every crushing analysis, for measurements and tests).
    long rigid_apart_rows = kRigidApartRows;
};

class Programme {
public:
    // The model must outlive the programme. `stop`, when set, ends a solve between pivots.
    Programme(const Model& model, const std::atomic<bool>* stop,
              const ProgrammeOptions& options = {});
    ~Programme();
    Programme(const Programme&) = delete;
    Programme& operator=(const Programme&) = delete;

    // no_solution: infeasible (no equilibrium) or unsound; unbounded: no collapse (locked).
    enum class Outcome { solved, no_solution, unbounded, stopped };
    struct Solution {
        Outcome outcome = Outcome::no_solution;
        CaseResult result;  // load factor kNoSolution and no mechanism unless solved
        int pivots = 0;
    };

    // Solves load case `load_case` (from 1) under the current crushing factors. warm: start
    // from the basis the previous solve left (the first solve always starts cold). Unless
    // stands_unloaded's answer is known for the case's dead loads and crushing rows, the solve
    // finds it first (the dead loads alone, then the factor from their equilibrium): when they
    // have no equilibrium the case is unstable and no factor is solved for. A warm-started solve
    // that ends in anything but a checked optimum is solved again as the programme's first solve
    // would be, so that a case's answer never rests on the cases solved before it.
    Solution solve(int load_case, bool warm);

    // True when the dead loads of `load_case` alone (every load factor 0) have an equilibrium
    // under the current crushing rows; false when the solver proves they have none. A factor
    // found while they have none is carried only with the live load on the bridge: the bridge
    // does not stand under its own weight. Keeps the basis and point of the last solve. The
    // answer is kept for the same dead loads and crushing rows (an equilibrium also once
    // breakpoints are added).
    bool stands_unloaded(int load_case);

    // Crushing on: each crushable contact with breakpoints keeps n1 and n2 at least the chords of
    // N^2 / (2 s) between them, and N at most the largest; off: rigid. Breakpoints stay.
    void set_crushing(bool on);
    // Adds breakpoints (normal forces, kN) per contact (index contact - 1) whose face crushes
    // whole at capacity[i] kN; forces beyond it count as it, forces the contact's chords already
    // follow closely are skipped (kBreakpointSpacing, kBreakpointGap). around: also the middles
    // of the chords on either side of each force. The number added.
    int add_crushing_breakpoints(const std::vector<std::vector<double>>& forces,
                                 const std::vector<double>& capacity, bool around = false);
    // True when the contact has crushing rows (crushing analysis, joint free to hinge).
    bool crushable(int contact) const;
    // True when the dead loads of `load_case` are proven to have no equilibrium within the exact
    // crushing zones of the crushable joints, which crush whole at capacity[i] kN (index
    // contact - 1): then none within any chords either. The proof bounds each zone from outside
    // by tangents of its parabola and finds the largest share of the dead loads that stands
    // within them, on the whole bridge or on parts of it; a share below the whole, confirmed by
    // its multipliers as a certificate, is the proof. False when no share falls short or no
    // certificate holds. The answer is kept per dead load. `pivots`: the iterations it took.
    bool dead_load_beyond_zones(int load_case, const std::vector<double>& capacity, int& pivots);

    // Right after a solved crushing iteration: how far above its factor the optimum of the exact
    // crushing zones (each crushable joint crushing whole at capacity[i] kN, index contact - 1)
    // may lie, in load-factor units. The multipliers of the solution's equilibrium rows price
    // every joint's forces; each joint's best within its exact zone less its best on its chords,
    // summed, bounds the rise (a joint whose chords are exact where the mechanism works it adds
    // nothing). Within the solver's tolerances; infinity when there are no multipliers.
    double zone_gap(const std::vector<double>& capacity) const;

    int row_count() const;
    int column_count() const;

    // Keeps the point of each dead-load proof that finds an equilibrium (see standing_forces).
    void keep_standing_point() { keep_standing_point_ = true; }
    // The contact and bar forces of the dead loads' equilibrium the last proof found (kN; no
    // motions, load factor 0); state failed when none was kept.
    CaseResult standing_forces() const;
    // Gives the next dead-load proof, when the programme has no basis yet, the point of these
    // contact and bar forces (a rigid equilibrium of the same dead loads) to start from: each
    // crushable contact's N on the chord between the breakpoints around it. The proof then runs
    // the primal simplex with CLP's values pass from that point (none when it meets every row
    // already), and the factor follows from its end as from a barrier's point.
    void start_from(const CaseResult& forces);

private:
    struct Layout;
    struct Assembly;
    // The assembled matrix and bounds loaded into CLP; the number of entries.
    long load(const Assembly& assembly);
    // Method, scaling, tolerances and the stop handler of the solves.
    void settle_options(const ProgrammeOptions& options);
    // How a dead-load proof ended: CLP's status (0: an equilibrium found, whose point the model
    // holds; 1: proven to have none; anything else proved neither way), and how the factor's
    // primal simplex goes on from its point.
    struct Proof {
        int status = -1;
        int start_finish = 0;      // kReuseFactorization: the proof's basis stays factorized
        bool values_pass = false;  // the point is no vertex (a barrier's or a given one)
        bool interior = false;     // the barrier's point on the bounded copy (interior_proof)
    };
    // A factor's solve: CLP's status, and whether a failure is to be confirmed from scratch
    // (met from a warm start or from the proof's point).
    struct FactorRun {
        int status = -1;
        bool confirm_failure = false;
    };
    // afresh: as the first solve of the programme, from the slack basis and with the dead-load
    // proof run again whatever is known.
    Solution solve_case(int load_case, bool warm, bool afresh);
    bool stopped() const;
    // Starts the basis of the case: warm from the previous case's basis (true) or all slack.
    bool start_basis(int load_case, bool warm);
    // Proves the case's dead loads alone stand (their equilibrium found) or fall (none exists),
    // with its factor held at 0, and keeps the answer. barrier: the cold solves run the barrier.
    Proof prove_standing(int load_case, bool warm_start, bool barrier);
    // The proof's first try, by the method the start and the programme's size call for.
    Proof first_proof(bool warm_start, bool barrier);
    // The dead-load proof by the barrier, the dual simplex taking over when it finds nothing.
    Proof barrier_proof();
    // The factor by the primal simplex from the equilibrium the proof found, confirmed when it
    // lies at the edge of 0.
    FactorRun solve_from_standing(int load_case, const Proof& proof);
    // The factor's status once a failure has been confirmed and an optimum checked unscaled;
    // none when the solve was stopped.
    std::optional<int> confirm_factor(FactorRun factor, bool barrier);
    // The solution of a solve that ended with `status` (none: stopped).
    Solution finish(int load_case, std::optional<int> status, Solution out) const;
    void prepare_case(int load_case);
    bool unscaled_feasible() const;
    // True when the optimum just found has a factor above 0 and meets every row and bound
    // within kTightTolerance.
    bool edge_factor_holds(int load_case) const;
    // Decides a factor at the edge of 0 whose point edge_factor_holds rejects, from the basis
    // just found at kTightTolerance: 0 when the optimum holds (its factor above 0 the case's,
    // below 0 none of 0 or more), else -1 (the basis and point are then the run's).
    int confirm_edge(int load_case);
    // True when the infeasibility ray of the simplex run just ended proves that the programme
    // as it stands has no equilibrium.
    bool ray_proof() const;
    CaseResult extract(int load_case) const;
    // Sets the contact and bar forces (kN) of `r` from the column values `x`.
    void put_forces(const double* x, CaseResult& r) const;
    int run(bool primal, bool values_pass = false, int start_finish = 0);
    // The dual simplex on a programme without objective (the dead-load proof), ended at the first
    // point that meets every bound; 0 when it found one, else as run.
    int run_to_equilibrium(int start_finish);
    // The primal simplex from the point run_to_equilibrium found, the factor freed (rigid
    // analyses); as run.
    int run_from_equilibrium(int start_finish);
    // Starts the basis from a tree of contact-force columns in place of equilibrium slacks.
    void tree_basis();
    int run_barrier();
    // dead_load_beyond_zones on the equilibrium of the blocks in `part` (by block index) alone.
    bool part_beyond_zones(int load_case, const std::vector<double>& capacity,
                           const std::vector<bool>& part);
    // The dead-load proof from the point start_from gave (CLP's status, 0 when it stands).
    int run_from_point();
    // Gives every column of the point the model holds the status its value calls for (at a
    // bound, or superbasic), every row basic.
    void statuses_for_point();
    // Bounds each crushing joint's columns by what its crushing rows imply (on: n1, n2 <= S,
    // |s| <= mu S where the joint has friction rows, each breakpoint column <= 1; S its largest
    // breakpoint), or lifts them (off). The same points, which hold the barrier's iterates.
    void bound_implied(bool on);
    // A copy of the programme for a solve of its own, its stop handler watching the copy.
    std::unique_ptr<ClpSimplex> solver_copy() const;
    // The first crushing proof of a large bridge: the barrier, without presolve or crossover, on
    // a copy with every factor 0 and no objective, the programme bounded (bound_implied) from
    // then on while the crushing rows are on. Ended optimal with the point meeting the unscaled
    // rows, it proves the dead loads stand and the programme holds its point; anything else
    // proves nothing (status -1) and leaves the point as it was.
    Proof interior_proof();
    // The factor after interior_proof: the barrier with presolve and crossover on a copy, the
    // load factor's column scaled to a largest entry of 1, its statuses and values
    // (the factor unscaled) then finished by the primal simplex on the programme itself. CLP's
    // status; -1 when the copy's solve failed, the programme then as it was.
    int interior_factor(int load_case);

    const Model& model_;
    const std::atomic<bool>* stop_;
    bool plain_ = false;
    bool barrier_ = false;        // cold solves run the barrier
    bool proof_barrier_ = false;  // a crushing analysis above kBarrierProofRows
    // The first crushing programme took the barrier's route: the implied bounds are on while the
    // crushing rows are (bound_implied).
    bool interior_bounds_ = false;
    std::unique_ptr<Layout> layout_;
    std::unique_ptr<ClpSimplex> clp_;
    int pivots_ = 0;      // iterations of the current solve
    int basis_case_ = 0;  // case whose load-factor column the current basis holds; 0: none
    bool warm_started_ = false;  // the current solve started from an earlier solve's basis
    // Case whose optimum the basis is, the rows as they stand (columns may have been added since:
    // they start at 0, so the basis stays primal feasible); 0: none.
    int optimum_case_ = 0;
    bool crushing_on_ = false;
    struct Standing {
        std::vector<double> rhs;
        bool crushing = false;
        int columns = 0;
        bool stands = true;
    };
    std::vector<Standing> standing_;  // answers of stands_unloaded so far
    // Dead loads (right-hand sides) dead_load_beyond_zones was asked about, and its answers.
    std::vector<std::pair<std::vector<double>, bool>> beyond_zones_;
    bool keep_standing_point_ = false;
    std::vector<double> standing_point_;  // columns of the last proof's equilibrium
    std::vector<double> start_point_;     // columns a proof starts from (start_from)
    // The answer kept for the dead loads of `load_case` and the current crushing rows, if any.
    const Standing* known_standing(int load_case) const;
};

}  // namespace tavo::engine
