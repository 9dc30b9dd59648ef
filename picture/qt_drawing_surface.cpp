// Drawing surface on a QImage. Points are mapped to device pixels here and drawn with an
// untransformed, aliased painter: text stays upright under a y-up scale, pen widths stay in
// pixels and palette colours land on the image exactly.
#include "picture/qt_drawing_surface.h"

#include <QColor>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <QSaveFile>
#include <QString>
#include <algorithm>
#include <cmath>

namespace tavo {
namespace {

// Geometry is clipped to the picture widened by this many pixels (plus the pen width), so
// far-away user coordinates never reach the rasteriser or an integer conversion.
constexpr double kClipMargin = 64.0;

// Circles of a larger radius in pixels are not stroked: within the picture such an arc is
// indistinguishable from a straight line, and the rasteriser's fixed-point range is ~2^23.
constexpr double kMaxCircleRadius = 4194304.0;

QColor to_qcolor(Rgb rgb)
{
    return QColor(rgb.red, rgb.green, rgb.blue);
}

struct ClipRect {
    double left, top, right, bottom;
};

// Cohen-Sutherland clipping of the segment to the rectangle; false when nothing of it is
// inside. Each crossing is computed from the edge it lies on, so a segment parallel to an axis
// keeps its other coordinate exactly however far its ends lie.
bool clip_segment(double& x1, double& y1, double& x2, double& y2, const ClipRect& r)
{
    enum : unsigned { kLeft = 1, kRight = 2, kTop = 4, kBottom = 8 };
    const auto code = [&r](double x, double y) {
        unsigned c = 0;
        if (x < r.left) c |= kLeft;
        if (x > r.right) c |= kRight;
        if (y < r.top) c |= kTop;
        if (y > r.bottom) c |= kBottom;
        return c;
    };
    unsigned c1 = code(x1, y1);
    unsigned c2 = code(x2, y2);
    // Each pass moves one end onto an edge; four edges, so eight passes always suffice.
    for (int pass = 0; pass < 8; ++pass) {
        if ((c1 | c2) == 0) return true;
        if ((c1 & c2) != 0) return false;
        const unsigned out = c1 != 0 ? c1 : c2;
        const double dx = x2 - x1;
        const double dy = y2 - y1;
        double x = 0;
        double y = 0;
        if (out & kLeft) {
            x = r.left;
            y = y1 + dy * ((r.left - x1) / dx);
        } else if (out & kRight) {
            x = r.right;
            y = y1 + dy * ((r.right - x1) / dx);
        } else if (out & kTop) {
            y = r.top;
            x = x1 + dx * ((r.top - y1) / dy);
        } else {
            y = r.bottom;
            x = x1 + dx * ((r.bottom - y1) / dy);
        }
        if (!std::isfinite(x) || !std::isfinite(y)) return false;
        if (out == c1) {
            x1 = x;
            y1 = y;
            c1 = code(x1, y1);
        } else {
            x2 = x;
            y2 = y;
            c2 = code(x2, y2);
        }
    }
    return (c1 | c2) == 0;
}

bool all_finite(std::initializer_list<double> values)
{
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

}  // namespace

QtDrawingSurface::QtDrawingSurface(int width, int height)
{
    resize(width, height);
}

bool QtDrawingSurface::resize(int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width > kMaxPictureSide || height > kMaxPictureSide) return false;
    if (width == image_.width() && height == image_.height()) return true;
    if (width == 0 || height == 0) {
        image_ = QImage();
        return true;
    }
    QImage next(width, height, QImage::Format_RGB32);
    if (next.isNull()) return false;
    next.fill(to_qcolor(kBackgroundRgb));
    if (!image_.isNull()) {
        QPainter painter(&next);
        painter.drawImage(0, 0, image_);
    }
    image_ = std::move(next);
    return true;
}

void QtDrawingSurface::do_line(double x1, double y1, double x2, double y2, OptionalColour colour)
{
    if (image_.isNull()) return;
    double px1 = to_device_x(x1), py1 = to_device_y(y1);
    double px2 = to_device_x(x2), py2 = to_device_y(y2);
    if (!all_finite({px1, py1, px2, py2})) return;  // beyond double range: far off the picture
    const double m = kClipMargin + draw_width();
    if (!clip_segment(px1, py1, px2, py2, {-m, -m, image_.width() + m, image_.height() + m})) {
        return;
    }
    QPainter painter(&image_);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(
        QPen(to_qcolor(rgb_of(colour)), draw_width(), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (px1 == px2 && py1 == py2) {
        painter.drawPoint(QPointF(px1, py1));
    } else {
        painter.drawLine(QPointF(px1, py1), QPointF(px2, py2));
    }
}

void QtDrawingSurface::do_box(double x1, double y1, double x2, double y2, OptionalColour colour,
                              bool filled)
{
    if (image_.isNull()) return;
    const double px1 = to_device_x(x1), py1 = to_device_y(y1);
    const double px2 = to_device_x(x2), py2 = to_device_y(y2);
    if (!all_finite({px1, py1, px2, py2})) return;
    const double m = kClipMargin + draw_width();
    const double w = image_.width();
    const double h = image_.height();
    const double left = std::min(px1, px2), right = std::max(px1, px2);
    const double top = std::min(py1, py2), bottom = std::max(py1, py2);
    if (right < -m || left > w + m || bottom < -m || top > h + m) return;
    // Clamping keeps the visible part of an axis-parallel box exact and the values in int range.
    const int l = static_cast<int>(std::lround(std::clamp(left, -m, w + m)));
    const int r = static_cast<int>(std::lround(std::clamp(right, -m, w + m)));
    const int t = static_cast<int>(std::lround(std::clamp(top, -m, h + m)));
    const int b = static_cast<int>(std::lround(std::clamp(bottom, -m, h + m)));
    const QColor line_colour = to_qcolor(rgb_of(colour));
    const QRect inclusive(l, t, r - l + 1, b - t + 1);

    QPainter painter(&image_);
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (filled) {
        painter.fillRect(inclusive, line_colour);
        return;
    }
    if (fill_style() == FillStyle::solid) {
        painter.fillRect(inclusive, to_qcolor(palette_colour(kFillColour)));
    }
    painter.setPen(QPen(line_colour, draw_width(), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(l, t, r - l, b - t));
}

void QtDrawingSurface::do_circle(double cx, double cy, double r, OptionalColour colour)
{
    if (image_.isNull()) return;
    const double pcx = to_device_x(cx);
    const double pcy = to_device_y(cy);
    // The radius is measured in user x units, so the circle is round in pixels.
    const double pr = scale_width() == 0 ? 0.0 : r * std::abs(image_.width() / scale_width());
    if (!all_finite({pcx, pcy, pr})) return;
    const double w = image_.width();
    const double h = image_.height();
    const double m = kClipMargin + draw_width();
    if (pcx + pr < -m || pcx - pr > w + m || pcy + pr < -m || pcy - pr > h + m) return;

    QPainter painter(&image_);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QColor fill = to_qcolor(palette_colour(kFillColour));
    if (pr > kMaxCircleRadius) {
        // Only a solid disc covering the whole picture is drawn at this size.
        const auto inside = [&](double x, double y) { return std::hypot(x - pcx, y - pcy) < pr; };
        if (fill_style() == FillStyle::solid && inside(0, 0) && inside(w, 0) && inside(0, h) &&
            inside(w, h)) {
            painter.fillRect(image_.rect(), fill);
        }
        return;
    }
    painter.setPen(
        QPen(to_qcolor(rgb_of(colour)), draw_width(), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (fill_style() == FillStyle::solid) {
        painter.setBrush(fill);
    } else {
        painter.setBrush(Qt::NoBrush);
    }
    painter.drawEllipse(QPointF(pcx, pcy), pr, pr);
}

void QtDrawingSurface::do_point(double x, double y, OptionalColour colour)
{
    if (image_.isNull()) return;
    const double px = to_device_x(x);
    const double py = to_device_y(y);
    if (!all_finite({px, py})) return;
    const double m = kClipMargin + draw_width();
    if (px < -m || px > image_.width() + m || py < -m || py > image_.height() + m) return;
    QPainter painter(&image_);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(to_qcolor(rgb_of(colour)), draw_width(), Qt::SolidLine, Qt::RoundCap));
    painter.drawPoint(QPointF(px, py));
}

void QtDrawingSurface::do_text(double x, double y, const std::string& text)
{
    if (image_.isNull() || text.empty()) return;
    const double px = to_device_x(x);
    const double py = to_device_y(y);
    if (!all_finite({px, py})) return;
    // Text starting right of or below the picture cannot show; text far to the left or above
    // is dropped too rather than handed to the rasteriser at extreme coordinates.
    const double far = kClipMargin + 4.0 * (image_.width() + image_.height());
    if (px > image_.width() || py > image_.height() || px < -far || py < -far) return;
    QPainter painter(&image_);
    painter.setPen(to_qcolor(palette_colour(kForegroundColour)));
    const QFontMetricsF metrics(painter.font());
    painter.drawText(QPointF(px, py + metrics.ascent()), QString::fromStdString(text));
}

void QtDrawingSurface::do_clear()
{
    if (!image_.isNull()) image_.fill(to_qcolor(kBackgroundRgb));
}

bool QtDrawingSurface::do_save_picture(const std::string& path)
{
    if (image_.isNull()) return false;
    const QString file_name = QString::fromStdString(path);
    const QString suffix = QFileInfo(file_name).suffix().toLower();
    const char* format = nullptr;
    if (suffix == QStringLiteral("bmp")) {
        format = "BMP";
    } else if (suffix == QStringLiteral("png")) {
        format = "PNG";
    } else {
        return false;
    }
    QSaveFile file(file_name);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (!image_.save(&file, format)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

}  // namespace tavo
