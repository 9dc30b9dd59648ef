// Fakes of the host services for headless tests.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/host.h"

namespace tavo::testing {

// What one message box was asked to show, kept in the order the boxes came.
struct ShownMessage {
    std::string text;
    MessageIcon icon;
    MessageButtons buttons;
    std::string title;
};

// Records every message box; answers from a script, else the first button's answer.
class FakeMessageHost final : public MessageHost {
public:
    std::vector<ShownMessage> shown;
    // Scripted answers, taken from the front, one per box; once they run out, the buttons decide
    // the answer.
    std::deque<MessageAnswer> answers;
    // Runs as each box is shown (to look at the window behind it).
    std::function<void()> on_show;

    // The box is recorded and on_show runs before any answer is taken, so a hook sees this box as
    // the last entry of `shown`.
    MessageAnswer show_message(const std::string& text, MessageIcon icon, MessageButtons buttons,
                               const std::string& title) override
    {
        shown.push_back({text, icon, buttons, title});
        if (on_show) on_show();
        if (!answers.empty()) {
            MessageAnswer a = answers.front();
            answers.pop_front();
            return a;
        }
        // Without a script: yes for both yes/no kinds, cancel for retry/cancel, abort for
        // abort/retry/ignore, ok for any other buttons.
        switch (buttons) {
            case MessageButtons::yes_no:
            case MessageButtons::yes_no_cancel: return MessageAnswer::yes;
            case MessageButtons::retry_cancel: return MessageAnswer::cancel;
            case MessageButtons::abort_retry_ignore: return MessageAnswer::abort;
            default: return MessageAnswer::ok;
        }
    }
};

class FakeStatusHost final : public StatusHost {
public:
    std::vector<std::string> texts;
    void set_status_text(const std::string& text) override { texts.push_back(text); }
    // Gives an empty string when no status text was ever set.
    std::string last() const { return texts.empty() ? std::string() : texts.back(); }
};

class FakeViewMenuHost final : public ViewMenuHost {
public:
    std::map<ViewMenuItem, bool> checked;
    // An item never put in `checked` reads as unchecked, as does one set to false.
    bool is_checked(ViewMenuItem item) const override
    {
        auto it = checked.find(item);
        return it != checked.end() && it->second;
    }
};

class FakeFolderHost final : public FolderHost {
public:
    // Every answer is a plain field; setting `special` or `fallback` to std::nullopt makes that
    // folder unavailable to the code under test.
    std::string temp = "/tmp/";
    std::optional<std::string> special = std::string("/home/user/.local/share/Tavo/");
    std::optional<std::string> fallback = std::string("/home/user/.tavo/");
    std::string temp_folder() const override { return temp; }
    // The folder number is ignored: every request gets the same `special` answer.
    std::optional<std::string> special_folder(std::int32_t) const override { return special; }
    std::optional<std::string> user_fallback_folder() const override { return fallback; }
};

class FakeMainWindowHost final : public MainWindowHost {
public:
    // Counts calls only; nothing else happens on VisProps2.
    int visprops2_calls = 0;
    void VisProps2() override { ++visprops2_calls; }
};

// Records the busy pointers and the polling interval the engine solve asks for.
class FakeEngineTimerHost final : public EngineTimerHost {
public:
    // Every pointer and interval asked for, in call order, repeats included.
    std::vector<std::int16_t> pointers;
    std::vector<std::int32_t> intervals;
    void set_mouse_pointers(std::int16_t pointer) override { pointers.push_back(pointer); }
    void set_poll_interval(std::int32_t milliseconds) override { intervals.push_back(milliseconds); }
};

// Records the wait window's steps in order: "show", "value <n>", "hide".
class FakeProgressWindowHost final : public ProgressWindowHost {
public:
    std::vector<std::string> steps;
    // Only the numbers given to set_progress_value, without the show and hide steps that `steps`
    // also holds.
    std::vector<std::int16_t> values;
    // Follows the last show or hide, so a test can check the window ends hidden.
    bool visible = false;

    void show_progress_window() override
    {
        steps.push_back("show");
        visible = true;
    }
    void set_progress_value(std::int16_t value) override
    {
        steps.push_back("value " + std::to_string(value));
        values.push_back(value);
    }
    void hide_progress_window() override
    {
        steps.push_back("hide");
        visible = false;
    }
};

// Records the exit path's steps in order ("prompt_to_save", "change_directory <folder>",
// "note_down_temp_dir", "end_program"); the save prompt answers save_answer.
class FakeEngineExitHost final : public EngineExitHost {
public:
    bool dirty = false;
    std::int16_t save_answer = 3;  // 2 yes, 3 no, 1 cancel
    std::vector<std::string> steps;
    bool ended = false;

    // Reports `dirty` and records nothing; prompt_to_save records its step whatever `dirty` holds.
    bool project_dirty() const override { return dirty; }
    std::int16_t prompt_to_save() override
    {
        steps.push_back("prompt_to_save");
        return save_answer;
    }
    void change_directory(const std::string& folder) override
    {
        steps.push_back("change_directory " + folder);
    }
    void note_down_temp_dir() override { steps.push_back("note_down_temp_dir"); }
    void end_program() override
    {
        // The step and the `ended` flag are both set, so a test can check either the order of
        // steps or just that the program ended.
        steps.push_back("end_program");
        ended = true;
    }
};

}  // namespace tavo::testing
