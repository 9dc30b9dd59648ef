/*
 * Holds the vehicle library dialog's rules that need no widget: each axle grid edit is checked
 * against its column's valid range, and each typed name is screened for quotes, for characters the
 * project file cannot store and for reserved file words. Names are compared the way the file
 * writer would store them. unwritable_name_characters feeds both check_vehicle_name and the
 * refusal text, so both name the same characters.
 */
#include "editor/rules/vehicle_rules.h"

#include <algorithm>
#include <string_view>

#include "project/editor_tables.h"
#include "project/project_format.h"
#include "project/value_limits.h"
#include "project/vehicle_file.h"

namespace tavo {

bool axle_edit_refused(int column, double value, bool cell_empty)
{
    // A zero typed into an empty cell passes before any range check, and a column other than 1 to
    // 3 is never refused.
    if (value == 0.0 && cell_empty) return false;
    if (column == 1) return !valid::axle_position.contains(value);
    if (column == 2) return !valid::axle_width.contains(value);
    if (column == 3) return !valid::axle_intensity.contains(value);
    return false;
}

std::vector<std::string> unwritable_name_characters(const std::string& name)
{
    std::vector<std::string> characters = characters_outside_windows_1252(name);
    // A comma or a line break would end the name's item: the rest would be read as a number.
    for (const char* separator : {",", "\r", "\n"}) {
        if (name.find(separator) != std::string::npos) characters.emplace_back(separator);
    }
    // The stable sort orders the characters by where each is first found in the name; for "a,б"
    // the comma, found first, comes before "б".
    std::stable_sort(characters.begin(), characters.end(),
                     [&name](const std::string& a, const std::string& b) {
                         return name.find(a) < name.find(b);
                     });
    return characters;
}

std::string unwritable_name_text(const std::string& name, bool imported)
{
    std::string list;
    for (const std::string& c : unwritable_name_characters(name)) {
        if (!list.empty()) list += ", ";
        // Each character is quoted and separated by ", ", so a name holding a comma and "б" gives
        // "\",\", \"б\"".
        list += "\"" + c + "\"";
    }
    return "Vehicle names cannot hold " + list +
           (imported ? " (the project file cannot store them as typed) - please modify name in file"
                     : " (the project file cannot store them as typed) - please choose a new name");
}

VehicleNameCheck check_vehicle_name(const std::string& name)
{
    // The quote is tested before the other characters so that it gets its own refusal, and the
    // empty-item test comes after them, so a name of blanks only is ignored rather than refused.
    if (name.empty()) return VehicleNameCheck::ignored;
    if (name.find('"') != std::string::npos) return VehicleNameCheck::refused_quote;
    if (!unwritable_name_characters(name).empty()) return VehicleNameCheck::refused_characters;
    if (file_text_item(name).empty()) return VehicleNameCheck::ignored;
    if (is_reserved_file_word(name)) return VehicleNameCheck::refused_file_word;
    return VehicleNameCheck::ok;
}

bool same_vehicle_name(const std::string& a, const std::string& b)
{
    // Both names go through the same writer trimming before they are compared.
    return file_text_item(a) == file_text_item(b);
}

}  // namespace tavo
