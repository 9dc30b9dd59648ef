// Assembly and solution of the static programme with CLP.
//
// Variables, in normalised units (forces divided by F0, the largest total dead weight of a case;
// lengths by L0, the model's size): one load factor per case (only the solved case's column is
// free, >= 0; the others are fixed at 0), per contact n1 (at E1), n2 (at E2) and the shear s, per
// bar its force f. Rows: x, y and moment equilibrium of every free block about its centroid,
// per contact the two friction rows, and in a crushing analysis four crushing rows. A rigid
// analysis's contacts without a constraint code hold their force as the four rays of the
// friction cone instead and have no friction rows: on the largest bridge that takes the
// programme from 42,472 rows to 15,432 and a cold solve from about 115 s to 83 s (processor).
// The crushing rows act on n1 and n2 as columns, so a crushing analysis keeps the three columns.
//
// Crushing: a contact's n1 and n2 each stay at least g(N) = N^2 / (2 s) (N = n1 + n2, s the force
// that crushes its whole face), taken on the chords between breakpoints b_j of N. Each
// breakpoint is a column mu_j >= 0 in the contact's four rows: N = sum b_j mu_j,
// sum mu_j <= 1 (so N <= the largest, s), n1 >= sum g(b_j) mu_j and n2 >= sum g(b_j) mu_j. A new
// breakpoint is a new column, so the rows and their coefficients stay as built and the next
// solve starts from the last basis and point.
#include "engine/programme.h"

#include <ClpDualRowDantzig.hpp>
#include <ClpEventHandler.hpp>
#include <ClpSimplex.hpp>
#include <ClpSolve.hpp>
#include <CoinPackedMatrix.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "engine/limits.h"
#include "platform/pivot_loop.h"

namespace tavo::engine {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Ends CLP's iterations once the stop flag is set (status 5, "stopped by event"), or once the
// pivots go round a loop (PivotLoop).
class StopHandler : public ClpEventHandler {
public:
    explicit StopHandler(const std::atomic<bool>* stop) : stop_(stop) {}
    int event(Event which) override
    {
        if (which != endOfIteration) return -1;
        if (stop_ != nullptr && stop_->load(std::memory_order_relaxed)) return 0;
        if (model_ == nullptr) return -1;
        if (until_feasible_ && basis_feasible()) {
            feasible_ = true;
            return 0;
        }
        if (loop_.step(model_->sequenceIn(), model_->sequenceOut())) {
            cycled_ = true;
            return 0;
        }
        return -1;
    }
    ClpEventHandler* clone() const override { return new StopHandler(*this); }
    // Starts watching a new run.
    void reset()
    {
        loop_.reset();
        cycled_ = false;
        feasible_ = false;
    }
    bool cycled() const { return cycled_; }
    // Ends the run after the first pivot that leaves every basic variable within its bounds.
    void stop_when_feasible(bool on) { until_feasible_ = on; }
    // True when the run just ended was ended so.
    bool stopped_feasible() const { return feasible_; }

private:
    // True when every basic variable of the running simplex lies within its bounds, to CLP's
    // primal tolerance.
    bool basis_feasible() const
    {
        const double* x = model_->solutionRegion();
        const double* lo = model_->lowerRegion();
        const double* up = model_->upperRegion();
        const int* basic = model_->pivotVariable();
        const double tolerance = model_->primalTolerance();
        for (int r = 0; r < model_->numberRows(); ++r) {
            const int j = basic[r];
            if (x[j] < lo[j] - tolerance || x[j] > up[j] + tolerance) return false;
        }
        return true;
    }
    const std::atomic<bool>* stop_;
    PivotLoop loop_;
    bool cycled_ = false;
    bool until_feasible_ = false;
    bool feasible_ = false;
};

// A failed solve's meaning for the static programme (load factor >= 0): CLP's primal
// infeasibility is no equilibrium even at a zero factor, dual infeasibility a factor without
// bound; anything else is no sound answer.
CaseState failure_state(int clp_status)
{
    if (clp_status == 1) return CaseState::unstable;
    if (clp_status == 2) return CaseState::locked;
    return CaseState::failed;
}

double cross(Point a, Point b)
{
    return a.x * b.y - a.y * b.x;
}

// True when the point `model` holds meets its rows and bounds unscaled, within `tolerance` of
// one plus each bound.
bool feasible_unscaled(const ClpSimplex& model, double tolerance = kResidualTolerance)
{
    const int rows = model.numberRows();
    const int cols = model.numberColumns();
    const double* x = model.primalColumnSolution();
    std::vector<double> activity(static_cast<std::size_t>(rows), 0.0);
    model.matrix()->times(x, activity.data());
    auto within = [tolerance](double v, double lo, double hi) {
        if (!std::isfinite(v)) return false;
        if (lo > -kInf && v < lo - tolerance * (1.0 + std::fabs(lo))) return false;
        if (hi < kInf && v > hi + tolerance * (1.0 + std::fabs(hi))) return false;
        return true;
    };
    const double* rl = model.rowLower();
    const double* ru = model.rowUpper();
    for (int r = 0; r < rows; ++r) {
        if (!within(activity[static_cast<std::size_t>(r)], rl[r], ru[r])) return false;
    }
    const double* cl = model.columnLower();
    const double* cu = model.columnUpper();
    for (int c = 0; c < cols; ++c) {
        if (!within(x[c], cl[c], cu[c])) return false;
    }
    return true;
}

// The method-choice build of the benches notes each step of the large bridges' first crushing
// programme on stderr: its status, iterations and processor seconds.
void note_interior([[maybe_unused]] const char* step, [[maybe_unused]] int status,
                   [[maybe_unused]] int iterations, [[maybe_unused]] std::clock_t began)
{
#ifdef TAVO_ENGINE_METHOD_CHOICE
    std::fprintf(stderr, "interior %s status %d iterations %d cpu %.2f s\n", step, status,
                 iterations, static_cast<double>(std::clock() - began) / CLOCKS_PER_SEC);
#endif
}

// CLP's start and finish options: keep the factorization and work areas at the end of a run; start
// from the factorization kept (the same basis, its bounds may have moved).
constexpr int kKeepFactorization = 1;
constexpr int kReuseFactorization = 2;

// CLP's primal weight on infeasibilities for the run that frees the factor from the proof's point:
// the value CLP's primal would relax its default to there.
constexpr double kStandingInfeasibilityWeight = 1e8;

// True when the infeasibility ray of `model`'s last simplex run proves it has no point.
bool infeasibility_proven(const ClpSimplex& model)
{
    const std::unique_ptr<double[]> ray(model.infeasibilityRay());
    return ray_proves_infeasible(model, ray.get());
}

// Iterations a simplex run on `model` may take: kIterationsPerSize per row and column, plus
// kIterationAllowance. A run that reaches it has stalled or cycles on a degenerate vertex.
int iteration_bound(const ClpSimplex& model)
{
    const long size = static_cast<long>(model.numberRows()) + model.numberColumns();
    return static_cast<int>(std::min<long>(kIterationsPerSize * size + kIterationAllowance,
                                           std::numeric_limits<int>::max()));
}

// One simplex run with its iterations bounded. A run that reaches the bound, or goes round a loop
// of pivots, starts again from scratch with CLP's perturbation forced on, and failing that from
// scratch with the other method: a cycling run otherwise goes on until CLP's own loop detection
// gives up, a million iterations or more. values_pass: the first primal run starts with CLP's
// values pass from the point the model holds. start_finish: CLP's start and finish options of the
// first run (the runs from scratch take none). Adds the iterations to `pivots`; CLP's status (3:
// no try ended).
int bounded_simplex(ClpSimplex& model, bool primal, const std::atomic<bool>* stop, int& pivots,
                    bool values_pass = false, int start_finish = 0)
{
    auto stopped = [&] { return stop != nullptr && stop->load(); };
    auto* watch = dynamic_cast<StopHandler*>(model.eventHandler());
    auto once = [&](bool use_primal, bool values = false, int options = 0) {
        model.setMaximumIterations(iteration_bound(model));
        if (watch != nullptr) watch->reset();
        if (use_primal)
            model.primal(values ? 1 : 0, options);
        else
            model.dual(0, options);
        pivots += model.numberIterations();
        if (watch != nullptr && watch->cycled()) return 3;
        if (watch != nullptr && watch->stopped_feasible()) return 0;
        return model.status();
    };
    int status = once(primal, values_pass, start_finish);
    if (status != 3 || stopped()) return status;
    const int perturbation = model.perturbation();
    model.setPerturbation(kForcedPerturbation);
    model.allSlackBasis(true);
    status = once(primal);
    model.setPerturbation(perturbation);
    if (status != 3 || stopped()) return status;
    model.allSlackBasis(true);
    return once(!primal);
}

}  // namespace

// With y = ray, taken with the sign that works and without its parts on row sides without a
// bound, y'A x over the columns' bounds must stay below y'r over the rows' bounds, for every x
// and r = A x. A column whose y'A has the wrong sign for its missing bound only by rounding
// (kRayRounding of its absolute terms) is allowed when closing the gap through it takes a force
// of more than kRayForceBound force units: no equilibrium exists within any force a bridge can
// carry. Anything else proves nothing.
bool ray_proves_infeasible(const ClpSimplex& model, const double* ray)
{
    // CLP holds a missing bound as COIN_DBL_MAX; 1e30 and beyond is none, as CLP reads it.
    const auto has_bound = [](double b) { return std::fabs(b) < 1e30; };
    if (ray == nullptr) return false;
    const CoinPackedMatrix& A = *model.matrix();
    if (!A.isColOrdered()) return false;
    const int rows = model.numberRows();
    const int cols = model.numberColumns();
    const double* rl = model.rowLower();
    const double* ru = model.rowUpper();
    const double* cl = model.columnLower();
    const double* cu = model.columnUpper();
    const CoinBigIndex* starts = A.getVectorStarts();
    const int* lengths = A.getVectorLengths();
    const int* index = A.getIndices();
    const double* value = A.getElements();
    std::vector<double> y(static_cast<std::size_t>(rows));
    for (const double sign : {1.0, -1.0}) {
        // The least y'r over the rows' bounds; y is 0 where that would be unbounded.
        double row_least = 0.0, row_scale = 0.0;
        for (int i = 0; i < rows; ++i) {
            const double yi = sign * ray[i];
            if (!std::isfinite(yi)) return false;
            const double bound = yi > 0.0 ? rl[i] : ru[i];
            const bool kept = yi != 0.0 && has_bound(bound);
            y[static_cast<std::size_t>(i)] = kept ? yi : 0.0;
            if (!kept) continue;
            row_least += yi * bound;
            row_scale += std::fabs(yi) * (1.0 + std::fabs(bound));
        }
        // The greatest y'A x over the columns' bounds, leaving out rounding-level terms on a
        // missing bound (their sum kept apart).
        double column_most = 0.0, column_scale = 0.0, rounding = 0.0;
        bool bounded = true;
        for (int j = 0; j < cols && bounded; ++j) {
            double d = 0.0, size = 0.0;
            for (CoinBigIndex k = starts[j]; k < starts[j] + lengths[j]; ++k) {
                const double term = y[static_cast<std::size_t>(index[k])] * value[k];
                d += term;
                size += std::fabs(term);
            }
            if (d == 0.0) continue;
            const double bound = d > 0.0 ? cu[j] : cl[j];
            if (has_bound(bound)) {
                column_most += d * bound;
                column_scale += std::fabs(d) * (1.0 + std::fabs(bound));
            } else if (std::fabs(d) <= kRayRounding * size) {
                rounding += std::fabs(d);
            } else {
                bounded = false;
            }
        }
        if (!bounded) continue;
        const double gap = row_least - column_most;
        const double margin = kRayMargin * (1.0 + row_scale + column_scale);
        if (gap > margin && gap - margin > kRayForceBound * rounding) return true;
    }
    return false;
}

long programme_size(const Model& model)
{
    long free_blocks = 0;
    for (const Block& b : model.blocks) free_blocks += b.fixed ? 0 : 1;
    const long per_contact = model.settings.crushing ? 6 : 2;
    return 3 * free_blocks + per_contact * static_cast<long>(model.contacts.size());
}

int support_depth(const Model& model)
{
    const int blocks = static_cast<int>(model.blocks.size());
    std::vector<std::vector<int>> touching(static_cast<std::size_t>(blocks));
    for (const Contact& c : model.contacts) {
        if (!c.active || c.block_a < 1 || c.block_b < 1) continue;
        touching[static_cast<std::size_t>(c.block_a - 1)].push_back(c.block_b - 1);
        touching[static_cast<std::size_t>(c.block_b - 1)].push_back(c.block_a - 1);
    }
    std::vector<int> level(static_cast<std::size_t>(blocks), -1);
    std::vector<int> queue;
    for (int b = 0; b < blocks; ++b)
        if (model.blocks[static_cast<std::size_t>(b)].fixed) {
            level[static_cast<std::size_t>(b)] = 0;
            queue.push_back(b);
        }
    int deepest = 0;
    for (std::size_t q = 0; q < queue.size(); ++q) {
        const int here = level[static_cast<std::size_t>(queue[q])];
        deepest = std::max(deepest, here);
        for (const int other : touching[static_cast<std::size_t>(queue[q])]) {
            if (level[static_cast<std::size_t>(other)] >= 0) continue;
            level[static_cast<std::size_t>(other)] = here + 1;
            queue.push_back(other);
        }
    }
    return deepest;
}

bool barrier_suits(const Model& model, long rows, long columns)
{
    return rows >= kBarrierLeastRows &&
           static_cast<double>(columns) >= kBarrierColumnsPerRow * static_cast<double>(rows) &&
           support_depth(model) >= kBarrierLeastDepth;
}

bool small_programme(const Model& model)
{
    return programme_size(model) <= kSmallProgrammeRows;
}

// The programme's matrix while it is assembled: the entries of each column (row, value) in the
// order they are put, and the bounds of each row.
struct Programme::Assembly {
    std::vector<std::vector<std::pair<int, double>>> col;
    std::vector<double> row_lower, row_upper;

    void put(int c, int r, double v)
    {
        if (v != 0.0) col[static_cast<std::size_t>(c)].emplace_back(r, v);
    }
    // A new row after the others; its index.
    int new_row(double lo, double hi)
    {
        row_lower.push_back(lo);
        row_upper.push_back(hi);
        return static_cast<int>(row_lower.size()) - 1;
    }
};

struct Programme::Layout {
    double force_unit = 1.0;   // F0, kN
    double length_unit = 1.0;  // L0, m
    int cases = 0;
    std::vector<int> block_row;    // per block: first equilibrium row, -1 when fixed
    int equilibrium_rows = 0;      // rows 0 to this - 1: the blocks' equilibrium
    std::vector<int> contact_col;  // per contact: its first column
    std::vector<bool> rays;        // per contact: four friction-cone rays, else n1, n2, s
    int bar_col = 0;
    int columns = 0;
    int rows = 0;
    std::vector<int> crushing_row;  // per contact: first of its four crushing rows, -1 when none
    std::vector<std::vector<double>> breakpoints;  // per contact: N of its columns mu_j, kN
    std::vector<std::vector<double>> rhs;          // per case: equilibrium right-hand sides
    std::vector<bool> has_live;                    // per case: any live load on a free block
    std::vector<double> col_lower, col_upper;

    int lambda(int load_case) const { return load_case - 1; }
    int n1(int contact) const { return contact_col[static_cast<std::size_t>(contact - 1)]; }
    bool ray_form(int contact) const { return rays[static_cast<std::size_t>(contact - 1)]; }
    int bar(int number) const { return bar_col + number - 1; }

    // The steps of the assembly, in the order the constructor takes them.
    void set_units(const Model& m);
    void number_columns(const Model& m);
    void put_force(Assembly& a, const Model& m, int c, int block, Point p, Point f) const;
    void put_load_factors(Assembly& a, const Model& m);
    void put_contacts(Assembly& a, const Model& m);
    void put_contact(Assembly& a, const Model& m, int i);
    void put_bars(Assembly& a, const Model& m);
};

void Programme::Layout::set_units(const Model& m)
{
    cases = m.settings.load_case_count;
    length_unit = m.size();
    // Force unit: the largest total dead weight acting on free blocks over the cases (the live
    // loads when there is none), so equilibrium rows read in fractions of the structure.
    double dead_total = 0.0, live_total = 0.0;
    for (const auto& list : m.loads) {
        double dead = 0.0, live = 0.0;
        for (const Load& load : list) {
            if (load.block == 0 || m.block(load.block).fixed) continue;
            (load.live ? live : dead) += std::hypot(load.force.x, load.force.y);
        }
        dead_total = std::max(dead_total, dead);
        live_total = std::max(live_total, live);
    }
    force_unit = dead_total > 0.0 ? dead_total : (live_total > 0.0 ? live_total : 1.0);
}

// Three equilibrium rows per free block, first; the load-factor columns, then each contact's
// columns, then one per bar.
void Programme::Layout::number_columns(const Model& m)
{
    block_row.assign(m.blocks.size(), -1);
    for (std::size_t b = 0; b < m.blocks.size(); ++b) {
        if (!m.blocks[b].fixed) {
            block_row[b] = rows;
            rows += 3;
        }
    }
    equilibrium_rows = rows;
    const int contacts = static_cast<int>(m.contacts.size());
    // A plain contact (friction, no constraint code, no crushing rows) holds its force as four
    // rays of the friction cone, n1 or n2 with a shear of +mu or -mu times it: the same forces
    // as n1, n2 >= 0 and |s| <= mu (n1 + n2), with no friction rows.
    contact_col.assign(static_cast<std::size_t>(contacts), 0);
    rays.assign(static_cast<std::size_t>(contacts), false);
    int next_col = cases;
    for (int i = 1; i <= contacts; ++i) {
        const Contact& c = m.contacts[static_cast<std::size_t>(i - 1)];
        const ConstraintCode code = m.constraint_between(c.block_a, c.block_b);
        rays[static_cast<std::size_t>(i - 1)] =
            c.friction > 0.0 && code.code() == 0 && !m.settings.crushing;
        contact_col[static_cast<std::size_t>(i - 1)] = next_col;
        next_col += ray_form(i) ? 4 : 3;
    }
    bar_col = next_col;
    columns = bar_col + static_cast<int>(m.bars.size());
    col_lower.assign(static_cast<std::size_t>(columns), 0.0);
    col_upper.assign(static_cast<std::size_t>(columns), 0.0);
    crushing_row.assign(static_cast<std::size_t>(contacts), -1);
    breakpoints.assign(static_cast<std::size_t>(contacts), {});
}

// A force f (per unit of column c's value) at p on block b enters b's three rows.
void Programme::Layout::put_force(Assembly& a, const Model& m, int c, int block, Point p,
                                  Point f) const
{
    if (block == 0) return;
    const int r = block_row[static_cast<std::size_t>(block - 1)];
    if (r < 0) return;
    const Point g = m.block(block).centroid;
    a.put(c, r, f.x);
    a.put(c, r + 1, f.y);
    a.put(c, r + 2, cross({p.x - g.x, p.y - g.y}, f) / length_unit);
}

// Load-factor columns: each case's live loads on free blocks, summed per row; its dead loads go
// to the case's right-hand sides.
void Programme::Layout::put_load_factors(Assembly& a, const Model& m)
{
    const double F0 = force_unit, L0 = length_unit;
    rhs.assign(static_cast<std::size_t>(cases),
               std::vector<double>(static_cast<std::size_t>(equilibrium_rows), 0.0));
    for (int k = 1; k <= cases; ++k) {
        std::vector<double> live(static_cast<std::size_t>(equilibrium_rows), 0.0);
        auto& dead_rhs = rhs[static_cast<std::size_t>(k - 1)];
        for (const Load& load : m.loads[static_cast<std::size_t>(k - 1)]) {
            if (load.block == 0) continue;
            const int r = block_row[static_cast<std::size_t>(load.block - 1)];
            if (r < 0) continue;
            const Point g = m.block(load.block).centroid;
            const double moment = cross({load.point.x - g.x, load.point.y - g.y}, load.force);
            auto& target = load.live ? live : dead_rhs;
            const double sign = load.live ? 1.0 : -1.0;  // dead loads move to the right-hand side
            target[static_cast<std::size_t>(r)] += sign * load.force.x / F0;
            target[static_cast<std::size_t>(r + 1)] += sign * load.force.y / F0;
            target[static_cast<std::size_t>(r + 2)] += sign * moment / (F0 * L0);
        }
        for (int r = 0; r < equilibrium_rows; ++r)
            a.put(lambda(k), r, live[static_cast<std::size_t>(r)]);
        has_live.push_back(!a.col[static_cast<std::size_t>(lambda(k))].empty());
    }
}

void Programme::Layout::put_contacts(Assembly& a, const Model& m)
{
    for (int i = 1; i <= static_cast<int>(m.contacts.size()); ++i) put_contact(a, m, i);
}

// Contact i's forces: on A along +normal / +tangent, on B the opposite; its friction rows and,
// at finite strength, its four crushing rows.
void Programme::Layout::put_contact(Assembly& a, const Model& m, int i)
{
    const Contact& c = m.contacts[static_cast<std::size_t>(i - 1)];
    const int n1 = this->n1(i), n2 = n1 + 1, s = n1 + 2;
    const bool a_free = c.active && !m.block(c.block_a).fixed;
    const bool b_free = c.active && !m.block(c.block_b).fixed;
    if (!a_free && !b_free) return;  // fixed at 0: carries nothing anyone reads
    if (ray_form(i)) {
        // Columns n1 with shear +mu n1, n1 with -mu n1, n2 with +mu n2, n2 with -mu n2; a shear
        // has the same arm anywhere on the face, so each ray acts at its face end.
        for (int ray = 0; ray < 4; ++ray) {
            const Point end = ray < 2 ? c.e1 : c.e2;
            const double mu = ray % 2 == 0 ? c.friction : -c.friction;
            for (int side = 0; side < 2; ++side) {
                const int block = side == 0 ? c.block_a : c.block_b;
                const double sign = side == 0 ? 1.0 : -1.0;
                put_force(a, m, n1 + ray, block, end,
                          {sign * (c.normal.x + mu * c.tangent.x),
                           sign * (c.normal.y + mu * c.tangent.y)});
            }
            col_upper[static_cast<std::size_t>(n1 + ray)] = kInf;
        }
        return;
    }
    const ConstraintCode code = m.constraint_between(c.block_a, c.block_b);
    for (int side = 0; side < 2; ++side) {
        const int block = side == 0 ? c.block_a : c.block_b;
        const double sign = side == 0 ? 1.0 : -1.0;
        const Point n{sign * c.normal.x, sign * c.normal.y};
        const Point t{sign * c.tangent.x, sign * c.tangent.y};
        put_force(a, m, n1, block, c.e1, n);
        put_force(a, m, n2, block, c.e2, n);
        put_force(a, m, s, block, c.e1, t);  // a force along the face has the same arm anywhere
    }
    col_lower[static_cast<std::size_t>(n1)] = code.lock_second ? -kInf : 0.0;
    col_lower[static_cast<std::size_t>(n2)] = code.lock_first ? -kInf : 0.0;
    col_upper[static_cast<std::size_t>(n1)] = kInf;
    col_upper[static_cast<std::size_t>(n2)] = kInf;
    if (code.no_sliding) {
        col_lower[static_cast<std::size_t>(s)] = -kInf;
        col_upper[static_cast<std::size_t>(s)] = kInf;
    } else if (c.friction > 0.0) {
        // |s| <= mu (n1 + n2)
        col_lower[static_cast<std::size_t>(s)] = -kInf;
        col_upper[static_cast<std::size_t>(s)] = kInf;
        for (double dir : {1.0, -1.0}) {
            const int r = a.new_row(-kInf, 0.0);
            a.put(s, r, dir);
            a.put(n1, r, -c.friction);
            a.put(n2, r, -c.friction);
        }
    }  // friction 0: s stays fixed at 0
    if (m.settings.crushing && !code.lock_first && !code.lock_second) {
        // n1 + n2 - sum b mu = 0, sum mu <= 1, n1 - sum g mu >= 0, n2 - sum g mu >= 0; free
        // (rigid) until set_crushing turns them on, the mu columns come with breakpoints.
        const int r = a.new_row(-kInf, kInf);
        crushing_row[static_cast<std::size_t>(i - 1)] = r;
        a.new_row(-kInf, 1.0);
        a.new_row(-kInf, kInf);
        a.new_row(-kInf, kInf);
        a.put(n1, r, 1.0);
        a.put(n2, r, 1.0);
        a.put(n1, r + 2, 1.0);
        a.put(n2, r + 3, 1.0);
    }
}

// Bars: f along the axis on the end-1 block, the opposite on the end-2 block.
void Programme::Layout::put_bars(Assembly& a, const Model& m)
{
    for (std::size_t j = 0; j < m.bars.size(); ++j) {
        const Bar& bar = m.bars[j];
        const int c = this->bar(static_cast<int>(j) + 1);
        if (!m.bar_usable(bar)) continue;
        put_force(a, m, c, bar.block1, bar.end1, bar.axis);
        put_force(a, m, c, bar.block2, bar.end2, {-bar.axis.x, -bar.axis.y});
        col_lower[static_cast<std::size_t>(c)] = -bar.capacity2 / force_unit;
        col_upper[static_cast<std::size_t>(c)] = bar.capacity1 / force_unit;
    }
}

Programme::Programme(const Model& model, const std::atomic<bool>* stop,
                     const ProgrammeOptions& options)
    : model_(model), stop_(stop), plain_(options.plain), layout_(std::make_unique<Layout>())
{
    Layout& L = *layout_;
    L.set_units(model_);
    L.number_columns(model_);
    Assembly a;
    a.col.resize(static_cast<std::size_t>(L.columns));
    a.row_lower.assign(static_cast<std::size_t>(L.equilibrium_rows), 0.0);
    a.row_upper.assign(static_cast<std::size_t>(L.equilibrium_rows), 0.0);
    L.put_load_factors(a, model_);
    L.put_contacts(a, model_);
    L.put_bars(a, model_);
    L.rows = static_cast<int>(a.row_lower.size());
    const long elements = load(a);
    settle_options(options);
#ifdef TAVO_ENGINE_METHOD_CHOICE
    // The benches' method-choice build names each programme's size and shape.
    std::fprintf(stderr, "programme %d rows %d columns %ld elements %d deep\n", L.rows, L.columns,
                 elements, support_depth(model_));
#else
    (void)elements;
#endif
}

long Programme::load(const Assembly& a)
{
    const Layout& L = *layout_;
    std::vector<CoinBigIndex> start(static_cast<std::size_t>(L.columns) + 1, 0);
    std::vector<int> index;
    std::vector<double> value;
    for (int c = 0; c < L.columns; ++c) {
        for (const auto& [r, v] : a.col[static_cast<std::size_t>(c)]) {
            index.push_back(r);
            value.push_back(v);
        }
        start[static_cast<std::size_t>(c) + 1] = static_cast<CoinBigIndex>(index.size());
    }
    CoinPackedMatrix matrix(true, L.rows, L.columns, static_cast<CoinBigIndex>(index.size()),
                            value.data(), index.data(), start.data(), nullptr);
    std::vector<double> objective(static_cast<std::size_t>(L.columns), 0.0);
    clp_ = std::make_unique<ClpSimplex>();
    clp_->setLogLevel(0);
    clp_->messageHandler()->setLogLevel(0);
    clp_->loadProblem(matrix, L.col_lower.data(), L.col_upper.data(), objective.data(),
                      a.row_lower.data(), a.row_upper.data());
    return static_cast<long>(index.size());
}

void Programme::settle_options(const ProgrammeOptions& options)
{
    const Layout& L = *layout_;
    const Model& m = model_;
    // The rows are already in units of the structure's weight and size, and CLP's own scaling
    // leaves optima that fail the unscaled check (the re-solve then doubles the time), so the
    // engine solves unscaled. A large programme solves with tight tolerances: the force unit is
    // the whole structure's dead weight, so CLP's default tolerance lets the load factor of a
    // long bridge drift by 1e-4 (see kLargeProgrammeTolerance).
    using Method = ProgrammeOptions::Method;
    // A crushing analysis solves cold only its first, rigid iteration and keeps the dual simplex
    // (see kBarrierColumnsPerRow).
    barrier_ = !plain_ && (options.method == Method::barrier ||
                           (options.method == Method::by_size && !m.settings.crushing &&
                            barrier_suits(m, L.rows, L.columns)));
    proof_barrier_ = !plain_ && options.method != Method::dual && m.settings.crushing &&
                     L.rows > kBarrierProofRows;
    using Scaling = ProgrammeOptions::Scaling;
    if (!plain_ && options.scaling != Scaling::on) clp_->scaling(0);
    // The plain solve keeps CLP's scaling but solves at the engine's tolerances, so that it solves
    // the same programme to the same accuracy and its times compare like with like.
    if (options.scaling == Scaling::by_size && !small_programme(m)) {
        clp_->setPrimalTolerance(kLargeProgrammeTolerance);
        clp_->setDualTolerance(kLargeProgrammeTolerance);
    }
    StopHandler handler(stop_);
    clp_->passInEventHandler(&handler);  // CLP keeps a clone
}

Programme::~Programme() = default;

int Programme::row_count() const
{
    return layout_->rows;
}
int Programme::column_count() const
{
    return layout_->columns;
}

bool Programme::crushable(int contact) const
{
    return contact >= 1 && contact <= static_cast<int>(layout_->crushing_row.size()) &&
           layout_->crushing_row[static_cast<std::size_t>(contact - 1)] >= 0;
}

void Programme::set_crushing(bool on)
{
    const Layout& L = *layout_;
    // The bounds of bound_implied hold only while the crushing rows imply them.
    if (interior_bounds_) bound_implied(on);
    crushing_on_ = on;
    optimum_case_ = 0;
    for (std::size_t i = 0; i < L.crushing_row.size(); ++i) {
        const int r = L.crushing_row[i];
        if (r < 0) continue;
        const bool rows_on = on && !L.breakpoints[i].empty();
        clp_->setRowBounds(r, rows_on ? 0.0 : -kInf, rows_on ? 0.0 : kInf);
        clp_->setRowBounds(r + 2, rows_on ? 0.0 : -kInf, kInf);
        clp_->setRowBounds(r + 3, rows_on ? 0.0 : -kInf, kInf);
    }
}

bool Programme::dead_load_beyond_zones(int load_case, const std::vector<double>& capacity,
                                       int& pivots)
{
    pivots = 0;
    const Layout& L = *layout_;
    const Model& m = model_;
    if (plain_ || load_case < 1 || load_case > L.cases) return false;
    const std::vector<double>& rhs = L.rhs[static_cast<std::size_t>(load_case - 1)];
    for (const auto& [dead, beyond] : beyond_zones_)
        if (dead == rhs) return beyond;
    // A part of the bridge that cannot stand, each joint it touches within its zone as if the
    // blocks beyond held firm, proves the whole cannot. A large bridge is tried in slices of its
    // free blocks by their centroids' x, each solved on its own; a small one whole.
    double left = kInf, right = -kInf;
    for (const Block& b : m.blocks) {
        if (b.fixed) continue;
        left = std::min(left, b.centroid.x);
        right = std::max(right, b.centroid.x);
    }
    const int slices = L.rows > kZoneWholeRows ? kZoneSlices : 1;
    bool beyond = false;
    pivots_ = 0;
    for (int k = 0; k < slices && !beyond && !stopped(); ++k) {
        const double from = left + (right - left) * k / slices;
        const double to = k + 1 == slices ? kInf : left + (right - left) * (k + 1) / slices;
        std::vector<bool> part(m.blocks.size());
        for (std::size_t b = 0; b < m.blocks.size(); ++b) {
            const double x = m.blocks[b].centroid.x;
            part[b] = !m.blocks[b].fixed && x >= from && x < to;
        }
        beyond = part_beyond_zones(load_case, capacity, part);
    }
    pivots = pivots_;
    if (!stopped()) beyond_zones_.emplace_back(rhs, beyond);
    return beyond;
}

bool Programme::part_beyond_zones(int load_case, const std::vector<double>& capacity,
                                  const std::vector<bool>& part)
{
    const Layout& L = *layout_;
    const Model& m = model_;
    const std::vector<double>& rhs = L.rhs[static_cast<std::size_t>(load_case - 1)];
    const double F0 = L.force_unit;

    // The programme's contact and bar forces without breakpoint columns and crushing rows, every
    // load factor held at 0, the equilibrium rows of the part's blocks alone (the others free),
    // and a column for the share of the dead loads that stands.
    ClpSimplex outer(*clp_);
    outer.setLogLevel(0);
    std::vector<int> gone;
    for (int c = L.bar_col + static_cast<int>(m.bars.size()); c < outer.numberColumns(); ++c)
        gone.push_back(c);
    outer.deleteColumns(static_cast<int>(gone.size()), gone.data());
    gone.clear();
    for (const int r : L.crushing_row)
        if (r >= 0)
            for (int k = 0; k < 4; ++k) gone.push_back(r + k);
    outer.deleteRows(static_cast<int>(gone.size()), gone.data());  // after every equilibrium row
    for (int k = 1; k <= L.cases; ++k) {
        outer.setColumnBounds(L.lambda(k), 0.0, 0.0);
        outer.setObjectiveCoefficient(L.lambda(k), 0.0);
    }
    std::vector<int> share_rows;
    std::vector<double> share_values;
    for (std::size_t b = 0; b < m.blocks.size(); ++b) {
        const int first = L.block_row[b];
        for (int r = first; first >= 0 && r < first + 3; ++r) {
            const double dead = rhs[static_cast<std::size_t>(r)];
            outer.setRowBounds(r, part[b] ? 0.0 : -kInf, part[b] ? 0.0 : kInf);
            if (!part[b] || dead == 0.0) continue;
            share_rows.push_back(r);
            share_values.push_back(-dead);
        }
    }
    const CoinBigIndex share_start[2] = {0, static_cast<CoinBigIndex>(share_rows.size())};
    const double lower = 0.0, upper = 1.0, cost = -1.0;  // maximise the share, at most whole
    outer.addColumns(1, &lower, &upper, &cost, share_start, share_rows.data(), share_values.data());
    const int share = outer.numberColumns() - 1;

    // Each crushing joint's zone, n1 and n2 >= g(N) = N^2 / (2 s), lies within the tangents of
    // g: at N = t s, n1 >= t N - t^2 s / 2, that is (1 - t) n1 - t n2 >= -t^2 s / 2 (and so
    // for n2); at t = 1 that is n1, n2 <= s / 2, bounds on the columns. A shear keeps within
    // the friction rows' mu s, which its bound says outright.
    std::vector<double> row_lower, row_upper;
    std::vector<CoinBigIndex> row_start{0};
    std::vector<int> row_columns;
    std::vector<double> row_values;
    for (std::size_t i = 0; i < m.contacts.size() && i < capacity.size(); ++i) {
        const Contact& c = m.contacts[i];
        if (L.crushing_row[i] < 0 || !(capacity[i] > 0.0) || !c.active) continue;
        const double s = capacity[i] / F0;
        const int n1 = L.n1(static_cast<int>(i) + 1), n2 = n1 + 1, shear = n1 + 2;
        outer.setColumnBounds(n1, 0.0, 0.5 * s);
        outer.setColumnBounds(n2, 0.0, 0.5 * s);
        if (c.friction > 0.0 && !m.constraint_between(c.block_a, c.block_b).no_sliding)
            outer.setColumnBounds(shear, -c.friction * s, c.friction * s);
        for (const double t : kZoneTangents) {
            // At t = 1/2 the two tangents make one row: |n1 - n2| <= s / 4.
            const bool both = t != 0.5;
            for (const auto& [a, b] : {std::pair{n1, n2}, std::pair{n2, n1}}) {
                row_columns.insert(row_columns.end(), {a, b});
                row_values.insert(row_values.end(), {1.0 - t, -t});
                row_start.push_back(static_cast<CoinBigIndex>(row_columns.size()));
                row_lower.push_back(-0.5 * t * t * s);
                row_upper.push_back(both ? kInf : 0.5 * t * t * s);
                if (!both) break;
            }
        }
    }
    outer.addRows(static_cast<int>(row_lower.size()), row_lower.data(), row_upper.data(),
                  row_start.data(), row_columns.data(), row_values.data());

    // Every force 0 stands, so the programme has a point and an optimum. Presolve takes out the
    // rows and columns beyond the part.
    ClpSolve options;
    options.setSolveType(ClpSolve::useDual);
    options.setPresolveType(ClpSolve::presolveOn);
    outer.setMaximumIterations(iteration_bound(outer));
    if (auto* watch = dynamic_cast<StopHandler*>(outer.eventHandler())) watch->reset();
    outer.initialSolve(options);
    pivots_ += outer.numberIterations();
    if (outer.status() != 0 || !(outer.primalColumnSolution()[share] < 1.0 - kZoneShareMargin))
        return false;
    // The multipliers of that optimum, with the whole dead load, are the certificate.
    const std::vector<double> y(outer.dualRowSolution(),
                                outer.dualRowSolution() + outer.numberRows());
    outer.setColumnBounds(share, 1.0, 1.0);
    return ray_proves_infeasible(outer, y.data());
}

const Programme::Standing* Programme::known_standing(int load_case) const
{
    const std::vector<double>& rhs = layout_->rhs[static_cast<std::size_t>(load_case - 1)];
    const int columns = clp_->numberColumns();
    // New columns only widen the crushing zones, so an equilibrium found stays one.
    for (const Standing& k : standing_) {
        if (k.crushing != crushing_on_ || k.rhs != rhs) continue;
        if (k.stands ? k.columns <= columns : k.columns == columns) return &k;
    }
    return nullptr;
}

bool Programme::stands_unloaded(int load_case)
{
    const Layout& L = *layout_;
    if (plain_ || load_case < 1 || load_case > L.cases) return true;
    if (const Standing* known = known_standing(load_case)) return known->stands;
    const std::vector<double>& rhs = L.rhs[static_cast<std::size_t>(load_case - 1)];
    const int columns = clp_->numberColumns();
    // Every factor fixed at 0 and no objective: a feasibility problem, solved on a copy that
    // starts from the last basis, so the solves of the cases keep their own path.
    ClpSimplex check(*clp_);
    check.setLogLevel(0);
    for (int k = 1; k <= L.cases; ++k) {
        check.setColumnBounds(L.lambda(k), 0.0, 0.0);
        check.setObjectiveCoefficient(L.lambda(k), 0.0);
    }
    for (std::size_t r = 0; r < rhs.size(); ++r) {
        check.setRowBounds(static_cast<int>(r), rhs[r], rhs[r]);
    }
    StopHandler handler(stop_);
    check.passInEventHandler(&handler);
    if (basis_case_ == 0) check.allSlackBasis(true);
    int pivots = 0;
    int result = bounded_simplex(check, false, stop_, pivots);
    if (result == 0 && !feasible_unscaled(check)) result = -1;
    if (result != 0 && !stopped() && !(result == 1 && infeasibility_proven(check))) {
        // Confirm from scratch with tight tolerances, as a solve confirms a failure met from a
        // warm start or an optimum that is not feasible unscaled (unless the dual simplex's
        // infeasibility ray is itself a proof).
        check.setPrimalTolerance(kTightTolerance);
        check.setDualTolerance(kTightTolerance);
        check.allSlackBasis(true);
        result = bounded_simplex(check, true, stop_, pivots);
        if (result == 0 && !feasible_unscaled(check)) result = -1;
    }
    // Only a proof of no equilibrium counts: trouble or a stop leaves the factor as found.
    const bool stands = result != 1;
    if (!stopped()) standing_.push_back({rhs, crushing_on_, columns, stands});
    return stands;
}

int Programme::add_crushing_breakpoints(const std::vector<std::vector<double>>& forces,
                                        const std::vector<double>& capacity, bool around)
{
    Layout& L = *layout_;
    const double F0 = L.force_unit;
    std::vector<double> elements;
    std::vector<int> rows;
    std::vector<CoinBigIndex> starts{0};
    for (std::size_t i = 0; i < L.crushing_row.size() && i < forces.size(); ++i) {
        const int r = L.crushing_row[i];
        if (r < 0 || i >= capacity.size() || !(capacity[i] > 0.0)) continue;
        const double s = capacity[i];
        std::vector<double>& have = L.breakpoints[i];
        // Adds b unless a breakpoint lies within kBreakpointSpacing of the face's force of it or
        // the chords already keep the resultant at b within kBreakpointGap of the face of where
        // its zone needs it (the chord from a to c lies (b - a)(c - b) / 2s above the parabola).
        auto insert = [&](double b) {
            b = std::min(b, s);
            if (!(b > 0.0)) return;
            const double spacing = kBreakpointSpacing * s;
            const auto at = std::lower_bound(have.begin(), have.end(), b);
            if ((at != have.end() && *at - b <= spacing) ||
                (at != have.begin() && b - *(at - 1) <= spacing))
                return;
            // Beyond the last breakpoint the region ends: such a b always counts.
            const double a = at == have.begin() ? 0.0 : *(at - 1);
            if (at != have.end() && (b - a) * (*at - b) / (2.0 * s * b) <= kBreakpointGap) return;
            have.insert(at, b);
            const double g = b * b / (2.0 * s);
            for (const auto& [row, v] :
                 {std::pair{r, -b / F0}, {r + 1, 1.0}, {r + 2, -g / F0}, {r + 3, -g / F0}}) {
                rows.push_back(row);
                elements.push_back(v);
            }
            starts.push_back(static_cast<CoinBigIndex>(rows.size()));
        };
        for (const double b : forces[i]) {
            insert(b);
            if (!around || have.empty() || !(b > kBreakpointSpacing * s)) continue;
            // The breakpoint nearest b and the middles of the chords on either side of it: an
            // optimum that sits on a breakpoint moves off it only once its neighbours close in.
            auto at = std::lower_bound(have.begin(), have.end(), std::min(b, s));
            if (at == have.end() || (at != have.begin() && b - *(at - 1) < *at - b)) --at;
            const double p = *at;
            const double before = at == have.begin() ? 0.0 : *(at - 1);
            const double after = at + 1 == have.end() ? s : *(at + 1);
            insert(0.5 * (before + p));
            insert(0.5 * (p + after));
        }
    }
    const int added = static_cast<int>(starts.size()) - 1;
    if (added == 0) return 0;
    const std::vector<double> lower(static_cast<std::size_t>(added), 0.0);
    const std::vector<double> upper(static_cast<std::size_t>(added), kInf);
    const std::vector<double> objective(static_cast<std::size_t>(added), 0.0);
    const int first = clp_->numberColumns();
    clp_->addColumns(added, lower.data(), upper.data(), objective.data(), starts.data(),
                     rows.data(), elements.data());
    // New columns start at their bound of 0, so a warm start keeps its basis and its point.
    for (int c = first; c < clp_->numberColumns(); ++c)
        clp_->setColumnStatus(c, ClpSimplex::atLowerBound);
    L.columns = clp_->numberColumns();
    return added;
}

void Programme::prepare_case(int load_case)
{
    const Layout& L = *layout_;
    for (int k = 1; k <= L.cases; ++k) {
        const bool active = k == load_case;
        clp_->setColumnBounds(L.lambda(k), 0.0, active ? kInf : 0.0);
        clp_->setObjectiveCoefficient(L.lambda(k), active ? -1.0 : 0.0);  // maximise lambda
    }
    const auto& rhs = L.rhs[static_cast<std::size_t>(load_case - 1)];
    for (std::size_t r = 0; r < rhs.size(); ++r) {
        clp_->setRowBounds(static_cast<int>(r), rhs[r], rhs[r]);
    }
}

void Programme::tree_basis()
{
    // Each free block, reached outward from the fixed blocks over active contacts, takes three
    // force columns of the contact it was reached by in place of its three equilibrium slacks: a
    // statically determinate tree of forces. Blocks not reached keep their slacks; where the
    // columns are dependent (a contact with a fixed shear, coincident face ends) CLP's
    // factorization puts the slacks back.
    const Layout& L = *layout_;
    const Model& m = model_;
    const int blocks = static_cast<int>(m.blocks.size());
    std::vector<std::vector<int>> touching(static_cast<std::size_t>(blocks));
    for (int i = 1; i <= static_cast<int>(m.contacts.size()); ++i) {
        const Contact& c = m.contacts[static_cast<std::size_t>(i - 1)];
        if (!c.active || c.block_a < 1 || c.block_b < 1) continue;
        touching[static_cast<std::size_t>(c.block_a - 1)].push_back(i);
        touching[static_cast<std::size_t>(c.block_b - 1)].push_back(i);
    }
    std::vector<int> queue;
    std::vector<bool> seen(static_cast<std::size_t>(blocks), false);
    for (int b = 0; b < blocks; ++b)
        if (L.block_row[static_cast<std::size_t>(b)] < 0) {
            seen[static_cast<std::size_t>(b)] = true;
            queue.push_back(b);
        }
    for (std::size_t q = 0; q < queue.size(); ++q) {
        for (const int i : touching[static_cast<std::size_t>(queue[q])]) {
            const Contact& c = m.contacts[static_cast<std::size_t>(i - 1)];
            const int other = (c.block_a - 1 == queue[q] ? c.block_b : c.block_a) - 1;
            if (seen[static_cast<std::size_t>(other)]) continue;
            seen[static_cast<std::size_t>(other)] = true;
            queue.push_back(other);
            const int r = L.block_row[static_cast<std::size_t>(other)];
            for (int k = 0; k < 3; ++k) {
                clp_->setColumnStatus(L.n1(i) + k, ClpSimplex::basic);
                clp_->setRowStatus(r + k, ClpSimplex::isFixed);
                clp_->primalRowSolution()[r + k] = clp_->rowLower()[r + k];
            }
        }
    }
}

int Programme::run(bool primal, bool values_pass, int start_finish)
{
    return bounded_simplex(*clp_, primal, stop_, pivots_, values_pass, start_finish);
}

int Programme::run_to_equilibrium(int start_finish)
{
    // The proof needs a point, not an optimum of its zero objective: the dual simplex ends at the
    // first basis whose point meets every bound, where CLP would factorize the basis again to
    // confirm an optimum. The caller checks the point unscaled, as after any run. Rigid analyses
    // only: at finite strength the zones follow the optimum's forces, which another point moves.
    //
    // Its leaving rows are chosen by the largest infeasibility (Dantzig), not by CLP's steepest
    // edge, whose weights cost one more solve with the basis per pivot; from the tree of forces
    // that takes fewer pivots as well on the rings of a thickness bisection.
    auto* watch = dynamic_cast<StopHandler*>(clp_->eventHandler());
    if (watch != nullptr) watch->stop_when_feasible(true);
    const std::unique_ptr<ClpDualRowPivot> pricing(clp_->dualRowPivot()->clone(true));
    ClpDualRowDantzig largest;
    clp_->setDualRowPivotAlgorithm(largest);
    const int status = run(false, false, start_finish);
    clp_->setDualRowPivotAlgorithm(*pricing);
    if (watch != nullptr) watch->stop_when_feasible(false);
    return status;
}

int Programme::run_from_equilibrium(int start_finish)
{
    // The run starts at the proof's point, which meets every bound, so the weight CLP's primal
    // puts on infeasibilities only matters should it lose that point. Left at CLP's default, the
    // primal first relaxes it (to 1e8 here, from the one reduced cost of the factor) and works the
    // solution out once more, a tenth of a 1-pivot run; set, it skips that pass.
    const double weight = clp_->infeasibilityCost();
    clp_->setInfeasibilityCost(kStandingInfeasibilityWeight);
    const int status = run(true, false, start_finish);
    clp_->setInfeasibilityCost(weight);
    return status;
}

int Programme::run_barrier()
{
    // Presolve, the barrier on the programme it scales for itself, then crossover to a basis
    // (the next case starts from it) and CLP's clean-up on the whole programme, all at the
    // barrier's tolerances (see kBarrierTolerance).
    const double primal_tol = clp_->primalTolerance();
    const double dual_tol = clp_->dualTolerance();
    clp_->setPrimalTolerance(kBarrierTolerance);
    clp_->setDualTolerance(kBarrierTolerance);
    ClpSolve options;
    options.setSolveType(ClpSolve::useBarrier);
    options.setPresolveType(ClpSolve::presolveOn);
    options.setSpecialOption(4, kBarrierOptions);
    clp_->setMaximumIterations(iteration_bound(*clp_));
    if (auto* watch = dynamic_cast<StopHandler*>(clp_->eventHandler())) watch->reset();
    clp_->initialSolve(options);
    pivots_ += clp_->numberIterations();
    clp_->setPrimalTolerance(primal_tol);
    clp_->setDualTolerance(dual_tol);
    return clp_->status();
}

int Programme::run_from_point()
{
    std::vector<double> x = std::move(start_point_);
    start_point_.clear();
    const int cols = clp_->numberColumns();
    x.resize(static_cast<std::size_t>(cols), 0.0);
    std::copy(x.begin(), x.end(), clp_->primalColumnSolution());
    statuses_for_point();
    // A point that meets every row already proves the dead loads stand.
    if (feasible_unscaled(*clp_)) return 0;
    return run(true, true);
}

void Programme::statuses_for_point()
{
    const int cols = clp_->numberColumns();
    const double* lower = clp_->columnLower();
    const double* upper = clp_->columnUpper();
    double* value = clp_->primalColumnSolution();
    for (int c = 0; c < cols; ++c) {
        const double v = std::clamp(value[c], lower[c], upper[c]);
        value[c] = v;
        if (v == lower[c])
            clp_->setColumnStatus(c, ClpSimplex::atLowerBound);
        else if (v == upper[c])
            clp_->setColumnStatus(c, ClpSimplex::atUpperBound);
        else if (v == 0.0)
            clp_->setColumnStatus(c, ClpSimplex::isFree);
        else
            clp_->setColumnStatus(c, ClpSimplex::superBasic);
    }
    const int rows = clp_->numberRows();
    clp_->matrix()->times(value, clp_->primalRowSolution());
    for (int r = 0; r < rows; ++r) clp_->setRowStatus(r, ClpSimplex::basic);
}

void Programme::bound_implied(bool on)
{
    const Layout& L = *layout_;
    const Model& m = model_;
    // The bounds the crushing rows imply: sum mu <= 1 and N = sum b mu keep N within the largest
    // breakpoint S, and n1, n2 >= g(N) >= 0 keep each within N; the friction rows keep the shear
    // within mu N. Off, the columns are as built (crushable joints lock neither end).
    for (std::size_t i = 0; i < m.contacts.size(); ++i) {
        if (L.crushing_row[i] < 0 || L.breakpoints[i].empty()) continue;
        const Contact& c = m.contacts[i];
        const double S = on ? L.breakpoints[i].back() / L.force_unit : kInf;
        const int n1 = L.n1(static_cast<int>(i) + 1);
        clp_->setColumnBounds(n1, 0.0, S);
        clp_->setColumnBounds(n1 + 1, 0.0, S);
        if (c.friction > 0.0 && !m.constraint_between(c.block_a, c.block_b).no_sliding)
            clp_->setColumnBounds(n1 + 2, on ? -c.friction * S : -kInf, on ? c.friction * S : kInf);
    }
    for (int c = L.bar_col + static_cast<int>(m.bars.size()); c < clp_->numberColumns(); ++c)
        clp_->setColumnBounds(c, 0.0, on ? 1.0 : kInf);
}

std::unique_ptr<ClpSimplex> Programme::solver_copy() const
{
    auto copy = std::make_unique<ClpSimplex>(*clp_);
    copy->setLogLevel(0);
    copy->messageHandler()->setLogLevel(0);
    StopHandler handler(stop_);
    copy->passInEventHandler(&handler);  // CLP keeps a clone, watching the copy
    return copy;
}

Programme::Proof Programme::interior_proof()
{
    // The bounds stay while the crushing rows are on: the programme's later solves then take the
    // barrier's basis as it is.
    interior_bounds_ = true;
    bound_implied(true);
    const int cols = clp_->numberColumns();
    std::unique_ptr<ClpSimplex> copy = solver_copy();
    for (int c = 0; c < cols; ++c) copy->setObjectiveCoefficient(c, 0.0);
    copy->scaling(0);
    copy->setPrimalTolerance(kBarrierTolerance);
    copy->setDualTolerance(kBarrierTolerance);
    ClpSolve options;
    options.setSolveType(ClpSolve::useBarrierNoCross);
    options.setPresolveType(ClpSolve::presolveOff);
    options.setSpecialOption(4, kInteriorProofOptions);
    const std::clock_t began = std::clock();
    copy->initialSolve(options);
    pivots_ += copy->numberIterations();
    note_interior("proof", copy->status(), copy->numberIterations(), began);
    if (copy->status() != 0 || stopped()) return {-1};
    // Its point counts only when it meets the programme's own rows and bounds, unscaled.
    const std::vector<double> before(clp_->primalColumnSolution(),
                                     clp_->primalColumnSolution() + cols);
    std::copy(copy->primalColumnSolution(), copy->primalColumnSolution() + cols,
              clp_->primalColumnSolution());
    if (!unscaled_feasible()) {
        std::copy(before.begin(), before.end(), clp_->primalColumnSolution());
        return {-1};
    }
    Proof proof;
    proof.status = 0;
    proof.interior = true;
    return proof;
}

int Programme::interior_factor(int load_case)
{
    const Layout& L = *layout_;
    const int lambda = L.lambda(load_case);
    std::unique_ptr<ClpSimplex> copy = solver_copy();
    // The factor's column in units of its largest entry: the live loads are parts of the whole
    // dead weight (down to 1e-10), and unscaled the mechanism's velocities, the duals, run to
    // 1e5 times the forces, which the barrier's Cholesky cannot carry.
    const CoinPackedMatrix& A = *clp_->matrix();
    const CoinBigIndex start = A.getVectorStarts()[lambda];
    const int length = A.getVectorLengths()[lambda];
    double largest = 0.0;
    for (CoinBigIndex k = start; k < start + length; ++k)
        largest = std::max(largest, std::fabs(A.getElements()[k]));
    if (!(largest > 0.0)) return -1;
    const double unit = 1.0 / largest;
    for (CoinBigIndex k = start; k < start + length; ++k)
        copy->modifyCoefficient(A.getIndices()[k], lambda, A.getElements()[k] * unit);
    copy->setNewRowCopy(nullptr);  // the copy's row-wise matrix, if any, is the old one
    copy->setWhatsChanged(0);
    copy->scaling(kInteriorFactorScaling);
    copy->setPrimalTolerance(kInteriorFactorTolerance);
    copy->setDualTolerance(kInteriorFactorTolerance);
    copy->setMaximumIterations(iteration_bound(*copy));
    ClpSolve options;
    options.setSolveType(ClpSolve::useBarrier);
    options.setPresolveType(ClpSolve::presolveOn);
    options.setSpecialOption(4, kBarrierOptions);
    std::clock_t began = std::clock();
    copy->initialSolve(options);
    pivots_ += copy->numberIterations();
    note_interior("factor", copy->status(), copy->numberIterations(), began);
    if (copy->status() != 0 || stopped()) return -1;
    // Its basis and point on the programme itself, the factor back in its own units.
    const int rows = clp_->numberRows(), cols = clp_->numberColumns();
    std::copy(copy->statusArray(), copy->statusArray() + rows + cols, clp_->statusArray());
    double* x = clp_->primalColumnSolution();
    std::copy(copy->primalColumnSolution(), copy->primalColumnSolution() + cols, x);
    x[lambda] *= unit;
    clp_->matrix()->times(x, clp_->primalRowSolution());
    began = std::clock();
    const int before = pivots_;
    const int status = run(true);
    note_interior("finish", status, pivots_ - before, began);
    return status;
}

void Programme::start_from(const CaseResult& forces)
{
    const Layout& L = *layout_;
    const Model& m = model_;
    if (plain_ || basis_case_ != 0 || forces.contact_forces.size() != m.contacts.size() ||
        forces.bar_forces.size() != m.bars.size())
        return;
    const double F0 = L.force_unit;
    const int cols = clp_->numberColumns();
    std::vector<double> x(static_cast<std::size_t>(cols), 0.0);
    for (std::size_t i = 0; i < m.contacts.size(); ++i) {
        const ContactForce& f = forces.contact_forces[i];
        const int c = L.n1(static_cast<int>(i) + 1);
        if (L.ray_form(static_cast<int>(i) + 1)) return;  // crushing analyses have no rays
        x[static_cast<std::size_t>(c)] = f.n1 / F0;
        x[static_cast<std::size_t>(c) + 1] = f.n2 / F0;
        x[static_cast<std::size_t>(c) + 2] = f.shear / F0;
    }
    for (std::size_t j = 0; j < m.bars.size(); ++j)
        x[static_cast<std::size_t>(L.bar(static_cast<int>(j) + 1))] = forces.bar_forces[j] / F0;
    // The breakpoint columns (N, column) of each crushable contact, found by their first row.
    std::vector<int> contact_of_row(static_cast<std::size_t>(clp_->numberRows()), -1);
    for (std::size_t i = 0; i < L.crushing_row.size(); ++i)
        if (L.crushing_row[i] >= 0)
            contact_of_row[static_cast<std::size_t>(L.crushing_row[i])] = static_cast<int>(i);
    std::vector<std::vector<std::pair<double, int>>> breaks(m.contacts.size());
    const CoinPackedMatrix& A = *clp_->matrix();
    const int first = L.bar_col + static_cast<int>(m.bars.size());
    for (int c = first; c < cols; ++c) {
        const CoinBigIndex k = A.getVectorStarts()[c];
        if (A.getVectorLengths()[c] == 0) continue;
        const int i = contact_of_row[static_cast<std::size_t>(A.getIndices()[k])];
        if (i >= 0) breaks[static_cast<std::size_t>(i)].emplace_back(-A.getElements()[k] * F0, c);
    }
    // N on the chord between the breakpoints either side of it (beyond the last: at it).
    for (std::size_t i = 0; i < breaks.size(); ++i) {
        auto& b = breaks[i];
        if (b.empty()) continue;
        std::sort(b.begin(), b.end());
        const ContactForce& f = forces.contact_forces[i];
        const double N = std::max(0.0, f.n1 + f.n2);
        const auto above = std::lower_bound(b.begin(), b.end(), std::pair{N, -1});
        if (above == b.end()) {
            x[static_cast<std::size_t>(b.back().second)] = N / b.back().first;
        } else if (above == b.begin()) {
            x[static_cast<std::size_t>(above->second)] = N / above->first;
        } else {
            const auto below = above - 1;
            const double t = (N - below->first) / (above->first - below->first);
            x[static_cast<std::size_t>(below->second)] = 1.0 - t;
            x[static_cast<std::size_t>(above->second)] = t;
        }
    }
    start_point_ = std::move(x);
}

CaseResult Programme::standing_forces() const
{
    const Layout& L = *layout_;
    const Model& m = model_;
    CaseResult r;
    r.motions.assign(m.blocks.size(), Motion{});
    r.contact_forces.assign(m.contacts.size(), ContactForce{});
    r.bar_forces.assign(m.bars.size(), 0.0);
    r.bar_mobilised.assign(m.bars.size(), false);
    if (standing_point_.size() < static_cast<std::size_t>(L.bar_col) + m.bars.size()) {
        r.state = CaseState::failed;
        return r;
    }
    r.state = CaseState::solved;
    r.load_factor = 0.0;
    put_forces(standing_point_.data(), r);
    return r;
}

void Programme::put_forces(const double* x, CaseResult& r) const
{
    const Layout& L = *layout_;
    const Model& m = model_;
    r.contact_forces.resize(m.contacts.size());
    for (std::size_t i = 0; i < m.contacts.size(); ++i) {
        const int contact = static_cast<int>(i) + 1;
        const int c = L.n1(contact);
        if (L.ray_form(contact)) {
            const double mu = m.contacts[i].friction;
            r.contact_forces[i] = {(x[c] + x[c + 1]) * L.force_unit,
                                   (x[c + 2] + x[c + 3]) * L.force_unit,
                                   mu * (x[c] - x[c + 1] + x[c + 2] - x[c + 3]) * L.force_unit};
        } else {
            r.contact_forces[i] = {x[c] * L.force_unit, x[c + 1] * L.force_unit,
                                   x[c + 2] * L.force_unit};
        }
    }
    r.bar_forces.resize(m.bars.size());
    for (std::size_t j = 0; j < m.bars.size(); ++j)
        r.bar_forces[j] = x[L.bar(static_cast<int>(j) + 1)] * L.force_unit;
}

bool Programme::unscaled_feasible() const
{
    return feasible_unscaled(*clp_);
}

bool Programme::edge_factor_holds(int load_case) const
{
    return clp_->primalColumnSolution()[layout_->lambda(load_case)] > 0.0 &&
           feasible_unscaled(*clp_, kTightTolerance);
}

int Programme::confirm_edge(int load_case)
{
    // The optimum just found lies within CLP's tolerances of both sides of the edge. The dual
    // simplex goes on from its basis, which stays dual feasible, with every row and bound held to
    // kTightTolerance: an optimum with a factor above 0 whose point meets them stands, and no
    // point within them means no equilibrium of the dead loads with a factor of 0 or more. Any
    // other end decides neither.
    const double primal_tol = clp_->primalTolerance();
    const double dual_tol = clp_->dualTolerance();
    clp_->setPrimalTolerance(kTightTolerance);
    clp_->setDualTolerance(kTightTolerance);
    int status = run(false, false, kReuseFactorization);
    if (status == 0 && !edge_factor_holds(load_case)) status = -1;
    clp_->setPrimalTolerance(primal_tol);
    clp_->setDualTolerance(dual_tol);
    return status == 0 || status == 1 ? status : -1;
}

bool Programme::ray_proof() const
{
    return infeasibility_proven(*clp_);
}

Programme::Solution Programme::solve(int load_case, bool warm)
{
    pivots_ = 0;
    warm_started_ = false;
    Solution out = solve_case(load_case, warm, false);
    // A warm start begins at another case's (or iteration's) basis, in a CLP model that earlier
    // solves have worked on: an end other than a checked optimum there says nothing of this case
    // (a dual simplex from another case's basis can end on a point the unscaled rows reject, a
    // force left at the dual simplex's bound of 1e10). The case is solved again as it is when
    // solved first, dead-load proof included, and that answer stands.
    if (warm_started_ && out.outcome != Outcome::solved && out.outcome != Outcome::stopped)
        out = solve_case(load_case, false, true);
    out.pivots = pivots_;
    return out;
}

bool Programme::stopped() const
{
    return stop_ != nullptr && stop_->load();
}

Programme::Solution Programme::solve_case(int load_case, bool warm, bool afresh)
{
    const Layout& L = *layout_;
    Solution out;
    out.result.motions.assign(model_.blocks.size(), Motion{});
    out.result.contact_forces.assign(model_.contacts.size(), ContactForce{});
    out.result.bar_forces.assign(model_.bars.size(), 0.0);
    out.result.bar_mobilised.assign(model_.bars.size(), false);
    if (load_case < 1 || load_case > L.cases) return out;
    // Without live load nothing collapses: no factor, and no need to ask the solver.
    if (!L.has_live[static_cast<std::size_t>(load_case - 1)]) {
        out.result.state = CaseState::no_live_load;
        return out;
    }
    prepare_case(load_case);
    if (plain_) {
        clp_->allSlackBasis(true);
        clp_->dual();
        pivots_ += clp_->numberIterations();
        const int status = clp_->status();
        if (stopped()) {
            out.outcome = Outcome::stopped;
        } else if (status == 0) {
            out.outcome = Outcome::solved;
            out.result = extract(load_case);
        } else {
            out.result.state = failure_state(status);  // a plain solve reports no lock apart
        }
        return out;
    }
    const Standing* known = afresh ? nullptr : known_standing(load_case);
    if (known != nullptr && !known->stands && !model_.settings.crushing) {
        // The dead loads these cases share are proven to have no equilibrium: the bridge does not
        // stand under its own weight, whatever factor a vehicle might hold it up with, and the
        // case is unstable as the case that proved it was. Rigid analyses (at finite strength the
        // zones may still widen).
        out.result.state = CaseState::unstable;
        return out;
    }
    if (afresh) basis_case_ = 0;
    const bool warm_start = start_basis(load_case, warm);
    warm_started_ = warm_start;
    const bool barrier = barrier_ && !warm_start;
    // The optimum of the same rows with new columns at 0 is a feasible point: the primal simplex
    // goes on from it (the dual simplex would first have to take the new columns' prices in).
    const bool from_optimum = warm_start && optimum_case_ == load_case;
    optimum_case_ = 0;
    // The factor counts only when the dead loads alone stand. Unless that is known for these
    // dead loads and crushing rows, the solve proves it first (once per bridge and zone set), and
    // the factor goes on by the primal simplex from the equilibrium the proof found, so the proof
    // costs about one phase of the solve. Where the cold solves run the barrier (large rigid
    // programmes) the proof is a barrier solve of its own and the factor another, from no point.
    FactorRun factor{-1, warm_start};
    if (known == nullptr) {
        const Proof proof = prove_standing(load_case, warm_start, barrier);
        if (stopped()) return finish(load_case, std::nullopt, std::move(out));
        if (proof.status == 1) {
            out.result.state = CaseState::unstable;
            return out;
        }
        if (proof.status == 0 && !barrier) {
            factor = solve_from_standing(load_case, proof);
            factor.confirm_failure = factor.confirm_failure || warm_start;
        } else {
            // The factor from scratch: after a barrier's proof (the factor is a barrier solve of
            // its own, which starts from no point), or after trouble that proved neither way.
            clp_->allSlackBasis(true);
            factor.status = barrier ? run_barrier() : run(false);
        }
    } else {
        const std::clock_t began = std::clock();
        const int before = pivots_;
        factor.status = barrier ? run_barrier() : run(from_optimum);
        if (interior_bounds_ && crushing_on_)
            note_interior("later", factor.status, pivots_ - before, began);
    }
    if (stopped()) return finish(load_case, std::nullopt, std::move(out));
    out = finish(load_case, confirm_factor(factor, barrier), std::move(out));
    if (out.outcome == Outcome::solved) optimum_case_ = load_case;
    return out;
}

bool Programme::start_basis(int load_case, bool warm)
{
    const Layout& L = *layout_;
    const bool warm_start = warm && basis_case_ != 0;
    if (warm_start && basis_case_ != load_case) {
        // The new load-factor column takes the old one's place in the basis; with the previous
        // mechanism doing positive work on the new live loads the basis stays dual feasible.
        const int from = L.lambda(basis_case_), to = L.lambda(load_case);
        clp_->setColumnStatus(to, clp_->getColumnStatus(from));
        clp_->setColumnStatus(from, ClpSimplex::atLowerBound);
        clp_->primalColumnSolution()[from] = 0.0;
        if (clp_->getColumnStatus(to) != ClpSimplex::basic) clp_->primalColumnSolution()[to] = 0.0;
    } else if (!warm_start) {
        clp_->allSlackBasis(true);
    }
    basis_case_ = load_case;
    return warm_start;
}

Programme::Proof Programme::prove_standing(int load_case, bool warm_start, bool barrier)
{
    const Layout& L = *layout_;
    clp_->setColumnBounds(L.lambda(load_case), 0.0, 0.0);
    Proof proof = first_proof(warm_start, barrier);
    if (proof.status == 0 && !unscaled_feasible()) proof.status = -1;
    if (proof.status != 0 && !stopped() && !(proof.status == 1 && ray_proof())) {
        // Only a proof counts: a failure is confirmed from scratch with tight tolerances, unless
        // the dual simplex's infeasibility ray is itself a proof.
        proof.start_finish = 0;
        const double primal_tol = clp_->primalTolerance();
        const double dual_tol = clp_->dualTolerance();
        clp_->setPrimalTolerance(kTightTolerance);
        clp_->setDualTolerance(kTightTolerance);
        clp_->allSlackBasis(true);
        if (!model_.settings.crushing) tree_basis();
        proof.status = run(true);
        if (proof.status == 0 && !unscaled_feasible()) proof.status = -1;
        clp_->setPrimalTolerance(primal_tol);
        clp_->setDualTolerance(dual_tol);
    }
    clp_->setColumnBounds(L.lambda(load_case), 0.0, kInf);
    if (stopped()) return proof;
    if (proof.status == 0 && keep_standing_point_) {
        standing_point_.assign(clp_->primalColumnSolution(),
                               clp_->primalColumnSolution() + clp_->numberColumns());
    }
    // Trouble that proved neither way leaves the factor as found.
    standing_.push_back({L.rhs[static_cast<std::size_t>(load_case - 1)], crushing_on_,
                         clp_->numberColumns(), proof.status != 1});
    return proof;
}

Programme::Proof Programme::first_proof(bool warm_start, bool barrier)
{
    if (!start_point_.empty() && !warm_start) {
        // The first crushing proof of a bridge whose rigid iteration was solved apart: by the
        // barrier on the bounded form, else from the rigid equilibrium by the primal simplex.
        if (crushing_on_) {
            const Proof proof = interior_proof();
            if (proof.status == 0 || stopped()) {
                start_point_.clear();
                return proof;
            }
        }
        return {run_from_point(), 0, true};
    }
    if (barrier) return {run_barrier(), 0, false};
    // A crushing analysis of a size the barrier handles well proves its dead loads stand by the
    // barrier (see kBarrierProofRows).
    const long largest = crushing_on_ ? kBarrierCrushingProofLargestRows : kBarrierProofLargestRows;
    if (proof_barrier_ && layout_->rows <= largest) return barrier_proof();
    // With the factor held at 0 the proof has no objective, so any basis is dual feasible: a cold
    // proof starts from a tree of contact forces, fewer pivots than from the slack basis (whose
    // equality slacks must all leave it). Rigid analyses only: at finite strength the zones
    // follow the optimum's forces, which the start would move. The proof's factorization stays
    // for the primal simplex that goes on from its basis.
    if (model_.settings.crushing)
        return {run(false, false, kKeepFactorization), kReuseFactorization};
    if (!warm_start) tree_basis();
    return {run_to_equilibrium(kKeepFactorization), kReuseFactorization};
}

Programme::Proof Programme::barrier_proof()
{
    // The barrier is weak at proving a programme infeasible: when it finds no equilibrium, the
    // dual simplex takes over from the basis the solve started with, and the analysis's later
    // proofs keep to it (a bridge near crushing under its own weight costs one barrier, not one
    // per refinement of its chords).
    const int n = clp_->numberRows() + clp_->numberColumns();
    const std::vector<unsigned char> basis(clp_->statusArray(), clp_->statusArray() + n);
    const std::vector<double> x(clp_->primalColumnSolution(),
                                clp_->primalColumnSolution() + clp_->numberColumns());
    const int found = run_barrier();
    if ((found == 0 && unscaled_feasible()) || stopped()) return {found, 0, true};
    proof_barrier_ = false;
    std::copy(basis.begin(), basis.end(), clp_->statusArray());
    std::copy(x.begin(), x.end(), clp_->primalColumnSolution());
    return {run(false), 0, false};
}

Programme::FactorRun Programme::solve_from_standing(int load_case, const Proof& proof)
{
    // A rigid run keeps its factorization for confirm_edge.
    int status = -1;
    if (proof.interior) {
        const std::vector<double> point(clp_->primalColumnSolution(),
                                        clp_->primalColumnSolution() + clp_->numberColumns());
        status = interior_factor(load_case);
        if (status != 0 && !stopped()) {
            // The primal simplex from the proof's point, as after a barrier's proof.
            std::copy(point.begin(), point.end(), clp_->primalColumnSolution());
            statuses_for_point();
            status = run(true, true);
        }
    } else {
        status = model_.settings.crushing
                     ? run(true, proof.values_pass, proof.start_finish)
                     : run_from_equilibrium(proof.start_finish | kKeepFactorization);
    }
    if (status != 0 || stopped() ||
        clp_->primalColumnSolution()[layout_->lambda(load_case)] >= kEdgeFactor ||
        edge_factor_holds(load_case))
        return {status, true};
    // A factor at the edge of 0, where the dead loads may stand only within the tolerances, and
    // whose point does not meet every row and bound within kTightTolerance: the dual simplex
    // decides at kTightTolerance from this basis, and failing that the case is solved again cold
    // by the dual simplex, whose verdict stays the engine's.
    if (const int decided = confirm_edge(load_case); decided >= 0) return {decided, false};
    clp_->allSlackBasis(true);
    return {run(false), false};
}

std::optional<int> Programme::confirm_factor(FactorRun factor, bool barrier)
{
    int status = factor.status;
    if (status != 0 && barrier) {
        // The barrier is weak at proving a programme infeasible or unbounded: the dual simplex
        // from scratch has the last word.
        clp_->allSlackBasis(true);
        status = run(false);
        if (stopped()) return std::nullopt;
    }
    if (status != 0 && (factor.confirm_failure || status == 4)) {
        // Confirm a failure met from a warm start or from the proof's point, or numerical
        // trouble, from scratch.
        clp_->allSlackBasis(true);
        status = run(true);
        if (stopped()) return std::nullopt;
    }
    if (status != 0) return status;
    const int secondary = clp_->secondaryStatus();
    if ((secondary < 2 || secondary > 4) && unscaled_feasible()) return status;
    // A scaled optimum that is not feasible unscaled: re-solve unscaled with tight tolerances,
    // and report nothing unless that one holds.
    const double primal_tol = clp_->primalTolerance();
    const double dual_tol = clp_->dualTolerance();
    const int scaling = clp_->scalingFlag();
    clp_->setPrimalTolerance(kTightTolerance);
    clp_->setDualTolerance(kTightTolerance);
    clp_->scaling(0);
    status = run(true);
    const int again = clp_->secondaryStatus();
    const bool sound = status == 0 && !(again >= 2 && again <= 4) && unscaled_feasible();
    clp_->setPrimalTolerance(primal_tol);
    clp_->setDualTolerance(dual_tol);
    clp_->scaling(scaling);
    if (stopped()) return std::nullopt;
    return sound ? 0 : -1;
}

Programme::Solution Programme::finish(int load_case, std::optional<int> status, Solution out) const
{
    if (!status.has_value()) {
        out.outcome = Outcome::stopped;
    } else if (*status == 0) {
        out.outcome = Outcome::solved;
        out.result = extract(load_case);
    } else {  // infeasible, unbounded or unsound: no solution
        if (*status == 2) out.outcome = Outcome::unbounded;
        out.result.state = failure_state(*status);
    }
    return out;
}

CaseResult Programme::extract(int load_case) const
{
    const Layout& L = *layout_;
    const Model& m = model_;
    const double* x = clp_->primalColumnSolution();
    const double* y = clp_->dualRowSolution();
    CaseResult r;
    r.state = CaseState::solved;
    r.load_factor = x[L.lambda(load_case)];
    r.force_noise = kResidualTolerance * L.force_unit;
    put_forces(x, r);

    // Duals of the equilibrium rows are the mechanism's velocities, up to one common factor
    // (the force unit) and the moment rows' length unit; normalise to unit live-load work.
    r.motions.assign(m.blocks.size(), Motion{});
    for (std::size_t b = 0; b < m.blocks.size(); ++b) {
        const int row = L.block_row[b];
        if (row < 0) continue;
        r.motions[b] = {y[row], y[row + 1], y[row + 2] / L.length_unit};
    }
    double work = 0.0, magnitude = 0.0;
    for (const Load& load : m.loads[static_cast<std::size_t>(load_case - 1)]) {
        if (!load.live || load.block == 0) continue;
        const Block& b = m.block(load.block);
        const Point d =
            displaced(b, r.motions[static_cast<std::size_t>(load.block - 1)], load.point, 1.0);
        const double wx = load.force.x * (d.x - load.point.x);
        const double wy = load.force.y * (d.y - load.point.y);
        work += wx + wy;
        magnitude += std::fabs(wx) + std::fabs(wy);
    }
    // Dividing by the work (of either sign) turns the velocities to positive live-load work.
    if (std::fabs(work) > kMechanismWorkFraction * magnitude && work != 0.0) {
        for (Motion& mo : r.motions) {
            mo.ux /= work;
            mo.uy /= work;
            mo.omega /= work;
        }
    } else {
        r.motions.assign(m.blocks.size(), Motion{});
    }
    finish_mechanism(m, r);
    return r;
}

double Programme::zone_gap(const std::vector<double>& capacity) const
{
    const Layout& L = *layout_;
    const Model& m = model_;
    const double* y = clp_->dualRowSolution();
    if (y == nullptr) return kInf;
    const CoinPackedMatrix& A = *clp_->matrix();
    const CoinBigIndex* starts = A.getVectorStarts();
    const int* lengths = A.getVectorLengths();
    const int* index = A.getIndices();
    const double* value = A.getElements();
    // The price of a unit of column c's force on the equilibrium rows: what the objective (minus
    // the factor) gains per unit, c's reduced cost with the other rows left out.
    auto price = [&](int c) {
        double d = 0.0;
        for (CoinBigIndex k = starts[c]; k < starts[c] + lengths[c]; ++k)
            if (index[k] < L.equilibrium_rows) d -= y[index[k]] * value[k];
        return d;
    };
    // Every other constraint lies within one joint, so (Lagrange) the factor of the exact zones is
    // at most the factor found plus, per joint, the most its exact zone yields at these prices
    // less the most its chords do. A joint of crushing force S carrying N with n1 = N / 2 + t,
    // n2 = N / 2 - t and a shear within mu N yields a1 n1 + a2 n2 at best, a = minus the prices
    // plus mu times the shear's; within the zone |t| <= N / 2 - g(N), so the best at N is
    // a N - D g(N) with a = max(a1, a2), D = |a1 - a2|: g(N) = N^2 / (2 S) exactly, and on the
    // chords the line between breakpoints, whose best is at one of them (or at 0).
    double gap = 0.0;
    for (std::size_t i = 0; i < m.contacts.size() && i < capacity.size(); ++i) {
        const Contact& c = m.contacts[i];
        if (L.crushing_row[i] < 0 || !(capacity[i] > 0.0) || L.breakpoints[i].empty()) continue;
        const double S = capacity[i] / L.force_unit;
        const int n1 = L.n1(static_cast<int>(i) + 1);
        const bool shear_rows =
            c.friction > 0.0 && !m.constraint_between(c.block_a, c.block_b).no_sliding;
        const double shear = shear_rows ? c.friction * std::fabs(price(n1 + 2)) : 0.0;
        const double a1 = -price(n1) + shear, a2 = -price(n1 + 1) + shear;
        const double a = std::max(a1, a2), D = std::fabs(a1 - a2);
        auto yield = [&](double N) { return a * N - D * N * N / (2.0 * S); };
        const double exact = yield(D > 0.0 ? std::clamp(a * S / D, 0.0, S) : (a > 0.0 ? S : 0.0));
        double chords = 0.0;
        for (const double b : L.breakpoints[i]) chords = std::max(chords, yield(b / L.force_unit));
        gap += std::max(0.0, exact - chords);
    }
    return gap;
}

}  // namespace tavo::engine
