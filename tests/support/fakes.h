// Fakes of the host services for headless tests.
#pragma once

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/host.h"

namespace tavo::testing {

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
    std::deque<MessageAnswer> answers;

    MessageAnswer show_message(const std::string& text, MessageIcon icon, MessageButtons buttons,
                               const std::string& title) override
    {
        shown.push_back({text, icon, buttons, title});
        if (!answers.empty()) {
            MessageAnswer a = answers.front();
            answers.pop_front();
            return a;
        }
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
    std::string last() const { return texts.empty() ? std::string() : texts.back(); }
};

class FakeViewMenuHost final : public ViewMenuHost {
public:
    std::map<ViewMenuItem, bool> checked;
    bool is_checked(ViewMenuItem item) const override
    {
        auto it = checked.find(item);
        return it != checked.end() && it->second;
    }
};

class FakeFolderHost final : public FolderHost {
public:
    std::string temp = "/tmp/";
    std::optional<std::string> special = std::string("/home/user/.local/share/Tavo/");
    std::optional<std::string> fallback = std::string("/home/user/.tavo/");
    std::string temp_folder() const override { return temp; }
    std::optional<std::string> special_folder(std::int32_t) const override { return special; }
    std::optional<std::string> user_fallback_folder() const override { return fallback; }
};

class FakeMainWindowHost final : public MainWindowHost {
public:
    int visprops2_calls = 0;
    void VisProps2() override { ++visprops2_calls; }
};

}  // namespace tavo::testing
