// Read-out of the internal simplex: an optimum of the dense tableau captured per load case, and
// the load factor, mechanism values, active flags and gross-displacement totals the plotter and
// the reports use.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/analysis_neighbours.h"
#include "analysis/session.h"

namespace tavo {

inline constexpr const char* kCapacityStatusPrefix = "  BRIDGE CARRYING CAPACITY = ";
inline constexpr const char* kCapacityStatusSuffix = " kN";
// A basic column whose value is below this (tableau units, work normalised to 1000) takes no
// part in the mechanism: it is round-off of a degenerate basis, not a hinge.
inline constexpr double kActiveColumnThreshold = 1E-8;
// Tableau values are scaled by the load-case row's 1000 before they are drawn.
inline constexpr double kMechanismScale = 1000.0;
// Extension of the gross-displacement totals file beside the model.
inline constexpr const char* kGrossTotalsExtension = ".grr";

// One optimum of the tableau, kept so that every load case can be read and drawn after the
// tableau has moved on to the next case.
struct SimplexCaseSolution {
    std::int16_t status = SimplexTableau::kSimplexSolved;  // simplex_status of the case's solve
    double load_factor = kNoSolutionLoadFactor;            // -T(n + 1, m + n + 1) when solved
    std::string message;                                   // the simplex's last status text
    long column_count = 0;                                 // m, structural columns
    // Index 1..m + n - a: the column's value when it is basic (a row of the basis owns it),
    // and whether it is; index 0 is unused.
    std::vector<double> values;
    std::vector<char> basic;
    // Index 1..m: the structural column's entry of the objective row n + 1 (its reduced cost),
    // from which the drawing finds the thrust at every joint; empty when not captured.
    std::vector<double> reduced_costs;
};

// Captures the basis of simplex_tableau as phase 2 left it: columns 1..m + n - a (structural
// and slack columns; artificials left out). A column is basic in row i (1..n + 1) when
// T(i, j) is exactly 1 and every other entry of rows 1..n + 1 in the column exactly 0.
// Raises ErrorKind::subscript when the tableau is smaller than the programme's sizes.
SimplexCaseSolution capture_simplex_solution(const AnalysisSession& session);

// Checks a solved case against the programme it was solved from: `start` is the case's tableau
// as the formulation left it (rows 1..k <=, k + 1..n equalities, right-hand side in column
// m + 1, the work equation in row n + 2). True when every structural value is non-negative,
// every row holds and the work equation gives the captured load factor, each within a
// tolerance relative to the row's terms. A solve that fails this check has no result.
bool simplex_solution_satisfies(const Table2<double>& start, const LpDimensions& dims,
                                const SimplexCaseSolution& solution);

// "  BRIDGE CARRYING CAPACITY = " + the factor rounded down to hundredths after adding half a
// hundredth, as signed number text, + " kN": 12.375 gives " 12.38", 0.006 " .01", -0.125 "-.12".
std::string capacity_status_text(double load_factor);

// Where a gross-displacement analysis keeps the running totals between runs: per column
// 1..count an active flag and the total value.
class GrossTotalsStore {
public:
    virtual ~GrossTotalsStore() = default;
    // Fills flags and values (index 1..count). Raises TavoError when there are no totals.
    virtual void read(long count, std::vector<std::int16_t>& flags,
                      std::vector<double>& values) = 0;
    virtual void write(long count, const std::vector<std::int16_t>& flags,
                       const std::vector<double>& values) = 0;
};

// The totals file model_file_folder + model_file_stem + ".grr": one CR LF line per column, the
// flag in print form, then from column 15 the total. Raises ErrorKind::file when the file is
// missing, short or cannot be written.
class GrossTotalsFile final : public GrossTotalsStore {
public:
    explicit GrossTotalsFile(const AnalysisSession& session);
    void read(long count, std::vector<std::int16_t>& flags, std::vector<double>& values) override;
    void write(long count, const std::vector<std::int16_t>& flags,
               const std::vector<double>& values) override;

private:
    std::string path_;
};

// Turns `solution` into the session's results: load_factor, the status bar's capacity text,
// reduced_costs of the structural columns (when the solution holds them),
// solution_values (displacement_magnification x value / 1000) and active_columns of the
// structural basic columns above the threshold, largest_solution_value over the odd columns.
// Columns 1..m + n - a are set afresh from the solution (0 where it is not basic), so a redraw
// or another load case never inherits values of an earlier read.
// An analysis read also moves load_factor into previous_load_factor and, in a
// gross-displacement analysis, reads the previous run's totals once (a repeat run) into the
// previous_* arrays and writes the new totals to `totals`. A redraw repeats none of that: it
// rebuilds the values from the kept previous_* arrays, so the totals are never added twice.
// `totals` may be null when gross_displacement_option is off.
void read_simplex_solution(AnalysisSession& session, const HostServices& hosts,
                           const SimplexCaseSolution& solution, SolutionRead read,
                           GrossTotalsStore* totals);

}  // namespace tavo
