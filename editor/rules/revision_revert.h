// Reverting a project to one of its archived revisions, as the revisions page runs it: the
// question to save first, the dialog closed, the save, the restore of the working copy, the
// rebuild and the caption. The main window's parts come through RevertSteps, so the sequence
// runs over fakes.
#pragma once

#include <cstdint>
#include <string>

#include "project/revision_archive.h"

namespace tavo {

class RevertSteps {
public:
    virtual ~RevertSteps() = default;
    virtual std::int16_t dirty_flag() const = 0;
    virtual void set_dirty_flag(std::int16_t value) = 0;
    // The save question, asked only (a Yes saves later): 1 Cancel, 2 Yes, 3 No.
    virtual std::int16_t prompt_to_save_later() = 0;
    // The Properties dialog closed without writing anything.
    virtual void close_dialog() = 0;
    // Save: true once the project file and its archive hold the working copy.
    virtual bool save() = 0;
    virtual RestoreOutcome restore(const std::string& stamp) = 0;
    // The restored revision's per-span geometry files recreated beside the working copy.
    virtual void unpack_span_files() = 0;
    // Drawing cleared, menus in the model-loaded state, the model rebuilt from the working copy.
    virtual void rebuild_model() = 0;
    virtual void set_caption(const std::string& caption) = 0;
    virtual void show_failure(const std::string& text) = 0;
};

enum class RevertOutcome { reverted, cancelled, save_failed, restore_failed };

// `caption` is the main window's caption for the saved project; the reverted one adds
// " [Rev." & number & "]". Nothing is restored unless a save asked for has succeeded and the
// whole revision was found; after a restore the project is marked changed, since the working
// copy then differs from the saved file.
RevertOutcome revert_to_revision(RevertSteps& steps, const std::string& stamp, int number,
                                 const std::string& caption);

}  // namespace tavo
