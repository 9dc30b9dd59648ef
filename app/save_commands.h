// Save, Save As, Close and the question "Do you want to save the current input file?": the
// working copy is copied back over the user's project file (never half-written), the saved
// text appended to the project's revision archive, the recent-file list updated and the save
// notice shown. The window is reached through SaveShell, so every command runs headless.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "analysis/session.h"
#include "platform/clock.h"
#include "platform/file_replace.h"
#include "platform/host.h"

namespace tavo {

inline constexpr std::string_view kSaveFailureText =
    "A problem has occurred whilst saving the file.\r\n"
    "Check that the disk is not full or write protected.";
// The project file is saved and only its revision is missing.
inline constexpr std::string_view kRevisionFailureText =
    "The project has been saved, but its revision could not be added to the revision "
    "archive.\r\n"
    "Check that the disk is not full or write protected.";
// Save of a working copy the analysis reader refuses; the reason follows on its own line.
inline constexpr std::string_view kRefusedSaveText =
    "The project has not been saved: its file would not open for analysis.";
inline constexpr std::string_view kSaveQuestionText = "Do you want to save the current input file?";

// Answer codes of prompt_to_save.
inline constexpr std::int16_t kSaveAnswerCancel = 1;
inline constexpr std::int16_t kSaveAnswerSaved = 2;
inline constexpr std::int16_t kSaveAnswerNotSaved = 3;
// Set beforehand by a caller that saves later itself: Yes then does not save at once.
inline constexpr std::int16_t kSaveAnswerDeferred = 4;

// The revision archive ended in a revision a crash cut short; it was moved to `side`.
std::string incomplete_revision_text(const std::string& archive_name, const std::string& side_name);

// "NAME.tvx already exists." & CR LF & "Do you want to replace it?"
std::string replace_existing_project_text(const std::string& file_name);

// The project name a typed Save As name gives: the whole name when it does not end in ".tvx"
// (its dots kept), else the name less ".tvx" (empty for ".tvx" alone).
std::string project_name_from_typed_name(const std::string& file_name);

// A project name Save As can use: not empty and not beginning with a dot (".tvx" typed alone
// gave ".tvx.tvx", "..tvx" the hidden files "..tvx" and "..arc").
bool usable_project_name(const std::string& name);

// The refusal of a typed name that gives no usable project name.
std::string unusable_project_name_text(const std::string& typed);

// The refusal of a project file whose name or path the file system cannot hold; `cause` as
// name_too_long_text gives it.
std::string name_too_long_project_text(const std::string& cause);

// The archive of a project that Save As replaced was moved to `side`.
std::string replaced_archive_text(const std::string& archive_name, const std::string& side_name);

// "File has been saved as: " & folder & name & ".tvx": the whole path, so that the user sees
// where a file went (a new bridge's first save goes to the folder the program started in).
std::string saved_notice_text(const std::string& saved_project_folder,
                              const std::string& saved_project_name);

// The main window as the save commands see it.
class SaveShell {
public:
    virtual ~SaveShell() = default;
    // True while an analysis runs: Close does nothing then.
    virtual bool shows_hourglass() const = 0;
    virtual std::int16_t dirty_flag() const = 0;
    virtual void set_dirty_flag(std::int16_t value) = 0;
    virtual void set_caption(const std::string& caption) = 0;
    // Lists the saved project first among the recent files; may raise ErrorKind::file.
    virtual void update_recent_files() = 0;
    // Shows the save notice without waiting; it hides itself after about 2 s.
    virtual void show_saved_notice(const std::string& text) = 0;
    // Waits, letting window events run, until the notice's time is up: a save answered from
    // the question is followed at once by a dialog that would hide it, or by the program's end.
    virtual void wait_for_saved_notice() {}
    // The Save As dialog starting at `file`: the chosen full name, or nothing on Cancel.
    virtual std::optional<std::string> choose_save_file(const std::string& file) = 0;
    // The View menu's "&Report output".
    virtual void set_summary_enabled(bool enabled) = 0;
    // Menus and toolbar into the no-model state.
    virtual void VisProps2() = 0;
    // After Close: the drawing's default arrow and an empty coordinate read-out.
    virtual void show_closed_pointers() = 0;
};

class SaveCommands {
public:
    // Nothing is owned; every object must outlive the commands.
    SaveCommands(AnalysisSession& session, MessageHost& messages, SaveShell& shell,
                 const Clock& clock);

    // Save. Returns true once the project file holds the working copy; false when nothing
    // was saved (no project, a save already running, or Cancel after a failure). A failure
    // while packing or copying (a write-protected project file included) asks Retry/Cancel:
    // Retry runs the whole save again, Cancel leaves the dirty flag and the project file as
    // they were. A failure to add the revision says the project was saved and asks the same;
    // the dirty flag is 0 from the attempt that wrote the project file on.
    // A working copy the analysis reader refuses is not saved: the reason is shown, false
    // returned, and the project file and the dirty flag stay as they were; so is a project
    // whose file or archive name is too long for the file system.
    bool Save_Click();

    // Save As: the dialog, then Save under the chosen folder and name (all of the typed name,
    // less a final ".tvx"; ".tvx" added). A typed name that gives no usable project name, or
    // one too long for the file system, is refused with a message. Another project file of that
    // name is replaced only after the user agrees. Saving under another name starts that name's own
    // revision archive: an archive already there (another bridge's revisions) is moved aside, and
    // the user told where, once the project file has been written. Returns what Save returned;
    // false after Cancel. When nothing was saved the project keeps its old name.
    bool SaveAs_Click();

    // Close: asks first while dirty; then the no-model state. The working copy, the saved
    // location and the recent files stay.
    void Closefile_Click();

    // Asks the question (Yes/No/Cancel, exclamation, "TAVO") and returns the answer code, also
    // kept in save_prompt_answer: 1 Cancel (or a Yes whose save failed), 2 saved (once the save
    // notice has had its time), 3 not saved.
    // A save_prompt_answer of 4 beforehand makes Yes answer 2 without saving.
    std::int16_t prompt_to_save();

    std::int16_t save_prompt_answer = 0;

    bool save_running() const { return save_running_; }

    // Tests make chosen steps of the file writes fail; null (the default) for none.
    void set_file_faults(FileFaults* faults) { faults_ = faults; }

private:
    enum class StepResult { done, retry, cancel };
    StepResult ask_after_failure();
    bool save_once(bool& retry);

    AnalysisSession& session_;
    MessageHost& messages_;
    SaveShell& shell_;
    const Clock& clock_;
    bool save_running_ = false;
    // Set by Save As to another file: the archive there belongs to another project.
    bool start_new_archive_ = false;
    FileFaults* faults_ = nullptr;
};

}  // namespace tavo
