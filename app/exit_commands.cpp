// The main window's one exit path, taken by the Exit command, the close box (once its question
// is answered), a request to end from outside and the engine library's missing-library road;
// an exit asked for while the Analyse command runs waits until the command has returned.
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>

#include "app/main_frm.h"
#include "app/startup_routines.h"

namespace tavo {

void MainFrm::run_pending_exit()
{
    const PendingExit pending = pending_exit_;
    pending_exit_ = PendingExit::none;
    if (pending == PendingExit::exit_command) {
        Exitoption_Click();
    } else if (pending == PendingExit::terminate) {
        exit_path();
    } else if (pending == PendingExit::close_box) {
        close();
    }
}

bool MainFrm::project_dirty() const
{
    // Once the exit path runs, the question has been answered.
    return !exit_started_ && Dialog_dummy_form.saveCheck == 1;
}

void MainFrm::change_directory(const std::string& folder)
{
    if (!folder.empty()) static_cast<void>(::chdir(folder.c_str()));
}

void MainFrm::note_down_temp_dir()
{
    if (temp_dir_noted_) return;
    temp_dir_noted_ = true;
    const RunFolders& run = session_.run_folders;
    if (run.working_folder.empty()) return;
    tavo::note_down_temp_dir(run.settings_folder, run.working_folder);
}

void MainFrm::end_program()
{
    exit_started_ = true;
    if (program_ended_) return;
    program_ended_ = true;
    if (seams_.end_program) {
        seams_.end_program();
    } else {
        QCoreApplication::exit(0);
    }
}

void MainFrm::exit_path()
{
    if (exit_started_) return;
    exit_started_ = true;
    // No tick may reach the engine once its model is being discarded.
    Timer1_->stop();
    change_directory(session_.run_folders.start_up_directory);
    driver_->close_engine_bridge(*this);
    note_down_temp_dir();
    end_program();
}

void MainFrm::terminate_requested()
{
    if (exit_started_) return;
    session_.abort_requested = 1;
    if (analysis_command_running_) {
        pending_exit_ = PendingExit::terminate;
        return;
    }
    exit_path();
}

void MainFrm::Exitoption_Click()
{
    if (exit_started_) return;
    if (analysis_command_running_) {
        session_.abort_requested = 1;
        pending_exit_ = PendingExit::exit_command;
        return;
    }
    if (Dialog_dummy_form.saveCheck == 1) {
        const std::int16_t answer = prompt_to_save();
        if (answer != 2 && answer != 3) return;
    }
    exit_path();
}

}  // namespace tavo
