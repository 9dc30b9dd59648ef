// What the model builder can build of a segmental span, beyond the range of each number: the
// intrados is at most a semicircle, the rings together no thicker than its radius, and each
// springing face leans out of the span. Shared by the editor's OK check and the analysis reader.
#pragma once

#include <string>

namespace tavo {

struct SegmentalSpanValues {
    double span = 0.0;       // mm
    double rise = 0.0;       // mm
    double lhs_angle = 0.0;  // rad as entered; the automatic mark 998 is always buildable
    double rhs_angle = 0.0;
    double ring_thickness = 0.0;  // every ring of the span together, mm
};

// Empty when the span can be built; else the item refused, its value and what is valid, as the
// refusal line of a file continues after the section: "rise (mm): 1250 (valid: at most half the
// span of 1 mm: a semicircle)". Span and rise must already lie in their valid ranges.
std::string unbuildable_span_text(const SegmentalSpanValues& span);

// Empty when point `point` (from 1) of a user-defined fill profile, at (x, y) after a point at
// previous_x, describes a surface; else the refusal line, section and point first. The surface
// is interpolated between neighbours, so x increases from point to point (compared as the
// editor holds them, in single precision: two points one apart there divide by zero); a point
// at 0, 0 after the first would end the profile in the editor.
std::string fill_profile_point_refusal(int point, double x, double y, double previous_x);

}  // namespace tavo
