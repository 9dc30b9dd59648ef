/*
 * Holds the New and Open commands, the start-up folder setup, and the checks and conversion of
 * project files. Open runs through openfileoption_Click, open_project_file (busy check, save
 * prompt, path from the command line or from the dialog) and open_chosen_file. open_chosen_file
 * resolves the path, converts an old .dat, checks the .tvx, keeps a snapshot of the working copy,
 * builds the model, and restores the snapshot on failure. initialise_parameters calls
 * take_over_project, which copies the project into the working folder under the working stem and
 * points the model location at that copy. It then resets the session and runs the analysis driver.
 * A model location equal to the working folder and stem marks a project that has already been
 * taken over.
 */
#include "app/project_commands.h"

#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "analysis/shared_routines.h"
#include "analysis/table_bounds.h"
#include "app/menu_states.h"
#include "platform/errors.h"
#include "platform/file_replace.h"
#include "platform/item_reader.h"
#include "project/code_page_names.h"
#include "project/project_format.h"
#include "project/project_lexer.h"
#include "project/span_file_packing.h"
#include "project/working_copy.h"

namespace tavo {

namespace fs = std::filesystem;

namespace {

// Per-span files of an old project: stem & ".da1" to ".da6", the spans its editor could hold.
constexpr int kOldSpanFileCount = 6;

// Leading spaces and tabs are cut, plus trailing spaces, tabs and carriage returns; an all-blank
// text gives an empty string. For example, "  12\r" becomes "12".
std::string trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

// Only A to Z are changed; bytes of 128 and above stay as they are.
std::string lower_ascii(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// An empty folder stays empty rather than becoming "/".
std::string with_trailing_slash(std::string folder)
{
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// A scratch folder of our own inside root, removed with everything in it at the end of scope.
class ScratchFolder {
public:
    // mkdtemp replaces the six X with a unique suffix and creates the folder; on failure a file
    // error is raised and no object is constructed.
    explicit ScratchFolder(const fs::path& root)
    {
        std::string pattern = (root / "convertXXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            raise_error(ErrorKind::file, "cannot make a scratch folder in " + root.string());
        }
        path_ = pattern;
    }
    // Errors are swallowed so that the destructor never throws, including while an exception is
    // already unwinding.
    ~ScratchFolder()
    {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

void copy_file_over(const fs::path& from, const fs::path& to)
{
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

// The count line of a shape group: a whole number of lines, at most nine digits (more lines
// than any file could hold with the shape limits).
long shape_point_count(const std::string& line, long line_number)
{
    // Only the text before the first comma counts, so "12, rest" gives 12. "-3" parses but is
    // negative and is refused, and "1e3" stops early and is refused. Ten or more digits are
    // refused before parsing, so the value always fits a 32-bit long.
    const std::string text = trimmed(std::string_view(line).substr(0, line.find(',')));
    constexpr std::size_t kMaxDigits = 9;
    long n = -1;
    if (!text.empty() && text.size() <= kMaxDigits) {
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
        if (ec != std::errc() || end != text.data() + text.size()) n = -1;
    }
    if (n < 0) {
        raise_error(ErrorKind::file,
                    std::string(keyword::user_defined_arch_shape) + ": the point count \"" + text +
                        "\" is not a number of lines (line " + std::to_string(line_number) + ")");
    }
    return n;
}

}  // namespace

// ---- start-up -------------------------------------------------------------------------------

std::string command_line_file_from_arguments(const std::vector<std::string>& arguments)
{
    // Joins the arguments with single spaces and quotes the result unless it is already quoted.
    // For example, {"my", "arch.tvx"} gives "\"my arch.tvx\"". openfileoption_Click later strips
    // the first and last character, and no arguments give an empty string.
    std::string line;
    for (const std::string& argument : arguments) {
        if (!line.empty()) line += ' ';
        line += argument;
    }
    if (line.empty()) return line;
    // The size check keeps a lone quote from counting as enclosed: "\"" becomes three quotes.
    const bool enclosed = line.size() >= 2 && line.front() == '"' && line.back() == '"';
    return enclosed ? line : "\"" + line + "\"";
}

bool prepare_run_folders(RunFolders& folders, const FolderHost& folder_host, RandomSource& random,
                         MessageHost& messages, float font_scale,
                         const std::string& current_directory)
{
    // The working folder starts as the temp folder, so it names something even when creating its
    // own folder fails.
    folders.start_up_directory = current_directory;
    const std::string temp_folder = get_temp_folder(folder_host);
    folders.working_folder = temp_folder;
    folders.settings_folder = get_special_folder_path(folder_host, 26);

    // Leftovers of earlier runs are removed before this run's folder is made.
    clean_up_earlier_runs(folders.settings_folder, temp_folder);

    try {
        folders.working_folder = create_working_folder(temp_folder, random);
    } catch (const TavoError&) {
        messages.show_message(std::string(kWorkingFolderFailureText), MessageIcon::exclamation,
                              MessageButtons::ok, "TAVO Error!");
        return false;
    }
    // The working copy's fixed stem, which initialise_parameters and keep_previous_project compare
    // against to recognise the working copy.
    folders.working_stem = "temp";
    return check_font_scale(font_scale, folders.working_folder, messages);
}

// ---- paths and checks -----------------------------------------------------------------------

std::optional<ProjectPathParts> split_project_path(const std::string& path)
{
    // Splits on the last '/' only. "/a/b/arch.v2.tvx" gives folder "/a/b/", stem "arch.v2" and
    // extension "tvx". A name without a dot has an empty extension, and "/a/.tvx" has an empty
    // stem and gives nullopt.
    const std::size_t slash = path.rfind('/');
    ProjectPathParts parts;
    std::string name = path;
    if (slash != std::string::npos) {
        parts.folder = path.substr(0, slash + 1);
        name = path.substr(slash + 1);
    }
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) {
        parts.stem = name;
    } else {
        parts.stem = name.substr(0, dot);
        parts.extension = name.substr(dot + 1);
    }
    if (parts.stem.empty()) return std::nullopt;
    return parts;
}

std::string absolute_project_path(const std::string& path, const std::string& base)
{
    if (path.empty()) return path;
    fs::path p(path);
    if (p.is_relative()) {
        std::error_code ec;
        // An empty base means the current directory; if that lookup fails, the path stays relative
        // to an empty path. lexically_normal folds "." and ".." without touching the disk.
        const fs::path from = base.empty() ? fs::current_path(ec) : fs::path(base);
        p = from / p;
    }
    return p.lexically_normal().string();
}

std::string overwrite_converted_project_text(const std::string& stem)
{
    return "The file " + stem + ".tvx already exists.\r\nDo you want to replace it with the " +
           "converted " + stem + ".dat?";
}

// Converts stem.dat with its .da1 to .da6 files into stem.tvx beside it, working in a scratch
// copy. It asks before replacing an existing .tvx and reports success with a message; failures
// return failed without a message.
ConversionOutcome convert_old_project(const std::string& folder, const std::string& stem,
                                      const fs::path& scratch_root, MessageHost& messages)
{
    const fs::path base = fs::path(folder.empty() ? std::string(".") : folder) / stem;
    const fs::path old_project = base.string() + ".dat";
    const fs::path converted = base.string() + ".tvx";
    try {
        std::error_code ec;
        // No old project file means failed, and no question is asked.
        if (!fs::is_regular_file(old_project, ec)) return ConversionOutcome::failed;
        if (fs::exists(converted, ec)) {
            const MessageAnswer answer =
                messages.show_message(overwrite_converted_project_text(stem),
                                      MessageIcon::exclamation, MessageButtons::yes_no, "TAVO");
            if (answer != MessageAnswer::yes) return ConversionOutcome::declined;
        }
        // The scratch folder is removed when the try block ends, on success or on an exception.
        const ScratchFolder scratch(scratch_root);
        const fs::path scratch_base = scratch.path() / "old";
        copy_file_over(old_project, scratch_base.string() + ".dat");
        // Only the span files that exist are copied; missing ones are skipped.
        for (int k = 1; k <= kOldSpanFileCount; ++k) {
            const fs::path span_file = base.string() + ".da" + std::to_string(k);
            if (fs::exists(span_file, ec)) {
                copy_file_over(span_file, scratch_base.string() + ".da" + std::to_string(k));
            }
        }
        // The packed result is written into the scratch .dat and only then copied over the .tvx,
        // so a failed pack leaves any existing .tvx as it was.
        pack_span_geometry_files(scratch_base, ".dat");
        replace_file_with_copy_of(scratch_base.string() + ".dat", converted);
    } catch (const std::exception&) {
        return ConversionOutcome::failed;
    }
    messages.show_message(std::string(kOldProjectUpdatedText), MessageIcon::information,
                          MessageButtons::ok, "TAVO");
    return ConversionOutcome::converted;
}

ProjectFileProblem project_file_problem(const fs::path& path)
{
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    // A failed status lookup counts as missing. Reading one byte tells an empty file apart from
    // one that cannot be read.
    if (ec || !fs::exists(status)) return ProjectFileProblem::missing;
    if (!fs::is_regular_file(status)) return ProjectFileProblem::unreadable;
    std::ifstream in(path, std::ios::binary);
    if (!in) return ProjectFileProblem::unreadable;
    char first = 0;
    if (!in.get(first))
        return in.eof() ? ProjectFileProblem::empty : ProjectFileProblem::unreadable;
    return ProjectFileProblem::none;
}

bool check_project_file(const fs::path& path)
{
    // Returns false only when the first line is not a project header. It raises for UTF-16 text
    // and for a user-defined shape section that is cut short or has a bad point count, and returns
    // true otherwise. Lines outside shape sections are skipped.
    ItemReader reader = ItemReader::from_file(path);
    if (is_utf16_text(reader.text())) raise_error(ErrorKind::file, kUtf16Refusal);
    if (!is_project_header_line(reader.read_line())) return false;
    // A section cut short is named with the last line of the file.
    auto ends_early = [&reader](const std::string& what) {
        if (!reader.at_end()) return;
        raise_error(ErrorKind::file, "the file ends early, in section " +
                                         std::string(keyword::user_defined_arch_shape) + ": " +
                                         what + " (line " + std::to_string(reader.item_line()) +
                                         ")");
    };
    const std::string no_end = "no " + std::string(keyword::end_user_defined_arch_shape) + " line";
    while (!reader.at_end()) {
        const std::string line = trimmed(reader.read_line());
        if (!equals_ignoring_case(line, keyword::user_defined_arch_shape)) continue;
        // Each pass reads one span line, its point-count line and that many point lines, until the
        // end keyword closes the section.
        for (;;) {
            ends_early(no_end);
            const std::string span_line = trimmed(reader.read_line());
            if (equals_ignoring_case(span_line, keyword::end_user_defined_arch_shape)) break;
            ends_early("no point count after the span line");
            const std::string count_line = reader.read_line();
            const long counted_on = reader.item_line();
            const long points = shape_point_count(count_line, counted_on);
            for (long i = 0; i < points; ++i) {
                ends_early(std::to_string(points) + " points counted on line " +
                           std::to_string(counted_on) + ", " + std::to_string(i) + " found");
                reader.read_line();
            }
        }
    }
    return true;
}

std::string project_window_caption(const std::string& saved_project_name)
{
    return main_window_caption() + " - " + saved_project_name;
}

// ---- commands -------------------------------------------------------------------------------

ProjectCommands::ProjectCommands(AnalysisSession& session, const HostServices& hosts,
                                 ProjectShell& shell, AnalysisDriver& driver)
    : session_(session), hosts_(hosts), shell_(shell), driver_(&driver)
{
}

std::string ProjectCommands::current_directory() const
{
    // Order of preference: the folder last chosen in the open dialog, then the start-up directory,
    // then the process's current directory.
    if (!current_directory_.empty()) return current_directory_;
    if (!session_.run_folders.start_up_directory.empty()) {
        return session_.run_folders.start_up_directory;
    }
    std::error_code ec;
    return fs::current_path(ec).string();
}

void ProjectCommands::set_status(const std::string& text)
{
    if (hosts_.status != nullptr) hosts_.status->set_status_text(text);
}

void ProjectCommands::Newfile_Click()
{
    // While the hourglass is shown, New does nothing.
    if (shell_.shows_hourglass()) return;
    // A No leaves the dirty flag set until the default project has replaced this one: a New
    // that fails keeps the change marked, so that the next command asks again.
    if (shell_.save_enabled() && shell_.dirty_flag() == 1) {
        // A prompt result of 1 stops the command before anything is cleared.
        if (shell_.prompt_to_save() == 1) return;
    }
    shell_.clear_picture();
    set_status("");
    session_.current_load_case = 1.0;

    const std::string folder = current_directory();
    ModelFileLocation& model = session_.model_file_location;
    // Kept so that a failed default-project write can put the old location back.
    const ModelFileLocation before = model;
    model.model_file_stem = choose_new_project_name(folder);
    model.model_file_folder = with_trailing_slash(folder);
    try {
        write_default_project(session_.run_folders.working_folder,
                              session_.run_folders.working_stem);
    } catch (const TavoError&) {
        // Without a working copy there is nothing to build: keep the project that was open.
        model = before;
        if (hosts_.messages != nullptr) show_file_not_found_error(*hosts_.messages);
        return;
    }
    // Flag 1 makes take_over_project skip the copy, because the default project has just been
    // written into the working folder. It still records the saved name and caption and points the
    // model location at the working copy.
    initialise_parameters(1);
    shell_.set_dirty_flag(0);

    shell_.clear_picture();
    set_status("");
    shell_.VisProps();
    shell_.clear_block_overrides();
    shell_.start_new_bridge_wizard();
}

OpenOutcome ProjectCommands::openfileoption_Click()
{
    OpenOutcome outcome;
    // State 2 opens the command-line file once and moves to state 1, so later Opens show the
    // dialog.
    if (startup_.startup_state == 2) {
        startup_.startup_state = 1;
        std::string path = startup_.command_line_file;
        // Strips the quotes that command_line_file_from_arguments added. A path shorter than two
        // characters becomes empty, which later fails in split_project_path as not found.
        path = path.size() >= 2 ? path.substr(1, path.size() - 2) : std::string();
        std::int16_t have_path = 1;
        outcome = open_project_file(have_path, path);
    } else {
        std::int16_t have_path = 0;
        std::string path;
        outcome = open_project_file(have_path, path);
    }
    // Runs after every outcome, including a cancel.
    shell_.clear_block_overrides();
    return outcome;
}

// have_path is in and out: 1 means use path, 0 means ask with the dialog, and it is always 0 on
// return.
OpenOutcome ProjectCommands::open_project_file(std::int16_t& have_path, std::string& path)
{
    if (shell_.shows_hourglass()) return OpenOutcome::refused_busy;
    // A No leaves the dirty flag set until another project has replaced this one: an Open
    // cancelled in its dialog or refused keeps the change marked (and asked about again).
    if (shell_.dirty_flag() == 1) {
        // A prompt result of 1 cancels the command, and the dirty flag stays as it was.
        if (shell_.prompt_to_save() == 1) return OpenOutcome::cancelled;
    }
    std::string chosen;
    if (have_path == 1) {
        chosen = path;
    } else {
        const std::optional<std::string> picked = shell_.choose_project_file(current_directory());
        if (!picked || picked->empty()) {
            have_path = 0;
            return OpenOutcome::cancelled;
        }
        chosen = *picked;
        // The dialog moves the current directory to the folder it was left in.
        const std::size_t slash = chosen.rfind('/');
        // Only dialog choices move current_directory_; a command-line path does not.
        if (slash != std::string::npos) current_directory_ = chosen.substr(0, slash);
    }
    have_path = 0;
    const OpenOutcome outcome = open_chosen_file(chosen);
    // Only a successful open clears the dirty flag.
    if (outcome == OpenOutcome::opened) shell_.set_dirty_flag(0);
    return outcome;
}

OpenOutcome ProjectCommands::open_chosen_file(const std::string& named)
{
    // The project's folder is kept whole: the report is copied beside it, the recent list and
    // the messages name it, also once the program has left the directory it started in.
    const std::string chosen =
        absolute_project_path(named, session_.run_folders.start_up_directory);
    MessageHost* messages = hosts_.messages;
    auto not_found = [messages, &chosen] {
        if (messages != nullptr) {
            messages->show_message(std::string(kFileNotFoundWords) + "\r\n" + chosen,
                                   MessageIcon::exclamation, MessageButtons::ok, kFileErrorTitle);
        }
        return OpenOutcome::not_found;
    };
    const std::optional<ProjectPathParts> parts = split_project_path(chosen);
    if (!parts) return not_found();

    // The extension is compared without case, so ".DAT" also converts.
    if (lower_ascii(parts->extension) == "dat") {
        const std::string& working = session_.run_folders.working_folder;
        std::error_code ec;
        const fs::path scratch_root =
            working.empty() ? fs::temp_directory_path(ec) : fs::path(working);
        // Without a message host there is no way to ask about overwriting, so the conversion is
        // not tried.
        if (messages == nullptr) return OpenOutcome::conversion_failed;
        switch (convert_old_project(parts->folder, parts->stem, scratch_root, *messages)) {
            case ConversionOutcome::converted:
                break;
            case ConversionOutcome::declined:
                return OpenOutcome::conversion_declined;
            case ConversionOutcome::failed:
                return OpenOutcome::conversion_failed;
        }
    }

    // The .tvx with the chosen stem is opened whatever the chosen extension was, so choosing
    // "arch.txt" opens "arch.tvx".
    const std::string project = parts->folder + parts->stem + ".tvx";
    // Each refusal names the file and what is wrong with it, after the program's own words.
    auto refuse = [messages, &project](const char* words, const char* title,
                                       const std::string& what) {
        if (messages == nullptr) return;
        std::string text = std::string(words) + "\r\n" + project;
        if (!what.empty()) text += "\r\n" + what;
        messages->show_message(text, MessageIcon::exclamation, MessageButtons::ok, title);
    };
    // Checked before any session state changes, so each refusal here leaves the open project
    // untouched.
    switch (project_file_problem(project)) {
        case ProjectFileProblem::none:
            break;
        case ProjectFileProblem::missing:
            refuse(kFileNotFoundWords, kFileErrorTitle, "");
            return OpenOutcome::not_found;
        case ProjectFileProblem::unreadable:
            refuse(kFileNotFoundWords, kFileErrorTitle, "The file cannot be read.");
            return OpenOutcome::not_found;
        case ProjectFileProblem::empty:
            session_.status_text = kInvalidDataWords;
            refuse(kInvalidDataWords, kInvalidDataTitle, "The file is empty.");
            return OpenOutcome::invalid_data;
    }
    bool is_project = false;
    try {
        is_project = check_project_file(project);
    } catch (const std::exception& e) {
        // Broken user-defined shapes: refused before anything of the open project is touched.
        session_.status_text = kInvalidDataWords;
        refuse(kInvalidDataWords, kInvalidDataTitle, e.what());
        return OpenOutcome::invalid_data;
    }
    if (!is_project) {
        session_.status_text = kInvalidDataWords;
        refuse(kInvalidDataWords, kInvalidDataTitle,
               "It is not a project file: its first line is no project header.");
        return OpenOutcome::invalid_data;
    }
    // Used only when no working-copy snapshot exists and the build fails.
    const ModelFileLocation location_before = session_.model_file_location;
    const SavedProjectLocation saved_before = session_.saved_project_location;
    std::optional<PreviousProject> previous;
    try {
        // Reads the current working copy into memory before take_over_project overwrites it.
        previous = keep_previous_project();
        session_.model_file_location.model_file_folder = parts->folder;
        session_.model_file_location.model_file_stem = parts->stem;
        shell_.clear_picture();
        shell_.VisProps();
        // Messages are held while the model is built and released on every way out of this block,
        // including an exception.
        struct HeldMessages {
            ProjectShell& shell;
            explicit HeldMessages(ProjectShell& s) : shell(s) { shell.hold_messages(true); }
            ~HeldMessages() { shell.hold_messages(false); }
        } held(shell_);
        initialise_parameters(0);
        // Set by initialise_parameters when take_over_project refuses the file, or by the reader.
        if (session_.reading_project_file == 1.0) {
            // Not readable as a project ("Input file has invalid format", shown once the
            // window is back): the project that was open comes back with its working copy and
            // caption; without one the caption names no project.
            if (previous) {
                restore_previous_project(*previous);
            } else {
                shell_.set_caption(main_window_caption());
            }
            return OpenOutcome::unreadable;
        }
        set_status("");
    } catch (const std::exception& e) {
        // The copy into the working folder or the build failed: the project that was open
        // comes back, and the message gives the real cause.
        std::string cause = e.what();
        // Filesystem errors are rewritten to name the paths and the system's reason.
        if (const auto* fs_error = dynamic_cast<const fs::filesystem_error*>(&e)) {
            cause = "The file could not be copied or read: " + fs_error->path1().string();
            if (!fs_error->path2().empty()) cause += " to " + fs_error->path2().string();
            cause += " (" + fs_error->code().message() + ")";
        }
        // Restoring can throw in turn; the project is then marked invalid instead of the error
        // escaping.
        try {
            if (previous) {
                restore_previous_project(*previous);
            } else {
                session_.model_file_location = location_before;
                session_.saved_project_location = saved_before;
                session_.model_invalid = true;
                shell_.set_caption(main_window_caption());
            }
        } catch (const std::exception&) {
            // The working copy is back but its model could not be built again.
            session_.model_invalid = true;
        }
        refuse(kFileNotFoundWords, kFileErrorTitle, cause);
        return OpenOutcome::not_found;
    }
    try {
        // Written last, so a failure to store the list never undoes an open that has already
        // succeeded.
        shell_.update_recent_files();
    } catch (const std::exception&) {
        // The project is open; a settings file that cannot be written only loses the list.
    }
    tell_names_in_another_code_page();
    return OpenOutcome::opened;
}

// Scans the file the model location names, which is the working copy once the project is taken
// over, and shows the code-page remark when there is one.
void ProjectCommands::tell_names_in_another_code_page()
{
    if (hosts_.messages == nullptr) return;
    const ModelFileLocation& model = session_.model_file_location;
    std::string text;
    try {
        text = code_page_names_text(names_in_another_code_page(
            read_whole_file(model.model_file_folder + model.model_file_stem + ".tvx")));
    } catch (const std::exception&) {
        return;  // the project is open; only the remark is lost
    }
    if (!text.empty()) {
        hosts_.messages->show_message(text, MessageIcon::information, MessageButtons::ok, "TAVO");
    }
}

// A snapshot is taken only when the model is already the working copy. It reads every regular file
// named working_stem plus a dot, and returns nullopt on a read error or when the .tvx is not among
// the files.
std::optional<ProjectCommands::PreviousProject> ProjectCommands::keep_previous_project() const
{
    const RunFolders& run = session_.run_folders;
    const ModelFileLocation& model = session_.model_file_location;
    if (run.working_folder.empty() || model.model_file_stem != run.working_stem ||
        model.model_file_folder != run.working_folder) {
        return std::nullopt;
    }
    PreviousProject previous;
    previous.location = model;
    previous.saved = session_.saved_project_location;
    const std::string prefix = run.working_stem + ".";
    std::error_code ec;
    // A directory error ends the loop silently with the files read so far.
    for (fs::directory_iterator it(run.working_folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0 || !it->is_regular_file(ec)) continue;
        std::ifstream in(it->path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        if (!in && !in.eof()) return std::nullopt;
        previous.files.emplace_back(name, text.str());
    }
    const bool has_project = std::any_of(previous.files.begin(), previous.files.end(),
                                         [&](const auto& f) { return f.first == prefix + "tvx"; });
    if (!has_project) return std::nullopt;
    return previous;
}

// Deletes every file with the working-stem prefix, writes back the snapshot, restores both
// locations and the caption, and rebuilds. Because the model location is then the working copy,
// initialise_parameters skips take_over_project.
void ProjectCommands::restore_previous_project(const PreviousProject& previous)
{
    const RunFolders& run = session_.run_folders;
    const fs::path working(run.working_folder);
    const std::string prefix = run.working_stem + ".";
    std::error_code ec;
    std::vector<fs::path> now;
    for (fs::directory_iterator it(working, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().filename().string().rfind(prefix, 0) == 0) now.push_back(it->path());
    }
    // Removing first means files the failed open added, and the snapshot lacks, do not survive.
    for (const fs::path& p : now) fs::remove(p, ec);
    for (const auto& [name, text] : previous.files) {
        std::ofstream out(working / name, std::ios::binary);
        out << text;
    }
    session_.model_file_location = previous.location;
    session_.saved_project_location = previous.saved;
    shell_.set_caption(project_window_caption(previous.saved.saved_project_name));
    shell_.clear_picture();
    shell_.VisProps();
    initialise_parameters(0);
}

void ProjectCommands::initialise_parameters(const std::int16_t& copy_flag)
{
    const RunFolders& run = session_.run_folders;
    const ModelFileLocation& model = session_.model_file_location;
    // Paths are case-sensitive here, so the working copy is recognised by exact names.
    if (model.model_file_stem != run.working_stem ||
        model.model_file_folder != run.working_folder) {
        const std::string refusal = take_over_project(copy_flag);
        if (!refusal.empty()) {
            // Refused as the reader refuses a file: nothing is built from it.
            session_.reading_project_file = 1.0;
            session_.model_invalid = true;
            const SavedProjectLocation& saved = session_.saved_project_location;
            if (hosts_.messages != nullptr && hosts_.main_window != nullptr) {
                show_invalid_format_error(
                    *hosts_.messages, *hosts_.main_window, refusal,
                    saved.saved_project_folder + saved.saved_project_name + ".tvx");
            } else if (hosts_.main_window != nullptr) {
                hosts_.main_window->VisProps2();
            }
            return;
        }
    }
    // The session arrays are sized and cleared before the driver's step runs on the new model.
    reset_for_new_model();
    shell_.set_default_pointers();
    std::int16_t mode = -1;
    driver_->run_analysis_step(mode);
    // The load-case box's maximum follows the count that the driver's step left in the session.
    shell_.set_load_case_maximum(session_.analysis_load_cases.load_case_count);
}

// Records the saved name and folder from the model location before that location is rewritten, so
// the caption and later messages name the user's file rather than the working copy.
std::string ProjectCommands::take_over_project(const std::int16_t& copy_flag)
{
    std::string refusal;
    ModelFileLocation& model = session_.model_file_location;
    SavedProjectLocation& saved = session_.saved_project_location;
    const RunFolders& run = session_.run_folders;
    saved.saved_project_name = model.model_file_stem;
    saved.saved_project_folder = model.model_file_folder;
    shell_.set_caption(project_window_caption(saved.saved_project_name));

    // Only flag 0 copies the project's files into the working folder; the refusal text comes back
    // through the pointer.
    if (copy_flag == 0) {
        // Each step is skipped when it fails; the model is then built from whatever working
        // copy there is. The project's own geometry files come along, as the runner takes them.
        const fs::path working(run.working_folder.empty() ? std::string(".") : run.working_folder);
        static_cast<void>(make_working_copy(model.model_file_folder + model.model_file_stem,
                                            working / run.working_stem, &refusal));
    }
    // From here on the model location names the working copy, so a second initialise_parameters
    // does not take the project over again.
    model.model_file_stem = run.working_stem;
    model.model_file_folder = run.working_folder;
    return refusal;
}

void ProjectCommands::reset_for_new_model()
{
    using namespace bounds;
    // The bounds are the model's limits, so an eight-span, seven-ring model fits.
    CrushingDepths& depths = session_.crushing_depths;
    // Each dimension runs from 0 to its bound inclusive, and the ring dimension has one extra
    // entry.
    depths.crushing_depth.redim({{0, kSpan}, {0, kRing + 1}, {0, kJoint}});
    depths.crushing_depth_previous.redim({{0, kSpan}, {0, kRing + 1}, {0, kJoint}});
    depths.crushing_chord_low.redim({{0, kSpan}, {0, kRing + 1}, {0, kJoint}});
    GrossDisplacementState& gross = session_.gross_displacement_state;
    gross.passive_support_flags.redim({{0, kPassiveSupport}});
    session_.springing_angles.span_has_user_shape.redim({{0, kSpan}});

    // The scalars are zeroed so that no displacement, crushing or load-factor result from the
    // previous model carries over.
    gross.gross_vertical_displacement = 0.0;
    gross.gross_radial_displacement = 0.0;
    gross.gross_displacement_run = 0.0;
    gross.gross_displacement_option = 0.0;
    gross.displaced_geometry_written = 0.0;
    CrushingIterationSettings& crushing = session_.crushing_iteration_settings;
    crushing.finite_strength_on = 0.0;
    crushing.analysis_count = 0;
    crushing.plotted_analysis_count = 0.0;
    session_.analysis_result.load_factor = 0.0;
    session_.analysis_result.previous_load_factor = 0.0;
    session_.block_model.glued_joints_present = 0.0;
    session_.bridge_data.lhs_abutment_present = 0.0;
    session_.bridge_data.rhs_abutment_present = 0.0;
}

}  // namespace tavo
