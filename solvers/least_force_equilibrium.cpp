#include "solvers/least_force_equilibrium.h"

#include <ClpEventHandler.hpp>
#include <ClpFactorization.hpp>
#include <ClpSimplex.hpp>
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/pivot_loop.h"
#include "platform/vb_math.h"

namespace tavo {

namespace {

// The least-force equilibrium may give up this share of the optimum (at least this much in
// absolute terms): far below any digit a factor is reported to, and above the solver's own
// feasibility tolerance, so the optimum found first stays feasible.
constexpr double kOptimumSlack = 1E-7;

// Simplex iterations one least-force choice may take in CLP, all its solves together, per row
// and column of its programme: four times the most a sound choice was seen to take (10.1 on
// tests/fixtures/solvers/least_force_budget_cut.tvx, whose choice a budget of 10 cut, parting
// the passes from those of a choice that ends). A solve whose pivots go round a loop (CLP's
// primal once went round for more than 25 minutes on a programme its dual had called
// infeasible) is ended by the loop watch long before. Counted by an event handler, not set as
// CLP's iteration limit, which changes the path of its dual; a count, not a time, so that a
// bridge gives the same factor on every machine.
constexpr int kLeastForceIterationsPerSize = 40;

// The last choice on this thread that was stopped, since take_least_force_cut last asked.
thread_local LeastForceCut last_cut;

// Stops CLP's solves once `budget` iterations have been taken, whichever solve they were in, or
// once their pivots go round a loop; says which in `*cut`.
class IterationBudget : public ClpEventHandler {
public:
    IterationBudget(long budget, LeastForceCut* cut) : budget_(budget), cut_(cut) {}
    ClpEventHandler* clone() const override { return new IterationBudget(*this); }
    int event(Event which) override
    {
        if (which != endOfIteration) return -1;
        const bool looping =
            model_ != nullptr && loop_.step(model_->sequenceIn(), model_->sequenceOut());
        if (++taken_ < budget_ && !looping) return -1;
        cut_->iterations = taken_;
        cut_->budget = budget_;
        cut_->looped = looping;
        return 0;
    }

private:
    long budget_ = 0;
    LeastForceCut* cut_ = nullptr;
    long taken_ = 0;
    PivotLoop loop_;
};

// The dual simplex first; where it calls a programme with an optimum infeasible (its bounds
// on these duals are loose), the primal from where it stopped. False when neither reached an
// optimum within the model's iteration budget.
bool solved(ClpSimplex& model)
{
    for (const bool dual : {true, false}) {
        if (dual)
            model.dual();
        else
            model.primal();
        if (model.status() == 0) return true;
    }
    return false;
}

}  // namespace

LeastForceCut take_least_force_cut()
{
    const LeastForceCut cut = last_cut;
    last_cut = LeastForceCut{};
    return cut;
}

std::vector<double> joint_force_weights(const AnalysisSession& session, long column_count)
{
    std::vector<double> weights(static_cast<std::size_t>(column_count + 1), 0.0);
    const Table3<double>& map = session.lp_row_buffers.joint_column_map;
    const Table3<double>& radius = session.joint_geometry.joint_radius;
    if (map.empty()) return weights;
    // A joint's own rotation columns are c and c + 2; the block from it also reaches the next
    // joint through c + 4 and c + 6, which is how the ring's end joint is found.
    auto weigh = [&](long column, long k, long r, long j) {
        if (column < 1 || column > column_count || !radius.contains(k, r, j)) return;
        const double rho = radius(k, r, j);
        if (rho > 0) weights[static_cast<std::size_t>(column)] = 1.0 / rho;
    };
    for (long k = map.lbound(0); k <= map.ubound(0); ++k) {
        for (long r = map.lbound(1); r <= map.ubound(1); ++r) {
            for (long j = map.lbound(2); j <= map.ubound(2); ++j) {
                const long column = static_cast<long>(map(k, r, j));
                if (column < 1) continue;
                weigh(column + 4, k, r, j + 1);
                weigh(column + 6, k, r, j + 1);
            }
        }
    }
    for (long k = map.lbound(0); k <= map.ubound(0); ++k) {
        for (long r = map.lbound(1); r <= map.ubound(1); ++r) {
            for (long j = map.lbound(2); j <= map.ubound(2); ++j) {
                const long column = static_cast<long>(map(k, r, j));
                if (column < 1) continue;
                weigh(column, k, r, j);
                weigh(column + 2, k, r, j);
            }
        }
    }
    return weights;
}

KeptProgramme keep_programme(const Table2<double>& table, const LpDimensions& dims,
                             long load_case_count, long objective_row, long first_rhs_column,
                             long rhs_column_count)
{
    const long m = dims.column_count;
    const long n = to_int32(dims.row_count);
    KeptProgramme kept;
    kept.le_rows = static_cast<long>(dims.le_row_count) + to_int32(dims.boundary_row_count);
    kept.first_case_row = dims.first_load_case_row();
    kept.case_count = load_case_count;
    kept.cost.assign(static_cast<std::size_t>(m + 1), 0.0);
    kept.rows.resize(static_cast<std::size_t>(n + 1));
    kept.rhs.resize(static_cast<std::size_t>(n + 1));
    for (long j = 1; j <= m; ++j) kept.cost[static_cast<std::size_t>(j)] = table(objective_row, j);
    for (long i = 1; i <= n; ++i) {
        auto& row = kept.rows[static_cast<std::size_t>(i)];
        for (long j = 1; j <= m; ++j) {
            const double a = table(i, j);
            if (a != 0.0) row.emplace_back(j, a);
        }
        auto& rhs = kept.rhs[static_cast<std::size_t>(i)];
        for (long c = 0; c < rhs_column_count; ++c) rhs.push_back(table(i, first_rhs_column + c));
    }
    return kept;
}

CaseProgramme case_programme(const KeptProgramme& kept, long load_case,
                             std::optional<double> own_rhs)
{
    CaseProgramme p;
    p.le_rows = kept.le_rows;
    p.cost = kept.cost;
    const std::size_t n = kept.rows.size();
    p.rows.resize(n);
    p.rhs.assign(n, 0.0);
    for (std::size_t i = 1; i < n; ++i) {
        const long c = static_cast<long>(i) - kept.first_case_row + 1;
        if (c >= 1 && c <= kept.case_count && c != load_case) continue;
        p.rows[i] = kept.rows[i];
        if (c == load_case && own_rhs) {
            p.rhs[i] = *own_rhs;
            continue;
        }
        const std::vector<double>& rhs = kept.rhs[i];
        if (rhs.empty()) continue;
        const std::size_t column = static_cast<std::size_t>(std::max(load_case, 1L) - 1);
        p.rhs[i] = rhs[std::min(column, rhs.size() - 1)];
    }
    return p;
}

bool choose_least_force_equilibrium(const AnalysisSession& session, const CaseProgramme& programme,
                                    std::vector<double>& solver)
{
    const long m = programme.column_count();
    if (static_cast<long>(solver.size()) < m + 1) return false;
    const std::vector<double> weights = joint_force_weights(session, m);
    std::vector<double> least = least_force_reduced_costs(programme, weights);
    if (least.empty()) return false;
    // The solver's own equilibrium is one of those the least-force solve chose among: a total
    // above its own means the solve went wrong, and the solver's stands.
    double own = 0.0;
    double chosen = 0.0;
    for (long j = 1; j <= m; ++j) {
        const std::size_t i = static_cast<std::size_t>(j);
        own += weights[i] * solver[i];
        chosen += weights[i] * least[i];
    }
    if (!(chosen <= own + kOptimumSlack * std::max(1.0, std::fabs(own)))) return false;
    for (long j = 1; j <= m; ++j)
        solver[static_cast<std::size_t>(j)] = least[static_cast<std::size_t>(j)];
    return true;
}

std::vector<double> least_force_reduced_costs(const CaseProgramme& programme,
                                              const std::vector<double>& weights)
{
    const long n = programme.row_count();
    const long m = programme.column_count();
    if (n < 1 || m < 1 || static_cast<long>(weights.size()) != m + 1) return {};
    const double inf = std::numeric_limits<double>::infinity();

    // The dual: one column per programme row (its multiplier y), one row per programme column
    // (its reduced cost cost - A'y kept at or above 0).
    std::vector<CoinBigIndex> start{0};
    std::vector<int> index;
    std::vector<double> value;
    std::vector<double> low(static_cast<std::size_t>(n)), high(static_cast<std::size_t>(n));
    std::vector<double> gain(static_cast<std::size_t>(n), 0.0),
        force(static_cast<std::size_t>(n), 0.0);
    for (long i = 1; i <= n; ++i) {
        const std::size_t y = static_cast<std::size_t>(i - 1);
        for (const auto& [j, a] : programme.rows[static_cast<std::size_t>(i)]) {
            if (j < 1 || j > m || a == 0.0) continue;
            index.push_back(static_cast<int>(j - 1));
            value.push_back(a);
            force[y] += weights[static_cast<std::size_t>(j)] * a;
        }
        start.push_back(static_cast<CoinBigIndex>(index.size()));
        low[y] = -inf;
        high[y] = i <= programme.le_rows ? 0.0 : inf;
        gain[y] = -programme.rhs[static_cast<std::size_t>(i)];
    }
    std::vector<double> row_low(static_cast<std::size_t>(m), -inf);
    std::vector<double> row_high(programme.cost.begin() + 1, programme.cost.end());

    ClpSimplex model;
    model.setLogLevel(0);
    // The factorization's work areas kept from one refactorization to the next, not freed and
    // allocated again each time (the same arithmetic).
    model.factorization()->setPersistenceFlag(1);
    model.loadProblem(static_cast<int>(n), static_cast<int>(m), start.data(), index.data(),
                      value.data(), low.data(), high.data(), gain.data(), row_low.data(),
                      row_high.data());
    const long allowed = static_cast<long>(kLeastForceIterationsPerSize) * (n + m);
    LeastForceCut cut;
    const IterationBudget budget(allowed, &cut);
    model.passInEventHandler(&budget);
    auto stopped = [&] {
        if (cut.iterations > 0) last_cut = cut;
        return std::vector<double>{};
    };
    if (!solved(model)) return stopped();
    const double optimum = -model.objectiveValue();

    // Keep the optimum, then take the least total force among its equilibria.
    std::vector<int> all(static_cast<std::size_t>(n));
    std::vector<double> rhs_row(static_cast<std::size_t>(n));
    for (long i = 0; i < n; ++i) {
        all[static_cast<std::size_t>(i)] = static_cast<int>(i);
        rhs_row[static_cast<std::size_t>(i)] = programme.rhs[static_cast<std::size_t>(i + 1)];
    }
    const double slack = kOptimumSlack * std::max(1.0, std::fabs(optimum));
    model.addRow(static_cast<int>(n), all.data(), rhs_row.data(), optimum - slack, inf);
    for (long i = 0; i < n; ++i) {
        model.setObjectiveCoefficient(static_cast<int>(i), -force[static_cast<std::size_t>(i)]);
    }
    if (!solved(model)) return stopped();

    const double* y = model.primalColumnSolution();
    std::vector<double> reduced(programme.cost);
    for (long i = 1; i <= n; ++i) {
        const double yi = y[i - 1];
        if (yi == 0.0) continue;
        for (const auto& [j, a] : programme.rows[static_cast<std::size_t>(i)]) {
            if (j >= 1 && j <= m) reduced[static_cast<std::size_t>(j)] -= a * yi;
        }
    }
    reduced[0] = 0.0;
    return reduced;
}

}  // namespace tavo
