// Qt forms of the host services: message boxes, the status bar's simple text, the View menu's
// check marks, the operating system's folders and the letting-through of pending events.
#pragma once

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <map>
#include <string>
#include <vector>

#include "platform/host.h"

namespace tavo {

// Passes message boxes on to `target`. While held, a box with only an OK button waits (its
// answer is OK) and is shown, in order, when the hold ends; a box that asks something is shown
// at once.
class HoldingMessageHost final : public MessageHost {
public:
    explicit HoldingMessageHost(MessageHost* target) : target_(target) {}
    MessageAnswer show_message(const std::string& text, MessageIcon icon, MessageButtons buttons,
                               const std::string& title) override
    {
        if (held_ && buttons == MessageButtons::ok) {
            waiting_.push_back({text, icon, title});
            return MessageAnswer::ok;
        }
        return target_->show_message(text, icon, buttons, title);
    }
    void hold(bool on)
    {
        held_ = on;
        if (on) return;
        const std::vector<Waiting> waiting = std::move(waiting_);
        waiting_.clear();
        for (const Waiting& w : waiting) {
            target_->show_message(w.text, w.icon, MessageButtons::ok, w.title);
        }
    }

private:
    struct Waiting {
        std::string text;
        MessageIcon icon;
        std::string title;
    };
    MessageHost* target_;
    bool held_ = false;
    std::vector<Waiting> waiting_;
};

// A text of the program (UTF-8) as a window shows it: bytes that are no text (a NUL, another
// control character, a byte outside well-formed UTF-8) read "\x00", "\x1F", "\xFF", so a
// damaged value quoted in a message is shown whole, not cut at its first NUL.
QString readable_text(const std::string& text);

// Modal QMessageBox with the title, text, icon and buttons as given, over `parent`. Texts are
// shown through readable_text. The box's
// close button counts as Cancel where there is one, else as the only or last button.
class QtMessageHost final : public MessageHost {
public:
    explicit QtMessageHost(QWidget* parent = nullptr) : parent_(parent) {}
    MessageAnswer show_message(const std::string& text, MessageIcon icon, MessageButtons buttons,
                               const std::string& title) override;

private:
    QPointer<QWidget> parent_;
};

// The status bar's simple text, shown in a permanent label.
class QtStatusHost final : public StatusHost {
public:
    explicit QtStatusHost(QLabel* label = nullptr) : label_(label) {}
    void bind(QLabel* label) { label_ = label; }
    void set_status_text(const std::string& text) override;
    std::string status_text() const;

private:
    QPointer<QLabel> label_;
};

// The check marks of the View menu's display items.
class QtViewMenuHost final : public ViewMenuHost {
public:
    void bind(ViewMenuItem item, QAction* action);
    bool is_checked(ViewMenuItem item) const override;

private:
    std::map<ViewMenuItem, QPointer<QAction>> actions_;
};

// QDir::tempPath, the per-user application-data location (made when missing) and a folder
// under the home folder as fallback; every folder ends with "/".
class QtFolderHost final : public FolderHost {
public:
    std::string temp_folder() const override;
    std::optional<std::string> special_folder(std::int32_t id) const override;
    std::optional<std::string> user_fallback_folder() const override;
};

// Lets pending window events run, at most once per kEventPumpInterval: long loops call it far
// more often than a window needs to stay responsive.
inline constexpr qint64 kEventPumpIntervalMs = 30;

class QtEventPump final : public EventPump {
public:
    QtEventPump() { last_.start(); }
    void do_events() override;

private:
    QElapsedTimer last_;
};

}  // namespace tavo
