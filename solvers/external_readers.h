// The result readers of the external solvers: PCx's per-case report and solution files, with
// the wait for the run script and the choice of the critical load case, and XPRESS's ".ASC"
// solution. Both fill load_factor, the mechanism columns and the iteration record.
#pragma once

#include <cstdint>
#include <string>

#include "analysis/analysis_neighbours.h"
#include "analysis/session.h"
#include "platform/script_host.h"
#include "solvers/external_batch.h"
#include "solvers/simplex_readout.h"

namespace tavo {

inline constexpr const char* kNoLoadMessage = "No load on bridge!";
inline constexpr const char* kNoSolutionMessage =
    "Solution could not be found (structure either 'geometrically locked' or unstable under "
    "self weight alone)";
// A case that stands under no load factor: its optimum is negative or unbounded below.
inline constexpr const char* kUnstableMessage =
    "Solution could not be found (structure unstable under self weight alone)";
// Poll interval of the waits for the run scripts, ms.
inline constexpr int kExternalPollMs = 50;
// Longest wait for one load case (PCx) or the whole solve (XPRESS), ms: a solver that has not
// finished by then is given up and the analysis aborted.
inline constexpr long kExternalWaitLimitMs = 10L * 60L * 1000L;
// Relative infeasibility up to which a PCx case counts as solved.
inline constexpr double kPcxFeasibilityTolerance = 1E-06;
// Objective of a case without live load: never the critical case.
inline constexpr double kNoLoadObjective = 9.9E+100;
// Activity above which a column takes part in the mechanism (solver units, work 1000).
inline constexpr double kPcxActiveThreshold = 0.0001;
inline constexpr double kXpressActiveThreshold = 0.001;

// The main window's load-case spinner (UpDown1).
class LoadCaseSpinnerHost {
public:
    virtual ~LoadCaseSpinnerHost() = default;
    virtual void set_load_case_maximum(std::int16_t maximum) = 0;
    virtual void set_load_case_value(std::int16_t value) = 0;
};

// What the readers use besides the session's hosts; any pointer may be null except `scripts`
// for a read that waits (the reader then does not wait).
struct ExternalReadHosts {
    ScriptHost* scripts = nullptr;  // the pause between polls; stops a solver given up
    LoadCaseSpinnerHost* spinner = nullptr;
    GrossTotalsStore* totals = nullptr;  // null: the ".grr" file beside the model
    long wait_limit_ms = kExternalWaitLimitMs;
    // The PCx program, for the check of whether the dead load alone stands; empty: no check.
    std::string pcx_program;
};

// "Failure load factor = " and the factor rounded to hundredths in its shortest text.
std::string failure_load_factor_status(double load_factor);

// PCx. On the first read after a solve (session.solver_results_ready 0.0) waits until the run
// script has removed the option file of every case of the run (pumping events, Esc aborting,
// the time-out aborting), then scans every case's report: its objective, whether it was
// solved, and its message into load_case_results; the case with the smallest objective among
// the solved ones (and the primal-feasible unbounded ones) becomes current_load_case, unless a
// report holds no outcome at all (the solver gave up: its iteration limit, an entry it refused,
// no optimum that held its check): the first such case is then current, its message the
// report's last line and the note that the bridge's factor is not decided (undecided_case.h). Then the
// current case's solution is read: structural columns into the mechanism, fill-element columns
// in order into the fill-element forces. A case without a solution, or a run in which no case
// qualified, gives load_factor -99999 and its message in the status bar. A missing report
// shows "TAVO Error!" and sets abort_requested. A redraw read re-reads the current case only.
// A case unstable under its own weight leaves no case a factor. Otherwise, with a PCx program
// named, PCx solves the critical case once more with its load row's right-hand side negated
// (files "<stem>_dead_load.*" and the script "PCXDEAD.bat" beside the model, removed after):
// a negative optimum beyond the solver's noise (dead_load_check_proves_fall) proves that the
// dead load alone has no equilibrium, and every solved case is then unstable under its own
// weight too. A solved case whose mechanism's live work the file's rounding of its load row
// could move by more than 1E-04 of the case's own is taken for locked: the file does not
// decide its factor, which a locked case gets from the rounding alone.
void read_external_solution_pcx(AnalysisSession& session, const HostServices& hosts,
                                ExternalReadHosts& read_hosts, SolutionRead read);

// XPRESS. On the first read after a solve waits, as the PCx reader does, until the XPRESS
// script has removed itself. The solution is that of the case the command script names, which
// becomes current_load_case (and the spinner's value) whichever case was shown, and whose
// reason for having no factor (empty with one) goes into load_case_results' messages, where the
// report reads it. Then reads the ".ASC" records: "COL" columns into the mechanism,
// "WOR" the load factor. A file without a "WOR" record is no solution (-99999 and the
// no-solution message; where it holds neither "INFEASIBLE" nor another outcome of a programme,
// the solver gave up: its word and the note that the bridge's factor is not decided); a
// negative objective or "UNBOUNDED" is unstable under its own weight.
// On the first read, XPRESS then solves the case its command script names once more with its
// load row's right-hand side negated (files "<stem>_dead_load.*" and the script
// "XPRESSDEAD.bat" beside the model, removed after): a negative optimum beyond the solver's
// noise, or none below, proves that the dead load alone has no equilibrium, and the case is
// unstable under its own weight. A solution whose factor the file's rounding of the load row
// decides is taken for locked, as on PCx. Raises
// ErrorKind::file when the file is missing.
void read_external_solution_xpress(AnalysisSession& session, const HostServices& hosts,
                                   const ExternalSolverSettings& settings,
                                   ExternalReadHosts& read_hosts, SolutionRead read);

}  // namespace tavo
