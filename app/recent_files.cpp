/*
 * Stores the recent-file list as name and folder line pairs in the settings file, in slots
 * numbered from 1. Reading drops empty and duplicate names. move_to_top shifts entries down to put
 * one name first. Writing always pads the file to kRecentFileMax pairs with CR LF line ends. The
 * remaining helpers build menu captions, welcome page rows and full paths from a slot.
 */
#include "app/recent_files.h"

#include <fstream>

#include "platform/file_replace.h"

namespace tavo {

namespace fs = std::filesystem;

fs::path settings_file_path(const std::string& settings_folder)
{
    // The folder and file name are joined as plain text, so the folder must already end with a
    // separator.
    return fs::path(settings_folder + std::string(kSettingsFileName));
}

std::optional<RecentFiles> read_recent_files(const fs::path& settings_file)
{
    std::ifstream in(settings_file, std::ios::binary);
    // A missing or unreadable file gives nullopt, which differs from an empty list.
    if (!in) return std::nullopt;
    auto read_line = [&in](std::string& line) {
        if (!std::getline(in, line)) return false;
        // A trailing CR is removed, so files written with CR LF read back as clean lines.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return true;
    };
    RecentFiles list;
    for (int k = 1; k <= kRecentFileMax; ++k) {
        std::string name;
        std::string folder;
        // At most kRecentFileMax pairs are read, and reading stops at the first incomplete pair.
        if (!read_line(name) || !read_line(folder)) break;
        // Empty names are the padding pairs that settings_file_text writes; they are skipped
        // without taking a slot.
        if (name.empty()) continue;
        bool listed = false;
        for (int j = 1; j <= list.recent_file_count; ++j) {
            // A duplicate name is dropped, and the first occurrence keeps its slot.
            listed = listed || list.recent_file_names[static_cast<std::size_t>(j)] == name;
        }
        if (listed) continue;
        const auto slot = static_cast<std::size_t>(++list.recent_file_count);
        list.recent_file_names[slot] = name;
        list.recent_file_folders[slot] = folder;
    }
    return list;
}

void move_to_top(RecentFiles& list, const std::string& name, const std::string& folder)
{
    int found = 0;
    for (int k = 1; k <= list.recent_file_count; ++k) {
        // If a name appears more than once, the last match wins.
        if (list.recent_file_names[static_cast<std::size_t>(k)] == name) found = k;
    }
    if (found == 0) {
        // A name not yet in the list either adds a slot or, when the list is full, reuses the last
        // slot, whose entry the shift below then overwrites: [A,B,C] full, then D, gives [D,A,B].
        if (list.recent_file_count < kRecentFileMax) ++list.recent_file_count;
        found = list.recent_file_count;
    }
    // For a name already present, entries above it move down one: [A,B,C] with C gives [C,A,B].
    for (int k = found - 1; k >= 1; --k) {
        const auto from = static_cast<std::size_t>(k);
        list.recent_file_names[from + 1] = list.recent_file_names[from];
        list.recent_file_folders[from + 1] = list.recent_file_folders[from];
    }
    list.recent_file_names[1] = name;
    list.recent_file_folders[1] = folder;
}

std::string settings_file_text(const RecentFiles& list)
{
    std::string text;
    for (int k = 1; k <= kRecentFileMax; ++k) {
        const auto slot = static_cast<std::size_t>(k);
        if (k <= list.recent_file_count) {
            text += list.recent_file_names[slot] + "\r\n" + list.recent_file_folders[slot] + "\r\n";
        } else {
            // Unused slots are written as two empty lines, so the file always holds kRecentFileMax
            // pairs.
            text += "\r\n\r\n";
        }
    }
    return text;
}

void write_recent_files(const fs::path& settings_file, const RecentFiles& list)
{
    replace_file_contents(settings_file, settings_file_text(list));
}

std::string recent_file_caption(int k, const std::string& name)
{
    // k 2 and name "bridge" give "&2 bridge.tvx"; the '&' marks the menu mnemonic.
    return "&" + std::to_string(k) + " " + name + ".tvx";
}

std::string welcome_row_text(const std::string& folder, const std::string& name)
{
    const std::string text = folder + name;
    // Counted in characters of the UTF-8 path, and cut only where a character starts.
    auto starts_character = [&text](std::size_t i) {
        // Only bytes that are not UTF-8 continuation bytes (10xxxxxx) start a character.
        return (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    };
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) characters += starts_character(i) ? 1 : 0;
    if (characters < kWelcomeRowLimit) return text;
    std::size_t start = text.size();
    // The loop walks back until kWelcomeRowTail character starts are found, so the cut always
    // lands on a lead byte; the row then shows " ... " followed by that tail.
    for (std::size_t kept = 0; start > 0 && kept < kWelcomeRowTail;) {
        --start;
        if (starts_character(start)) ++kept;
    }
    return " ... " + text.substr(start);
}

std::string recent_file_path(const RecentFiles& list, int k)
{
    // k is used as a slot without checking, so it must lie between 1 and recent_file_count.
    const auto slot = static_cast<std::size_t>(k);
    return list.recent_file_folders[slot] + list.recent_file_names[slot] + ".tvx";
}

}  // namespace tavo
