// Area, centroid and polar joint geometry of single blocks, against hand-worked figures.
#include "analysis/block_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/vb_math.h"

namespace tavo {
namespace {

struct AreaRow {
    const char* name;
    ModelPoint i1, e1, e2, i2;
    double area;
    ModelPoint centroid;
    double first_length, second_length;
};

TEST(BlockArea, QuadrilateralsByTheirTwoTriangles)
{
    const AreaRow rows[] = {
        // 100 x 200 rectangle: centroid at its centre.
        {"rectangle", {0, 0}, {0, 200}, {100, 200}, {100, 0}, 20000.0, {50, 100}, 200, 200},
        // Triangles (0,0),(0,3),(4,5) of area 6, centroid (4/3, 8/3), and (0,0),(4,5),(6,0) of
        // area 15, centroid (10/3, 5/3).
        {"irregular",
         {0, 0},
         {0, 3},
         {4, 5},
         {6, 0},
         21.0,
         {58.0 / 21.0, 41.0 / 21.0},
         3,
         std::sqrt(29.0)},
        // I1, E1, E2 on one line at decimal positions: Heron's product of that triangle rounds
        // below 0 (its root would be NaN); it counts as no area, and the other triangle
        // (0,0),(4,12),(4,0) of area 24 gives area and centroid alone.
        {"first triangle flat",
         {0, 0},
         {0.1, 0.3},
         {4, 12},
         {4, 0},
         24.0,
         {8.0 / 3.0, 4.0},
         std::sqrt(0.1),
         12},
        // Not convex, the diagonal I1-E2 outside (a pier's top block under springings of
        // different depths): the two triangles on it have areas 1.5 and 4.5, the block 3
        // (shoelace), centred at (4/3, 4/3) (triangles on the inside diagonal E1-I2).
        {"not convex",
         {0, 0},
         {1, 1},
         {0, 3},
         {3, 1},
         3.0,
         {4.0 / 3.0, 4.0 / 3.0},
         std::sqrt(2.0),
         std::sqrt(13.0)},
        // Every corner on one level line at whole millimetres: both products exactly 0, so the
        // token area of 1 mm2 and the origin.
        {"flat", {0, 0}, {100, 0}, {300, 0}, {200, 0}, 1.0, {0, 0}, 100, 100},
    };
    for (const AreaRow& r : rows) {
        SCOPED_TRACE(r.name);
        const BlockArea a = compute_block_area_and_centroid(r.i1, r.e1, r.i2, r.e2);
        EXPECT_NEAR(a.area, r.area, 1e-9 * r.area);
        EXPECT_NEAR(a.centroid.x, r.centroid.x, 1e-9);
        EXPECT_NEAR(a.centroid.y, r.centroid.y, 1e-9);
        EXPECT_NEAR(a.first_joint_length, r.first_length, 1e-12);
        EXPECT_NEAR(a.second_joint_length, r.second_length, 1e-12);
    }
}

TEST(DirectionAngle, EachRuleOnTheAxesAndQuadrants)
{
    struct Row {
        double dx, dy;
        DirectionRule rule;
        double angle;
    };
    const double q = std::atan(0.5);
    const Row rows[] = {
        {2, 1, DirectionRule::full, q},
        {-2, -1, DirectionRule::full, q + kPi},
        {-2, 1, DirectionRule::full, kPi - q},
        {0, 1, DirectionRule::full, kPi / 2},
        {0, -1, DirectionRule::full, 3 * kPi / 2},
        {2, -1, DirectionRule::downward, -q},
        {-2, 1, DirectionRule::downward, kPi - q},
        {0, 1, DirectionRule::downward, 3 * kPi / 2},
        {0, -1, DirectionRule::downward, 3 * kPi / 2},
        {-2, -1, DirectionRule::upward, q + kPi},
        {0, 1, DirectionRule::upward, kPi / 2},
        {0, -1, DirectionRule::upward, kPi / 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message()
                     << r.dx << ", " << r.dy << " rule " << static_cast<int>(r.rule));
        EXPECT_NEAR(direction_angle(r.dx, r.dy, r.rule), r.angle, 1e-14);
    }
}

TEST(JointPolarGeometry, RectangularBlockFromTheMiddleOfItsFirstJoint)
{
    const ModelPoint i1{0, 0}, e1{0, 100}, e2{200, 100}, i2{200, 0};
    const BlockArea a = compute_block_area_and_centroid(i1, e1, i2, e2);
    BridgeData bridge;
    const JointPolarGeometry g =
        compute_joint_polar_geometry(bridge, 1, i1, e1, i2, e2, a.first_joint_length,
                                     a.second_joint_length, 0.0, 0.0, a.centroid);
    EXPECT_EQ(g.first_position_angle, 0.0);
    EXPECT_EQ(g.second_position_angle, 0.0);
    EXPECT_DOUBLE_EQ(g.first_radius, 50.0);
    EXPECT_DOUBLE_EQ(g.second_radius, 50.0);
    EXPECT_DOUBLE_EQ(g.reference_point.x, 0.0);
    EXPECT_DOUBLE_EQ(g.reference_point.y, 50.0);
    EXPECT_DOUBLE_EQ(g.second_distance, 200.0);
    EXPECT_DOUBLE_EQ(g.second_angle, 0.0);
    EXPECT_DOUBLE_EQ(g.load_distance, std::sqrt(100.0 * 100.0 + 50.0 * 50.0));
    EXPECT_DOUBLE_EQ(g.load_angle, std::atan(0.5));
    EXPECT_DOUBLE_EQ(g.centroid_distance, 100.0);
    EXPECT_NEAR(g.centroid_angle, 0.0, 1e-15);

    // With the right abutment's profile, span 2 is loaded on its intrados face, at (100, 0).
    bridge.rhs_abutment_profile_on = 1.0;
    const JointPolarGeometry under =
        compute_joint_polar_geometry(bridge, 2, i1, e1, i2, e2, a.first_joint_length,
                                     a.second_joint_length, 0.0, 0.0, a.centroid);
    EXPECT_DOUBLE_EQ(under.load_point.y, 0.0);
    EXPECT_DOUBLE_EQ(under.load_angle, -std::atan(0.5));
    const JointPolarGeometry span1 =
        compute_joint_polar_geometry(bridge, 1, i1, e1, i2, e2, a.first_joint_length,
                                     a.second_joint_length, 0.0, 0.0, a.centroid);
    EXPECT_DOUBLE_EQ(span1.load_point.y, 100.0);
}

}  // namespace
}  // namespace tavo
