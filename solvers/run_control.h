// The analysis run control: start_analysis assembles, run_lp_solver solves the programme with
// the chosen back-end and post_process_solution reads, draws and keeps the gross-displacement
// record. The internal simplex (solver code 0) is served in full; the external solvers' batch
// files are reached through a seam.
#pragma once

#include <cstdint>
#include <string>

#include "analysis/analysis_neighbours.h"
#include "analysis/session.h"
#include "platform/host.h"
#include "solvers/internal_simplex.h"
#include "solvers/table_road.h"

namespace tavo {

inline constexpr const char* kAnalysisAbortedStatus = "Analysis aborted";
inline constexpr const char* kGrossDisplacementTitle = "Gross displacement analysis";
inline constexpr const char* kGrossHistoryExtension = ".grd";
// A gross-displacement pass whose solution was not drawn with its joint records (no solution,
// or a drawing that failed) leaves nothing for the next pass to build on.
inline constexpr const char* kGrossNoDisplacedGeometryText =
    "The displaced geometry of this pass could not be recorded: the gross displacement "
    "analysis cannot be repeated.";

// What the run control does to the main window.
class RunControlWindow {
public:
    virtual ~RunControlWindow() = default;
    // True while the hourglass is shown: an analysis step is under way.
    virtual bool hourglass_shown() const = 0;
    // The hourglass on the main window and the drawing area.
    virtual void show_hourglass() = 0;
    // The default pointer on the main window, the cross on the drawing area.
    virtual void show_idle_pointers() = 0;
    // Check marks of the hidden Solver menu's items.
    virtual bool xpress_dos_checked() const = 0;
    virtual bool xpress_windows_checked() const = 0;
    virtual bool pcx_checked() const = 0;
    // MainFrm.initialise_parameters(0): the analysis state reset and the input redrawn.
    virtual void initialise_parameters() = 0;
    virtual void set_summary_enabled(bool enabled) = 0;
    // The Analyse menu item and its toolbar button.
    virtual void set_analyse_enabled(bool enabled) = 0;
    virtual void set_solver_menu_enabled(bool enabled) = 0;
};

// The external solvers' batch files (written and started elsewhere).
class ExternalSolverBatches {
public:
    virtual ~ExternalSolverBatches() = default;
    virtual void start_xpress_batch(AnalysisSession& session, const HostServices& hosts) = 0;
    virtual void start_pcx_batch(AnalysisSession& session, const HostServices& hosts) = 0;
};

// The gross-displacement message: "Repeat analysis to increase deformation, currently V (vert),
// R (radial)Error in span Emm" with the three values as signed number text.
std::string gross_displacement_message(double vertical, double radial, double closure_error);

// One internal-simplex solve of every load case in turn on the formulated tableau. Load case c
// is solved with its own load-case row's right-hand side 1000 and the other cases' rows zeroed
// (a tableau holds one right-hand side; the other cases' rows would otherwise bind as
// equalities). Each case's factor (-99999 without an optimum) and the simplex's text go to
// load_case_results, its optimum to `store`; current_load_case ends at the critical case, the
// first case unstable under its own weight (unbounded, or a negative minimum) or else the
// lowest solved one, and simplex_status at that case's status (the last case's when none).
// One more solve, of the critical case with its right-hand side -1000, proves whether the dead
// load alone has an equilibrium; without one, or when a case is unstable under its own weight,
// every solved case is unstable under its own weight too. The tableau is left as the last solve
// left it. An abort ends the loop at once.
// With lone_crushing_case set (and every case's record in place) that case alone is solved and
// becomes current_load_case; the other cases' records stay as they were.
void solve_load_cases_with_simplex(AnalysisSession& session, const HostServices& hosts,
                                   SimplexCaseStore& store, const SimplexLimits& limits = {});

class RunControl {
public:
    // Nothing is owned. `batches` may be null: the external solvers are then not started.
    RunControl(AnalysisSession& session, HostServices& hosts, AnalysisNeighbours& neighbours,
               RunControlWindow& window, SimplexCaseStore& store,
               ExternalSolverBatches* batches = nullptr);

    // From then on the central procedure runs with `engine` (not owned) whenever the solver
    // code is the engine library's, and with the table road's neighbours otherwise.
    void use_engine_road(AnalysisNeighbours& engine) { engine_neighbours_ = &engine; }

    void start_analysis();
    void run_lp_solver();
    void post_process_solution();

    // 0.0 from the start of a solve until an external reader has waited for its files (kept
    // in the session, where the readers reach it).
    double solver_results_ready() const { return s_.solver_results_ready; }
    void set_solver_results_ready(double ready) { s_.solver_results_ready = ready; }

    SimplexLimits limits;

private:
    void status(const std::string& text);
    // The neighbours of the road the solver code names.
    AnalysisNeighbours& road();

    AnalysisSession& s_;
    HostServices& hosts_;
    AnalysisNeighbours& neighbours_;
    AnalysisNeighbours* engine_neighbours_ = nullptr;
    RunControlWindow& window_;
    SimplexCaseStore& store_;
    ExternalSolverBatches* batches_;
};

}  // namespace tavo
