// The fill-element table on hand-made rings whose partner points are worked out by hand, and
// on the two-span fixture built by the real reader and builder.
#include "formulation/fill_element_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include "analysis/block_model_builder.h"
#include "analysis/project_reader.h"
#include "analysis/reset.h"
#include "hand_model.h"
#include "platform/vb_math.h"

namespace tavo {
namespace {

using testing::HandModel;
namespace field = fill_element_field;

double entry(const AnalysisSession& s, long k, long b, int f)
{
    return s.block_load_tables.fill_element_table(k, 1, b, f);
}

// One span without supports or right abutment: rising, rising, level, falling, falling; block 2
// carries no horizontal force.
HandModel open_span()
{
    HandModel h(5);
    h.set_upper_side(1, 1, 1, {0, 0}, {100, 100});
    h.set_upper_side(1, 1, 2, {100, 100}, {200, 150});
    h.set_upper_side(1, 1, 3, {200, 150}, {300, 150});
    h.set_upper_side(1, 1, 4, {300, 150}, {400, 100});
    h.set_upper_side(1, 1, 5, {400, 100}, {500, 0});
    for (long b = 1; b <= 5; ++b)
        h.s.block_load_tables.horizontal_fill_forces(1, 1, b) = b == 2 ? 0.0 : 1.0;
    h.s.material_properties.use_fill_elements = 1;
    return h;
}

TEST(FillElementTable, SwitchedOffLeavesAnEmptyTable)
{
    HandModel h = open_span();
    h.s.material_properties.use_fill_elements = 0;
    h.s.lp_dimensions.fill_element_count = 9;
    build_fill_element_table(h.s);
    EXPECT_EQ(h.s.lp_dimensions.fill_element_count, 0);
    const Table4<double>& t = h.s.block_load_tables.fill_element_table;
    EXPECT_EQ(t.ubound(0), 8);
    EXPECT_EQ(t.ubound(2), 160);
    for (long b = 1; b <= 5; ++b) EXPECT_EQ(entry(h.s, 1, b, field::type), 0.0);
}

TEST(FillElementTable, OpenEndsHaveNoPartner)
{
    HandModel h = open_span();
    build_fill_element_table(h.s);
    const AnalysisSession& s = h.s;
    // Blocks 1, 3, 4, 5 carry a force; the level block 3 counts though its entry is empty.
    EXPECT_EQ(s.lp_dimensions.fill_element_count, 4);
    EXPECT_EQ(entry(s, 1, 1, field::type), -2.0);
    EXPECT_EQ(entry(s, 1, 1, field::length), 50.0);  // from x 50 back to the ring's start
    EXPECT_EQ(entry(s, 1, 2, field::type), 0.0);
    EXPECT_EQ(entry(s, 1, 3, field::type), 0.0);
    EXPECT_EQ(entry(s, 1, 4, field::type), 2.0);
    EXPECT_EQ(entry(s, 1, 4, field::length), 150.0);  // from x 350 on to the ring's end at 500
    EXPECT_EQ(entry(s, 1, 5, field::type), 2.0);
    EXPECT_EQ(entry(s, 1, 5, field::length), 50.0);
}

// One support block at the left whose outer corner 2 is at x -800, and a right abutment of
// 3 blocks with a 1000 mm top: the struts end at the middle of each support's top, at their
// own height (the partner joint's reference point is the middle of its block's corners 1 and 2,
// 150 mm below corner 2).
TEST(FillElementTable, SupportsAtBothEndsArePartners)
{
    HandModel h(3, 1);
    AnalysisSession& s = h.s;
    s.bridge_data.rhs_abutment_present = 1.0;
    s.bridge_data.pier_top_thickness(2) = 1000.0;
    s.block_model.span_joint_offset(2) = 3;
    s.material_properties.use_fill_elements = 1;
    h.set_upper_side(2, 1, 3, {300, -100}, {1300, -100});
    h.set_upper_side(1, 1, 1, {-800, 0}, {0, 0});
    h.set_upper_side(1, 1, 2, {0, 0}, {100, 100});
    h.set_upper_side(1, 1, 3, {100, 100}, {200, 100});
    h.set_upper_side(1, 1, 4, {200, 100}, {300, 0});
    for (long b = 1; b <= 4; ++b) s.block_load_tables.horizontal_fill_forces(1, 1, b) = -1.0;
    build_fill_element_table(s);

    EXPECT_EQ(s.lp_dimensions.fill_element_count, 3);
    EXPECT_EQ(entry(s, 1, 1, field::type), 0.0);  // support blocks have no element
    EXPECT_EQ(entry(s, 1, 2, field::type), -1.0);
    EXPECT_EQ(entry(s, 1, 2, field::partner_span), 1.0);
    EXPECT_EQ(entry(s, 1, 2, field::partner_ring), 1.0);
    EXPECT_EQ(entry(s, 1, 2, field::partner_joint), 1.0);
    EXPECT_EQ(entry(s, 1, 2, field::length), 450.0);  // 50 - (-800) / 2
    EXPECT_EQ(entry(s, 1, 4, field::type), 1.0);
    EXPECT_EQ(entry(s, 1, 4, field::partner_span), 2.0);
    EXPECT_EQ(entry(s, 1, 4, field::partner_joint), 3.0);
    EXPECT_EQ(entry(s, 1, 4, field::length), 550.0);  // 1000 / 2 + 300 - 250
    // Where each strut ends, from its partner joint's reference point.
    const auto far_end = [&](long b, double xr, double yr) {
        const double l = entry(s, 1, b, field::partner_length);
        const double g = entry(s, 1, b, field::partner_angle);
        return std::pair{xr + l * std::cos(g), yr + l * std::sin(g)};
    };
    const auto [x2, y2] = far_end(2, -800.0, -150.0);
    EXPECT_NEAR(x2, 50.0 - 450.0, 1e-9);
    EXPECT_NEAR(y2, 50.0, 1e-9);  // block 2's upper side is at mid-height 50
    const auto [x4, y4] = far_end(4, 300.0, -250.0);
    EXPECT_NEAR(x4, 250.0 + 550.0, 1e-9);
    EXPECT_NEAR(y4, 50.0, 1e-9);
}

// Two spans of two blocks. Span 1 rises from (0, 0) to (100, peak) and falls to (200, 0);
// span 2 rises from (300, 0) to (400, 50) and falls to (500, 0). Corners 1 and 4 lie 300 mm
// below 2 and 3, so a block's reference point is 150 mm below its corner 2.
HandModel two_spans(double peak)
{
    HandModel h(2, 0, 1, 2);
    h.set_upper_side(1, 1, 1, {0, 0}, {100, peak});
    h.set_upper_side(1, 1, 2, {100, peak}, {200, 0});
    h.set_upper_side(2, 1, 1, {300, 0}, {400, 50});
    h.set_upper_side(2, 1, 2, {400, 50}, {500, 0});
    for (long k = 1; k <= 2; ++k) {
        for (long b = 1; b <= 2; ++b) h.s.block_load_tables.horizontal_fill_forces(k, 1, b) = 1.0;
    }
    h.s.joint_geometry.joint_fourth_radius(2, 1, 1) = 77.0;
    h.s.joint_geometry.joint_fourth_angle(2, 1, 1) = 0.3;
    h.s.material_properties.use_fill_elements = 1;
    return h;
}

TEST(FillElementTable, StrutsMeetTheNeighbouringSpansRing)
{
    HandModel h = two_spans(100.0);
    build_fill_element_table(h.s);
    const AnalysisSession& s = h.s;
    EXPECT_EQ(s.lp_dimensions.fill_element_count, 4);
    // Span 1 block 2 (mid-height 50 at x 150) pushes right onto span 2 block 1, whose upper
    // side rises 1 in 2 from (300, 0): it meets height 50 at x 400; from the reference point
    // (300, -150) that is (100, 200) away.
    EXPECT_EQ(entry(s, 1, 2, field::type), 1.0);
    EXPECT_EQ(entry(s, 1, 2, field::partner_span), 2.0);
    EXPECT_EQ(entry(s, 1, 2, field::partner_joint), 1.0);
    EXPECT_NEAR(entry(s, 1, 2, field::length), 250.0, 1e-9);
    EXPECT_NEAR(entry(s, 1, 2, field::partner_length), std::hypot(100.0, 200.0), 1e-9);
    EXPECT_NEAR(entry(s, 1, 2, field::partner_angle), std::atan(2.0), 1e-12);
    // Span 2 block 1 (mid-height 25 at x 350) pushes left onto span 1 block 2, falling 1 in 1
    // from (100, 100): height 25 at x 175; from the reference point (100, -50), (75, 75) away.
    EXPECT_EQ(entry(s, 2, 1, field::type), -1.0);
    EXPECT_EQ(entry(s, 2, 1, field::partner_span), 1.0);
    EXPECT_EQ(entry(s, 2, 1, field::partner_joint), 2.0);
    EXPECT_NEAR(entry(s, 2, 1, field::length), 175.0, 1e-9);
    EXPECT_NEAR(entry(s, 2, 1, field::partner_length), std::hypot(75.0, 75.0), 1e-9);
    EXPECT_NEAR(entry(s, 2, 1, field::partner_angle), kPi / 4.0, 1e-12);
}

// Span 1's falling block (mid-height 150 at x 150) stands above all of span 2's rising half:
// the fill at its height rests on span 2's crown, so the strut ends on the rising half's highest
// block (1), level, above that block's crown end (400, 50): (100, 300) from its reference point.
TEST(FillElementTable, StrutAboveTheNextSpanEndsAboveItsCrown)
{
    HandModel h = two_spans(300.0);
    build_fill_element_table(h.s);
    const AnalysisSession& s = h.s;
    EXPECT_EQ(entry(s, 1, 2, field::type), 1.0);
    EXPECT_EQ(entry(s, 1, 2, field::partner_span), 2.0);
    EXPECT_EQ(entry(s, 1, 2, field::partner_joint), 1.0);
    EXPECT_NEAR(entry(s, 1, 2, field::length), 250.0, 1e-9);
    EXPECT_NEAR(entry(s, 1, 2, field::partner_length), std::hypot(100.0, 300.0), 1e-9);
    EXPECT_NEAR(entry(s, 1, 2, field::partner_angle), std::atan(3.0), 1e-12);
}

// Two spans of two blocks on a one-block pier whose top face runs from span 1's extrados
// springing (200, y1) to span 2's (300, y2). A strut from below the other span's springing
// meets that face and bears on the pier, at its own height; the other strut meets the ring.
TEST(FillElementTable, StrutsBelowTheOtherSpansSpringingBearOnThePier)
{
    struct Case {
        const char* name;
        double y1, y2;        // extrados springings left and right of the pier
        double peak1, peak2;  // crowns
        long pushing_span;    // its block pushes onto the pier
        double x_on_pier;
    };
    // Span 1's falling block: mid-height (400 + 0) / 2 = 200 meets the face (200, 0)-(300, 400)
    // at x 250; span 2's rising block: (0 + 400) / 2 = 200 meets (200, 400)-(300, 0) at x 250.
    const Case cases[] = {{"span 1 lower", 0, 400, 400, 800, 1, 250},
                          {"span 2 lower", 400, 0, 800, 400, 2, 250}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HandModel h(2, 1, 1, 2);
        AnalysisSession& s = h.s;
        h.set_upper_side(1, 1, 1, {-100, c.y1}, {0, c.y1});
        h.set_upper_side(1, 1, 2, {0, c.y1}, {100, c.peak1});
        h.set_upper_side(1, 1, 3, {100, c.peak1}, {200, c.y1});
        h.set_upper_side(2, 1, 2, {300, c.y2}, {400, c.peak2});
        h.set_upper_side(2, 1, 3, {400, c.peak2}, {500, c.y2});
        // The pier's top block: base corners 1 (right) and 2 (left) at -1000, top 3 and 4.
        const double pier[5][2] = {{}, {300, -1000}, {200, -1000}, {200, c.y1}, {300, c.y2}};
        for (int i = 1; i <= 4; ++i) {
            s.block_model.block_corner_x(2, 1, 1, i) = pier[i][0];
            s.block_model.block_corner_y(2, 1, 1, i) = pier[i][1];
        }
        for (long k = 1; k <= 2; ++k) {
            for (long b = 2; b <= 3; ++b) s.block_load_tables.horizontal_fill_forces(k, 1, b) = 1;
        }
        s.material_properties.use_fill_elements = 1;
        build_fill_element_table(s);

        const long b = c.pushing_span == 1 ? 3 : 2;
        const double d = c.pushing_span == 1 ? 1.0 : -1.0;
        EXPECT_EQ(entry(s, c.pushing_span, b, field::type), d);
        EXPECT_EQ(entry(s, c.pushing_span, b, field::partner_span), 2.0);
        EXPECT_EQ(entry(s, c.pushing_span, b, field::partner_ring), 1.0);
        EXPECT_EQ(entry(s, c.pushing_span, b, field::partner_joint), 1.0);
        EXPECT_NEAR(entry(s, c.pushing_span, b, field::length), 100.0, 1e-9);
        // From the pier top's reference point (250, -1000) to (250, 200).
        EXPECT_NEAR(entry(s, c.pushing_span, b, field::partner_length), 1200.0, 1e-9);
        EXPECT_NEAR(entry(s, c.pushing_span, b, field::partner_angle), kPi / 2.0, 1e-12);
        // The other span's strut (mid-height 600) meets the lower span's ring.
        const long other = 3 - c.pushing_span;
        const long other_b = other == 1 ? 3 : 2;
        EXPECT_EQ(entry(s, other, other_b, field::partner_span), double(c.pushing_span));
        EXPECT_EQ(entry(s, other, other_b, field::partner_joint), other == 1 ? 2.0 : 3.0);
    }
}

// Every strut between the two spans of the fixture built by the real builder is level: it ends
// at its own height, on the partner block's upper side where that side reaches the height (or
// on the pier top's upper face), or above the partner's crown end where the partner stays lower.
TEST(FillElementTable, FixtureStrutsBetweenSpansEndLevelOnThePartner)
{
    AnalysisSession s;
    s.model_file_location.model_file_folder = std::string(TAVO_FIXTURES_DIR) + "/loads/";
    s.model_file_location.model_file_stem = "two_span_boussinesq";
    reset_analysis_state(s);
    read_project_for_analysis(s);
    build_block_model(s, HostServices{});

    const BlockModel& m = s.block_model;
    const Table4<double>& t = s.block_load_tables.fill_element_table;
    int forces = 0;
    int on_sides = 0;
    int above_crown = 0;
    for (long k = 1; k <= 2; ++k) {
        const long w = m.span_ring_count(k);
        const long o = m.span_joint_offset(k);
        for (long b = o + 1; b <= o + m.ring_block_count(k, w); ++b) {
            if (s.block_load_tables.horizontal_fill_forces(k, w, b) != 0.0) ++forces;
            const double type = t(k, w, b, field::type);
            const long pk = cint(t(k, w, b, field::partner_span));
            if (std::fabs(type) != 1.0 || pk < 1 || pk > s.bridge_data.span_count ||
                (k == 1 && type < 0.0)) {
                continue;  // an open end or a strut onto an abutment
            }
            SCOPED_TRACE("span " + std::to_string(k) + " block " + std::to_string(b));
            const long pr = cint(t(k, w, b, field::partner_ring));
            const long pj = cint(t(k, w, b, field::partner_joint));
            const auto at = [&](int c) {
                return std::pair{m.block_corner_x(pk, pr, pj, c), m.block_corner_y(pk, pr, pj, c)};
            };
            const double xm = (m.block_corner_x(k, w, b, 2) + m.block_corner_x(k, w, b, 3)) / 2.0;
            const double h = (m.block_corner_y(k, w, b, 2) + m.block_corner_y(k, w, b, 3)) / 2.0;
            const double x = xm + type * t(k, w, b, field::length);
            // The partner length and angle reach the same point from the reference point.
            const auto [x1, y1] = at(1);
            const auto [x2, y2] = at(2);
            const double l = t(k, w, b, field::partner_length);
            const double g = t(k, w, b, field::partner_angle);
            EXPECT_NEAR((x1 + x2) / 2.0 + l * std::cos(g), x, 1e-6);
            EXPECT_NEAR((y1 + y2) / 2.0 + l * std::sin(g), h, 1e-6);
            const bool pier = pj <= m.span_joint_offset(pk);
            // The side it ends on: the pier top's corners 3 to 4, a ring block's 2 to 3.
            const auto [xa, ya] = at(pier ? 3 : 2);
            const auto [xb, yb] = at(pier ? 4 : 3);
            if (pier) {
                EXPECT_EQ(pr, 1);
                EXPECT_EQ(pk, 2);
            } else {
                EXPECT_EQ(pk, k + cint(type));
                EXPECT_EQ(pr, m.span_ring_count(pk));
            }
            if (std::min(ya, yb) <= h && h <= std::max(ya, yb)) {
                EXPECT_NEAR((yb - ya) * (x - xa) - (h - ya) * (xb - xa), 0.0,
                            1e-6 * std::hypot(xb - xa, yb - ya));
                ++on_sides;
            } else {
                // Above the partner's crown end (the end farther from the pushing block).
                EXPECT_FALSE(pier);
                EXPECT_GT(h, std::max(ya, yb));
                EXPECT_NEAR(x, type > 0 ? xb : xa, 1e-9);
                ++above_crown;
            }
        }
    }
    EXPECT_GT(on_sides, 0);
    EXPECT_GT(above_crown, 0);  // span 1 stands higher than span 2
    EXPECT_EQ(s.lp_dimensions.fill_element_count, forces);
}

}  // namespace
}  // namespace tavo
