// Rules of the vehicle library dialog that need no widget.
#pragma once

#include <string>

namespace tavo {

// An edit of the axle grid: column 1 position (any value), 2 width (mm, not negative),
// 3 intensity (kN, above 0); 0 is let through into an empty cell. True when refused with
// "Invalid value - please re-enter".
bool axle_edit_refused(int column, double value, bool cell_empty);

// A name typed into the add or rename dialog: empty is ignored, a double quote is refused (it
// would start a quoted item in the project and vehicle files); blanks at either end do not make
// a new name, so "A " is the same vehicle as "A".
enum class VehicleNameCheck { ignored, refused_quote, ok };
VehicleNameCheck check_vehicle_name(const std::string& name);

// Two names are the same vehicle when equal once blanks at either end are trimmed.
bool same_vehicle_name(const std::string& a, const std::string& b);

}  // namespace tavo
