// Valid values of the project file's numbers and the texts that name a refused one.
#include "project/value_limits.h"

#include <array>
#include <cmath>

#include "platform/errors.h"
#include "platform/number_text.h"

namespace tavo {
namespace {

// A value as the messages show it: the file number form, or "NaN" / "infinity".
std::string value_text(double v)
{
    // NaN and the infinities are caught before plain_number_text is reached, so a refused
    // non-finite value is shown in words rather than in the number form.
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v < 0 ? "-infinity" : "infinity";
    return plain_number_text(v);
}

// The list every_value_range hands out, its length fixed at 45 entries by the array type.
constexpr std::array<const ValueRange*, 45> kEveryRange = {
    &valid::masonry_unit_weight,
    &valid::spandrel_unit_weight,
    &valid::fill_unit_weight,
    &valid::radial_friction,
    &valid::tangential_friction,
    &valid::spandrel_friction,
    &valid::uniform_pressure,
    &valid::dispersal_angle,
    &valid::fill_depth,
    &valid::bridge_width,
    &valid::spandrel_wall_width,
    &valid::fill_load_width,
    &valid::spandrel_model_flag,
    &valid::support_height,
    &valid::support_top_thickness,
    &valid::support_base_thickness,
    &valid::support_blocks,
    &valid::span_length,
    &valid::span_rise,
    &valid::springing_angle,
    &valid::backfill_present,
    &valid::ring_blocks,
    &valid::ring_thickness,
    &valid::crushing_strength,
    &valid::crushing_method,
    &valid::crushing_iterations,
    &valid::convergence_beta,
    &valid::crushing_tolerance,
    &valid::gross_displacement_flag,
    &valid::dispersal_type,
    &valid::earth_pressure_coefficient,
    &valid::fill_barrel_friction,
    &valid::automatic_passive_zones,
    &valid::backing_depth,
    &valid::fill_profile_x,
    &valid::fill_profile_y,
    &valid::user_shape_x,
    &valid::user_shape_y,
    &valid::constraint_flag,
    &valid::block_value,
    &valid::axle_position,
    &valid::axle_width,
    &valid::axle_intensity,
    &valid::vehicle_position,
    &valid::spandrel_friction,
};

}  // namespace

bool ValueRange::contains(double v) const
{
    // The test is negated so that NaN, which fails every comparison, is refused here. With min 0
    // and max 10, a NaN gives false.
    if (!(v >= min && v <= max)) return false;  // NaN too
    // Zero can be refused even inside [min, max]. With min -5, max 5 and zero_allowed false, a 0
    // gives false.
    if (v == 0.0 && !zero_allowed) return false;
    // A whole range accepts only integral values. For 2.5, floor gives 2, so it is refused.
    return !whole || v == std::floor(v);
}

std::string range_text(const ValueRange& r)
{
    // A whole 0..1 range is a flag, so it reads "0 or 1" rather than "from 0 to 1, whole numbers".
    if (r.whole && r.min == 0 && r.max == 1) return "0 or 1";
    // A refused 0 at an edge makes that edge open: the words state the range that holds.
    const bool zero_refused = !r.zero_allowed && r.min <= 0 && r.max >= 0;
    std::string text;
    // When the refused zero sits on an edge, that edge is described as open. With min 0 the text
    // becomes "more than 0 and at most <max>".
    if (zero_refused && r.min == 0) {
        text = "more than 0 and at most " + value_text(r.max);
    } else if (zero_refused && r.max == 0) {
        text = "at least " + value_text(r.min) + " and less than 0";
    } else {
        // Here the refused zero is strictly inside the range, so the text is "from <min> to <max>,
        // not 0".
        text = "from " + value_text(r.min) + " to " + value_text(r.max);
        if (zero_refused) text += ", not 0";
    }
    if (r.whole) text += ", whole numbers";
    return text;
}

std::string range_message(const ValueRange& r)
{
    return std::string(r.label) + " must be " + range_text(r);
}

std::string refusal_line(const ValueRange& r, double value, std::string_view where)
{
    // The line has the shape "section where, item: value (valid: range)". The space and `where`
    // are both left out when `where` is empty.
    std::string line(r.section);
    if (!where.empty()) line += " " + std::string(where);
    line += ", " + std::string(r.item) + ": " + value_text(value) + " (valid: " + range_text(r) +
            ")";
    return line;
}

void check_value(const ValueRange& r, double value, std::string_view where)
{
    // Returns quietly for any accepted value and raises only on a refusal.
    if (!r.contains(value)) raise_error(ErrorKind::invalid_argument, refusal_line(r, value, where));
}

void refuse_value(const ValueRange& r, double value, std::string_view where, std::string_view why)
{
    // The line has the same shape as refusal_line, but the caller's reason replaces the range. It
    // is thrown as ValueRefused instead of going through raise_error.
    std::string line(r.section);
    if (!where.empty()) line += " " + std::string(where);
    line += ", " + std::string(r.item) + ": " + value_text(value) + " (" + std::string(why) + ")";
    throw ValueRefused(ErrorKind::invalid_argument, line);
}

std::span<const ValueRange* const> every_value_range()
{
    // The span views a namespace-scope constexpr array, so it stays valid for the whole run.
    return kEveryRange;
}

}  // namespace tavo
