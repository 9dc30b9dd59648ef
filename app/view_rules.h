// The arithmetic of the drawing view's commands, apart from any widget: scroll values to view
// centres, the zoom tool and its click, the magnification slider, the pointer read-out, the
// typed load case and which redraw each command asks for. Lengths in mm, y upwards.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavo {

// Mouse pointer values of the drawing area and the window: arrow (no project), crosshair (no
// tool armed), hourglass (an analysis runs); the zoom tool and the copy feedback share the
// custom value and differ only in the cursor picture.
inline constexpr std::int16_t kPointerDefault = 0;
inline constexpr std::int16_t kPointerCrosshair = 2;
inline constexpr std::int16_t kPointerHourglass = 11;
inline constexpr std::int16_t kPointerCustom = 99;

// Zoom factors of the next redraw: the window's size times factor / 2.
inline constexpr double kZoomIn = 1.0;
inline constexpr double kZoomKeep = 2.0;
inline constexpr double kZoomOut = 4.0;

// The vertical pan replaces a centre only while it lies within this distance of 0 (mm).
inline constexpr double kVerticalPanGuardMm = 32000.0;

// The magnification slider's range and the zoom level at which its hidden "Zoom in" gives up.
inline constexpr int kSliderMinimum = 0;
inline constexpr int kSliderMaximum = 110;
inline constexpr double kMagnifyZoomInLimit = 4.0;

// Smallest size of the main window, twips.
inline constexpr int kMinimumWindowWidthTwips = 8000;
inline constexpr int kMinimumWindowHeightTwips = 6000;

struct ViewCentre {
    double x = 0.0;  // mm
    double y = 0.0;  // mm
};

// The horizontal bar moved: both centres from the bars' values (50 mm a unit).
ViewCentre horizontal_pan_centre(std::int16_t h_value, std::int16_t v_value);
// The vertical bar moved: as the horizontal pan, but a centre is replaced only while
// |50 x value| < 32000 mm; otherwise it keeps its value in `previous`.
ViewCentre vertical_pan_centre(std::int16_t h_value, std::int16_t v_value, ViewCentre previous);

// The zoom tool after Zoom in (kZoomIn) or Zoom out (kZoomOut): a cross arms it with that
// direction, an armed tool is disarmed keeping its factor, any other pointer is left alone.
struct ZoomTool {
    std::int16_t pointer = kPointerCrosshair;
    double zoom_factor = kZoomKeep;
    bool load_magnify_cursor = false;  // true when the tool was armed just now
};
ZoomTool toggle_zoom_tool(std::int16_t pointer, double zoom_factor, double direction);

// The magnification window's hidden buttons: the level stepped, the tool armed from a cross,
// disarmed from anything else.
ZoomTool magnify_window_zoom(std::int16_t pointer, double direction);

// Centre of a zoom click at `clicked_mm`: the point / 50 in single precision, rounded half to
// even, times 50 (125 gives 100, 175 gives 200). A centre whose scroll value would not fit in
// 16 bits is clamped to the nearest one that does.
double zoom_click_centre(double clicked_mm);
// The zoom step counter after a click: up for a zoom in, down otherwise.
double zoom_level_after_click(double zoom_level, double zoom_factor);

// The slider's position for a magnification: the whole part of 10 x its square root (30 gives
// 54, 0.25 gives 5), kept within the slider; nothing when the magnification is not above 0
// (automatic or none), so the slider stays where it is.
std::optional<int> slider_from_magnification(double magnification);
// The magnification of a slider position: (position / 10)^2.
double magnification_from_slider(int position);

// The pointer read-out for a point (mm) measured from the reference (x0, y0), in 10 mm steps:
// "x: 1230, y:-40". Empty when a value cannot be formed (not a number).
std::string pointer_read_out(double x, double y, double x0, double y0);

// A load case typed into the load-case box. Nothing for an empty text (no change). A number
// read from the start of the text from 1 up to `maximum` selects that case rounded half to even
// (1.5 gives 2); anything else (above the maximum, below 1, no number at all) puts "1" in the
// box and selects case 1.
struct TypedLoadCase {
    std::int16_t load_case = 1;
    bool reset_text = false;  // the box is to show "1"
};
std::optional<TypedLoadCase> typed_load_case(std::string_view text, std::int16_t maximum);

// Left edges (twips inside the selector) of the "Load Case" label and the case number; both
// move 10 twips left for a case of two digits.
struct LoadCaseBoxLefts {
    int label = 45;
    int number = 840;
};
LoadCaseBoxLefts load_case_box_lefts(double load_case);

// Redraw modes of the view commands, from what the window enables. Keeping the view: the
// result (2) while "&Magnify displacements" is enabled, else the input (-2).
std::int16_t keep_view_mode(bool magnify_enabled);
// Zoom all: the result read again and fitted (1) while results are shown, else the input (-1).
std::int16_t zoom_all_mode(bool magnify_enabled);
// A display toggle: the input (-2) while "&Analyse" is enabled, the result (2) while
// "&Magnify displacements" is, otherwise no redraw.
std::optional<std::int16_t> toggle_mode(bool analyse_enabled, bool magnify_enabled);
// A resize: the input rebuilt and fitted (-1) while "&Analyse" is enabled, the result fitted (1)
// while "&Magnify displacements" is, otherwise no redraw.
std::optional<std::int16_t> resize_mode(bool analyse_enabled, bool magnify_enabled);

}  // namespace tavo
