// The four projects used last: the list RecentFiles, its settings file "tavo.ini" (eight
// lines, a name and a folder per entry, CR LF), the File menu's captions and the welcome
// dialog's rows. No widget here; the main window and the welcome dialog show what these give.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace tavo {

inline constexpr int kRecentFileMax = 4;
inline constexpr std::string_view kSettingsFileName = "tavo.ini";
// A welcome row of folder and name this long or longer shows only its end.
inline constexpr std::size_t kWelcomeRowLimit = 58;
inline constexpr std::size_t kWelcomeRowTail = 53;

struct RecentFiles {
    // Entries 1 to 4 (0 unused): base name without ".tvx", and its folder ending with "/".
    // Entries 1 to recent_file_count are filled, entry 1 the most recent; names are unique.
    std::array<std::string, kRecentFileMax + 1> recent_file_names;
    std::array<std::string, kRecentFileMax + 1> recent_file_folders;
    std::int16_t recent_file_count = 0;
};

// settings_folder & "tavo.ini".
std::filesystem::path settings_file_path(const std::string& settings_folder);

// Reads the settings file, each line whole as one value. The entries are filled densely from
// the complete name-and-folder pairs in file order: an empty name (a gap in a hand-edited
// file), a name whose folder line is missing and a name already listed are passed over.
// Nothing when the file cannot be opened.
std::optional<RecentFiles> read_recent_files(const std::filesystem::path& settings_file);

// Moves the project name in folder to the top: an entry of the same name (wherever its folder)
// is taken out, and with a full list the fourth entry drops out.
void move_to_top(RecentFiles& list, const std::string& name, const std::string& folder);

// The eight lines of the settings file, empty lines for entries not in use, each with CR LF.
std::string settings_file_text(const RecentFiles& list);

// Replaces the settings file with the list (written beside it, then renamed). Raises
// ErrorKind::file when it cannot be written; the old file is then as it was.
void write_recent_files(const std::filesystem::path& settings_file, const RecentFiles& list);

// "&" & k & " " & name & ".tvx": the File menu's caption of entry k.
std::string recent_file_caption(int k, const std::string& name);

// folder & name when shorter than 58 characters, else " ... " and its last 53 characters.
std::string welcome_row_text(const std::string& folder, const std::string& name);

// folder & name & ".tvx" of entry k (1..count).
std::string recent_file_path(const RecentFiles& list, int k);

}  // namespace tavo
