// The Properties commands in the real window: the dialog each command opens on the working copy.
#include "app/properties_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "editor/editor_fixture.h"
#include "editor/properties_form.h"
#include "support/test_files.h"
#include "tests/app/real_window.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

// Regression: a project the window's analysis refuses for a glue or change record on a ring its
// span lacks left the dialog without a model, so it listed every fixed-block, glue and change
// record as left out and OK dropped the valid ones. The dialog builds the editor's own model
// then and writes what it writes when opened on the project alone: the stale records listed,
// the valid ones kept.
TEST(PropertiesCommands, ARefusedModelCostsTheDialogNoValidBlockRecord)
{
    const fs::path fixture = fs::path(TAVO_FIXTURES_DIR) / "roundtrip" / "records_on_lost_ring.tvx";
    testing::OpenedDialog alone(testing::file_text(fixture));
    ASSERT_TRUE(alone.filled);
    const std::vector<std::string> expected_left_out = alone.form->unmatched_records;
    ASSERT_EQ(expected_left_out.size(), 2u);
    alone.form->Save_and_exit_button_Click();
    ASSERT_TRUE(alone.form->last_write_failure.empty()) << alone.form->last_write_failure;
    const std::string expected = alone.working_text();

    testing::RealWindow w;
    const std::string project = w.scratch.folder("projects") + "bridge.tvx";
    fs::copy_file(fixture, project);
    w.open(project);
    ASSERT_TRUE(w.frm->session().model_invalid);
    std::vector<std::string> left_out;
    int shown = 0;
    w.on_properties = [&](Properties_form& f) {
        ++shown;
        left_out = f.unmatched_records;
        f.Save_and_exit_button_Click();
        EXPECT_TRUE(f.last_write_failure.empty()) << f.last_write_failure;
    };
    w.frm->properties_launch(PropertiesLauncher::block_properties);
    ASSERT_EQ(shown, 1);
    EXPECT_EQ(left_out, expected_left_out);
    EXPECT_EQ(w.working_copy(), expected);
    // OK's project is one the window's analysis takes.
    EXPECT_FALSE(w.frm->session().model_invalid);
}

// Regression: a project whose block model cannot be built (an abutment 0 high) left the dialog
// with empty block grids even when built on its own, and OK after the user mended the abutment
// dropped every glue and change record. They are held and written back; the window's model then
// builds.
TEST(PropertiesCommands, AModelThatCannotBeBuiltCostsTheDialogNoBlockRecord)
{
    const fs::path fixture =
        fs::path(TAVO_FIXTURES_DIR) / "roundtrip" / "records_beside_zero_high_abutment.tvx";
    const std::string original = testing::file_text(fixture);
    testing::RealWindow w;
    const std::string project = w.scratch.folder("projects") + "bridge.tvx";
    fs::copy_file(fixture, project);
    w.open(project);
    ASSERT_TRUE(w.frm->session().model_invalid);
    int shown = 0;
    w.on_properties = [&](Properties_form& f) {
        ++shown;
        EXPECT_EQ(f.unmatched_records.size(), 4u);
        f.Pier_height[2]->setValue(600);
        f.Save_and_exit_button_Click();
        EXPECT_TRUE(f.last_write_failure.empty()) << f.last_write_failure;
    };
    w.frm->properties_launch(PropertiesLauncher::geometry);
    ASSERT_EQ(shown, 1);
    const std::string records = "GLUE_BLOCK_DETAILS\r\n1,1,15,1,0,0\r\n2,1,1,1,0,0\r\n"
                                "END_OF_GLUE_BLOCK_DETAILS\r\nCHANGES_IN_ADV_CHARS\r\n"
                                "1,1,30,12.5,n,n\r\n2,1,2,n,4.5,n\r\nEND_CHANGES_IN_ADV_CHARS\r\n";
    ASSERT_NE(original.find(records), std::string::npos);
    EXPECT_NE(w.working_copy().find(records), std::string::npos) << w.working_copy();
    EXPECT_FALSE(w.frm->session().model_invalid);
}

}  // namespace
}  // namespace tavo
