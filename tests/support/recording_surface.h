// A drawing surface that records every call with its resolved arguments, for tests of the
// drawing procedures. Lines continued from the current point are recorded as whole lines.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>
#include <vector>

#include "platform/drawing_surface.h"

namespace tavo::testing {

struct SurfaceCall {
    enum class Kind { scale, fill_style, draw_width, line, box, circle, point, text, clear, save };
    Kind kind;
    // scale: x1, y1, x2, y2; line and box: x1, y1, x2, y2; circle: cx, cy, r; point: x, y;
    // text: x, y.
    std::vector<double> values;
    OptionalColour colour;
    bool filled = false;                 // box
    FillStyle style = FillStyle::solid;  // fill_style; for box, circle: the style in force
    int draw_width = 1;                  // draw_width
    std::string text;                    // text; save: the path
};

class RecordingSurface final : public DrawingSurface {
public:
    using Kind = SurfaceCall::Kind;

    int picture_width = 800;
    int picture_height = 600;
    bool save_result = true;  // what save_picture answers
    std::vector<SurfaceCall> calls;

    int width() const override { return picture_width; }
    int height() const override { return picture_height; }

    std::vector<SurfaceCall> of_kind(Kind kind) const
    {
        std::vector<SurfaceCall> out;
        std::copy_if(calls.begin(), calls.end(), std::back_inserter(out),
                     [kind](const SurfaceCall& c) { return c.kind == kind; });
        return out;
    }
    std::size_t count(Kind kind) const
    {
        return static_cast<std::size_t>(std::count_if(
            calls.begin(), calls.end(), [kind](const SurfaceCall& c) { return c.kind == kind; }));
    }

protected:
    void do_scale(double x1, double y1, double x2, double y2) override
    {
        calls.push_back({Kind::scale, {x1, y1, x2, y2}, {}, false, fill_style(), 1, {}});
    }
    void do_set_fill_style(FillStyle style) override
    {
        calls.push_back({Kind::fill_style, {}, {}, false, style, 1, {}});
    }
    void do_set_draw_width(int pixels) override
    {
        calls.push_back({Kind::draw_width, {}, {}, false, fill_style(), pixels, {}});
    }
    void do_line(double x1, double y1, double x2, double y2, OptionalColour colour) override
    {
        calls.push_back({Kind::line, {x1, y1, x2, y2}, colour, false, fill_style(), 1, {}});
    }
    void do_box(double x1, double y1, double x2, double y2, OptionalColour colour,
                bool filled) override
    {
        calls.push_back({Kind::box, {x1, y1, x2, y2}, colour, filled, fill_style(), 1, {}});
    }
    void do_circle(double cx, double cy, double r, OptionalColour colour) override
    {
        calls.push_back({Kind::circle, {cx, cy, r}, colour, false, fill_style(), 1, {}});
    }
    void do_point(double x, double y, OptionalColour colour) override
    {
        calls.push_back({Kind::point, {x, y}, colour, false, fill_style(), 1, {}});
    }
    void do_text(double x, double y, const std::string& text) override
    {
        calls.push_back({Kind::text, {x, y}, {}, false, fill_style(), 1, text});
    }
    void do_clear() override { calls.push_back({Kind::clear, {}, {}, false, fill_style(), 1, {}}); }
    bool do_save_picture(const std::string& path) override
    {
        calls.push_back({Kind::save, {}, {}, false, fill_style(), 1, path});
        return save_result;
    }
};

}  // namespace tavo::testing
