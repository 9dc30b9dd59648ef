#include "solvers/analysis_passes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/model_live_loads.h"
#include "analysis/run_analysis_step.h"
#include "platform/errors.h"
#include "platform/number_text.h"
#include "solvers/crushing_bound.h"
#include "solvers/external_readers.h"
#include "solvers/internal_simplex.h"
#include "solvers/iteration_history.h"
#include "solvers/least_force_equilibrium.h"
#include "solvers/undecided_case.h"

namespace tavo {

namespace {

void show_status(const HostServices& hosts, std::string_view text)
{
    if (hosts.status != nullptr) hosts.status->set_status_text(std::string(text));
}

bool finite_strength(const AnalysisSession& session)
{
    return session.crushing_iteration_settings.finite_strength_on == 1.0;
}

void enable_analyse(EnginePollingWindow& window, bool enabled)
{
    window.set_control_enabled(MainFrmControl::AnalysisGo, enabled);
    window.set_control_enabled(MainFrmControl::toolbar_Analyse, enabled);
}

void abort_analysis(AnalysisSession& session, const HostServices& hosts, EngineLibrary& engine,
                    EnginePollingWindow& window, EngineHistoryListing& listing)
{
    // The engine is told to stop and not waited for: the next model transfer waits while the
    // library still reports itself busy.
    engine.TAVO_kill_analysis();
    window.set_default_pointers();
    window.stop_poll_timer();
    window.initialise_parameters();
    window.set_control_enabled(MainFrmControl::summary, false);
    window.apply_menu_state(MenuState::model_loaded);
    std::int16_t mode = kModeLoadModel;
    window.run_analysis_step(mode);
    enable_analyse(window, true);
    // Shown after the rebuild, whose own progress texts would otherwise replace it.
    show_status(hosts, kAnalysisAbortedStatus);
    listing.listed_load_case = 0;
    listing.listed_case_iteration = 0;
    if (finite_strength(session)) {
        window.add_history_line(std::string(kHistoryAbortedLine));
        window.complete_history();
        window.set_control_enabled(MainFrmControl::IterativeReport, true);
        window.set_control_enabled(MainFrmControl::summary, false);
    }
    window.set_default_pointers();
    // abort_requested stays 1: the next Analyse rebuilds the model first.
}

void complete_engine_history(AnalysisSession& session, EngineLibrary& engine,
                             EnginePollingWindow& window, EngineHistoryListing& listing,
                             std::int32_t iterations)
{
    EngineTransferState& transfer = session.engine_transfer_state;
    const std::int32_t target = iterations < INT32_MAX ? iterations + 1 : iterations;
    if (append_engine_iterations(session, engine, window, listing, target)) {
        window.add_history_line(std::string(kIterationLimitLine));
        transfer.engine_iteration_limit_hit = -1;
    }
    listing.listed_load_case = 0;
    listing.listed_case_iteration = 0;
    window.add_history_line(" ");
    const std::string status = window.status_text();
    const bool solved = status.rfind("Solution could not be found ", 0) != 0;
    window.add_history_line(solved ? status : std::string(kHistoryNoSolutionLine));
    if (solved && transfer.engine_iteration_limit_hit == -1) {
        window.add_history_line(std::string(kHistoryNotAllConvergedLine));
    }
    window.set_control_enabled(MainFrmControl::IterativeReport, true);
    window.complete_history();
}

void finish_analysis(AnalysisSession& session, const HostServices& hosts, EngineLibrary& engine,
                     EnginePollingWindow& window, EngineHistoryListing& listing,
                     std::int32_t finished_case, std::int32_t iterations)
{
    window.stop_poll_timer();
    window.clear_picture();
    const bool no_solution = engine.TAVO_get_load_factor(finished_case) == kEngineNoSolutionFactor;
    if (no_solution) session.analysis_result.load_factor = kNoSolutionLoadFactor;

    session.current_load_case = finished_case;
    const std::int16_t case_count = session.analysis_load_cases.load_case_count;
    const std::int16_t shown = finished_case > std::numeric_limits<std::int16_t>::max()
                                   ? std::numeric_limits<std::int16_t>::max()
                                   : static_cast<std::int16_t>(finished_case);
    window.show_load_case(shown, case_count);
    // Only this solve's answer decides the text: a -99999 left by an earlier analysis does not.
    if (no_solution) show_status(hosts, kEngineNoSolutionStatus);

    // An Esc that arrived after the engine had finished has nothing left to stop; left set it
    // would make the post-processing skip the result while the result menus are enabled.
    session.abort_requested = 0;
    window.post_process_solution();

    window.write_rtf_report();
    window.apply_menu_state(MenuState::model_loaded);
    window.apply_menu_state(MenuState::results_present);
    enable_analyse(window, false);
    if (finite_strength(session)) {
        complete_engine_history(session, engine, window, listing, iterations);
    }
    listing.listed_load_case = 0;
    listing.listed_case_iteration = 0;
    window.set_default_pointers();
}

}  // namespace

bool append_engine_iterations(AnalysisSession& session, EngineLibrary& engine,
                              EnginePollingWindow& window, EngineHistoryListing& listing,
                              std::int32_t target)
{
    EngineTransferState& transfer = session.engine_transfer_state;
    // engine_progress is 16-bit: a longer history is listed up to its limit.
    if (target > INT16_MAX) target = INT16_MAX;
    bool obtained = false;
    std::int32_t previous_case = 0;
    for (std::int32_t i = transfer.engine_progress; i < target; ++i) {
        std::int32_t iteration = i;
        std::int32_t load_case = previous_case;
        double load_factor = 0.0;
        std::int32_t status = 0;
        engine.TAVO_get_analysis_details(&iteration, &load_case, &load_factor, &status);
        // The engine's number replaces the index, but never moves it back: an engine that
        // answered with an earlier number would otherwise keep the listing going for ever.
        if (iteration > i) i = iteration;
        previous_case = load_case;

        bool first_of_case = false;
        if (load_case > listing.listed_load_case) {
            // The first iteration listed is never preceded by the limit line.
            if (i > 1 && listing.last_iteration_status != 1) {
                window.add_history_line(std::string(kIterationLimitLine));
                transfer.engine_iteration_limit_hit = -1;
            }
            for (const std::string& line : engine_history_case_header()) {
                window.add_history_line(line);
            }
            first_of_case = true;
            listing.listed_load_case = load_case;
            listing.listed_case_iteration = 0;
        }
        ++listing.listed_case_iteration;
        listing.last_iteration_status = status;
        obtained = true;

        if (load_factor == kEngineNoSolutionFactor && i > 1) {
            // Two successive iterations without a solution count as not converged.
            std::int32_t before = i - 1;
            std::int32_t before_case = load_case;
            double before_factor = 0.0;
            std::int32_t before_status = 0;
            engine.TAVO_get_analysis_details(&before, &before_case, &before_factor, &before_status);
            if (before_factor == kEngineNoSolutionFactor) transfer.engine_iteration_limit_hit = -1;
        }
        window.add_history_line(engine_history_line(first_of_case, load_case,
                                                    listing.listed_case_iteration, load_factor));
    }
    if (target > transfer.engine_progress) {
        transfer.engine_progress = static_cast<std::int16_t>(target);
    }
    window.show_history();
    return !obtained || listing.last_iteration_status != 1;
}

std::string solving_status(std::int32_t load_case)
{
    return "Solving (load case " + std::to_string(load_case) + ")...";
}

EnginePollResult engine_poll_tick(AnalysisSession& session, const HostServices& hosts,
                                  EngineLibrary& engine, EnginePollingWindow& window,
                                  EngineHistoryListing& listing)
{
    std::int32_t finished_case = 0;
    std::int32_t current_case = 0;
    std::int32_t iterations = 0;
    try {
        engine.TAVO_get_status(&finished_case, &current_case, &iterations);
    } catch (const TavoError& e) {
        // A library that stops answering would otherwise raise the same error every 100 ms.
        window.stop_poll_timer();
        window.set_default_pointers();
        if (hosts.messages != nullptr) {
            hosts.messages->show_message(e.what(), MessageIcon::exclamation, MessageButtons::ok,
                                         "TAVO");
        }
        show_status(hosts, kAnalysisAbortedStatus);
        window.apply_menu_state(MenuState::model_loaded);
        enable_analyse(window, true);
        return EnginePollResult::failed;
    }

    if (finished_case == 0) {
        show_status(hosts, solving_status(current_case));
        if (finite_strength(session) &&
            iterations > session.engine_transfer_state.engine_progress) {
            // Every iteration but the newest, which may still change.
            append_engine_iterations(session, engine, window, listing, iterations);
        }
        if (session.abort_requested != 1) return EnginePollResult::running;
        abort_analysis(session, hosts, engine, window, listing);
        return EnginePollResult::aborted;
    }
    finish_analysis(session, hosts, engine, window, listing, finished_case, iterations);
    return EnginePollResult::finished;
}

// ---- table road ------------------------------------------------------------------------------

std::string converged_solution_line(int pass_count)
{
    return "Converged solution found (iteration " + std::to_string(pass_count) + ")";
}

std::string repeated_pass_line(int iteration, int earlier_iteration)
{
    return "Iteration " + std::to_string(iteration) + " repeats iteration " +
           std::to_string(earlier_iteration) +
           ": the crushing zones go round without settling, the passes stop";
}

std::string settled_pass_line(int iteration)
{
    return "Iteration " + std::to_string(iteration) + " repeats iteration " +
           std::to_string(iteration - 1) + ": the crushing zones have settled";
}

std::string crushing_runaway_line(int iteration, double crushing_factor)
{
    // The deepest zone is half its joint at the crushing factor: 1 / (2 f) joints deep.
    const double depths = round_to_decimals(0.5 / crushing_factor, 0);
    return "Iteration " + std::to_string(iteration) + " needs a crushed zone " +
           history_number_text(depths) +
           " times the depth of its joint: the crushing zones outgrew the joints, the passes "
           "stop";
}

std::vector<std::string> crushing_summary_lines(const AnalysisSession& session, int pass_count,
                                                std::string* status_out)
{
    const AnalysisResult& result = session.analysis_result;
    const CrushingIterationSettings& crushing = session.crushing_iteration_settings;
    std::string text;
    if (result.load_factor != 0.0 && result.previous_load_factor != 0.0 &&
        (crushing.crushing_factor == 1.0 || crushing.settled_at_repeat)) {
        text = converged_solution_line(pass_count);
    } else {
        text = std::string(kNoConvergedSolutionLine);
        if (status_out != nullptr) *status_out = std::string(kNoConvergedSolutionStatus);
    }
    if (session.abort_requested == 1) text = std::string(kSummaryAbortedLine);
    if (result.load_factor == kNoSolutionLoadFactor) text = std::string(kSummaryNoSolutionLine);

    std::vector<std::string> lines{" ", text};
    if (result.load_factor != kNoSolutionLoadFactor &&
        session.analysis_load_cases.load_case_count > 1) {
        lines.emplace_back(" ");
        lines.emplace_back(kSingleCaseCrushingNote);
        lines.push_back("for loadcase " + history_number_text(session.current_load_case) +
                        " which has been assumed to be critical.");
    }
    return lines;
}

namespace {

// The abort path of a table-road pass: the model reset from the working copy, the result menus
// left to the final steps, Analyse enabled again. abort_requested stays 1.
void abort_table_pass(const HostServices& hosts, EnginePollingWindow& window)
{
    window.initialise_parameters();
    window.set_control_enabled(MainFrmControl::summary, false);
    show_status(hosts, kAnalysisAbortedStatus);
    window.apply_menu_state(MenuState::model_loaded);
    window.apply_menu_state(MenuState::results_present);
    enable_analyse(window, true);
}

// A gross-displacement pass can follow only one whose drawing wrote the displaced geometry.
bool displaced_geometry_ready(const AnalysisSession& session)
{
    return session.gross_displacement_state.displaced_geometry_written == 1.0;
}

// Crushing only lowers a case's factor, but by how much only its own passes tell: on the
// internal simplex and PCx roads, once the passes on the first pass's critical case have
// settled, every other case with a first-pass factor is crushed in turn, each from the
// session as the first pass found it, and the lowest settled case is critical. The gross-
// displacement passes follow one case's deformation and are left to the first case.
bool crushes_further_cases(const AnalysisSession& session)
{
    return finite_strength(session) && session.analysis_load_cases.load_case_count > 1 &&
           (session.solver_code == kSolverInternalSimplex || session.solver_code == kSolverPcx) &&
           session.gross_displacement_state.gross_displacement_option != 1.0;
}

// A copy of the session for a later run or pass to start from. Every assembly allocates the
// internal simplex's tableau afresh, so the copy goes without it: the dense table is the one
// large table of a run.
AnalysisSession copy_without_tableau(AnalysisSession& session)
{
    Table2<double> tableau = std::move(session.simplex_tableau.simplex_tableau);
    AnalysisSession copy = session;
    copy.simplex_tableau.simplex_tableau = Table2<double>();
    session.simplex_tableau.simplex_tableau = std::move(tableau);
    return copy;
}

// Stands for the first-pass factor of a case that the first pass found without one (locked
// before any joint crushed, say): its own passes, whose zones may free it, come after every
// case that had a factor.
constexpr double kCrushedLast = std::numeric_limits<double>::infinity();

// The first pass's factor of each case (index 1..count); kCrushedLast where it gave none,
// kNoSolutionLoadFactor where no live load reaches the bridge.
std::vector<double> first_pass_factors(const AnalysisSession& session)
{
    const long count = session.analysis_load_cases.load_case_count;
    const LoadCaseResults& results = session.load_case_results;
    std::vector<double> factors(static_cast<std::size_t>(count) + 1, kNoSolutionLoadFactor);
    for (long c = 1; c <= count; ++c) {
        if (!results.load_factors_by_case.contains(c)) continue;
        const double f = results.load_factors_by_case(c);
        const bool no_load = results.solver_messages_by_case.contains(c) &&
                             (results.solver_messages_by_case(c) == kNoLoadMessage ||
                              results.solver_messages_by_case(c) == no_live_load_text(c));
        if (no_load) continue;
        factors[static_cast<std::size_t>(c)] =
            f != kNoSolutionLoadFactor && f >= 0.0 ? f : kCrushedLast;
    }
    return factors;
}

// Takes the summary's note that the crushing ran on one case only, with its spacer, out of
// `summary`.
void drop_single_case_note(std::vector<std::string>& summary)
{
    const auto note = std::find(summary.begin(), summary.end(), kSingleCaseCrushingNote);
    if (note == summary.end() || note == summary.begin() || note + 1 == summary.end()) return;
    summary.erase(note - 1, note + 2);
}

// The uncrushed case with the lowest first-pass factor; 0 when none is left.
long next_case_to_crush(const std::vector<double>& first, const std::vector<bool>& crushed)
{
    long next = 0;
    for (std::size_t c = 1; c < first.size(); ++c) {
        if (crushed[c] || first[c] == kNoSolutionLoadFactor) continue;
        if (next == 0 || first[c] < first[static_cast<std::size_t>(next)]) {
            next = static_cast<long>(c);
        }
    }
    return next;
}

// What decides every later pass of a crushing run, as a pass leaves it: the zones and crushing
// factor the next programme is formulated with, the relaxation that moves them, and the last two
// load factors (the settling test reads the one the read-out kept, the relaxation's adjustment
// the pass before's record). A run that comes back to a record it has had goes round the same
// passes for ever.
struct CrushingPassRecord {
    std::int16_t analysis_count = 0;
    double load_factor = 0.0;
    double previous_load_factor = 0.0;
    double recorded_before = 0.0;  // the pass before's factor as the iteration record holds it
    double crushing_factor = 0.0;
    double previous_crushing_factor = 0.0;
    double convergence_beta = 0.0;
    double last_adjusted_beta = 0.0;
    Table3<double> crushing_depth;
    Table3<double> crushing_depth_previous;
    Table3<double> crushing_chord_low;
};

CrushingPassRecord crushing_pass_record(const AnalysisSession& session)
{
    const CrushingIterationSettings& crushing = session.crushing_iteration_settings;
    const CrushingDepths& depths = session.crushing_depths;
    const Table1<float>& recorded = crushing.iteration_load_factors;
    const long before = crushing.analysis_count - 1;
    return {crushing.analysis_count,
            session.analysis_result.load_factor,
            session.analysis_result.previous_load_factor,
            recorded.contains(before) ? static_cast<double>(recorded(before)) : 0.0,
            crushing.crushing_factor,
            crushing.previous_crushing_factor,
            crushing.convergence_beta,
            crushing.last_adjusted_beta,
            depths.crushing_depth,
            depths.crushing_depth_previous,
            depths.crushing_chord_low};
}

// Two numbers of pass records that no later pass can tell apart: within kPassRepeatTolerance of
// the larger (of 1 for the zones, in mm). A run held at one zone set while its crushing factor
// stays lowered creeps towards it by about a third each pass and never settles; closer than this
// it makes no progress that could ever change its end.
constexpr double kPassRepeatTolerance = 1e-7;

bool same_number(double a, double b, double floor = 0.0)
{
    if (a == b) return true;
    return std::fabs(a - b) <= kPassRepeatTolerance * std::max({std::fabs(a), std::fabs(b), floor});
}

bool same_table(const Table3<double>& a, const Table3<double>& b)
{
    if (a.size() != b.size()) return false;
    if (a.empty()) return true;
    for (std::size_t d = 0; d < 3; ++d) {
        if (a.lbound(d) != b.lbound(d) || a.ubound(d) != b.ubound(d)) return false;
    }
    for (long i = a.lbound(0); i <= a.ubound(0); ++i) {
        for (long j = a.lbound(1); j <= a.ubound(1); ++j) {
            for (long k = a.lbound(2); k <= a.ubound(2); ++k) {
                if (!same_number(a(i, j, k), b(i, j, k), 1.0)) return false;
            }
        }
    }
    return true;
}

// Equal to within kPassRepeatTolerance, so that the passes after both are the same passes.
bool same_pass_state(const CrushingPassRecord& a, const CrushingPassRecord& b)
{
    return same_number(a.load_factor, b.load_factor) &&
           same_number(a.previous_load_factor, b.previous_load_factor) &&
           same_number(a.recorded_before, b.recorded_before) &&
           same_number(a.crushing_factor, b.crushing_factor) &&
           same_number(a.previous_crushing_factor, b.previous_crushing_factor) &&
           a.convergence_beta == b.convergence_beta &&
           a.last_adjusted_beta == b.last_adjusted_beta &&
           same_table(a.crushing_depth, b.crushing_depth) &&
           same_table(a.crushing_depth_previous, b.crushing_depth_previous) &&
           same_table(a.crushing_chord_low, b.crushing_chord_low);
}

// The bounds of a case, solved once per rigid programme: the lowest case's replay at the end of
// a run asks again for what its own run's end solved.
class CrushingBoundCache {
public:
    CrushingBound outer(const std::shared_ptr<const CrushingBoundProgramme>& p, long c)
    {
        return look_up(p, c, false, false);
    }
    CrushingBound inner(const std::shared_ptr<const CrushingBoundProgramme>& p, long c)
    {
        return look_up(p, c, true, true);
    }
    // The outer bound, with whether the dead load alone stands within it.
    CrushingBound outer_with_dead_load(const std::shared_ptr<const CrushingBoundProgramme>& p,
                                       long c)
    {
        return look_up(p, c, false, true);
    }

private:
    CrushingBound look_up(const std::shared_ptr<const CrushingBoundProgramme>& p, long c,
                          bool inner, bool dead_load = false)
    {
        for (const Entry& e : entries_) {
            if (e.programme == p && e.load_case == c && e.inner == inner &&
                e.dead_load == dead_load)
                return e.bound;
        }
        const CrushingBracket b = crushing_bracket(*p, c, inner, !inner, dead_load);
        entries_.push_back({p, c, inner, dead_load, inner ? b.inner : b.outer});
        return entries_.back().bound;
    }

    struct Entry {
        std::shared_ptr<const CrushingBoundProgramme> programme;  // kept, so never another's
        long load_case = 0;
        bool inner = false;
        bool dead_load = false;
        CrushingBound bound;
    };
    std::vector<Entry> entries_;
};

}  // namespace

// A crushed factor of the passes may lie above what the crushing model lets the bridge carry
// (its zones sized from forces the passes' own programmes mis-stated): above the outer bound of
// solvers/crushing_bound.h no bridge of that strength carries it. Such a factor gives way to the
// optimum of chords inside every joint's bound, whose equilibrium is admissible, or to none when
// that has none. Where the outer bound cannot be solved the factor is checked from inside only:
// it stands at or below the inner optimum, gives way to a lower one, and without one the case
// has no factor (the history keeps the passes' value).
CrushingCap cap_by_crushing_bound(double lf, const CrushingBound& outer_bound,
                                  const std::function<CrushingBound()>& inner_bound)
{
    CrushingCap cap;
    cap.taken = lf;
    CrushingBound outer = outer_bound;
    const bool bounded = outer.kind == CrushingBound::Kind::factor;
    if (outer.kind == CrushingBound::Kind::locked) return cap;
    if (bounded && lf <= outer.factor * (1 + kCrushingBoundSlack)) return cap;
    const CrushingBound inner = inner_bound();
    // Every equilibrium of the inner programme is one of the outer's: an outer answer that the
    // dead load falls, beside an inner equilibrium of it, is a solve gone wrong and checks
    // nothing.
    if (outer.kind == CrushingBound::Kind::unstable && inner.has_factor())
        outer.kind = CrushingBound::Kind::failed;
    const bool unchecked = outer.kind == CrushingBound::Kind::failed;
    // An inner optimum above the outer one is a solve gone wrong, never a factor.
    const bool inside = !bounded || inner.factor <= outer.factor * (1 + kCrushingBoundSlack);
    const bool admissible = inner.has_factor() && inner.factor > 0.0 && inside;
    const bool kept = admissible && inner.factor < lf;
    // Unchecked from outside, a factor at or below an admissible equilibrium's is safe.
    const bool below_inner = unchecked && admissible && !kept;
    std::string line = "Load factor " + history_number_text(round_to_decimals(lf, 2));
    if (unchecked)
        line += " not checked against the crushing limit (its programme could not be solved)";
    else
        line += " above the crushing limit";
    if (bounded) line += " " + history_number_text(round_to_decimals(outer.factor, 2));
    if (kept) {
        line += ": load factor " + history_number_text(round_to_decimals(inner.factor, 2)) +
                " taken, within every joint's crushing limit";
    } else if (below_inner) {
        line += ": at or below load factor " +
                history_number_text(round_to_decimals(inner.factor, 2)) +
                ", within every joint's crushing limit";
    } else {
        line += ": no load factor within every joint's crushing limit";
    }
    cap.line = line;
    if (below_inner) return cap;
    cap.changed = true;
    cap.taken = kept ? inner.factor : kNoSolutionLoadFactor;
    if (!kept) cap.reason = unchecked ? kUncheckedCrushingLine : kAboveCrushingLimitLine;
    return cap;
}

namespace {

// A case whose factor the crushing bound replaced: the factor taken, and the case's reason when
// that is none.
struct BoundedCase {
    long load_case = 0;
    double taken = 0.0;
    std::string_view reason;
};

// Caps the current case's factor by the crushing bound; `say` writes the history's line.
// Without a rigid programme the factor stands.
void keep_within_crushing_bound(AnalysisSession& session, EnginePollingWindow& window, bool say,
                                CrushingBoundCache& bounds, std::vector<BoundedCase>& bounded)
{
    const double lf = session.analysis_result.load_factor;
    if (!session.rigid_programme || lf == kNoSolutionLoadFactor || !(lf > 0.0)) return;
    const long c = static_cast<long>(session.current_load_case);
    const CrushingCap cap =
        cap_by_crushing_bound(lf, bounds.outer(session.rigid_programme, c),
                              [&] { return bounds.inner(session.rigid_programme, c); });
    if (say && !cap.line.empty()) {
        window.add_history_line(cap.line);
        window.show_history();
    }
    if (!cap.changed) return;
    const double taken = cap.taken;
    session.analysis_result.load_factor = taken;
    bounded.push_back({c, taken, cap.reason});
    LoadCaseResults& results = session.load_case_results;
    if (results.load_factors_by_case.contains(c)) results.load_factors_by_case(c) = taken;
    if (!cap.reason.empty() && results.solver_messages_by_case.contains(c))
        results.solver_messages_by_case(c) = std::string(cap.reason);
}

// A run that settled on a pass repeating the one before while a zone of that pass is shallower
// than its force needs (a fixed point held there by a lowered crushing factor) solved no
// crushed bridge: its factor may lie above or far below the crushing model's. The case takes
// the inner optimum of solvers/crushing_bound.h, an equilibrium within every joint's crushing
// limit, or no factor without one. `say` writes the history's line.
void take_inner_bound(AnalysisSession& session, EnginePollingWindow& window, bool say,
                      CrushingBoundCache& bounds, std::vector<BoundedCase>& bounded)
{
    const double lf = session.analysis_result.load_factor;
    if (lf == kNoSolutionLoadFactor || !(lf > 0.0)) return;
    const long c = static_cast<long>(session.current_load_case);
    CrushingBound inner;
    if (session.rigid_programme) inner = bounds.inner(session.rigid_programme, c);
    const bool admissible = inner.has_factor() && inner.factor > 0.0;
    if (say) {
        std::string line = "Load factor " + history_number_text(round_to_decimals(lf, 2)) +
                           " of zones shallower than their forces need";
        line += admissible ? ": load factor " +
                                 history_number_text(round_to_decimals(inner.factor, 2)) +
                                 " taken, within every joint's crushing limit"
                           : ": no load factor within every joint's crushing limit";
        window.add_history_line(line);
        window.show_history();
    }
    const double taken = admissible ? inner.factor : kNoSolutionLoadFactor;
    const std::string_view reason = admissible ? std::string_view{} : kAboveCrushingLimitLine;
    session.analysis_result.load_factor = taken;
    bounded.push_back({c, taken, reason});
    LoadCaseResults& results = session.load_case_results;
    if (results.load_factors_by_case.contains(c)) results.load_factors_by_case(c) = taken;
    if (!reason.empty() && results.solver_messages_by_case.contains(c))
        results.solver_messages_by_case(c) = std::string(reason);
}

// Passes that end without a factor may have crushed a bridge that falls under its own weight:
// where the dead load alone has no equilibrium within the outer bound of every joint's crushing
// limit (solvers/crushing_bound.h), none within the limits has one either. True when the
// outer bound proves that, said in the history.
bool dead_load_falls_within_crushing_bound(AnalysisSession& session, EnginePollingWindow& window,
                                           CrushingBoundCache& bounds)
{
    if (!session.rigid_programme) return false;
    const long c = static_cast<long>(session.current_load_case);
    // The last pass may have found the fall itself.
    const LoadCaseResults& results = session.load_case_results;
    if (results.solver_messages_by_case.contains(c) &&
        (results.solver_messages_by_case(c) == kUnstableMessage ||
         results.solver_messages_by_case(c) == kSimplexUnboundedText))
        return false;
    const CrushingBound outer = bounds.outer_with_dead_load(session.rigid_programme, c);
    if (outer.kind != CrushingBound::Kind::unstable) return false;
    // An equilibrium of the chords inside the tangents refutes them.
    if (bounds.inner(session.rigid_programme, c).has_factor()) return false;
    window.add_history_line(
        "No equilibrium of the dead load alone within every joint's crushing limit");
    window.show_history();
    return true;
}

bool ask_gross_continue(const HostServices& hosts)
{
    if (hosts.messages == nullptr) return false;
    return hosts.messages->show_message(std::string(kGrossContinueQuestion), MessageIcon::question,
                                        MessageButtons::yes_no,
                                        std::string(kGrossContinueTitle)) == MessageAnswer::yes;
}

// The table road's run from pass to pass: which case is crushed, what the passes of that case
// have shown so far, and the copies of the session the further crushing runs start from.
class TablePassRun {
public:
    TablePassRun(AnalysisSession& session, const HostServices& hosts, AnalysisDriver& driver,
                 EnginePollingWindow& window)
        : session_(session),
          hosts_(hosts),
          driver_(driver),
          window_(window),
          iterative_(finite_strength(session)),
          gross_(session.gross_displacement_state.gross_displacement_option == 1.0),
          further_(crushes_further_cases(session))
    {
    }

    // The menus of a running analysis; the first pass's session kept for the further runs.
    void begin();
    // One pass: assembled, solved and post-processed. True when it was aborted.
    bool solve_pass();
    // After a pass that was not aborted: whether another pass of this run follows.
    bool after_pass();
    // The end of a crushing run (also after an abort). True when another case's run follows.
    bool end_crushing_run(bool aborted);
    // The gross-displacement question, once the automatic passes have ended.
    bool gross_continues() const
    {
        return gross_ && displaced_geometry_ready(session_) && ask_gross_continue(hosts_);
    }
    bool iterative() const { return iterative_; }
    // The report and the menu states of the end of an analysis.
    TableRoadRun finish();

private:
    // What a crushing run's end makes of its case.
    struct CaseOutcome {
        long this_case = 0;
        bool settled = false;       // on a factor
        bool never_solved = false;  // no first-pass factor, and none from its own passes
        std::string result_line;
    };

    // What a pass's state repeats: nothing, the pass before it with its zones holding its
    // forces (settled), or another state of the run (the passes go round).
    enum class PassRepeat { none, settled, earlier };

    bool decide_crushing_pass();
    PassRepeat repeats_earlier_pass();
    void end_runaway_passes();
    CaseOutcome case_outcome(bool aborted, const std::string& status) const;
    void start_next_case(long next, const std::string& result_line);
    void replay_lowest_case(const std::string& result_line, std::string& status,
                            std::vector<std::string>& summary);
    void restore_results(long this_case, bool aborted);
    void mark_unstable_cases();
    std::string mark_undecided_case(long c, const std::string& status);
    void write_summary(std::vector<std::string> summary, const std::string& status);
    // `from` with the results of the cases solved so far and the abort flag of the session.
    void restart_from(AnalysisSession from, long load_case);

    AnalysisSession& session_;
    const HostServices& hosts_;
    AnalysisDriver& driver_;
    EnginePollingWindow& window_;
    const bool iterative_;
    const bool gross_;
    const bool further_;

    TableRoadRun run_;
    // The further crushing runs: the session as the first pass found it, the one before the
    // pass in hand, and the one before the last pass of the lowest settled case so far.
    std::optional<AnalysisSession> fresh_;
    std::optional<AnalysisSession> before_pass_;
    std::optional<AnalysisSession> before_lowest_;
    std::vector<double> first_factors_;
    std::vector<bool> crushed_;
    long lowest_case_ = 0;
    double lowest_factor_ = 0.0;
    bool lowest_settled_at_repeat_ = false;  // its passes settled on a pass repeating the last
    bool lowest_settled_short_ = false;      // ... with a zone shallower than its force needs
    double last_factor_ = 0.0;  // of the pass in hand, before an unsettled end clears it
    int run_passes_ = 0;         // passes of the case in hand
    int further_runs_ = 0;       // runs begun after the first case's
    bool replayed_ = false;      // the lowest case's last pass was solved again at the end
    std::vector<CrushingPassRecord> run_records_;  // of the passes of the case in hand
    bool run_repeated_ = false;  // the case in hand's passes came back to an earlier state
    // The case in hand's passes settled on a repeated pass with a zone too shallow for its force.
    bool run_settled_short_ = false;
    // Cases whose passes' factor the crushing bound replaced, or whose passes ran away.
    std::vector<BoundedCase> bounded_;
    CrushingBoundCache bounds_;
};

void TablePassRun::begin()
{
    window_.apply_menu_state(MenuState::analysis_running);
    session_.lone_crushing_case = 0;
    if (further_) fresh_ = copy_without_tableau(session_);
}

bool TablePassRun::solve_pass()
{
    if (further_) before_pass_ = copy_without_tableau(session_);
    driver_.start_analysis();
    driver_.run_lp_solver();
    if (session_.abort_requested == 1) return true;
    driver_.post_process_solution();
    return session_.abort_requested == 1;
}

bool TablePassRun::after_pass()
{
    ++run_.passes;
    ++run_passes_;
    const CrushingIterationSettings& crushing = session_.crushing_iteration_settings;
    if (!iterative_) {
        return run_.passes < crushing.max_crushing_iterations && gross_ &&
               displaced_geometry_ready(session_);
    }
    window_.add_history_line(iteration_history_line(
        crushing.analysis_count, session_.analysis_result.load_factor, crushing.crushing_strength,
        crushing.previous_crushing_factor, crushing.convergence_beta));
    // A least-force choice that ran out of its budget leaves the zones to the solver's own
    // equilibrium: the passes go on, and the history says so.
    if (const LeastForceCut cut = take_least_force_cut(); cut.iterations > 0) {
        window_.add_history_line(
            "Least-force choice stopped " +
            (cut.looped ? "going round a loop of pivots after " + std::to_string(cut.iterations)
                        : "at its budget of " + std::to_string(cut.budget)) +
            " simplex iterations: the zones drawn from the solver's own equilibrium");
    }
    window_.show_history();
    last_factor_ = session_.analysis_result.load_factor;
    const bool next_pass = decide_crushing_pass();
    if (further_ && first_factors_.empty()) {
        first_factors_ = first_pass_factors(session_);
        crushed_.assign(first_factors_.size(), false);
    }
    return next_pass;
}

// The crushing iteration's continuation rule, ended early as at the iteration limit by a pass
// that leaves the run where an earlier pass of the case left it.
bool TablePassRun::decide_crushing_pass()
{
    const CrushingIterationSettings& crushing = session_.crushing_iteration_settings;
    if (crushing.crushing_factor < kLeastCrushingFactor) {
        end_runaway_passes();
        return false;
    }
    CrushingPassState state;
    state.load_factor = session_.analysis_result.load_factor;
    state.previous_load_factor = session_.analysis_result.previous_load_factor;
    state.analysis_count = crushing.analysis_count;
    state.pass_count = run_passes_;
    state.max_crushing_iterations = crushing.max_crushing_iterations;
    state.convergence_tolerance_percent = crushing.convergence_tolerance_percent;
    state.crushing_factor = crushing.crushing_factor;
    state.previous_crushing_factor = crushing.previous_crushing_factor;
    state.depth_mismatch = crushing.depth_mismatch;
    CrushingContinuation decision = decide_next_crushing_pass(state);
    const PassRepeat repeat = decision.next_pass ? repeats_earlier_pass() : PassRepeat::none;
    if (repeat == PassRepeat::settled) {
        // Every later pass would be this one: the run has converged on its factor.
        session_.crushing_iteration_settings.settled_at_repeat = true;
        decision = CrushingContinuation{};
    } else if (repeat == PassRepeat::earlier) {
        state.max_crushing_iterations = state.pass_count;
        decision = decide_next_crushing_pass(state);
    }
    if (decision.clear_load_factor) session_.analysis_result.load_factor = 0.0;
    return decision.next_pass;
}

// Passes whose crushing factor left every physical scale: the case has no factor, and says why.
void TablePassRun::end_runaway_passes()
{
    const CrushingIterationSettings& crushing = session_.crushing_iteration_settings;
    window_.add_history_line(
        crushing_runaway_line(crushing.analysis_count, crushing.crushing_factor));
    window_.show_history();
    session_.analysis_result.load_factor = kNoSolutionLoadFactor;
    const long c = static_cast<long>(session_.current_load_case);
    LoadCaseResults& results = session_.load_case_results;
    if (results.load_factors_by_case.contains(c))
        results.load_factors_by_case(c) = kNoSolutionLoadFactor;
    if (results.solver_messages_by_case.contains(c))
        results.solver_messages_by_case(c) = std::string(kCrushingRunawayLine);
    bounded_.push_back({c, kNoSolutionLoadFactor, kCrushingRunawayLine});
}

// A pass that leaves the run where the pass before it left it is a fixed point: every later
// pass would repeat it. Where its zones hold its forces (the settling test's depth tolerance) its
// factor is the run's converged one, as safe as any settled pass's. A pass that comes back to an
// earlier pass's state, or repeats the one before with zones too shallow for its forces, makes
// no progress: the history says so. Otherwise the pass's record is kept for the passes after it.
TablePassRun::PassRepeat TablePassRun::repeats_earlier_pass()
{
    CrushingPassRecord record = crushing_pass_record(session_);
    const auto earlier =
        std::find_if(run_records_.begin(), run_records_.end(),
                     [&record](const CrushingPassRecord& r) { return same_pass_state(r, record); });
    if (earlier == run_records_.end()) {
        run_records_.push_back(std::move(record));
        return PassRepeat::none;
    }
    const CrushingIterationSettings& crushing = session_.crushing_iteration_settings;
    const double lf = session_.analysis_result.load_factor;
    const bool previous = earlier + 1 == run_records_.end() &&
                          earlier->analysis_count + 1 == record.analysis_count;
    // Its zones hold its forces to the settling test's depth tolerance.
    const bool holds = crushing.depth_mismatch <= crushing.convergence_tolerance_percent / 100.0;
    if (previous && lf != kNoSolutionLoadFactor && lf > 0.0) {
        run_settled_short_ = !holds;
        window_.add_history_line(settled_pass_line(record.analysis_count));
        window_.show_history();
        return PassRepeat::settled;
    }
    window_.add_history_line(repeated_pass_line(record.analysis_count, earlier->analysis_count));
    window_.show_history();
    run_repeated_ = true;
    return PassRepeat::earlier;
}

bool TablePassRun::end_crushing_run(bool aborted)
{
    if (!aborted && run_settled_short_)
        take_inner_bound(session_, window_, true, bounds_, bounded_);
    if (!aborted) keep_within_crushing_bound(session_, window_, true, bounds_, bounded_);
    std::string status;
    std::vector<std::string> summary = crushing_summary_lines(session_, run_passes_, &status);
    // Ended without a factor before any case settled: the bridge may fall under its own weight.
    const bool no_factor =
        !status.empty() || session_.analysis_result.load_factor == kNoSolutionLoadFactor;
    if (!aborted && no_factor && lowest_case_ == 0 &&
        dead_load_falls_within_crushing_bound(session_, window_, bounds_)) {
        session_.analysis_result.load_factor = kNoSolutionLoadFactor;
        summary = crushing_summary_lines(session_, run_passes_, nullptr);
        status = kUnstableMessage;
        restore_results(static_cast<long>(session_.current_load_case), aborted);
        mark_unstable_cases();
        write_summary(std::move(summary), status);
        return false;
    }
    const CaseOutcome outcome = case_outcome(aborted, status);
    if (outcome.settled || outcome.never_solved) {
        crushed_[static_cast<std::size_t>(outcome.this_case)] = true;
        const double lf = session_.analysis_result.load_factor;
        if (outcome.settled && (lowest_case_ == 0 || lf < lowest_factor_)) {
            lowest_case_ = outcome.this_case;
            lowest_factor_ = lf;
            lowest_settled_at_repeat_ = session_.crushing_iteration_settings.settled_at_repeat;
            lowest_settled_short_ = run_settled_short_;
            before_lowest_ = std::move(before_pass_);
        }
        const long next = next_case_to_crush(first_factors_, crushed_);
        if (next != 0) {
            start_next_case(next, outcome.result_line);
            return true;
        }
        if (lowest_case_ != outcome.this_case && before_lowest_) {
            replay_lowest_case(outcome.result_line, status, summary);
        }
    }
    restore_results(outcome.this_case, aborted);
    if (!aborted && !status.empty())
        status = mark_undecided_case(static_cast<long>(session_.current_load_case), status);
    write_summary(std::move(summary), status);
    return false;
}

TablePassRun::CaseOutcome TablePassRun::case_outcome(bool aborted, const std::string& status) const
{
    CaseOutcome o;
    const double lf = session_.analysis_result.load_factor;
    o.this_case = static_cast<long>(session_.current_load_case);
    const bool counted = further_ && !aborted && o.this_case >= 1 &&
                         static_cast<std::size_t>(o.this_case) < crushed_.size();
    // Settled on a factor. A case without one is critical before any factor, also one whose
    // passes ran to the limit unsettled above the lowest settled factor: crushing may yet bring
    // it below every other.
    o.settled = counted && status.empty() && lf != kNoSolutionLoadFactor;
    // A further case without a first-pass factor whose own passes found none either (locked on
    // every pass): no factor, its own reason kept, and not critical.
    o.never_solved = counted && lowest_case_ != 0 && !o.settled &&
                     first_factors_[static_cast<std::size_t>(o.this_case)] == kCrushedLast &&
                     (lf == kNoSolutionLoadFactor || last_factor_ == kNoSolutionLoadFactor);
    o.result_line = converged_solution_line(run_passes_);
    if (o.never_solved) o.result_line = std::string(kSummaryNoSolutionLine);
    return o;
}

void TablePassRun::restart_from(AnalysisSession from, long load_case)
{
    LoadCaseResults results = std::move(session_.load_case_results);
    const std::int16_t abort = session_.abort_requested;
    session_ = std::move(from);
    session_.load_case_results = std::move(results);
    session_.abort_requested = abort;
    session_.lone_crushing_case = static_cast<std::int16_t>(load_case);
    session_.current_load_case = static_cast<double>(load_case);
}

// This case's result, then the next case's passes from the first pass's session; the results
// of the cases solved so far and an abort stay.
void TablePassRun::start_next_case(long next, const std::string& result_line)
{
    window_.add_history_line(" ");
    window_.add_history_line(result_line);
    window_.add_history_line(" ");
    window_.add_history_line("Crushing calculations for loadcase " +
                             history_number_text(static_cast<double>(next)));
    window_.show_history();
    restart_from(*fresh_, next);
    run_passes_ = 0;
    run_records_.clear();
    run_repeated_ = false;
    run_settled_short_ = false;
    ++further_runs_;
}

// This case's result; then the lowest case's last pass solved again, so that the drawing, the
// report and the kept solution are its own.
void TablePassRun::replay_lowest_case(const std::string& result_line, std::string& status,
                                      std::vector<std::string>& summary)
{
    window_.add_history_line(" ");
    window_.add_history_line(result_line);
    restart_from(std::move(*before_lowest_), lowest_case_);
    driver_.start_analysis();
    driver_.run_lp_solver();
    if (session_.abort_requested != 1) driver_.post_process_solution();
    if (session_.abort_requested == 1) abort_table_pass(hosts_, window_);
    if (session_.abort_requested != 1 && lowest_settled_short_)
        take_inner_bound(session_, window_, false, bounds_, bounded_);
    if (session_.abort_requested != 1)
        keep_within_crushing_bound(session_, window_, false, bounds_, bounded_);
    // The replayed pass leaves the state it left before, the settling included.
    session_.crushing_iteration_settings.settled_at_repeat = lowest_settled_at_repeat_;
    status.clear();
    summary = crushing_summary_lines(session_, run_passes_, &status);
    replayed_ = session_.abort_requested != 1;
}

// The cases' results as the runs decided them: a later solve (the replay of the lowest case)
// reads every case's factor again.
void TablePassRun::restore_results(long this_case, bool aborted)
{
    LoadCaseResults& results = session_.load_case_results;
    const auto recorded = [&results](long c) {
        return results.load_factors_by_case.contains(c) &&
               results.solver_messages_by_case.contains(c);
    };
    for (const BoundedCase& b : bounded_) {
        if (!recorded(b.load_case)) continue;
        results.load_factors_by_case(b.load_case) = b.taken;
        if (!b.reason.empty()) results.solver_messages_by_case(b.load_case) = std::string(b.reason);
    }
    // Ended at a case without a factor before every case was crushed: the others keep only
    // their first pass's factor, which their crushing would lower. None is shown.
    if (!further_ || aborted || crushed_.empty()) return;
    for (long c = 1; c < static_cast<long>(crushed_.size()); ++c) {
        if (crushed_[static_cast<std::size_t>(c)] || c == this_case || !recorded(c) ||
            results.load_factors_by_case(c) == kNoSolutionLoadFactor ||
            results.solver_messages_by_case(c) == kNoLoadMessage)
            continue;
        results.load_factors_by_case(c) = kNoSolutionLoadFactor;
        results.solver_messages_by_case(c) = std::string(kNotCrushedLine);
    }
}

// A bridge that falls under its own weight has no factor in any case that has a live load.
void TablePassRun::mark_unstable_cases()
{
    LoadCaseResults& results = session_.load_case_results;
    for (long c = 1; c <= session_.analysis_load_cases.load_case_count; ++c) {
        if (!results.load_factors_by_case.contains(c) ||
            !results.solver_messages_by_case.contains(c))
            continue;
        std::string& message = results.solver_messages_by_case(c);
        if (message == kNoLoadMessage || message == no_live_load_text(c)) continue;
        results.load_factors_by_case(c) = kNoSolutionLoadFactor;
        message = kUnstableMessage;
    }
}

// Whether `reason` is the passes' own word that they ended without deciding a case's factor.
bool passes_gave_up(std::string_view reason)
{
    return reason == kNoConvergedSolutionLine || reason == kRepeatedNoConvergedLine ||
           reason == kAboveCrushingLimitLine || reason == kUncheckedCrushingLine ||
           reason == kCrushingRunawayLine;
}

// The run ended on case c without a converged factor (`status` the summary's): its passes ran
// to the limit or came round, or their factor could be neither checked nor replaced, or their
// zones ran away. Its factor, which crushing may bring below every other case's, is not
// decided: the case has none, and its reason with that note is the status text returned. A
// case that the last pass found locked or falling, or whose solve gave up (its reason already
// says so), keeps its reason and `status`.
std::string TablePassRun::mark_undecided_case(long c, const std::string& status)
{
    LoadCaseResults& results = session_.load_case_results;
    if (!results.load_factors_by_case.contains(c) || !results.solver_messages_by_case.contains(c))
        return status;
    std::string& message = results.solver_messages_by_case(c);
    // A last pass with a factor left only its solver's word on the case, no reason.
    if (last_factor_ != kNoSolutionLoadFactor && !passes_gave_up(message)) {
        message = run_repeated_ && !replayed_ ? kRepeatedNoConvergedLine : kNoConvergedSolutionLine;
    }
    if (!passes_gave_up(message)) return status;
    message = undecided_text(message);
    results.load_factors_by_case(c) = kNoSolutionLoadFactor;
    return message;
}

void TablePassRun::write_summary(std::vector<std::string> summary, const std::string& status)
{
    // Passes that came back to an earlier state stopped before the limit.
    if (run_repeated_ && !replayed_) {
        std::replace(summary.begin(), summary.end(), std::string(kNoConvergedSolutionLine),
                     std::string(kRepeatedNoConvergedLine));
    }
    // After a replay the lowest case's result line stands above already.
    if (replayed_ && summary.size() >= 2) summary.erase(summary.begin(), summary.begin() + 2);
    // The note that one case alone was crushed is untrue once another case's run came.
    if (further_runs_ > 0) drop_single_case_note(summary);
    for (const std::string& line : summary) window_.add_history_line(line);
    if (!status.empty()) show_status(hosts_, status);
    window_.complete_history();
}

TableRoadRun TablePassRun::finish()
{
    session_.lone_crushing_case = 0;
    window_.write_rtf_report();
    window_.apply_menu_state(MenuState::model_loaded);
    run_.aborted = session_.abort_requested == 1;
    if (run_.aborted) {
        enable_analyse(window_, true);
    } else {
        window_.apply_menu_state(MenuState::results_present);
        enable_analyse(window_, false);
    }
    if (iterative_) window_.set_control_enabled(MainFrmControl::IterativeReport, true);
    window_.set_default_pointers();
    return run_;
}

}  // namespace

TableRoadRun run_table_road_analysis(AnalysisSession& session, const HostServices& hosts,
                                     AnalysisDriver& driver, EnginePollingWindow& window)
{
    TablePassRun passes(session, hosts, driver, window);
    passes.begin();
    for (;;) {
        const bool aborted = passes.solve_pass();
        if (aborted) abort_table_pass(hosts, window);
        if (!aborted && passes.after_pass()) continue;
        // End of the passes, also after an abort.
        if (passes.iterative()) {
            if (passes.end_crushing_run(aborted)) continue;
            break;
        }
        if (passes.gross_continues()) continue;
        break;
    }
    return passes.finish();
}

}  // namespace tavo
