// Close, solve start and load factor of the engine road.
#include "solvers/engine_driver.h"

#include <cmath>
#include <string>

#include "analysis/model_live_loads.h"
#include "analysis/table_bounds.h"
#include "platform/errors.h"
#include "platform/number_text.h"
#include "platform/vb_math.h"
#include "project/project_format.h"
#include "solvers/undecided_case.h"

namespace tavo {

namespace {

void show_missing_engine_library(const HostServices& hosts)
{
    if (hosts.messages == nullptr) return;
    hosts.messages->show_message(std::string(kMissingEngineLibraryText), MessageIcon::exclamation,
                                 MessageButtons::ok, std::string(kEngineMessageTitle));
}

void show_status(const HostServices& hosts, const std::string& text)
{
    if (hosts.status != nullptr) hosts.status->set_status_text(text);
}

}  // namespace

std::int32_t close_engine_bridge(AnalysisSession& session, const HostServices& hosts,
                                 EngineLibrary& engine, EngineExitHost& exit_host)
{
    EngineTransferState& state = session.engine_transfer_state;
    std::int32_t answer = 0;
    try {
        answer = engine.TAVO_close_bridge();
    } catch (const TavoError& e) {
        if (e.kind() != ErrorKind::file) throw;
        state.engine_unavailable = true;
        show_missing_engine_library(hosts);
        if (exit_host.project_dirty()) {
            const std::int16_t save = exit_host.prompt_to_save();
            if (save != kSavePromptYes && save != kSavePromptNo) return 0;
        }
        exit_host.change_directory(session.run_folders.start_up_directory);
        exit_host.note_down_temp_dir();
        exit_host.end_program();
        return 0;
    }
    state.engine_block_count = 0;
    state.engine_contact_count = 0;
    state.engine_bar_element_count = 0;
    for (long c = 1; c <= bounds::kLoadCase; ++c) state.engine_load_counts(c) = 0;
    return answer;
}

bool start_engine_solve(AnalysisSession& session, const HostServices& hosts,
                        EngineLibrary& engine, EngineTimerHost& timer)
{
    EngineTransferState& state = session.engine_transfer_state;
    if (state.engine_unavailable || !engine.available()) {
        state.engine_unavailable = true;
        show_missing_engine_library(hosts);
        return false;
    }
    timer.set_mouse_pointers(kHourglassPointer);
    state.engine_progress = 1;
    state.engine_iteration_limit_hit = 0;
    engine.TAVO_solve();
    timer.set_poll_interval(kEnginePollInterval);
    return true;
}

std::string engine_load_factor_status(double f)
{
    // Two decimals, halves up; a factor too large to scale by 100 is shown as it is.
    double shown = vb_int(f * 100.0 + 0.5) / 100.0;
    if (!std::isfinite(shown)) shown = f;
    return std::string(kFailureLoadFactorPrefix) + file_number_text(shown);
}

std::string engine_no_solution_text(const AnalysisSession& session, EngineLibrary& engine,
                                    long load_case, double factor)
{
    if (!live_load_reaches_bridge(session, load_case)) return no_live_load_text(load_case);
    // A negative factor: equilibrium only with the live load pulling upwards.
    if (std::isfinite(factor) && factor < 0.0) return std::string(kEngineUnstableText);
    switch (engine.TAVO_get_case_state(static_cast<std::int32_t>(load_case))) {
        case TAVO_CASE_UNSTABLE:
            return std::string(kEngineUnstableText);
        case TAVO_CASE_LOCKED:
            return std::string(kEngineLockedText);
        case TAVO_CASE_NO_LIVE_LOAD:
            return no_live_load_text(load_case);
        default:
            // The engine gave up on the case: its factor is not known.
            return undecided_text(kEngineGaveUpText);
    }
}

void show_engine_load_factor(AnalysisSession& session, const HostServices& hosts,
                             EngineLibrary& engine, double& load_case)
{
    const double f = engine.TAVO_get_load_factor(to_int32(load_case));
    // The case's message, which the report prints for a case without a solution; an earlier
    // analysis's text never stays behind.
    Table1<std::string>& messages = session.load_case_results.solver_messages_by_case;
    const bool has_message = !messages.empty() && messages.contains(load_case);
    // A non-finite factor would flow into the report and the case table, and a negative one
    // is no load factor (equilibrium only with the live load pulling upwards: the structure is
    // unstable under its own weight): treat both as none.
    if (f == TAVO_NO_SOLUTION || !std::isfinite(f) || f < 0.0) {
        session.analysis_result.load_factor = kNoSolutionLoadFactor;
        const std::string text = engine_no_solution_text(session, engine, to_int32(load_case), f);
        if (has_message) messages(load_case) = text;
        show_status(hosts, text);
        return;
    }
    if (has_message) messages(load_case).clear();
    show_status(hosts, engine_load_factor_status(f));
    session.analysis_result.load_factor = f;
}

}  // namespace tavo
