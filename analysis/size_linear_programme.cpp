// Sizing of the limit-analysis programme. Every count is worked out in double precision and
// checked before the session is touched, so a refused model leaves the previous sizes and
// tables standing rather than half-updated ones.
#include "analysis/size_linear_programme.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <new>
#include <sstream>
#include <string>
#include <utility>

#include "platform/number_text.h"

namespace tavo {
namespace {

// The stem under which the programme gets one bonded block more (an old test hook).
constexpr const char* kExtraBondStem = "MODEL5";

// Range of the 16-bit intermediates of the contact-row count.
constexpr double kInt16Lowest = -32768.0;
constexpr double kInt16Highest = 32767.0;

std::string count_text(double value)
{
    return std::isfinite(value) ? file_number_text(value) : std::string("unboundedly many");
}

// A count beyond its limit (as against an inconsistent one).
class ProgrammeTooLarge : public ProgrammeSizeRefused {
public:
    using ProgrammeSizeRefused::ProgrammeSizeRefused;
};

[[noreturn]] void refuse_too_large(double count, const std::string& what, long limit)
{
    throw ProgrammeTooLarge("The model is too large to analyse: its linear programme needs " +
                            count_text(count) + " " + what + ", and at most " +
                            std::to_string(limit) + " are possible.");
}

// A count of the programme: rounded as a conversion to a whole number rounds (halves to even)
// and refused outside 0..limit.
double checked_count(double value, const std::string& what, long limit)
{
    if (!std::isfinite(value)) refuse_too_large(value, what, limit);
    const double count = std::nearbyint(value);
    if (count > static_cast<double>(limit)) refuse_too_large(count, what, limit);
    if (count < 0.0) {
        throw ProgrammeSizeRefused(
            "The model cannot be analysed: its linear programme would "
            "have a negative number of " +
            what + " (" + count_text(count) + "). Check the blocks fixed to the ring below.");
    }
    return count;
}

// An intermediate held in a 16-bit integer; refused outside its range.
double checked_int16(double value, const std::string& what)
{
    if (!std::isfinite(value) || value < kInt16Lowest || value > kInt16Highest) {
        refuse_too_large(value, what, static_cast<long>(kInt16Highest));
    }
    return value;
}

double g_tableau_memory_limit = 0.0;

// "3.7 GB", "250 MB": a size in bytes, to two significant figures.
std::string bytes_text(double bytes)
{
    const bool giga = bytes >= 1E9;
    const double value = bytes / (giga ? 1E9 : 1E6);
    char text[32];
    std::snprintf(text, sizeof text, value < 10.0 ? "%.1f %s" : "%.0f %s", value,
                  giga ? "GB" : "MB");
    return text;
}

}  // namespace

double simplex_tableau_bytes(double n, double m)
{
    const double tableau = (n + 3.0) * (n + m + 2.0);
    const double copies = 2.0 * (n + 3.0) * (m + 2.0);
    return 8.0 * (tableau + copies);
}

double machine_memory_bytes()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long page_size = ::sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || page_size <= 0) return 0.0;
    return static_cast<double>(pages) * static_cast<double>(page_size);
}

namespace {

// The first number of a file, or 0 when it cannot be read or says "max".
double file_number(const std::string& path)
{
    std::ifstream in(path);
    double value = 0.0;
    if (!(in >> value) || !(value > 0.0)) return 0.0;
    return value;
}

// The control group's memory limit and usage, the tightest limit on its path (version 2), else
// the version 1 memory controller's.
void read_group_memory(MemoryFigures& f)
{
    std::ifstream groups("/proc/self/cgroup");
    std::string line;
    while (std::getline(groups, line)) {
        if (line.rfind("0::", 0) != 0) continue;
        std::string path = line.substr(3);
        while (true) {
            const std::string folder = "/sys/fs/cgroup" + (path == "/" ? std::string() : path);
            const double limit = file_number(folder + "/memory.max");
            // Beyond 2^60 a limit is "unlimited" written as a number.
            if (limit > 0.0 && limit < 1e18 && (f.group_limit == 0.0 || limit < f.group_limit)) {
                f.group_limit = limit;
                f.group_usage = file_number(folder + "/memory.current");
            }
            if (path.empty() || path == "/") break;
            const std::size_t slash = path.find_last_of('/');
            path = slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
        }
    }
    if (f.group_limit == 0.0) {
        const double limit = file_number("/sys/fs/cgroup/memory/memory.limit_in_bytes");
        if (limit > 0.0 && limit < 1e18) {
            f.group_limit = limit;
            f.group_usage = file_number("/sys/fs/cgroup/memory/memory.usage_in_bytes");
        }
    }
}

}  // namespace

std::string out_of_memory_text(double rows, double columns, double table_bytes)
{
    std::string text = "The memory ran out";
    if (rows > 0.0) {
        text += " for the linear programme of " + count_text(rows) + " rows and " +
                count_text(columns) + " columns";
        if (table_bytes > 0.0)
            text += ", whose simplex table needs " + bytes_text(table_bytes) + " of memory";
    }
    return text + ". Close other programs and analyse again.";
}

MemoryFigures read_memory_figures()
{
    MemoryFigures f;
    f.physical = machine_memory_bytes();
    std::ifstream meminfo("/proc/meminfo");
    std::string line;
    while (std::getline(meminfo, line)) {
        if (line.rfind("MemAvailable:", 0) != 0) continue;
        std::istringstream fields(line.substr(13));
        double kib = 0.0;
        if (fields >> kib && kib > 0.0) f.available = kib * 1024.0;
    }
    read_group_memory(f);
    rlimit address{};
    if (::getrlimit(RLIMIT_AS, &address) == 0 && address.rlim_cur != RLIM_INFINITY) {
        f.address_limit = static_cast<double>(address.rlim_cur);
        const long page_size = ::sysconf(_SC_PAGE_SIZE);
        f.address_used = file_number("/proc/self/statm") * static_cast<double>(page_size);
    }
    return f;
}

double usable_memory_bytes(const MemoryFigures& f)
{
    double usable = std::numeric_limits<double>::infinity();
    if (f.available > 0.0) usable = std::min(usable, f.available);
    if (f.group_limit > 0.0)
        usable = std::min(usable, std::max(0.0, f.group_limit - f.group_usage));
    if (f.address_limit > 0.0)
        usable = std::min(usable, std::max(0.0, f.address_limit - f.address_used));
    if (std::isinf(usable)) return f.physical;
    return usable;
}

double tableau_memory_limit()
{
    if (g_tableau_memory_limit > 0.0) return g_tableau_memory_limit;
    return usable_memory_bytes(read_memory_figures());
}

void set_tableau_memory_limit(double bytes)
{
    g_tableau_memory_limit = bytes;
}

namespace {

// Sizes the row buffers and (internal simplex) the tableau of a programme of n rows and m
// columns, then stores them and the counts in the session. The tableau, which the formulation
// always writes, is allocated here: nothing changes when that allocation fails. The row buffers
// take their storage at their first use (the engine road never uses them).
void allocate_and_store(AnalysisSession& session, MainWindowServices& window, double n, double m,
                        double le_rows, double equality_rows, double bond_rows, double cases,
                        double bonds, double extra_rows, bool extra_bond, bool internal_simplex)
{
    // Size everything before anything is replaced.
    const long columns = static_cast<long>(m);
    const long rows = static_cast<long>(n);
    const long case_count = static_cast<long>(cases);
    LpRowBuffers buffers;
    buffers.lp_row_x.redim({{0, columns + 1}});  // element m + 1 holds the right-hand side
    buffers.lp_row_y.redim({{0, columns + 1}});
    buffers.lp_row_moment.redim({{0, columns + 1}});
    buffers.lp_load_rows.redim({{0, case_count}, {0, columns + case_count}});
    buffers.lp_boundary_row.redim({{0, columns + 1}});
    buffers.lp_row_stored.redim({{0, rows + 1}});
    Table2<double> tableau;
    if (internal_simplex) {
        tableau.redim({{0, rows + 2}, {0, rows + columns + 1}});
        tableau.allocate();
    }

    LpDimensions& out = session.lp_dimensions;
    out.column_count = static_cast<std::int16_t>(columns);
    out.le_row_count = static_cast<std::int16_t>(le_rows);
    out.equality_row_count = static_cast<std::int16_t>(equality_rows);
    out.bond_row_count = static_cast<long>(bond_rows);
    out.row_count = n;
    session.block_model.ring_bond_count = static_cast<std::int16_t>(bonds);
    session.working_context.extra_equality_row_count = extra_rows;
    session.lp_row_buffers = std::move(buffers);
    if (internal_simplex) session.simplex_tableau.simplex_tableau = std::move(tableau);
    if (extra_bond) window.beep();
}

}  // namespace

void size_linear_programme(AnalysisSession& session, MainWindowServices& window)
{
    const LpDimensions& dims = session.lp_dimensions;
    const BridgeData& bridge = session.bridge_data;
    const double spandrel_on = bridge.spandrel_model_on;
    const double fill_elements = dims.fill_element_count;

    // Columns: four per joint position, four per spandrel course, one per fill element.
    const bool engine_road = session.solver_code == kSolverEngine;
    const long column_limit = engine_road ? kMaxEngineProgrammeColumns : kMaxProgrammeColumns;
    const double m =
        checked_count((dims.total_blocks + dims.total_rings + 1.0 - bridge.span_count) * 4.0 +
                          bridge.spandrel_column_total * 4.0 * spandrel_on + fill_elements,
                      "columns", column_limit);

    // One extra equality row with glued joints or when the file asks for it.
    const double extra_rows =
        (session.block_model.glued_joints_present == 1.0 || bridge.systemdata_extra_row_flag == 1.0)
            ? 1.0
            : session.working_context.extra_equality_row_count;

    const bool extra_bond = session.model_file_location.model_file_stem == kExtraBondStem;
    const double bonds = checked_int16(
        static_cast<double>(session.block_model.ring_bonds_read) + (extra_bond ? 1.0 : 0.0),
        "bonded blocks");

    // Each block of the ring below a bonded block rests on: two contact points turned into
    // equality rows, three per pair or fewer in clusters (plan_bond_rows).
    const double bond_pairs = static_cast<double>(session.ring_interface_match.bonded_pair_count);
    const double bond_rows =
        static_cast<double>(session.ring_interface_match.bond_row_count) + (extra_bond ? 2.0 : 0.0);
    const double bonded_contacts = 2.0 * bond_pairs + (extra_bond ? 1.0 : 0.0);

    const double cases = session.analysis_load_cases.load_case_count;
    double le_rows = 0.0;
    double equality_rows = 0.0;
    double n = 0.0;
    auto count_rows = [&] {
        // Contact rows, in 16-bit arithmetic: one or two per inter-ring contact (two with
        // friction between the rings), none for the contacts of bonded blocks.
        const double sliding = static_cast<double>(dims.ring_interface_sliding_rows) + 1.0;
        const double contact_rows = checked_int16(
            checked_int16(dims.ring_contact_row_count * sliding, "inter-ring contact rows") -
                checked_int16(bonded_contacts * sliding, "inter-ring contact rows"),
            "inter-ring contact rows");

        // Spandrel contact rows and one row per fill element.
        le_rows = checked_count(contact_rows +
                                    2.0 * spandrel_on * (dims.spandrel_sliding_rows + 1.0) *
                                        (dims.spandrel_block_count + dims.top_ring_block_count) +
                                    fill_elements,
                                "inequality rows", kMaxProgrammeRows);

        // Three closure rows per ring, the normalising work row, the rows of bonded blocks.
        equality_rows = checked_count(3.0 * dims.total_rings + 1.0 + bond_rows, "equality rows",
                                      kMaxProgrammeRows);

        // Every load case beyond the first adds one row.
        n = checked_count(
            le_rows + equality_rows + dims.boundary_row_count + extra_rows + cases - 1.0, "rows",
            kMaxProgrammeRows);
    };
    if (!engine_road) {
        count_rows();
    } else {
        // The engine builds its own programme from the blocks and contacts sent to it and never
        // reads these rows: a model whose row counts would not fit them still analyses, with no
        // rows counted.
        try {
            count_rows();
        } catch (const ProgrammeTooLarge&) {
            le_rows = equality_rows = n = 0.0;
        }
    }

    // The dense tableau grows with the square of the rows: a programme whose tableau would not
    // fit in memory is refused before anything is allocated (a large bridge would need many
    // gigabytes and bring the machine to a halt first).
    const bool internal_simplex = session.solver_code == kSolverInternalSimplex;
    if (internal_simplex) {
        const double bytes = simplex_tableau_bytes(n, m);
        const double limit = tableau_memory_limit();
        if (limit > 0.0 && bytes > limit) {
            throw ProgrammeTooLarge(
                "The model is too large for the internal simplex: its linear programme of " +
                count_text(n) + " rows and " + count_text(m) + " columns needs " +
                bytes_text(bytes) + " of memory for the simplex table, and this analysis may use " +
                bytes_text(limit) + ". Analyse it with the analysis engine.");
        }
    }
    try {
        allocate_and_store(session, window, n, m, le_rows, equality_rows, bond_rows, cases, bonds,
                           extra_rows, extra_bond, internal_simplex);
    } catch (const std::bad_alloc&) {
        throw ProgrammeSizeRefused(
            out_of_memory_text(n, m, internal_simplex ? simplex_tableau_bytes(n, m) : 0.0));
    }
}

}  // namespace tavo
