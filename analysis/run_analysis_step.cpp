// The central procedure and its modes. One call is one AnalysisCall: it runs the mode's steps in
// order, each inside the procedure's one error handler, which shows its message at most once and
// goes on with the next step.
#include "analysis/run_analysis_step.h"

#include <exception>
#include <new>
#include <stdexcept>
#include <string>

#include "analysis/block_model_builder.h"
#include "analysis/match_ring_interfaces.h"
#include "analysis/model_geometry_files.h"
#include "analysis/project_reader.h"
#include "analysis/reset.h"
#include "analysis/shared_routines.h"
#include "analysis/size_linear_programme.h"
#include "analysis/spandrel_contacts.h"
#include "analysis/table_bounds.h"
#include "formulation/adv_char_changes.h"
#include "platform/errors.h"
#include "platform/number_text.h"
#include "platform/vb_math.h"
#include "project/project_format.h"
#include "project/value_limits.h"

namespace tavo {

// ---- Model steps of this build: the block builder; the rest arrive with model completion ----

void DefaultModelSteps::build_block_model(AnalysisSession& session, const HostServices& hosts)
{
    ::tavo::build_block_model(session, hosts);
}
void DefaultModelSteps::match_ring_interfaces(AnalysisSession& session)
{
    ::tavo::match_ring_interfaces(session);
}
void DefaultModelSteps::prepare_spandrel_geometry(AnalysisSession& session, double& left_a,
                                                  double& left_b, double& right_c, double& right_d)
{
    ::tavo::prepare_spandrel_geometry(session, left_a, left_b, right_c, right_d);
}
void DefaultModelSteps::apply_adv_char_changes(AnalysisSession& session, Table2<double>& changes)
{
    tavo::apply_adv_char_changes(session, changes);
}

// ---- The central procedure -------------------------------------------------------------------

std::string tab_file_space_status(double row_count, double column_count)
{
    constexpr double kBytesPerNumber = 8.0;
    constexpr double kBytesPerMegabyte = 1024.0 * 1024.0;
    const double bytes = (row_count + 1.0) * kBytesPerNumber * (column_count + 1.0);
    const double megabytes = vb_int(bytes / kBytesPerMegabyte * 10.0) / 10.0;
    return "Required space for .TAB file=" + signed_number_text(megabytes) + "Mb";
}

namespace {

// Zoom factors handed to the plotter.
constexpr double kZoomFitModel = 0.0;
constexpr double kZoomKeepWindow = 2.0;
// Displacement magnification of the first drawing after a solve.
constexpr double kMagnificationAfterSolve = 0.25;

bool engine_road(std::int16_t solver_code)
{
    return solver_code >= kSolverEngine;
}

// What a failed step costs.
enum class StepKind {
    model,     // completes, hands on or programmes the model: no usable model is left
    solution,  // reads a solution back: no solution is left
    view,      // clears, draws or adjusts what is shown: only the picture suffers
};

// The per-call working context starts empty and is discarded when the call returns (closing any
// file a step left open on it).
class WorkingContextScope {
public:
    explicit WorkingContextScope(AnalysisSession& session) : session_(session)
    {
        session_.working_context = AnalysisWorkingContext{};
    }
    ~WorkingContextScope() { session_.working_context = AnalysisWorkingContext{}; }
    WorkingContextScope(const WorkingContextScope&) = delete;
    WorkingContextScope& operator=(const WorkingContextScope&) = delete;

private:
    AnalysisSession& session_;
};

// What the call could not do when a step fails for a cause other than a file.
const char* failed_step_text(StepKind kind)
{
    switch (kind) {
        case StepKind::model:
            return kModelNotBuiltText;
        case StepKind::solution:
            return kSolutionNotReadText;
        case StepKind::view:
            break;
    }
    return kDrawingNotMadeText;
}

class AnalysisCall {
public:
    AnalysisCall(AnalysisSession& session, const HostServices& hosts,
                 AnalysisNeighbours& neighbours)
        : s_(session),
          hosts_(hosts),
          model_(*neighbours.model),
          formulation_(*neighbours.formulation),
          solvers_(*neighbours.solvers),
          plotter_(*neighbours.plotter),
          window_(*neighbours.main_window)
    {
    }

    void run(std::int16_t& mode)
    {
        if (mode == kModeResetOnly) {
            step(StepKind::model, [&] { reset_analysis_state(s_); });
        } else if (mode < kModeLoadModel) {
            redraw_input(mode);
        } else if (mode == kModeLoadModel) {
            load_model(mode);
        } else if (mode == kModeAssemble) {
            assemble();
        } else if (mode == kModeReadSolution) {
            read_solution(mode);
        } else if (mode == kModeRedrawResult || mode == kModeRedrawResult + 1) {
            redraw_result(mode);
        } else {
            window_.end_program();
        }
    }

private:
    // ---- The error handler ----

    // Runs one step inside the handler; true when it ran through.
    template <typename Body>
    bool step(StepKind kind, Body&& body)
    {
        try {
            body();
            return true;
        } catch (const ProgrammeSizeRefused& refusal) {
            ++failures_;
            s_.model_invalid = true;
            show_error_once(refusal.what());
        } catch (const std::bad_alloc&) {
            // The memory ran out: said so, with the size of the programme, never as a file
            // that was not found.
            ++failures_;
            if (kind == StepKind::model) s_.model_invalid = true;
            if (kind == StepKind::solution) s_.analysis_result.load_factor = kNoSolutionLoadFactor;
            show_error_once(
                out_of_memory_text(s_.lp_dimensions.row_count, s_.lp_dimensions.column_count)
                    .c_str());
        } catch (const std::exception& e) {
            ++failures_;
            if (kind == StepKind::model) s_.model_invalid = true;
            if (kind == StepKind::solution) s_.analysis_result.load_factor = kNoSolutionLoadFactor;
            const auto* tavo_error = dynamic_cast<const TavoError*>(&e);
            // A value the model cannot be built with names its section, item and value, as the
            // reader's refusals do.
            if (dynamic_cast<const ValueRefused*>(&e) != nullptr) {
                const std::string text = "Input file has invalid format\r\n" +
                                         analysed_project_path(s_) + "\r\n" + e.what();
                show_error_once(text.c_str());
                return false;
            }
            // Any other failure but a file's is said as it is: a table outgrown, an overflow,
            // a division by zero is no missing file.
            if (tavo_error != nullptr && tavo_error->kind() != ErrorKind::file) {
                const std::string text = std::string(failed_step_text(kind)) + "\r\n" + e.what();
                show_error_once(text.c_str());
                return false;
            }
            // A file the build needs and cannot read is named, with what the project reads
            // from it.
            const std::string missing = kind == StepKind::model && tavo_error != nullptr
                                            ? missing_file_lines(s_, e.what())
                                            : std::string();
            // A file that is there but holds what cannot be read is no missing file: the
            // project's file, then the file, the line and the cause.
            const bool unreadable =
                std::string_view(e.what()).find(kUnreadableFile) != std::string_view::npos;
            const std::string text = unreadable ? "Input file has invalid format\r\n" +
                                                      analysed_project_path(s_) + "\r\n" + missing
                                                : "No such file, or path incorrect\r\n" + missing;
            show_error_once(missing.empty() ? nullptr : text.c_str());
        }
        return false;
    }

    // "No such file, or path incorrect" (text null) or the given text, once per call.
    void show_error_once(const char* text)
    {
        if (error_shown_ || hosts_.messages == nullptr) return;
        error_shown_ = true;
        if (text == nullptr) {
            show_file_not_found_error(*hosts_.messages);
        } else {
            hosts_.messages->show_message(text, MessageIcon::exclamation, MessageButtons::ok,
                                          "TAVO Error!");
        }
    }

    // ---- Steps shared by the modes ----

    // The reset and the reader, which start every rebuild. False when the project could not be
    // read: the call must then return at once.
    bool reset_and_read()
    {
        rebuild_start_failures_ = failures_;
        step(StepKind::model, [&] { reset_analysis_state(s_); });
        try {
            read_project_for_analysis(s_);
            return true;
        } catch (const std::exception& e) {
            ++failures_;
            s_.model_invalid = true;
            if (hosts_.messages != nullptr) {
                show_invalid_format_error(*hosts_.messages, window_, refusal_detail(s_, e),
                                          analysed_project_path(s_));
            } else {
                window_.VisProps2();
            }
            return false;
        }
    }

    // The steps after the reader; a rebuild without any failure makes the model valid again.
    void complete_model()
    {
        step(StepKind::model, [&] { model_.build_block_model(s_, hosts_); });
        step(StepKind::model, [&] { model_.match_ring_interfaces(s_); });
        AnalysisWorkingContext& ctx = s_.working_context;
        step(StepKind::model, [&] {
            model_.prepare_spandrel_geometry(s_, ctx.spandrel_left_a, ctx.spandrel_left_b,
                                             ctx.spandrel_right_c, ctx.spandrel_right_d);
        });
        step(StepKind::model,
             [&] { model_.apply_adv_char_changes(s_, s_.block_load_tables.adv_char_changes); });
        if (failures_ == rebuild_start_failures_) s_.model_invalid = false;
    }

    void clear_picture()
    {
        step(StepKind::view, [&] { window_.clear_picture(); });
    }

    // The display flags from the View menu, then the plotter with the call's mode.
    void draw_analysis_view(std::int16_t& mode)
    {
        step(StepKind::view, [&] {
            if (hosts_.view_menu != nullptr)
                read_view_menu_flags(s_.display_flags, *hosts_.view_menu);
        });
        step(StepKind::view,
             [&] { plotter_.plot_bridge(s_, hosts_, mode, s_.view_state.zoom_factor); });
    }

    void clear_solution_tables()
    {
        s_.lp_solution.solution_values.redim({{0, bounds::kColumn}});
        s_.lp_solution.active_columns.redim({{0, bounds::kColumn}});
    }

    void show_warning(const char* text)
    {
        if (hosts_.messages == nullptr) return;
        hosts_.messages->show_message(text, MessageIcon::exclamation, MessageButtons::ok,
                                      kWarningTitle);
    }

    // No programme and no solution from this model.
    void refuse() { s_.analysis_result.load_factor = kNoSolutionLoadFactor; }

    // ---- The modes ----

    void redraw_input(std::int16_t& mode)
    {
        clear_picture();
        draw_analysis_view(mode);
    }

    void load_model(std::int16_t& mode)
    {
        s_.point_load_list.largest_live_load_pressure = 0.0;
        s_.material_properties.classical_pressure_on = 0.0;
        s_.material_properties.dispersal_type = 0.0;
        s_.block_load_tables.fill_below_arch_warning = 0.0;

        if (!reset_and_read()) return;
        complete_model();
        clear_picture();
        if (engine_road(s_.solver_code)) {
            step(StepKind::model, [&] { solvers_.send_model_to_engine(s_, hosts_); });
        }
        draw_analysis_view(mode);

        if (s_.block_load_tables.fill_below_arch_warning == 1.0) {
            show_warning(kBackfillBelowArchWarning);
        }
        if (s_.crushing_iteration_settings.finite_strength_on == 1.0 &&
            s_.block_model.ring_bond_count >= 1 && !engine_road(s_.solver_code)) {
            show_warning(kFiniteStrengthRingWarning);
        }
    }

    void assemble()
    {
        CrushingIterationSettings& crushing = s_.crushing_iteration_settings;
        // A programme was formulated before (the passes of an iterative analysis): read and
        // build afresh. The resets of mode -1, the clearing and the engine transfer are not
        // repeated.
        if (crushing.analysis_count > 0) {
            if (!reset_and_read()) {
                refuse();
                return;
            }
            complete_model();
        }
        // A half-built model never reaches the formulation or a solver.
        if (s_.model_invalid ||
            !step(StepKind::model, [&] { size_linear_programme(s_, window_); })) {
            refuse();
            return;
        }

        if (engine_road(s_.solver_code)) {
            window_.set_status_text(kSolvingStatus);
            if (!step(StepKind::model, [&] { solvers_.start_engine_solve(s_, hosts_); })) {
                refuse();
            }
            return;
        }

        const bool formulated = step(StepKind::model, [&] {
            formulation_.formulate_lp(s_, hosts_);
            crushing.analysis_count = to_int16(crushing.analysis_count + 1.0);
        });
        if (!formulated) {
            refuse();
            return;
        }

        if (s_.solver_code >= kSolverXpressBatch) {
            const LpDimensions& dims = s_.lp_dimensions;
            window_.set_status_text(tab_file_space_status(dims.row_count, dims.column_count));
            const bool written =
                step(StepKind::model, [&] { solvers_.write_mps_file(s_, hosts_); });
            window_.set_status_text(std::string(kClearedStatusWidth, ' '));
            if (!written) refuse();
        }
        // The internal simplex (code 0) is run on the filled tableau by the run control.
    }

    void read_solution(std::int16_t& mode)
    {
        ViewState& view = s_.view_state;
        CrushingIterationSettings& crushing = s_.crushing_iteration_settings;
        const std::int16_t code = s_.solver_code;
        const std::int16_t simplex_status = s_.simplex_tableau.simplex_status;
        view.zoom_factor = kZoomFitModel;
        view.displacement_magnification = kMagnificationAfterSolve;

        if (code == kSolverInternalSimplex) {
            if (simplex_status == SimplexTableau::kSimplexSolved) {
                read_simplex(SolutionRead::analysis);
            } else {
                // The simplex found no optimum: no factor of an earlier analysis may stand.
                s_.analysis_result.load_factor = kNoSolutionLoadFactor;
            }
            // The pass's factor in the record the relaxation of the crushing zones reads, as
            // the external solvers' reader keeps it: without it the relaxation never adapts.
            if (crushing.iteration_load_factors.contains(crushing.analysis_count)) {
                crushing.iteration_load_factors(crushing.analysis_count) =
                    static_cast<float>(s_.analysis_result.load_factor);
            }
        }
        read_external(SolutionRead::analysis);
        if (s_.abort_requested == 1) return;
        if (engine_road(code)) show_engine_load_factor();

        clear_picture();
        if (s_.analysis_result.load_factor == kNoSolutionLoadFactor) {
            mode = kModeRedrawInput;
            view.zoom_factor = kZoomKeepWindow;
            clear_solution_tables();
        }
        // A crushing pass without an optimum is drawn too, as on the other roads: the drawing
        // puts the zones back inside their joints for the next pass. Without it the next pass
        // would solve the same programme and fail again.
        const bool drawn = simplex_status == SimplexTableau::kSimplexSolved ||
                           (code == kSolverInternalSimplex && crushing.finite_strength_on == 1.0 &&
                            simplex_status != SimplexTableau::kSimplexAborted);
        if (drawn) {
            crushing.depth_mismatch = 0.0;  // the drawing measures the new solution's
            crushing.previous_crushing_factor = crushing.crushing_factor;
            crushing.crushing_factor = 2.0 * crushing.crushing_factor;
            if (crushing.crushing_factor > 1.0) crushing.crushing_factor = 1.0;
            step(StepKind::view, [&] { adjust_convergence_parameter(crushing); });
            draw_analysis_view(mode);
        }

        // The picture of the last result, in the working folder under the working stem.
        const std::string picture =
            s_.model_file_location.model_file_folder + s_.run_folders.working_stem + ".bmp";
        try {
            static_cast<void>(window_.save_picture(picture));
        } catch (const std::exception&) {
            // Ignored: the result stands without its picture.
        }
    }

    void redraw_result(std::int16_t& mode)
    {
        CrushingIterationSettings& crushing = s_.crushing_iteration_settings;
        if (crushing.finite_strength_on != 1.0) {
            show_result(mode);
            return;
        }
        if (!reset_and_read()) return;
        // A load case that was not iterated is drawn from a model built without crushing.
        if (s_.current_load_case != s_.iteration_load_case) crushing.finite_strength_on = 0.0;
        complete_model();
        show_result(mode);
        crushing.finite_strength_on = 1.0;
    }

    // The solution re-read for a redraw, then the drawing with the result or, without one, the
    // input.
    void show_result(std::int16_t& mode)
    {
        const std::int16_t code = s_.solver_code;
        if (code == kSolverInternalSimplex &&
            s_.simplex_tableau.simplex_status == SimplexTableau::kSimplexSolved) {
            read_simplex(SolutionRead::redraw);
        }
        read_external(SolutionRead::redraw);
        if (engine_road(code)) show_engine_load_factor();

        clear_picture();
        if (s_.analysis_result.load_factor == kNoSolutionLoadFactor) {
            mode = kModeRedrawInput;
            clear_solution_tables();
        }
        draw_analysis_view(mode);
    }

    void read_simplex(SolutionRead read)
    {
        double flag = 1.0;
        step(StepKind::solution, [&] { solvers_.read_simplex_solution(s_, hosts_, flag, read); });
    }

    // The reader of the external solver that solver_code names, if any.
    void read_external(SolutionRead read)
    {
        const std::int16_t code = s_.solver_code;
        if (code == kSolverXpressBatch || code == kSolverXpressWindows) {
            step(StepKind::solution,
                 [&] { solvers_.read_external_solution_xpress(s_, hosts_, read); });
        } else if (code == kSolverPcx) {
            step(StepKind::solution,
                 [&] { solvers_.read_external_solution_pcx(s_, hosts_, read); });
        }
    }

    void show_engine_load_factor()
    {
        step(StepKind::solution,
             [&] { solvers_.show_engine_load_factor(s_, hosts_, s_.current_load_case); });
    }

    AnalysisSession& s_;
    const HostServices& hosts_;
    ModelSteps& model_;
    FormulationServices& formulation_;
    SolverServices& solvers_;
    PlotterServices& plotter_;
    MainWindowServices& window_;
    int failures_ = 0;                // failed steps in this call
    int rebuild_start_failures_ = 0;  // failures_ when the current rebuild began
    bool error_shown_ = false;        // the handler's message was shown in this call
};

}  // namespace

void run_analysis_step(AnalysisSession& session, HostServices& hosts,
                       AnalysisNeighbours& neighbours, std::int16_t& mode)
{
    if (neighbours.model == nullptr || neighbours.formulation == nullptr ||
        neighbours.solvers == nullptr || neighbours.plotter == nullptr ||
        neighbours.main_window == nullptr) {
        throw std::invalid_argument("run_analysis_step needs every neighbour");
    }
    WorkingContextScope context(session);
    AnalysisCall(session, hosts, neighbours).run(mode);
}

}  // namespace tavo
