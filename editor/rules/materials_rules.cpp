/*
 * Maps each horizontal-pressure option to the controls it enables and the fields it zeroes, and
 * toggles a passive-zone cell; both functions depend only on their arguments.
 */
#include "editor/rules/materials_rules.h"

namespace tavo {

PressureControls pressure_option_controls(PressureOption option, bool automatic_zones_ticked)
{
    PressureControls c;
    switch (option) {
        case PressureOption::none:
            c.zero_soil_pressure = true;
            c.zero_soil_kp = true;
            // With no pressure the grid is always disabled, whatever the check box shows.
            c.supports_grid_enabled = false;
            break;
        case PressureOption::uniform:
            c.soil_pressure_enabled = true;
            c.zero_soil_kp = true;
            c.automatic_zones_enabled = true;
            break;
        case PressureOption::classical:
            c.zero_soil_pressure = true;
            c.soil_kp_enabled = true;
            c.automatic_zones_enabled = true;
            break;
    }
    // With automatic zones ticked the grid keeps the disabled state the check box gave it.
    if (option != PressureOption::none && !automatic_zones_ticked) c.supports_grid_enabled = true;
    return c;
}

std::string toggled_support_cell(const std::string& text)
{
    // The match is exact and case-sensitive: "No" becomes "Yes", while "yes" or an empty cell
    // becomes "No".
    return text == "No" ? "Yes" : "No";
}

}  // namespace tavo
