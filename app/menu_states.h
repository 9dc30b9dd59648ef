// The four menu and toolbar states of the main window as data: per state, which members it
// enables or disables and which it leaves alone, plus the few other things a state sets (the
// drawing's background, the load-case box, the status text, the caption). The window applies
// a row; it keeps no state of its own, so a state is whatever its row last set. The states and
// members are named in platform/window_states.h, where the analysis passes name them too.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window_states.h"

namespace tavo {

// The form's name of the member: "viewcontrol", "recentfile" (an array: see control_index),
// "Toolbar1" for every toolbar button, "hscroll1".
std::string_view control_name(MainFrmControl control);
// 1..4 for the recent-file items, the button's position on Toolbar1 (1, 2, 4, 5, 6, 13, 15, 16)
// for a toolbar button, 0 for every other member.
int control_index(MainFrmControl control);
// The toolbar button's key ("Loadfile", "Analyse", ...); empty for other members.
std::string_view toolbar_key(MainFrmControl control);
bool is_toolbar_button(MainFrmControl control);

struct ControlSetting {
    MainFrmControl control;
    bool enabled;
};

enum class PictureBackground {
    untouched,
    white,      // RGB 255, 255, 255; set only when the drawing is not white already
    workspace,  // the system's application-workspace colour, after the drawing is cleared
};

struct MenuStateRow {
    MenuState state;
    std::optional<std::string> caption;  // window caption, set first
    // The members the state sets, in the order to set them; members not listed keep their
    // state. In no_model the scroll bars come first, as the caption and they are set before
    // the load-case box.
    std::vector<ControlSetting> controls;
    bool reset_load_case_box = false;  // Text1 := "1", UpDown1 maximum := 1
    bool clear_drawing = false;        // after the members
    bool clear_status_text = false;    // after the drawing
    PictureBackground background = PictureBackground::untouched;  // last
};

// The row of a state; the same object on every call.
const MenuStateRow& menu_state_row(MenuState state);

// Whether the state enables (true) or disables (false) the member; nothing when it leaves it.
std::optional<bool> enabled_in(const MenuStateRow& row, MainFrmControl control);

// "TAVO " & major & "." & minor.
std::string main_window_caption();

}  // namespace tavo
