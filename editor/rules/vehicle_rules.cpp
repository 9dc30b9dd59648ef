#include "editor/rules/vehicle_rules.h"

#include <string_view>

#include "project/editor_tables.h"
#include "project/project_format.h"
#include "project/value_limits.h"

namespace tavo {

bool axle_edit_refused(int column, double value, bool cell_empty)
{
    if (value == 0.0 && cell_empty) return false;
    if (column == 1) return !valid::axle_position.contains(value);
    if (column == 2) return !valid::axle_width.contains(value);
    if (column == 3) return !valid::axle_intensity.contains(value);
    return false;
}

VehicleNameCheck check_vehicle_name(const std::string& name)
{
    if (name.empty()) return VehicleNameCheck::ignored;
    if (name.find('"') != std::string::npos) return VehicleNameCheck::refused_quote;
    if (file_text_item(name).empty()) return VehicleNameCheck::ignored;
    if (is_reserved_file_word(name)) return VehicleNameCheck::refused_file_word;
    return VehicleNameCheck::ok;
}

bool same_vehicle_name(const std::string& a, const std::string& b)
{
    return file_text_item(a) == file_text_item(b);
}

}  // namespace tavo
