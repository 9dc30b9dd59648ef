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
#include "solvers/undecided_case.h"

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

namespace {

// Marks a case unstable under its own weight: no factor, and the reason said.
void mark_unstable(SimplexCaseSolution& solution)
{
    solution.status = SimplexTableau::kSimplexUnbounded;
    solution.load_factor = kNoSolutionLoadFactor;
    solution.message = kSimplexUnboundedText;
}

// One run of the internal simplex over the load cases of the formulated programme: each case
// solved from that programme, then the check of whether the dead load alone stands, then the
// case shown as critical.
class SimplexCaseRun {
public:
    SimplexCaseRun(AnalysisSession& session, const HostServices& hosts, SimplexCaseStore& store,
                   const SimplexLimits& limits)
        : session_(session),
          hosts_(hosts),
          store_(store),
          limits_(limits),
          dims_(session.lp_dimensions),
          tableau_(session.simplex_tableau),
          column_count_(dims_.column_count),
          row_count_(to_int32(dims_.row_count)),
          case_count_(session.analysis_load_cases.load_case_count),
          first_case_row_(dims_.first_load_case_row()),
          status_(hosts.status),
          case_hosts_(hosts)
    {
        if (case_count_ < 1 || first_case_row_ + case_count_ - 1 > row_count_) {
            raise_error(ErrorKind::invalid_argument,
                        "simplex run: the load-case rows lie outside the programme");
        }
        // Every case starts from the formulated programme. Until phase 1 only columns
        // 0..m + 1 hold anything, so only they are kept: the dense tableau is the one large
        // table of the run.
        formulated_ = narrow_copy(tableau_.simplex_tableau, row_count_, column_count_);
        // The first pass of a crushing run formulates the rigid programme, which bounds the
        // crushed factors of its later passes.
        if (crushing() && rigid_crushing_depths(session_)) {
            session_.rigid_programme =
                std::make_shared<const CrushingBoundProgramme>(crushing_bound_programme(
                    session_, keep_programme(formulated_, dims_, case_count_, row_count_ + 2,
                                             column_count_ + 1, 1)));
        }
        // A further crushing run solves its own case alone; the others keep what they had.
        const long lone = session_.lone_crushing_case;
        LoadCaseResults& results = session_.load_case_results;
        alone_ = lone >= 1 && lone <= case_count_ &&
                 store_.cases.size() == static_cast<std::size_t>(case_count_) &&
                 results.load_factors_by_case.contains(case_count_) &&
                 results.solver_messages_by_case.contains(case_count_);
        if (!alone_) {
            store_.cases.assign(static_cast<std::size_t>(case_count_), SimplexCaseSolution{});
            results.load_factors_by_case.redim({{0, case_count_}});
            results.solver_messages_by_case.redim({{0, case_count_}});
            for (long c = 1; c <= case_count_; ++c)
                results.load_factors_by_case(c) = kNoSolutionLoadFactor;
        }
        case_hosts_.status = &status_;
    }

    // Solves every case this run takes, keeping the critical one, the first unstable and the
    // first unanswered.
    void solve_every_case()
    {
        for (long c = 1; c <= case_count_; ++c) {
            if (!takes(c)) continue;
            if (!live_load_reaches_bridge(session_, c)) {
                // Nothing for the load factor to scale: no solve, and the reason said.
                SimplexCaseSolution none;
                none.status = SimplexTableau::kSimplexUnbounded;
                none.load_factor = kNoSolutionLoadFactor;
                none.message = no_live_load_text(c);
                status_.set_status_text(none.message);
                record(c, std::move(none));
                continue;
            }
            SimplexCaseSolution solution = solve_case(c, kOwnLoadCaseRhs, false);
            // A negative minimum is no load factor: only the live load pulling upwards would
            // hold the structure, which is unstable under its own weight.
            if (solution.status == SimplexTableau::kSimplexSolved && solution.load_factor < 0.0) {
                mark_unstable(solution);
                tableau_.simplex_status = SimplexTableau::kSimplexUnbounded;
                if (hosts_.status != nullptr) hosts_.status->set_status_text(solution.message);
            }
            // Unbounded below: a mechanism that the dead load drives without live-load work.
            // Every case carries that dead load, so the bridge does not stand whatever the
            // others give.
            if (solution.status == SimplexTableau::kSimplexUnbounded && unstable_ == 0)
                unstable_ = c;
            // A numerical failure or the iteration limit: no answer, which may lie below every
            // factor found, so no other case may be taken for the critical one.
            if (solution.status == SimplexTableau::kSimplexPhaseOneError ||
                solution.status == SimplexTableau::kSimplexIterationLimit) {
                solution.message = undecided_text(solution.message);
                if (unanswered_ == 0) unanswered_ = c;
            }
            if (solution.status != SimplexTableau::kSimplexSolved) {
                solution.load_factor = kNoSolutionLoadFactor;
            } else if (critical_ == 0 || solution.load_factor < solved(critical_).load_factor) {
                critical_ = c;
            }
            record(c, std::move(solution));
            if (session_.abort_requested != 0) break;
        }
    }

    // The factors with an equilibrium form one interval [a, b]; the cases gave b. Its lower end
    // comes from the same programme with the live-load work normalised to -1: its minimum is
    // -a. A negative minimum proves that the dead load alone (factor 0) has no equilibrium,
    // the vehicle holding up a bridge that does not stand before it comes. That does not
    // depend on the case, so the critical case answers for all; trouble leaves the factors.
    // Without one the first locked case does: no mechanism of its vehicle does work, yet the
    // dead load may drive one alone (its minimum is then unbounded below).
    bool dead_load_alone_falls()
    {
        if (unstable_ != 0) return true;
        long checked = critical_;
        for (long c = 1; checked == 0 && c <= last_solved_; ++c) {
            if (takes(c) && solved(c).status == SimplexTableau::kSimplexInfeasible) checked = c;
        }
        if (checked == 0 || session_.abort_requested != 0) return false;
        const SimplexCaseSolution lower = solve_case(checked, -kOwnLoadCaseRhs, true);
        const double highest =
            critical_ != 0 ? solved(critical_).load_factor : kNoSolutionLoadFactor;
        return lower.status == SimplexTableau::kSimplexUnbounded ||
               (lower.status == SimplexTableau::kSimplexSolved &&
                dead_load_check_proves_fall(-lower.load_factor, highest, kTableSolverTolerance));
    }

    // A bridge that does not stand under its own weight has no factor in any case (a further
    // crushing run says so for its own case, whose zones those are), nor is any case locked:
    // a case whose live load no mechanism moves falls under the dead load it shares.
    void mark_every_case_unstable()
    {
        LoadCaseResults& results = session_.load_case_results;
        for (long c = 1; c <= last_solved_; ++c) {
            if (!takes(c)) continue;
            SimplexCaseSolution& solution = solved(c);
            if (solution.status != SimplexTableau::kSimplexSolved &&
                solution.status != SimplexTableau::kSimplexInfeasible)
                continue;
            mark_unstable(solution);
            results.load_factors_by_case(c) = solution.load_factor;
            results.solver_messages_by_case(c) = solution.message;
            if (unstable_ == 0 || c < unstable_) unstable_ = c;
        }
    }

    // The case the run ends on: the unstable one, else the unanswered one, else the critical
    // one (the last solved when none has a factor). A crushing pass sizes its zones from its
    // forces: those of the least-force equilibrium among its optimal ones, found as on the
    // external road.
    void show_critical_case()
    {
        long critical = critical_;
        if (unstable_ != 0) {
            critical = unstable_;
        } else if (unanswered_ != 0) {
            critical = unanswered_;
        }
        const long shown = critical != 0 ? critical : last_solved_;
        session_.current_load_case = static_cast<double>(shown);
        SimplexCaseSolution& shown_case = solved(shown);
        if (shown_case.status == SimplexTableau::kSimplexSolved && crushing() &&
            session_.abort_requested == 0) {
            const KeptProgramme kept = keep_programme(formulated_, dims_, case_count_,
                                                      row_count_ + 2, column_count_ + 1, 1);
            choose_least_force_equilibrium(session_, case_programme(kept, shown, kOwnLoadCaseRhs),
                                           shown_case.reduced_costs);
        }
        tableau_.simplex_status = shown_case.status;
        // Without a factor on the shown case the status bar gives its reason.
        if ((critical == 0 || unstable_ != 0 || unanswered_ != 0) && hosts_.status != nullptr)
            hosts_.status->set_status_text(shown_case.message);
        if (session_.abort_requested != 0)
            tableau_.simplex_status = SimplexTableau::kSimplexAborted;
    }

private:
    bool crushing() const { return session_.crushing_iteration_settings.finite_strength_on == 1.0; }
    // A further crushing run takes its own case only.
    bool takes(long c) const { return !alone_ || c == session_.lone_crushing_case; }
    SimplexCaseSolution& solved(long c) { return store_.cases[static_cast<std::size_t>(c - 1)]; }

    // Keeps case c's solution and its factor and message for the window.
    void record(long c, SimplexCaseSolution solution)
    {
        LoadCaseResults& results = session_.load_case_results;
        results.load_factors_by_case(c) = solution.load_factor;
        results.solver_messages_by_case(c) = solution.message;
        solved(c) = std::move(solution);
        last_solved_ = c;
    }

    // Solves case c with its load-case row's right-hand side `own`, on the programme of the
    // case alone: the other cases' rows are left out, so that its rows, its pivots and its
    // factor are those of a bridge with no other case. (Zeroed in place, they shifted the rows
    // after them and added degenerate rows: a bridge of five equal cases went another way than
    // one of four and failed every case.) The dimensions say the case's programme while it is
    // solved and captured; its structural and slack columns are the programme's. An optimum
    // that breaks the programme it came from is never shown as a load factor. quiet: the
    // status bar is left alone.
    SimplexCaseSolution solve_case(long c, double own, bool quiet)
    {
        const long m = column_count_, n = row_count_;
        const long case_rows = n - (case_count_ - 1);
        RecordingStatus& texts = quiet ? silent_ : status_;
        case_hosts_.status = &texts;
        Table2<double>& t = tableau_.simplex_tableau;
        t.clear();
        long to = 0;
        for (long i = 0; i <= n + 2; ++i) {
            const bool case_row = i >= first_case_row_ && i < first_case_row_ + case_count_;
            if (case_row && i != first_case_row_ + c - 1) continue;
            for (long j = 0; j <= m + 1; ++j) t(to, j) = formulated_(i, j);
            if (case_row) t(to, m + 1) = own;
            ++to;
        }
        const Table2<double> case_start = narrow_copy(t, case_rows, m);
        const CaseRows scope(session_.lp_dimensions, tableau_, case_rows);
        tableau_.simplex_status = SimplexTableau::kSimplexSolved;
        texts.last.clear();
        run_simplex_phase(session_, case_hosts_, 1.0, limits_);
        tableau_.artificial_column_count =
            dims_.row_count - (dims_.le_row_count + dims_.boundary_row_count);
        run_simplex_phase(session_, case_hosts_, 2.0, limits_);

        SimplexCaseSolution solution = capture_simplex_solution(session_);
        solution.message = texts.last;
        if (solution.status == SimplexTableau::kSimplexSolved &&
            !simplex_solution_satisfies(case_start, dims_, solution)) {
            solution.status = SimplexTableau::kSimplexPhaseOneError;
            tableau_.simplex_status = SimplexTableau::kSimplexPhaseOneError;
            solution.message = kSimplexSolverErrorText;
            if (!quiet && hosts_.status != nullptr)
                hosts_.status->set_status_text(solution.message);
        }
        return solution;
    }

    // The programme's row count set to one case's while a case is solved, and put back after,
    // also when the solve raises; the artificial columns counted as the whole programme's, so
    // that a kept solution reads as the programme's (its columns are the same).
    class CaseRows {
    public:
        CaseRows(LpDimensions& dims, SimplexTableau& tableau, long rows)
            : dims_(dims), tableau_(tableau), kept_(dims.row_count)
        {
            dims_.row_count = static_cast<double>(rows);
        }
        CaseRows(const CaseRows&) = delete;
        CaseRows& operator=(const CaseRows&) = delete;
        ~CaseRows()
        {
            dims_.row_count = kept_;
            tableau_.artificial_column_count =
                kept_ - (dims_.le_row_count + dims_.boundary_row_count);
        }

    private:
        LpDimensions& dims_;
        SimplexTableau& tableau_;
        const double kept_;
    };

    AnalysisSession& session_;
    const HostServices& hosts_;
    SimplexCaseStore& store_;
    const SimplexLimits& limits_;
    const LpDimensions& dims_;
    SimplexTableau& tableau_;  // the session's tableau, its status and basis
    const long column_count_;  // m, the programme's structural columns
    const long row_count_;     // n, its constraint rows
    const long case_count_;    // load cases, one row each from first_case_row_
    const long first_case_row_;
    Table2<double> formulated_;        // rows 0..n + 2, columns 0..m + 1 as formulated
    bool alone_ = false;               // a further crushing run of the lone crushing case
    RecordingStatus status_;           // the simplex's texts, forwarded to the status bar
    RecordingStatus silent_{nullptr};  // the texts of a quiet solve, forwarded nowhere
    HostServices case_hosts_;          // the hosts a case's solve sees
    long critical_ = 0;                // the case of the lowest factor
    long unstable_ = 0;     // the first case that no load factor can save from its dead load
    long unanswered_ = 0;   // the first case whose solve failed: its factor is not known
    long last_solved_ = 0;  // the last case recorded
};

}  // namespace

void solve_load_cases_with_simplex(AnalysisSession& session, const HostServices& hosts,
                                   SimplexCaseStore& store, const SimplexLimits& limits)
{
    SimplexCaseRun run(session, hosts, store, limits);
    run.solve_every_case();
    if (run.dead_load_alone_falls()) run.mark_every_case_unstable();
    run.show_critical_case();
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
