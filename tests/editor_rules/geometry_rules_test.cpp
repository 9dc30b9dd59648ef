// Geometry page rules: automatic angle, edit marks, tab indices and the validation on OK.
#include "editor/rules/geometry_rules.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/fakes.h"

namespace tavo {
namespace {

using testing::FakeMessageHost;

// Each row gives a span and rise in mm and the expected angle, or none. The expected angles fit
// asin((R − rise) / R), where R is the radius of the arc through both springings and the crown.
// For 5000 / 1250, R = (2500² + 1250²) / (2 × 1250) = 3125, and asin(1875 / 3125) = 0.6435, kept
// as 0.644. A semicircle gives asin(0) = 0. A zero or negative span, or a zero rise, gives no
// angle.
TEST(AutomaticSpringingAngle, RoundsToThreeDecimalsAndSkipsDegenerateSpans)
{
    struct Row {
        double span, rise;
        std::optional<double> angle;
    } rows[] = {
        {5000, 1250, 0.644}, {5000, 2500, 0.0}, {10000, 1000, 1.176},
        {0, 1250, std::nullopt}, {5000, 0, std::nullopt}, {-5000, 1250, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.span) + " / " + std::to_string(row.rise));
        const auto angle = automatic_springing_angle(row.span, row.rise);
        // This is ASSERT rather than EXPECT because dereferencing an empty optional below would be
        // undefined. A mismatch therefore ends the whole test here, and later rows go unchecked.
        ASSERT_EQ(angle.has_value(), row.angle.has_value());
        if (angle) {
            // EXPECT_DOUBLE_EQ allows only four units in the last place, so the rounded result
            // must land on the literal's own double, not merely near it.
            EXPECT_DOUBLE_EQ(*angle, *row.angle);
        }
    }
}

// The rows read as follows. set_structural gives 1 from any start. mark_geometry gives 3, except
// that 1 stays 1. mark_weights adds 4 to a pressure kind (8 to 12, 16 to 20, 24 to 28, while 4 and
// 12 stay) but leaves 1 and 3 as they are.
TEST(EditMarks, StructuralWinsGeometryAndWeightsAddOnlyToPressureKinds)
{
    struct Row {
        std::int16_t before, structural, geometry, weights;
    } rows[] = {{0, 1, 3, 4}, {1, 1, 1, 1}, {3, 1, 3, 3}, {4, 1, 3, 4},
                {8, 1, 3, 12}, {12, 1, 3, 12}, {16, 1, 3, 20}, {24, 1, 3, 28}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.before);
        EXPECT_EQ(set_structural(row.before), row.structural);
        EXPECT_EQ(mark_geometry(row.before), row.geometry);
        EXPECT_EQ(mark_weights(row.before), row.weights);
    }
    // Masonry unit weight, then fill unit weight, then Kp: 4, 12, 28; 1 and 3 stay.
    std::int16_t kind = 0;
    kind = mark_change_kind(kind, kWeightsChanged);
    kind = mark_change_kind(kind, kVerticalPressureChanged);
    kind = mark_change_kind(kind, kHorizontalPressureChanged);
    EXPECT_EQ(kind, 28);
    // A kind already marked is left alone: 1 and 3 absorb pressure changes. 20 already holds the
    // 16 that the horizontal change added in the sequence above, so marking it again leaves 20.
    EXPECT_EQ(mark_change_kind(1, kHorizontalPressureChanged), 1);
    EXPECT_EQ(mark_change_kind(3, kVerticalPressureChanged), 3);
    EXPECT_EQ(mark_change_kind(20, kHorizontalPressureChanged), 20);
}

// Span tab indices step by two per span: span 1 is at 1 and span 2 at 3. The true flag moves span
// 2 one further, to 4. A caption splits into its first letter and trailing number, and "Global"
// gives number 0.
TEST(GeometryTabs, SpanIndexAndCaptions)
{
    EXPECT_EQ(span_tab_index(2, false), 3);
    EXPECT_EQ(span_tab_index(2, true), 4);
    EXPECT_EQ(span_tab_index(1, false), 1);
    struct Row {
        const char* caption;
        char kind;
        int number;
    } rows[] = {{"Global", 'G', 0}, {"Abut 1", 'A', 1}, {"Span 3", 'S', 3}, {"Pier 5", 'P', 5},
                {"Abut 2", 'A', 2}};
    for (const Row& row : rows) {
        const GeometryPageRef page = geometry_page_of_caption(row.caption);
        EXPECT_EQ(page.kind, row.kind) << row.caption;
        EXPECT_EQ(page.number, row.number) << row.caption;
    }
}

// Builds one circular span with both springing angles taken from automatic_springing_angle, and
// one 215 mm ring with "40" in its first column. The dereference relies on span and rise being
// positive, since the first test shows other values give no angle.
GeometrySpanRecord segmental(double span = 5000, double rise = 1250)
{
    GeometrySpanRecord s;
    s.span_length = span;
    s.rise = rise;
    s.angle_left = s.angle_right = *automatic_springing_angle(span, rise);
    s.rings = {{"40", "215"}};
    return s;
}

// Builds two identical spans with the pier between them at supports[1]. Its 1000 mm base is never
// below the tops these tests pass, so only the top width matters unless a test lowers the base.
GeometryRecord two_spans(double pier_top)
{
    GeometryRecord g;
    g.spans = {segmental(), segmental()};
    g.supports[1].top = pier_top;
    g.supports[1].base = 1000;
    return g;
}

// 343.9 is 2 × 215 × cos 0.644 = 2 × 215 × 0.7997. Each automatic springing takes the ring
// thickness times its angle's cosine across the pier top, so a 343 mm top asks and a 344 mm top
// does not.
TEST(GeometryValidation, PierMustCarryBothSpringings)
{
    // Two 5000 / 1250 spans of one 215 mm ring need 343.9 mm of pier top.
    FakeMessageHost messages;
    GeometryRecord narrow = two_spans(343);
    // Answering No to the continue question fails the run. No grid cell is named because the fault
    // lies in a support width.
    messages.answers = {MessageAnswer::no};
    GeometryValidation result = validate_geometry(narrow, messages);
    EXPECT_TRUE(result.failed);
    EXPECT_FALSE(result.cell.has_value());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              "Pier thickness for pier number 1 is not large enough to carry both rings.\r"
              "Do you want to continue anyway?");
    EXPECT_EQ(messages.shown[0].title, "TAVO");
    EXPECT_EQ(messages.shown[0].buttons, MessageButtons::yes_no);

    FakeMessageHost yes;
    yes.answers = {MessageAnswer::yes};
    // The first run left narrow unchanged, since its base is above its top. The same record
    // therefore passes when the answer is Yes.
    EXPECT_FALSE(validate_geometry(narrow, yes).failed);

    FakeMessageHost none;
    GeometryRecord wide = two_spans(344);
    EXPECT_FALSE(validate_geometry(wide, none).failed);
    EXPECT_TRUE(none.shown.empty());
}

// A base below its top is not a failure. The base is raised to the top, and the information
// message needs no answer, so none is queued. base_resets records the support index together with
// its new width.
TEST(GeometryValidation, BaseThinnerThanTopIsRaisedWithAMessage)
{
    FakeMessageHost messages;
    GeometryRecord g = two_spans(344);
    g.supports[1].base = 300;
    GeometryValidation result = validate_geometry(g, messages);
    EXPECT_FALSE(result.failed);
    EXPECT_EQ(g.supports[1].base, 344);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              "Pier/abutment thickness at base reset to equal thickness at top.");
    ASSERT_EQ(result.base_resets.size(), 1u);
    EXPECT_EQ(result.base_resets[0], std::make_pair(1, 344.0));
}

TEST(GeometryValidation, EndAbutmentsCheckedOnlyBesideTwoSegmentalSpans)
{
    GeometryRecord g = two_spans(400);
    // Both 100 mm abutment tops fall short of the 171.9 mm that one automatic springing needs,
    // while the 400 mm pier clears 343.9. Yes to the LHS question moves on to the RHS one, where
    // No fails the run. The texts are matched exactly, including the period after the span number
    // that only the RHS text has.
    g.left_abutment_modelled = g.right_abutment_modelled = true;
    g.supports[0].top = 100;
    g.supports[3].top = 100;
    FakeMessageHost messages;
    messages.answers = {MessageAnswer::yes, MessageAnswer::no};
    EXPECT_TRUE(validate_geometry(g, messages).failed);
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].text,
              "LHS abutment width is not large enough to carry the ring of span 1\r"
              "Do you want to continue anyway?");
    EXPECT_EQ(messages.shown[1].text,
              "RHS abutment width is not large enough to carry the ring of span 2.\r"
              "Do you want to continue anyway?");

    // One span: no support check at all, however narrow the abutments.
    GeometryRecord single;
    single.spans = {segmental()};
    single.left_abutment_modelled = single.right_abutment_modelled = true;
    single.supports[0].top = single.supports[2].top = 1;
    FakeMessageHost silent;
    EXPECT_FALSE(validate_geometry(single, silent).failed);
    EXPECT_TRUE(silent.shown.empty());
}

// An end abutment carries its own springing joint: the ring's thickness along the joint at that
// springing's angle, times that angle's cosine. Span 1 at 0.2 rad on the left (0.644 on the right)
// with one 215 mm ring reaches 233.3 mm across the left abutment, so 220 mm asks and 234 does
// not. (Taking the right joint's length with the left angle's cosine would give 210.7 mm and let
// a 220 mm top pass under a ring it cannot seat.)
TEST(GeometryValidation, EndAbutmentMeasuresItsOwnSpringingJoint)
{
    // Only the left abutment is modelled and the 1000 mm pier is wide enough, so the LHS question
    // is the only one that can appear. Its queued No is what makes the 220 mm case fail.
    for (const auto& [top, asks] : {std::pair{220.0, true}, std::pair{234.0, false}}) {
        SCOPED_TRACE(top);
        GeometryRecord g = two_spans(1000);
        g.spans[0].angle_left = 0.2;
        g.spans[0].angle_right = 0.644;
        g.left_abutment_modelled = true;
        g.supports[0].top = top;
        FakeMessageHost messages;
        messages.answers = {MessageAnswer::no};
        EXPECT_EQ(validate_geometry(g, messages).failed, asks);
        EXPECT_EQ(messages.shown.size(), asks ? 1u : 0u);
    }
}

TEST(GeometryValidation, BlocksPerRingWithTheLeftSupportStayBelow160)
{
    // A second ring of 150 fails and 149 passes. The failure shows a plain OK message, which needs
    // no queued answer, and the cell points at span 1, row 2 (the second ring), column 1.
    for (const auto& [blocks, fails] : {std::pair{"150", true}, std::pair{"149", false}}) {
        GeometryRecord g;
        g.spans = {segmental()};
        g.spans[0].rings = {{"40", "215"}, {blocks, "215"}};
        FakeMessageHost messages;
        GeometryValidation result = validate_geometry(g, messages);
        EXPECT_EQ(result.failed, fails) << blocks;
        if (!fails) continue;
        ASSERT_TRUE(result.cell.has_value());
        EXPECT_EQ(result.cell->span, 1);
        EXPECT_EQ(result.cell->kind, 3);
        EXPECT_EQ(result.cell->row, 2);
        EXPECT_EQ(result.cell->column, 1);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text,
                  "The number of bricks/blocks you have specified exceeds program limits");
        EXPECT_EQ(messages.shown[0].buttons, MessageButtons::ok);
    }
}

TEST(GeometryValidation, GridCellsFilledIncreasingAndPositive)
{
    struct Row {
        const char* name;
        std::vector<GeometrySpanRecord::Point> points;
        std::vector<GeometrySpanRecord::Ring> rings;
        std::string text;
        GeometryCell cell;
    } rows[] = {
        {"x not increasing",
         {{"0", "0"}, {"2000", "1000"}, {"2000", "0"}},
         {{"40", "215"}},
         "x co-ord value for span number 3, point number 3 \ris not greater than value for point "
         "number 2.",
         {3, 1, 3, 1}},
        {"empty y", {{"0", "0"}, {"2000", ""}, {"4000", "0"}}, {{"40", "215"}},
         "Value not entered in user defined grid for:\rSpan number 3, point number 2.",
         {3, 2, 2, 2}},
        {"empty thickness", {}, {{"40", "215"}, {"30", ""}},
         "Value not entered in ring table for:\rSpan number 3, ring number 2.", {3, 3, 2, 2}},
        {"zero thickness", {}, {{"40", "215"}, {"30", "0"}},
         "Value in ring table for span number 3, ring number 2 \ris not greater than zero",
         {3, 3, 2, 2}},
        {"empty block count", {}, {{"", "215"}},
         "Value not entered in ring table for:\rSpan number 3, ring number 1.", {3, 3, 1, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GeometryRecord g;
        // Spans 1 and 2 are valid and both piers get 1000 mm tops. The only fault is therefore the
        // one each row plants in span 3, and its message and cell are what the run reports.
        g.spans = {segmental(), segmental(), segmental()};
        GeometrySpanRecord& third = g.spans[2];
        third.user_defined = !row.points.empty();
        // A row with points makes span 3 user-defined and gives it kUserShapeAngle at both
        // springings. A row without points keeps span 3 circular, so only its ring table is under
        // test.
        if (third.user_defined) third.angle_left = third.angle_right = kUserShapeAngle;
        third.points = row.points;
        third.rings = row.rings;
        g.supports[1].top = g.supports[2].top = 1000;
        FakeMessageHost messages;
        GeometryValidation result = validate_geometry(g, messages);
        EXPECT_TRUE(result.failed);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, row.text);
        ASSERT_TRUE(result.cell.has_value());
        EXPECT_EQ(result.cell->span, row.cell.span);
        EXPECT_EQ(result.cell->kind, row.cell.kind);
        EXPECT_EQ(result.cell->row, row.cell.row);
        EXPECT_EQ(result.cell->column, row.cell.column);
    }
}

TEST(GeometryValidation, SemicircleAndDegenerateAnglesGiveNoNonFiniteNumbers)
{
    // A semicircle's chord distance comes out a hair below zero under the root; an angle that
    // makes the joint's cosine vanish skips the pier check instead of dividing by zero.
    GeometryRecord g;
    g.spans = {segmental(5000, 2500), segmental(5000, 2500)};
    g.supports[1].top = 10;
    FakeMessageHost messages;
    messages.answers = {MessageAnswer::no};
    EXPECT_TRUE(validate_geometry(g, messages).failed);  // 430 mm of springings on a 10 mm pier

    GeometryRecord vertical = two_spans(10);
    // phi is the unrounded automatic angle of a 5000 / 1250 span: atan(1875 / 2500) = 0.6435.
    // Adding acos(0) = π/2 sets the right springing where the joint's cosine comes out zero, so
    // the 10 mm pier passes unchecked.
    const double phi = std::atan(1875.0 / 2500.0);
    vertical.spans[0].angle_right = phi + std::acos(0.0);
    FakeMessageHost quiet;
    EXPECT_FALSE(validate_geometry(vertical, quiet).failed);
    // No message shown may carry a non-finite number printed as nan.
    for (const auto& shown : quiet.shown) EXPECT_EQ(shown.text.find("nan"), std::string::npos);
}

TEST(GeometryMessages, UnbuildableSpan)
{
    EXPECT_EQ(unbuildable_span_message(2),
              "Span 2 could not be constructed using the points entered in the user defined grid."
              "\rTip: user-defined spans are constructed using multiple segments of circles.");
}

}  // namespace
}  // namespace tavo
