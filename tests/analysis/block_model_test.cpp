// The block model built through the real reader from the fixtures and small generated
// projects. Expected figures come from the geometry of circles, radial lines and trapezoids,
// worked out by hand in the comments, not from the builder's own formulas.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "analysis/block_model_builder.h"
#include "analysis/model_springing.h"
#include "analysis/project_reader.h"
#include "analysis/reset.h"
#include "platform/errors.h"
#include "platform/number_text.h"
#include "platform/vb_math.h"
#include "project/value_limits.h"
#include "tests/support/full_bridge_generator.h"
#include "tests/support/test_files.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

const std::string kFixtures = std::string(TAVO_FIXTURES_DIR) + "/";

using tavo::testing::file_text;

using tavo::testing::ScratchFolder;

// reset, read and build, as the central procedure runs them.
void read_and_build(AnalysisSession& s, const std::string& folder, const std::string& stem)
{
    s.model_file_location.model_file_folder = folder;
    s.model_file_location.model_file_stem = stem;
    reset_analysis_state(s);
    read_project_for_analysis(s);
    HostServices hosts;
    build_block_model(s, hosts);
}

void build_fixture(AnalysisSession& s, const std::string& stem)
{
    read_and_build(s, kFixtures, stem);
}

void build_text(AnalysisSession& s, const ScratchFolder& folder, const std::string& text)
{
    folder.write("project.tvx", text);
    read_and_build(s, folder.folder(), "project");
}

// A project with the given BRIDGEDATA line onwards (spans and supports).
std::string project_text(const std::string& bridge)
{
    return "SYSTEMDATA\r\n0,0,0\r\nMATERIALS\r\n20,20,18,20,.6,.5,.6,0\r\nLOADDATA\r\n"
           "1,1,1250,300,.524,1\r\nBRIDGEDATA\r\n" +
           bridge + "OPTIONAL PARAMETERS\r\nEND\r\n";
}

using tavo::testing::replaced;

ModelPoint table_corner(const AnalysisSession& s, long k, long r, long j, long c)
{
    return {s.block_model.block_corner_x(k, r, j, c), s.block_model.block_corner_y(k, r, j, c)};
}

ModelPoint offset(ModelPoint p, double dx, double dy)
{
    return {p.x + dx, p.y + dy};
}

// Shoelace area (mm2) of the polygon a, b, c, d.
double polygon_area(ModelPoint a, ModelPoint b, ModelPoint c, ModelPoint d)
{
    const ModelPoint v[4] = {a, b, c, d};
    double twice = 0.0;
    for (int i = 0; i < 4; ++i) {
        const ModelPoint p = v[i];
        const ModelPoint q = v[(i + 1) % 4];
        twice += p.x * q.y - q.x * p.y;
    }
    return std::fabs(twice) / 2.0;
}

double table_block_area(const AnalysisSession& s, long k, long r, long j)
{
    return polygon_area(table_corner(s, k, r, j, 1), table_corner(s, k, r, j, 2),
                        table_corner(s, k, r, j, 3), table_corner(s, k, r, j, 4));
}

// Distance (mm) of point c from the line through a and b.
double distance_from_line(ModelPoint a, ModelPoint b, ModelPoint c)
{
    const double cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    return std::fabs(cross) / std::hypot(b.x - a.x, b.y - a.y);
}

void expect_point(ModelPoint actual, ModelPoint expected, double tolerance, const char* what)
{
    SCOPED_TRACE(what);
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// Blocks of ring r of span k: support blocks, voussoirs and the span end block when present.
long last_block(const AnalysisSession& s, long k, long r, bool span_end_block)
{
    return s.block_model.span_joint_offset(k) + s.block_model.ring_block_count(k, r) +
           (span_end_block ? 1 : 0);
}

// Every block's second joint is the next block's first joint, end for end.
void expect_continuous_ring(const AnalysisSession& s, long k, long r, long last)
{
    for (long j = 1; j < last; ++j) {
        SCOPED_TRACE(::testing::Message() << "span " << k << " ring " << r << " block " << j);
        EXPECT_EQ(table_corner(s, k, r, j, 4), table_corner(s, k, r, j + 1, 1));
        EXPECT_EQ(table_corner(s, k, r, j, 3), table_corner(s, k, r, j + 1, 2));
    }
}

// ---------------------------------------------------------------------------------------------
// Template: span 5000, rise 1250, one ring of 215 mm in 40 blocks, automatic springing angles.
// Intrados radius (1250^2 + 2500^2) / 2500 = 3125, centre 1875 below the springings; the
// springing faces are radial at atan(0.75) above the horizontal, so the extrados radius is 3340
// and each voussoir spans 2 atan(4/3) / 40 about the centre.

constexpr double kTemplateSpan = 5000.0;
constexpr double kTemplateInner = 3125.0;
constexpr double kTemplateOuter = 3340.0;
constexpr double kTemplateLevel = 1875.0;  // springings above the centre

TEST(BlockModelTemplate, SpringingCornersOfTheRing)
{
    AnalysisSession s;
    build_fixture(s, "template");
    const SpringingCorners& c = s.springing_corners;
    EXPECT_NEAR(s.model_builder_tables.span_intrados_radius(1), kTemplateInner, 1e-9);
    EXPECT_NEAR(s.model_builder_tables.span_half_angle(1), std::atan(4.0 / 3.0), 1e-12);
    EXPECT_NEAR(s.model_builder_tables.ring_surface_radius(1, 1), kTemplateOuter, 1e-9);
    const struct {
        const char* name;
        double x, y, ex, ey;
    } rows[] = {
        {"IL", c.springing_inner_left_x(1, 1), c.springing_inner_left_y(1, 1), 0, 1875},
        {"OL", c.springing_outer_left_x(1, 1), c.springing_outer_left_y(1, 1), -172, 2004},
        {"IR", c.springing_inner_right_x(1, 1), c.springing_inner_right_y(1, 1), 5000, 1875},
        {"OR", c.springing_outer_right_x(1, 1), c.springing_outer_right_y(1, 1), 5172, 2004},
        // Ring 2's inner corners, above the top ring, repeat ring 1's outer ones.
        {"IL above", c.springing_inner_left_x(1, 2), c.springing_inner_left_y(1, 2), -172, 2004},
        {"IR above", c.springing_inner_right_x(1, 2), c.springing_inner_right_y(1, 2), 5172, 2004},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_NEAR(r.x, r.ex, 1e-9);
        EXPECT_NEAR(r.y, r.ey, 1e-9);
    }
    EXPECT_EQ(s.bridge_data.support_side_length(1), 0.0);
}

TEST(BlockModelTemplate, FortyRadialVoussoirsSharingTheirJoints)
{
    AnalysisSession s;
    build_fixture(s, "template");
    ASSERT_EQ(s.block_model.span_joint_offset(1), 0);
    // The corner table measures heights from the left intrados springing.
    const ModelPoint centre{kTemplateSpan / 2.0, -kTemplateLevel};
    for (long j = 1; j <= 40; ++j) {
        SCOPED_TRACE(::testing::Message() << "block " << j);
        EXPECT_LT(
            distance_from_line(table_corner(s, 1, 1, j, 1), table_corner(s, 1, 1, j, 2), centre),
            1e-9 * kTemplateSpan);
        EXPECT_LT(
            distance_from_line(table_corner(s, 1, 1, j, 4), table_corner(s, 1, 1, j, 3), centre),
            1e-9 * kTemplateSpan);
        EXPECT_NEAR(s.joint_geometry.joint_radius(1, 1, j), 215.0 / 2.0, 1e-9);
    }
    expect_continuous_ring(s, 1, 1, 40);
    // One span without a right abutment: no span end block after the right springing.
    for (long c = 1; c <= 4; ++c) EXPECT_EQ(table_corner(s, 1, 1, 41, c), (ModelPoint{0, 0}));

    // Joint 1 is the left springing joint; joint 41 the right one.
    EXPECT_NEAR(s.joint_geometry.joint_angle(1, 1, 1), std::atan(4.0 / 3.0), 1e-12);
    EXPECT_NEAR(s.joint_geometry.joint_angle(1, 1, 41), -std::atan(4.0 / 3.0), 1e-12);
    expect_point(table_corner(s, 1, 1, 1, 1), {0, 0}, 1e-9, "block 1 starts at IL");
    expect_point(table_corner(s, 1, 1, 1, 2), {-172, 2004 - kTemplateLevel}, 1e-9, "and OL");
}

TEST(BlockModelTemplate, FirstRadialJointIsTheWorkedExample)
{
    AnalysisSession s;
    build_fixture(s, "template");
    const double delta = 2.0 * std::atan(4.0 / 3.0) / 40.0;
    const double theta = std::atan(4.0 / 3.0) - delta;
    EXPECT_NEAR(s.joint_geometry.joint_angle(1, 1, 2), theta, 1e-12);
    const ModelPoint inner{2500.0 - kTemplateInner * std::sin(theta),
                           kTemplateInner * std::cos(theta) - kTemplateLevel};
    const ModelPoint outer{2500.0 - kTemplateOuter * std::sin(theta),
                           kTemplateOuter * std::cos(theta) - kTemplateLevel};
    expect_point(table_corner(s, 1, 1, 1, 4), inner, 1e-9, "I2 of block 1");
    expect_point(table_corner(s, 1, 1, 1, 3), outer, 1e-9, "E2 of block 1");
}

TEST(BlockModelTemplate, AreasAndWeightsOfStraightEdgedVoussoirs)
{
    AnalysisSession s;
    build_fixture(s, "template");
    // Bridge width 1000 mm, masonry 20 kN/m3.
    const double kn_per_mm2 = 1000.0 * 20.0 * 1E-9;
    double total = 0.0;
    for (long j = 1; j <= 40; ++j) {
        SCOPED_TRACE(::testing::Message() << "block " << j);
        const double area = table_block_area(s, 1, 1, j);
        total += area;
        EXPECT_NEAR(s.block_load_tables.block_weights(1, 1, j), area * kn_per_mm2,
                    1e-9 * area * kn_per_mm2);
    }
    const double delta = 2.0 * std::atan(4.0 / 3.0) / 40.0;
    const double expected = 40.0 * 0.5 *
                            (kTemplateOuter * kTemplateOuter - kTemplateInner * kTemplateInner) *
                            std::sin(delta);
    EXPECT_NEAR(total, expected, 1e-9 * expected);
}

// ---------------------------------------------------------------------------------------------
// Two spans with both abutments. Span 1: 8000 x 2000, R 5000, centre 3000 below the springings,
// one ring of 300 (outer 5300), faces at atan(0.75): OL (-240, 3180), OR (8240, 3180). Left
// abutment 3000 high, 1500 top, 2000 base, 10 blocks. Pier: 3500 high, 1000 top, 1500 base,
// 12 blocks. Span 2: 6000 x 1800, R 3400, centre 1600 below, rings of 215 and 215, faces at
// atan(8/15) (cos 15/17, sin 8/17). Right abutment: 2500 high, 1500 top, 2000 base, 8 blocks.
// Bridge width 4000 mm, masonry 20 kN/m3.

constexpr double kTwoSpanWeight = 4000.0 * 20.0 * 1E-9;  // kN per mm2 of block
const ModelPoint kSpan2Outer1{-215.0 * 15.0 / 17.0, 1600.0 + 215.0 * 8.0 / 17.0};  // OL(2, 1)
const ModelPoint kSpan2Outer2{-430.0 * 15.0 / 17.0, 1600.0 + 430.0 * 8.0 / 17.0};  // OL(2, 2)

TEST(BlockModelTwoSpans, SupportBlocksOfEqualHeightAndStraightFaces)
{
    AnalysisSession s;
    build_fixture(s, "two_span");
    struct Support {
        const char* name;
        long span;
        long blocks;
        double height, top, base;
        ModelPoint inner_top;  // the support's top inner corner in the corner table
    };
    // Left abutment under IL(1, 1) = (0, 0); the pier under IL(2, 1), 9000 along; the right
    // abutment beside IR(2, 1) = (15000, 0), its top's inner end 1500 further on.
    const Support supports[] = {
        {"left abutment", 1, 10, 3000, 1500, 2000, {0, 0}},
        {"pier", 2, 12, 3500, 1000, 1500, {9000, 0}},
        {"right abutment", 3, 8, 2500, 1500, 2000, {16500, 0}},
    };
    for (const Support& sup : supports) {
        SCOPED_TRACE(sup.name);
        const long below_top = sup.blocks - 1;
        const double half_taper = (sup.base - sup.top) / 2.0;
        for (long j = 1; j <= sup.blocks; ++j) {
            SCOPED_TRACE(::testing::Message() << "block " << j);
            // Joint j at height (j - 1) h above the base, narrowing linearly to the top.
            const double t = static_cast<double>(j - 1) / below_top;
            const double y = -sup.height + (j - 1) * sup.height / below_top;
            const ModelPoint inner{sup.inner_top.x + half_taper * (1.0 - t), y};
            const ModelPoint outer{sup.inner_top.x - sup.top - half_taper * (1.0 - t), y};
            expect_point(table_corner(s, sup.span, 1, j, 1), inner, 1e-9, "inner end");
            expect_point(table_corner(s, sup.span, 1, j, 2), outer, 1e-9, "outer end");
            EXPECT_NEAR(s.joint_geometry.joint_angle(sup.span, 1, j), kPi / 2, 1e-15);
        }
    }
    // Ring 2 of span 2 builds the pier again with the same corners (up to the top block's
    // upper joint, which is each ring's own springing joint); it weighs nothing there, except
    // block 7, which the fixture's change record "2,2,7,1.5" gives a weight of 1.5 kN.
    for (long j = 1; j <= 12; ++j) {
        for (long c = 1; c <= (j < 12 ? 4 : 2); ++c) {
            EXPECT_EQ(table_corner(s, 2, 2, j, c), table_corner(s, 2, 1, j, c));
        }
        EXPECT_GT(s.block_load_tables.block_weights(2, 1, j), 0.0);
        EXPECT_EQ(s.block_load_tables.block_weights(2, 2, j), j == 7 ? 1.5 : 0.0);
    }
}

TEST(BlockModelTwoSpans, TopSupportBlocksReachTheExtradosSpringings)
{
    AnalysisSession s;
    build_fixture(s, "two_span");
    const BlockLoadTables& w = s.block_load_tables;
    // Left abutment: top (0, 3000)-(-1500, 3000), up to (-1500, 3180)-(-240, 3180), a
    // trapezoid 180 high with sides 1500 and 1260.
    EXPECT_NEAR(w.block_weights(1, 1, 10), 180.0 * (1500.0 + 1260.0) / 2.0 * kTwoSpanWeight, 1e-9);
    // Its upper joint gives way to the springing joint IL-OL in the corner table.
    expect_point(table_corner(s, 1, 1, 10, 3), {-240, 180}, 1e-9, "OL(1, 1)");
    expect_point(table_corner(s, 1, 1, 10, 4), {0, 0}, 1e-9, "IL(1, 1)");
    // Polar geometry from the middle of its first joint, R = (-750, 3000): the second joint is
    // now IL-OL with its middle at (-120, 3090); the load point is the middle of its own top
    // (-870, 3180), by the upward rule.
    const JointGeometry& g = s.joint_geometry;
    EXPECT_NEAR(g.joint_second_radius(1, 1, 10), std::hypot(630.0, 90.0), 1e-9);
    EXPECT_NEAR(g.joint_second_angle(1, 1, 10), std::atan(90.0 / 630.0), 1e-12);
    EXPECT_NEAR(g.joint_fourth_radius(1, 1, 10), std::hypot(120.0, 180.0), 1e-9);
    EXPECT_NEAR(g.joint_fourth_angle(1, 1, 10), std::atan(180.0 / -120.0) + kPi, 1e-12);
    EXPECT_NEAR(g.joint_radius(1, 1, 11), 150.0, 1e-9);

    // Pier: its top (0, 1600)-(-1000, 1600) rises to span 1's OR carried over, (-760, 1780),
    // and to span 2's outermost OL(2, 2).
    const double pier_top = polygon_area({0, 1600}, {-1000, 1600}, {-760, 1780}, kSpan2Outer2);
    EXPECT_NEAR(w.block_weights(2, 1, 12), pier_top * kTwoSpanWeight, 1e-9);
    // In each ring the corner table ends it at that ring's springing joint.
    expect_point(table_corner(s, 2, 1, 12, 3), offset(kSpan2Outer1, 9000, -1600), 1e-9, "OL 1");
    expect_point(table_corner(s, 2, 2, 12, 3), offset(kSpan2Outer2, 9000, -1600), 1e-9, "OL 2");
    expect_point(table_corner(s, 2, 2, 12, 4), offset(kSpan2Outer1, 9000, -1600), 1e-9, "IL 2");

    // Right abutment: its top (7500, 1600)-(6000, 1600) keeps its own upper joint at the level
    // of span 2's outermost extrados springing, in span 2's frame (shift 9000, -1600).
    const double right_top_y = kSpan2Outer2.y - 1600.0;
    expect_point(table_corner(s, 3, 1, 8, 3), {15000.0 - kSpan2Outer2.x, right_top_y}, 1e-9,
                 "outer end of the right abutment's top");
    expect_point(table_corner(s, 3, 1, 8, 4), {16500.0, right_top_y}, 1e-9, "inner end");
    EXPECT_NEAR(w.block_weights(3, 1, 8),
                polygon_area({7500, 1600}, {6000, 1600}, {6000 - kSpan2Outer2.x, kSpan2Outer2.y},
                             {7500, kSpan2Outer2.y}) *
                    kTwoSpanWeight,
                1e-9);
}

TEST(BlockModelTwoSpans, SpanEndBlocksAboveTheNextSupport)
{
    AnalysisSession s;
    build_fixture(s, "two_span");
    const BlockLoadTables& w = s.block_load_tables;
    // Span 1's end block (51): from OR(1, 1) = (8240, 3180) to span 2's OL(2, 2) carried 9000
    // along, down to the pier top's far end (9000, 3000) and back to IR(1, 1) = (8000, 3000).
    const ModelPoint carried = offset(kSpan2Outer2, 9000, 3000 - 1600);
    EXPECT_NEAR(w.block_weights(1, 1, 51),
                polygon_area({8240, 3180}, carried, {9000, 3000}, {8000, 3000}) * kTwoSpanWeight,
                1e-9);
    EXPECT_NEAR(s.joint_geometry.joint_angle(1, 1, 52), -kPi / 2, 1e-15);
    // The right springing joint IR-OR takes its first joint's place in the corner table.
    expect_point(table_corner(s, 1, 1, 51, 1), {8000, 0}, 1e-9, "IR(1, 1)");
    expect_point(table_corner(s, 1, 1, 51, 2), {8240, 180}, 1e-9, "OR(1, 1)");
    expect_point(table_corner(s, 1, 1, 51, 3), {9000, 0}, 1e-9, "pier top, far end");

    // Span 2's end block before the right abutment's pass: the abutment's corners are still 0,
    // so its outer corners coincide and it is the triangle OR(2, 2), (7500, 1600), IR(2, 1).
    const ModelPoint or2{6000.0 - kSpan2Outer2.x, kSpan2Outer2.y};
    const double triangle = polygon_area(or2, {7500, 1600}, {7500, 1600}, {6000, 1600});
    EXPECT_NEAR(w.block_weights(2, 1, 53), triangle * kTwoSpanWeight, 1e-9);
    EXPECT_NEAR(w.block_weights(2, 2, 49), triangle * kTwoSpanWeight, 1e-9);
    expect_point(table_corner(s, 2, 1, 53, 3), {16500, 0}, 1e-9, "abutment top, inner end");
}

TEST(BlockModelTwoSpans, FramesAdvanceAndEveryRingIsContinuous)
{
    AnalysisSession s;
    build_fixture(s, "two_span");
    // The right abutment is an extra pass with one ring.
    EXPECT_EQ(s.block_model.span_ring_count(3), 1);
    EXPECT_EQ(s.springing_corners.springing_inner_left_y(3, 1), 1600.0);
    const struct {
        long span, ring;
        bool span_end;
    } rings[] = {{1, 1, true}, {2, 1, true}, {2, 2, true}, {3, 1, false}};
    for (const auto& r : rings) {
        expect_continuous_ring(s, r.span, r.ring, last_block(s, r.span, r.ring, r.span_end));
    }
    // Frames: span 2 starts 8000 + 1000 along, the right abutment's top 6000 + 1500 further.
    expect_point(table_corner(s, 2, 1, 13, 1), {9000, 0}, 1e-9, "IL(2, 1)");
    // Each support's top is where the span end block before it ends.
    expect_point(table_corner(s, 2, 1, 12, 1), table_corner(s, 1, 1, 51, 3), 1e-9, "pier top");
    expect_point(table_corner(s, 3, 1, 8, 1), table_corner(s, 2, 1, 53, 3), 1e-9, "abutment");
    expect_point(table_corner(s, 3, 1, 1, 1), {16750, -2500}, 1e-9, "right abutment base");

    // Ring 2 springs from ring 1's outer corners.
    const SpringingCorners& sc = s.springing_corners;
    EXPECT_EQ(sc.springing_inner_left_x(2, 2), sc.springing_outer_left_x(2, 1));
    EXPECT_EQ(sc.springing_inner_left_y(2, 2), sc.springing_outer_left_y(2, 1));
    EXPECT_EQ(sc.springing_inner_right_x(2, 2), sc.springing_outer_right_x(2, 1));
    EXPECT_EQ(sc.springing_inner_right_y(2, 2), sc.springing_outer_right_y(2, 1));
    // Ring 2 of span 2 lies between radii 3615 and 3830 about the centre (12000, -1600).
    const ModelPoint centre{12000, -1600};
    for (long j = 13; j <= 48; ++j) {
        SCOPED_TRACE(::testing::Message() << "block " << j);
        EXPECT_NEAR(std::hypot(table_corner(s, 2, 2, j, 1).x - centre.x,
                               table_corner(s, 2, 2, j, 1).y - centre.y),
                    3615.0, 1e-9);
        EXPECT_NEAR(std::hypot(table_corner(s, 2, 2, j, 2).x - centre.x,
                               table_corner(s, 2, 2, j, 2).y - centre.y),
                    3830.0, 1e-9);
    }
}

TEST(BlockModelTwoSpans, WithoutTheRightAbutmentTheLastSpanEndsAtItsSpringing)
{
    ScratchFolder folder;
    AnalysisSession s;
    std::string text = file_text(kFixtures + "two_span.tvx");
    text = replaced(text, "PIERDATA_2\r\n2500,1500,2000,8\r\n", "");
    build_text(s, folder, text);
    EXPECT_EQ(s.bridge_data.rhs_abutment_present, 0.0);
    EXPECT_EQ(s.block_model.span_ring_count(3), 0);
    // Ring 1 of span 2 ends with voussoir 52; nothing beyond it, and no third pass.
    EXPECT_NE(table_corner(s, 2, 1, 52, 3), (ModelPoint{0, 0}));
    for (long c = 1; c <= 4; ++c) {
        EXPECT_EQ(table_corner(s, 2, 1, 53, c), (ModelPoint{0, 0}));
        EXPECT_EQ(table_corner(s, 3, 1, 1, c), (ModelPoint{0, 0}));
    }
    EXPECT_EQ(s.block_load_tables.block_weights(2, 1, 53), 0.0);
}

TEST(BlockModelTwoSpans, ModelStemBeginningM3LightensTheRingBlocksOnly)
{
    ScratchFolder folder;
    AnalysisSession plain;
    build_fixture(plain, "two_span");
    AnalysisSession m3;
    folder.write("m3bridge.tvx", file_text(kFixtures + "two_span.tvx"));
    read_and_build(m3, folder.folder(), "m3bridge");

    const struct {
        const char* name;
        long span, ring, block;
        double ratio;
    } rows[] = {
        {"voussoir", 1, 1, 20, 2.88 / 3.54},        {"span end block", 1, 1, 51, 2.88 / 3.54},
        {"ring 2 voussoir", 2, 2, 20, 2.88 / 3.54}, {"abutment block", 1, 1, 3, 1.0},
        {"top support block", 2, 1, 12, 1.0},       {"right abutment", 3, 1, 8, 1.0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const double w = plain.block_load_tables.block_weights(r.span, r.ring, r.block);
        ASSERT_GT(w, 0.0);
        EXPECT_NEAR(m3.block_load_tables.block_weights(r.span, r.ring, r.block), w * r.ratio,
                    1e-12 * w);
    }
}

// ---------------------------------------------------------------------------------------------
// Rebuilds of an iterative analysis.

TEST(BlockModelRebuild, FirstBuildTablesStandWhileTheRestIsRebuilt)
{
    AnalysisSession s;
    build_fixture(s, "template");
    // Mark the tables; a rebuild must keep the marks of the first-build tables and replace the
    // others.
    s.block_load_tables.block_weights(1, 1, 5) = 123.0;
    s.joint_geometry.joint_third_radius(1, 1, 5) = 7.0;
    s.joint_geometry.joint_fourth_angle(1, 1, 5) = 8.0;
    s.crushing_depths.crushing_depth_saved(1, 1, 5) = 9.0;
    s.ring_interface_match.ring_match_first_index(1, 1, 5) = 10.0;
    s.joint_geometry.joint_radius(1, 1, 5) = 999.0;
    s.joint_geometry.joint_angle(1, 1, 5) = 999.0;
    s.springing_corners.springing_outer_left_x(1, 1) = 999.0;
    s.thrust_results.thrust_positions(1, 1, 5) = 999.0;
    s.block_model.block_corner_x(1, 1, 5, 1) = 999.0;

    s.crushing_iteration_settings.analysis_count = 1;
    read_and_build(s, kFixtures, "template");
    EXPECT_EQ(s.block_load_tables.block_weights(1, 1, 5), 123.0);
    EXPECT_EQ(s.joint_geometry.joint_third_radius(1, 1, 5), 7.0);
    EXPECT_EQ(s.joint_geometry.joint_fourth_angle(1, 1, 5), 8.0);
    EXPECT_EQ(s.crushing_depths.crushing_depth_saved(1, 1, 5), 9.0);
    EXPECT_EQ(s.ring_interface_match.ring_match_first_index(1, 1, 5), 10.0);
    EXPECT_NEAR(s.joint_geometry.joint_radius(1, 1, 5), 107.5, 1e-9);
    EXPECT_LT(s.joint_geometry.joint_angle(1, 1, 5), kPi / 2);
    EXPECT_NEAR(s.springing_corners.springing_outer_left_x(1, 1), -172.0, 1e-9);
    EXPECT_EQ(s.thrust_results.thrust_positions(1, 1, 5), 0.0);
    // Infinite strength: the corner table is written at every build.
    EXPECT_NE(s.block_model.block_corner_x(1, 1, 5, 1), 999.0);

    // Back to a first build: everything is made afresh.
    s.crushing_iteration_settings.analysis_count = 0;
    read_and_build(s, kFixtures, "template");
    EXPECT_NEAR(s.block_load_tables.block_weights(1, 1, 5),
                table_block_area(s, 1, 1, 5) * 1000.0 * 20.0 * 1E-9, 1e-12);
    EXPECT_EQ(s.crushing_depths.crushing_depth_saved(1, 1, 5), 0.0);
}

TEST(BlockModelRebuild, CrushingDepthsShortenTheJointsAtBothEnds)
{
    AnalysisSession s;
    build_fixture(s, "two_span");  // masonry of finite strength
    ASSERT_EQ(s.crushing_iteration_settings.finite_strength_on, 1.0);
    const AnalysisSession first = s;

    // Joint 20 of span 1 (a radial joint, 300 mm), its left springing joint 11 and right
    // springing joint 51.
    const struct {
        long joint;
        double depth, previous;
    } crushed[] = {{20, 10.0, 6.0}, {11, 4.0, 0.0}, {51, 0.0, 8.0}};
    for (const auto& c : crushed) {
        s.crushing_depths.crushing_depth(1, 1, c.joint) = c.depth;
        s.crushing_depths.crushing_depth_previous(1, 1, c.joint) = c.previous;
    }
    s.crushing_iteration_settings.analysis_count = 1;
    s.crushing_iteration_settings.crushing_factor = 0.5;
    read_and_build(s, kFixtures, "two_span");

    const JointGeometry& g = s.joint_geometry;
    for (const auto& c : crushed) {
        SCOPED_TRACE(::testing::Message() << "joint " << c.joint);
        EXPECT_NEAR(g.joint_radius(1, 1, c.joint), (300.0 - 0.5 * (c.depth + c.previous)) / 2.0,
                    1e-9);
    }
    EXPECT_NEAR(g.joint_radius(1, 1, 30), 150.0, 1e-9);
    // Joint 20's middle moves (10 - 6) x 0.5 / 2 = 1 mm towards its outer end, along
    // (-sin theta, cos theta): so block 19's vector to it grows by that.
    const double theta = g.joint_angle(1, 1, 20);
    const double d = first.joint_geometry.joint_second_radius(1, 1, 19);
    const double phi = first.joint_geometry.joint_second_angle(1, 1, 19);
    const ModelPoint moved{d * std::cos(phi) - std::sin(theta),
                           d * std::sin(phi) + std::cos(theta)};
    EXPECT_NEAR(g.joint_second_radius(1, 1, 19), std::hypot(moved.x, moved.y), 1e-9);
    EXPECT_NEAR(g.joint_second_angle(1, 1, 19), std::atan2(moved.y, moved.x), 1e-12);

    // Weights, centroid and load points, corners and depths stand as the first build left them.
    for (long j = 1; j <= 52; ++j) {
        SCOPED_TRACE(::testing::Message() << "block " << j);
        EXPECT_EQ(s.block_load_tables.block_weights(1, 1, j),
                  first.block_load_tables.block_weights(1, 1, j));
        EXPECT_EQ(g.joint_third_radius(1, 1, j), first.joint_geometry.joint_third_radius(1, 1, j));
        EXPECT_EQ(g.joint_fourth_angle(1, 1, j), first.joint_geometry.joint_fourth_angle(1, 1, j));
        EXPECT_EQ(g.joint_angle(1, 1, j), first.joint_geometry.joint_angle(1, 1, j));
        for (long c = 1; c <= 4; ++c) {
            EXPECT_EQ(table_corner(s, 1, 1, j, c), table_corner(first, 1, 1, j, c));
        }
    }
    EXPECT_EQ(s.crushing_depths.crushing_depth(1, 1, 20), 10.0);
}

// A support's joints crush as a ring's do: the top of a support of several blocks at the
// springing level, and the base of a support of one block (that block's first joint, on the
// ground), shortened at both ends by the crushing depths.
TEST(BlockModelRebuild, CrushingDepthsShortenTheSupportJointsUnderTheTopBlock)
{
    struct Row {
        const char* name;
        long blocks;    // of every support
        double length;  // of the crushed joint of span 2's pier: its top, or its base
    };
    for (const Row row :
         {Row{"supports of several blocks", 12, 1000.0}, Row{"supports of one block", 1, 1500.0}}) {
        SCOPED_TRACE(row.name);
        ScratchFolder folder;
        AnalysisSession s;
        std::string text = file_text(kFixtures + "two_span.tvx");
        const std::string n = std::to_string(row.blocks);
        text = replaced(text, "3000,1500,2000,10\r\n", "3000,1500,2000," + n + "\r\n");
        text = replaced(text, "3500,1000,1500,12\r\n", "3500,1000,1500," + n + "\r\n");
        text = replaced(text, "2500,1500,2000,8\r\n", "2500,1500,2000," + n + "\r\n");
        build_text(s, folder, text);
        ASSERT_EQ(s.crushing_iteration_settings.finite_strength_on, 1.0);
        const long top = s.block_model.span_joint_offset(2);
        ASSERT_EQ(top, row.blocks);
        EXPECT_NEAR(s.joint_geometry.joint_radius(2, 1, top), row.length / 2.0, 1e-9);

        s.crushing_depths.crushing_depth(2, 1, top) = 30.0;
        s.crushing_depths.crushing_depth_previous(2, 1, top) = 50.0;
        s.crushing_iteration_settings.analysis_count = 1;
        s.crushing_iteration_settings.crushing_factor = 0.5;
        read_and_build(s, folder.folder(), "project");
        EXPECT_NEAR(s.joint_geometry.joint_radius(2, 1, top), (row.length - 0.5 * 80.0) / 2.0,
                    1e-9);
    }
}

// ---------------------------------------------------------------------------------------------
// Generated projects for the edge cases.

TEST(BlockModelEdges, SemicircularSpanSpringsAtTheCentresLevel)
{
    ScratchFolder folder;
    AnalysisSession s;
    s.solver_code = kSolverInternalSimplex;  // the engine road would flatten the rise
    build_text(s, folder,
               project_text("1,2000,1000,0,1000,0\r\nSPANDATA_1\r\n"
                            "4000,2000,1,998,998,1,1,20,300,999\r\n999\r\n"));
    // A right angle, the limit of every rise a hair lower (0 once, which took any springing
    // angle as flatter than radial).
    EXPECT_NEAR(s.model_builder_tables.span_half_angle(1), kPi / 2, 1e-12);
    EXPECT_EQ(s.model_builder_tables.span_intrados_radius(1), 2000.0);
    EXPECT_EQ(s.springing_corners.springing_inner_left_y(1, 1), 0.0);
    EXPECT_NEAR(s.springing_corners.springing_outer_left_x(1, 1), -300.0, 1e-9);
    EXPECT_NEAR(s.springing_corners.springing_outer_right_x(1, 1), 4300.0, 1e-9);
    EXPECT_NEAR(s.joint_geometry.joint_angle(1, 1, 1), kPi / 2, 1e-12);
    EXPECT_NEAR(s.joint_geometry.joint_angle(1, 1, 11), 0.0, 1e-12);  // the crown joint
    EXPECT_NEAR(s.joint_geometry.joint_angle(1, 1, 21), -kPi / 2, 1e-12);
    expect_point(table_corner(s, 1, 1, 10, 4), {2000, 2000}, 1e-9, "crown, intrados");
}

TEST(BlockModelEdges, SupportOfTwoBlocksTapersFromBaseToTop)
{
    ScratchFolder folder;
    AnalysisSession s;
    build_text(s, folder,
               project_text("1,2000,1000,0,1000,0\r\nPIERDATA_0\r\n2000,1000,1500,2\r\n"
                            "SPANDATA_1\r\n5000,1250,1,998,998,1,1,40,215,999\r\n999\r\n"));
    // Centre line 500 left of IL; base 1500 wide 2000 below, top 1000 wide.
    expect_point(table_corner(s, 1, 1, 1, 1), {250, -2000}, 1e-9, "base, inner");
    expect_point(table_corner(s, 1, 1, 1, 2), {-1250, -2000}, 1e-9, "base, outer");
    expect_point(table_corner(s, 1, 1, 1, 4), {0, 0}, 1e-9, "top, inner");
    expect_point(table_corner(s, 1, 1, 1, 3), {-1000, 0}, 1e-9, "top, outer");
    expect_point(table_corner(s, 1, 1, 2, 3), {-172, 129}, 1e-9, "top block ends at OL");
}

// A right abutment with more blocks than any span has joints: its pass writes joints 1 .. 61
// of ring 1, beyond the 45 that the span's 40 voussoirs alone would size the tables for.
TEST(BlockModelEdges, TallRightAbutmentFitsTheJointTables)
{
    ScratchFolder folder;
    AnalysisSession s;
    build_text(s, folder,
               project_text("1,2000,1000,0,1000,0\r\nSPANDATA_1\r\n"
                            "5000,1250,1,998,998,1,1,40,215,999\r\n999\r\n"
                            "PIERDATA_1\r\n3000,1000,1500,60\r\n"));
    EXPECT_GE(s.joint_geometry.joint_angle.ubound(2), 61);
    EXPECT_NEAR(s.joint_geometry.joint_angle(2, 1, 61), kPi / 2, 1e-15);
    // The abutment's top in the span's frame: from IR (5000, 0) to 6000.
    expect_point(table_corner(s, 2, 1, 60, 1), {6000, 0}, 1e-9, "top, inner");
    expect_point(table_corner(s, 2, 1, 60, 2), {5000, 0}, 1e-9, "top, outer");
}

// A pier of no blocks: the span's first voussoir starts at its left springing joint, not at
// the pier's base.
TEST(BlockModelEdges, PierWithoutBlocksStartsTheRingAtItsSpringing)
{
    ScratchFolder folder;
    AnalysisSession s;
    build_text(s, folder,
               project_text("2,2000,1000,0,1000,0\r\nSPANDATA_1\r\n"
                            "5000,1250,1,998,998,1,1,40,215,999\r\n999\r\n"
                            "PIERDATA_1\r\n2000,1000,1500,0\r\nSPANDATA_2\r\n"
                            "5000,1250,1,998,998,1,1,40,215,999\r\n999\r\n"));
    ASSERT_EQ(s.block_model.span_joint_offset(2), 0);
    expect_point(table_corner(s, 2, 1, 1, 1), {6000, 0}, 1e-9, "IL(2, 1)");
    expect_point(table_corner(s, 2, 1, 1, 2), {6000 - 172, 129}, 1e-9, "OL(2, 1)");
    const double delta = 2.0 * std::atan(4.0 / 3.0) / 40.0;
    EXPECT_NEAR(table_block_area(s, 2, 1, 1),
                0.5 * (3340.0 * 3340.0 - 3125.0 * 3125.0) * std::sin(delta), 1e-6);
}

TEST(BlockModelEdges, FailuresRaiseTheirKind)
{
    const struct {
        const char* name;
        std::string text;
        bool with_span_file;
        ErrorKind kind;
    } rows[] = {
        // Springing angles given: a rise of 0 is refused by the reader before the intrados
        // circle is met.
        {"zero rise",
         project_text("1,2000,1000,0,1000,0\r\nSPANDATA_1\r\n"
                      "5000,0,1,.6,.6,1,1,40,215,999\r\n999\r\n"),
         false, ErrorKind::invalid_argument},
        // The per-span geometry file of a user-defined span is missing.
        {"user-defined span", file_text(kFixtures + "user_span.tvx"), false, ErrorKind::file},
        {"abutment profile",
         replaced(file_text(kFixtures + "two_span.tvx"), "PIERDATA_0", "P999DATA_0"), false,
         ErrorKind::file},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        ScratchFolder folder;
        folder.write("project.tvx", r.text);
        if (r.with_span_file) folder.write("project.tv1", file_text(kFixtures + "user_span.tv1"));
        AnalysisSession s;
        try {
            read_and_build(s, folder.folder(), "project");
            ADD_FAILURE() << "no failure";
        } catch (const TavoError& e) {
            EXPECT_EQ(e.kind(), r.kind) << e.what();
        }
    }
}

// A springing joint that dips below a support's top lowers the top joint of a support of
// several blocks by as much: to the depth of the ring's outer springing corner. A support no
// higher than that leaves its lower blocks no height (a 0 high right abutment of two blocks
// was once a division by zero, shown as a file not found, and one lower than the drop built
// blocks upside down, "unstable under self weight"). Such a support is refused naming its
// height and the drop; one block, or no drop, builds.
TEST(BlockModelEdges, SupportsOfSeveralBlocksNeedRoomBelowADippingSpringing)
{
    const std::string span = "SPANDATA_1\r\n5000,1250,1,ANGLES,1,1,40,215,999\r\n999\r\n";
    const struct {
        const char* name;
        std::string bridge;
        SpringingCorner inner, outer;  // the springing corners beside the support
        const char* refusal;           // null: builds
    } rows[] = {
        {"right abutment 0 high, 2 blocks",
         replaced(span, "ANGLES", "998,-.2") + "PIERDATA_1\r\n0,1000,1500,2\r\n",
         SpringingCorner::inner_right, SpringingCorner::outer_right,
         "PIERDATA support 1, height (mm): 0 (a support of 2 blocks"},
        {"left abutment below the drop, 3 blocks",
         "PIERDATA_0\r\n40,1000,1500,3\r\n" + replaced(span, "ANGLES", "-.2,998"),
         SpringingCorner::inner_left, SpringingCorner::outer_left,
         "PIERDATA support 0, height (mm): 40 (a support of 3 blocks"},
        {"right abutment 0 high, 1 block",
         replaced(span, "ANGLES", "998,-.2") + "PIERDATA_1\r\n0,1000,1500,1\r\n",
         SpringingCorner::inner_right, SpringingCorner::outer_right, nullptr},
        {"right abutment 0 high, 2 blocks, no drop",
         replaced(span, "ANGLES", "998,998") + "PIERDATA_1\r\n0,1000,1500,2\r\n",
         SpringingCorner::inner_right, SpringingCorner::outer_right, nullptr},
        {"right abutment above the drop, 2 blocks",
         replaced(span, "ANGLES", "998,-.2") + "PIERDATA_1\r\n70,1000,1500,2\r\n",
         SpringingCorner::inner_right, SpringingCorner::outer_right, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ScratchFolder folder;
        AnalysisSession s;
        try {
            build_text(s, folder, project_text("1,2000,1000,0,1000,0\r\n" + row.bridge));
            EXPECT_EQ(row.refusal, nullptr) << "built";
        } catch (const ValueRefused& e) {
            ASSERT_NE(row.refusal, nullptr) << e.what();
            // The support's top lies at the intrados springing.
            const double drop = springing_corner(s.springing_corners, row.inner, 1, 1).y -
                                springing_corner(s.springing_corners, row.outer, 1, 1).y;
            EXPECT_GT(drop, 215.0 * std::sin(0.2)) << "a springing face longer than the ring";
            EXPECT_EQ(std::string(e.what()), std::string(row.refusal) +
                                                 " must be higher than the " +
                                                 rounded_number_text(drop, 1) +
                                                 " mm its springing joint falls below its top)");
        }
    }
}

TEST(BlockModelEdges, UserDefinedSpanLeavesTheSegmentalTablesEmpty)
{
    ScratchFolder folder;
    folder.write("project.tvx", file_text(kFixtures + "user_span.tvx"));
    folder.write("project.tv1", file_text(kFixtures + "user_span.tv1"));
    AnalysisSession s;
    read_and_build(s, folder.folder(), "project");
    ASSERT_EQ(s.springing_angles.span_has_user_shape(1), 1.0);
    EXPECT_EQ(s.model_builder_tables.span_intrados_radius(1), 0.0);
    EXPECT_EQ(s.model_builder_tables.span_half_angle(1), 0.0);
    EXPECT_EQ(s.model_builder_tables.ring_surface_radius(1, 1), 0.0);
    // Its springing corners come from its file.
    EXPECT_EQ(s.springing_corners.springing_outer_left_x(1, 1), -240.0);
    EXPECT_EQ(s.springing_corners.springing_inner_right_x(1, 1), 5000.0);
}

// ---------------------------------------------------------------------------------------------
// The joint file seam: which block asks the file source for what.

class RecordingFiles final : public JointFileSource {
public:
    std::vector<std::string> calls;

    void read_user_span_corners(AnalysisSession&, BlockLoop& loop) override
    {
        record("user", loop);
    }
    void begin_span_pass(AnalysisSession&, BlockLoop& loop) override { record("begin", loop); }
    // A stack of 100 mm blocks 1000 wide, its base at -1000.
    void read_support_joint(AnalysisSession& s, BlockLoop& loop) override
    {
        record("support", loop);
        const double y = -1000.0 + 100.0 * loop.block;
        if (loop.block == 1) {
            loop.i1 = {0, -1000};
            loop.e1 = {-1000, -1000};
        }
        loop.i2 = {0, y};
        loop.e2 = {-1000, y};
        s.joint_geometry.joint_angle(loop.span, loop.ring, loop.block + 1) = kPi / 2;
    }
    void read_voussoir_joint(AnalysisSession&, BlockLoop& loop) override
    {
        record("voussoir", loop);
    }
    void read_span_end_block(AnalysisSession&, BlockLoop& loop) override
    {
        record("end block", loop);
    }
    void end_ring(AnalysisSession&, BlockLoop& loop) override { record("end ring", loop); }
    void end_span(AnalysisSession&, BlockLoop& loop) override { record("end span", loop); }

private:
    void record(const char* what, const BlockLoop& loop)
    {
        calls.push_back(std::string(what) + " " + std::to_string(loop.span) + "." +
                        std::to_string(loop.ring) + "." + std::to_string(loop.block));
    }
};

TEST(BlockModelFiles, AbutmentProfileFeedsTheSupportJointsInLoopOrder)
{
    ScratchFolder folder;
    // The left abutment of the template's span, 3 blocks, from a profile.
    folder.write("project.tvx",
                 project_text("1,2000,1000,0,1000,0\r\nP999DATA_0\r\n1000,1000,1500,3\r\n"
                              "SPANDATA_1\r\n5000,1250,1,998,998,1,1,4,215,999\r\n999\r\n"));
    AnalysisSession s;
    s.model_file_location.model_file_folder = folder.folder();
    s.model_file_location.model_file_stem = "project";
    reset_analysis_state(s);
    read_project_for_analysis(s);
    ASSERT_EQ(s.bridge_data.lhs_abutment_profile_on, 1.0);
    RecordingFiles files;
    HostServices hosts;
    build_block_model(s, hosts, files);
    const std::vector<std::string> expected = {
        "begin 1.0.0",   "support 1.1.1",  "support 1.1.2",
        "support 1.1.3", "end ring 1.1.7", "end span 1.1.7",
    };
    EXPECT_EQ(files.calls, expected);
    // The file's joints are the blocks' corners; the top block still ends at the springing.
    expect_point(table_corner(s, 1, 1, 1, 1), {0, -1875 - 1000}, 1e-9, "base from the file");
    expect_point(table_corner(s, 1, 1, 3, 4), {0, 0}, 1e-9, "IL(1, 1)");
    expect_point(table_corner(s, 1, 1, 3, 3), {-172, 129}, 1e-9, "OL(1, 1)");
}

// ---------------------------------------------------------------------------------------------
// Supports under springing joints that fall below their tops. The model's masonry must be each
// support as drawn (faces straight from base to top thickness, up to the springing level, and
// up to a rising ring's outer springing), less the rings that reach into it, counted once: no
// block of a support overlaps a ring, and the support's blocks weigh that area exactly.

using Polygon = std::vector<ModelPoint>;

double signed_area(const Polygon& p)
{
    double twice = 0.0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const ModelPoint a = p[i];
        const ModelPoint b = p[(i + 1) % p.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return twice / 2.0;
}

// The part of `subject` inside the convex polygon `clip` (either way round).
Polygon clipped(Polygon subject, Polygon clip)
{
    if (signed_area(clip) < 0.0) std::reverse(clip.begin(), clip.end());
    for (std::size_t e = 0; e < clip.size() && !subject.empty(); ++e) {
        const ModelPoint a = clip[e];
        const ModelPoint b = clip[(e + 1) % clip.size()];
        auto side = [&](ModelPoint p) {
            return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        };
        Polygon out;
        for (std::size_t i = 0; i < subject.size(); ++i) {
            const ModelPoint p = subject[i];
            const ModelPoint q = subject[(i + 1) % subject.size()];
            const double sp = side(p);
            const double sq = side(q);
            if (sp >= 0.0) out.push_back(p);
            if ((sp >= 0.0) != (sq >= 0.0)) {
                const double f = sp / (sp - sq);
                out.push_back({p.x + f * (q.x - p.x), p.y + f * (q.y - p.y)});
            }
        }
        subject = out;
    }
    return subject;
}

double overlap(const Polygon& a, const Polygon& b)
{
    const Polygon common = clipped(a, b);
    return common.size() < 3 ? 0.0 : std::fabs(signed_area(common));
}

Polygon table_block(const AnalysisSession& s, long k, long r, long j)
{
    return {table_corner(s, k, r, j, 1), table_corner(s, k, r, j, 2), table_corner(s, k, r, j, 3),
            table_corner(s, k, r, j, 4)};
}

// Support k of a bridge: its outline as drawn, the ring blocks next to it, and the rings'
// outline there (the springing joint, the outermost ring's back and ring 1's intrados over
// three blocks), which the rings' own blocks fill but for slivers where the rings' joints do
// not meet.
struct DrawnSupport {
    Polygon outline;
    // The outline in convex pieces: up to the top's level, and above it.
    std::vector<Polygon> pieces;
    std::vector<Polygon> ring_blocks;
    std::vector<Polygon> rings;
};

// Ring outline of span k next to its left (left) or right springing.
Polygon ring_outline(const AnalysisSession& s, long k, bool left)
{
    const BlockModel& m = s.block_model;
    const long t = m.span_ring_count(k);
    const long off = m.span_joint_offset(k);
    Polygon outline;
    if (left) {
        outline.push_back(table_corner(s, k, 1, off + 1, 1));
        outline.push_back(table_corner(s, k, t, off + 1, 2));
        for (long j = off + 1; j <= off + 3; ++j) outline.push_back(table_corner(s, k, t, j, 3));
        for (long j = off + 3; j >= off + 1; --j) outline.push_back(table_corner(s, k, 1, j, 4));
    } else {
        const long end1 = off + m.ring_block_count(k, 1);
        const long end = off + m.ring_block_count(k, t);
        outline.push_back(table_corner(s, k, 1, end1, 4));
        for (long j = end1; j >= end1 - 2; --j) outline.push_back(table_corner(s, k, 1, j, 1));
        for (long j = end - 2; j <= end; ++j) outline.push_back(table_corner(s, k, t, j, 2));
        outline.push_back(table_corner(s, k, t, end, 3));
    }
    return outline;
}

DrawnSupport drawn_support(const AnalysisSession& s, long k)
{
    const BlockModel& m = s.block_model;
    const long spans = s.bridge_data.span_count;
    const double top = s.bridge_data.pier_top_thickness(k);
    const ModelPoint base_inner = table_corner(s, k, 1, 1, 1);
    const ModelPoint base_outer = table_corner(s, k, 1, 1, 2);
    DrawnSupport d;
    // Top corners at the springing level, outer (smaller x) then inner; the rings' outer
    // springing corners where they rise above it.
    ModelPoint top_outer, top_inner;
    std::vector<ModelPoint> rising_outer, rising_inner;
    // Whether a ring's outer springing corner falls below the top, and the ring's back from
    // that corner on.
    bool falling_outer = false, falling_inner = false;
    Polygon back_outer, back_inner;
    if (k <= spans) {
        const long off = m.span_joint_offset(k);
        top_inner = table_corner(s, k, 1, off + 1, 1);
        top_outer = offset(top_inner, -top, 0.0);
        const long t = m.span_ring_count(k);
        const ModelPoint o = table_corner(s, k, t, off + 1, 2);
        if (o.y > top_inner.y) rising_inner.push_back(o);
        falling_inner = o.y < top_inner.y;
        back_inner = {o};
        for (long j = off + 1; j <= off + m.ring_block_count(k, t); ++j)
            back_inner.push_back(table_corner(s, k, t, j, 3));
        for (long r = 1; r <= t; ++r) {
            for (long j = off + 1; j <= off + 3; ++j)
                d.ring_blocks.push_back(table_block(s, k, r, j));
        }
        d.rings.push_back(ring_outline(s, k, true));
    }
    if (k > 1) {
        const long p = k - 1;
        const long t = m.span_ring_count(p);
        const long last1 = m.span_joint_offset(p) + m.ring_block_count(p, 1);
        top_outer = table_corner(s, p, 1, last1, 4);
        if (k > spans) top_inner = offset(top_outer, top, 0.0);
        const long last = m.span_joint_offset(p) + m.ring_block_count(p, t);
        const ModelPoint o = table_corner(s, p, t, last, 3);
        if (o.y > top_outer.y) rising_outer.push_back(o);
        falling_outer = o.y < top_outer.y;
        back_outer = {o};
        for (long j = last; j > m.span_joint_offset(p); --j)
            back_outer.push_back(table_corner(s, p, t, j, 2));
        for (long r = 1; r <= t; ++r) {
            const long end = m.span_joint_offset(p) + m.ring_block_count(p, r);
            for (long j = end - 2; j <= end; ++j) d.ring_blocks.push_back(table_block(s, p, r, j));
        }
        d.rings.push_back(ring_outline(s, p, false));
    }
    // An abutment's back rises to the ring's outer springing where that rises.
    if (k == 1 && !rising_inner.empty()) rising_outer.push_back({top_outer.x, rising_inner[0].y});
    if (k > spans && !rising_outer.empty())
        rising_inner.push_back({top_inner.x, rising_outer[0].y});
    // Between a falling ring and a rising one the top runs level from where the falling ring's
    // back rises through the top's level, up to the rising ring's outer springing.
    auto at_level = [](const Polygon& back, double level) {
        for (std::size_t i = 1; i < back.size(); ++i) {
            const ModelPoint a = back[i - 1];
            const ModelPoint b = back[i];
            if (b.y >= level)
                return ModelPoint{a.x + (level - a.y) / (b.y - a.y) * (b.x - a.x), level};
        }
        ADD_FAILURE() << "the ring's back never rises through the support's top";
        return back.back();
    };
    if (falling_outer && !rising_inner.empty()) {
        rising_outer.push_back(at_level(back_outer, top_outer.y));
    }
    if (falling_inner && !rising_outer.empty()) {
        rising_inner.insert(rising_inner.begin(), at_level(back_inner, top_inner.y));
    }
    d.outline = {base_inner, base_outer, top_outer};
    d.outline.insert(d.outline.end(), rising_outer.begin(), rising_outer.end());
    d.outline.insert(d.outline.end(), rising_inner.begin(), rising_inner.end());
    d.outline.push_back(top_inner);
    d.pieces = {{base_inner, base_outer, top_outer, top_inner}};
    if (!rising_outer.empty() || !rising_inner.empty()) {
        Polygon above{top_outer};
        above.insert(above.end(), rising_outer.begin(), rising_outer.end());
        above.insert(above.end(), rising_inner.begin(), rising_inner.end());
        above.push_back(top_inner);
        d.pieces.push_back(above);
    }
    return d;
}

// Every modelled support of the built model `s` is its masonry as drawn less the rings that
// reach into it: its blocks weigh that area exactly, none turned inside out, none under a ring.
void expect_supports_drawn(const AnalysisSession& s)
{
    const BridgeData& bridge = s.bridge_data;
    const double kn_per_mm2 =
        bridge.bridge_width * s.material_properties.masonry_unit_weight * 1e-9;
    const long supports = bridge.span_count + (bridge.rhs_abutment_present == 1.0 ? 1 : 0);
    for (long k = bridge.lhs_abutment_present == 1.0 ? 1 : 2; k <= supports; ++k) {
        SCOPED_TRACE(::testing::Message() << "support " << k);
        const long off = s.block_model.span_joint_offset(k);
        if (off == 0) continue;
        const DrawnSupport d = drawn_support(s, k);
        double expected = 0.0;
        for (const Polygon& piece : d.pieces) {
            expected += std::fabs(signed_area(piece));
            for (const Polygon& ring : d.rings) expected -= overlap(ring, piece);
        }
        for (const Polygon& ring_block : d.ring_blocks) {
            EXPECT_LT(signed_area(ring_block), 0.0) << "a ring block turned inside out";
        }
        double weighed = 0.0;
        for (long j = 1; j <= off; ++j) {
            weighed += s.block_load_tables.block_weights(k, 1, j) / kn_per_mm2;
            if (j == off) continue;
            const Polygon block = table_block(s, k, 1, j);
            EXPECT_LT(signed_area(block), 0.0) << "block " << j << " turned inside out";
            for (const Polygon& ring_block : d.ring_blocks) {
                EXPECT_LT(overlap(ring_block, block), 1e-6) << "block " << j << " under a ring";
            }
        }
        EXPECT_GT(s.block_load_tables.block_weights(k, 1, off), 0.0);
        EXPECT_NEAR(weighed, expected, 1e-7 * expected);
    }
}

TEST(BlockModelSupportTops, EverySupportIsItsOwnMasonryLessTheRingsCountedOnce)
{
    const std::string one_span =
        "1,2000,1000,0,1000,0\r\nPIERDATA_0\r\n2400,1300,L_BASE,L_BLOCKS\r\nSPANDATA_1\r\n"
        "7530,3765,2,ANGLES,1,1,18,238,999\r\n18,200,999\r\n999\r\n"
        "PIERDATA_1\r\n2400,1300,R_BASE,R_BLOCKS\r\n";
    const std::string two_spans =
        "2,2000,1000,0,1000,0\r\nPIERDATA_0\r\n1800,1500,1500,4\r\nSPANDATA_1\r\n"
        "6000,2200,1,ANGLES_1,1,1,20,300,999\r\n999\r\nPIERDATA_1\r\n2000,1200,1600,P_BLOCKS\r\n"
        "SPANDATA_2\r\n5000,2500,2,ANGLES_2,1,1,16,250,999\r\n16,250,999\r\n999\r\n"
        "PIERDATA_2\r\n1800,1500,1500,1\r\n";
    auto one = [&](const char* angles, const char* left, const char* right, const char* left_base,
                   const char* right_base) {
        std::string t = replaced(one_span, "ANGLES", angles);
        t = replaced(replaced(t, "L_BLOCKS", left), "R_BLOCKS", right);
        return replaced(replaced(t, "L_BASE", left_base), "R_BASE", right_base);
    };
    auto two = [&](const char* angles_1, const char* angles_2, const char* pier) {
        std::string t = replaced(two_spans, "ANGLES_1", angles_1);
        return replaced(replaced(t, "ANGLES_2", angles_2), "P_BLOCKS", pier);
    };
    // A user-defined span whose file's springing joints fall 40 mm over their 300 mm.
    std::string user_span = file_text(kFixtures + "user_span.tv1");
    user_span = replaced(user_span, "-240          180", "-297.3        -40");
    user_span = replaced(user_span, "5240          180", "5297.3        -40");
    const struct {
        const char* name;
        std::string bridge;  // BRIDGEDATA on; empty: the fixture
        std::string span_file = {};
    } rows[] = {
        {"fixture: supports of 13, 17 and 2 blocks, every springing falling", ""},
        {"one-block abutments, both springings falling",
         one("-0.05,-0.03", "1", "1", "1300", "1300")},
        {"its mirror image", one("-0.03,-0.05", "1", "1", "1300", "1300")},
        {"abutments of 3 and 5 blocks, tapered, left falling",
         one("-0.08,998", "3", "5", "1900", "1700")},
        {"its mirror image", one("998,-0.08", "5", "3", "1700", "1900")},
        {"one-block abutments under radial springings of a segmental span",
         replaced(one("998,998", "1", "1", "1600", "1600"), "7530,3765", "7530,2200")},
        {"one-block pier, falling springings either side", two("0.4,-0.06", "-0.1,0.5", "1")},
        {"pier of 6 blocks, falling springings either side", two("0.4,-0.06", "-0.1,0.5", "6")},
        {"pier of 3 blocks, rising springings", two("998,998", "998,998", "3")},
        {"one-block pier, rising springings", two("998,998", "998,998", "1")},
        {"user-defined span on abutments of 3 and 1 blocks, both springings falling",
         "1,2000,1000,0,1000,0\r\nPIERDATA_0\r\n2000,1200,1500,3\r\nSPANDATA_1\r\n"
         "5000,1250,1,999,999,1,1,8,300,999\r\n999\r\nPIERDATA_1\r\n2000,1200,1200,1\r\n",
         user_span},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ScratchFolder folder;
        AnalysisSession s;
        if (row.bridge.empty()) {
            build_fixture(s, "solvers/springings_below_support_tops");
        } else {
            if (!row.span_file.empty()) folder.write("project.tv1", row.span_file);
            build_text(s, folder, project_text(row.bridge));
        }
        expect_supports_drawn(s);
    }
}

// Whether every joint of ring r of span k meets the ring below's joint end for end (where
// they do not, the rings' chords leave slivers between them).
bool ring_joints_meet_throughout(const AnalysisSession& s, long k, long r)
{
    const BlockModel& m = s.block_model;
    if (m.ring_block_count(k, r) != m.ring_block_count(k, r - 1)) return false;
    const long off = m.span_joint_offset(k);
    for (long j = off + 1; j <= off + m.ring_block_count(k, r); ++j) {
        for (const auto& [upper, lower] : {std::pair{1, 2}, std::pair{4, 3}}) {
            const ModelPoint a = table_corner(s, k, r, j, upper);
            const ModelPoint b = table_corner(s, k, r - 1, j, lower);
            if (std::hypot(a.x - b.x, a.y - b.y) > 1e-6) return false;
        }
    }
    return true;
}

// Every ring of the built model `s` is covered once by its blocks: each block turns the ring's
// way, their areas add up to the shoelace area of the ring's outline (its springing joints, the
// intrados and the back through the blocks' corners), and no two blocks of the ring, of rings
// whose joints meet, or of a support below its top block overlap.
void expect_rings_covered(const AnalysisSession& s)
{
    const BlockModel& m = s.block_model;
    constexpr double kSliver = 1e-3;  // mm2
    for (long k = 1; k <= s.bridge_data.span_count; ++k) {
        const long off = m.span_joint_offset(k);
        const long t = m.span_ring_count(k);
        std::vector<std::vector<Polygon>> rings(t + 1);
        for (long r = 1; r <= t; ++r) {
            SCOPED_TRACE(::testing::Message() << "span " << k << " ring " << r);
            const long last = off + m.ring_block_count(k, r);
            Polygon outline;
            for (long j = off + 1; j <= last; ++j) outline.push_back(table_corner(s, k, r, j, 1));
            outline.push_back(table_corner(s, k, r, last, 4));
            outline.push_back(table_corner(s, k, r, last, 3));
            for (long j = last; j >= off + 1; --j) outline.push_back(table_corner(s, k, r, j, 2));
            double blocks = 0.0;
            for (long j = off + 1; j <= last; ++j) {
                const Polygon b = table_block(s, k, r, j);
                EXPECT_LT(signed_area(b), 0.0) << "block " << j << " turned inside out";
                blocks += std::fabs(signed_area(b));
                rings[r].push_back(b);
            }
            const double area = std::fabs(signed_area(outline));
            EXPECT_NEAR(blocks, area, 1e-9 * area);
            for (std::size_t a = 0; a < rings[r].size(); ++a) {
                for (std::size_t b = a + 1; b < rings[r].size(); ++b) {
                    EXPECT_LT(overlap(rings[r][a], rings[r][b]), kSliver)
                        << "blocks " << off + 1 + a << " and " << off + 1 + b;
                }
            }
            if (r > 1 && ring_joints_meet_throughout(s, k, r)) {
                for (std::size_t a = 0; a < rings[r].size(); ++a) {
                    for (const Polygon& below : rings[r - 1]) {
                        EXPECT_LT(overlap(rings[r][a], below), kSliver)
                            << "block " << off + 1 + a << " over the ring below";
                    }
                }
            }
        }
    }
    const long supports = s.bridge_data.span_count + (s.bridge_data.rhs_abutment_present == 1.0);
    for (long k = 1; k <= supports; ++k) {
        const long off = m.span_joint_offset(k);
        for (long a = 1; a < off; ++a) {
            for (long b = a + 1; b < off; ++b) {
                EXPECT_LT(overlap(table_block(s, k, 1, a), table_block(s, k, 1, b)), kSliver)
                    << "support " << k << " blocks " << a << " and " << b;
            }
        }
    }
}

// Bridges of every generator class, each built through the reader: the blocks of each span and
// support cover the masonry's outline once (rings above, supports as drawn less the rings).
// Builds bridge `seed` of generator class `feature` ("bridge_generator": the plain generator)
// and checks that its blocks cover each span and support once. A bridge whose support is no
// higher than a springing joint falls below its top is refused, as it should be.
void expect_generated_bridge_covered(const std::string& feature, int seed)
{
    ScratchFolder folder;
    std::string summary;
    if (feature == "bridge_generator") {
        const tavo::testing::BridgeRecipe b = tavo::testing::random_bridge(seed);
        folder.write("project.tvx", tavo::testing::bridge_project_text(b));
        summary = b.summary();
    } else {
        tavo::testing::FullBridge b = tavo::testing::random_full_bridge(
            seed, tavo::testing::full_feature_draw(feature), feature);
        b.packed = false;  // File > Open unpacks the span files; the reader reads them
        tavo::testing::write_full_bridge(b, folder.folder() + "project.tvx");
        summary = b.summary();
    }
    SCOPED_TRACE(feature + " " + summary);
    AnalysisSession s;
    try {
        read_and_build(s, folder.folder(), "project");
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("its springing joint falls below its top"),
                  std::string::npos)
            << e.what();
        return;
    }
    expect_rings_covered(s);
    expect_supports_drawn(s);
}

TEST(BlockModelCover, EveryGeneratorClassCoversEachSpanAndSupportOnce)
{
    constexpr int kBridgesPerClass = 6;
    std::vector<std::string> classes = tavo::testing::full_feature_classes();
    classes.push_back("bridge_generator");
    for (const std::string& feature : classes) {
        for (int seed = 1; seed <= kBridgesPerClass; ++seed) {
            expect_generated_bridge_covered(feature, seed);
        }
    }
}

// Dipping springings whose supports' top blocks once weighed less than their masonry.
TEST(BlockModelCover, DippingSpringingsThroughASupportsFaceOrBeyondTheRingsFirstChord)
{
    const struct {
        int seed;
        const char* why;
    } rows[] = {
        {7, "pier of 3 blocks: a springing joint reaches out through its far face"},
        {25, "abutment of 23 blocks: the ring's back meets the top level beyond its first chord"},
        {28, "pier of 12 blocks, both springings falling, one out through the far face"},
        {33, "pier: a 1.2 m springing joint reaches 0.9 m out through the far face"},
        {54, "abutment of 2 blocks: the springing joint cuts its face, the ring's back too"},
        {55, "pier of one block: a springing joint out through its far face"},
        {70, "pier of one block: a springing joint out through its face and base"},
        {81, "a support lower than its springing joint falls: refused"},
        {96, "right abutment: the previous span's springing joint out through its far face"},
        {100, "pier: the ring's back meets the top beyond its first chord, beside a rising ring"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        expect_generated_bridge_covered("dipping_springings", row.seed);
    }
}

}  // namespace
}  // namespace tavo
