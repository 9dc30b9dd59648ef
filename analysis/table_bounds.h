// Upper index bounds of the analysis module's fixed tables (every lower bound is 0). They are
// the model's limits as index ranges: 8 spans, 9 supports, 7 rings, 161 joints per ring and
// span, 7,889 programme columns, 20 load cases, 1,000 change records, 100 crushing iterations.
#pragma once

namespace tavo::bounds {

inline constexpr long kSpan = 8;                 // span 0..8 (span 8 the last a project may have)
inline constexpr long kSupport = 8;              // support 0..8 of the pier tables
inline constexpr long kPierTopSupport = 9;       // pier_top_thickness is read one support further
inline constexpr long kRing = 7;                 // ring 0..7 of the block topology
inline constexpr long kRingThicknessRing = 11;   // ring_thickness keeps a wider ring range
inline constexpr long kJoint = 161;              // joint 0..161 of a ring, support joints included
inline constexpr long kBlock = 160;              // block 0..160 of the pressure-area tables
inline constexpr long kCornerBlock = 161;        // block 0..161 of the block corner table
inline constexpr long kCorner = 4;               // corner 1..4 (0 unused)
inline constexpr long kColumn = 7889;            // programme column 0..7889
inline constexpr long kChangeRecord = 1000;      // adv_char_changes record 0..1000
inline constexpr long kChangeField = 5;          // field 1 span .. 5 value
inline constexpr long kFillProfilePoint = 20;    // fill-profile point 0..20 (0 stays (0, 0))
inline constexpr long kCoordinate = 2;           // coordinate 1 x, 2 y
inline constexpr long kIteration = 100;          // crushing iteration 0..100
inline constexpr long kSplitFractionSpan = 7;    // span_split_fractions span 0..7
inline constexpr long kSide = 1;                 // side or end 0 left, 1 right
inline constexpr long kSpanWorking = 8;          // second index of the per-span ring working tables

// Tables the span loop indexes by span 1 .. span_count + 1 (the right abutment's or the last
// support's entry); with 8 spans that is index 9.
inline constexpr long kSupportSide = 8;          // support_side_length, written for spans 1..8
inline constexpr long kPassiveSupport = 9;       // passive_support_flags / passive_zone_flags

inline constexpr long kLoadCase = 20;            // load case 0..20
inline constexpr long kVehicle = 20;             // vehicle 0..20
inline constexpr long kAxle = 20;                // axle 0..20
inline constexpr long kVehicleSlot = 20;         // vehicle slot of a load case 0..20

inline constexpr long kUserSpan = 7;             // user-defined shape span 0..7
inline constexpr long kUserPoint = 20;           // user point 0..20
inline constexpr long kUserRing = 7;             // ring 0..7 of the staged ring tables

// Engine transfer tables.
inline constexpr long kEngineSpan = 7;
inline constexpr long kEngineRing = 7;
inline constexpr long kEngineBlock = 170;
// Blocks, contacts and loads sent: the tables start at 0..kEngineItem and grow with the model up
// to kEngineItemLimit, the range of the 16-bit item numbers.
inline constexpr long kEngineItem = 10000;
inline constexpr long kEngineItemLimit = 32767;

}  // namespace tavo::bounds
