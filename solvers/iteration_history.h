// The iteration history of the analysis passes: its header, the line of each table-road pass
// and of each engine iteration, their plain number texts, and the continuation rule of the
// iterative crushing analysis that decides whether another pass runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavo {

// What the continuation rule reads after a pass.
struct CrushingPassState {
    double load_factor = 0.0;  // -99999 = no solution
    double previous_load_factor = 0.0;
    std::int16_t analysis_count = 0;       // programmes formulated since the model was loaded
    int pass_count = 0;                    // passes completed by this Analyse command
    double max_crushing_iterations = 0.0;  // a whole number held as a double
    double convergence_tolerance_percent = 0.0;
    double crushing_factor = 0.0;
    double previous_crushing_factor = 0.0;
    double depth_mismatch = 0.0;  // of the pass's solution, a fraction of a joint's depth
};

struct CrushingContinuation {
    bool next_pass = false;
    // The iteration limit ended an unconverged analysis: the caller sets load_factor to 0.
    bool clear_load_factor = false;
};

// Whether an iterative crushing analysis runs another pass. A load factor of 0 or no solution
// asks for another pass, but only while pass_count is below max_crushing_iterations, so the
// limit always ends the loop. Otherwise another pass runs while the relative change
// |1 - previous / current| exceeds the tolerance (equal counts as converged) or either
// crushing factor is still below 1, both within the limit.
CrushingContinuation decide_next_crushing_pass(const CrushingPassState& state);

// Header lines of the history list: with solver code 10 and above one line, else three.
std::vector<std::string> iteration_history_header(std::int16_t solver_code,
                                                  double iteration_method);

// One pass of the table-based path: No. (5), Load factor (15), Crush strength (17), Beta (10).
// The first pass (analysis_count 1) shows "Infinite" and "-"; "*no solution*" stands for a
// load factor of -99999. A previous crushing factor of 0 (no scaled strength yet) also shows
// "Infinite" rather than dividing by zero.
std::string iteration_history_line(std::int16_t analysis_count, double load_factor,
                                   double crushing_strength, double previous_crushing_factor,
                                   double convergence_beta);

// Lines before the first engine iteration of each load case: " " and the column header.
std::vector<std::string> engine_history_case_header();

// One engine iteration: load case number on the first iteration of the case, else "."; the
// iteration within the case; the load factor to 2 decimals; each 12 wide. The engine's
// no-solution value 999999999.0 gives the first two columns and "**No solution found**".
std::string engine_history_line(bool first_of_case, int load_case, int case_iteration,
                                double load_factor);

// Plain decimal text of the history and the status bar: "." as separator, no zero before the
// point, no trailing zeros. Rounding to n decimals is floor(x * 10^n + 0.5) / 10^n.
std::string history_number_text(double value);
double round_to_decimals(double value, int decimals);

}  // namespace tavo
