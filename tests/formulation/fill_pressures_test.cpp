// Horizontal fill forces of the top ring (pressure options, wedge cap, passive zones, support
// blocks) and the masonry backing's override, on hand-made block models.
#include "formulation/fill_pressures.h"

#include <gtest/gtest.h>

#include <cmath>

#include "hand_model.h"

namespace tavo {
namespace {

using testing::HandModel;

struct PressureRow {
    const char* name;
    ModelPoint c2, c3;         // the block's upper side
    double classical = 1.0;    // classical_pressure_on
    float kp = 0.0F;           // passive_pressure_coefficient
    std::int16_t uniform = 0;  // uniform_pressure_value, kN/m2
    double left_flag = 1.0;    // passive_zone_flags of the span's sides
    double right_flag = 1.0;
    float vertical_area = 0.5F;  // m2
    bool support_block = false;  // the block is the span's only support block
    double lhs_profile = 0.0;
    double expected;  // kN
};

// Vertical fill load 10 kN over 0.5 m2 (20 kN/m2), horizontal area 0.3 m2, fill-arch friction
// angle 0.5 rad. The wedge caps the force at 10 x tan(lambda + 0.5), lambda the upper side's
// slope angle; a rise of 10 in 100 gives lambda = atan(0.1).
TEST(ComputeFillPressures, OptionsCapAndSides)
{
    const double gentle_cap = 10.0 * std::tan(std::atan(0.1) + 0.5);
    // clang-format off
    const PressureRow rows[] = {
        // 0.3 x (-0.5 x 20) = -3, below the cap of 6.84.
        {"classical below the cap", {0, 0}, {100, 10}, 1.0, 0.5F, 0, 1, 1, 0.5F, false, 0, -3.0},
        {"classical capped", {0, 0}, {100, 10}, 1.0, 2.0F, 0, 1, 1, 0.5F, false, 0, -gentle_cap},
        // atan(5) + 0.5 is past pi/2: the wedge never caps.
        {"steep side uncapped", {0, 0}, {10, 50}, 1.0, 2.0F, 0, 1, 1, 0.5F, false, 0, -12.0},
        {"vertical side uncapped", {0, 0}, {0, 100}, 1.0, 2.0F, 0, 1, 1, 0.5F, false, 0, -12.0},
        {"no vertical area", {0, 0}, {100, 10}, 1.0, 2.0F, 0, 1, 1, 0.0F, false, 0, 0.0},
        // The uniform pressure keeps the sign the project file gives it: -20 x 0.3.
        {"uniform pressure", {0, 0}, {100, 10}, 0.0, 0.0F, -20, 1, 1, 0.5F, false, 0, -6.0},
        {"uniform, positive", {0, 0}, {100, 10}, 0.0, 0.0F, 10, 1, 1, 0.5F, false, 0, 3.0},
        {"falling: right flag", {0, 10}, {100, 0}, 1.0, 0.5F, 0, 1, 0, 0.5F, false, 0, 0.0},
        {"rising: left flag", {0, 0}, {100, 10}, 1.0, 0.5F, 0, 0.5, 0, 0.5F, false, 0, -1.5},
        {"level: left flag", {0, 10}, {100, 10}, 1.0, 0.5F, 0, 0.5, 0, 0.5F, false, 0, -1.5},
        {"support block", {0, 0}, {100, 10}, 1.0, 0.5F, 0, 1, 1, 0.5F, true, 0, 0.0},
        {"support, left profile", {0, 0}, {100, 10}, 1.0, 0.5F, 0, 1, 1, 0.5F, true, 1.0, -3.0},
    };
    // clang-format on
    for (const PressureRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Two rings: ring 1 (below) gets no force; the block sits in ring 2.
        HandModel h(1, row.support_block ? 1 : 0, 2);
        AnalysisSession& s = h.s;
        s.material_properties.classical_pressure_on = row.classical;
        s.material_properties.passive_pressure_coefficient = row.kp;
        s.material_properties.uniform_pressure_value = row.uniform;
        s.material_properties.fill_arch_friction_angle = 0.5;
        s.bridge_data.lhs_abutment_profile_on = row.lhs_profile;
        BlockLoadTables& loads = s.block_load_tables;
        loads.passive_zone_flags(1, 0) = row.left_flag;
        loads.passive_zone_flags(1, 1) = row.right_flag;
        loads.vertical_pressure_areas(1, 1) = row.vertical_area;
        loads.horizontal_pressure_areas(1, 1) = 0.3;
        loads.vertical_fill_loads(1, 2, 1) = 10.0;
        loads.horizontal_fill_forces(1, 1, 1) = 99.0;
        h.set_upper_side(1, 2, 1, row.c2, row.c3);
        loads.total_fill_pressure_force = 99.0;

        compute_fill_pressures(s);
        EXPECT_NEAR(loads.horizontal_fill_forces(1, 2, 1), row.expected, 1e-12);
        EXPECT_EQ(loads.horizontal_fill_forces(1, 1, 1), 0.0);
        EXPECT_NEAR(loads.total_fill_pressure_force, row.expected, 1e-12);
    }
}

TEST(ComputeFillPressures, SkipFlagChangesNothing)
{
    HandModel h(1);
    AnalysisSession& s = h.s;
    s.block_load_tables.skip_fill_pressures = 1.0;
    s.block_load_tables.horizontal_fill_forces(1, 1, 1) = 7.0;
    s.block_load_tables.total_fill_pressure_force = 7.0;
    compute_fill_pressures(s);
    EXPECT_EQ(s.block_load_tables.horizontal_fill_forces(1, 1, 1), 7.0);
    EXPECT_EQ(s.block_load_tables.total_fill_pressure_force, 7.0);
}

// A ring of four blocks rising 100 and 50 mm to its crown and falling back. Each block's
// height is measured from the ring's end corner on its side: 100, 150, 150, 100 mm; with a
// dip, block 2 rises from -30 to -5 mm, below the ring's start (h = -5).
TEST(OverrideFillPressures, BlocksWithinTheBackingTakeItsPressure)
{
    const struct {
        const char* name;
        float backing;
        bool dip;
        bool overridden[5];  // blocks 1..4
    } rows[] = {
        {"no backing", 0.0F, false, {false, false, false, false, false}},
        {"no backing, a block below the ring's end",
         0.0F,
         true,
         {false, false, true, false, false}},
        {"backing 120", 120.0F, false, {false, true, false, false, true}},
        {"backing 150 is not above 150", 150.0F, false, {false, true, false, false, true}},
        {"backing 200", 200.0F, false, {false, true, true, true, true}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        HandModel h(4);
        AnalysisSession& s = h.s;
        h.set_upper_side(1, 1, 1, {0, 0}, {100, 100});
        h.set_upper_side(1, 1, 2, row.dip ? ModelPoint{100, -30} : ModelPoint{100, 100},
                         row.dip ? ModelPoint{200, -5} : ModelPoint{200, 150});
        h.set_upper_side(1, 1, 3, {200, 150}, {300, 100});
        h.set_upper_side(1, 1, 4, {300, 100}, {400, 0});
        s.material_properties.backing_depth = row.backing;
        BlockLoadTables& loads = s.block_load_tables;
        for (long b = 1; b <= 4; ++b) {
            loads.horizontal_pressure_areas(1, b) = 0.1 * b;
            loads.horizontal_fill_forces(1, 1, b) = 1.0;
        }
        loads.total_fill_pressure_force = 4.0;
        override_fill_pressures(s);
        for (long b = 1; b <= 4; ++b) {
            EXPECT_NEAR(loads.horizontal_fill_forces(1, 1, b),
                        row.overridden[b] ? -5000.0 * 0.1 * b : 1.0, 1e-9)
                << b;
        }
        EXPECT_EQ(loads.total_fill_pressure_force, 4.0);
    }
}

}  // namespace
}  // namespace tavo
