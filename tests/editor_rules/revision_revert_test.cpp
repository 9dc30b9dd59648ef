// The revert sequence over a recording fake of the main window.
#include "editor/rules/revision_revert.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavo {
namespace {

// Records the revert steps in place of the main window. Each call appends its name and a space to
// log, and the public fields script what dirty_flag, prompt, save and restore return.
class FakeSteps final : public RevertSteps {
public:
    std::int16_t dirty = 0;
    // The rows use 2 for Yes (save first), 3 for No and 1 for Cancel.
    std::int16_t answer = 2;
    bool save_ok = true;
    RestoreOutcome restore_outcome = RestoreOutcome::restored;
    std::string log;  // the steps in order
    std::string caption;
    std::vector<std::string> failures;

    std::int16_t dirty_flag() const override { return dirty; }
    void set_dirty_flag(std::int16_t value) override
    {
        dirty = value;
        log += "dirty" + std::to_string(value) + " ";
    }
    std::int16_t prompt_to_save_later() override
    {
        log += "prompt ";
        return answer;
    }
    void close_dialog() override { log += "close "; }
    bool save() override
    {
        log += "save ";
        return save_ok;
    }
    RestoreOutcome restore(const std::string& stamp) override
    {
        log += "restore(" + stamp + ") ";
        return restore_outcome;
    }
    void unpack_span_files() override { log += "unpack "; }
    void rebuild_model() override { log += "rebuild "; }
    void set_caption(const std::string& text) override
    {
        caption = text;
        log += "caption ";
    }
    void show_failure(const std::string& text) override
    {
        failures.push_back(text);
        log += "failure ";
    }
};

// A successful revert always ends with restore, unpack, rebuild, caption and then the dirty flag
// set to 1, in that order. A flag of 0 skips the prompt. Cancel stops after the prompt without
// closing the dialog. A failed save stops before the restore. A failed restore shows one failure
// and touches neither the caption nor the flag.
TEST(RevisionRevert, SequenceByAnswerAndOutcome)
{
    const std::string stamp = "05/03/2024 09:07:03";
    const std::string restored = "restore(" + stamp + ") unpack rebuild caption dirty1 ";
    struct Row {
        const char* name;
        std::int16_t dirty;
        std::int16_t answer;
        bool save_ok;
        RestoreOutcome restore;
        RevertOutcome outcome;
        std::string log;
    } rows[] = {
        {"nothing unsaved asks nothing", 0, 2, true, RestoreOutcome::restored,
         RevertOutcome::reverted, "close " + restored},
        {"Yes saves before the restore", 1, 2, true, RestoreOutcome::restored,
         RevertOutcome::reverted, "prompt close save " + restored},
        {"No restores", 1, 3, true, RestoreOutcome::restored, RevertOutcome::reverted,
         "prompt close " + restored},
        {"Cancel abandons with nothing changed", 1, 1, true, RestoreOutcome::restored,
         RevertOutcome::cancelled, "prompt "},
        {"a failed save stops the revert", 1, 2, false, RestoreOutcome::restored,
         RevertOutcome::save_failed, "prompt close save "},
        {"a revision not found restores nothing", 0, 2, true, RestoreOutcome::stamp_not_found,
         RevertOutcome::restore_failed, "close restore(" + stamp + ") failure "},
        // Regression: No cleared the flag first, so the project left unsaved by a failed
        // restore was no longer marked and Exit discarded it without asking.
        {"a revision without its end restores nothing", 1, 3, true, RestoreOutcome::no_end,
         RevertOutcome::restore_failed, "prompt close restore(" + stamp + ") failure "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeSteps steps;
        steps.dirty = row.dirty;
        steps.answer = row.answer;
        steps.save_ok = row.save_ok;
        steps.restore_outcome = row.restore;
        // 3 is the revision number, which a successful revert appends to the given caption as "
        // [Rev.3]".
        EXPECT_EQ(revert_to_revision(steps, stamp, 3, "TAVO 1.5 - bridge"), row.outcome);
        EXPECT_EQ(steps.log, row.log);
        if (row.outcome == RevertOutcome::reverted) {
            EXPECT_EQ(steps.caption, "TAVO 1.5 - bridge [Rev.3]");
            EXPECT_EQ(steps.dirty, 1);  // Exit asks before discarding the reverted copy
        }
        if (row.outcome == RevertOutcome::restore_failed) {
            // A failed restore leaves the flag as it was, even after No, so unsaved work still
            // prompts on Exit.
            EXPECT_EQ(steps.dirty, row.dirty);  // the project stays as unsaved as it was
            ASSERT_EQ(steps.failures.size(), 1u);
            EXPECT_EQ(steps.failures[0], restore_failure_text(row.restore, stamp));
        }
    }
}

}  // namespace
}  // namespace tavo
