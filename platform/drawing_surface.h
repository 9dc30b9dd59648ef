// The drawing area the plotter draws on: a picture with a user coordinate system, a current
// point, a fill style and the standard 16-colour palette. The window's image, a recording fake
// and any other back end implement the protected primitives; this class checks the arguments,
// keeps the scale and the current point, and hands the primitives resolved values only.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

#include "platform/errors.h"

namespace tavo {

// Interior of boxes drawn without "filled" and of circles: solid (filled with the fill colour)
// or transparent (outline only).
enum class FillStyle { solid = 0, transparent = 1 };

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr int kPaletteSize = 16;

// Foreground colour of lines drawn without a colour and fill colour of solid interiors: black.
inline constexpr int kForegroundColour = 0;
inline constexpr int kFillColour = 0;
inline constexpr Rgb kBackgroundRgb{255, 255, 255};

// The standard 16-colour palette (index 0 black ... 15 white).
// clang-format off
inline constexpr std::array<Rgb, kPaletteSize> kPalette{{
    {0, 0, 0},       {0, 0, 128},   {0, 128, 0},   {0, 128, 128},
    {128, 0, 0},     {128, 0, 128}, {128, 128, 0}, {192, 192, 192},
    {128, 128, 128}, {0, 0, 255},   {0, 255, 0},   {0, 255, 255},
    {255, 0, 0},     {255, 0, 255}, {255, 255, 0}, {255, 255, 255},
}};
// clang-format on

// The RGB of a palette index; raises ErrorKind::invalid_argument outside 0..15.
inline Rgb palette_colour(int index)
{
    if (index < 0 || index >= kPaletteSize) {
        raise_error(ErrorKind::invalid_argument, "colour index outside the 16-colour palette");
    }
    return kPalette[static_cast<std::size_t>(index)];
}

// Palette index of an optional colour argument: the foreground colour when none is given.
using OptionalColour = std::optional<int>;

class DrawingSurface {
public:
    virtual ~DrawingSurface() = default;

    // Size of the picture in device pixels; 0 when it has no area. Only the ratio
    // height / width matters to the plotter's view fit.
    virtual int width() const = 0;
    virtual int height() const = 0;

    // User coordinate system: (x1, y1) is the top-left corner of the picture, (x2, y2) the
    // bottom-right one, so y grows upwards when y1 > y2. Returns false and changes nothing when
    // x1 = x2, y1 = y2 or a value is not finite. Until the first scale one unit is one pixel
    // with (0, 0) at the top left.
    bool scale(double x1, double y1, double x2, double y2)
    {
        if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2) ||
            x1 == x2 || y1 == y2) {
            return false;
        }
        const double w = x2 - x1;
        const double h = y2 - y1;
        if (!std::isfinite(w) || !std::isfinite(h)) return false;  // span beyond double range
        scale_ = UserScale{x1, y1, w, h, true};
        do_scale(x1, y1, x2, y2);
        return true;
    }

    double scale_left() const { return scale_.left; }
    double scale_top() const { return scale_.top; }
    // Signed extents: negative height for a y-up system.
    double scale_width() const { return scale_.user ? scale_.width : width(); }
    double scale_height() const { return scale_.user ? scale_.height : height(); }

    // Device pixel coordinates of a user point, and back (double; no rounding). A picture
    // without area maps everything to 0 and back to the scale's top-left corner.
    double to_device_x(double x) const { return device(x, scale_.left, scale_width(), width()); }
    double to_device_y(double y) const { return device(y, scale_.top, scale_height(), height()); }
    double to_user_x(double px) const { return user(px, scale_.left, scale_width(), width()); }
    double to_user_y(double py) const { return user(py, scale_.top, scale_height(), height()); }

    // Solid at start, as the main window's drawing area is designed.
    FillStyle fill_style() const { return fill_style_; }
    void set_fill_style(FillStyle style)
    {
        fill_style_ = style;
        do_set_fill_style(style);
    }

    // Line width in pixels (1 at start). Returns false and keeps the width when below 1.
    int draw_width() const { return draw_width_; }
    bool set_draw_width(int pixels)
    {
        if (pixels < 1) return false;
        draw_width_ = pixels;
        do_set_draw_width(pixels);
        return true;
    }

    // The current point: where the last line, box, circle, point or text was placed.
    double current_x() const { return current_x_; }
    double current_y() const { return current_y_; }

    // Every drawing call raises ErrorKind::invalid_argument, drawing nothing, for a coordinate
    // that is not finite or a colour outside the palette.

    // A line from (x1, y1) to (x2, y2); the current point moves to (x2, y2).
    void line(double x1, double y1, double x2, double y2, OptionalColour colour = {})
    {
        check_finite({x1, y1, x2, y2});
        check_colour(colour);
        do_line(x1, y1, x2, y2, colour);
        move_to(x2, y2);
    }

    // A line from the current point on to (x, y).
    void line_to(double x, double y, OptionalColour colour = {})
    {
        line(current_x_, current_y_, x, y, colour);
    }

    // A box with corners (x1, y1) and (x2, y2), outlined in the colour. Filled: its interior in
    // the same colour, whatever the fill style. Not filled: its interior in the fill colour
    // under the solid fill style, left alone under the transparent one. The current point moves
    // to (x2, y2).
    void box(double x1, double y1, double x2, double y2, OptionalColour colour = {},
             bool filled = false)
    {
        check_finite({x1, y1, x2, y2});
        check_colour(colour);
        do_box(x1, y1, x2, y2, colour, filled);
        move_to(x2, y2);
    }

    // A circle round (cx, cy) with radius r in user x units, outlined in the colour; under the
    // solid fill style its interior takes the fill colour (a black disc). Raises
    // ErrorKind::invalid_argument for a negative radius. The current point moves to the centre.
    void circle(double cx, double cy, double r, OptionalColour colour = {})
    {
        check_finite({cx, cy, r});
        check_colour(colour);
        if (r < 0) raise_error(ErrorKind::invalid_argument, "negative circle radius");
        do_circle(cx, cy, r, colour);
        move_to(cx, cy);
    }

    // One dot of the draw width at (x, y); the current point moves there.
    void point(double x, double y, OptionalColour colour = {})
    {
        check_finite({x, y});
        check_colour(colour);
        do_point(x, y, colour);
        move_to(x, y);
    }

    // Text in the foreground colour with its top-left corner at (x, y), which becomes the
    // current point.
    void text(double x, double y, const std::string& text)
    {
        check_finite({x, y});
        do_text(x, y, text);
        move_to(x, y);
    }

    // Fills the picture with the white background; the current point returns to (0, 0). The
    // scale, fill style and draw width stay.
    void clear()
    {
        do_clear();
        move_to(0, 0);
    }

    // Saves the picture to the file; the extension chooses the format. False when the file
    // could not be written (or the format is not supported); an existing file is then left as
    // it was where the back end can manage it.
    bool save_picture(const std::string& path) { return do_save_picture(path); }

protected:
    virtual void do_scale(double x1, double y1, double x2, double y2) {}
    virtual void do_set_fill_style(FillStyle style) {}
    virtual void do_set_draw_width(int pixels) {}
    virtual void do_line(double x1, double y1, double x2, double y2, OptionalColour colour) = 0;
    virtual void do_box(double x1, double y1, double x2, double y2, OptionalColour colour,
                        bool filled) = 0;
    virtual void do_circle(double cx, double cy, double r, OptionalColour colour) = 0;
    virtual void do_point(double x, double y, OptionalColour colour) = 0;
    virtual void do_text(double x, double y, const std::string& text) = 0;
    virtual void do_clear() = 0;
    virtual bool do_save_picture(const std::string& path) = 0;

    // The RGB of a colour argument (the foreground when none is given).
    static Rgb rgb_of(OptionalColour colour)
    {
        return palette_colour(colour.value_or(kForegroundColour));
    }

private:
    struct UserScale {
        double left = 0;
        double top = 0;
        double width = 0;   // x2 - x1, never 0 once user is set
        double height = 0;  // y2 - y1, never 0 once user is set
        bool user = false;  // false: the pixel scale of the picture itself
    };

    static double device(double v, double origin, double extent, int pixels)
    {
        if (extent == 0) return 0;  // pixel scale of a picture without area
        return (v - origin) / extent * pixels;
    }
    static double user(double p, double origin, double extent, int pixels)
    {
        if (pixels == 0) return origin;
        return origin + p / pixels * extent;
    }

    static void check_finite(std::initializer_list<double> values)
    {
        for (double v : values) {
            if (!std::isfinite(v)) {
                raise_error(ErrorKind::invalid_argument, "drawing coordinate is not finite");
            }
        }
    }
    static void check_colour(OptionalColour colour)
    {
        if (colour) palette_colour(*colour);
    }

    void move_to(double x, double y)
    {
        current_x_ = x;
        current_y_ = y;
    }

    UserScale scale_;
    FillStyle fill_style_ = FillStyle::solid;
    int draw_width_ = 1;
    double current_x_ = 0;
    double current_y_ = 0;
};

}  // namespace tavo
