// The main window's Analyse command: the command guarded against re-entry and a raised step,
// the table road's passes or the engine road's hand-over, the engine's polling timer Timer1
// and the iteration history window the passes write into.
#include <QTimer>
#include <exception>

#include "analysis/run_analysis_step.h"
#include "app/main_frm.h"
#include "app/startup_routines.h"
#include "solvers/engine_driver.h"
#include "solvers/iteration_history.h"

namespace tavo {

void MainFrm::AnalysisGo_Click()
{
    // A solve still polled, or a command whose passes (or engine hand-over) let this click
    // through while they let events run, is not started again (the command is disabled
    // meanwhile, but the shortcut and a queued click can still arrive).
    if (Timer1_->isActive() || analysis_command_running_) return;
    analysis_command_running_ = true;
    try {
        analyse_command();
    } catch (const std::exception& e) {
        // A step that raised (the gross-displacement history file that cannot be appended to,
        // say) must not unwind through the event loop.
        recover_from_failed_analysis(e);
    }
    analysis_command_running_ = false;
    run_pending_exit();
}

void MainFrm::analyse_command()
{
    const bool engine_road = session_.solver_code >= kSolverEngine;
    if (session_.model_invalid) {
        // The last build failed: read the working copy again, which shows the reason again
        // (or builds the model, should the cause have gone).
        std::int16_t mode = kModeLoadModel;
        driver_->run_analysis_step(mode);
        if (session_.model_invalid) return;
    }
    if (engine_road &&
        (session_.engine_transfer_state.engine_unavailable || !driver_->engine_available())) {
        // Refused before anything is handed on, but never silently.
        hosts_.messages->show_message(std::string(kMissingEngineLibraryText),
                                      MessageIcon::exclamation, MessageButtons::ok,
                                      std::string(kEngineMessageTitle));
        return;
    }

    if (session_.abort_requested == 1) {
        // The last analysis was aborted (or Esc pressed since): rebuild the model first.
        session_.abort_requested = 0;
        std::int16_t mode = kModeLoadModel;
        driver_->run_analysis_step(mode);
        if (session_.model_invalid) return;
    }
    session_.abort_requested = 0;

    // A new history below its header; a table-road history whose formulations still count
    // refuses to go and the new lines follow it.
    history_unload();
    for (const std::string& line : iteration_history_header(
             session_.solver_code, session_.crushing_iteration_settings.iteration_method)) {
        history_add(line);
    }

    if (!engine_road) {
        run_table_road_analysis(session_, hosts_, *driver_, *polling_window_);
        return;
    }

    history_listing_ = EngineHistoryListing{};
    VisProps3();
    // The run control hands the model to the engine and starts its background solve, which
    // starts Timer1.
    driver_->start_analysis();
    if (!Timer1_->isActive()) {
        // The model could not be handed on or the solve not started: back to the loaded model.
        set_default_pointers();
        VisProps();
        set_control_enabled(MainFrmControl::AnalysisGo, !session_.model_invalid);
        set_control_enabled(MainFrmControl::toolbar_Analyse, !session_.model_invalid);
        return;
    }
    set_mouse_pointers(kPointerHourglass);
}

void MainFrm::recover_from_failed_analysis(const std::exception& failure)
{
    Timer1_->stop();
    hosts_.messages->show_message(failure.what(), MessageIcon::exclamation, MessageButtons::ok,
                                  "TAVO");
    status_host_.set_status_text(kAnalysisAbortedStatus);
    VisProps();
    set_control_enabled(MainFrmControl::AnalysisGo, true);
    set_control_enabled(MainFrmControl::toolbar_Analyse, true);
    set_default_pointers();
    IterationFrm_->hide();
}

void MainFrm::IterativeReport_Click()
{
    if (seams_.show_history_modal) {
        seams_.show_history_modal(*IterationFrm_);
    } else {
        IterationFrm_->exec();
    }
}

void MainFrm::history_unload()
{
    if (IterationFrm_->unload()) iteration_history_.clear();
}

void MainFrm::history_add(const std::string& line)
{
    iteration_history_.push_back(line);
    IterationFrm_->add_line(line);
}

void MainFrm::history_show_progress()
{
    IterationFrm_->select_last_line();
    IterationFrm_->show();
}

void MainFrm::history_complete()
{
    IterationFrm_->select_last_line();
    IterationFrm_->hide();
    IterationFrm_->show_as_report();
    // A user on the way out is not held by the report; it stays loaded with its lines.
    if (pending_exit_ != PendingExit::none) return;
    IterativeReport_Click();
}

void MainFrm::Timer1_Timer()
{
    EngineLibrary* engine = driver_->engine();
    if (engine == nullptr) {
        set_poll_interval(0);
        return;
    }
    try {
        engine_poll_tick(session_, hosts_, *engine, *polling_window_, history_listing_);
    } catch (const std::exception& e) {
        // Nothing may unwind through the timer's slot. The engine is told to stop, so that
        // no solve is left running unpolled.
        try {
            engine->TAVO_kill_analysis();
        } catch (const std::exception&) {
            // The library could not be told; the next transfer waits while it is busy.
        }
        recover_from_failed_analysis(e);
    }
}

void MainFrm::set_poll_interval(std::int32_t milliseconds)
{
    if (milliseconds > 0) {
        Timer1_->start(milliseconds);
    } else {
        Timer1_->stop();
    }
}

}  // namespace tavo
