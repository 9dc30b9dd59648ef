// The analysis passes of both roads, free of Qt: the engine road's polling tick (one look at
// the engine library's background solve, run by the main window's timer every 100 ms until the
// solve finishes or the user aborts it) and the table road's passes (assemble, solve,
// post-process, repeated by the crushing iteration or the gross-displacement question, then the
// choice of the critical case), with the iteration history they write. The main window and the
// headless runner both call them; each shows what they report through EnginePollingWindow and
// the hosts, and decides nothing about the answers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/session.h"
#include "platform/host.h"
#include "platform/window_states.h"
#include "project/project_format.h"
#include "solvers/analysis_driver.h"
#include "solvers/crushing_bound.h"
#include "solvers/engine_library.h"
#include "solvers/run_control.h"

namespace tavo {

// kAnalysisAbortedStatus, "Analysis aborted", is the run control's.
inline constexpr std::string_view kEngineNoSolutionStatus =
    "Solution could not be found (structure either 'geometrically locked' or unstable under "
    "self weight alone)";
// The library's answer for a case without a solution, compared exactly.
inline constexpr double kEngineNoSolutionFactor = TAVO_NO_SOLUTION;

// "Solving (load case " n ")...".
std::string solving_status(std::int32_t load_case);

inline constexpr std::string_view kIterationLimitLine = "Iteration limit reached!";
inline constexpr std::string_view kHistoryAbortedLine = "Analysis aborted!";
inline constexpr std::string_view kHistoryNoSolutionLine = "Solution could not be found.";
inline constexpr std::string_view kHistoryNotAllConvergedLine =
    "N.B. converged solution not found for all load cases!";

// The history listing's state from tick to tick.
struct EngineHistoryListing {
    std::int32_t listed_load_case = 0;       // case whose header was written last
    std::int32_t listed_case_iteration = 0;  // iteration number within that case
    std::int32_t last_iteration_status = 0;  // status of the last iteration listed (1 converged)
};

// What a tick does to the main window beyond its hosts.
class EnginePollingWindow {
public:
    virtual ~EnginePollingWindow() = default;
    // Stops the polling timer (interval 0).
    virtual void stop_poll_timer() = 0;
    // Default pointer on the window and its drawing.
    virtual void set_default_pointers() = 0;
    // Counters and results reset from the working copy (copy flag 0).
    virtual void initialise_parameters() = 0;
    virtual void apply_menu_state(MenuState state) = 0;
    virtual void set_control_enabled(MainFrmControl control, bool enabled) = 0;
    virtual void clear_picture() = 0;
    // The load-case spinner: maximum and value.
    virtual void show_load_case(std::int16_t load_case, std::int16_t maximum) = 0;
    // The central procedure on the window's session.
    virtual void run_analysis_step(std::int16_t& mode) = 0;
    // The run control's post-processing of the finished solve: the result read and drawn, the
    // gross-displacement message and record, the Solver menu enabled.
    virtual void post_process_solution() = 0;
    // The status bar's text as it stands.
    virtual std::string status_text() const = 0;

    // The iteration history list: one more line; the last line selected and the list shown
    // without waiting; the list completed (button "OK", report caption) and shown modally.
    virtual void add_history_line(const std::string& line) = 0;
    virtual void show_history() = 0;
    virtual void complete_history() = 0;

    // The project report, after the last result has been read.
    virtual void write_rtf_report() = 0;
};

// Lists the engine's iterations engine_progress .. target - 1 into the history, keeping
// `listing` up to date, then sets engine_progress to target (at most the 16-bit limit). Returns
// the limit flag: true when the last iteration obtained did not converge, or none was obtained.
bool append_engine_iterations(AnalysisSession& session, EngineLibrary& engine,
                              EnginePollingWindow& window, EngineHistoryListing& listing,
                              std::int32_t target);

enum class EnginePollResult {
    running,   // the solve goes on; only the status bar changed
    aborted,   // the user asked to stop: the engine was told, the input redrawn
    finished,  // a case finished: its result read and drawn, result menus enabled
    failed,    // the library could not be asked: polling stopped, Analyse enabled again
};

// One tick. hosts.status receives the status texts; a library failure is shown through
// hosts.messages (when set). After any result but `running` the timer has been stopped, so
// ticks never overlap a finished analysis.
// `listing` is the window's listing state, kept between ticks.
EnginePollResult engine_poll_tick(AnalysisSession& session, const HostServices& hosts,
                                  EngineLibrary& engine, EnginePollingWindow& window,
                                  EngineHistoryListing& listing);

// ---------------------------------------------------------------------------------------------
// Table road (solver codes 0 to 3)

inline constexpr std::string_view kGrossContinueQuestion =
    "Gross displacement analysis - continue?";
inline constexpr std::string_view kGrossContinueTitle = "Tavo (iterative analysis)";
inline constexpr std::string_view kNoConvergedSolutionStatus = "No converged solution found";
inline constexpr std::string_view kNoConvergedSolutionLine =
    "No converged solution found (iteration limit reached)";
// The summary's and a further case's result line when the passes stopped because they came back
// to an earlier pass's state.
inline constexpr std::string_view kRepeatedNoConvergedLine =
    "No converged solution found (the passes repeat)";
// The reason of a case that the crushing calculations never reached: they ended at a case
// without a factor, and a first pass's uncrushed factor is none.
inline constexpr std::string_view kNotCrushedLine =
    "No solution with crushing (the crushing calculations ended at a load case without one)";
// A case whose passes ended above what the crushing model lets the bridge carry, where no
// equilibrium within every joint's crushing limit has a factor either.
inline constexpr std::string_view kAboveCrushingLimitLine =
    "No solution within the crushing limit of the joints";
// A case whose passes' factor could not be checked against the crushing model (its outer bound
// could not be solved) and that no equilibrium within every joint's crushing limit reaches.
inline constexpr std::string_view kUncheckedCrushingLine =
    "No solution checked against the crushing limit of the joints (its programme could not be "
    "solved)";
// The crushing factor sets the deepest zone a pass's forces need at half its joint; below this
// the next programme's zones would stand for a joint's force 500 times what its whole depth
// carries, a strength past any masonry's. Such passes run away (the crushing work of a zone so
// scaled reads back as a force that deepens it again: 0.38, 3.8E-05, 3.8E-09 on a two-span
// bridge) and stop, the case without a factor.
inline constexpr double kLeastCrushingFactor = 1e-3;
inline constexpr std::string_view kCrushingRunawayLine =
    "No solution with crushing (the crushing zones outgrew the joints: a joint's force many "
    "times what its whole depth can carry)";
// A factor above the crushing model's outer bound by more than this share is above it.
inline constexpr double kCrushingBoundSlack = 1e-6;
// What the crushing bound makes of a crushed factor `lf`: `changed` when `taken` replaces it
// (the inner optimum, or kNoSolutionLoadFactor with the case's `reason`), and the history's
// line, empty when the factor stands within the outer bound. `inner` is solved only when needed.
struct CrushingCap {
    bool changed = false;
    double taken = 0.0;
    std::string line;
    std::string_view reason;  // kAboveCrushingLimitLine or kUncheckedCrushingLine, with no factor
};
CrushingCap cap_by_crushing_bound(double lf, const CrushingBound& outer,
                                  const std::function<CrushingBound()>& inner);
inline constexpr std::string_view kSummaryAbortedLine = "Analysis aborted";
inline constexpr std::string_view kSummaryNoSolutionLine = "*no solution could be obtained*";
// The summary's note that the crushing passes ran on the critical case only.
inline constexpr std::string_view kSingleCaseCrushingNote =
    "N.B. Crushing calculations have only been performed";

// "Converged solution found (iteration " n ")".
std::string converged_solution_line(int pass_count);

// The history's line when pass `iteration` leaves the zones, crushing factor and load factors as
// pass `earlier_iteration` left them, to a ten-millionth (the history's numbers): the run goes
// no further.
std::string repeated_pass_line(int iteration, int earlier_iteration);

// The history's line when pass `iteration` leaves everything as the pass before it left it, its
// zones holding its forces: the run has converged there.
std::string settled_pass_line(int iteration);

// The history's line when pass `iteration` leaves the crushing factor `crushing_factor` below
// kLeastCrushingFactor: the run goes no further.
std::string crushing_runaway_line(int iteration, double crushing_factor);

// The lines that end the history of an iterative crushing analysis (" " first), from the
// session as the last pass or the abort left it. Sets *status_out (out, may be null) to the
// status text the summary asks for, or leaves it untouched when it asks for none.
std::vector<std::string> crushing_summary_lines(const AnalysisSession& session, int pass_count,
                                                std::string* status_out);

struct TableRoadRun {
    int passes = 0;        // passes that got as far as their post-processing
    bool aborted = false;  // abort_requested was 1 when the analysis ended
};

// The Analyse command's table road from the analysis-running state on: passes of
// driver.start_analysis, run_lp_solver and post_process_solution, repeated while the crushing
// iteration's continuation rule asks (finite strength; ends by its iteration limit whatever the
// load factors, or sooner, as at the limit, once a pass leaves the run in a state an earlier pass
// of the same case left it: see repeated_pass_line) or the gross-displacement option asks
// (automatic passes up to the iteration limit, then the Yes/No question through hosts.messages; no
// host answers No; a pass whose drawing did not write the displaced geometry ends them). A pass
// that finds abort_requested set takes the abort path and ends the loop. Then the history's summary
// (finite strength), the report and the menu states of the end of an analysis. The caller has
// already handled an earlier abort and written the history's header.
TableRoadRun run_table_road_analysis(AnalysisSession& session, const HostServices& hosts,
                                     AnalysisDriver& driver, EnginePollingWindow& window);

}  // namespace tavo
