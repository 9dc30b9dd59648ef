// The contract every drawing surface shares (argument checks, current point), seen through the
// recording fake that the plotter's tests use.
#include <gtest/gtest.h>

#include <limits>

#include "platform/errors.h"
#include "support/recording_surface.h"

namespace tavo {
namespace {

using ::tavo::testing::RecordingSurface;
using Kind = RecordingSurface::Kind;

TEST(DrawingSurfaceContract, CurrentPointScaleAndRefusals)
{
    RecordingSurface s;
    EXPECT_FALSE(s.scale(10, 0, 10, 100));  // refused calls reach no back end
    ASSERT_TRUE(s.scale(-500, 4000, 7500, -2000));
    EXPECT_DOUBLE_EQ(s.to_device_x(7500), s.picture_width);
    EXPECT_DOUBLE_EQ(s.to_device_y(-2000), s.picture_height);
    EXPECT_DOUBLE_EQ(s.to_user_y(0), 4000);

    s.line(0, 0, 100, 50);
    s.line_to(200, 0, 9);  // continues from (100, 50)
    s.circle(300, 10, 5);
    s.line_to(400, 10);  // from the circle's centre
    s.set_fill_style(FillStyle::transparent);
    s.box(0, 0, 10, 10, 5, true);
    s.line_to(20, 10);  // from the box's second corner

    const auto lines = s.of_kind(Kind::line);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1].values, (std::vector<double>{100, 50, 200, 0}));
    EXPECT_EQ(lines[1].colour, 9);
    EXPECT_EQ(lines[2].values, (std::vector<double>{300, 10, 400, 10}));
    EXPECT_EQ(lines[3].values, (std::vector<double>{10, 10, 20, 10}));
    const auto boxes = s.of_kind(Kind::box);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].filled);
    EXPECT_EQ(boxes[0].style, FillStyle::transparent);
    EXPECT_EQ(s.count(Kind::scale), 1u);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::size_t recorded = s.calls.size();
    EXPECT_THROW(s.line_to(nan, 0), TavoError);
    EXPECT_THROW(s.point(0, 0, 16), TavoError);
    EXPECT_THROW(s.circle(0, 0, -1), TavoError);
    EXPECT_FALSE(s.set_draw_width(0));
    EXPECT_EQ(s.calls.size(), recorded);
    EXPECT_EQ(s.current_x(), 20);  // a refused call leaves the current point
}

}  // namespace
}  // namespace tavo
