// Records of the loads: per-block dead loads and fill pressures, the live loads of every load
// case as point loads, the axle loads per case, the analysis side's vehicle library and load
// cases, and the staged points of user-defined spans. Forces kN, lengths mm, areas m2.
#pragma once

#include <cstdint>
#include <string>

#include "analysis/table_bounds.h"
#include "platform/checked_table.h"

namespace tavo {

struct BlockLoadTables {
    Table3<double> block_weights;            // (span, ring, block) kN
    Table3<double> vertical_fill_loads;      // (span, ring, block) kN
    Table3<double> horizontal_fill_forces;   // (span, ring, block) kN, signed
    Table2<float> vertical_pressure_areas;   // (span 0..8, block 0..160) m2
    Table2<double> horizontal_pressure_areas;  // (span 0..8, block 0..160) m2
    Table2<double> passive_zone_flags;       // (span, side 0..1) 1.0 = fill pressure on that side
    // (record 0..1000, field 0..5): span, ring, block, change type (1 weight, 2 vertical
    // pressure, 3 horizontal pressure), value; the first record with span 0 ends the list.
    Table2<double> adv_char_changes;
    // (span 0..8, ring 0..7, block 0..160, field 0..8) one fill element per top-ring block with
    // a horizontal fill force; sized by the fill-element pre-processing.
    Table4<double> fill_element_table;
    double total_fill_pressure_force = 0.0;  // kN
    double fill_below_arch_warning = 0.0;    // 1 when the fill surface dips below a ring
    double skip_fill_pressures = 0.0;        // 1.0 skips the fill pressures; nothing sets it
};

// Live loads of every load case as point loads on the blocks' top faces, (case, load).
struct PointLoadList {
    Table1<double> point_load_count;         // (case) loads in use
    Table2<double> point_load_span;
    Table2<double> point_load_joint;         // block; 0 for a share beyond the bridge's ends
    Table2<double> point_load_magnitude;     // kN
    Table2<double> point_load_offset_length; // mm, from the block's load point
    Table2<double> point_load_offset_angle;  // rad
    Table2<double> point_load_width;         // mm
    Table2<double> point_load_item;          // load item that produced it
    double largest_live_load_pressure = 0.0; // kN/mm, largest load per unit length
};

// Axle loads placed on the bridge, (case, item 0..120); sized by the reader.
struct LoadItemTable {
    Table2<double> load_item_spans;
    Table2<double> load_item_positions;         // mm
    Table2<double> load_item_widths;            // mm
    Table2<double> load_item_intensities;       // kN
    Table2<double> load_item_dispersal_angles;  // rad
    Table2<double> load_item_spread_widths;     // mm, filled by the load pass
    Table1<double> case_load_item_counts{{0, bounds::kLoadCase}};  // (case 0..20) items per case
    std::int16_t max_load_items = 0;            // the largest of case_load_item_counts
    std::int16_t legacy_load_item_count = 0;    // items of the legacy load record
};

// The analysis side's copy of the vehicle library, (vehicle 0..20, axle 0..20).
struct AnalysisVehicleLibrary {
    std::int16_t vehicle_count = 0;
    Table1<std::string> vehicle_names{{0, bounds::kVehicle}};
    Table1<std::int16_t> vehicle_axle_counts{{0, bounds::kVehicle}};
    Table2<double> axle_positions{{0, bounds::kVehicle}, {0, bounds::kAxle}};    // mm from the vehicle
    Table2<double> axle_widths{{0, bounds::kVehicle}, {0, bounds::kAxle}};       // mm
    Table2<double> axle_intensities{{0, bounds::kVehicle}, {0, bounds::kAxle}};  // kN
};

// The analysis side's copy of the load cases, (case 0..20, vehicle slot 0..20).
struct AnalysisLoadCases {
    std::int16_t load_case_count = 0;
    Table1<std::int16_t> case_vehicle_counts{{0, bounds::kLoadCase}};
    Table2<std::string> case_vehicle_names{{0, bounds::kLoadCase}, {0, bounds::kVehicleSlot}};
    Table2<float> case_vehicle_positions{{0, bounds::kLoadCase}, {0, bounds::kVehicleSlot}};  // mm
};

// Hidden option: a unit test load of +-1000 on the closure rows of one ring.
struct UnitTestLoad {
    double unit_test_load_on = 0.0;    // 1.0 = on
    double unit_test_load_span = 0.0;
    double unit_test_load_code = 0.0;  // 1..4
};

// Points of the user-defined spans, staged for the arch-shape fitting.
struct UserShapeInput {
    std::int16_t user_point_count = 0;  // points of the span staged last, 3..20
    // (span 0..7, point 0..20, coordinate 0..2) x at 1, y at 2, mm; points beyond the count 0.
    Table3<double> user_points{{0, bounds::kUserSpan}, {0, bounds::kUserPoint}, {0, bounds::kCoordinate}};
    // (span 0..7) the points the project gives for each user-defined span; cleared by the reset.
    Table1<std::int16_t> user_span_point_counts{{0, bounds::kUserSpan}};
    std::int16_t user_ring_count = 0;
    Table1<double> user_ring_thicknesses{{0, bounds::kUserRing}};         // mm
    Table1<std::int16_t> user_ring_block_counts{{0, bounds::kUserRing}};
};

}  // namespace tavo
