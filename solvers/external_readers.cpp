#include "solvers/external_readers.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <sstream>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

#include "analysis/model_live_loads.h"
#include "output/iteration_record.h"
#include "platform/errors.h"
#include "platform/item_reader.h"
#include "platform/number_text.h"
#include "platform/vb_math.h"
#include "solvers/dead_load_proof.h"
#include "solvers/mps_writer.h"
#include "solvers/undecided_case.h"

namespace tavo {

namespace {

// Field of the fill-element table that receives the element's force (kN).
constexpr int kFillElementForceField = 7;
// Report lines of PCx and the character positions of their numbers (from 1).
constexpr const char* kPrimalObjectiveLine = "Primal Objective =";
constexpr const char* kDualObjectiveLine = "Dual   Objective =";
constexpr const char* kInfeasibilitiesLine = "Relative Infeasibilities:";
constexpr std::size_t kObjectiveColumn = 19;
constexpr std::size_t kScanObjectiveWidth = 17;
constexpr std::size_t kFinalObjectiveWidth = 16;
constexpr std::size_t kPrimalInfeasibilityColumn = 9;
constexpr std::size_t kDualInfeasibilityColumn = 33;
constexpr std::size_t kInfeasibilityWidth = 11;
// Column lines of the PCx solution: number, activity and second value after "COL".
constexpr std::size_t kColumnNumberOffset = 3;
constexpr std::size_t kColumnNumberWidth = 5;
constexpr std::size_t kActivityOffset = 10;
constexpr std::size_t kSecondValueOffset = 26;
constexpr std::size_t kValueWidth = 15;
// Largest-objective start of the case scan: every usable objective lies below it.
constexpr double kNoCriticalObjective = 1E+99;
// Files of the check of the dead load alone: the model's stem with this added, and the script.
constexpr const char* kDeadLoadStem = "_dead_load";
constexpr const char* kPcxDeadScriptName = "PCXDEAD.bat";
constexpr const char* kXpressDeadScriptName = "XPRESSDEAD.bat";
// Position (from 1) of the value in an MPS entry line.
constexpr std::size_t kMpsValueColumn = 25;
// Share of a case's live work (its load row's right-hand side) by which the file's rounding of
// that row's coefficients may move the live work of the solver's mechanism before the file no
// longer decides its factor. A mechanism without live work in the programme itself (a locked
// case) does live work in the file from that rounding alone, and gets a factor from it
// (74690991.44); on 78 solved cases of generated bridges the rounding moved it by at most
// 2.1E-07 of itself.
constexpr double kLoadWorkResolution = 1E-4;

bool file_exists(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

void show_status(const HostServices& hosts, const std::string& text)
{
    if (hosts.status != nullptr) hosts.status->set_status_text(text);
}

void let_events_run(const HostServices& hosts)
{
    if (hosts.events != nullptr) hosts.events->do_events();
}

// The number in `width` characters of `line` from `column` (from 1): leading blanks skipped,
// read up to the first character that cannot continue it; 0 when the line is shorter.
double number_at(const std::string& line, std::size_t column, std::size_t width)
{
    if (line.size() < column) return 0.0;
    std::string field = line.substr(column - 1, width);
    const std::size_t first = field.find_first_not_of(' ');
    if (first == std::string::npos) return 0.0;
    field = field.substr(first);
    const std::size_t blank = field.find(' ');
    if (blank != std::string::npos) field.resize(blank);
    return leading_number(field);
}

bool starts_with(const std::string& line, const char* prefix)
{
    return line.rfind(prefix, 0) == 0;
}

// The file's lines without their line ends. Raises ErrorKind::file when it cannot be opened.
std::vector<std::string> file_lines(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) raise_error(ErrorKind::file, "cannot open " + path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

struct ColumnRecord {
    long column = 0;
    double activity = 0.0;
    double second = 0.0;
};

// Every column line of a PCx solution: number, activity and second value.
std::vector<ColumnRecord> pcx_columns(const std::vector<std::string>& solution)
{
    std::vector<ColumnRecord> records;
    for (std::size_t i = 3; i < solution.size(); ++i) {
        const std::string& line = solution[i];
        const std::size_t q = line.find("COL");
        if (q == std::string::npos) continue;
        records.push_back(
            {to_int32(number_at(line, q + 1 + kColumnNumberOffset, kColumnNumberWidth)),
             number_at(line, q + 1 + kActivityOffset, kValueWidth),
             number_at(line, q + 1 + kSecondValueOffset, kValueWidth)});
    }
    return records;
}

// A case's live-load row as the programme file holds it: how far each column's coefficient
// there may lie from the programme's own (mps_value_precision), by column number, and the
// row's right-hand side in the case's own set.
struct LoadRow {
    std::unordered_map<long, double> precision;
    double rhs = 0.0;
};

// The live-load rows of the programme file, case k's (the k-th G row) at k - 1; none when the
// file is missing.
std::vector<LoadRow> load_rows(const std::string& path)
{
    std::vector<LoadRow> rows;
    if (!file_exists(path)) return rows;
    std::unordered_map<std::string, std::size_t> g_rows;
    std::string section;
    for (const std::string& line : file_lines(path)) {
        if (!line.empty() && line[0] != ' ') {
            section = line.substr(0, line.find(' '));
            continue;
        }
        std::istringstream words(line);
        std::string first;
        std::string second;
        std::string value;
        if (!(words >> first >> second)) continue;
        if (section == "ROWS") {
            if (first == "G") {
                g_rows.emplace(second, rows.size());
                rows.emplace_back();
            }
            continue;
        }
        const auto row = g_rows.find(second);
        if (row == g_rows.end() || !(words >> value)) continue;
        LoadRow& load = rows[row->second];
        if (section == "COLUMNS" && first.rfind("COL", 0) == 0) {
            // The writer's text: a value that is not negative has a blank for its sign.
            const std::string text = value[0] == '-' ? value : " " + value;
            load.precision[to_int32(leading_number(first.substr(3)))] = mps_value_precision(text);
        } else if (section == "RHS" && first == rhs_set_name(static_cast<long>(row->second) + 1)) {
            load.rhs = leading_number(value);
        }
    }
    return rows;
}

// True when the file's rounding of case k's live-load row could move the live work that the
// solution's columns do by more than kLoadWorkResolution of the case's own: the file does not
// decide their factor, which may be none (locked). False when the row is not in `rows`.
bool load_work_undecided(const std::vector<LoadRow>& rows, long k,
                         const std::vector<ColumnRecord>& records)
{
    if (k < 1 || k > static_cast<long>(rows.size())) return false;
    const LoadRow& row = rows[static_cast<std::size_t>(k - 1)];
    if (!(row.rhs > 0.0)) return false;
    double spread = 0.0;
    for (const ColumnRecord& r : records) {
        const auto p = row.precision.find(r.column);
        if (p != row.precision.end()) spread += p->second * std::fabs(r.activity);
    }
    return spread > kLoadWorkResolution * row.rhs;
}

// Turns the solver's column records into the mechanism: solution_values (magnification x
// activity / 1000), reduced_costs, active_columns over `threshold`, the largest value over the
// odd columns, with the gross-displacement totals of an analysis read. Columns outside
// 1..column_count are passed over; every column is set afresh, so no value of an earlier read
// stays behind.
void apply_columns(AnalysisSession& session, SolutionRead read, GrossTotalsStore* totals,
                   const std::vector<ColumnRecord>& records, double threshold)
{
    LpSolution& lp = session.lp_solution;
    ViewState& view = session.view_state;
    const GrossDisplacementState& gross = session.gross_displacement_state;
    const bool gross_on = gross.gross_displacement_option == 1.0;
    const bool analysis = read == SolutionRead::analysis;
    const long count = session.lp_dimensions.column_count;
    if (view.displacement_magnification == -1.0) view.displacement_magnification = 20.0;

    GrossTotalsFile file(session);
    GrossTotalsStore* store = totals != nullptr ? totals : &file;
    if (gross_on && analysis && gross.gross_displacement_run == 2.0) {
        std::vector<std::int16_t> flags;
        std::vector<double> values;
        store->read(count, flags, values);
        for (long j = 1; j <= count; ++j) {
            lp.previous_active_columns(j) = flags[static_cast<std::size_t>(j)];
            lp.previous_solution_values(j) = values[static_cast<std::size_t>(j)];
        }
    }

    std::vector<std::int16_t> active(static_cast<std::size_t>(count + 1), 0);
    std::vector<double> values(static_cast<std::size_t>(count + 1), 0.0);
    lp.largest_solution_value = 0.0;
    for (const ColumnRecord& r : records) {
        if (r.column < 1 || r.column > count) continue;
        const auto at = static_cast<std::size_t>(r.column);
        values[at] = view.displacement_magnification * r.activity / kMechanismScale;
        lp.reduced_costs(r.column) = r.second;
        active[at] = r.activity > threshold ? 1 : 0;
        if (values[at] > lp.largest_solution_value && r.column % 2 == 1) {
            lp.largest_solution_value = values[at];
        }
    }
    for (long j = 1; j <= count; ++j) {
        const auto at = static_cast<std::size_t>(j);
        if (gross_on) {
            if (lp.previous_active_columns(j) == 1) active[at] = 1;
            values[at] += lp.previous_solution_values(j);
        }
        lp.active_columns(j) = active[at];
        lp.solution_values(j) = values[at];
    }
    if (gross_on && analysis) store->write(count, active, values);
}

// The outcome of a read: the factor shown, the status text, the record of the pass.
void finish_read(AnalysisSession& session, const HostServices& hosts, SolutionRead read)
{
    const double factor = session.analysis_result.load_factor;
    show_status(hosts, failure_load_factor_status(factor));
    if (read != SolutionRead::analysis) return;
    CrushingIterationSettings& crushing = session.crushing_iteration_settings;
    crushing.iteration_load_factors(crushing.analysis_count) = static_cast<float>(factor);
    try {
        append_iteration_record(session, factor);
    } catch (const TavoError& e) {
        if (hosts.messages != nullptr) {
            hosts.messages->show_message(
                std::string("Unable to write the iteration record: ") + e.what(),
                MessageIcon::exclamation, MessageButtons::ok, kExternalErrorTitle);
        }
        session.abort_requested = 1;
    }
}

void no_solution(AnalysisSession& session, const HostServices& hosts, const std::string& message)
{
    session.analysis_result.load_factor = kNoSolutionLoadFactor;
    session.lp_solution.largest_contact_force = 1E+10F;
    show_status(hosts, message);
}

// Waits, polling every kExternalPollMs, while `running` holds; false when the wait ended by
// an abort or the time-out (which is shown and sets abort_requested). A wait given up stops
// the solver: nothing would read what it leaves, and a later run would find it still writing.
template <typename Running>
bool wait_for(AnalysisSession& session, const HostServices& hosts, ExternalReadHosts& read_hosts,
              Running running, const std::string& solver)
{
    auto give_up = [&] {
        if (read_hosts.scripts != nullptr) read_hosts.scripts->stop_scripts();
        return false;
    };
    long waited_ms = 0;
    while (running()) {
        if (session.abort_requested != 0) return give_up();
        let_events_run(hosts);
        if (read_hosts.scripts != nullptr) read_hosts.scripts->pause(kExternalPollMs);
        waited_ms += kExternalPollMs;
        if (waited_ms > read_hosts.wait_limit_ms) {
            if (hosts.messages != nullptr) {
                hosts.messages->show_message(
                    "The solver (" + solver + ") did not finish in the time allowed.",
                    MessageIcon::exclamation, MessageButtons::ok, kExternalErrorTitle);
            }
            session.abort_requested = 1;
            return give_up();
        }
    }
    return session.abort_requested == 0;
}

// What the case scan learns from one PCx report.
struct CaseReport {
    std::optional<double> objective;
    std::string message;
    bool candidate = false;  // may be the critical case
    bool unstable = false;   // unstable under its own weight: critical before any factor
    bool negative = false;   // a negative optimum, both sides feasible
    bool locked = false;     // primal infeasible: no mechanism does live-load work
    bool gave_up = false;    // no outcome: the solver stopped without deciding the case
};

// The reason a report without an outcome gives: its last line that is not blank.
std::string gave_up_reason(const std::vector<std::string>& lines)
{
    std::string detail = "no answer";
    for (const std::string& line : lines) {
        if (line.find_first_not_of(" \t") != std::string::npos) detail = line;
    }
    return undecided_text("No solution found (the solver stopped: " + detail + ")");
}

CaseReport scan_case_report(const std::vector<std::string>& lines)
{
    CaseReport report;
    bool outcome = false;  // the infeasibilities read: solved, unbounded or infeasible
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (starts_with(line, kPrimalObjectiveLine)) {
            report.objective = number_at(line, kObjectiveColumn, kScanObjectiveWidth);
        } else if (starts_with(line, kDualObjectiveLine)) {
            if (number_at(line, kObjectiveColumn, kScanObjectiveWidth) == 0.0) {
                report.objective = kNoLoadObjective;
                report.message = kNoLoadMessage;
            }
        } else if (starts_with(line, kInfeasibilitiesLine) && i + 1 < lines.size()) {
            outcome = true;
            const std::string& next = lines[i + 1];
            const double p = number_at(next, kPrimalInfeasibilityColumn, kInfeasibilityWidth);
            const double d = number_at(next, kDualInfeasibilityColumn, kInfeasibilityWidth);
            if (std::fabs(p) <= kPcxFeasibilityTolerance &&
                std::fabs(d) <= kPcxFeasibilityTolerance) {
                report.candidate = true;
                // A negative optimum is no load factor: the structure is unstable under its
                // own weight (only a live load pulling upwards would hold it).
                if (report.objective && *report.objective < 0.0) {
                    report.negative = true;
                    report.candidate = false;
                    report.unstable = true;
                    report.message = kUnstableMessage;
                }
            } else if (d > kPcxFeasibilityTolerance && p <= kPcxFeasibilityTolerance) {
                // Unbounded below: a mechanism that the dead load drives on its own.
                report.candidate = false;
                report.unstable = report.message != kNoLoadMessage;
                report.message = report.unstable ? kUnstableMessage : kNoSolutionMessage;
            } else {
                report.candidate = false;
                report.locked = p > kPcxFeasibilityTolerance;
                report.message = kNoSolutionMessage;
            }
        }
    }
    // A report without an objective holds no solution; one without an outcome either is a
    // solver that gave up (its iteration limit, an entry it refused), not a locked case.
    if (!report.objective) {
        report.candidate = false;
        report.unstable = false;
        report.negative = false;
        report.gave_up = !outcome;
        report.message = outcome ? std::string(kNoSolutionMessage) : gave_up_reason(lines);
    }
    return report;
}

// Sets the fill-element forces from the fill columns' activities, the i-th record to the i-th
// fill element in span order and, within a span, index order.
void assign_fill_forces(AnalysisSession& session, const std::vector<double>& forces)
{
    Table4<double>& table = session.block_load_tables.fill_element_table;
    const BlockModel& model = session.block_model;
    float& largest = session.lp_solution.largest_contact_force;
    std::size_t next = 0;
    for (long k = 1; k <= session.bridge_data.span_count && next < forces.size(); ++k) {
        const long top = model.span_ring_count(k);
        const long last = model.ring_block_count(k, top) + model.span_joint_offset(k);
        for (long b = 1; b <= last && next < forces.size(); ++b) {
            if (table(k, top, b, 1) == 0.0) continue;
            const double force = forces[next++];
            table(k, top, b, kFillElementForceField) = force;
            if (static_cast<float>(force) > largest) largest = static_cast<float>(force);
        }
    }
}

// The programme text with load case k's own load row negated in its right-hand-side set; empty
// when the file or the entry is missing. The k-th G row is case k's load row.
std::string with_load_row_negated(const std::vector<std::string>& lines, long k)
{
    std::vector<std::string> g_rows;
    std::string section;
    const std::string set = rhs_set_name(k);
    bool negated = false;
    std::string text;
    for (std::string line : lines) {
        if (!line.empty() && line[0] != ' ') {
            section = line.substr(0, line.find(' '));
        } else if (section == "ROWS") {
            std::istringstream words(line);
            std::string type;
            std::string name;
            if (words >> type >> name && type == "G") g_rows.push_back(name);
        } else if (section == "RHS" && static_cast<long>(g_rows.size()) >= k) {
            std::istringstream words(line);
            std::string column;
            std::string row;
            double value = 0.0;
            if (words >> column >> row >> value && column == set &&
                row == g_rows[static_cast<std::size_t>(k - 1)] &&
                line.size() > kMpsValueColumn - 1) {
                line = line.substr(0, kMpsValueColumn - 1) + mps_value_text(-value);
                negated = true;
            }
        }
        text += line + "\r\n";
    }
    return negated ? text : std::string();
}

// Removes the files of a dead-load run; a file that is not there is no error.
void remove_files(std::initializer_list<std::string> files)
{
    std::error_code ec;
    for (const std::string& f : files) std::filesystem::remove(f, ec);
}

// Writes every (path, text) of a dead-load run and starts the last file as its run script;
// false when a file cannot be written or the script does not start.
bool write_and_start(ExternalReadHosts& read_hosts,
                     std::initializer_list<std::pair<std::string, std::string>> files)
{
    bool written = true;
    for (const auto& [path, body] : files) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << body;
        out.close();
        written = written && static_cast<bool>(out);
    }
    return written && files.size() > 0 &&
           read_hosts.scripts->start_script(std::prev(files.end())->first);
}

// Whether the dead load alone is proved to have no equilibrium: PCx solves case k's programme
// with its load row's right-hand side negated, whose optimum is minus the lowest factor with an
// equilibrium. Only a negative optimum, both sides feasible, beyond the solver's noise on a
// case of optimum `highest` counts; a wait given up returns false with abort_requested set as
// the case wait sets it.
bool dead_load_alone_falls(AnalysisSession& session, const HostServices& hosts,
                           ExternalReadHosts& read_hosts, long k, double highest)
{
    if (read_hosts.pcx_program.empty() || read_hosts.scripts == nullptr) return false;
    const std::string text = with_load_row_negated(file_lines(programme_file_path(session)), k);
    if (text.empty()) return false;
    const std::string base = model_file(session, kDeadLoadStem);
    const std::string problem = base + kPcxProgrammeExtension;
    const std::string options = base + kOptionExtension;
    const std::string report = base + kPcxReportExtension;
    const std::string solution = base + kPcxSolutionExtension;
    const std::string script = session.model_file_location.model_file_folder + kPcxDeadScriptName;
    auto clean = [&] { remove_files({problem, options, report, solution, script}); };
    clean();
    const std::string run = "#!/bin/sh\n" + shell_quoted(read_hosts.pcx_program) + " " +
                            shell_quoted(problem) + "\nrm -f " + shell_quoted(options) + "\n";
    if (!write_and_start(read_hosts,
                         {{problem, text}, {options, pcx_option_text(k)}, {script, run}})) {
        clean();
        return false;
    }
    show_status(hosts, "Solving (dead load alone)...");
    const bool finished = wait_for(
        session, hosts, read_hosts, [&] { return file_exists(options); }, "PCx");
    const CaseReport r = finished ? scan_case_report(file_lines(report)) : CaseReport{};
    clean();
    // Unbounded below: the dead load drives a mechanism on its own.
    if (r.unstable && !r.negative) return true;
    return r.negative &&
           dead_load_check_proves_fall(-*r.objective, highest, kPcxFeasibilityTolerance);
}

// The load case whose right-hand-side set an XPRESS command script names ("rhsname NAME"); the
// file's first set, case 1, when it names none or cannot be read.
long xpress_command_case(const std::string& commands)
{
    std::ifstream in(commands, std::ios::binary);
    long k = 1;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string key;
        std::string name;
        if (!(words >> key >> name) || key != "rhsname" || name.rfind("RHS", 0) != 0) continue;
        const double c = leading_number(name.substr(3));
        if (c >= 1.0 && rhs_set_name(static_cast<long>(c)) == name) k = static_cast<long>(c);
    }
    return k;
}

// The XPRESS road's check of whether the dead load alone stands, as the PCx road's: XPRESS
// solves case k's programme once more with its load row's right-hand side negated (files
// "<stem>_dead_load.*" with their own command script, and the script "XPRESSDEAD.bat" beside
// the model, removed after). A negative optimum, or none below, proves the dead load alone has
// no equilibrium. A wait given up returns false with abort_requested set.
bool xpress_dead_load_alone_falls(AnalysisSession& session, const HostServices& hosts,
                                  const ExternalSolverSettings& settings,
                                  ExternalReadHosts& read_hosts, double highest)
{
    if (read_hosts.scripts == nullptr || !file_exists(programme_file_path(session))) return false;
    const long k = xpress_command_case(settings.xpress_folder + kXpressCommandScriptName);
    const std::string text = with_load_row_negated(file_lines(programme_file_path(session)), k);
    if (text.empty()) return false;
    const std::string base = model_file(session, kDeadLoadStem);
    const std::string problem = base + kXpressProgrammeExtension;
    const std::string commands = base + ".xlp";
    const std::string solution = base + kXpressSolutionExtension;
    const std::string script =
        session.model_file_location.model_file_folder + kXpressDeadScriptName;
    auto clean = [&] { remove_files({problem, commands, solution, script}); };
    clean();
    const std::string run = "#!/bin/sh\n" +
                            shell_quoted(settings.xpress_folder + kXpressProgramName) + " " +
                            shell_quoted(base) + " " + shell_quoted("@" + commands) + "\nrm -f " +
                            shell_quoted(script) + "\n";
    if (!write_and_start(
            read_hosts,
            {{problem, text}, {commands, "rhsname " + rhs_set_name(k) + "\r\n"}, {script, run}})) {
        clean();
        return false;
    }
    show_status(hosts, "Solving (dead load alone)...");
    const bool finished = wait_for(
        session, hosts, read_hosts, [&] { return file_exists(script); }, "XPRESS");
    bool falls = false;
    if (finished && file_exists(solution)) {
        ItemReader in = ItemReader::from_file(solution);
        while (!in.at_end()) {
            const std::string name = in.read_item();
            if (name == "UNBOUNDED") {
                falls = true;
            } else if (name.rfind("WOR", 0) == 0) {
                falls =
                    dead_load_check_proves_fall(-in.read_number(), highest, kTableSolverTolerance);
                static_cast<void>(in.read_number());
            } else if (name.rfind("COL", 0) == 0 || (!name.empty() && name[0] == 'M')) {
                static_cast<void>(in.read_number());
                static_cast<void>(in.read_number());
            }
        }
    }
    clean();
    return falls;
}

}  // namespace

std::string failure_load_factor_status(double load_factor)
{
    const double rounded = vb_int(load_factor * 100.0 + 0.5) / 100.0;
    return "Failure load factor = " + file_number_text(rounded);
}

namespace {

// Waits while the PCx runs of the cases this read takes are still going, the status bar naming
// the case in hand: every case on a first pass, only the current one on a later crushing pass.
void wait_for_pcx_cases(AnalysisSession& session, const HostServices& hosts,
                        ExternalReadHosts& read_hosts)
{
    long last = 0;
    if (later_pass_runs_current_case_only(session)) {
        last = to_int32(session.current_load_case);
    } else {
        session.current_load_case = 1.0;
        last = session.analysis_load_cases.load_case_count;
    }
    auto running = [&] {
        const long current = to_int32(session.current_load_case);
        const bool pending = file_exists(model_case_file(session, current, kOptionExtension));
        if (!pending && current >= last) return false;
        show_status(hosts, "Solving (load case " + std::to_string(current) + ")...");
        if (!pending && current < last) session.current_load_case = current + 1;
        return true;
    };
    wait_for(session, hosts, read_hosts, running, "PCx");
}

// What the scan of every case's PCx report found.
struct PcxCaseScan {
    long critical = 0;  // the case of the smallest usable objective; 0 for none
    // The first case whose dead load falls: every case carries the same dead load.
    long unstable = 0;
    // The first case whose solve gave up: critical before any factor (see undecided_case.h).
    long gave_up = 0;
    std::vector<bool> locked;  // per case 1..count: no mechanism of its vehicle does work
};

// Every case's report read into the session's results: its factor or message. Without a report
// the run is aborted (said through hosts.messages) and nothing is returned.
std::optional<PcxCaseScan> scan_pcx_case_reports(AnalysisSession& session,
                                                 const HostServices& hosts,
                                                 ExternalReadHosts& read_hosts)
{
    const long cases = session.analysis_load_cases.load_case_count;
    if (read_hosts.spinner != nullptr)
        read_hosts.spinner->set_load_case_maximum(static_cast<std::int16_t>(cases));
    let_events_run(hosts);
    LoadCaseResults& results = session.load_case_results;
    results.load_factors_by_case.redim({{0, cases}});
    results.solver_messages_by_case.redim({{0, cases}});
    PcxCaseScan scan;
    scan.locked.assign(static_cast<std::size_t>(cases + 1), false);
    double critical = kNoCriticalObjective;
    std::optional<std::vector<LoadRow>> load;  // read at the first solved case
    for (long k = 1; k <= cases; ++k) {
        const std::string log = model_case_file(session, k, kPcxReportExtension);
        if (!file_exists(log)) {
            if (hosts.messages != nullptr) {
                hosts.messages->show_message(
                    "The solver (PCx) was unable to create a solution file (loadcase " +
                        std::to_string(k) + ").",
                    MessageIcon::exclamation, MessageButtons::ok, kExternalErrorTitle);
            }
            session.abort_requested = 1;
            return std::nullopt;
        }
        CaseReport report = scan_case_report(file_lines(log));
        // A factor the file's rounding decides is none (see load_work_undecided).
        const std::string out = model_case_file(session, k, kPcxSolutionExtension);
        if (report.candidate && report.message.empty() && file_exists(out)) {
            if (!load) load = load_rows(programme_file_path(session));
            if (load_work_undecided(*load, k, pcx_columns(file_lines(out)))) {
                report.candidate = false;
                report.locked = true;
                report.message = kNoSolutionMessage;
            }
        }
        results.solver_messages_by_case(k) = report.message;
        // Only a solved case or one without live load keeps its objective.
        const bool kept =
            report.objective && (report.message.empty() || report.message == kNoLoadMessage);
        results.load_factors_by_case(k) = kept ? *report.objective : kNoSolutionLoadFactor;
        if (report.candidate && *report.objective < critical) {
            critical = *report.objective;
            scan.critical = k;
        }
        if (report.unstable && scan.unstable == 0) scan.unstable = k;
        if (report.gave_up && scan.gave_up == 0) scan.gave_up = k;
        scan.locked[static_cast<std::size_t>(k)] = report.locked;
    }
    return scan;
}

// The case the read goes on with, from the scan: the critical case, a further crushing run's own
// case, or, where the dead load alone falls, the first unstable one (every case then without a
// factor). Sets current_load_case; false when no case qualifies. After it an abort may be
// requested (the check of the dead load alone).
bool choose_pcx_case(AnalysisSession& session, const HostServices& hosts,
                     ExternalReadHosts& read_hosts, PcxCaseScan scan)
{
    const long cases = session.analysis_load_cases.load_case_count;
    LoadCaseResults& results = session.load_case_results;
    long chosen = scan.critical;
    long unstable = scan.unstable;
    const std::vector<bool>& locked = scan.locked;
    // A further crushing run reads its own case, whatever the others' reports hold.
    const long lone = session.lone_crushing_case;
    const bool alone = lone >= 1 && lone <= cases;
    if (alone) chosen = lone;
    // The cases gave the highest factor with an equilibrium; when the lowest lies above 0
    // the vehicle holds up a bridge that does not stand under its own weight. That does not
    // depend on the case, so the critical case answers for all; without one the first
    // locked case does (the dead load may drive a mechanism that its vehicle cannot).
    long checked = chosen;
    if (alone && !results.solver_messages_by_case(lone).empty())
        checked = locked[static_cast<std::size_t>(lone)] ? lone : 0;
    for (long k = 1; checked == 0 && !alone && k <= cases; ++k) {
        if (locked[static_cast<std::size_t>(k)]) checked = k;
    }
    const double highest =
        checked == chosen ? results.load_factors_by_case(chosen) : kNoSolutionLoadFactor;
    if (unstable == 0 && checked != 0 && session.abort_requested == 0 &&
        dead_load_alone_falls(session, hosts, read_hosts, checked, highest))
        unstable = cases;
    if (session.abort_requested == 1) return false;
    // A bridge that does not stand under its own weight has no factor in any case (a
    // further crushing run says so for its own case, whose zones those are), nor is any
    // case locked: its dead load falls whatever its vehicle does.
    if (unstable != 0) {
        for (long k = 1; k <= cases; ++k) {
            if ((!results.solver_messages_by_case(k).empty() &&
                 !locked[static_cast<std::size_t>(k)]) ||
                (alone && k != lone))
                continue;
            results.solver_messages_by_case(k) = kUnstableMessage;
            results.load_factors_by_case(k) = kNoSolutionLoadFactor;
            unstable = std::min(unstable, k);
        }
        chosen = alone ? lone : unstable;
    } else if (!alone && scan.gave_up != 0) {
        // A case without an answer may lie below every factor found.
        chosen = scan.gave_up;
    }
    if (chosen == 0) return false;
    session.current_load_case = static_cast<double>(chosen);
    return true;
}

// The current case's solution read into the session: its columns, fill forces and factor, or
// no solution where its own outcome, its file or `none_qualified` says so.
void read_pcx_current_case(AnalysisSession& session, const HostServices& hosts,
                           ExternalReadHosts& read_hosts, SolutionRead read, bool none_qualified)
{
    const long cases = session.analysis_load_cases.load_case_count;
    const long current = to_int32(session.current_load_case);
    if (read_hosts.spinner != nullptr) {
        read_hosts.spinner->set_load_case_value(static_cast<std::int16_t>(current));
    }

    // The case's own outcome decides before its files are read.
    std::string message;
    const LoadCaseResults& results = session.load_case_results;
    if (current <= cases && results.solver_messages_by_case.contains(current)) {
        message = results.solver_messages_by_case(current);
    }
    if (none_qualified && message.empty()) message = kNoSolutionMessage;
    const std::vector<std::string> solution =
        file_lines(model_case_file(session, current, kPcxSolutionExtension));
    if ((!solution.empty() && solution.front().substr(0, 10) == "INFEASIBLE") || none_qualified ||
        !message.empty()) {
        no_solution(session, hosts, message);
        return;
    }

    const long count = session.lp_dimensions.column_count;
    const long structural = count - session.lp_dimensions.fill_element_count;
    std::vector<ColumnRecord> records;
    std::vector<double> fill_forces;
    for (const ColumnRecord& r : pcx_columns(solution)) {
        if (r.column >= 1 && r.column <= structural) {
            records.push_back(r);
        } else if (r.column > structural && r.column <= count) {
            fill_forces.push_back(r.activity);
        }
    }
    session.lp_solution.largest_contact_force = 1E-05F;
    apply_columns(session, read, read_hosts.totals, records, kPcxActiveThreshold);
    assign_fill_forces(session, fill_forces);

    // The factor from the case's own report.
    AnalysisResult& result = session.analysis_result;
    std::optional<double> objective;
    for (const std::string& line :
         file_lines(model_case_file(session, current, kPcxReportExtension))) {
        if (starts_with(line, kPrimalObjectiveLine)) {
            objective = number_at(line, kObjectiveColumn, kFinalObjectiveWidth);
        }
    }
    if (!objective) {
        no_solution(session, hosts, kNoSolutionMessage);
        return;
    }
    if (read == SolutionRead::analysis) result.previous_load_factor = result.load_factor;
    result.load_factor = *objective;
    finish_read(session, hosts, read);
}

}  // namespace

void read_external_solution_pcx(AnalysisSession& session, const HostServices& hosts,
                                ExternalReadHosts& read_hosts, SolutionRead read)
{
    session.lp_solution.largest_solution_value = 0.0;
    bool none_qualified = false;
    if (session.solver_results_ready == 0.0) {
        wait_for_pcx_cases(session, hosts, read_hosts);
        session.solver_results_ready = 1.0;
        if (session.abort_requested == 1) return;
        // The case scan: every case's report, the critical case the smallest usable objective.
        const std::optional<PcxCaseScan> scan = scan_pcx_case_reports(session, hosts, read_hosts);
        if (!scan) return;
        none_qualified = !choose_pcx_case(session, hosts, read_hosts, *scan);
        if (session.abort_requested == 1) return;
    }
    read_pcx_current_case(session, hosts, read_hosts, read, none_qualified);
}

void read_external_solution_xpress(AnalysisSession& session, const HostServices& hosts,
                                   const ExternalSolverSettings& settings,
                                   ExternalReadHosts& read_hosts, SolutionRead read)
{
    session.lp_solution.largest_solution_value = 0.0;
    const bool first_read = session.solver_results_ready == 0.0;
    if (first_read) {
        const std::string script = settings.xpress_folder + kXpressScriptName;
        show_status(hosts, "Solving...");
        wait_for(
            session, hosts, read_hosts, [&] { return file_exists(script); }, "XPRESS");
        session.solver_results_ready = 1.0;
        if (session.abort_requested == 1) return;
    }

    // The solution is that of the case the command script names: it becomes the current case,
    // shown and reported as such whichever case was on screen, and keeps its own reason for
    // having no factor, which the report reads.
    const long load_case = xpress_command_case(settings.xpress_folder + kXpressCommandScriptName);
    const long cases = session.analysis_load_cases.load_case_count;
    const bool known_case = load_case >= 1 && load_case <= cases;
    if (known_case) {
        session.current_load_case = static_cast<double>(load_case);
        if (read_hosts.spinner != nullptr) {
            read_hosts.spinner->set_load_case_maximum(static_cast<std::int16_t>(cases));
            read_hosts.spinner->set_load_case_value(static_cast<std::int16_t>(load_case));
        }
    }
    const auto keep_reason = [&](const std::string& reason) {
        Table1<std::string>& messages = session.load_case_results.solver_messages_by_case;
        if (known_case && messages.contains(load_case)) messages(load_case) = reason;
    };
    const auto no_factor = [&](const std::string& reason) {
        keep_reason(reason);
        no_solution(session, hosts, reason);
    };
    keep_reason("");
    // A case whose vehicles put no load on the bridge has nothing for the factor to scale: its
    // programme has no solution, and the reason is the missing load, not locking.
    if (!live_load_reaches_bridge(session, load_case)) {
        no_factor(no_live_load_text(load_case));
        return;
    }
    ItemReader in = ItemReader::from_file(model_file(session, kXpressSolutionExtension));
    std::vector<ColumnRecord> records;
    std::optional<double> objective;
    bool unbounded = false;
    bool infeasible = false;
    std::string outcome;  // the word of a file without an optimum
    while (!in.at_end()) {
        const std::string name = in.read_item();
        if (name.rfind("COL", 0) == 0) {
            const double a = in.read_number();
            const double d = in.read_number();
            const std::string tail = name.size() > 5 ? name.substr(name.size() - 5) : name;
            const std::size_t first = tail.find_first_not_of(' ');
            const double j = first == std::string::npos ? 0.0 : number_at(tail, first + 1, 5);
            records.push_back({to_int32(j), a, d});
        } else if (name.rfind("WOR", 0) == 0) {
            objective = in.read_number();
            static_cast<void>(in.read_number());
        } else if (name == "UNBOUNDED") {
            unbounded = true;
        } else if (name == "INFEASIBLE") {
            infeasible = true;
        } else if (!name.empty() && name[0] == 'M') {
            static_cast<void>(in.read_number());
            static_cast<void>(in.read_number());
        } else if (!name.empty() && name != "NO LOAD") {
            outcome = name;
        }
    }
    // A negative optimum or none below: unstable under its own weight (see scan_case_report).
    if (unbounded || (objective && *objective < 0.0)) {
        no_factor(kUnstableMessage);
        return;
    }
    // A factor the file's rounding decides is none: the case may be locked (see
    // load_work_undecided).
    const bool undecided =
        objective &&
        load_work_undecided(load_rows(programme_file_path(session)),
                            xpress_command_case(settings.xpress_folder + kXpressCommandScriptName),
                            records);
    // Neither an optimum nor a proof of its absence: the solver gave up on the case, whose
    // factor is then not known.
    if (!objective && !infeasible) {
        no_factor(undecided_text("No solution found (the solver stopped: " +
                                   (outcome.empty() ? std::string("no answer") : outcome) + ")"));
        return;
    }
    // Locked: no mechanism of the vehicle does work, yet the dead load may drive one alone.
    if (!objective || undecided) {
        const bool falls = (infeasible || undecided) && first_read &&
                           xpress_dead_load_alone_falls(session, hosts, settings, read_hosts,
                                                        kNoSolutionLoadFactor);
        if (session.abort_requested == 1) return;
        no_factor(falls ? kUnstableMessage : kNoSolutionMessage);
        return;
    }
    // The case's optimum is the highest factor with an equilibrium; when the lowest lies above
    // 0 the vehicle holds up a bridge that does not stand under its own weight.
    if (first_read &&
        xpress_dead_load_alone_falls(session, hosts, settings, read_hosts, *objective)) {
        no_factor(kUnstableMessage);
        return;
    }
    if (session.abort_requested == 1) return;
    apply_columns(session, read, read_hosts.totals, records, kXpressActiveThreshold);
    AnalysisResult& result = session.analysis_result;
    if (read == SolutionRead::analysis) result.previous_load_factor = result.load_factor;
    result.load_factor = *objective;
    finish_read(session, hosts, read);
}

}  // namespace tavo
