// Horizontal-pressure options and the passive-zone cells of the Materials pages.
#include "editor/rules/materials_rules.h"

#include <gtest/gtest.h>

namespace tavo {
namespace {

// Going by the rows, none disables and zeroes both soil pressure and Kp. Uniform enables pressure
// and zeroes Kp, and classical does the reverse. Zones and the supports grid are on except under
// none. With the box ticked under uniform or classical, the grid gets no value at all; otherwise
// ticking changes nothing.
TEST(PressureOptions, EnabledAndZeroedControls)
{
    struct Row {
        PressureOption option;
        bool ticked;
        bool pressure_on, pressure_zeroed, kp_on, kp_zeroed, zones_on;
        std::optional<bool> grid;
    } rows[] = {
        {PressureOption::none, false, false, true, false, true, false, false},
        {PressureOption::none, true, false, true, false, true, false, false},
        {PressureOption::uniform, false, true, false, false, true, true, true},
        {PressureOption::uniform, true, true, false, false, true, true, std::nullopt},
        {PressureOption::classical, false, false, true, true, false, true, true},
        {PressureOption::classical, true, false, true, true, false, true, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.option) * 10 + row.ticked);
        const PressureControls c = pressure_option_controls(row.option, row.ticked);
        EXPECT_EQ(c.soil_pressure_enabled, row.pressure_on);
        EXPECT_EQ(c.zero_soil_pressure, row.pressure_zeroed);
        EXPECT_EQ(c.soil_kp_enabled, row.kp_on);
        EXPECT_EQ(c.zero_soil_kp, row.kp_zeroed);
        EXPECT_EQ(c.automatic_zones_enabled, row.zones_on);
        EXPECT_EQ(c.supports_grid_enabled, row.grid);
    }
}

// Only an exact "No" toggles to "Yes". Every other text, including an empty one, gives "No".
TEST(PressureOptions, SupportCellToggle)
{
    EXPECT_EQ(toggled_support_cell("No"), "Yes");
    EXPECT_EQ(toggled_support_cell("Yes"), "No");
    EXPECT_EQ(toggled_support_cell(""), "No");
    EXPECT_EQ(toggled_support_cell("maybe"), "No");
}

}  // namespace
}  // namespace tavo
