// Host services the core reaches the window and the operating system through. The main
// window implements them with Qt; tests use the fakes in tests/support.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tavo {

enum class MessageIcon { none, critical, question, exclamation, information };
enum class MessageButtons { ok, ok_cancel, abort_retry_ignore, yes_no_cancel, yes_no, retry_cancel };
// Answers numbered as the message box returns them.
enum class MessageAnswer { ok = 1, cancel = 2, abort = 3, retry = 4, ignore = 5, yes = 6, no = 7 };

// Modal message boxes: the title, text, icon and buttons are shown as given.
class MessageHost {
public:
    virtual ~MessageHost() = default;
    virtual MessageAnswer show_message(const std::string& text, MessageIcon icon,
                                       MessageButtons buttons, const std::string& title) = 0;
};

// The main window's status bar (simple text).
class StatusHost {
public:
    virtual ~StatusHost() = default;
    virtual void set_status_text(const std::string& text) = 0;
};

// The View menu items whose check marks become the display flags.
enum class ViewMenuItem {
    Revealringsep, Revealcent, shextforce, shliveloads, shcontacts, shconstraints, shthrust, sh_hinges
};

class ViewMenuHost {
public:
    virtual ~ViewMenuHost() = default;
    virtual bool is_checked(ViewMenuItem item) const = 0;
};

// Folders of the operating system. Every folder returned ends with "/".
class FolderHost {
public:
    virtual ~FolderHost() = default;
    // The temporary folder; empty when it cannot be had.
    virtual std::string temp_folder() const = 0;
    // The special folder with the given identifier (26: per-user application data), created
    // when missing; nothing when it cannot be had or made.
    virtual std::optional<std::string> special_folder(std::int32_t id) const = 0;
    // A writable per-user folder to fall back on (under the home folder); nothing when none.
    virtual std::optional<std::string> user_fallback_folder() const = 0;
};

// Lets pending window events run during long loops (a no-op headless).
class EventPump {
public:
    virtual ~EventPump() = default;
    virtual void do_events() = 0;
};

class NullEventPump final : public EventPump {
public:
    void do_events() override {}
};

// The main window operations the core calls back (menu states after errors).
class MainWindowHost {
public:
    virtual ~MainWindowHost() = default;
    // Menus and toolbar into the no-model state.
    virtual void VisProps2() = 0;
};

// The main window's side of a background engine solve: the busy pointers and the timer that
// polls the engine library.
class EngineTimerHost {
public:
    virtual ~EngineTimerHost() = default;
    // Mouse pointer of the window and of its drawing area (11 hourglass, 0 default).
    virtual void set_mouse_pointers(std::int16_t pointer) = 0;
    // Polling interval of the engine timer, ms; a positive interval starts the polling, which
    // the window stops itself once a case has finished.
    virtual void set_poll_interval(std::int32_t milliseconds) = 0;
};

// The "Abort analysis" wait window (ProgressFrm) that the engine transfer shows while it waits
// for a running solve to stop. Its progress bar runs 0..100. Every call does nothing by default,
// for hosts without such a window.
class ProgressWindowHost {
public:
    virtual ~ProgressWindowHost() = default;
    // Shows the window without waiting for it to close.
    virtual void show_progress_window() {}
    // The progress bar's value, 0..100.
    virtual void set_progress_value(std::int16_t /*value*/) {}
    virtual void hide_progress_window() {}
};

// The main window's orderly exit when the engine library cannot be called.
class EngineExitHost {
public:
    virtual ~EngineExitHost() = default;
    // True while the project has unsaved changes.
    virtual bool project_dirty() const = 0;
    // Asks whether to save the project: 2 yes (saved first), 3 no, 1 cancel.
    virtual std::int16_t prompt_to_save() = 0;
    // Makes folder the current directory; failures are ignored.
    virtual void change_directory(const std::string& folder) = 0;
    // Lists the working folder for deletion at the next start; failures are ignored.
    virtual void note_down_temp_dir() = 0;
    // Ends the program. May return (the window closes once control is back in its event
    // loop); the caller then returns without further engine calls.
    virtual void end_program() = 0;
};

// The operating system's opening of documents and addresses with their associated programs.
// Results follow the shell's convention: a value of 32 or less is a failure.
class ShellHost {
public:
    virtual ~ShellHost() = default;
    // Opens folder & file (the folder ends with "/") with the program associated with it.
    virtual std::int32_t open_file_with_shell(const std::string& folder,
                                              const std::string& file) = 0;
    // Opens a web address in the browser.
    virtual std::int32_t open_address(const std::string& address) = 0;
};

// Shell results used by the hosts: success, a file that does not exist, no associated program.
inline constexpr std::int32_t kShellOpened = 33;
inline constexpr std::int32_t kShellFileNotFound = 2;
inline constexpr std::int32_t kShellNoAssociation = 31;

}  // namespace tavo
