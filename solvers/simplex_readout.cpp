/*
 * Turns the internal simplex's dense tableau into kept per-case solutions, checks those solutions
 * against the tableau they were solved from, and writes them into the session's results.
 * capture_simplex_solution reads the basis right after a solve, and simplex_solution_satisfies
 * tests it against the formulation's tableau. read_simplex_solution then copies the values, scaled
 * for drawing, into lp_solution and analysis_result. In a gross-displacement analysis it also adds
 * the totals carried between runs through a GrossTotalsStore, of which GrossTotalsFile is the file
 * form. Capture and read both take m, n and a from read_shape, so a captured solution's sizes can
 * be checked against the programme when it is read.
 */
#include "solvers/simplex_readout.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/errors.h"
#include "platform/number_text.h"
#include "platform/vb_math.h"
#include "solvers/internal_simplex.h"

namespace tavo {

namespace {

// Sizes of the tableau as read: count leaves out the artificial columns and rhs is the right-hand
// side's column, e.g. m = 10, n = 6, a = 2 gives count 14 and rhs 17.
struct ReadShape {
    long m = 0;
    long n = 0;
    long count = 0;  // m + n - a
    long rhs = 0;    // m + n + 1
};

ReadShape read_shape(const AnalysisSession& s)
{
    ReadShape r;
    r.m = s.lp_dimensions.column_count;
    r.n = to_int32(s.lp_dimensions.row_count);
    const long a = to_int32(s.simplex_tableau.artificial_column_count);
    r.count = r.m + r.n - a;
    r.rhs = r.m + r.n + 1;
    // More artificial columns than rows, or any negative size, cannot come from a formulation, so
    // the read-out refuses it.
    if (r.m < 0 || r.n < 0 || a < 0 || a > r.n) {
        raise_error(ErrorKind::invalid_argument, "simplex read-out: inconsistent programme sizes");
    }
    return r;
}

}  // namespace

SimplexCaseSolution capture_simplex_solution(const AnalysisSession& session)
{
    const ReadShape r = read_shape(session);
    const Table2<double>& t = session.simplex_tableau.simplex_tableau;
    SimplexCaseSolution sol;
    sol.status = session.simplex_tableau.simplex_status;
    sol.column_count = r.m;
    // Row n + 1 is the objective row, and its right-hand side holds the negated optimum.
    sol.load_factor = -t(r.n + 1, r.rhs);
    sol.values.assign(static_cast<std::size_t>(r.count + 1), 0.0);
    sol.basic.assign(static_cast<std::size_t>(r.count + 1), 0);
    sol.reduced_costs.assign(static_cast<std::size_t>(r.m + 1), 0.0);
    for (long j = 1; j <= r.m; ++j) sol.reduced_costs[static_cast<std::size_t>(j)] = t(r.n + 1, j);
    // A column is basic only if exactly one entry is 1 and all others are 0. A second 1, or any
    // other non-zero entry, clears unit. An all-zero column keeps owner 0, so it is not basic
    // either. Non-basic columns keep value 0.
    for (long j = 1; j <= r.count; ++j) {
        long owner = 0;
        bool unit = true;
        for (long i = 1; i <= r.n + 1 && unit; ++i) {
            const double v = t(i, j);
            if (v == 1.0 && owner == 0) {
                owner = i;
            } else if (v != 0.0) {
                unit = false;
            }
        }
        if (unit && owner != 0) {
            sol.basic[static_cast<std::size_t>(j)] = 1;
            sol.values[static_cast<std::size_t>(j)] = t(owner, r.rhs);
        }
    }
    return sol;
}

bool simplex_solution_satisfies(const Table2<double>& start, const LpDimensions& dims,
                                const SimplexCaseSolution& solution)
{
    // Relative to the size of a row's terms: the simplex zeroes values within 1E-9 at unit
    // scale and pivots on entries of 1E-5 and more, so a sound optimum is far inside 1E-6;
    // the absolute part covers rows whose terms are all near zero.
    constexpr double kRelative = 1E-6;
    constexpr double kAbsolute = 1E-6;
    const long m = dims.column_count;
    const long n = to_int32(dims.row_count);
    // Rows 1..k are inequalities (<= rows and boundary rows); rows k + 1..n are equalities.
    const long k = static_cast<long>(dims.le_row_count) + to_int32(dims.boundary_row_count);
    // The start tableau must reach row n + 2 (the work equation) and column m + 1 (the right-hand
    // side), and values must reach index m. Otherwise the check fails quietly instead of raising.
    if (m < 0 || n < k || k < 0 || static_cast<long>(solution.values.size()) <= m ||
        start.empty() || start.ubound(0) < n + 2 || start.ubound(1) < m + 1)
        return false;
    for (long j = 1; j <= m; ++j) {
        const double x = solution.values[static_cast<std::size_t>(j)];
        if (!std::isfinite(x) || x < -kAbsolute) return false;
    }
    // A basic value may miss its basis' exact value by the ratio test's tolerance (rows pass
    // up to kSimplexHarrisTolerance below zero, and the pivots' round-off reaches that size on
    // long multi-ring programmes), so a row may miss by that much times each of its
    // coefficients: rows with large coefficients on small values (the joints of a
    // finite-strength pass, a fill pressure's rows on rotations near 1E-10) miss by more than
    // their terms' size.
    const auto holds = [&](long i, bool equality) {
        double sum = 0.0;
        double size = std::fabs(start(i, m + 1));
        double coefficients = 0.0;
        for (long j = 1; j <= m; ++j) {
            const double term = start(i, j) * solution.values[static_cast<std::size_t>(j)];
            sum += term;
            size += std::fabs(term);
            coefficients += std::fabs(start(i, j));
        }
        // Example: right-hand side 10 and terms 3 and 7 that sum to 10.000005. Then size = 20 and
        // allowed = 2E-5 + 1E-6 + the Harris part, so the excess of 5E-6 passes. An inequality is
        // only bounded from above.
        const double excess = sum - start(i, m + 1);
        const double allowed =
            kRelative * size + kAbsolute + kSimplexHarrisTolerance * coefficients;
        return equality ? std::fabs(excess) <= allowed : excess <= allowed;
    };
    for (long i = 1; i <= n; ++i) {
        if (!holds(i, i > k)) return false;
    }
    // The work equation in row n + 2, applied to the structural values, must give back the
    // captured load factor.
    double work = 0.0;
    double size = std::fabs(solution.load_factor);
    for (long j = 1; j <= m; ++j) {
        const double term = start(n + 2, j) * solution.values[static_cast<std::size_t>(j)];
        work += term;
        size += std::fabs(term);
    }
    return std::isfinite(solution.load_factor) &&
           std::fabs(work - solution.load_factor) <= kRelative * size + kAbsolute;
}

std::string capacity_status_text(double load_factor)
{
    // Rounds half up to hundredths: 12.375 becomes 1237.5 + 0.5, floored to 1238, which is 12.38.
    const double rounded = std::floor(load_factor * 100.0 + 0.5) / 100.0;
    return std::string(kCapacityStatusPrefix) + signed_number_text(rounded) + kCapacityStatusSuffix;
}

GrossTotalsFile::GrossTotalsFile(const AnalysisSession& session)
    : path_(session.model_file_location.model_file_folder +
            session.model_file_location.model_file_stem + kGrossTotalsExtension)
{
}

void GrossTotalsFile::read(long count, std::vector<std::int16_t>& flags,
                           std::vector<double>& values)
{
    std::ifstream in(path_, std::ios::binary);
    if (!in) raise_error(ErrorKind::file, "cannot open the gross-displacement totals " + path_);
    // Index 0 of both arrays is unused. The CR strip accepts the CR LF lines that write produces,
    // and each line must hold two whitespace-separated fields.
    flags.assign(static_cast<std::size_t>(count + 1), 0);
    values.assign(static_cast<std::size_t>(count + 1), 0.0);
    std::string line;
    for (long j = 1; j <= count; ++j) {
        if (!std::getline(in, line)) {
            raise_error(ErrorKind::file, "the gross-displacement totals end early: " + path_);
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream fields(line);
        std::string flag;
        std::string total;
        if (!(fields >> flag >> total)) {
            raise_error(ErrorKind::file,
                        "a gross-displacement totals line lacks a number: " + path_);
        }
        flags[static_cast<std::size_t>(j)] = to_int16(leading_number(flag));
        values[static_cast<std::size_t>(j)] = leading_number(total);
    }
}

void GrossTotalsFile::write(long count, const std::vector<std::int16_t>& flags,
                            const std::vector<double>& values)
{
    // Truncates any earlier totals. The stream is checked again after the loop, so a failed write
    // raises as well.
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    if (!out) raise_error(ErrorKind::file, "cannot write the gross-displacement totals " + path_);
    for (long j = 1; j <= count; ++j) {
        PrintLine line;
        line.print(flags[static_cast<std::size_t>(j)]).next_zone();
        line.print(values[static_cast<std::size_t>(j)]);
        out << line.str() << "\r\n";
    }
    if (!out) raise_error(ErrorKind::file, "cannot write the gross-displacement totals " + path_);
}

void read_simplex_solution(AnalysisSession& session, const HostServices& hosts,
                           const SimplexCaseSolution& solution, SolutionRead read,
                           GrossTotalsStore* totals)
{
    const ReadShape r = read_shape(session);
    // A solution captured under other programme sizes is refused rather than read past its ends.
    if (solution.values.size() != static_cast<std::size_t>(r.count + 1) ||
        solution.basic.size() != solution.values.size() || solution.column_count != r.m) {
        raise_error(ErrorKind::invalid_argument,
                    "simplex read-out: the kept solution does not fit the programme");
    }
    AnalysisResult& result = session.analysis_result;
    LpSolution& lp = session.lp_solution;
    const GrossDisplacementState& gross = session.gross_displacement_state;
    const bool gross_on = gross.gross_displacement_option == 1.0;
    const bool analysis = read == SolutionRead::analysis;
    if (gross_on && totals == nullptr) {
        raise_error(ErrorKind::invalid_argument, "simplex read-out: no gross-displacement totals");
    }

    // Only an analysis read shifts the factor, so a redraw keeps the previous run's factor.
    if (analysis) result.previous_load_factor = result.load_factor;
    result.load_factor = solution.load_factor;
    if (hosts.status != nullptr)
        hosts.status->set_status_text(capacity_status_text(result.load_factor));

    // The previous run's totals enter once per run; redraws reuse the kept arrays.
    if (gross_on && analysis && gross.gross_displacement_run == 2.0) {
        std::vector<std::int16_t> flags;
        std::vector<double> values;
        totals->read(r.count, flags, values);
        for (long j = 1; j <= r.count; ++j) {
            lp.previous_active_columns(j) = flags[static_cast<std::size_t>(j)];
            lp.previous_solution_values(j) = values[static_cast<std::size_t>(j)];
        }
    }

    // Reduced costs are copied only when the capture holds all m of them. Otherwise the session's
    // earlier reduced costs stay in place.
    if (solution.reduced_costs.size() == static_cast<std::size_t>(r.m + 1)) {
        if (!lp.reduced_costs.contains(r.m)) lp.reduced_costs.redim({{0, r.m}});
        for (long j = 1; j <= r.m; ++j) {
            lp.reduced_costs(j) = solution.reduced_costs[static_cast<std::size_t>(j)];
        }
    }

    const double magnification = session.view_state.displacement_magnification;
    lp.largest_solution_value = 0.0;
    std::vector<std::int16_t> new_flags(static_cast<std::size_t>(r.count + 1), 0);
    std::vector<double> new_totals(static_cast<std::size_t>(r.count + 1), 0.0);
    for (long j = 1; j <= r.count; ++j) {
        const auto at = static_cast<std::size_t>(j);
        std::int16_t active = 0;
        double value = 0.0;
        // Slack columns (j > m) are never active from this solve, though in a gross analysis they
        // still carry totals. Example: magnification 50 and value 0.2 give 50 x 0.2 / 1000 = 0.01.
        if (solution.basic[at] != 0 && std::fabs(solution.values[at]) >= kActiveColumnThreshold &&
            j <= r.m) {
            active = 1;
            value = magnification * solution.values[at] / kMechanismScale;
            // The largest value is taken over odd columns from this solve alone, before any
            // previous totals are added.
            if (j % 2 == 1 && value > lp.largest_solution_value) lp.largest_solution_value = value;
        }
        // Previous totals are added to every column, basic or not, and a column active in an
        // earlier run stays active.
        if (gross_on) {
            if (lp.previous_active_columns(j) == 1) active = 1;
            value += lp.previous_solution_values(j);
        }
        lp.active_columns(j) = active;
        lp.solution_values(j) = value;
        new_flags[at] = active;
        new_totals[at] = value;
    }
    // Only an analysis read writes the totals, so a redraw cannot add them twice.
    if (gross_on && analysis) totals->write(r.count, new_flags, new_totals);
}

}  // namespace tavo
