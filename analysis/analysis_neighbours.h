// What run_analysis_step calls in the subsystems around it: the model-completion steps, the
// programme formulation, the solver back-ends, the plotter and the main window. Each is a small
// interface so the central procedure runs headless with recording fakes; the real subsystems
// implement them. None of them has an error handler of its own: a failure is thrown and ends in
// run_analysis_step's handler.
#pragma once

#include <cstdint>
#include <string>

#include "analysis/session.h"
#include "platform/checked_table.h"
#include "platform/host.h"

namespace tavo {

// Why a solution reader runs. `analysis` is the read after a solve (mode 1): the reader does all
// it is for, including the side effects that belong to one solve only (the shift into
// previous_load_factor, the gross-displacement totals, the iteration_load_factors record, the
// external reader's choice of the critical case). `redraw` is a redraw of a result already read
// (modes 2 and 3): the reader re-reads only what the drawing needs (load_factor and the column
// values of the case shown) and repeats none of those side effects.
enum class SolutionRead { analysis, redraw };

// The steps that complete the model after the project has been read. build_block_model runs the
// whole block pass with the formulation's four pre-processing calls and the spandrel courses;
// the other three run after it in the order declared here.
class ModelSteps {
public:
    virtual ~ModelSteps() = default;
    virtual void build_block_model(AnalysisSession& session, const HostServices& hosts) = 0;
    virtual void match_ring_interfaces(AnalysisSession& session) = 0;
    // The four end values of the spandrel block from the per-call working context (mm).
    virtual void prepare_spandrel_geometry(AnalysisSession& session, double& spandrel_left_a,
                                           double& spandrel_left_b, double& spandrel_right_c,
                                           double& spandrel_right_d) = 0;
    // Applies the records of `adv_char_changes` (block_load_tables.adv_char_changes) to the
    // per-block load tables; applying them twice gives the same tables.
    virtual void apply_adv_char_changes(AnalysisSession& session,
                                        Table2<double>& adv_char_changes) = 0;
};

// The real steps of the model: build_block_model, match_ring_interfaces,
// prepare_spandrel_geometry and apply_adv_char_changes.
class DefaultModelSteps final : public ModelSteps {
public:
    void build_block_model(AnalysisSession& session, const HostServices& hosts) override;
    void match_ring_interfaces(AnalysisSession& session) override;
    void prepare_spandrel_geometry(AnalysisSession& session, double& spandrel_left_a,
                                   double& spandrel_left_b, double& spandrel_right_c,
                                   double& spandrel_right_d) override;
    void apply_adv_char_changes(AnalysisSession& session,
                                Table2<double>& adv_char_changes) override;
};

class FormulationServices {
public:
    virtual ~FormulationServices() = default;
    // Assembles the programme into the table of the solver solver_code names, within the sizes
    // of lp_dimensions and the row buffers size_linear_programme dimensioned; for the external
    // solvers it also writes the ".TAB" size header.
    virtual void formulate_lp(AnalysisSession& session, const HostServices& hosts) = 0;
};

class SolverServices {
public:
    virtual ~SolverServices() = default;
    // Hands the whole model to the engine library (mode -1 on the engine road).
    virtual void send_model_to_engine(AnalysisSession& session, const HostServices& hosts) = 0;
    // Starts the engine's background solve and returns at once (mode 0 on the engine road).
    virtual void start_engine_solve(AnalysisSession& session, const HostServices& hosts) = 0;
    // load_factor of `load_case` from the engine library, -99999 for its no-solution value,
    // shown in the status bar.
    virtual void show_engine_load_factor(AnalysisSession& session, const HostServices& hosts,
                                         double& load_case) = 0;
    // The internal simplex's result out of simplex_tableau; `flag` is passed as 1.0.
    virtual void read_simplex_solution(AnalysisSession& session, const HostServices& hosts,
                                       double& flag, SolutionRead read) = 0;
    // Writes the MPS (code 3) or MAT file of model_file_stem into model_file_folder from the
    // ".TAB" header in scratch_folder; the column step follows bridge_data.systemdata_option.
    virtual void write_mps_file(AnalysisSession& session, const HostServices& hosts) = 0;
    // The external solvers' results: model_file_stem's result files into solution_values,
    // active_columns, load_factor (-99999 when there is none), m1_row_dual, m2_row_dual and
    // largest_solution_value. The PCx reader may set abort_requested.
    virtual void read_external_solution_xpress(AnalysisSession& session, const HostServices& hosts,
                                               SolutionRead read) = 0;
    virtual void read_external_solution_pcx(AnalysisSession& session, const HostServices& hosts,
                                            SolutionRead read) = 0;
};

class PlotterServices {
public:
    virtual ~PlotterServices() = default;
    // Draws the input (mode -1, or -2 and below) or the result (1 to 3) in the drawing area;
    // zoom_factor 0 fits the model, 2 keeps the window. Has its own error handler.
    virtual void plot_bridge(AnalysisSession& session, const HostServices& hosts,
                             std::int16_t& mode, double& zoom_factor) = 0;
};

// What the central procedure does to the main window itself. VisProps2 (menus into the no-model
// state) and the status bar's simple text come from the host interfaces it extends.
class MainWindowServices : public MainWindowHost, public StatusHost {
public:
    // Clears the drawing area (Picture1).
    virtual void clear_picture() = 0;
    // Saves the drawing area's image as a bitmap file at `path`; false when it could not.
    virtual bool save_picture(const std::string& path) = 0;
    // One beep of the computer.
    virtual void beep() = 0;
    // Ends the program at once: no prompt, no clean-up of the working folder. May return (the
    // window closes once control is back in its event loop); the caller then does nothing more.
    virtual void end_program() = 0;
};

// The neighbours of one run_analysis_step call. All five must be set; nothing is owned.
struct AnalysisNeighbours {
    ModelSteps* model = nullptr;
    FormulationServices* formulation = nullptr;
    SolverServices* solvers = nullptr;
    PlotterServices* plotter = nullptr;
    MainWindowServices* main_window = nullptr;
};

}  // namespace tavo
