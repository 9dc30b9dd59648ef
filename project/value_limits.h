// Valid values of the numbers a project file holds. One table for the editor's fields, its OK
// checks, the wizard, the vehicle library and the analysis reader: what the editor accepts the
// analysis can analyse, and a file the analysis refuses names the section, item and value.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/errors.h"

namespace tavo {

struct ValueRange {
    std::string_view section;  // the project file's section, "BRIDGEDATA"
    std::string_view item;     // the item with its unit, "bridge width (mm)"
    std::string_view label;    // the item as the editor's messages begin, "Bridge width"
    double min;                // valid values: min <= v <= max ...
    double max;
    bool zero_allowed;         // ... and v != 0 unless this is set
    bool whole = false;        // a flag or count: whole numbers only
    // The limits of the editor's field that holds it, where they are wider than the valid
    // range (a field that also holds a mark, such as 998 for an automatic angle).
    double field_min = min;
    double field_max = max;

    bool contains(double v) const;
};

// The values that hold: "from -1.57 to 1.57", "more than 0 and at most 100000" where 0 is
// refused, "from -5 to 5, not 0"; a flag "0 or 1".
std::string range_text(const ValueRange& range);

// The editor's message for a refused value: "Bridge width must be more than 0 and at most
// 100000".
std::string range_message(const ValueRange& range);

// The line naming a refused item: "BRIDGEDATA, bridge width (mm): 0 (valid: more than 0 and
// at most 100000)". `where` adds a position inside the section ("span 2", "vehicle \"A\"").
std::string refusal_line(const ValueRange& range, double value, std::string_view where = {});

// Raises ErrorKind::invalid_argument with refusal_line when `value` is not valid.
void check_value(const ValueRange& range, double value, std::string_view where = {});

// A value within its range that the model still cannot be built with (a support too low for
// the blocks it is cut into): its line names the section, item and value, and why.
class ValueRefused : public TavoError {
public:
    using TavoError::TavoError;
};

// Raises ValueRefused with the line "PIERDATA support 2, height (mm): 0 (`why`)".
[[noreturn]] void refuse_value(const ValueRange& range, double value, std::string_view where,
                               std::string_view why);

namespace valid {
// MATERIALS: unit weights (kN/m3), friction coefficients, uniform horizontal pressure
// (kN/m2, stored negated as a 16-bit integer).
inline constexpr ValueRange masonry_unit_weight{"MATERIALS", "masonry unit weight (kN/m3)",
                                                "Masonry unit weight", 0, 100, false};
inline constexpr ValueRange spandrel_unit_weight{"MATERIALS", "spandrel unit weight (kN/m3)",
                                                 "Spandrel unit weight", 0, 100, false};
inline constexpr ValueRange fill_unit_weight{"MATERIALS", "fill unit weight (kN/m3)",
                                             "Fill unit weight", 0, 100, true};
inline constexpr ValueRange radial_friction{"MATERIALS", "radial friction coefficient",
                                            "Coefficient of friction (radial)", 0, 1, true};
inline constexpr ValueRange tangential_friction{"MATERIALS", "tangential friction coefficient",
                                                "Coefficient of friction (tangential)", 0, 1,
                                                true};
inline constexpr ValueRange spandrel_friction{"MATERIALS", "spandrel friction coefficient",
                                              "Spandrel friction coefficient", 0, 1, true};
// Taken as written, fractions too, by the model builder as by the editor's field.
inline constexpr ValueRange uniform_pressure{"MATERIALS", "uniform pressure (kN/m2)",
                                             "Uniform pressure magnitude", 0, 200, true};
// LOADDATA: the limiting load dispersion angle (rad).
inline constexpr ValueRange dispersal_angle{"LOADDATA", "limiting dispersion angle (rad)",
                                            "Limiting angle", 0, 1, true};
// BRIDGEDATA (mm) and its spandrel model flag.
inline constexpr ValueRange fill_depth{"BRIDGEDATA", "fill depth (mm)", "Fill depth", 0, 50000,
                                       true};
inline constexpr ValueRange bridge_width{"BRIDGEDATA", "bridge width (mm)", "Bridge width", 0,
                                         100000, false};
inline constexpr ValueRange spandrel_wall_width{"BRIDGEDATA", "spandrel wall width (mm)",
                                                "Spandrel wall width", 0, 50000, true};
inline constexpr ValueRange fill_load_width{"BRIDGEDATA", "fill load width (mm)",
                                            "Fill load width", 0, 100000, false};
inline constexpr ValueRange spandrel_model_flag{"BRIDGEDATA", "spandrel model flag",
                                                "Spandrel model", 0, 1, true, true};
// PIERDATA (mm) and the support's blocks. The rings bear on the top: it has a thickness.
inline constexpr ValueRange support_height{"PIERDATA", "height (mm)", "Height", 0, 50000, true};
inline constexpr ValueRange support_top_thickness{"PIERDATA", "thickness at top (mm)",
                                                  "Thickness at top", 0, 50000, false};
inline constexpr ValueRange support_base_thickness{"PIERDATA", "thickness at base (mm)",
                                                   "Thickness at base", 0, 50000, true};
inline constexpr ValueRange support_blocks{"PIERDATA", "number of blocks", "Number of blocks", 0,
                                           100, true, true};
// SPANDATA (mm, rad): a springing angle lies from 1.57 rad below the level to just below the
// vertical (pi/2 less a hair: a vertical springing face has no run); its field also holds the
// marks 998 (automatic) and 999 (user-defined shape), not angles.
inline constexpr ValueRange span_length{"SPANDATA", "span (mm)", "Span", 1, 100000, false};
inline constexpr ValueRange span_rise{"SPANDATA", "rise (mm)", "Rise", 1, 50000, false};
inline constexpr ValueRange springing_angle{"SPANDATA",        "springing angle (rad)",
                                            "Springing angle", -1.57,
                                            1.5707963,         true,
                                            false,             -1.57,
                                            1000};
inline constexpr ValueRange backfill_present{"SPANDATA", "backfill present flag",
                                             "Backfill present", 0, 1, true, true};
inline constexpr ValueRange ring_blocks{"SPANDATA", "blocks of a ring", "Number of blocks", 1, 159,
                                        false, true};
inline constexpr ValueRange ring_thickness{"SPANDATA", "ring thickness (mm)", "Ring thickness", 0,
                                           100000, false};
// MASONRY_STRENGTH (N/mm2, %).
inline constexpr ValueRange crushing_strength{"MASONRY_STRENGTH", "crushing strength (N/mm2)",
                                              "Crushing strength", 0.1, 1000, false};
inline constexpr ValueRange crushing_method{"MASONRY_STRENGTH", "method code", "Method", -1, 1,
                                            true, true};
inline constexpr ValueRange crushing_iterations{"MASONRY_STRENGTH", "iterations",
                                                "Maximum number of iterations", 1, 100, false,
                                                true};
inline constexpr ValueRange convergence_beta{"MASONRY_STRENGTH", "convergence parameter",
                                             "Convergence parameter", 0.1, 1, false};
inline constexpr ValueRange crushing_tolerance{"MASONRY_STRENGTH", "tolerance (%)",
                                               "Solution convergence parameter", 0.0001, 10,
                                               false};
// GROSS_DISPLACEMENT_OPTIONS.
inline constexpr ValueRange gross_displacement_flag{"GROSS_DISPLACEMENT_OPTIONS",
                                                    "gross displacement flag",
                                                    "Gross displacement", 0, 1, true, true};
// BACKFILL_OPTIONS.
inline constexpr ValueRange dispersal_type{"BACKFILL_OPTIONS", "Boussinesq dispersion flag",
                                           "Load dispersion", 0, 1, true, true};
inline constexpr ValueRange earth_pressure_coefficient{"BACKFILL_OPTIONS",
                                                       "earth pressure coefficient",
                                                       "Earth pressure coefficient", 0, 1000,
                                                       true};
inline constexpr ValueRange fill_barrel_friction{"BACKFILL_OPTIONS",
                                                 "fill/barrel friction angle (rad)",
                                                 "Limiting fill/barrel angle of friction", 0,
                                                 1.57, true};
inline constexpr ValueRange automatic_passive_zones{"BACKFILL_OPTIONS", "passive zone flag",
                                                    "Passive zones", 0, 1, true, true};
// BACKING and USER_DEFINED_FILL_PROFILE (mm).
inline constexpr ValueRange backing_depth{"BACKING", "backing depth (mm)", "Backing height", 0,
                                          50000, true};
inline constexpr ValueRange fill_profile_x{"USER_DEFINED_FILL_PROFILE", "x (mm)", "x", -100000,
                                           500000, true};
inline constexpr ValueRange fill_profile_y{"USER_DEFINED_FILL_PROFILE", "y (mm)", "y", -100000,
                                           500000, true};
// USER_DEFINED_ARCH_SHAPE (mm): the points of a user-defined span.
inline constexpr ValueRange user_shape_x{"USER_DEFINED_ARCH_SHAPE", "x (mm)", "x co-ord", -100000,
                                         100000, true};
inline constexpr ValueRange user_shape_y{"USER_DEFINED_ARCH_SHAPE", "y (mm)", "y co-ord", -100000,
                                         100000, true};
// GLUE_BLOCK_DETAILS: the three constraint flags of a block.
inline constexpr ValueRange constraint_flag{"GLUE_BLOCK_DETAILS", "constraint flag", "Constraint",
                                            0, 1, true, true};
// CHANGES_IN_ADV_CHARS: a block's weight (kN) and fill pressures (kN/m2).
inline constexpr ValueRange block_value{"CHANGES_IN_ADV_CHARS", "block value (kN, kN/m2)",
                                        "Value", -100000, 100000, true};
// VEHICLES: axle position and width (mm) and intensity (kN); LOADCASE_DATA: a vehicle's
// position (mm).
inline constexpr ValueRange axle_position{"VEHICLES", "axle position (mm)", "Position", -1000000,
                                          1000000, true};
// A lane load may be long: a width up to the axle grid's limit.
inline constexpr ValueRange axle_width{"VEHICLES", "axle width (mm)", "Width", 0, 1000000, true,
                                       false, -1000000, 1000000};
inline constexpr ValueRange axle_intensity{"VEHICLES", "axle intensity (kN)", "Load intensity",
                                           0, 1000000, false, false, -1000000, 1000000};
inline constexpr ValueRange vehicle_position{"LOADCASE_DATA", "vehicle position (mm)",
                                             "Position", -1000000, 1000000, true};
}  // namespace valid

// Every entry above, in file order: for documents and tests.
std::span<const ValueRange* const> every_value_range();

}  // namespace tavo
