// The Properties commands in the real window: the dialog each command opens on the working copy.
#include "app/properties_commands.h"

#include <gtest/gtest.h>

#include <QAction>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/main_frm.h"
#include "app/real_analysis_driver.h"
#include "editor/editor_fixture.h"
#include "editor/properties_form.h"
#include "support/fakes.h"
#include "support/test_files.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

// The window with the real driver of the build, so its model is read and built as a user's.
struct Window {
    testing::ScratchFolder scratch;
    testing::FakeMessageHost messages;
    testing::FakeFolderHost folders;
    NullEventPump events;
    std::unique_ptr<MainFrm> frm;
    std::unique_ptr<RealAnalysisDriver> driver;
    std::function<void(Properties_form&)> on_properties;  // the Properties dialog, shown

    Window()
    {
        MainFrmSeams seams;
        seams.messages = &messages;
        seams.folders = &folders;
        seams.events = &events;
        seams.end_program = [] {};
        seams.choose_project_file = [](const std::string&) { return std::nullopt; };
        seams.show_properties_modal = [this](Properties_form& form) {
            if (on_properties) on_properties(form);
        };
        frm = std::make_unique<MainFrm>(seams);
        RunFolders& run = frm->session().run_folders;
        run.settings_folder = scratch.folder("settings");
        run.working_folder = scratch.folder("temp/tvx42");
        run.working_stem = "temp";
        run.start_up_directory = fs::current_path().string();
        driver = std::make_unique<RealAnalysisDriver>(frm->driver_targets(),
                                                      std::string(TAVO_BINARY_DIR) + "/bin/");
        frm->set_analysis_driver(driver.get());
        frm->Form_Load();
        frm->show();
    }
    ~Window()
    {
        frm->Timer1().stop();
        frm->set_analysis_driver(nullptr);
        driver.reset();
    }

    void open(std::string path)
    {
        std::int16_t have_path = 1;
        frm->open_project_file(have_path, path);
    }
    std::string working_copy() const
    {
        const ModelFileLocation& model = frm->session().model_file_location;
        return testing::file_text(model.model_file_folder + model.model_file_stem + ".tvx");
    }
};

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

    Window w;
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

}  // namespace
}  // namespace tavo
