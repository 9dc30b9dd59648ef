// Warnings before changes that may invalidate advanced block properties.
#include "editor/rules/advanced_warnings.h"

#include <gtest/gtest.h>

#include "support/fakes.h"

namespace tavo {
namespace {

using testing::FakeMessageHost;

// Builds one block row from four marks and three override flags; passing {} for either array
// leaves all of its flags false.
AdvancedBlockRow row(std::array<bool, 4> marks, std::array<bool, 3> overrides)
{
    return AdvancedBlockRow{marks, overrides};
}

TEST(AdvancedWarnings, DecisionTable)
{
    // Row sets for the table: none has no flag set, r_mark sets only the fourth mark, pv_only sets
    // only the second override, and w_and_ph sets the first and third overrides on separate rows.
    const auto none = std::vector<AdvancedBlockRow>{row({}, {}), row({}, {})};
    const auto r_mark = std::vector<AdvancedBlockRow>{row({}, {}), row({false, false, false, true}, {})};
    const auto pv_only = std::vector<AdvancedBlockRow>{row({}, {false, true, false})};
    const auto w_and_ph = std::vector<AdvancedBlockRow>{row({}, {true, false, false}),
                                                       row({}, {false, false, true})};
    // Each case feeds a reason and rows to the check and queues the answers the fake host returns,
    // then compares the outcome and which warning text, if any, appeared.
    struct Case {
        const char* name;
        int reason;
        std::vector<AdvancedBlockRow> rows;
        std::vector<MessageAnswer> answers;
        AdvancedCheckOutcome outcome;
        int warning;  // 0: none shown
    } cases[] = {
        {"nothing advanced never warns", 1, none, {}, AdvancedCheckOutcome::go_ahead, 0},
        {"nothing advanced, all kinds", 28, none, {}, AdvancedCheckOutcome::go_ahead, 0},
        {"global change, No", 1, r_mark, {MessageAnswer::no}, AdvancedCheckOutcome::refused, 1},
        {"global change, Yes", 1, r_mark, {MessageAnswer::yes}, AdvancedCheckOutcome::go_ahead, 1},
        {"block count with any override", 2, pv_only, {MessageAnswer::ok},
         AdvancedCheckOutcome::go_ahead, 2},
        {"weights and fill (12) with a pv override, Cancel", 12, pv_only,
         {MessageAnswer::cancel}, AdvancedCheckOutcome::cancelled, 4},
        {"weights only (4) with a pv override", 4, pv_only, {}, AdvancedCheckOutcome::go_ahead, 0},
        {"geometry with w and ph: first hit only", 3, w_and_ph, {MessageAnswer::ok},
         AdvancedCheckOutcome::go_ahead, 3},
        {"horizontal (16) with w and ph", 16, w_and_ph, {MessageAnswer::ok},
         AdvancedCheckOutcome::go_ahead, 5},
        {"constraint marks alone do not count for kinds", 28, r_mark, {},
         AdvancedCheckOutcome::go_ahead, 0},
    };
    // Reason 28 combines the kinds 4, 8 and 16, so its cases test several kinds at once; the
    // r_mark cases show the fourth mark triggers a warning for reason 1 but not for 28.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMessageHost messages;
        messages.answers.assign(c.answers.begin(), c.answers.end());
        EXPECT_EQ(check_advanced_properties_change(c.reason, c.rows, messages), c.outcome);
        // Cases that expect no warning also require that nothing at all was shown.
        if (c.warning == 0) {
            EXPECT_TRUE(messages.shown.empty());
            continue;
        }
        // Exactly one message is expected even where several kinds or rows match, as the reason 3
        // case shows.
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, advanced_warning_text(c.warning));
        EXPECT_EQ(messages.shown[0].title, "TAVO");
        // Only warning 1 asks Yes/No, so No gives refused; the others ask OK/Cancel, so Cancel
        // gives cancelled.
        EXPECT_EQ(messages.shown[0].buttons,
                  c.warning == 1 ? MessageButtons::yes_no : MessageButtons::ok_cancel);
    }
}

TEST(AdvancedWarnings, TextsAndReasons)
{
    // The texts separate lines with a bare \r rather than \n.
    EXPECT_EQ(advanced_warning_text(1),
              "You have advanced properties in this file.\rChanging this value is a global "
              "change,\rand will reset the advanced properties to null.\rDo you still want to "
              "change this value?");
    EXPECT_EQ(advanced_warning_text(4),
              "You have advanced properties in this file,\rand you have changed values which may "
              "alter the vertical pressure properties.\rIf you click OK to continue, you are "
              "advised to check the advanced properties,\ror click cancel to reset changed "
              "values.");
    // Reason 1 maps to 2, while 0, 3 and 20 come back unchanged.
    EXPECT_EQ(advanced_check_reason(0), 0);
    EXPECT_EQ(advanced_check_reason(1), 2);
    EXPECT_EQ(advanced_check_reason(3), 3);
    EXPECT_EQ(advanced_check_reason(20), 20);
}

}  // namespace
}  // namespace tavo
