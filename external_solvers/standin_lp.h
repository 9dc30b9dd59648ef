// What the two solver stand-ins share: reading the fixed-format MPS file the program writes
// (one RHS set per load case), solving one RHS set with CLP, and writing a result file whole
// or not at all.
#pragma once

#include <istream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tavo::standin {

struct MpsProgramme {
    std::string name;
    std::vector<std::string> row_names;  // constraint rows in file order
    std::vector<char> row_types;         // 'L', 'E' or 'G'
    std::string objective_row;
    std::vector<std::string> column_names;
    std::vector<std::vector<std::pair<int, double>>> columns;  // (constraint row, value)
    std::vector<double> objective;                             // per column
    std::vector<std::string> rhs_names;                        // in file order
    std::map<std::string, std::vector<double>> rhs_sets;       // per constraint row
};

// Reads the sections NAME, ROWS, COLUMNS (with the right-hand sides after the "RHS" line, or
// in an RHS section) and ENDATA, fields separated by blanks. Throws std::runtime_error naming
// the line of anything it cannot read.
MpsProgramme read_mps(std::istream& in);

// unfinished: neither an optimum nor a proof of its absence within the iteration limit.
// out_of_range: a coefficient or right-hand side that CLP cannot take (not finite, or of
// magnitude kLargestEntry or more where it is not an infinite bound), refused unsolved.
// unchecked: every try ended at an "optimum" that failed its check against the programme as
// read (see solve), so none is reported.
enum class Outcome { optimal, infeasible, unbounded, no_load, unfinished, out_of_range, unchecked };

// CLP stops the process on an objective entry of 1E+25 or more (an assertion) and loses every
// digit of a programme whose entries span that far: a programme with an entry this large is no
// load case of a bridge.
inline constexpr double kLargestEntry = 1E+20;

struct Tolerances {
    double primal = 1E-6;
    double dual = 1E-6;
    double optimality = 1E-6;
    int iteration_limit = 0;  // simplex iterations a solve may take; 0: by the programme's size
};

// The iterations a solve of a programme of `rows` and `columns` may take.
int iteration_limit(int rows, int columns);

struct LpResult {
    Outcome outcome = Outcome::infeasible;
    int iterations = 0;  // unfinished: the limit reached
    double objective = 0.0;
    std::vector<double> column_values;
    std::vector<double> reduced_costs;
    std::vector<double> row_activities;
    std::vector<double> row_duals;
};

// Minimises the objective row subject to the rows with the named RHS set (every column >= 0).
// An optimum is reported only after its check against the programme as read, unscaled (see
// check_optimum); one that fails it is solved again without scaling, then by the dual and the
// primal simplex from a slack basis without presolve and scaling, each checked, and
// `unchecked` when none holds. A ">=" row without entries and a positive right-hand side is a
// load case without live load: no_load, unsolved; an entry CLP cannot take: out_of_range,
// unsolved. Throws std::runtime_error for an unknown set.
LpResult solve(const MpsProgramme& programme, const std::string& rhs_set,
               const Tolerances& tolerances);

// What an optimum's check measured on the programme as read: the largest row or column bound
// broken, the most negative reduced cost and dual of the wrong sign (c - A'y recomputed from
// the row duals), and the gap between the primal and dual objectives.
struct OptimumCheck {
    double primal_violation = 0.0;  // absolute, per max(1, |bound|)
    double dual_violation = 0.0;    // per max(1, |objective|)
    double gap = 0.0;               // per max(1, |objective|)
    bool holds = false;             // each within its tolerance
};

// Checks the primal and dual solution in `result` against `programme` with `rhs_set` at
// `tolerances` (primal, dual and optimality respectively).
OptimumCheck check_optimum(const MpsProgramme& programme, const std::string& rhs_set,
                           const LpResult& result, const Tolerances& tolerances);

// For the tests: whether the environment's TAVO_STANDIN_GIVE_UP names `rhs_set`, whose solve
// then gets an iteration limit of 1 and so gives up as a solve at its limit does.
bool gives_up(const std::string& rhs_set);

// Writes `text` to `path` through a scratch file renamed over it; false when it failed.
bool write_whole(const std::string& path, const std::string& text);

// The path without its extension.
std::string without_extension(const std::string& path);

}  // namespace tavo::standin
