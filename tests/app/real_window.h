// The main window with the real analysis driver of the build: a project is read, built and
// analysed as a user's would be. Modal dialogs are answered through the members below.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/main_frm.h"
#include "app/real_analysis_driver.h"
#include "editor/properties_form.h"
#include "support/fakes.h"
#include "tests/support/test_files.h"

namespace tavo::testing {

struct RealWindow {
    ScratchFolder scratch;
    FakeMessageHost messages;
    FakeFolderHost folders;
    NullEventPump events;
    std::unique_ptr<MainFrm> frm;
    std::unique_ptr<RealAnalysisDriver> driver;
    // Lines of the iteration history each time it was shown modally; it is closed with OK.
    std::vector<std::vector<std::string>> history_reports;
    std::function<void(Properties_form&)> on_properties;  // the Properties dialog, shown

    // program_folder: where the engine library and the external solvers are found.
    explicit RealWindow(const std::string& program_folder = std::string(TAVO_BINARY_DIR) + "/bin/")
    {
        MainFrmSeams seams;
        seams.messages = &messages;
        seams.folders = &folders;
        seams.events = &events;
        seams.end_program = [] {};
        seams.choose_project_file = [](const std::string&) { return std::nullopt; };
        seams.show_history_modal = [this](IterationFrm& history) {
            history_reports.push_back(history.lines());
            history.OKButton_Click();
        };
        seams.show_properties_modal = [this](Properties_form& form) {
            if (on_properties) on_properties(form);
        };
        frm = std::make_unique<MainFrm>(seams);
        RunFolders& run = frm->session().run_folders;
        run.settings_folder = scratch.folder("settings");
        run.working_folder = scratch.folder("temp/tvx42");
        run.working_stem = "temp";
        run.start_up_directory = std::filesystem::current_path().string();
        driver = std::make_unique<RealAnalysisDriver>(frm->driver_targets(), program_folder);
        frm->set_analysis_driver(driver.get());
        frm->Form_Load();
        frm->show();
    }
    ~RealWindow()
    {
        // The driver goes first: its library joins a solve still running.
        frm->Timer1().stop();
        frm->set_analysis_driver(nullptr);
        driver.reset();
    }
    RealWindow(const RealWindow&) = delete;
    RealWindow& operator=(const RealWindow&) = delete;

    void open(std::string path)
    {
        std::int16_t have_path = 1;
        frm->open_project_file(have_path, path);
    }
    void open_example(const std::string& name)
    {
        open((std::filesystem::path(TAVO_FIXTURES_DIR) / ".." / ".." / "examples" / name)
                 .lexically_normal()
                 .string());
    }
    void open_fixture(const std::string& relative)
    {
        open((std::filesystem::path(TAVO_FIXTURES_DIR) / relative).lexically_normal().string());
    }
    // The window's working copy of the project, as written.
    std::string working_copy() const
    {
        const ModelFileLocation& model = frm->session().model_file_location;
        return file_text(model.model_file_folder + model.model_file_stem + ".tvx");
    }
};

}  // namespace tavo::testing
