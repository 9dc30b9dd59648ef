// The new-bridge wizard's steps, captions and enabled pages.
#include "editor/rules/wizard_steps.h"

#include <gtest/gtest.h>

namespace tavo {
namespace {

std::vector<bool> only(int page, int count)
{
    std::vector<bool> pages(static_cast<std::size_t>(count), false);
    pages[static_cast<std::size_t>(page)] = true;
    return pages;
}

TEST(Wizard, WalksEverySetInOrderAndBackRetracesIt)
{
    // Geometry "Global", "Span 1"; materials "Masonry", "Backfill"; one load case.
    WizardState w = start_wizard(2, 2, 1);
    EXPECT_EQ(w.caption(), "New bridge wizard - Step 1 - Geometry");
    EXPECT_FALSE(w.back_enabled);
    const std::vector<std::string> forward = {
        "New bridge wizard - Step 2 - Geometry", "New bridge wizard - Step 3 - Materials",
        "New bridge wizard - Step 4 - Materials", "New bridge wizard - Step 5 - Loading Cases"};
    for (const std::string& caption : forward) {
        wizard_next(w);
        EXPECT_EQ(w.caption(), caption);
    }
    EXPECT_FALSE(w.next_enabled);  // a single load case: nothing further
    EXPECT_TRUE(w.back_enabled);

    for (auto it = forward.rbegin() + 1; it != forward.rend(); ++it) {
        ASSERT_TRUE(wizard_back(w, true));
        EXPECT_EQ(w.caption(), *it);
        EXPECT_TRUE(w.next_enabled);
    }
    // Back from the first materials page lands on the last geometry page, the only one enabled.
    EXPECT_EQ(w.current[0], 1);
    EXPECT_EQ(w.enabled[0], only(1, 2));
    ASSERT_TRUE(wizard_back(w, true));
    EXPECT_EQ(w.caption(), "New bridge wizard - Step 1 - Geometry");
    EXPECT_FALSE(w.back_enabled);
    EXPECT_EQ(w.enabled[0], only(0, 2));
}

TEST(Wizard, LoadCasePagesDisableNextOnTheLastAndBackNeedsCompleteVehicles)
{
    WizardState w = start_wizard(1, 1, 3);
    wizard_next(w);  // materials
    wizard_next(w);  // load case 1
    EXPECT_TRUE(w.next_enabled);
    EXPECT_FALSE(wizard_back(w, false));  // vehicle data missing: stays
    EXPECT_EQ(w.visible, WizardTabSet::loading_cases);
    EXPECT_EQ(w.step, 3);
    wizard_next(w);
    wizard_next(w);
    EXPECT_EQ(w.enabled[2], only(2, 3));
    EXPECT_FALSE(w.next_enabled);
    ASSERT_TRUE(wizard_back(w, false));  // only the first page's rows are checked
    EXPECT_TRUE(w.next_enabled);
    EXPECT_EQ(w.enabled[2], only(1, 3));
}

TEST(Wizard, StepsOfTwoDigitsReadAndWritten)
{
    WizardState w = start_wizard(1, 1, 20);
    for (int i = 0; i < 9; ++i) wizard_next(w);
    EXPECT_EQ(w.caption(), "New bridge wizard - Step 10 - Loading Cases");
    EXPECT_EQ(wizard_step_of_caption(w.caption()), 10);
    wizard_next(w);
    EXPECT_EQ(wizard_step_of_caption(w.caption()), 11);
    EXPECT_EQ(wizard_step_of_caption("New bridge wizard - Step 1 - Geometry"), 1);
    EXPECT_EQ(wizard_step_of_caption("Properties"), 0);
}

TEST(Wizard, RebuiltGeometryKeepsOnlyTheFirstPageEnabled)
{
    WizardState w = start_wizard(4, 2, 1);
    wizard_next(w);
    wizard_geometry_pages_rebuilt(w, 6);
    EXPECT_EQ(w.enabled[0], only(0, 6));
    EXPECT_EQ(w.current[0], 0);
}

}  // namespace
}  // namespace tavo
