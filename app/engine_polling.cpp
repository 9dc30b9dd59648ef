#include "app/engine_polling.h"

#include <limits>

#include "analysis/run_analysis_step.h"
#include "platform/errors.h"

namespace tavo {

namespace {

void show_status(const HostServices& hosts, std::string_view text)
{
    if (hosts.status != nullptr) hosts.status->set_status_text(std::string(text));
}

void enable_analyse(EnginePollingWindow& window, bool enabled)
{
    window.set_control_enabled(MainFrmControl::AnalysisGo, enabled);
    window.set_control_enabled(MainFrmControl::toolbar_Analyse, enabled);
}

void abort_analysis(const HostServices& hosts, EngineLibrary& engine, EnginePollingWindow& window)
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
    window.set_default_pointers();
    // abort_requested stays 1: the next Analyse rebuilds the model first.
}

void finish_analysis(AnalysisSession& session, const HostServices& hosts, EngineLibrary& engine,
                     EnginePollingWindow& window, std::int32_t finished_case)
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
    std::int16_t mode = kModeReadSolution;
    window.run_analysis_step(mode);

    window.apply_menu_state(MenuState::model_loaded);
    window.apply_menu_state(MenuState::results_present);
    enable_analyse(window, false);
    window.set_default_pointers();
}

}  // namespace

std::string solving_status(std::int32_t load_case)
{
    return "Solving (load case " + std::to_string(load_case) + ")...";
}

EnginePollResult engine_poll_tick(AnalysisSession& session, const HostServices& hosts,
                                  EngineLibrary& engine, EnginePollingWindow& window)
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
        if (session.abort_requested != 1) return EnginePollResult::running;
        abort_analysis(hosts, engine, window);
        return EnginePollResult::aborted;
    }
    finish_analysis(session, hosts, engine, window, finished_case);
    return EnginePollResult::finished;
}

}  // namespace tavo
