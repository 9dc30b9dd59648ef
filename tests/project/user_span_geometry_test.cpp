// The arch-shape fit of a user-defined span and its per-span geometry file. Expected figures
// come from the circle the points are taken from, not from the fit's own formulas.
#include "project/user_span_geometry.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/errors.h"
#include "support/fakes.h"
#include "tests/support/test_files.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

constexpr double kPi = 3.14159265358979;

struct Xy {
    double x, y;
};

// The editor's staging: points of one span, thickness and block count per ring.
struct Shape {
    std::int16_t span = 1;
    std::vector<Xy> points;
    std::vector<double> thicknesses;
    std::vector<std::int16_t> blocks;

    Table3<double> point_table() const
    {
        Table3<double> t{{0, 7}, {0, 20}, {0, 2}};
        for (std::size_t p = 0; p < points.size(); ++p) {
            t(span, static_cast<long>(p + 1), 1) = points[p].x;
            t(span, static_cast<long>(p + 1), 2) = points[p].y;
        }
        return t;
    }
    Table1<double> thickness_table() const
    {
        Table1<double> t{{0, 7}};
        for (std::size_t r = 0; r < thicknesses.size(); ++r)
            t(static_cast<long>(r + 1)) = thicknesses[r];
        return t;
    }
    Table1<std::int16_t> block_table() const
    {
        Table1<std::int16_t> t{{0, 7}};
        for (std::size_t r = 0; r < blocks.size(); ++r) t(static_cast<long>(r + 1)) = blocks[r];
        return t;
    }
    std::int16_t point_count() const { return static_cast<std::int16_t>(points.size()); }
    std::int16_t ring_count() const { return static_cast<std::int16_t>(thicknesses.size()); }
};

UserSpanFit fit(const Shape& shape, std::int16_t& status, MessageHost* messages = nullptr)
{
    return fit_user_span_shape(messages, status, shape.span, shape.point_count(),
                               shape.point_table(), shape.ring_count(), shape.thickness_table(),
                               shape.block_table());
}

void write(const Shape& shape, const fs::path& base, std::int16_t& status,
           MessageHost* messages = nullptr)
{
    write_user_span_geometry(base, messages, status, shape.span, shape.point_count(),
                             shape.point_table(), shape.ring_count(), shape.thickness_table(),
                             shape.block_table());
}

using tavo::testing::ScratchFolder;

using tavo::testing::file_text;

std::vector<std::string> crlf_lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    EXPECT_EQ(start, text.size()) << "text after the last CR LF";
    return lines;
}

// The circle of the template span: 5000 across, 1250 rise, radius 3125 about (2500, -1875) in
// the user's frame, whose springings are (0, 0) and (5000, 0).
constexpr double kRadius = 3125.0;
const Xy kCentre{2500.0, -1875.0};
const double kLeftAngle = kPi - std::atan(0.75);  // polar angle of (0, 0) about the centre
const double kRightAngle = std::atan(0.75);

Xy on_circle(double polar_angle, double radius = kRadius)
{
    return {kCentre.x + radius * std::cos(polar_angle), kCentre.y + radius * std::sin(polar_angle)};
}

// Five points of the circle, unevenly spaced, the crown among them.
Shape circle_shape(std::int16_t blocks_1, std::int16_t blocks_2)
{
    Shape s;
    s.points = {{0, 0}, on_circle(2.2), {2500, 1250}, on_circle(1.0), {5000, 0}};
    s.thicknesses = {215, 300};
    s.blocks = {blocks_1, blocks_2};
    return s;
}

double radius_about(double x, double y, Xy centre)
{
    return std::hypot(x - centre.x, y - centre.y);
}

TEST(UserSpanFit, PointsOfOneCircleFitThatCircleForEverySegment)
{
    std::int16_t status = 0;
    const UserSpanFit f = fit(circle_shape(12, 12), status);
    ASSERT_TRUE(f.fitted);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(f.crown_point, 3);
    EXPECT_NEAR(f.crown_circle_offset, 0.0, 1e-6);
    for (long s = 1; s <= 4; ++s) {
        SCOPED_TRACE(::testing::Message() << "segment " << s);
        // Left of the crown a segment's arc belongs to its right end's point, else its left.
        const long circle = s < f.crown_point ? s + 1 : s;
        EXPECT_NEAR(-f.circle_u(circle), kCentre.x, 1e-6);
        EXPECT_NEAR(-f.circle_v(circle), kCentre.y, 1e-6);
        EXPECT_NEAR(f.segment_radius(1, s), kRadius, 1e-6);
        EXPECT_NEAR(f.segment_radius(2, s), kRadius + 215.0, 1e-6);
    }
}

TEST(UserSpanFit, RingsOfEqualBlocksOnRadialLinesFromSpringingToSpringing)
{
    std::int16_t status = 0;
    const UserSpanFit f = fit(circle_shape(12, 12), status);
    ASSERT_TRUE(f.fitted);
    ASSERT_EQ(f.ring_joints.size(), 2u);
    const std::vector<SpanJointLine>& ring1 = f.ring_joints[0];
    const std::vector<SpanJointLine>& ring2 = f.ring_joints[1];
    ASSERT_EQ(ring1.size(), 13u);
    ASSERT_EQ(ring2.size(), 13u);
    // The ring's ends are the user's end points; ring 2 starts on ring 1's outer surface.
    EXPECT_NEAR(ring1.front().x_in, 0.0, 1e-6);
    EXPECT_NEAR(ring1.front().y_in, 0.0, 1e-6);
    EXPECT_NEAR(ring1.back().x_in, 5000.0, 1e-6);
    EXPECT_NEAR(ring1.back().y_in, 0.0, 1e-6);
    const double step = (kLeftAngle - kRightAngle) / 12.0;
    for (std::size_t j = 0; j < ring1.size(); ++j) {
        SCOPED_TRACE(::testing::Message() << "joint " << j + 1);
        // Fifth field: the polar angle less pi/2, in equal steps from the left springing.
        const double polar = kLeftAngle - static_cast<double>(j) * step;
        EXPECT_NEAR(ring1[j].angle, polar - kPi / 2.0, 1e-9);
        const Xy inner = on_circle(polar);
        const Xy outer = on_circle(polar, kRadius + 215.0);
        EXPECT_NEAR(ring1[j].x_in, inner.x, 1e-6);
        EXPECT_NEAR(ring1[j].y_in, inner.y, 1e-6);
        EXPECT_NEAR(ring1[j].x_out, outer.x, 1e-6);
        EXPECT_NEAR(ring1[j].y_out, outer.y, 1e-6);
        // Ring 2 on the same radial line, from radius rho + t1 to rho + t1 + t2.
        EXPECT_NEAR(ring2[j].angle, ring1[j].angle, 1e-8);
        EXPECT_NEAR(ring2[j].x_in, ring1[j].x_out, 1e-5);
        EXPECT_NEAR(ring2[j].y_in, ring1[j].y_out, 1e-5);
        EXPECT_NEAR(radius_about(ring2[j].x_out, ring2[j].y_out, kCentre), kRadius + 515.0, 1e-5);
    }
    // The crown joint is vertical; joints lean left of it and right beyond it.
    EXPECT_NEAR(ring1[6].angle, 0.0, 1e-12);
    for (std::size_t j = 0; j < 6; ++j) EXPECT_GT(ring1[j].angle, 0.0);
    for (std::size_t j = 7; j < ring1.size(); ++j) EXPECT_LT(ring1[j].angle, 0.0);
}

// Regression: a joint landing exactly on a user point left nothing carried into the next
// segment, whose first joint then repeated it, and the right springing joint was dropped.
TEST(UserSpanFit, AJointOnAUserPointIsNotRepeated)
{
    for (const std::int16_t blocks : {2, 12, 16, 22}) {
        SCOPED_TRACE(::testing::Message() << blocks << " blocks");
        Shape shape;
        shape.points = {{0, 0}, {2500, 1250}, {5000, 0}};
        shape.thicknesses = {300};
        shape.blocks = {blocks};
        std::int16_t status = 0;
        const UserSpanFit f = fit(shape, status);
        ASSERT_TRUE(f.fitted);
        const std::vector<SpanJointLine>& ring = f.ring_joints[0];
        ASSERT_EQ(ring.size(), static_cast<std::size_t>(blocks + 1));
        EXPECT_NEAR(ring.back().x_in, 5000.0, 1e-6);
        EXPECT_NEAR(ring.back().y_in, 0.0, 1e-6);
        const double step = 2.0 * std::atan(4.0 / 3.0) / blocks;
        for (std::size_t j = 1; j < ring.size(); ++j) {
            EXPECT_NEAR(ring[j - 1].angle - ring[j].angle, step, 1e-9) << "joint " << j + 1;
        }
        EXPECT_EQ(status, 0);
    }
}

// With the crown at an end only one loop fits circles; the arcs still run through every point.
TEST(UserSpanFit, CrownAtEitherEnd)
{
    const struct {
        const char* name;
        std::vector<Xy> points;
    } rows[] = {
        {"first point highest", {{0, 1000}, {1000, 900}, {2000, 600}, {3000, 0}}},
        {"last point highest", {{0, 0}, {1000, 600}, {2000, 900}, {3000, 1000}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Shape shape;
        shape.points = row.points;
        shape.thicknesses = {200};
        shape.blocks = {9};
        std::int16_t status = 0;
        const UserSpanFit f = fit(shape, status);
        ASSERT_TRUE(f.fitted);
        EXPECT_EQ(status, 0);
        const std::vector<SpanJointLine>& ring = f.ring_joints[0];
        ASSERT_EQ(ring.size(), 10u);
        EXPECT_NEAR(ring.front().x_in, row.points.front().x, 1e-6);
        EXPECT_NEAR(ring.front().y_in, row.points.front().y, 1e-6);
        EXPECT_NEAR(ring.back().x_in, row.points.back().x, 1e-6);
        EXPECT_NEAR(ring.back().y_in, row.points.back().y, 1e-6);
        // Every inner point lies on the arc of its segment; segment 1's is circle 1 when the
        // crown is first (fitted from point 1), circle 2 when it is last.
        const long circle = f.crown_point == 1 ? 1 : 2;
        const Xy centre{-f.circle_u(circle), -f.circle_v(circle)};
        EXPECT_NEAR(radius_about(row.points[0].x, row.points[0].y, centre), f.segment_radius(1, 1),
                    1e-6);
        EXPECT_NEAR(radius_about(row.points[1].x, row.points[1].y, centre), f.segment_radius(1, 1),
                    1e-6);
    }
}

TEST(UserSpanFit, BadlyFormedBlocksSetTheStatusAndKeepEveryJoint)
{
    // Two arcs of radius 50.5 turning through 169 degrees each: two blocks of one arc each
    // turn far more than a right angle from joint to joint.
    Shape shape;
    shape.span = 4;
    shape.points = {{0, 0}, {10, 100}, {20, 0}};
    shape.thicknesses = {5};
    shape.blocks = {2};
    ScratchFolder folder;
    std::int16_t status = 0;
    write(shape, folder.base(), status);
    EXPECT_EQ(status, 4);
    const std::vector<std::string> lines = crlf_lines(file_text(folder.base().string() + ".tv4"));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "0 0");

    // A status already set is never replaced.
    status = 2;
    EXPECT_TRUE(fit(shape, status).fitted);
    EXPECT_EQ(status, 2);

    // The crossing rule on its own: a block is twisted when its joints cross.
    const SpanJointLine left{0, 0, 0, 100, 0};
    EXPECT_FALSE(joints_cross(left, {50, 0, 50, 100, 0}));
    EXPECT_TRUE(joints_cross(left, {50, 100, 50, 0, 0}));
    EXPECT_FALSE(joints_cross(SpanJointLine{}, {50, 100, 50, 0, 0})) << "origin";
}

TEST(UserSpanFit, AFailedFitSetsTheStatusAndLeavesTheFileAsItWas)
{
    const struct {
        const char* name;
        std::vector<Xy> points;
        std::size_t messages;
    } rows[] = {
        // No circle through the second has a horizontal tangent at the first: a zero pivot.
        {"two equal highest neighbours", {{0, 0}, {2000, 1000}, {3000, 1000}, {5000, 0}}, 1},
        // Squares beyond the double range.
        {"overflow", {{0, 0}, {1E160, 1E160}, {2E160, 0}}, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Shape shape;
        shape.span = 3;
        shape.points = row.points;
        shape.thicknesses = {300};
        shape.blocks = {8};
        ScratchFolder folder;
        const fs::path file = folder.base().string() + ".tv3";
        std::ofstream(file, std::ios::binary) << "earlier geometry\r\n";
        testing::FakeMessageHost messages;
        std::int16_t status = 0;
        write(shape, folder.base(), status, &messages);
        EXPECT_EQ(status, 3);
        EXPECT_EQ(file_text(file), "earlier geometry\r\n");
        ASSERT_EQ(messages.shown.size(), row.messages);
        if (row.messages > 0) {
            EXPECT_EQ(messages.shown[0].text, kUserShapeFitErrorText);
            EXPECT_EQ(messages.shown[0].icon, MessageIcon::exclamation);
            EXPECT_EQ(messages.shown[0].buttons, MessageButtons::ok);
        }
        status = 0;
        EXPECT_FALSE(fit(shape, status).fitted);
        EXPECT_EQ(status, 3);
    }
}

TEST(UserSpanFit, ArgumentsOutsideTheEditorsRulesAreRefused)
{
    const Shape good = circle_shape(12, 12);
    Shape two_points = good;
    two_points.points.resize(2);
    Shape x_back = good;
    x_back.points[2].x = x_back.points[1].x;
    Shape no_thickness = good;
    no_thickness.thicknesses[1] = 0.0;
    Shape no_blocks = good;
    no_blocks.blocks[0] = 0;
    for (const Shape* shape : {&two_points, &x_back, &no_thickness, &no_blocks}) {
        std::int16_t status = 0;
        try {
            fit(*shape, status);
            ADD_FAILURE() << "accepted";
        } catch (const TavoError& e) {
            EXPECT_EQ(e.kind(), ErrorKind::invalid_argument);
        }
        EXPECT_EQ(status, 0);
    }
}

TEST(UserSpanFile, PrintZoneLayout)
{
    UserSpanFit f;
    f.fitted = true;
    // Numbers of 1 to 16 characters: the next starts at the first 14-column zone after the
    // column that follows the number, so a 13-character number is followed by one blank and a
    // 14-character one by a whole zone.
    f.ring_joints = {{{0, .5, -.25, 1234567890123.45, 1E-20},
                      {12345678901234, -1, 1234567890123, 0, -.927295218001611}}};
    std::ostringstream out;
    write_user_span_file(out, f);
    const std::string blanks(14, ' ');
    auto gap = [&](std::size_t n) { return blanks.substr(0, n); };
    EXPECT_EQ(out.str(),
              "0 0\r\n"
              "0" +
                  gap(13) + ".5" + gap(12) + "-.25" + gap(10) + "1234567890123.45" + gap(12) +
                  "1E-20\r\n"
                  "12345678901234" +
                  gap(14) + "-1" + gap(12) + "1234567890123" + gap(1) + "0" + gap(13) +
                  "-.927295218001611\r\n");
}

TEST(UserSpanFile, WrittenBesideTheWorkingCopyRingAfterRing)
{
    ScratchFolder folder;
    Shape shape = circle_shape(12, 10);
    shape.span = 2;
    std::int16_t status = 0;
    write(shape, folder.base(), status);
    ASSERT_EQ(status, 0);
    const std::vector<std::string> lines = crlf_lines(file_text(folder.base().string() + ".tv2"));
    ASSERT_EQ(lines.size(), 1u + 13u + 11u);
    EXPECT_EQ(lines[0], "0 0");
    // Read back, each line's five numbers are the fit's to 15 significant digits.
    const UserSpanFit f = fit(shape, status);
    std::size_t line = 1;
    for (const std::vector<SpanJointLine>& ring : f.ring_joints) {
        for (const SpanJointLine& j : ring) {
            std::istringstream numbers(lines[line++]);
            double v[5];
            for (double& x : v) numbers >> x;
            const double expected[5] = {j.x_in, j.y_in, j.x_out, j.y_out, j.angle};
            for (int i = 0; i < 5; ++i) {
                EXPECT_NEAR(v[i], expected[i], 1e-14 * std::max(1.0, std::fabs(expected[i])));
            }
        }
    }
    EXPECT_FALSE(fs::exists(folder.base().string() + ".tv2.new"));
}

// The check both readers make: a per-span file that the points and rings give passes, and so
// does one made by hand whose intrados passes through the points; points off the stored
// intrados, a file of other joint counts or points that cannot be fitted are refused, naming
// the span.
TEST(UserSpanFile, MismatchWithThePointsAndRingsIsNamed)
{
    const Shape circle = circle_shape(12, 10);
    auto as_file_shape = [](const Shape& s) {
        UserSpanShape shape;
        for (const Xy& p : s.points) shape.points.push_back({p.x, p.y});
        shape.ring_thicknesses = s.thicknesses;
        for (std::int16_t b : s.blocks) shape.ring_block_counts.push_back(b);
        return shape;
    };
    const std::string stored =
        "span 1: its points and rings do not give the span's stored geometry (its "
        "USER_SPAN_DETAILS_1 section, or the file .tv1 beside the project): ";
    const std::string advice =
        "; one of them was changed by hand: give the points as they were, or remove the span's "
        "points from USER_DEFINED_ARCH_SHAPE to build it from that geometry";
    struct Row {
        const char* name;
        std::function<void(UserSpanShape&, std::string&)> change;  // the shape, the file's text
        std::string refusal;
    };
    const Row rows[] = {
        {"as written", [](UserSpanShape&, std::string&) {}, ""},
        {"blank lines and commas between the numbers",
         [](UserSpanShape&, std::string& t) {
             t = "\r\n" + t;
             std::replace(t.begin() + 10, t.end(), ' ', ',');
         },
         ""},
        {"a point moved 1 mm", [](UserSpanShape& s, std::string&) { s.points[1][1] += 1.0; },
         stored + "ring 1, joint 1 differs" + advice},
        // Rings or angles other than the fit's, the points on the stored intrados: a geometry
        // made by hand (a pointed arch, a surveyed one) is built as stored.
        {"a ring 1 mm thicker",
         [](UserSpanShape& s, std::string&) { s.ring_thicknesses[1] += 1.0; }, ""},
        {"a block more", [](UserSpanShape& s, std::string&) { s.ring_block_counts[0] += 1; },
         stored + "ring 1, joint 2 differs" + advice},
        {"other springing angles", [](UserSpanShape&, std::string& t) { t.replace(0, 3, "0 .1"); },
         ""},
        {"a joint line cut off",
         [](UserSpanShape&, std::string& t) { t.resize(t.rfind("\r\n", t.size() - 3)); },
         stored + "it ends before ring 2, joint 11" + advice},
        {"a joint line more", [](UserSpanShape&, std::string& t) { t += "1 2 3 4 5\r\n"; },
         stored + "it holds more joints than the rings have" + advice},
        {"two points swapped",
         [](UserSpanShape& s, std::string&) { std::swap(s.points[1], s.points[2]); },
         "span 1 cannot be built from its points: x must increase from point to point"},
        {"a word in the file: named by the model build",
         [](UserSpanShape&, std::string& t) { t.insert(t.find("\r\n") + 2, "x"); }, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScratchFolder folder;
        std::int16_t status = 0;
        write(circle, folder.base(), status);
        const fs::path file = folder.base().string() + ".tv1";
        std::string text = file_text(file.string());
        UserSpanShape shape = as_file_shape(circle);
        row.change(shape, text);
        std::ofstream(file, std::ios::binary) << text;
        EXPECT_EQ(user_span_file_mismatch(file, 1, shape), row.refusal);
    }
    // Nothing to compare: the analysis names a missing file itself.
    EXPECT_EQ(user_span_file_mismatch("/nonexistent/temp.tv1", 1, as_file_shape(circle)), "");
}

}  // namespace
}  // namespace tavo
