#include "external_solvers/standin_lp.h"

#include <ClpEventHandler.hpp>
#include <ClpFactorization.hpp>
#include <ClpSimplex.hpp>
#include <ClpSolve.hpp>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unordered_map>

#include "platform/pivot_loop.h"

namespace tavo::standin {

namespace {

enum class Section { none, rows, columns, rhs, done };

constexpr double kAbsoluteToleranceShare = 1E-3;
constexpr double kInfiniteBound = 1E+30;

// A simplex solve of these programmes takes under one iteration per row and column (at most
// 0.46 on the examples and fixtures, 0.8 for the dual simplex on the engine's programme of the
// largest bridge); three, and a thousand more for the smallest, leave only a solve that has
// stopped progressing at the limit. Each of a solve's three tries has this limit.
constexpr int kIterationAllowance = 1000;
constexpr int kIterationsPerRowAndColumn = 3;

// Ends a run once its pivots go round a loop (PivotLoop, the engine's watch too). CLP's dual
// simplex after presolve was seen going round such a loop for 11,861 iterations (6.8 s) on a
// 737-row programme that its automatic choice shows unbounded in 384; the watch ends it after
// 1,592. CLP hands a clone to the presolved programme: every clone sets the one flag.
class LoopWatch : public ClpEventHandler {
public:
    explicit LoopWatch(bool* cycled) : cycled_(cycled) {}
    int event(Event which) override
    {
        if (which != endOfIteration || model_ == nullptr) return -1;
        if (loop_.step(model_->sequenceIn(), model_->sequenceOut())) {
            *cycled_ = true;
            return 0;  // CLP stops: "stopped by event"
        }
        return -1;
    }
    ClpEventHandler* clone() const override { return new LoopWatch(*this); }
    // Starts watching a new run.
    void reset()
    {
        loop_.reset();
        *cycled_ = false;
    }

private:
    bool* cycled_;
    PivotLoop loop_;
};

double parse_value(const std::string& text, long line)
{
    try {
        std::size_t used = 0;
        const double v = std::stod(text, &used);
        if (used == text.size()) return v;
    } catch (const std::exception&) {
    }
    throw std::runtime_error("line " + std::to_string(line) + ": not a number: " + text);
}

}  // namespace

int iteration_limit(int rows, int columns)
{
    return kIterationAllowance + kIterationsPerRowAndColumn * (rows + columns);
}

MpsProgramme read_mps(std::istream& in)
{
    MpsProgramme p;
    std::unordered_map<std::string, int> rows;  // constraint rows
    std::unordered_map<std::string, int> columns;
    Section section = Section::none;
    long number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '*') continue;
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string w; fields >> w;) f.push_back(w);
        if (f.empty()) continue;
        const bool header = line[0] != ' ';
        if (header) {
            if (f[0] == "NAME") {
                p.name = f.size() > 1 ? f[1] : "";
            } else if (f[0] == "ROWS") {
                section = Section::rows;
            } else if (f[0] == "COLUMNS") {
                section = Section::columns;
            } else if (f[0] == "RHS") {
                section = Section::rhs;
            } else if (f[0] == "ENDATA") {
                section = Section::done;
                break;
            } else {
                throw std::runtime_error("line " + std::to_string(number) + ": unknown section " +
                                         f[0]);
            }
            continue;
        }
        if (section == Section::rows) {
            if (f.size() != 2) throw std::runtime_error("line " + std::to_string(number));
            if (f[0] == "N") {
                p.objective_row = f[1];
            } else if (f[0] == "L" || f[0] == "E" || f[0] == "G") {
                rows[f[1]] = static_cast<int>(p.row_names.size());
                p.row_names.push_back(f[1]);
                p.row_types.push_back(f[0][0]);
            } else {
                throw std::runtime_error("line " + std::to_string(number) + ": row type " + f[0]);
            }
        } else if (section == Section::columns || section == Section::rhs) {
            if (f.size() != 3 && f.size() != 5) {
                throw std::runtime_error("line " + std::to_string(number) + ": entry expected");
            }
            for (std::size_t i = 1; i + 1 < f.size(); i += 2) {
                const double value = parse_value(f[i + 1], number);
                const bool objective = f[i] == p.objective_row;
                const auto row = rows.find(f[i]);
                if (!objective && row == rows.end()) {
                    throw std::runtime_error("line " + std::to_string(number) + ": unknown row " +
                                             f[i]);
                }
                if (section == Section::rhs) {
                    auto set = p.rhs_sets.find(f[0]);
                    if (set == p.rhs_sets.end()) {
                        p.rhs_names.push_back(f[0]);
                        set =
                            p.rhs_sets.emplace(f[0], std::vector<double>(p.row_names.size())).first;
                    }
                    if (!objective) set->second[static_cast<std::size_t>(row->second)] = value;
                    continue;
                }
                auto column = columns.find(f[0]);
                if (column == columns.end()) {
                    column = columns.emplace(f[0], static_cast<int>(p.column_names.size())).first;
                    p.column_names.push_back(f[0]);
                    p.columns.emplace_back();
                    p.objective.push_back(0.0);
                }
                const auto c = static_cast<std::size_t>(column->second);
                if (objective) {
                    p.objective[c] = value;
                } else {
                    p.columns[c].emplace_back(row->second, value);
                }
            }
        } else {
            throw std::runtime_error("line " + std::to_string(number) + ": outside a section");
        }
    }
    if (section != Section::done) throw std::runtime_error("no ENDATA line");
    return p;
}

namespace {

// True when an entry of `p` or of `rhs` is not finite or too large for CLP; a right-hand side of
// kInfiniteBound or more is an infinite bound, not an entry.
bool out_of_range(const MpsProgramme& p, const std::vector<double>& rhs)
{
    auto too_large = [](double v) { return !std::isfinite(v) || std::fabs(v) >= kLargestEntry; };
    for (const double c : p.objective) {
        if (too_large(c)) return true;
    }
    for (const auto& column : p.columns) {
        for (const auto& entry : column) {
            if (too_large(entry.second)) return true;
        }
    }
    for (const double b : rhs) {
        if (std::isnan(b) || (std::fabs(b) >= kLargestEntry && std::fabs(b) < kInfiniteBound))
            return true;
    }
    return false;
}

// The optimum the model holds, as CLP reports it (unscaled).
void capture_optimum(const ClpSimplex& model, LpResult& result)
{
    const int m = model.numberRows();
    const int n = model.numberColumns();
    result.outcome = Outcome::optimal;
    result.objective = model.objectiveValue();
    result.column_values.assign(model.getColSolution(), model.getColSolution() + n);
    result.reduced_costs.assign(model.getReducedCost(), model.getReducedCost() + n);
    result.row_activities.assign(model.getRowActivity(), model.getRowActivity() + m);
    result.row_duals.assign(model.getRowPrice(), model.getRowPrice() + m);
}

}  // namespace

LpResult solve(const MpsProgramme& p, const std::string& rhs_set, const Tolerances& tolerances)
{
    const auto set = p.rhs_sets.find(rhs_set);
    if (set == p.rhs_sets.end()) throw std::runtime_error("no RHS set " + rhs_set);
    const std::vector<double>& rhs = set->second;
    const int m = static_cast<int>(p.row_names.size());
    const int n = static_cast<int>(p.column_names.size());

    LpResult result;
    if (out_of_range(p, rhs)) {
        result.outcome = Outcome::out_of_range;
        return result;
    }
    std::vector<bool> row_used(static_cast<std::size_t>(m), false);
    std::vector<CoinBigIndex> starts{0};
    std::vector<int> indices;
    std::vector<double> values;
    for (const auto& column : p.columns) {
        for (const auto& [row, value] : column) {
            indices.push_back(row);
            values.push_back(value);
            row_used[static_cast<std::size_t>(row)] = true;
        }
        starts.push_back(static_cast<CoinBigIndex>(indices.size()));
    }
    for (int r = 0; r < m; ++r) {
        if (p.row_types[static_cast<std::size_t>(r)] == 'G' &&
            !row_used[static_cast<std::size_t>(r)] && rhs[static_cast<std::size_t>(r)] > 0.0) {
            result.outcome = Outcome::no_load;
            return result;
        }
    }

    std::vector<double> row_lower(static_cast<std::size_t>(m));
    std::vector<double> row_upper(static_cast<std::size_t>(m));
    // A right-hand side of magnitude 1E+30 or more is infinite, as MPS readers take it: the
    // program releases the other cases' load-case rows so.
    auto bound = [](double b) {
        if (b <= -kInfiniteBound) return -COIN_DBL_MAX;
        if (b >= kInfiniteBound) return COIN_DBL_MAX;
        return b;
    };
    for (int r = 0; r < m; ++r) {
        const auto i = static_cast<std::size_t>(r);
        const double b = bound(rhs[i]);
        switch (p.row_types[i]) {
            case 'L':
                row_lower[i] = -COIN_DBL_MAX;
                row_upper[i] = b;
                break;
            case 'G':
                row_lower[i] = b;
                row_upper[i] = COIN_DBL_MAX;
                break;
            default:
                row_lower[i] = b;
                row_upper[i] = b;
                break;
        }
    }
    std::vector<double> column_lower(static_cast<std::size_t>(n), 0.0);
    std::vector<double> column_upper(static_cast<std::size_t>(n), COIN_DBL_MAX);

    ClpSimplex model;
    model.setLogLevel(0);
    // The factorization's work areas kept from one refactorization to the next, not freed and
    // allocated again each time (the same arithmetic).
    model.factorization()->setPersistenceFlag(1);
    model.loadProblem(n, m, starts.data(), indices.data(), values.data(), column_lower.data(),
                      column_upper.data(), p.objective.data(), row_lower.data(), row_upper.data());
    // The tolerances given are relative, as the solvers stood in for measure them; CLP's are
    // absolute per row. A load-case row rescaled to its largest coefficient may hold a
    // right-hand side of .09 or less, so an absolute 1E-06 would move the load factor by about
    // 1E-05 of itself: CLP is asked for a thousandth of each.
    model.setPrimalTolerance(tolerances.primal * kAbsoluteToleranceShare);
    model.setDualTolerance(std::min(tolerances.dual, tolerances.optimality) *
                           kAbsoluteToleranceShare);
    model.setOptimizationDirection(1.0);
    const int limit =
        tolerances.iteration_limit > 0 ? tolerances.iteration_limit : iteration_limit(m, n);
    bool cycled = false;
    LoopWatch watch(&cycled);
    model.passInEventHandler(&watch);  // CLP keeps a clone
    auto decided = [&] {
        return !cycled && (model.isProvenOptimal() || model.isProvenDualInfeasible() ||
                           model.isProvenPrimalInfeasible());
    };
    // Each try within the iteration limit and watched for a loop of pivots.
    auto attempt = [&](ClpSolve* options) {
        if (auto* w = dynamic_cast<LoopWatch*>(model.eventHandler())) w->reset();
        model.setMaximumIterations(limit);
        if (options != nullptr)
            model.initialSolve(*options);
        else
            model.initialSolve();
        return decided();
    };
    // CLP's own choice after presolve, at every size. The engine's choice by size and shape (the
    // barrier cold on large programmes of long multi-ring spans, else the dual simplex) does not
    // carry over to these programmes, whose load rows are rescaled and solved scaled: measured
    // against CLP's own choice, at the stand-ins' tolerances, the plain dual simplex took 1.4 to
    // 8 times as long (393 to 9,710 rows) and stopped up to 1.3E-03 of the factor above the
    // optimum (CLP's own choice met the engine's factor to 1E-07), and the barrier took 55 s
    // against 5.4 s on the 9,710 rows of the 6-span, 6-ring, 40-block bridge and more than a
    // minute on a 737-row programme without an optimum.
    if (!attempt(nullptr)) {
        // A try that stopped at the limit or in a loop: the dual simplex on the whole
        // programme from its start, with CLP's perturbation forced on (CLP's clean-up after
        // presolve was once seen cycling for over an hour on an 823-row programme that the
        // dual simplex shows unbounded in 475 iterations), then the primal simplex so.
        const int perturbation = model.perturbation();
        model.setPerturbation(kForcedPerturbation);
        for (const ClpSolve::SolveType method : {ClpSolve::useDual, ClpSolve::usePrimal}) {
            ClpSolve options;
            options.setSolveType(method);
            options.setPresolveType(ClpSolve::presolveOff);
            model.allSlackBasis(true);
            if (attempt(&options)) break;
        }
        model.setPerturbation(perturbation);
    }
    if (!cycled && model.isProvenOptimal()) {
        capture_optimum(model, result);
        if (check_optimum(p, rhs_set, result, tolerances).holds) return result;
        // CLP's automatic scaling, on programmes whose entries span from the MPS file's
        // rounding residue (5E-10) to 1E+04, was seen ending at a basis it took for optimal
        // whose duals ran to 2.5E+11 and whose reduced costs, recomputed unscaled, reached
        // -3.1E-04: 1.5 % above the minimum, 3.7 times it on one case. Solved unscaled, the
        // same programmes reach the minimum; the simplex methods from a slack basis follow.
        model.scaling(0);
        const int perturbation = model.perturbation();
        bool held = false;
        for (int way = 0; way < 3 && !held; ++way) {
            ClpSolve options;
            if (way > 0) {
                options.setSolveType(way == 1 ? ClpSolve::useDual : ClpSolve::usePrimal);
                options.setPresolveType(ClpSolve::presolveOff);
                model.setPerturbation(kForcedPerturbation);
            }
            model.allSlackBasis(true);
            // A proof of no optimum after an optimum that failed its check proves nothing.
            if (!attempt(&options) || !model.isProvenOptimal()) continue;
            capture_optimum(model, result);
            held = check_optimum(p, rhs_set, result, tolerances).holds;
        }
        model.setPerturbation(perturbation);
        if (held) return result;
        LpResult none;
        none.outcome = Outcome::unchecked;
        return none;
    }
    if (cycled) {
        result.outcome = Outcome::unfinished;
        result.iterations = limit;
    } else if (model.isProvenDualInfeasible()) {
        result.outcome = Outcome::unbounded;
    } else if (model.isProvenPrimalInfeasible()) {
        result.outcome = Outcome::infeasible;
    } else {
        result.outcome = Outcome::unfinished;
        result.iterations = limit;
    }
    return result;
}

OptimumCheck check_optimum(const MpsProgramme& p, const std::string& rhs_set,
                           const LpResult& result, const Tolerances& tolerances)
{
    OptimumCheck check;
    const std::vector<double>& rhs = p.rhs_sets.at(rhs_set);
    const std::size_t m = p.row_names.size();
    const std::size_t n = p.columns.size();
    if (result.column_values.size() != n || result.row_duals.size() != m) return check;
    const std::vector<double>& x = result.column_values;
    const std::vector<double>& y = result.row_duals;
    std::vector<long double> activity(m, 0.0L);
    long double primal_objective = 0.0L;
    for (std::size_t j = 0; j < n; ++j) {
        check.primal_violation = std::max(check.primal_violation, -x[j]);
        long double reduced = p.objective[j];
        for (const auto& [row, value] : p.columns[j]) {
            const auto i = static_cast<std::size_t>(row);
            activity[i] += static_cast<long double>(value) * x[j];
            reduced -= static_cast<long double>(value) * y[i];
        }
        check.dual_violation = std::max(check.dual_violation, -static_cast<double>(reduced));
        primal_objective += static_cast<long double>(p.objective[j]) * x[j];
    }
    // Minimising: a row's dual is >= 0 on its lower bound, <= 0 on its upper, 0 on a side
    // without a bound.
    long double dual_objective = 0.0L;
    for (std::size_t i = 0; i < m; ++i) {
        const double b = rhs[i];
        const bool infinite = std::fabs(b) >= kInfiniteBound;
        const bool lower = !infinite && (p.row_types[i] == 'G' || p.row_types[i] == 'E');
        const bool upper = !infinite && (p.row_types[i] == 'L' || p.row_types[i] == 'E');
        const auto a = static_cast<double>(activity[i]);
        const double scale = std::max(1.0, std::fabs(b));
        if (lower) check.primal_violation = std::max(check.primal_violation, (b - a) / scale);
        if (upper) check.primal_violation = std::max(check.primal_violation, (a - b) / scale);
        if (!lower) check.dual_violation = std::max(check.dual_violation, y[i]);
        if (!upper) check.dual_violation = std::max(check.dual_violation, -y[i]);
        if (lower || upper) dual_objective += static_cast<long double>(y[i]) * b;
    }
    const auto objective = static_cast<double>(primal_objective);
    check.gap = std::fabs(static_cast<double>(primal_objective - dual_objective)) /
                std::max(1.0, std::fabs(objective));
    // A reduced cost below zero lets the objective fall: measured against the objective.
    check.dual_violation /= std::max(1.0, std::fabs(objective));
    check.holds = check.primal_violation <= tolerances.primal &&
                  check.dual_violation <= tolerances.dual && check.gap <= tolerances.optimality;
    return check;
}

bool gives_up(const std::string& rhs_set)
{
    const char* named = std::getenv("TAVO_STANDIN_GIVE_UP");
    return named != nullptr && rhs_set == named;
}

bool write_whole(const std::string& path, const std::string& text)
{
    const std::string scratch = path + ".new";
    {
        std::ofstream out(scratch, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out) return false;
    }
    std::error_code ec;
    std::filesystem::rename(scratch, path, ec);
    if (ec) std::filesystem::remove(scratch, ec);
    return !ec;
}

std::string without_extension(const std::string& path)
{
    const std::size_t dot = path.find_last_of('.');
    const std::size_t slash = path.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
    return path.substr(0, dot);
}

}  // namespace tavo::standin
