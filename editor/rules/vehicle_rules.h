// Rules of the vehicle library dialog that need no widget.
#pragma once

#include <string>
#include <vector>

namespace tavo {

// An edit of the axle grid: column 1 position, 2 width, 3 intensity, each within its range of
// the valid-value table (width 0 to 100000 mm, intensity above 0); 0 is let through into an
// empty cell. True when refused with "Invalid value - please re-enter".
bool axle_edit_refused(int column, double value, bool cell_empty);

// A name typed into the add or rename dialog (UTF-8): empty is ignored, a double quote is
// refused (it would start a quoted item in the project and vehicle files); blanks at either end
// do not make a new name, so "A " is the same vehicle as "A".
// A name with a character the project file's code page (Windows-1252) lacks is refused: it
// would be written "?" ("Мост" and "Брод" would both be "????"); so is one with a comma or a
// line break, which would end the name's item in the file. Blanks and tabs at either end are
// no part of a name. A name the file's readers would
// take for a section word or end marker ("END", "USER_SPAN_DETAILS_1") is refused too; one the
// writer would make empty is ignored.
enum class VehicleNameCheck { ignored, refused_quote, refused_characters, refused_file_word, ok };
VehicleNameCheck check_vehicle_name(const std::string& name);

// The characters of a name that the project file cannot hold as typed, each once, in order.
std::vector<std::string> unwritable_name_characters(const std::string& name);

// The refusal of such a name, naming its characters; it ends "please choose a new name" in the
// dialogs, "please modify name in file" for an imported vehicle.
std::string unwritable_name_text(const std::string& name, bool imported);

// Two names are the same vehicle when the writer makes them the same item: blanks and tabs at
// either end trimmed ("A\t" is "A"), as both readers of the project file compare names.
bool same_vehicle_name(const std::string& a, const std::string& b);

}  // namespace tavo
