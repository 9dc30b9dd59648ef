// What the user does to the main window's drawing: pan with the scroll bars, the zoom tool,
// Zoom all, the pointer read-out, copying the drawing with the right button, the fitting
// redraw on resize, the "Magnify displacements" window, the View menu's display toggles and the
// load-case box with its spinner. None of it draws: each handler sets the view state and asks
// the central procedure for a redraw in the mode the window's menus call for.
#pragma once

#include <QCursor>
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/magnify_frm.h"
#include "app/menu_states.h"
#include "app/view_rules.h"
#include "platform/host.h"

class QAction;
class QLabel;

namespace tavo {

class MainFrm;

inline constexpr const char* kCopiedToClipboardStatus =
    "Current screen display copied to clipboard";
inline constexpr const char* kMagnifyCursorFile = "magnify.cur";
inline constexpr const char* kSelectCursorFile = "select.cur";

// The cursor picture of the custom pointer.
enum class ToolCursor { magnify, select };

// The cursor file from `program_folder` when it loads as a picture, else a standard cursor
// (a pointing hand for the zoom tool, a copy arrow for the clipboard feedback).
QCursor load_tool_cursor(const std::string& program_folder, ToolCursor cursor);

struct ViewCommandHooks {
    // The central procedure in a mode (in/out).
    std::function<void(std::int16_t&)> run_analysis_step;
    // Folder of the cursor files, ending in "/"; empty: standard cursors only.
    std::string program_folder;
    // Shows the magnification window modally and returns once it is hidden; exec when empty.
    std::function<void(MagnifyFrm&)> show_magnify_modal;
};

class ViewCommands final : public QObject {
    Q_OBJECT

public:
    // Connects the window's View items, zoom buttons, scroll bars, drawing, load-case box and
    // spinner, puts the read-out at the toolbar's right end and sets the minimum size.
    ViewCommands(MainFrm& window, ViewCommandHooks hooks);
    ~ViewCommands() override;

    // Pan.
    void hscroll1_Change();
    void vscroll1_Change();
    // Zoom tool and Zoom all.
    void zoom_in_Click();
    void Zoom_out_Click();
    void zoom_all_Click();
    // Mouse over the drawing: button 1 left, 2 right; x, y in mm.
    void Picture1_MouseDown(std::int16_t button, std::int16_t shift, double x, double y);
    void Picture1_MouseUp(std::int16_t button, std::int16_t shift, double x, double y);
    void Picture1_MouseMove(std::int16_t button, std::int16_t shift, double x, double y);
    // Minimum size, then the fitting redraw.
    void Form_Resize();
    // The magnification window, modally.
    void viewcontrol_Click();
    void Slider1_Change();
    void Command1_Click();
    void Command2_Click();
    // A display item chosen (Qt has flipped its check mark already).
    void toggle_Click();
    // The load-case box's text and the spinner's value changed.
    void Text1_Change();
    void UpDown1_Change();

    // The spinner's range set after a model is read: 1 to `maximum` (at least 1), the box
    // showing the case shown. No redraw.
    void set_load_case_maximum(std::int16_t maximum);
    // The box reset by a menu state: "1", maximum 1, case 1 shown. No redraw.
    void reset_load_case_box();
    // The drawing's pointer value, kept in the view state, and its cursor.
    void set_picture_pointer(std::int16_t pointer, const QCursor& custom = QCursor());

    // The read-out label at the toolbar's right end.
    QLabel* Label1() const { return Label1_; }
    // The magnification window while loaded, else null.
    MagnifyFrm* magnify_frm() const;

private:
    bool enabled(MainFrmControl control) const;
    void process_events();
    void run(std::int16_t mode);
    void redraw_keeping_view();
    void fitting_redraw(std::int16_t mode);
    void select_load_case(std::int16_t load_case);
    void show_load_case_box(std::int16_t load_case);
    MagnifyFrm& load_magnify_frm();
    void set_zoom_tool(const ZoomTool& tool);

    MainFrm& w_;
    ViewCommandHooks hooks_;
    QLabel* Label1_ = nullptr;
    std::unique_ptr<MagnifyFrm> magnify_;
    // The status bar's text when the right button went down over the drawing.
    std::string saved_status_text_;
    // True while the window itself sets the load-case box: its change handlers stand by.
    bool setting_box_ = false;
};

}  // namespace tavo
