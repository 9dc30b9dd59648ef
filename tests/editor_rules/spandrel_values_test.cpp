// Spandrel zone values: load, store and the summary text.
#include "editor/rules/spandrel_values.h"

#include <gtest/gtest.h>

namespace tavo {
namespace {

using GridRows = std::array<std::pair<std::string, std::string>, 20>;

// A profile whose only nonzero value is point 1's height reads back as horizontal fill 1250 mm
// deep. A zero backing height reads back as no backing.
TEST(SpandrelValues, HorizontalFillLoadsStoresAndSummarises)
{
    FillProfilePoints profile{};
    profile[1][2] = 1250.0f;
    const SpandrelDialogValues values = load_spandrel_values(profile, 0.0f);
    EXPECT_TRUE(values.horizontal);
    EXPECT_EQ(values.backfill_depth, 1250.0);
    EXPECT_FALSE(values.with_backing);

    FillProfilePoints stored{};
    stored[5] = {0.0f, 300.0f, 40.0f};  // left over from an earlier profile: cleared
    float backing = 99.0f;
    // Storing rewrites the profile from the dialog values and the empty grid. The stale point 5
    // goes, and backing becomes 0 because with_backing is false.
    store_spandrel_values(values, GridRows{}, stored, backing);
    EXPECT_EQ(stored[1][2], 1250.0f);
    EXPECT_EQ(stored[5][1], 0.0f);
    EXPECT_EQ(backing, 0.0f);
    // A backing height of 0 gives "Backfill only" and 500 gives "Backfill and backing". Only a
    // horizontal profile adds the fill-height line, which carries the text passed in.
    EXPECT_EQ(spandrel_summary_text(backing, true, "1250"),
              "Spandrel void: Backfill only\r\nBackfill profile: Horizontal\r\n"
              "Height of fill (above span 1 springer, mm): 1250\r\n");
    EXPECT_EQ(spandrel_summary_text(500.0f, false, ""),
              "Spandrel void: Backfill and backing\r\nFill profile: User-defined\r\n");
}

// Grid row k fills profile point k + 1, with x at index 1 and y at index 2, so row 4 becomes point
// 5 even past the empty row. Loading stops at the first (0, 0) point and so returns three points.
TEST(SpandrelValues, UserProfileEndsAtTheFirstOriginPoint)
{
    GridRows rows{};
    rows[0] = {"0", "900"};
    rows[1] = {"2500", "1100"};
    rows[2] = {"5000", "900"};
    rows[4] = {"7000", "800"};  // after the empty row 4: stored, but past the profile's end
    SpandrelDialogValues typed;
    typed.horizontal = false;
    typed.with_backing = true;
    typed.backing_height = kDefaultBackingHeight;
    FillProfilePoints profile{};
    float backing = 0.0f;
    store_spandrel_values(typed, rows, profile, backing);
    EXPECT_EQ(profile[5][1], 7000.0f);
    // With backing ticked, kDefaultBackingHeight is stored as 500 mm.
    EXPECT_EQ(backing, 500.0f);

    const SpandrelDialogValues loaded = load_spandrel_values(profile, backing);
    EXPECT_FALSE(loaded.horizontal);
    ASSERT_EQ(loaded.points.size(), 3u);
    EXPECT_EQ(loaded.points[1], std::make_pair(2500.0, 1100.0));
    EXPECT_TRUE(loaded.with_backing);
    EXPECT_EQ(loaded.backing_height, 500.0);

    // Point 2 left at (0, 0): the profile comes back horizontal at point 1's height.
    GridRows flat{};
    flat[0] = {"0", "900"};
    store_spandrel_values(typed, flat, profile, backing);
    EXPECT_TRUE(fill_profile_is_horizontal(profile));
    EXPECT_EQ(load_spandrel_values(profile, 0.0f).backfill_depth, 900.0);
}

}  // namespace
}  // namespace tavo
