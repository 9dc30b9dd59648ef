// The file commands of the main window that need no widget: the run's folders at start-up, the
// command-line project, New with the default project, Open with its header check, the old
// ".dat" conversion and the working copy, and the re-initialisation of the analysis state.
// The window is reached through ProjectShell, the analysis through AnalysisDriver, so every
// command runs headless in tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/session.h"
#include "app/startup_routines.h"
#include "platform/host.h"
#include "solvers/analysis_driver.h"

namespace tavo {

// ---------------------------------------------------------------------------------------------
// Start-up

// The start-up's hand-over between the splash window and the Open command.
struct StartupHandOver {
    // 0 while the start-up splash is up; 2 from the decision to open the command-line project
    // until the Open command takes it; 1 once start-up is over.
    std::int16_t startup_state = 0;
    // The command line, wrapped in double quotes (empty when no project was named).
    std::string command_line_file;
};

// The program's arguments (without the program name) as one command line, joined by blanks,
// and wrapped in double quotes unless it is already enclosed in them; empty without
// arguments. The Open command removes the first and the last character again, so a path that
// holds a double quote of its own still comes back whole.
std::string command_line_file_from_arguments(const std::vector<std::string>& arguments);

inline constexpr std::string_view kWorkingFolderFailureText =
    "The working folder could not be made in the temporary folder.";

// Steps of the start-up that make the run's folders: the start-up directory, the temp and
// settings folders, the clean-up of earlier runs' working folders, this run's working folder
// and the font-scale check. Returns false when the program must end: the font scale is not a
// standard one (its message shown, the new folder removed again) or no working folder could be
// made (kWorkingFolderFailureText shown, exclamation, "TAVO Error!"). `folders` (out) holds
// what was set so far either way.
bool prepare_run_folders(RunFolders& folders, const FolderHost& folder_host, RandomSource& random,
                         MessageHost& messages, float font_scale,
                         const std::string& current_directory);

// ---------------------------------------------------------------------------------------------
// New and Open

// The main window as the file commands see it.
class ProjectShell {
public:
    virtual ~ProjectShell() = default;
    // True while the window shows the hourglass: an analysis runs and the commands refuse.
    virtual bool shows_hourglass() const = 0;
    // Whether the File menu's Save item is enabled.
    virtual bool save_enabled() const = 0;
    // The dirty flag Dialog_dummy_form.saveCheck: 1 while the project has unsaved changes.
    virtual std::int16_t dirty_flag() const = 0;
    virtual void set_dirty_flag(std::int16_t value) = 0;
    // Asks whether to save: 1 cancel, 2 saved, 3 not saved.
    virtual std::int16_t prompt_to_save() = 0;
    // The Open dialog, starting in `folder`: the chosen path, or nothing on Cancel.
    virtual std::optional<std::string> choose_project_file(const std::string& folder) = 0;
    virtual void clear_picture() = 0;
    virtual void set_caption(const std::string& caption) = 0;
    // Default arrow on the window, cross-hair on the drawing.
    virtual void set_default_pointers() = 0;
    // Maximum of the load-case spinner.
    virtual void set_load_case_maximum(std::int16_t maximum) = 0;
    // Menus and toolbar into the model-loaded state.
    virtual void VisProps() = 0;
    // Lists the project now open first among the recent files; may raise ErrorKind::file.
    virtual void update_recent_files() = 0;
    virtual void clear_block_overrides() = 0;
    virtual void start_new_bridge_wizard() = 0;
    // While held, message boxes with only an OK button wait; releasing shows them in order.
    // An Open holds them while it reads, so that a refusal shows over the project that stays
    // open, not over the one refused.
    virtual void hold_messages(bool /*hold*/) {}
};

// How an Open ended.
enum class OpenOutcome {
    opened,
    refused_busy,         // an analysis runs
    cancelled,            // the save prompt or the file dialog was cancelled
    conversion_failed,    // the old ".dat" project could not be converted: nothing changed
    conversion_declined,  // the user kept the existing ".tvx": nothing changed
    invalid_data,         // not a project file: "Error - invalid data file"
    unreadable,           // "Input file has invalid format": the previous project restored
    not_found,            // missing or unreadable, or its copy or build failed (the previous
                          // project restored): "No such file, or path incorrect" and the cause
};

// A chosen project file split at its real suffix: the folder up to and including the last
// "/" (empty without one), the file name up to its last "." as the stem and what follows that
// "." as the extension (without a "." the whole name is the stem and the extension is empty).
// Nothing when the stem is empty.
struct ProjectPathParts {
    std::string folder;
    std::string stem;
    std::string extension;
};
std::optional<ProjectPathParts> split_project_path(const std::string& path);

inline constexpr std::string_view kOldProjectUpdatedText = "Old TAVO data file has been updated.";

// The question before the old-project conversion replaces an existing stem & ".tvx".
std::string overwrite_converted_project_text(const std::string& stem);

enum class ConversionOutcome { converted, declined, failed };

// Converts the old project folder & stem & ".dat" (with its per-span files stem & ".da1" to
// ".da6") into folder & stem & ".tvx", asking first (Yes/No, exclamation, "TAVO") when that
// file exists. The old files are never written: they are copied into a scratch folder made in
// scratch_root, packed there and the result replaces the ".tvx" only once complete; the
// scratch folder is removed afterwards. Shows kOldProjectUpdatedText (information, OK, "TAVO")
// when converted. Any failure returns failed without a message and leaves every file of the
// user's folder as it was.
ConversionOutcome convert_old_project(const std::string& folder, const std::string& stem,
                                      const std::filesystem::path& scratch_root,
                                      MessageHost& messages);

// Reads a project file's header and checks its user-defined arch shapes: every
// "USER_DEFINED_ARCH_SHAPE" section must hold groups of a span line, a count line and that
// many lines up to "END_USER_DEFINED_ARCH_SHAPE". Returns false when the first value is not
// "systemdata" or "vars" (first 10 characters, any case). Raises ErrorKind::file when the file
// cannot be read, a section runs past its end or a count is not a whole number; the message
// names the section and the line.
bool check_project_file(const std::filesystem::path& path);

// `path` made absolute against `base` (used when `path` is relative; the process's current
// directory when `base` is empty), with "." and ".." steps taken out; empty stays empty.
std::string absolute_project_path(const std::string& path, const std::string& base);

// What keeps a project file from being read at all; none when it has a first byte to read.
enum class ProjectFileProblem { none, missing, unreadable, empty };
ProjectFileProblem project_file_problem(const std::filesystem::path& path);

// The words of the refusals of a project file; each message goes on with the file's path and
// what is wrong with it.
inline constexpr const char* kFileNotFoundWords = "No such file, or path incorrect";
inline constexpr const char* kFileErrorTitle = "TAVO Error!";
inline constexpr const char* kInvalidDataWords = "Error - invalid data file";
inline constexpr const char* kInvalidDataTitle = "TAVO - Error!";

class ProjectCommands {
public:
    // Nothing is owned; every object must outlive the commands.
    ProjectCommands(AnalysisSession& session, const HostServices& hosts, ProjectShell& shell,
                    AnalysisDriver& driver);

    void set_driver(AnalysisDriver& driver) { driver_ = &driver; }

    StartupHandOver& startup() { return startup_; }

    // The folder New names its project in and the Open dialog starts in: the start-up
    // directory at first, then the folder of the file last chosen in the Open dialog.
    std::string current_directory() const;
    void set_current_directory(const std::string& folder) { current_directory_ = folder; }

    // New: refused while busy; prompt to save when Save is enabled and the project dirty; the
    // first free name of "bridge1", "Bridge2", ... in the current directory; the default
    // project as the working copy; re-initialise; the dirty flag cleared; model-loaded menus;
    // the wizard. When the working copy cannot be written: "No such file, or path incorrect"
    // and nothing else changes (the dirty flag included, whatever the answer to the prompt).
    void Newfile_Click();

    // Open: the command-line project once while startup_state is 2, else the dialog; then
    // the block overrides are cleared, whatever the outcome.
    OpenOutcome openfileoption_Click();

    // Opens a project. have_path (in/out, set to 0): 1 = `path` names the file, 0 = ask with
    // the dialog. A relative path is taken from the start-up directory. On success the project
    // is the working copy, loaded, drawn and listed first among the recent files under its
    // absolute path, and the dirty flag is cleared; any other outcome leaves the dirty flag as
    // it was, also after a No to the prompt to save.
    OpenOutcome open_project_file(std::int16_t& have_path, std::string& path);

    // copy_flag 0: the model file is a project to copy into the working folder (copy failures
    // skipped); 1: its working copy is written. Takes a project that is not the working copy
    // over (location, caption), resets the analysis state, builds and draws the model (mode
    // -1) and sets the load-case spinner's maximum. A project cut short inside its packed span
    // sections is refused as an unreadable one ("Input file has invalid format").
    void initialise_parameters(const std::int16_t& copy_flag);

private:
    // The project open before an Open: where it lives and the working folder's files of the
    // working stem, so that an Open whose project cannot be read can put it back.
    struct PreviousProject {
        ModelFileLocation location;
        SavedProjectLocation saved;
        std::vector<std::pair<std::string, std::string>> files;  // name, contents
    };
    // Nothing when no project is open from the working copy (or its files cannot be read).
    std::optional<PreviousProject> keep_previous_project() const;
    // The working copy's files, the locations and the caption put back; the model rebuilt
    // and the model-loaded menus.
    void restore_previous_project(const PreviousProject& previous);
    // After an open: names a UTF-8 editor wrote into the file, shown in the program's code
    // page, are named in a message.
    void tell_names_in_another_code_page();

    OpenOutcome open_chosen_file(const std::string& chosen);
    // The refusal of a project cut short inside its packed span sections; empty otherwise.
    std::string take_over_project(const std::int16_t& copy_flag);
    void reset_for_new_model();
    void set_status(const std::string& text);

    AnalysisSession& session_;
    const HostServices& hosts_;
    ProjectShell& shell_;
    AnalysisDriver* driver_;
    StartupHandOver startup_;
    std::string current_directory_;
};

// "TAVO " & major & "." & minor & " - " & name.
std::string project_window_caption(const std::string& saved_project_name);

}  // namespace tavo
