#include "solvers/run_control.h"

#include <fstream>

#include "analysis/model_live_loads.h"
#include "analysis/run_analysis_step.h"
#include "platform/errors.h"
#include "platform/number_text.h"
#include "platform/vb_math.h"
#include "solvers/crushing_bound.h"
#include "solvers/dead_load_proof.h"
#include "solvers/least_force_equilibrium.h"

namespace tavo {

namespace {

// Right-hand side of the load-case row of the case being solved: the live-load work is
// normalised to 1000, the scale of every other row.
constexpr double kOwnLoadCaseRhs = 1000.0;

// Forwards the simplex's status texts and keeps the last one for the case's record.
class RecordingStatus final : public StatusHost {
public:
    explicit RecordingStatus(StatusHost* forward) : forward_(forward) {}
    void set_status_text(const std::string& text) override
    {
        last = text;
        if (forward_ != nullptr) forward_->set_status_text(text);
    }
    std::string last;

private:
    StatusHost* forward_;
};

// Rows 0..n + 2 and columns 0..m + 1 of the tableau: the programme as formulated.
Table2<double> narrow_copy(const Table2<double>& t, long n, long m)
{
    Table2<double> out({{0, n + 2}, {0, m + 1}});
    for (long i = 0; i <= n + 2; ++i)
        for (long j = 0; j <= m + 1; ++j) out(i, j) = t(i, j);
    return out;
}

}  // namespace

std::string gross_displacement_message(double vertical, double radial, double closure_error)
{
    return std::string("Repeat analysis to increase deformation,") + " currently " +
           signed_number_text(vertical) + " (vert), " + signed_number_text(radial) + " (radial)" +
           "Error in span " + signed_number_text(closure_error) + "mm";
}

void solve_load_cases_with_simplex(AnalysisSession& session, const HostServices& hosts,
                                   SimplexCaseStore& store, const SimplexLimits& limits)
{
    const LpDimensions& dims = session.lp_dimensions;
    SimplexTableau& st = session.simplex_tableau;
    const long m = dims.column_count;
    const long n = to_int32(dims.row_count);
    const long cases = session.analysis_load_cases.load_case_count;
    const long first_case_row = dims.first_load_case_row();
    if (cases < 1 || first_case_row + cases - 1 > n) {
        raise_error(ErrorKind::invalid_argument,
                    "simplex run: the load-case rows lie outside the programme");
    }
    const long last_column = m + n + 1;
    // Every case starts from the formulated programme. Until phase 1 only columns 0..m + 1 hold
    // anything, so only they are kept: the dense tableau is the one large table of the run.
    const Table2<double> formulated = narrow_copy(st.simplex_tableau, n, m);
    // The first pass of a crushing run formulates the rigid programme, which bounds the
    // crushed factors of its later passes.
    if (session.crushing_iteration_settings.finite_strength_on == 1.0 &&
        rigid_crushing_depths(session)) {
        session.rigid_programme =
            std::make_shared<const CrushingBoundProgramme>(crushing_bound_programme(
                session, keep_programme(formulated, dims, cases, n + 2, m + 1, 1)));
    }

    LoadCaseResults& results = session.load_case_results;
    // A further crushing run solves its own case alone; the others keep what they had.
    const long lone = session.lone_crushing_case;
    const bool alone = lone >= 1 && lone <= cases &&
                       store.cases.size() == static_cast<std::size_t>(cases) &&
                       results.load_factors_by_case.contains(cases) &&
                       results.solver_messages_by_case.contains(cases);
    if (!alone) {
        store.cases.assign(static_cast<std::size_t>(cases), SimplexCaseSolution{});
        results.load_factors_by_case.redim({{0, cases}});
        results.solver_messages_by_case.redim({{0, cases}});
        for (long c = 1; c <= cases; ++c) results.load_factors_by_case(c) = kNoSolutionLoadFactor;
    }

    RecordingStatus status(hosts.status);
    HostServices case_hosts = hosts;
    case_hosts.status = &status;

    // Solves case c with its load-case row's right-hand side `own` (the other cases' rows
    // zeroed). An optimum that breaks the programme it came from is never shown as a load
    // factor. quiet: the status bar is left alone.
    Table2<double> case_start;
    RecordingStatus silent(nullptr);
    auto solve_case = [&](long c, double own, bool quiet) {
        RecordingStatus& texts = quiet ? silent : status;
        case_hosts.status = &texts;
        Table2<double>& t = st.simplex_tableau;
        t.clear();
        for (long i = 0; i <= n + 2; ++i)
            for (long j = 0; j <= m + 1; ++j) t(i, j) = formulated(i, j);
        for (long other = 1; other <= cases; ++other) {
            const long row = first_case_row + other - 1;
            if (other == c) {
                t(row, m + 1) = own;
            } else {
                for (long j = 0; j <= last_column; ++j) t(row, j) = 0.0;
            }
        }
        case_start = narrow_copy(t, n, m);
        st.simplex_status = SimplexTableau::kSimplexSolved;
        texts.last.clear();
        run_simplex_phase(session, case_hosts, 1.0, limits);
        st.artificial_column_count = dims.row_count - (dims.le_row_count + dims.boundary_row_count);
        run_simplex_phase(session, case_hosts, 2.0, limits);

        SimplexCaseSolution solution = capture_simplex_solution(session);
        solution.message = texts.last;
        if (solution.status == SimplexTableau::kSimplexSolved &&
            !simplex_solution_satisfies(case_start, dims, solution)) {
            solution.status = SimplexTableau::kSimplexPhaseOneError;
            st.simplex_status = SimplexTableau::kSimplexPhaseOneError;
            solution.message = kSimplexSolverErrorText;
            if (!quiet && hosts.status != nullptr) hosts.status->set_status_text(solution.message);
        }
        return solution;
    };
    // Marks a case unstable under its own weight: no factor, and the reason said.
    auto mark_unstable = [&](SimplexCaseSolution& solution) {
        solution.status = SimplexTableau::kSimplexUnbounded;
        solution.load_factor = kNoSolutionLoadFactor;
        solution.message = kSimplexUnboundedText;
    };

    long critical = 0;
    long unstable = 0;    // the first case that no load factor can save from its dead load
    long unanswered = 0;  // the first case whose solve failed: its factor is not known
    long last_solved = 0;
    for (long c = 1; c <= cases; ++c) {
        if (alone && c != lone) continue;
        if (!live_load_reaches_bridge(session, c)) {
            // Nothing for the load factor to scale: no solve, and the reason said.
            SimplexCaseSolution none;
            none.status = SimplexTableau::kSimplexUnbounded;
            none.load_factor = kNoSolutionLoadFactor;
            none.message = no_live_load_text(c);
            status.set_status_text(none.message);
            results.load_factors_by_case(c) = none.load_factor;
            results.solver_messages_by_case(c) = none.message;
            store.cases[static_cast<std::size_t>(c - 1)] = std::move(none);
            last_solved = c;
            continue;
        }
        SimplexCaseSolution solution = solve_case(c, kOwnLoadCaseRhs, false);
        // A negative minimum is no load factor: only the live load pulling upwards would hold
        // the structure, which is unstable under its own weight.
        if (solution.status == SimplexTableau::kSimplexSolved && solution.load_factor < 0.0) {
            mark_unstable(solution);
            st.simplex_status = SimplexTableau::kSimplexUnbounded;
            if (hosts.status != nullptr) hosts.status->set_status_text(solution.message);
        }
        // Unbounded below: a mechanism that the dead load drives without live-load work. Every
        // case carries that dead load, so the bridge does not stand whatever the others give.
        if (solution.status == SimplexTableau::kSimplexUnbounded && unstable == 0) unstable = c;
        // A numerical failure or the iteration limit: no answer, which may lie below every
        // factor found, so no other case may be taken for the critical one.
        if ((solution.status == SimplexTableau::kSimplexPhaseOneError ||
             solution.status == SimplexTableau::kSimplexIterationLimit) &&
            unanswered == 0)
            unanswered = c;
        if (solution.status != SimplexTableau::kSimplexSolved) {
            solution.load_factor = kNoSolutionLoadFactor;
        } else if (critical == 0 ||
                   solution.load_factor <
                       store.cases[static_cast<std::size_t>(critical - 1)].load_factor) {
            critical = c;
        }
        results.load_factors_by_case(c) = solution.load_factor;
        results.solver_messages_by_case(c) = solution.message;
        store.cases[static_cast<std::size_t>(c - 1)] = std::move(solution);
        last_solved = c;
        if (session.abort_requested != 0) break;
    }
    // The factors with an equilibrium form one interval [a, b]; the cases gave b. Its lower end
    // comes from the same programme with the live-load work normalised to -1: its minimum is
    // -a. A negative minimum proves that the dead load alone (factor 0) has no equilibrium,
    // the vehicle holding up a bridge that does not stand before it comes. That does not
    // depend on the case, so the critical case answers for all; trouble leaves the factors.
    // Without one the first locked case does: no mechanism of its vehicle does work, yet the
    // dead load may drive one alone (its minimum is then unbounded below).
    bool falls = unstable != 0;
    long checked = critical;
    for (long c = 1; checked == 0 && c <= last_solved; ++c) {
        if ((!alone || c == lone) && store.cases[static_cast<std::size_t>(c - 1)].status ==
                                         SimplexTableau::kSimplexInfeasible)
            checked = c;
    }
    if (!falls && checked != 0 && session.abort_requested == 0) {
        const SimplexCaseSolution lower = solve_case(checked, -kOwnLoadCaseRhs, true);
        const double highest = critical != 0
                                   ? store.cases[static_cast<std::size_t>(critical - 1)].load_factor
                                   : kNoSolutionLoadFactor;
        falls = lower.status == SimplexTableau::kSimplexUnbounded ||
                (lower.status == SimplexTableau::kSimplexSolved &&
                 dead_load_check_proves_fall(-lower.load_factor, highest, kTableSolverTolerance));
    }
    // A bridge that does not stand under its own weight has no factor in any case (a further
    // crushing run says so for its own case, whose zones those are), nor is any case locked:
    // a case whose live load no mechanism moves falls under the dead load it shares.
    if (falls) {
        for (long c = 1; c <= last_solved; ++c) {
            if (alone && c != lone) continue;
            SimplexCaseSolution& solution = store.cases[static_cast<std::size_t>(c - 1)];
            if (solution.status != SimplexTableau::kSimplexSolved &&
                solution.status != SimplexTableau::kSimplexInfeasible)
                continue;
            mark_unstable(solution);
            results.load_factors_by_case(c) = solution.load_factor;
            results.solver_messages_by_case(c) = solution.message;
            if (unstable == 0 || c < unstable) unstable = c;
        }
    }
    if (unstable != 0) {
        critical = unstable;
    } else if (unanswered != 0) {
        critical = unanswered;
    }
    const long shown = critical != 0 ? critical : last_solved;
    session.current_load_case = static_cast<double>(shown);
    SimplexCaseSolution& shown_case = store.cases[static_cast<std::size_t>(shown - 1)];
    // The shown case's forces size the zones of a crushing pass: those of the least-force
    // equilibrium among its optimal ones, found as on the external road.
    if (shown_case.status == SimplexTableau::kSimplexSolved &&
        session.crushing_iteration_settings.finite_strength_on == 1.0 &&
        session.abort_requested == 0) {
        const KeptProgramme kept = keep_programme(formulated, dims, cases, n + 2, m + 1, 1);
        choose_least_force_equilibrium(session, case_programme(kept, shown, kOwnLoadCaseRhs),
                                       shown_case.reduced_costs);
    }
    st.simplex_status = shown_case.status;
    // Without a factor on the shown case the status bar gives its reason.
    if ((critical == 0 || unstable != 0 || unanswered != 0) && hosts.status != nullptr)
        hosts.status->set_status_text(shown_case.message);
    if (session.abort_requested != 0) st.simplex_status = SimplexTableau::kSimplexAborted;
}

RunControl::RunControl(AnalysisSession& session, HostServices& hosts,
                       AnalysisNeighbours& neighbours, RunControlWindow& window,
                       SimplexCaseStore& store, ExternalSolverBatches* batches)
    : s_(session),
      hosts_(hosts),
      neighbours_(neighbours),
      window_(window),
      store_(store),
      batches_(batches)
{
}

void RunControl::status(const std::string& text)
{
    if (hosts_.status != nullptr) hosts_.status->set_status_text(text);
}

AnalysisNeighbours& RunControl::road()
{
    if (s_.solver_code >= kSolverEngine && engine_neighbours_ != nullptr)
        return *engine_neighbours_;
    return neighbours_;
}

void RunControl::start_analysis()
{
    s_.view_state.zoom_level = 1.0;
    if (window_.hourglass_shown()) return;
    window_.show_hourglass();
    if (window_.xpress_dos_checked()) s_.solver_code = kSolverXpressBatch;
    if (window_.xpress_windows_checked()) s_.solver_code = kSolverXpressWindows;
    if (window_.pcx_checked()) s_.solver_code = kSolverPcx;

    std::int16_t mode = kModeAssemble;
    run_analysis_step(s_, hosts_, road(), mode);
    if (s_.reading_project_file != 1.0 && s_.solver_code != kSolverEngine) status("");
    s_.reading_project_file = 0.0;
    window_.show_idle_pointers();
}

void RunControl::run_lp_solver()
{
    s_.solver_results_ready = 0.0;
    if (window_.hourglass_shown()) return;
    window_.show_hourglass();
    switch (s_.solver_code) {
        case kSolverInternalSimplex:
            if (s_.lone_crushing_case == 0) store_.cases.clear();
            if (s_.model_invalid) {
                // No programme was formulated: nothing to solve, and no factor may stand.
                s_.simplex_tableau.simplex_status = SimplexTableau::kSimplexPhaseOneError;
                s_.analysis_result.load_factor = kNoSolutionLoadFactor;
                break;
            }
            try {
                solve_load_cases_with_simplex(s_, hosts_, store_, limits);
            } catch (const std::exception& e) {
                // A tableau that does not fit its programme is a failed solve, never an optimum.
                store_.cases.clear();
                s_.simplex_tableau.simplex_status = SimplexTableau::kSimplexPhaseOneError;
                s_.analysis_result.load_factor = kNoSolutionLoadFactor;
                status(e.what());
                break;
            }
            if (s_.simplex_tableau.simplex_status == SimplexTableau::kSimplexSolved) status("");
            break;
        // No solver starts after an abort (the MPS write stops on one) or without a programme.
        case kSolverXpressBatch:
            if (s_.abort_requested == 0 && !s_.model_invalid && batches_ != nullptr)
                batches_->start_xpress_batch(s_, hosts_);
            break;
        case kSolverPcx:
            if (s_.abort_requested == 0 && !s_.model_invalid && batches_ != nullptr)
                batches_->start_pcx_batch(s_, hosts_);
            break;
        default:
            break;
    }
    if (s_.solver_code != kSolverEngine) window_.show_idle_pointers();
}

void RunControl::post_process_solution()
{
    GrossDisplacementState& gross = s_.gross_displacement_state;
    const bool gross_on = gross.gross_displacement_option == 1.0;
    if (gross_on && gross.gross_displacement_run == 0.0) gross.gross_displacement_run = 1.0;
    if (window_.hourglass_shown() && s_.solver_code != kSolverEngine) return;
    window_.show_hourglass();
    if (gross_on && gross.gross_displacement_run == 2.0) gross.displaced_geometry_written = 0.0;

    std::int16_t mode = kModeReadSolution;
    run_analysis_step(s_, hosts_, road(), mode);

    if (s_.abort_requested == 1) {
        window_.initialise_parameters();
        window_.set_summary_enabled(false);
        status(kAnalysisAbortedStatus);
        window_.set_analyse_enabled(true);
        return;
    }
    window_.set_solver_menu_enabled(true);
    window_.show_idle_pointers();
    if (!gross_on) return;
    // Only the drawing that wrote the joint records marks the displaced geometry as written.
    if (gross.displaced_geometry_written != 1.0) {
        if (hosts_.messages != nullptr) {
            hosts_.messages->show_message(kGrossNoDisplacedGeometryText, MessageIcon::exclamation,
                                          MessageButtons::ok, kGrossDisplacementTitle);
        }
        return;
    }

    if (hosts_.messages != nullptr) {
        hosts_.messages->show_message(
            gross_displacement_message(gross.gross_vertical_displacement,
                                       gross.gross_radial_displacement, gross.gross_closure_error),
            MessageIcon::none, MessageButtons::ok, kGrossDisplacementTitle);
    }
    const std::string history = s_.model_file_location.model_file_folder +
                                s_.model_file_location.model_file_stem + kGrossHistoryExtension;
    std::ofstream out(history, std::ios::binary | std::ios::app);
    if (!out) raise_error(ErrorKind::file, "cannot append to " + history);
    PrintLine line;
    line.print(s_.analysis_result.load_factor).next_zone();
    line.print(gross.gross_vertical_displacement).next_zone();
    line.print(gross.gross_radial_displacement);
    out << line.str() << "\r\n";
    gross.gross_displacement_run = 2.0;
}

}  // namespace tavo
