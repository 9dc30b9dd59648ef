#include "editor/rules/revision_revert.h"

namespace tavo {

namespace {

constexpr std::int16_t kAnswerCancel = 1;
constexpr std::int16_t kAnswerYes = 2;

}  // namespace

RevertOutcome revert_to_revision(RevertSteps& steps, const std::string& stamp, int number,
                                 const std::string& caption)
{
    // A No leaves the dirty flag set: a restore that fails keeps the unsaved project, still
    // marked, and one that succeeds marks the reverted copy anyway.
    bool save_first = false;
    if (steps.dirty_flag() != 0) {
        const std::int16_t answer = steps.prompt_to_save_later();
        if (answer == kAnswerCancel) return RevertOutcome::cancelled;
        save_first = answer == kAnswerYes;
    }
    steps.close_dialog();
    // The save shows its own failure; the project as it stood is then still the working copy.
    if (save_first && !steps.save()) return RevertOutcome::save_failed;
    const RestoreOutcome restored = steps.restore(stamp);
    if (restored != RestoreOutcome::restored) {
        steps.show_failure(restore_failure_text(restored, stamp));
        return RevertOutcome::restore_failed;
    }
    steps.unpack_span_files();
    steps.rebuild_model();
    steps.set_caption(caption + " [Rev." + std::to_string(number) + "]");
    steps.set_dirty_flag(1);
    return RevertOutcome::reverted;
}

}  // namespace tavo
