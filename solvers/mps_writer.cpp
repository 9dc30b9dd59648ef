#include "solvers/mps_writer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "formulation/formulate_lp.h"
#include "platform/errors.h"
#include "platform/number_text.h"
#include "platform/vb_math.h"
#include "solvers/row_store.h"
#include "solvers/run_control.h"

namespace tavo {

namespace {

// Fixed positions of the entry lines (character positions from 1).
constexpr std::size_t kNameColumn = 5;
constexpr std::size_t kRowNameColumn = 15;
constexpr std::size_t kValueColumn = 25;
constexpr std::size_t kCutValueLength = 13;
// From this magnitude on a value is written in single precision, uncut.
constexpr double kSinglePrecisionMagnitude = 1E+10;
// Rounding of a value below kSinglePrecisionMagnitude: half its ninth decimal at most.
constexpr double kRoundingPrecision = 5E-10;
// Relative rounding of a value in single precision.
constexpr double kSinglePrecisionRelative = 6E-8;
// Right-hand side of a load-case row in another case's set: minus infinity as MPS readers take
// it, so that row never binds, whatever the scale of the case's mechanism. The -100000 the
// formulation stores there is not far enough: a case whose own live load does little work
// beside another case's vehicle was held by that vehicle's row (a factor twice too high, or a
// case found locked).
constexpr double kReleasedRowRhs = -1E+30;

// `line` padded with blanks so that the next text starts at `column`; a text already reaching
// it gets one blank.
void pad_to(std::string& line, std::size_t column)
{
    if (line.size() + 1 < column) {
        line.append(column - 1 - line.size(), ' ');
    } else {
        line += ' ';
    }
}

std::string entry_line(const std::string& column_name, const std::string& row_name, double value)
{
    std::string line(kNameColumn - 1, ' ');
    line += column_name;
    pad_to(line, kRowNameColumn);
    line += row_name;
    pad_to(line, kValueColumn);
    line += mps_value_text(value);
    return line;
}

double round_decimals(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::nearbyint(value * scale) / scale;
}

void remove_quietly(const std::string& path)
{
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

}  // namespace

std::string programme_file_path(const AnalysisSession& session)
{
    const ModelFileLocation& where = session.model_file_location;
    return where.model_file_folder + where.model_file_stem +
           (session.solver_code == kSolverPcx ? kPcxProgrammeExtension : kXpressProgrammeExtension);
}

std::string mps_value_text(double value)
{
    if (std::fabs(value) >= kSinglePrecisionMagnitude) {
        return signed_number_text_single(static_cast<float>(value));
    }
    const std::string text = value >= 0.0 ? signed_number_text(round_decimals(value, 10))
                                          : signed_number_text(round_decimals(value, 9));
    return text.substr(0, kCutValueLength);
}

double mps_value_precision(const std::string& text)
{
    const double magnitude = std::fabs(std::strtod(text.c_str(), nullptr));
    if (magnitude >= kSinglePrecisionMagnitude) return magnitude * kSinglePrecisionRelative;
    // A text of the cut's length may have lost the digits after its last one.
    const std::size_t dot = text.find('.');
    if (text.size() < kCutValueLength || dot == std::string::npos ||
        text.find_first_of("Ee") != std::string::npos)
        return kRoundingPrecision;
    const auto decimals = static_cast<double>(text.size() - dot - 1);
    return kRoundingPrecision + std::pow(10.0, -decimals);
}

std::string rhs_set_name(long load_case)
{
    return (load_case < 10 ? "RHS0000" : "RHS000") + std::to_string(load_case);
}

std::string mps_progress_status(long percent)
{
    return "Building MPS file: " + signed_number_text(static_cast<double>(percent)) +
           " percent complete";
}

void write_mps_file(AnalysisSession& session, const HostServices& hosts)
{
    LpDimensions& dims = session.lp_dimensions;
    const ModelFileLocation& where = session.model_file_location;
    const std::string header_path =
        where.scratch_folder + where.model_file_stem + kSizeHeaderExtension;
    const ProgrammeSizeHeader header = read_programme_size_header(header_path);
    dims.row_count = header.row_count;
    dims.column_count = header.column_count;
    dims.inequality_row_total = header.inequality_row_total;

    const long n = to_int32(dims.row_count);
    const long m = dims.column_count;
    const long lc = session.analysis_load_cases.load_case_count;
    const long le_rows = to_int32(dims.inequality_row_total);
    const long closure_rows = 3L * to_int32(dims.total_rings);
    Table2<double>& t = session.lp_row_buffers.external_tableau;
    // Checked before anything is written: the whole programme must lie inside the tableau.
    static_cast<void>(t(n + 1, m + lc));
    std::vector<double> b(static_cast<std::size_t>(n + 2), 0.0);

    auto show = [&](const std::string& text) {
        session.status_text = text;
        if (hosts.status != nullptr) hosts.status->set_status_text(text);
    };

    const std::string path = programme_file_path(session);
    const std::string scratch = path + ".new";
    std::ofstream out(scratch, std::ios::binary | std::ios::trunc);
    if (!out) raise_error(ErrorKind::file, "cannot write " + scratch);
    auto put = [&](const std::string& line) { out << line << "\r\n"; };

    std::string name_line = "NAME";
    pad_to(name_line, kRowNameColumn);
    put(name_line + where.model_file_stem);
    put("ROWS");
    for (long r = 1; r <= n; ++r) {
        char type = 'E';
        if (r <= le_rows) {
            type = 'L';
        } else if (r > le_rows + closure_rows && r <= le_rows + closure_rows + lc) {
            type = 'G';
        }
        put(std::string(" ") + type + "  M" + std::to_string(r));
    }
    put(" N  WORK");
    put("COLUMNS");

    // Load-case row of case j: row le_rows + closure_rows + j. Its entry in another case's
    // right-hand side is released; it takes no part in the row's scale.
    const long first_case_row = le_rows + closure_rows + 1;
    auto released = [&](long r, long c) {
        return c > m && r >= first_case_row && r < first_case_row + lc &&
               c - m != r - first_case_row + 1 && t(r, c) != 0.0;
    };
    show(kRescalingStatus);
    for (long r = 1; r <= n; ++r) {
        double largest = 0.0;
        for (long c = 1; c <= m + lc; ++c) {
            if (!released(r, c) && std::fabs(t(r, c)) > largest) largest = std::fabs(t(r, c));
        }
        const double factor = largest != 0.0 ? kRescaledRowMaximum / largest : 1.0;
        for (long c = 1; c <= m + lc; ++c) {
            t(r, c) = released(r, c) ? kReleasedRowRhs : t(r, c) * factor;
        }
    }

    const long step = cint(session.bridge_data.systemdata_option + 1.0);
    if (step < 1) raise_error(ErrorKind::invalid_argument, "column step below 1");
    // The step thins out the structural columns only; every load case keeps its right-hand
    // side, so each set a solver is told to use exists.
    std::vector<long> columns;
    for (long c = 1; c <= m; c += step) columns.push_back(c);
    for (long c = m + 1; c <= m + lc; ++c) columns.push_back(c);
    bool rhs_marked = false;
    for (const long c : columns) {
        if (c > m && !rhs_marked) {
            put("RHS");
            rhs_marked = true;
        }
        show(mps_progress_status(static_cast<long>(
            vb_int(static_cast<double>(c) / static_cast<double>(m + lc) * 100.0))));
        if (hosts.events != nullptr) hosts.events->do_events();
        if (session.abort_requested == 1) {
            show(kAnalysisAbortedStatus);
            out.close();
            remove_quietly(scratch);
            return;
        }
        for (long r = 1; r <= n + 1; ++r) b[static_cast<std::size_t>(r)] = t(r, c);
        const std::string column_name = c <= m ? "COL" + std::to_string(c) : rhs_set_name(c - m);
        for (long r = 1; r <= n + 1; ++r) {
            const double v = b[static_cast<std::size_t>(r)];
            if (v == 0.0) continue;
            put(entry_line(column_name, r <= n ? "M" + std::to_string(r) : "WORK", v));
        }
    }
    if (!rhs_marked) put("RHS");
    put("ENDATA");
    out.close();
    if (!out) {
        remove_quietly(scratch);
        raise_error(ErrorKind::file, "cannot write " + scratch);
    }
    std::error_code ec;
    std::filesystem::rename(scratch, path, ec);
    if (ec) {
        remove_quietly(scratch);
        raise_error(ErrorKind::file, "cannot replace " + path);
    }
    std::filesystem::remove(header_path, ec);
    t.redim({{0, 1}, {0, 1}});
}

}  // namespace tavo
