// The drawing view's arithmetic without any widget.
#include "app/view_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace tavo {
namespace {

// Both pan rules turn a scroll value into millimetres at 50 mm a step, so 700 gives 35000 and -700
// gives -35000; the horizontal rule passes both values through with no guard.
TEST(ViewRules, ScrollValuesGiveCentresAndTheVerticalPanGuardsBothAt32000)
{
    const ViewCentre zero = horizontal_pan_centre(0, 0);
    EXPECT_EQ(zero.x, 0.0);
    EXPECT_EQ(zero.y, 0.0);
    const ViewCentre far = horizontal_pan_centre(700, -700);
    EXPECT_EQ(far.x, 35000.0);
    EXPECT_EQ(far.y, -35000.0);

    // The centre before the scroll: a coordinate whose new value would reach 32000 mm in size
    // falls back to this one.
    const ViewCentre previous{1200.0, -350.0};
    struct Row {
        std::int16_t h, v;
        double x, y;
    };
    // Each coordinate is guarded on its own: in the third row only x is kept, in the fourth only
    // y, and ±639 (31950 mm) passes while ±640 (32000 mm) keeps both.
    const Row rows[] = {
        {0, 0, 0.0, 0.0},
        {10, -4, 500.0, -200.0},
        {700, 12, 1200.0, 600.0},  // 35 m is beyond the guard: x kept
        {12, 700, 600.0, -350.0},  // so is a vertical value of 700
        {-639, 639, -31950.0, 31950.0},
        {640, -640, 1200.0, -350.0},  // exactly 32000 mm is not below the guard
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.h) + "," + std::to_string(r.v));
        const ViewCentre c = vertical_pan_centre(r.h, r.v, previous);
        EXPECT_EQ(c.x, r.x);
        EXPECT_EQ(c.y, r.y);
    }
}

// The centre is the clicked coordinate divided by 50, rounded half to even, clamped to a 16-bit
// scroll value, then times 50: 125 gives 2.5, which becomes 2 and so 100, while 1.0e7 gives
// 200000, clamped to 32767.
TEST(ViewRules, ZoomClickRoundsHalvesToEvenAndClampsToSixteenBits)
{
    struct Row {
        double clicked, centre;
    };
    const Row rows[] = {
        {125.0, 100.0},  // 2.5 -> 2
        {175.0, 200.0},  // 3.5 -> 4
        {-125.0, -100.0},        {74.9, 50.0}, {0.0, 0.0},
        {1.0e7, 32767 * 50.0},  // beyond a 16-bit scroll value: clamped, not wrapped
        {-1.0e7, -32768 * 50.0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.clicked);
        EXPECT_EQ(zoom_click_centre(r.clicked), r.centre);
    }
    // A zoom in click takes level 1 to 2, and a zoom out click takes 2 back to 1.
    EXPECT_EQ(zoom_level_after_click(1.0, kZoomIn), 2.0);
    EXPECT_EQ(zoom_level_after_click(2.0, kZoomOut), 1.0);
}

TEST(ViewRules, ZoomToolArmsFromTheCrossAndDisarmsKeepingItsFactor)
{
    // Zoom in twice without a click: armed, then disarmed with factor 1 kept.
    ZoomTool t = toggle_zoom_tool(kPointerCrosshair, 2.0, kZoomIn);
    EXPECT_EQ(t.pointer, kPointerCustom);
    EXPECT_EQ(t.zoom_factor, kZoomIn);
    // Only arming asks for the magnify cursor to be loaded; disarming does not.
    EXPECT_TRUE(t.load_magnify_cursor);
    t = toggle_zoom_tool(t.pointer, t.zoom_factor, kZoomIn);
    EXPECT_EQ(t.pointer, kPointerCrosshair);
    EXPECT_EQ(t.zoom_factor, kZoomIn);
    EXPECT_FALSE(t.load_magnify_cursor);
    // Zoom out then re-arms with 4.
    t = toggle_zoom_tool(t.pointer, t.zoom_factor, kZoomOut);
    EXPECT_EQ(t.pointer, kPointerCustom);
    EXPECT_EQ(t.zoom_factor, kZoomOut);
    // The hourglass and the arrow are left alone.
    for (std::int16_t pointer : {kPointerHourglass, kPointerDefault}) {
        t = toggle_zoom_tool(pointer, 2.0, kZoomIn);
        EXPECT_EQ(t.pointer, pointer);
        EXPECT_EQ(t.zoom_factor, 2.0);
        EXPECT_FALSE(t.load_magnify_cursor);
    }
    // The magnification window's buttons set the direction whatever the pointer.
    t = magnify_window_zoom(kPointerCustom, kZoomOut);
    EXPECT_EQ(t.pointer, kPointerCrosshair);
    EXPECT_EQ(t.zoom_factor, kZoomOut);
}

TEST(ViewRules, SliderAndMagnificationMapBothWays)
{
    // The values fit magnification = (slider / 10) squared: 54 gives 5.4² = 29.16 and 110 gives
    // 11² = 121; the mapping is not exact both ways, as 30 maps to 54 and 54 back to 29.16.
    EXPECT_EQ(slider_from_magnification(30.0), 54);
    EXPECT_EQ(slider_from_magnification(0.25), 5);
    EXPECT_EQ(slider_from_magnification(121.0), 110);
    // Very large magnifications are capped at the slider's top.
    EXPECT_EQ(slider_from_magnification(1.0e6), kSliderMaximum);
    // Zero and negative magnifications give no slider position at all.
    EXPECT_FALSE(slider_from_magnification(0.0));
    EXPECT_FALSE(slider_from_magnification(-1.0));
    EXPECT_EQ(magnification_from_slider(0), 0.0);
    EXPECT_DOUBLE_EQ(magnification_from_slider(54), 29.16);
    EXPECT_DOUBLE_EQ(magnification_from_slider(110), 121.0);
}

TEST(ViewRules, PointerReadOutMovesInTenMillimetreStepsFromTheSpringing)
{
    struct Row {
        double x, y, x0, y0;
        const char* text;
    };
    // Each coordinate is measured from the springing point (x0, y0), divided by 10, rounded half
    // to even and shown times 10; a value that is not negative gets a space where the minus sign
    // would be, so 1500 - 270 = 1230 and 960 - 1000 = -40 give "x: 1230, y:-40".
    const Row rows[] = {
        {1230.0, -40.0, 0.0, 0.0, "x: 1230, y:-40"},
        {1500.0, 960.0, 270.0, 1000.0, "x: 1230, y:-40"},
        {4.0, -4.0, 0.0, 0.0, "x: 0, y: 0"},
        {15.0, 25.0, 0.0, 0.0, "x: 20, y: 20"},  // halves to even: 1.5 -> 2, 2.5 -> 2
        {-2500.4, 100000.0, 0.0, 0.0, "x:-2500, y: 100000"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(pointer_read_out(r.x, r.y, r.x0, r.y0), r.text);
    }
}

TEST(ViewRules, TypedLoadCaseIsAWholeCaseFromOneToTheMaximumOrCaseOne)
{
    // Empty text gives no result at all, so the box can be emptied without choosing a case.
    EXPECT_FALSE(typed_load_case("", 3));
    struct Row {
        const char* text;
        std::int16_t maximum;
        std::int16_t load_case;
        bool reset;
    };
    // The bounds are checked on the number as typed, before rounding: "3.2" rounds to 3 yet is
    // above a maximum of 3, and "0.6" rounds to 1 yet is below 1, so both fall back to case 1 with
    // the text reset; text with no leading number does the same.
    const Row rows[] = {
        {"2", 3, 2, false},         {"1.5", 3, 2, false},  // halves to even
        {"2.5", 3, 2, false},       {"3", 3, 3, false},
        {"7", 2, 1, true},  // above the number of cases
        {"3.2", 3, 1, true},        {"0", 3, 1, true},
        {"-2", 3, 1, true},         {"0.6", 3, 1, true},    // below 1 before rounding
        {"abc", 3, 1, true},                                // no number
        {"/tmp/x.tvx", 3, 1, true}, {"2abc", 3, 2, false},  // the number at the start
        {"1e999", 3, 1, true},                              // beyond every number
        {"12", 20, 12, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        const auto typed = typed_load_case(r.text, r.maximum);
        ASSERT_TRUE(typed);
        EXPECT_EQ(typed->load_case, r.load_case);
        EXPECT_EQ(typed->reset_text, r.reset);
    }
}

TEST(ViewRules, RedrawModesFollowTheEnabledMenus)
{
    // keep_view_mode and zoom_all_mode give the positive mode when passed true and its negative
    // otherwise.
    EXPECT_EQ(keep_view_mode(true), 2);
    EXPECT_EQ(keep_view_mode(false), -2);
    EXPECT_EQ(zoom_all_mode(true), 1);
    EXPECT_EQ(zoom_all_mode(false), -1);
    // toggle_mode reads the other way round: a true first argument gives -2, and with both false
    // there is no mode.
    EXPECT_EQ(toggle_mode(true, true), -2);
    EXPECT_EQ(toggle_mode(false, true), 2);
    EXPECT_FALSE(toggle_mode(false, false));
    // resize_mode gives -1 for the first flag alone, 1 for the second alone, and nothing when
    // neither is set.
    EXPECT_EQ(resize_mode(true, false), -1);
    EXPECT_EQ(resize_mode(false, true), 1);
    EXPECT_FALSE(resize_mode(false, false));
    // Going from 9 to 10 cases moves the label's left edge from 45 to 35.
    EXPECT_EQ(load_case_box_lefts(9).label, 45);
    EXPECT_EQ(load_case_box_lefts(10).label, 35);
    EXPECT_EQ(load_case_box_lefts(10).number, 830);
}

}  // namespace
}  // namespace tavo
