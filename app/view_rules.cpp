/*
 * Turns the drawing view's raw inputs (16-bit scroll values, the pointer and zoom state, slider
 * positions, typed text and which menu items are enabled) into view centres, zoom-tool states,
 * read-out text and redraw modes. No function keeps state of its own. The caller passes back
 * earlier results, such as the previous centre or the current pointer, on the next call.
 */
#include "app/view_rules.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "platform/number_text.h"

namespace tavo {

namespace {

// One scroll-bar unit in mm.
constexpr double kPanUnitMm = 50.0;
// The read-out moves in steps of this many mm.
constexpr double kReadOutStepMm = 10.0;
// Range of a 16-bit scroll value.
constexpr double kScrollValueMin = -32768.0;
constexpr double kScrollValueMax = 32767.0;
// Cases from 10 on have two digits.
constexpr double kTwoDigitCase = 10.0;

}  // namespace

ViewCentre horizontal_pan_centre(std::int16_t h_value, std::int16_t v_value)
{
    // The int16 values become doubles before the multiplication, so even 32767 gives 1,638,350 mm
    // without overflow. For example, h_value 3 gives x = 150 mm.
    return {h_value * kPanUnitMm, v_value * kPanUnitMm};
}

ViewCentre vertical_pan_centre(std::int16_t h_value, std::int16_t v_value, ViewCentre previous)
{
    ViewCentre centre = previous;
    const double x = h_value * kPanUnitMm;
    const double y = v_value * kPanUnitMm;
    // With 16-bit values this replaces a centre only for |value| ≤ 639: 639 gives 31950 mm, but
    // 640 gives 32000, which is not below the guard, so the previous coordinate stays.
    if (std::fabs(x) < kVerticalPanGuardMm) centre.x = x;
    if (std::fabs(y) < kVerticalPanGuardMm) centre.y = y;
    return centre;
}

ZoomTool toggle_zoom_tool(std::int16_t pointer, double zoom_factor, double direction)
{
    if (pointer == kPointerCrosshair) return {kPointerCustom, direction, true};
    // Disarming ignores `direction` and keeps the factor the tool was armed with.
    if (pointer == kPointerCustom) return {kPointerCrosshair, zoom_factor, false};
    return {pointer, zoom_factor, false};
}

ZoomTool magnify_window_zoom(std::int16_t pointer, double direction)
{
    if (pointer == kPointerCrosshair) return {kPointerCustom, direction, true};
    // Unlike toggle_zoom_tool, every pointer other than the crosshair, default and hourglass
    // included, becomes the crosshair and takes `direction` as its factor.
    return {kPointerCrosshair, direction, false};
}

double zoom_click_centre(double clicked_mm)
{
    const float steps = static_cast<float>(clicked_mm) / static_cast<float>(kPanUnitMm);
    // An infinite or NaN quotient gives centre 0.
    if (!std::isfinite(steps)) return 0.0;
    // Rounding is half to even under the default rounding mode (2.5 gives 2). The clamp keeps the
    // step count a valid scroll value: 2,000,000 mm gives 40000 steps, clamped to 32767, so
    // 1,638,350 mm.
    const double rounded =
        std::clamp(std::nearbyint(static_cast<double>(steps)), kScrollValueMin, kScrollValueMax);
    return rounded * kPanUnitMm;
}

double zoom_level_after_click(double zoom_level, double zoom_factor)
{
    // Every factor other than kZoomIn, kZoomKeep included, counts as a step down.
    return zoom_factor == kZoomIn ? zoom_level + 1.0 : zoom_level - 1.0;
}

std::optional<int> slider_from_magnification(double magnification)
{
    // The negated test also rejects NaN, since NaN > 0 is false, and isfinite rejects +infinity.
    if (!(magnification > 0.0) || !std::isfinite(magnification)) return std::nullopt;
    const double position = std::floor(10.0 * std::sqrt(magnification));
    // Only the top needs a clamp: 110 is magnification 121, and a positive input never gives a
    // negative position.
    return static_cast<int>(std::min(position, static_cast<double>(kSliderMaximum)));
}

double magnification_from_slider(int position)
{
    // The round trip is not exact: 30 gives slider 54, and 54 gives 29.16.
    const double scale = position / 10.0;
    return scale * scale;
}

std::string pointer_read_out(double x, double y, double x0, double y0)
{
    const double dx = x - x0;
    const double dy = y - y0;
    if (!std::isfinite(dx) || !std::isfinite(dy)) return {};
    // Half-way steps go to even: dx 1234 gives 1230, and dx -45 gives -4.5 steps, so -4, so -40.
    const double rx = kReadOutStepMm * std::nearbyint(dx / kReadOutStepMm);
    const double ry = kReadOutStepMm * std::nearbyint(dy / kReadOutStepMm);
    return "x:" + signed_number_text(rx) + ", y:" + signed_number_text(ry);
}

std::optional<TypedLoadCase> typed_load_case(std::string_view text, std::int16_t maximum)
{
    if (text.empty()) return std::nullopt;
    double number = 0.0;
    try {
        // Any exception from leading_number is handled like an out-of-range number.
        number = leading_number(text);
    } catch (const std::exception&) {
        // A number beyond the double range is beyond every case.
        return TypedLoadCase{1, true};
    }
    if (number > maximum || number < 1.0) return TypedLoadCase{1, true};
    // Since 1 ≤ number ≤ maximum, the rounded value fits in int16. 2.5 gives 2.
    return TypedLoadCase{static_cast<std::int16_t>(std::nearbyint(number)), false};
}

LoadCaseBoxLefts load_case_box_lefts(double load_case)
{
    // The test is on the value, so 9.5 still takes the one-digit edges.
    if (load_case >= kTwoDigitCase) return {35, 830};
    return {45, 840};
}

std::int16_t keep_view_mode(bool magnify_enabled)
{
    return magnify_enabled ? std::int16_t{2} : std::int16_t{-2};
}

std::int16_t zoom_all_mode(bool magnify_enabled)
{
    return magnify_enabled ? std::int16_t{1} : std::int16_t{-1};
}

std::optional<std::int16_t> toggle_mode(bool analyse_enabled, bool magnify_enabled)
{
    // When both items are enabled, "&Analyse" wins.
    if (analyse_enabled) return std::int16_t{-2};
    if (magnify_enabled) return std::int16_t{2};
    return std::nullopt;
}

std::optional<std::int16_t> resize_mode(bool analyse_enabled, bool magnify_enabled)
{
    if (analyse_enabled) return std::int16_t{-1};
    if (magnify_enabled) return std::int16_t{1};
    return std::nullopt;
}

}  // namespace tavo
