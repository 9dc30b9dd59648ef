// What the Properties dialog reaches outside itself: the working copy, the block model built
// from the saved project, the editor's tables, message boxes and the main window.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/guide_sections.h"
#include "platform/host.h"
#include "project/editor_tables.h"

namespace tavo {

struct AnalysisSession;

// The main window as the dialog's OK and Cancel and the reader use it.
class PropertiesHost {
public:
    virtual ~PropertiesHost() = default;
    virtual void set_dirty_flag(std::int16_t value) = 0;
    // Clears the drawing and the status bar text.
    virtual void clear_picture_and_status() = 0;
    virtual void VisProps() = 0;   // model loaded
    virtual void VisProps2() = 0;  // no model
    // Rebuilds the model from the working copy (1: from the editor's OK).
    virtual void initialise_parameters(std::int16_t copy_flag) = 0;
    // Upper limit of the main window's load-case selector.
    virtual void set_load_case_maximum(std::int16_t maximum) = 0;

    // What a revert to an archived revision uses; a host without a project file keeps these.
    virtual std::int16_t dirty_flag() const { return 0; }
    // The save question, asked only: 1 Cancel, 2 Yes (the caller saves later), 3 No.
    virtual std::int16_t prompt_to_save_later() { return 1; }
    // Save: true once the project file holds the working copy.
    virtual bool save_project() { return false; }
    virtual void set_caption(const std::string&) {}
};

// A host that does nothing: the test tool and the headless tests use it.
class NullPropertiesHost final : public PropertiesHost {
public:
    void set_dirty_flag(std::int16_t value) override { dirty = value; }
    void clear_picture_and_status() override {}
    void VisProps() override { ++model_loaded_states; }
    void VisProps2() override { ++no_model_states; }
    void initialise_parameters(std::int16_t) override { ++rebuilds; }
    void set_load_case_maximum(std::int16_t maximum) override { load_case_maximum = maximum; }
    std::int16_t dirty = 0;
    int rebuilds = 0;
    int model_loaded_states = 0;  // menu states set, as counts
    int no_model_states = 0;
    std::int16_t load_case_maximum = 0;
};

struct PropertiesContext {
    std::string model_file_folder;  // ends with "/"
    std::string model_file_stem;    // the working copy is folder & stem & ".tvx"
    // The saved project's folder & name, as the user knows it: refusals name its files in place
    // of the working copy's. Empty: the working copy's names.
    std::string user_file_base;
    // The block model of the saved project (block grids); null gives empty grids.
    const AnalysisSession* model = nullptr;
    EditorTables* tables = nullptr;     // required
    MessageHost* messages = nullptr;    // null: no message boxes
    PropertiesHost* host = nullptr;     // null: nothing outside the dialog changes
    // Opens a section of the user's guide (F1 in the dialog and its sub-dialogs); empty: F1
    // does nothing.
    std::function<void(const GuideSection&)> open_guide;
};

}  // namespace tavo
