// The equilibrium a crushing pass sizes its zones from. Where the mechanism leaves part of the
// bridge statically indeterminate, the optimum of the programme fixes the load factor but not
// the joint forces of the parts outside the mechanism: each solver returns other optimal
// duals, and zones drawn from them would part the solvers' answers. Among the optimal
// equilibria this takes the one of least total normal force through the ring joints, solved
// the same way whichever solver found the optimum.
#pragma once

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "analysis/session.h"

namespace tavo {

// One load case's programme as the formulation stored it: minimise cost . x over x >= 0 with
// rows 1..le_rows "<=" and the others equalities. Index 0 of every vector is unused.
struct CaseProgramme {
    long le_rows = 0;
    std::vector<double> cost;                                // 1..m
    std::vector<double> rhs;                                 // 1..n
    std::vector<std::vector<std::pair<long, double>>> rows;  // 1..n: (column, coefficient)

    long row_count() const { return static_cast<long>(rows.size()) - 1; }
    long column_count() const { return static_cast<long>(cost.size()) - 1; }
};

// Per programme column 1..column_count the weight of its reduced cost in the total normal
// force: a ring joint's two rotation columns carry 1 / its radius (mm), every other column 0.
std::vector<double> joint_force_weights(const AnalysisSession& session, long column_count);

// The reduced costs (1..m, index 0 unused) of the optimal dual of least weighted sum; empty when
// the programme has no bounded optimum, or the solve fails or does not end within its budget of
// simplex iterations or goes round a loop of pivots (the caller keeps the solver's own).
std::vector<double> least_force_reduced_costs(const CaseProgramme& programme,
                                              const std::vector<double>& weights);

// A least-force choice stopped before it ended: at its budget of simplex iterations, or where its
// pivots went round a loop.
struct LeastForceCut {
    long iterations = 0;  // taken when stopped; 0: none stopped
    long budget = 0;
    bool looped = false;
};

// The last least-force choice on this thread that was stopped since the last call (iterations
// 0 for none). Clears it: the passes ask after each pass and say so in the iteration history.
LeastForceCut take_least_force_cut();

// The programme of every load case as the formulation stored it in a table: rows 1..n and
// columns 1..m, the objective row, and one right-hand-side column per load case (a table with
// fewer holds the last one for the remaining cases). Kept sparse, one load-case row per case.
struct KeptProgramme {
    long le_rows = 0;
    long first_case_row = 0;
    long case_count = 0;
    std::vector<double> cost;                                // 1..m
    std::vector<std::vector<std::pair<long, double>>> rows;  // 1..n
    std::vector<std::vector<double>> rhs;                    // 1..n, per right-hand-side column
};

KeptProgramme keep_programme(const Table2<double>& table, const LpDimensions& dims,
                             long load_case_count, long objective_row, long first_rhs_column,
                             long rhs_column_count);

// Load case `load_case`'s own programme: the other cases' rows left out; its own row's
// right-hand side is own_rhs when given, else the table's.
CaseProgramme case_programme(const KeptProgramme& kept, long load_case,
                             std::optional<double> own_rhs = std::nullopt);

// The reduced costs the drawing sizes the zones from: `solver` (1..m, the solver's own) is
// replaced by those of the least-force equilibrium, unless that solve fails or does not do
// better by the same measure. True when replaced.
bool choose_least_force_equilibrium(const AnalysisSession& session, const CaseProgramme& programme,
                                    std::vector<double>& solver);

}  // namespace tavo
