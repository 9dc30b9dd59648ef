// Start-up and shutdown routines of the main window that need no window: the clean-up of the
// working folders earlier runs left, this run's working folder, the font-scale check, the New
// command's name chooser and default project and the Open command's header check.
// Plain C++ with POSIX; the folders, the random source and the owner are passed in.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"
#include "platform/version.h"

namespace tavo {

// Title of message boxes that carry no title of their own.
inline constexpr std::string_view kApplicationTitle = "TAVO";

// ---------------------------------------------------------------------------------------------
// Working folders

// File names in the settings folder.
inline constexpr std::string_view kTempFolderListName = "tavo.in2";

// A working folder is "tvx" and a number 0..kWorkingFolderNumberRange - 1.
inline constexpr std::string_view kWorkingFolderPrefix = "tvx";
inline constexpr int kWorkingFolderNumberRange = 99999;
// Draws before giving up on a free name. With 99999 names a busy temp folder still finds one
// within a few draws; the limit only stops a broken random source from spinning for ever.
inline constexpr int kWorkingFolderDrawLimit = 1000;

// Uniform pseudo-random numbers in [0, 1).
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual double next_uniform() = 0;
};

// The program's random source, seeded from the clock at construction.
class ClockSeededRandom final : public RandomSource {
public:
    ClockSeededRandom();
    double next_uniform() override;

private:
    std::mt19937_64 engine_;
    std::uniform_real_distribution<double> uniform_{0.0, 1.0};
};

// What the clean-up of the temp-folder list did, entry by entry (texts as listed, without the
// line end).
struct TempListCleanUp {
    bool list_found = false;             // the list existed and could be opened and locked
    std::vector<std::string> removed;    // working folders emptied and removed
    std::vector<std::string> kept;       // acted on but still there; written back to the list
    std::vector<std::string> dropped;    // lines not acted on, or naming a folder already gone
};

// Removes the working folders of earlier runs listed in settings_folder & "tavo.in2".
// A line is acted on only when it is an absolute path, without "." or ".." parts, whose parent
// is temp_folder and whose name is "tvx" followed by digits, and which is a real folder (not a
// symbolic link) owned by `owner`. Of such a folder only the entries directly inside that are
// not folders are removed (a symbolic link inside is removed as a link), then the folder
// itself; nothing is removed recursively. A failure on one entry (a file that cannot be
// removed, a folder left inside) keeps that entry and goes on with the next. Afterwards the
// list holds the kept entries (it is emptied, not deleted, when none remain). Other lines are
// dropped unread. Missing list, a list that cannot be opened or is a symbolic link: nothing
// is done. An empty or relative temp_folder: nothing is done and the list is left as it is,
// since no entry can be checked against it. The list is locked (flock) while it is rewritten,
// so an instance that exits meanwhile appends its line after the rewrite. Never throws.
TempListCleanUp clean_up_earlier_runs(const std::string& settings_folder,
                                      const std::string& temp_folder, uid_t owner);
TempListCleanUp clean_up_earlier_runs(const std::string& settings_folder,
                                      const std::string& temp_folder);  // owner: getuid()

// Appends working_folder and CR LF to settings_folder & "tavo.in2", creating it (mode 0600)
// when missing. Every failure is ignored and writes nothing.
void note_down_temp_dir(const std::string& settings_folder, const std::string& working_folder);

// "tvx" followed by Int(u * 99999) without leading zeros. Raises ErrorKind::invalid_argument
// for u outside [0, 1).
std::string working_folder_name(double uniform);

// Makes this run's working folder temp_folder & "tvx" & n with mode 0700, drawing n again
// while the name is taken. Returns the folder with a trailing "/" (relative to the current
// directory when temp_folder is empty). Raises ErrorKind::file when the folder cannot be made
// or no free name turned up within kWorkingFolderDrawLimit draws.
std::string create_working_folder(const std::string& temp_folder, RandomSource& random);

// ---------------------------------------------------------------------------------------------
// Font scale

// The screen's font scale against the standard 96 dots per inch: 1.0 at 100 %, 1.25 at 125 %.
// Qt reports the scale either as a device pixel ratio or as a logical DPI, so both count.
float font_scale_ratio(double device_pixel_ratio, double logical_dpi);

// 0.99 <= ratio <= 1.27, compared as 32-bit floats (the bounds pass; NaN does not).
bool is_standard_font_scale(float ratio);

inline constexpr std::string_view kNonStandardFontMessage =
    "Non-standard windows font size detected.\r\nReset font size (to 100% or 125%) and try again.";

// With a standard ratio returns true and does nothing. Otherwise shows the non-standard font
// message (exclamation, OK, "TAVO"), removes the working folder just made (it must still be
// empty; a folder with anything in it is left) and returns false: the caller ends the program.
bool check_font_scale(float ratio, const std::string& working_folder, MessageHost& messages);

// ---------------------------------------------------------------------------------------------
// New and Open

// The New command's project name for `folder`: "bridge1", or the first of "Bridge2",
// "Bridge3", ... whose name & ".tvx" does not exist there. A folder that cannot be read counts
// as empty.
std::string choose_new_project_name(const std::filesystem::path& folder);

// The Open command's header check on the file's first line (CR LF or LF already removed or
// not): the text before any comma, leading blanks dropped, cut to 10 characters and lower-
// cased must be "systemdata" or "vars".
bool is_project_header_line(std::string_view first_line);

// The default project New writes: the project format's 23-line template, CR LF line ends.
std::string_view default_project_text();

// Writes the default project as working_folder & working_stem & ".tvx", replacing any earlier
// one. Raises ErrorKind::file when it cannot be written in full.
void write_default_project(const std::string& working_folder, const std::string& working_stem);

}  // namespace tavo
