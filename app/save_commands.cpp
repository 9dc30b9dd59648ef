#include "app/save_commands.h"

#include <exception>

#include "app/project_commands.h"
#include "platform/file_replace.h"
#include "project/revision_archive.h"
#include "project/span_file_packing.h"

namespace tavo {

namespace fs = std::filesystem;

std::string saved_notice_text(const std::string& saved_project_name)
{
    return "File has been saved as: " + saved_project_name + ".tvx";
}

SaveCommands::SaveCommands(AnalysisSession& session, MessageHost& messages, SaveShell& shell,
                           const Clock& clock)
    : session_(session), messages_(messages), shell_(shell), clock_(clock)
{
}

SaveCommands::StepResult SaveCommands::ask_after_failure()
{
    const MessageAnswer answer = messages_.show_message(
        std::string(kSaveFailureText), MessageIcon::none, MessageButtons::retry_cancel, "TAVO");
    return answer == MessageAnswer::retry ? StepResult::retry : StepResult::cancel;
}

bool SaveCommands::Save_Click()
{
    const SavedProjectLocation& saved = session_.saved_project_location;
    // A save runs to its end before another can start: the failure box lets events run.
    if (save_running_ || saved.saved_project_name.empty()) return false;
    save_running_ = true;
    bool saved_file = false;
    for (bool retry = true; retry;) {
        retry = false;
        saved_file = save_once(retry);
    }
    save_running_ = false;
    return saved_file;
}

bool SaveCommands::save_once(bool& retry)
{
    const SavedProjectLocation& saved = session_.saved_project_location;
    const RunFolders& run = session_.run_folders;
    shell_.set_caption(project_window_caption(saved.saved_project_name));

    const fs::path working_base = fs::path(run.working_folder) / run.working_stem;
    const fs::path working_copy = working_base.string() + ".tvx";
    const fs::path project = saved.saved_project_folder + saved.saved_project_name + ".tvx";
    try {
        // The user-defined spans' geometry files travel inside the project file.
        pack_span_geometry_files(working_base, ".tvx");
        replace_file_with_copy_of(working_copy, project);
    } catch (const std::exception&) {
        retry = ask_after_failure() == StepResult::retry;
        return false;
    }
    // Cleared only now: a save that failed above leaves the changes marked as unsaved.
    shell_.set_dirty_flag(0);

    try {
        append_revision(revision_archive_path(saved.saved_project_folder, saved.saved_project_name),
                        project, clock_.now(), project_user_name(working_copy));
    } catch (const std::exception&) {
        // The project file is saved; only its revision is missing.
        retry = ask_after_failure() == StepResult::retry;
        return true;
    }

    try {
        shell_.update_recent_files();
    } catch (const std::exception&) {
        // The list is a convenience: a settings file that cannot be written is passed over.
    }
    shell_.show_saved_notice(saved_notice_text(saved.saved_project_name));
    return true;
}

bool SaveCommands::SaveAs_Click()
{
    if (save_running_) return false;
    SavedProjectLocation& saved = session_.saved_project_location;
    const std::string old_file = saved.saved_project_folder + saved.saved_project_name + ".tvx";
    const std::optional<std::string> chosen = shell_.choose_save_file(old_file);
    if (!chosen || chosen->empty()) return false;
    const std::optional<ProjectPathParts> parts = split_project_path(*chosen);
    if (!parts || parts->stem.empty()) return false;
    if (*chosen != old_file) shell_.set_summary_enabled(false);
    saved.saved_project_folder = parts->folder;
    saved.saved_project_name = parts->stem;
    return Save_Click();
}

void SaveCommands::Closefile_Click()
{
    if (shell_.shows_hourglass()) return;
    if (shell_.dirty_flag() == 1) {
        const std::int16_t answer = prompt_to_save();
        if (answer == kSaveAnswerCancel) return;
        if (answer == kSaveAnswerNotSaved) shell_.set_dirty_flag(0);
    }
    shell_.VisProps2();
    shell_.show_closed_pointers();
}

std::int16_t SaveCommands::prompt_to_save()
{
    const MessageAnswer answer =
        messages_.show_message(std::string(kSaveQuestionText), MessageIcon::exclamation,
                               MessageButtons::yes_no_cancel, "TAVO");
    if (answer == MessageAnswer::yes) {
        const bool deferred = save_prompt_answer == kSaveAnswerDeferred;
        // A save that did not happen must not let the caller go on as if it had.
        save_prompt_answer = deferred || Save_Click() ? kSaveAnswerSaved : kSaveAnswerCancel;
    } else if (answer == MessageAnswer::no) {
        save_prompt_answer = kSaveAnswerNotSaved;
    } else {
        save_prompt_answer = kSaveAnswerCancel;
    }
    return save_prompt_answer;
}

}  // namespace tavo
