// The "Abort analysis" wait window and its place on the engine road.
#include "app/progress_frm.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>

#include "app/main_frm.h"
#include "app/real_analysis_driver.h"
#include "support/fakes.h"

namespace tavo {
namespace {

TEST(ProgressFrm, ShowsItsCaptionAndLabelAndStepsItsBar)
{
    ProgressFrm frm;
    EXPECT_EQ(frm.windowTitle().toStdString(), "Abort analysis");
    EXPECT_EQ(frm.Label1()->text().toStdString(), "Safely aborting last analysis - please wait...");
    EXPECT_EQ(frm.ProgressBar1()->minimum(), 0);
    EXPECT_EQ(frm.ProgressBar1()->maximum(), 100);
    EXPECT_FALSE(frm.ProgressBar1()->isTextVisible());  // it cycles: no percentage to show

    ProgressWindowHost& host = frm;
    host.show_progress_window();
    EXPECT_TRUE(frm.isVisible());
    EXPECT_FALSE(frm.isModal());
    host.set_progress_value(37);
    EXPECT_EQ(frm.ProgressBar1()->value(), 37);
    host.hide_progress_window();
    EXPECT_FALSE(frm.isVisible());
}

// Regression: the window had no wait window to hand the engine road, so the wait for an
// aborted solve was silent.
TEST(ProgressFrm, TheMainWindowHandsItToTheEngineRoad)
{
    testing::FakeMessageHost messages;
    testing::FakeFolderHost folders;
    NullEventPump events;
    MainFrmSeams seams;
    seams.messages = &messages;
    seams.folders = &folders;
    seams.events = &events;
    seams.end_program = [] {};
    MainFrm frm(seams);
    EXPECT_EQ(frm.driver_targets().progress, static_cast<ProgressWindowHost*>(&frm.progress_frm()));
}

}  // namespace
}  // namespace tavo
