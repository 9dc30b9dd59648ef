/*
 * Formats the iteration history's header and lines and decides whether an iterative crushing
 * analysis runs another pass. decide_next_crushing_pass is a pure function of the state the caller
 * fills after each pass; the line builders share the padding helper, the no-solution sentinels and
 * the half-up rounding, which feeds history_number_text.
 */
#include "solvers/iteration_history.h"

#include <cmath>

#include "analysis/shared_routines.h"
#include "platform/number_text.h"
#include "project/project_format.h"

namespace tavo {

namespace {

std::string column(const std::string& text, std::int16_t width)
{
    return pad_text_field(text, width);
}

// Sentinels are compared with ==, so a load factor equals them only when set to exactly these
// values.
constexpr double kNoSolution = kNoSolutionLoadFactor;         // -99999
constexpr double kEngineNoSolutionValue = kEngineNoSolution;  // 999999999.0

}  // namespace

CrushingContinuation decide_next_crushing_pass(const CrushingPassState& s)
{
    // Below means strictly less; a NaN limit ends the loop.
    const bool below_limit = s.pass_count < s.max_crushing_iterations;
    const double lf = s.load_factor;
    const double plf = s.previous_load_factor;

    // A zero factor skips the convergence test: the pass repeats until the limit.
    if (lf == 0.0) return {below_limit, false};
    if (lf == kNoSolution) {
        if (!below_limit) return {false, false};
        if (plf != 0.0) return {true, false};
        // With no solution on both this and the previous pass, only an analysis_count of 2 stops
        // the loop early.
        return {s.analysis_count != 2, false};
    }
    CrushingContinuation decision;
    // Settled only when the factor has stopped moving and the pass's zones are the ones its
    // forces need: relaxed depths can creep while the factor barely moves, and such a factor
    // belongs to no crushed bridge.
    const double tolerance = s.convergence_tolerance_percent / 100.0;
    // A previous factor of 0 gives a change of 1, so the pass counts as unsettled. Example: a
    // tolerance of 1 % is 0.01; 2.0 then 2.02 gives |1 - 0.990099| = 0.0099, settled.
    const double change = std::fabs(1.0 - plf / lf);
    if (change > tolerance || s.depth_mismatch > tolerance) {
        if (below_limit) return {true, false};
        // Here below_limit is false, so next_pass below also stays false.
        decision.clear_load_factor = true;  // no converged solution within the limit
    }
    // A settled factor still repeats while either crushing factor is under 1.
    decision.next_pass =
        below_limit && (s.crushing_factor < 1.0 || s.previous_crushing_factor < 1.0);
    return decision;
}

std::vector<std::string> iteration_history_header(std::int16_t solver_code, double iteration_method)
{
    if (solver_code >= 10) return {"ITERATION HISTORY "};
    const char* method = iteration_method == 1.0 ? "Livesley method" : "Crisfield method";
    return {std::string("ITERATION HISTORY (") + method + "):", " ",
            "No.  Load factor    Crush strength   Beta"};
}

double round_to_decimals(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    // Halves round towards plus infinity: 1.25 to one decimal is floor(12.5 + 0.5) / 10 = 1.3, and
    // -1.25 gives -1.2.
    return std::floor(value * scale + 0.5) / scale;
}

std::string history_number_text(double value)
{
    return file_number_text(value);
}

std::string iteration_history_line(std::int16_t analysis_count, double load_factor,
                                   double crushing_strength, double previous_crushing_factor,
                                   double convergence_beta)
{
    const bool first = analysis_count == 1;
    const std::string lf = load_factor == kNoSolution
                               ? std::string("*no solution*")
                               : history_number_text(round_to_decimals(load_factor, 2));
    std::string strength = "Infinite";
    // Crush strength is shown divided by the previous crushing factor, to one decimal.
    if (!first && previous_crushing_factor != 0.0) {
        strength =
            history_number_text(round_to_decimals(crushing_strength / previous_crushing_factor, 1));
    }
    const std::string beta = first ? std::string("-") : history_number_text(convergence_beta);
    return column(first ? std::string("1") : std::to_string(analysis_count), 5) + column(lf, 15) +
           column(strength, 17) + column(beta, 10);
}

std::vector<std::string> engine_history_case_header()
{
    return {" ", "Load case   Iteration   Load factor"};
}

std::string engine_history_line(bool first_of_case, int load_case, int case_iteration,
                                double load_factor)
{
    std::string line = column(first_of_case ? std::to_string(load_case) : std::string("."), 12) +
                       column(std::to_string(case_iteration), 12);
    // The message follows the two padded columns unpadded, in place of the load factor column.
    if (load_factor == kEngineNoSolutionValue) return line + "**No solution found**";
    return line + column(history_number_text(round_to_decimals(load_factor, 2)), 12);
}

}  // namespace tavo
