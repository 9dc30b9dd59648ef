/*
 * Checks a raster drawing surface that maps user coordinates, set by scale, onto a white image of
 * fixed pixel size. On that image it draws lines, boxes, circles, points and text in palette
 * colours and keeps a current point. The helpers read pixels back: rgb gives the colour a palette
 * index should paint, colour_near allows a one-pixel offset on aliased edges, and count_not_white
 * confirms a blank picture. Each test builds its own surface and calls scale before drawing,
 * because every coordinate is in user units. Refused input is checked both through TavoError and
 * through false returns.
 */
#include "picture/qt_drawing_surface.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <limits>
#include <string>

#include "platform/errors.h"

namespace tavo {
namespace {

// Expected pixels come from the same palette_colour table the surface is checked against, so a
// change to the palette moves both sides together.
QColor rgb(int index)
{
    const Rgb c = palette_colour(index);
    return QColor(c.red, c.green, c.blue);
}

const QColor kWhite(255, 255, 255);
const QColor kBlack(0, 0, 0);

// True when the pixel or one of its eight neighbours has the colour: aliased lines may land
// half a pixel either side of the exact position.
bool colour_near(const QImage& image, int x, int y, const QColor& colour)
{
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const int px = x + dx, py = y + dy;
            // image.valid drops neighbours that fall off the picture, so a point on the border is
            // compared only with pixels that exist.
            if (image.valid(px, py) && image.pixelColor(px, py) == colour) return true;
        }
    }
    return false;
}

int count_not_white(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        // The bool of the comparison adds 1 for each pixel that is not white.
        for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) != kWhite;
    }
    return n;
}

TEST(QtDrawingSurface, StartsWhiteAndMapsAYUpScale)
{
    QtDrawingSurface s(200, 100);
    ASSERT_EQ(s.width(), 200);
    ASSERT_EQ(s.height(), 100);
    EXPECT_EQ(count_not_white(s.image()), 0);

    // The first pair is the user point at the top-left pixel corner and the second the
    // bottom-right, so y 100 is row 0 and y 0 is row 100: user y 75 lands on row 100 - 75 = 25.
    ASSERT_TRUE(s.scale(0, 100, 200, 0));  // mm, y upwards
    EXPECT_DOUBLE_EQ(s.to_device_y(75), 25);
    const QPointF corner = s.to_user(QPointF(200, 100));
    EXPECT_DOUBLE_EQ(corner.x(), 200);
    EXPECT_DOUBLE_EQ(corner.y(), 0);

    s.line(20, 75, 180, 75);  // high in the model: near the top of the picture
    EXPECT_TRUE(colour_near(s.image(), 100, 25, kBlack));
    // Row 75 staying white shows y was flipped rather than drawn where an unflipped picture would
    // put it.
    EXPECT_EQ(s.image().pixelColor(100, 75), kWhite);
    // User (50, 25) on this line maps to pixel (50, 75); pixel (50, 50) lies on the diagonal an
    // unflipped picture would draw.
    s.line(0, 0, 200, 100);  // rises to the right
    EXPECT_TRUE(colour_near(s.image(), 50, 75, kBlack));
    EXPECT_EQ(s.image().pixelColor(50, 50), kWhite);
    EXPECT_EQ(s.current_x(), 200);
    EXPECT_EQ(s.current_y(), 100);
    // From the current point (200, 100) to user (100, 100), which is row 0; pixel 50 on that row
    // stays white, so the line stops at x 100.
    s.line_to(100, 100, 12);  // continues from the current point along the top edge
    EXPECT_TRUE(colour_near(s.image(), 150, 0, rgb(12)));
    EXPECT_EQ(s.image().pixelColor(50, 0), kWhite);
}

TEST(QtDrawingSurface, PaletteColoursAreExact)
{
    QtDrawingSurface s(160, 20);
    ASSERT_TRUE(s.scale(0, 20, 160, 0));
    for (int i = 0; i < kPaletteSize; ++i) {
        // Each index gets a filled box inside its own 10-unit column; the check samples the
        // column's centre x and row 10, which is user y 10 on this 20-high picture.
        s.box(i * 10 + 1, 2, i * 10 + 8, 18, i, true);
    }
    for (int i = 0; i < kPaletteSize; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s.image().pixelColor(i * 10 + 5, 10), rgb(i));
    }
    EXPECT_EQ(rgb(5), QColor(128, 0, 128));
    EXPECT_EQ(rgb(9), QColor(0, 0, 255));
    EXPECT_EQ(rgb(10), QColor(0, 255, 0));
    // Index 16 and index -1 are both refused with TavoError instead of being drawn.
    EXPECT_THROW(s.line(0, 0, 1, 1, 16), TavoError);
    EXPECT_THROW(s.box(0, 0, 1, 1, -1, true), TavoError);
}

// Under the solid fill style a plain box and a circle get a black interior; a filled box
// takes its own colour whatever the style.
TEST(QtDrawingSurface, FillStyleRules)
{
    // inside is the colour expected at the box centre, and edge the colour expected within a pixel
    // of its left side.
    struct Case {
        const char* name;
        FillStyle style;
        int colour;
        bool filled;
        QColor inside;
        QColor edge;
    };
    const Case boxes[] = {
        {"plain box, solid", FillStyle::solid, 9, false, kBlack, rgb(9)},
        {"plain box, transparent", FillStyle::transparent, 9, false, kWhite, rgb(9)},
        {"filled box, solid", FillStyle::solid, 12, true, rgb(12), rgb(12)},
        {"filled box, transparent", FillStyle::transparent, 12, true, rgb(12), rgb(12)},
    };
    for (const auto& c : boxes) {
        SCOPED_TRACE(c.name);
        QtDrawingSurface s(100, 100);
        ASSERT_TRUE(s.scale(0, 100, 100, 0));
        s.set_fill_style(c.style);
        s.box(20, 20, 80, 80, c.colour, c.filled);
        EXPECT_EQ(s.image().pixelColor(50, 50), c.inside);
        EXPECT_TRUE(colour_near(s.image(), 20, 50, c.edge));
        EXPECT_EQ(s.image().pixelColor(10, 50), kWhite);
        // After a box, the current point takes the x of its second corner.
        EXPECT_EQ(s.current_x(), 80);
    }

    // The radius is in x units and the circle is round in pixels: 2 pixels per x unit here.
    for (FillStyle style : {FillStyle::solid, FillStyle::transparent}) {
        QtDrawingSurface s(200, 100);
        ASSERT_TRUE(s.scale(0, 100, 100, 0));
        s.set_fill_style(style);
        // The x range 0..100 spans 200 pixels (2 per unit) and the y range spans 100 (1 per unit).
        // A radius taken in y units would give 10 pixels and fail the checks at row 62 and row 30.
        s.circle(50, 50, 10);  // centre pixel (100, 50), radius 20 pixels
        const QColor inside = style == FillStyle::solid ? kBlack : kWhite;
        EXPECT_EQ(s.image().pixelColor(100, 50), inside);
        EXPECT_EQ(s.image().pixelColor(100, 62), inside);
        // With no colour given, the outline is black.
        EXPECT_TRUE(colour_near(s.image(), 120, 50, kBlack));
        EXPECT_TRUE(colour_near(s.image(), 100, 30, kBlack));
        EXPECT_EQ(s.image().pixelColor(100, 25), kWhite);
        EXPECT_EQ(s.image().pixelColor(126, 50), kWhite);
    }
}

TEST(QtDrawingSurface, PointTextAndClear)
{
    QtDrawingSurface s(200, 100);
    ASSERT_TRUE(s.scale(0, 100, 200, 0));
    s.point(10, 90, 4);
    EXPECT_TRUE(colour_near(s.image(), 10, 10, rgb(4)));

    // User x 100 is pixel 100 and user y 60 is row 100 - 60 = 40; the scan below starts at column
    // 20 to skip the point drawn near (10, 10).
    s.text(100, 60, "Hinge");  // top-left corner at pixel (100, 40)
    int left = s.width(), top = s.height(), marked = 0;
    for (int y = 0; y < s.height(); ++y) {
        for (int x = 20; x < s.width(); ++x) {
            if (s.image().pixelColor(x, y) == kWhite) continue;
            ++marked;
            left = std::min(left, x);
            top = std::min(top, y);
        }
    }
    EXPECT_GT(marked, 0);
    // One pixel of slack either side allows for how the glyphs are rasterised.
    EXPECT_GE(left, 99);
    EXPECT_GE(top, 39);

    s.set_fill_style(FillStyle::transparent);
    s.clear();
    EXPECT_EQ(count_not_white(s.image()), 0);
    EXPECT_EQ(s.current_x(), 0);
    EXPECT_EQ(s.current_y(), 0);
    EXPECT_EQ(s.fill_style(), FillStyle::transparent);  // clearing keeps the settings
}

TEST(QtDrawingSurface, RefusesDegenerateScalesAndNonFiniteCoordinates)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QtDrawingSurface s(100, 100);
    ASSERT_TRUE(s.scale(0, 100, 100, 0));
    // A zero width, a zero height, a NaN and a width that overflows to infinity each return false
    // and leave the earlier mapping in place.
    EXPECT_FALSE(s.scale(5, 100, 5, 0));
    EXPECT_FALSE(s.scale(0, 7, 100, 7));
    EXPECT_FALSE(s.scale(0, nan, 100, 0));
    EXPECT_FALSE(s.scale(-1e308, 0, 1e308, 100));  // width overflows to infinity
    EXPECT_DOUBLE_EQ(s.to_device_y(75), 25);       // the last good scale stays

    // Each refused call throws before drawing and before moving the current point, as the blank
    // image and current_x of 0 afterwards confirm.
    EXPECT_THROW(s.line(0, 0, nan, 1), TavoError);
    EXPECT_THROW(s.box(0, 0, inf, 1), TavoError);
    EXPECT_THROW(s.circle(50, 50, nan), TavoError);
    EXPECT_THROW(s.circle(50, 50, -1), TavoError);
    EXPECT_THROW(s.point(nan, 0), TavoError);
    EXPECT_EQ(count_not_white(s.image()), 0);
    EXPECT_EQ(s.current_x(), 0);
}

// Coordinates far beyond the picture are clipped, not handed on: the visible parts stay exact.
TEST(QtDrawingSurface, FarCoordinatesAreClipped)
{
    QtDrawingSurface s(100, 100);
    ASSERT_TRUE(s.scale(0, 100, 100, 0));
    // Although both ends are at plus or minus 1e300, the line still reaches both sides of row 50.
    s.line(-1e300, 50, 1e300, 50);
    EXPECT_TRUE(colour_near(s.image(), 5, 50, kBlack));
    EXPECT_TRUE(colour_near(s.image(), 95, 50, kBlack));
    s.line(-1e12, -1e12, 1e12, 1e12);  // the diagonal through the picture
    // User (30, 30) on the diagonal is pixel (30, 70).
    EXPECT_TRUE(colour_near(s.image(), 30, 70, kBlack));
    s.circle(1e15, 1e15, 1);  // far off: nothing
    // The box's top edge is user y 20, which is row 80, so row 90 falls inside and row 70 above
    // it.
    s.box(-1e300, -1e300, 1e300, 20, 2, true);
    EXPECT_EQ(s.image().pixelColor(50, 90), rgb(2));
    EXPECT_EQ(s.image().pixelColor(50, 70), kWhite);
    s.circle(50, 50, 1e12);  // a disc far larger than the picture covers it
    // Black inside without set_fill_style matches the solid-style result in FillStyleRules.
    EXPECT_EQ(s.image().pixelColor(50, 10), kBlack);
}

TEST(QtDrawingSurface, SavesBmpAndPng)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QtDrawingSurface s(64, 48);
    ASSERT_TRUE(s.scale(0, 48, 64, 0));
    // On this 48-high picture the user box spans x 10..30 and rows 18..38, so pixel (20, 28) is
    // inside and (2, 2) outside.
    s.box(10, 10, 30, 30, 13, true);
    // The upper-case PNG extension is still written as PNG.
    for (const char* name : {"picture.bmp", "picture.PNG"}) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(s.save_picture(path.toStdString()));
        const QImage read(path);
        ASSERT_FALSE(read.isNull());
        EXPECT_EQ(read.size(), s.image().size());
        EXPECT_EQ(read.pixelColor(20, 28), rgb(13));
        EXPECT_EQ(read.pixelColor(2, 2), kWhite);
    }
    // An unsupported extension returns false without creating a file; a folder that does not exist
    // also returns false.
    EXPECT_FALSE(s.save_picture(dir.filePath("picture.jpg").toStdString()));
    EXPECT_FALSE(s.save_picture(dir.filePath("missing/picture.bmp").toStdString()));
    EXPECT_FALSE(QFile::exists(dir.filePath("picture.jpg")));
}

TEST(QtDrawingSurface, ResizeKeepsTheDrawingAndAPictureWithoutAreaDrawsNothing)
{
    QtDrawingSurface s(50, 50);
    ASSERT_TRUE(s.scale(0, 50, 50, 0));
    // At one pixel per unit, this box fills columns 0..20 and rows 0..20.
    s.box(0, 50, 20, 30, 4, true);  // top-left corner
    ASSERT_TRUE(s.resize(100, 80));
    // The old drawing stays at the top-left after the resize, and the added area is white.
    EXPECT_EQ(s.image().pixelColor(10, 10), rgb(4));
    EXPECT_EQ(s.image().pixelColor(90, 70), kWhite);
    // A side over kMaxPictureSide returns false and keeps the size of 100 by 80.
    EXPECT_FALSE(s.resize(kMaxPictureSide + 1, 10));
    EXPECT_EQ(s.width(), 100);

    // A zero-width picture is accepted; the drawing calls below must not throw on it, and saving
    // it returns false.
    ASSERT_TRUE(s.resize(0, 80));
    EXPECT_EQ(s.width(), 0);
    s.line(0, 0, 50, 50);
    s.circle(10, 10, 5);
    s.text(0, 0, "x");
    s.clear();
    QTemporaryDir dir;
    EXPECT_FALSE(s.save_picture(dir.filePath("empty.png").toStdString()));
}

}  // namespace
}  // namespace tavo
