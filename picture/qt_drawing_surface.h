// The main window's drawing area: a drawing surface on a persistent image with a white
// background, which keeps its drawing until it is cleared and which a widget paints as it is.
#pragma once

#include <QImage>
#include <QPointF>

#include "platform/drawing_surface.h"

namespace tavo {

// Largest side of the picture in pixels; larger sizes are refused rather than allocated.
inline constexpr int kMaxPictureSide = 16384;

class QtDrawingSurface final : public DrawingSurface {
public:
    // A white picture of the given size in pixels (no area when either side is 0 or less).
    explicit QtDrawingSurface(int width = 0, int height = 0);

    int width() const override { return image_.width(); }
    int height() const override { return image_.height(); }

    // New picture size in pixels, as when the window is resized: the overlapping drawing is
    // kept and new area is white; a side of 0 or less leaves a picture without area. Returns
    // false and keeps the picture when a side exceeds kMaxPictureSide or memory runs out.
    // The user scale is kept and stretched to the new size.
    bool resize(int width, int height);

    // The picture as drawn, for painting in a widget or copying to the clipboard.
    const QImage& image() const { return image_; }

    // The user point under a device pixel position (for the mouse read-out).
    QPointF to_user(QPointF device) const { return {to_user_x(device.x()), to_user_y(device.y())}; }

protected:
    void do_line(double x1, double y1, double x2, double y2, OptionalColour colour) override;
    void do_box(double x1, double y1, double x2, double y2, OptionalColour colour,
                bool filled) override;
    void do_circle(double cx, double cy, double r, OptionalColour colour) override;
    void do_point(double x, double y, OptionalColour colour) override;
    void do_text(double x, double y, const std::string& text) override;
    void do_clear() override;
    // ".bmp" or ".png" (any case); false for another extension, a picture without area or a
    // file that cannot be written. The file is replaced only once it has been written whole.
    bool do_save_picture(const std::string& path) override;

private:
    QImage image_;
};

}  // namespace tavo
