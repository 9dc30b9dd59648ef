/*
 * The Save, Save As and Close commands, with the message texts they show. Save_Click repeats
 * save_once while the user answers Retry; save_once checks name lengths, refuses a working copy
 * the analysis rejects, packs the span geometry and replaces the project file, clears the dirty
 * flag, moves aside a replaced archive when Save As asked for a new one, appends a revision, then
 * updates the recent files and shows the notice. SaveAs_Click sets the new location and
 * start_new_archive_, runs Save_Click and restores the old location when nothing was saved.
 * prompt_to_save keeps its answer in save_prompt_answer for Closefile_Click and other callers, and
 * save_running_ keeps a second save from starting while one runs.
 */
#include "app/save_commands.h"

#include <exception>

#include "analysis/project_check.h"
#include "app/project_commands.h"
#include "platform/file_replace.h"
#include "project/revision_archive.h"
#include "project/span_file_packing.h"

namespace tavo {

namespace fs = std::filesystem;

// Callers pass bare file names (filename()), so the message shows no folders.
std::string incomplete_revision_text(const std::string& archive_name, const std::string& side_name)
{
    return "The revision archive " + archive_name +
           " ended in a revision that an earlier save did not finish.\r\n"
           "It has been moved to " +
           side_name + "; every other revision is kept.";
}

std::string replace_existing_project_text(const std::string& file_name)
{
    return file_name + " already exists.\r\nDo you want to replace it?";
}

// Only a lowercase ".tvx" at the very end is removed, once: "a.tvx.tvx" gives "a.tvx", while
// "bridge.TVX" stays whole.
std::string project_name_from_typed_name(const std::string& file_name)
{
    constexpr std::string_view kExtension = ".tvx";
    if (file_name.ends_with(kExtension)) {
        return file_name.substr(0, file_name.size() - kExtension.size());
    }
    return file_name;
}

// Names of spaces and tabs alone are refused too: "  " fails, while " a" passes.
bool usable_project_name(const std::string& name)
{
    return !name.empty() && name.front() != '.' &&
           name.find_first_not_of(" \t") != std::string::npos;
}

std::string unusable_project_name_text(const std::string& typed)
{
    return "\"" + typed +
           "\" cannot be used as a project name.\r\n"
           "Type a name that is not empty and does not begin with a dot.";
}

std::string name_too_long_project_text(const std::string& cause)
{
    return "The project cannot be saved under this name: " + cause + ".\r\nType a shorter name.";
}

std::string replaced_archive_text(const std::string& archive_name, const std::string& side_name)
{
    return "The revisions of the project that was replaced have been kept in " + side_name +
           ".\r\n" + archive_name + " now holds the revisions of this project only.";
}

std::string saved_notice_text(const std::string& saved_project_folder,
                              const std::string& saved_project_name)
{
    return "File has been saved as: " + saved_project_folder + saved_project_name + ".tvx";
}

SaveCommands::SaveCommands(AnalysisSession& session, MessageHost& messages, SaveShell& shell,
                           const Clock& clock)
    : session_(session), messages_(messages), shell_(shell), clock_(clock)
{
}

// Any answer other than Retry, closing the box included, counts as Cancel.
SaveCommands::StepResult SaveCommands::ask_after_failure()
{
    const MessageAnswer answer = messages_.show_message(
        std::string(kSaveFailureText), MessageIcon::none, MessageButtons::retry_cancel, "TAVO");
    return answer == MessageAnswer::retry ? StepResult::retry : StepResult::cancel;
}

// Nothing is shown when no project name is saved; the command just returns false.
bool SaveCommands::Save_Click()
{
    const SavedProjectLocation& saved = session_.saved_project_location;
    // A save runs to its end before another can start: the failure box lets events run.
    if (save_running_ || saved.saved_project_name.empty()) return false;
    save_running_ = true;
    bool saved_file = false;
    // The loop ends once an attempt leaves retry false, either by success or by Cancel.
    for (bool retry = true; retry;) {
        retry = false;
        // A Retry that fails leaves the file an earlier attempt saved.
        saved_file = save_once(retry) || saved_file;
    }
    save_running_ = false;
    return saved_file;
}

bool SaveCommands::save_once(bool& retry)
{
    const SavedProjectLocation& saved = session_.saved_project_location;
    const RunFolders& run = session_.run_folders;
    // The caption follows the saved name first, so a name set by Save As shows even when this
    // attempt then fails.
    shell_.set_caption(project_window_caption(saved.saved_project_name));

    // Folder and name are joined as plain strings, so saved_project_folder must end with "/":
    // "/p/" and "bridge" give "/p/bridge.tvx".
    const fs::path working_base = fs::path(run.working_folder) / run.working_stem;
    const fs::path working_copy = working_base.string() + ".tvx";
    const fs::path project = saved.saved_project_folder + saved.saved_project_name + ".tvx";
    // A name the file system cannot hold fails however often it is tried: no Retry.
    const fs::path archive_file =
        revision_archive_path(saved.saved_project_folder, saved.saved_project_name);
    // Both the project file and its archive are checked; the first name that does not fit ends the
    // save with retry still false.
    for (const fs::path& target : {project, archive_file}) {
        const std::string cause = name_too_long_text(target);
        if (cause.empty()) continue;
        messages_.show_message(name_too_long_project_text(cause), MessageIcon::exclamation,
                               MessageButtons::ok, "TAVO");
        return false;
    }
    // A working copy the analysis refuses never replaces the project: that file would not open.
    // (A working copy that is gone is a failed save, asked about below.)
    std::error_code missing;
    // The analysis is asked only when the working copy exists; (folder / "") adds the trailing
    // separator, "/tmp/run" becoming "/tmp/run/".
    if (const std::optional<std::string> refusal =
            fs::exists(working_copy, missing)
                ? analysis_refusal((fs::path(run.working_folder) / "").string(), run.working_stem)
                : std::nullopt) {
        messages_.show_message(std::string(kRefusedSaveText) + "\r\n" + *refusal,
                               MessageIcon::exclamation, MessageButtons::ok, "TAVO");
        return false;
    }
    try {
        // The user-defined spans' geometry files travel inside the project file.
        pack_span_geometry_files(working_base, ".tvx");
        // Packing comes first, so the copied file holds the geometry; any std::exception from
        // either step leads to the Retry/Cancel question.
        replace_file_with_copy_of(working_copy, project, faults_);
    } catch (const std::exception&) {
        retry = ask_after_failure() == StepResult::retry;
        return false;
    }
    // Cleared only now: a save that failed above leaves the changes marked as unsaved.
    shell_.set_dirty_flag(0);

    const fs::path archive =
        revision_archive_path(saved.saved_project_folder, saved.saved_project_name);
    fs::path set_aside;
    // append_revision fills set_aside when it moves an unfinished revision out; the notice is
    // shown on both paths, before any failure box.
    const auto report_set_aside = [&] {
        if (set_aside.empty()) return;
        messages_.show_message(
            incomplete_revision_text(archive.filename().string(), set_aside.filename().string()),
            MessageIcon::information, MessageButtons::ok, "TAVO");
    };
    try {
        // The replaced project's archive is kept whole, under another name, before this
        // project's first revision starts an archive of its own.
        if (start_new_archive_) {
            const fs::path old_archive = set_aside_replaced_archive(archive);
            // Cleared at once, so a Retry after a failed append does not move aside the archive
            // this project has just begun; if the move throws, it stays set and is tried again.
            start_new_archive_ = false;
            // An empty path means no archive was there to move, so nothing is said.
            if (!old_archive.empty()) {
                messages_.show_message(replaced_archive_text(archive.filename().string(),
                                                             old_archive.filename().string()),
                                       MessageIcon::information, MessageButtons::ok, "TAVO");
            }
        }
        // The revision is stamped with the clock's time and the user name read from the working
        // copy.
        append_revision(archive, project, clock_.now(), project_user_name(working_copy), faults_,
                        &set_aside);
    } catch (const std::exception&) {
        report_set_aside();
        // The project file is saved; only its revision is missing.
        const MessageAnswer answer =
            messages_.show_message(std::string(kRevisionFailureText), MessageIcon::none,
                                   MessageButtons::retry_cancel, "TAVO");
        retry = answer == MessageAnswer::retry;
        // True because the project file was written; a Retry still runs the whole save again.
        return true;
    }
    report_set_aside();

    try {
        shell_.update_recent_files();
    } catch (const std::exception&) {
        // The list is a convenience: a settings file that cannot be written is passed over.
    }
    shell_.show_saved_notice(
        saved_notice_text(saved.saved_project_folder, saved.saved_project_name));
    return true;
}

bool SaveCommands::SaveAs_Click()
{
    if (save_running_) return false;
    SavedProjectLocation& saved = session_.saved_project_location;
    const SavedProjectLocation old_location = saved;
    const std::string old_file = saved.saved_project_folder + saved.saved_project_name + ".tvx";
    const std::optional<std::string> chosen = shell_.choose_save_file(old_file);
    if (!chosen || chosen->empty()) return false;
    // "/p/New.tvx" gives folder "/p/" and typed "New.tvx"; with no slash the folder is empty and
    // the name is relative to the current folder.
    const std::size_t slash = chosen->rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : chosen->substr(0, slash + 1);
    const std::string typed = chosen->substr(folder.size());
    const std::string name = project_name_from_typed_name(typed);
    if (!usable_project_name(name)) {
        messages_.show_message(unusable_project_name_text(typed), MessageIcon::exclamation,
                               MessageButtons::ok, "TAVO");
        return false;
    }
    const std::string file = folder + name + ".tvx";
    if (const std::string cause = name_too_long_text(file); !cause.empty()) {
        messages_.show_message(name_too_long_project_text(cause), MessageIcon::exclamation,
                               MessageButtons::ok, "TAVO");
        return false;
    }

    // Another project of that name is replaced only when the user says so.
    std::error_code ec;
    // equivalent also catches the same file reached through another path; if either file is
    // missing it reports an error, which counts as not the same.
    const bool same_file = file == old_file || fs::equivalent(file, old_file, ec);
    // symlink_status makes even a link to nothing count as an existing file that the user is asked
    // about.
    if (!same_file && fs::exists(fs::symlink_status(file, ec))) {
        const MessageAnswer answer =
            messages_.show_message(replace_existing_project_text(name + ".tvx"),
                                   MessageIcon::exclamation, MessageButtons::yes_no, "TAVO");
        if (answer != MessageAnswer::yes) return false;
    }

    if (file != old_file) shell_.set_summary_enabled(false);
    saved.saved_project_folder = folder;
    saved.saved_project_name = name;
    // A new archive is started only for another file; the flag is reset after the save, whatever
    // its result.
    start_new_archive_ = !same_file;
    const bool saved_file = Save_Click();
    start_new_archive_ = false;
    if (saved_file) return true;
    // Nothing was written under the new name: the project stays where it is saved.
    saved = old_location;
    shell_.set_caption(project_window_caption(saved.saved_project_name));
    return false;
}

void SaveCommands::Closefile_Click()
{
    if (shell_.shows_hourglass()) return;
    // Cancel stops the close; No clears the flag so later checks do not ask again; Saved goes on
    // with the flag already 0 from the save.
    if (shell_.dirty_flag() == 1) {
        const std::int16_t answer = prompt_to_save();
        if (answer == kSaveAnswerCancel) return;
        if (answer == kSaveAnswerNotSaved) shell_.set_dirty_flag(0);
    }
    shell_.VisProps2();
    shell_.show_closed_pointers();
}

// A 4 set beforehand holds for one question only, because each answer overwrites
// save_prompt_answer.
std::int16_t SaveCommands::prompt_to_save()
{
    const MessageAnswer answer =
        messages_.show_message(std::string(kSaveQuestionText), MessageIcon::exclamation,
                               MessageButtons::yes_no_cancel, "TAVO");
    if (answer == MessageAnswer::yes) {
        const bool deferred = save_prompt_answer == kSaveAnswerDeferred;
        // A save that did not happen must not let the caller go on as if it had.
        const bool saved = !deferred && Save_Click();
        if (saved) shell_.wait_for_saved_notice();
        save_prompt_answer = deferred || saved ? kSaveAnswerSaved : kSaveAnswerCancel;
    } else if (answer == MessageAnswer::no) {
        save_prompt_answer = kSaveAnswerNotSaved;
    } else {
        save_prompt_answer = kSaveAnswerCancel;
    }
    return save_prompt_answer;
}

}  // namespace tavo
