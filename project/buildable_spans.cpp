#include "project/buildable_spans.h"

#include <cmath>

#include "platform/number_text.h"
#include "project/project_format.h"

namespace tavo {
namespace {

constexpr double kHalfPi = 1.5707963267948966;

std::string mm(double v)
{
    return plain_number_text(std::round(v * 10.0) / 10.0);
}

}  // namespace

std::string unbuildable_span_text(const SegmentalSpanValues& s)
{
    // A rise above half the span would put the springings below the intrados centre.
    if (s.rise > s.span / 2.0) {
        return "rise (mm): " + plain_number_text(s.rise) + " (valid: at most half the span of " +
               plain_number_text(s.span) + " mm: a semicircle)";
    }
    const double radius = (s.rise * s.rise + s.span * s.span / 4.0) / (2.0 * s.rise);
    if (s.ring_thickness > radius) {
        return "rings' thickness together (mm): " + plain_number_text(s.ring_thickness) +
               " (valid: at most the intrados radius, " + mm(radius) +
               " mm for this span and rise)";
    }
    // The springing face must run out of the ring's first block, not back into it: within a
    // right angle of the radius at the springing, whose elevation is the automatic angle.
    const double radial = std::atan(s.span / (4.0 * s.rise) - s.rise / s.span);
    for (const double angle : {s.lhs_angle, s.rhs_angle}) {
        if (angle == kAutomaticAngle || angle - radial > -kHalfPi) continue;
        return "springing angle (rad): " + plain_number_text(angle) + " (valid: above " +
               plain_number_text(std::ceil((radial - kHalfPi) * 1e4) / 1e4) +
               " for this span and rise: the springing face leans out of the span)";
    }
    return {};
}

std::string fill_profile_point_refusal(int point, double x, double y, double previous_x)
{
    const std::string where = "USER_DEFINED_FILL_PROFILE point " + std::to_string(point) + ", ";
    if (point > 1 && !(static_cast<float>(x) > static_cast<float>(previous_x))) {
        return where + "x (mm): " + plain_number_text(x) + " (valid: more than point " +
               std::to_string(point - 1) + "'s " + plain_number_text(previous_x) +
               ": x increases from point to point)";
    }
    if (point > 1 && x == 0.0 && y == 0.0) {
        return where + "x and y (mm): 0, 0 (valid: any point but 0, 0 after the first)";
    }
    return {};
}

}  // namespace tavo
