#include "editor/rules/vehicle_rules.h"

#include <string_view>

namespace tavo {

namespace {

std::string_view trimmed(std::string_view s)
{
    const auto first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

}  // namespace

bool axle_edit_refused(int column, double value, bool cell_empty)
{
    if (value == 0.0 && cell_empty) return false;
    if (column == 2) return value < 0.0;
    if (column == 3) return value <= 0.0;
    return false;
}

VehicleNameCheck check_vehicle_name(const std::string& name)
{
    if (name.empty()) return VehicleNameCheck::ignored;
    if (name.find('"') != std::string::npos) return VehicleNameCheck::refused_quote;
    return VehicleNameCheck::ok;
}

bool same_vehicle_name(const std::string& a, const std::string& b)
{
    return trimmed(a) == trimmed(b);
}

}  // namespace tavo
