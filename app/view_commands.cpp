/*
 * Wires the main window's view controls to handlers that change the session's view state and then
 * ask the run_analysis_step hook for a redraw, in a mode chosen from which menu items are enabled.
 * The constructor builds the pointer read-out and connects the signals. The magnification window
 * is made on first use and kept until it reports itself unloaded. Two guards stop feedback loops:
 * redraw_in_progress in the view state makes the scroll and slider handlers ignore changes made
 * during a redraw, and setting_box_ makes the load-case handlers ignore values this code sets
 * itself.
 */
#include "app/view_commands.h"

#include <QAction>
#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QToolBar>
#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>

#include "analysis/run_analysis_step.h"
#include "app/main_frm.h"
#include "app/real_analysis_driver.h"
#include "app/splash_frm.h"

namespace tavo {

namespace {

// The window's twips are laid out at 96 dots an inch (15 twips a pixel).
constexpr double kLayoutDotsPerInch = 96.0;
// The read-out's frame at the toolbar's right end is as wide as this text and a margin.
constexpr const char* kWidestReadOut = "x:-99999, y:-9999";
// Pixels added to the measured text width, so the widest read-out fits inside the frame.
constexpr int kReadOutMargin = 8;
// Left margin of the load-case selector's contents for a label at 45 twips (pixels): the
// label and the number move left with it by the twips the layout rule gives.
constexpr int kLoadCaseBoxMargin = 4;

// Converts layout twips at the fixed 96 dots an inch, whatever the screen reports; at 15 twips a
// pixel, 1500 twips give 100 pixels.
int px(double twips)
{
    return twips_to_pixels(twips, kLayoutDotsPerInch);
}

}  // namespace

// The file is tried only when a program folder is given and the path is a regular file; a missing
// file, a file-system error (kept in ec, not thrown) or a picture that fails to load all fall back
// to the standard cursor.
QCursor load_tool_cursor(const std::string& program_folder, ToolCursor cursor)
{
    const char* file = cursor == ToolCursor::magnify ? kMagnifyCursorFile : kSelectCursorFile;
    if (!program_folder.empty()) {
        const std::filesystem::path path = std::filesystem::path(program_folder) / file;
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec)) {
            QPixmap picture;
            if (picture.load(QString::fromStdString(path.string()))) return QCursor(picture);
        }
    }
    return QCursor(cursor == ToolCursor::magnify ? Qt::PointingHandCursor : Qt::DragCopyCursor);
}

ViewCommands::ViewCommands(MainFrm& window, ViewCommandHooks hooks)
    : w_(window), hooks_(std::move(hooks))
{
    w_.setMinimumSize(px(kMinimumWindowWidthTwips), px(kMinimumWindowHeightTwips));

    // The read-out: a right-aligned label in a frame at the toolbar's right end. The space
    // between goes to a spacer alone; the load-case selector keeps its size.
    if (auto* selector = w_.findChild<QWidget*>(QStringLiteral("Frame2"))) {
        // A fixed horizontal policy keeps the selector from taking spare toolbar width, which goes
        // to the spacer instead.
        selector->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    }
    if (auto* toolbar = w_.findChild<QToolBar*>(QStringLiteral("Toolbar1"))) {
        auto* spacer = new QWidget(toolbar);
        spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // The spacer is added before the frame, so it pushes the frame to the toolbar's right end.
        toolbar->addWidget(spacer);
        auto* frame = new QFrame(toolbar);
        frame->setObjectName(QStringLiteral("Frame1"));
        // The width comes from the font metrics of the widest expected text, so it does not change
        // as the read-out's text changes.
        frame->setFixedWidth(
            frame->fontMetrics().horizontalAdvance(QString::fromLatin1(kWidestReadOut)) +
            kReadOutMargin);
        auto* layout = new QHBoxLayout(frame);
        layout->setContentsMargins(0, 0, 0, 0);
        Label1_ = new QLabel(frame);
        Label1_->setObjectName(QStringLiteral("Label1"));
        Label1_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        layout->addWidget(Label1_);
        toolbar->addWidget(frame);
    } else {
        // Without the toolbar, a hidden label is made anyway, so Label1_ is never null and the
        // mouse-move handler can set its text unchecked.
        Label1_ = new QLabel(&w_);
        Label1_->setObjectName(QStringLiteral("Label1"));
        Label1_->hide();
    }

    // Menu items the window does not have are skipped rather than connected.
    auto on = [this](MainFrmControl control, void (ViewCommands::*handler)()) {
        if (QAction* item = w_.menu_item(control)) {
            connect(item, &QAction::triggered, this, handler);
        }
    };
    on(MainFrmControl::zoom_in, &ViewCommands::zoom_in_Click);
    on(MainFrmControl::Zoom_out, &ViewCommands::Zoom_out_Click);
    on(MainFrmControl::zoom_all, &ViewCommands::zoom_all_Click);
    on(MainFrmControl::viewcontrol, &ViewCommands::viewcontrol_Click);
    if (QAction* b = w_.toolbar_button(control_index(MainFrmControl::toolbar_zoomin))) {
        connect(b, &QAction::triggered, this, &ViewCommands::zoom_in_Click);
    }
    if (QAction* b = w_.toolbar_button(control_index(MainFrmControl::toolbar_zoomout))) {
        connect(b, &QAction::triggered, this, &ViewCommands::Zoom_out_Click);
    }
    // All eight display items share one handler: the redraw mode depends only on the menu states,
    // not on which item was chosen.
    for (ViewMenuItem item :
         {ViewMenuItem::shextforce, ViewMenuItem::shliveloads, ViewMenuItem::shconstraints,
          ViewMenuItem::shcontacts, ViewMenuItem::Revealcent, ViewMenuItem::Revealringsep,
          ViewMenuItem::shthrust, ViewMenuItem::sh_hinges}) {
        if (QAction* a = w_.view_item(item)) {
            connect(a, &QAction::triggered, this, &ViewCommands::toggle_Click);
        }
    }

    connect(w_.hscroll1(), &QScrollBar::valueChanged, this, &ViewCommands::hscroll1_Change);
    connect(w_.vscroll1(), &QScrollBar::valueChanged, this, &ViewCommands::vscroll1_Change);
    PictureBox* picture = w_.Picture1();
    connect(picture, &PictureBox::mouse_down, this, &ViewCommands::Picture1_MouseDown);
    connect(picture, &PictureBox::mouse_up, this, &ViewCommands::Picture1_MouseUp);
    connect(picture, &PictureBox::mouse_move, this, &ViewCommands::Picture1_MouseMove);
    connect(w_.Text1(), &QLineEdit::textChanged, this, &ViewCommands::Text1_Change);
    connect(w_.UpDown1(), &QSpinBox::valueChanged, this, &ViewCommands::UpDown1_Change);
}

ViewCommands::~ViewCommands() = default;

// ---- helpers --------------------------------------------------------------------------------

bool ViewCommands::enabled(MainFrmControl control) const
{
    // A missing menu item counts as disabled.
    const QAction* item = w_.menu_item(control);
    return item != nullptr && item->isEnabled();
}

void ViewCommands::process_events()
{
    // Without an event pump, nothing is processed.
    if (EventPump* events = w_.hosts().events) events->do_events();
}

void ViewCommands::run(std::int16_t mode)
{
    if (hooks_.run_analysis_step) hooks_.run_analysis_step(mode);
}

void ViewCommands::redraw_keeping_view()
{
    // keep_view_mode chooses the mode from whether the magnification item is enabled.
    run(keep_view_mode(enabled(MainFrmControl::viewcontrol)));
}

void ViewCommands::fitting_redraw(std::int16_t mode)
{
    ViewState& view = w_.session().view_state;
    // The flag is raised around the redraw, so scroll-bar and slider changes the redraw causes are
    // ignored by their handlers.
    view.redraw_in_progress = 1;
    run(mode);
    view.redraw_in_progress = 0;
}

void ViewCommands::set_picture_pointer(std::int16_t pointer, const QCursor& custom)
{
    // The pointer is stored first, so set_zoom_tool, Zoom all and the mouse handlers compare
    // against the new value.
    w_.session().view_state.picture_pointer = pointer;
    w_.Picture1()->set_mouse_pointer(pointer, custom);
}

void ViewCommands::set_zoom_tool(const ZoomTool& tool)
{
    w_.session().view_state.zoom_factor = tool.zoom_factor;
    // The magnify cursor is loaded and set on every such tool; other pointers are set only when
    // they differ from the current one.
    if (tool.load_magnify_cursor) {
        set_picture_pointer(tool.pointer,
                            load_tool_cursor(hooks_.program_folder, ToolCursor::magnify));
    } else if (tool.pointer != w_.session().view_state.picture_pointer) {
        set_picture_pointer(tool.pointer);
    }
}

// ---- pan ------------------------------------------------------------------------------------

void ViewCommands::hscroll1_Change()
{
    ViewState& view = w_.session().view_state;
    // A change made by a redraw is not a pan: no recentring, no second redraw.
    if (view.redraw_in_progress == 1) return;
    const QtScrollBars bars(*w_.hscroll1(), *w_.vscroll1());
    // The horizontal pan derives the whole centre from both bars; the vertical pan also takes the
    // current centre.
    const ViewCentre centre = horizontal_pan_centre(bars.scroll_value(ScrollBarId::horizontal),
                                                    bars.scroll_value(ScrollBarId::vertical));
    view.view_centre_x = centre.x;
    view.view_centre_y = centre.y;
    process_events();
    // kZoomKeep makes the redraw keep the present zoom while it moves to the new centre.
    view.zoom_factor = kZoomKeep;
    redraw_keeping_view();
}

void ViewCommands::vscroll1_Change()
{
    ViewState& view = w_.session().view_state;
    if (view.redraw_in_progress == 1) return;
    const QtScrollBars bars(*w_.hscroll1(), *w_.vscroll1());
    const ViewCentre centre = vertical_pan_centre(bars.scroll_value(ScrollBarId::horizontal),
                                                  bars.scroll_value(ScrollBarId::vertical),
                                                  {view.view_centre_x, view.view_centre_y});
    view.view_centre_x = centre.x;
    view.view_centre_y = centre.y;
    process_events();
    view.zoom_factor = kZoomKeep;
    redraw_keeping_view();
}

// ---- zoom -----------------------------------------------------------------------------------

void ViewCommands::zoom_in_Click()
{
    const ViewState& view = w_.session().view_state;
    // toggle_zoom_tool derives the tool from the pointer and zoom factor now in effect;
    // set_zoom_tool stores its factor and pointer.
    set_zoom_tool(toggle_zoom_tool(view.picture_pointer, view.zoom_factor, kZoomIn));
    process_events();
}

void ViewCommands::Zoom_out_Click()
{
    const ViewState& view = w_.session().view_state;
    set_zoom_tool(toggle_zoom_tool(view.picture_pointer, view.zoom_factor, kZoomOut));
    process_events();
}

void ViewCommands::zoom_all_Click()
{
    ViewState& view = w_.session().view_state;
    const std::int16_t pointer = view.picture_pointer;
    // Zoom all acts only while the zoom tool's custom pointer or the crosshair is shown; it resets
    // the zoom level to 1 before the redraw.
    if (pointer == kPointerCustom || pointer == kPointerCrosshair) {
        set_picture_pointer(kPointerCrosshair);
        view.zoom_level = 1.0;
        process_events();
        run(zoom_all_mode(enabled(MainFrmControl::viewcontrol)));
    }
    process_events();
}

// ---- mouse ----------------------------------------------------------------------------------

void ViewCommands::Picture1_MouseDown(std::int16_t button, std::int16_t, double x, double y)
{
    ViewState& view = w_.session().view_state;
    // The right button with saving enabled copies the drawing's image to the clipboard and shows
    // the select cursor and a status message; the status text before it is kept for the button-up
    // handler.
    if (button == 2 && w_.save_enabled()) {
        if (QClipboard* clipboard = QGuiApplication::clipboard()) {
            clipboard->clear();
            clipboard->setImage(w_.Picture1()->surface().image());
        }
        set_picture_pointer(kPointerCustom,
                            load_tool_cursor(hooks_.program_folder, ToolCursor::select));
        saved_status_text_ = w_.status_text();
        w_.set_status_text(kCopiedToClipboardStatus);
    }
    // A left click with the zoom tool recentres on the click point, steps the zoom level by the
    // tool's factor, redraws and returns to the crosshair, so each zoom needs the tool again.
    if (button == 1 && view.picture_pointer == kPointerCustom) {
        view.view_centre_x = zoom_click_centre(x);
        view.view_centre_y = zoom_click_centre(y);
        view.zoom_level = zoom_level_after_click(view.zoom_level, view.zoom_factor);
        process_events();
        redraw_keeping_view();
        set_picture_pointer(kPointerCrosshair);
        // After zooming out, the magnification window's zoom-in button is enabled again; this
        // loads the window when it is not loaded.
        if (view.zoom_factor == kZoomOut) load_magnify_frm().Command1()->setEnabled(true);
    }
}

void ViewCommands::Picture1_MouseUp(std::int16_t button, std::int16_t, double, double)
{
    // The button-up handler only undoes the right-button copy feedback, under the same condition
    // as the button-down handler.
    if (button != 2 || !w_.save_enabled()) return;
    set_picture_pointer(kPointerCrosshair);
    w_.set_status_text(saved_status_text_);
}

void ViewCommands::Picture1_MouseMove(std::int16_t button, std::int16_t, double x, double y)
{
    // Moves with the right button held leave the read-out as it is.
    if (button == 2) return;
    const AnalysisSession& s = w_.session();
    // With no model file, the read-out is cleared.
    if (s.model_file_location.model_file_stem.empty()) {
        Label1_->clear();
        return;
    }
    // With the default pointer, the read-out keeps its last text.
    if (s.view_state.picture_pointer == kPointerDefault) return;
    std::string text;
    try {
        // Span 1's left springing for ring 1, as the model builder placed it.
        const double x0 = s.springing_corners.springing_inner_left_x(1, 1);
        const double y0 = s.springing_corners.springing_inner_left_y(1, 1);
        // The read-out is measured from span 1's left springing; when that lookup throws, text
        // stays empty and the label is cleared.
        text = pointer_read_out(x, y, x0, y0);
    } catch (const std::exception&) {
        // No model built: nothing to measure from.
    }
    Label1_->setText(QString::fromStdString(text));
}

// ---- window ---------------------------------------------------------------------------------

void ViewCommands::Form_Resize()
{
    // A minimized window is neither enlarged nor redrawn.
    if (w_.isMinimized()) return;
    const int min_width = px(kMinimumWindowWidthTwips);
    const int min_height = px(kMinimumWindowHeightTwips);
    if (w_.width() < min_width || w_.height() < min_height) {
        // Each side below its minimum is raised to it; a side already large enough keeps its size.
        w_.resize(std::max(w_.width(), min_width), std::max(w_.height(), min_height));
    }
    const std::optional<std::int16_t> mode =
        resize_mode(enabled(MainFrmControl::AnalysisGo), enabled(MainFrmControl::viewcontrol));
    // resize_mode may give no mode for the current menu states; then nothing is redrawn.
    if (mode) fitting_redraw(*mode);
}

// ---- magnification window -------------------------------------------------------------------

MagnifyFrm* ViewCommands::magnify_frm() const
{
    // A window that reports itself unloaded counts as absent, even while magnify_ still owns it.
    return magnify_ && !magnify_->unloaded() ? magnify_.get() : nullptr;
}

MagnifyFrm& ViewCommands::load_magnify_frm()
{
    if (MagnifyFrm* loaded = magnify_frm()) return *loaded;
    // A new window replaces, and so destroys, any unloaded one; the connections below are made
    // once per window, so a reused window never gets them twice.
    magnify_ = std::make_unique<MagnifyFrm>(&w_);
    MagnifyFrm& f = *magnify_;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // The window is centred on the primary screen's full geometry; without a screen it keeps
        // its default position.
        f.move((area.width() - f.width()) / 2, (area.height() - f.height()) / 2);
    }
    // The slider shows the magnification in effect; placing it draws nothing.
    if (const std::optional<int> position =
            slider_from_magnification(w_.session().view_state.displacement_magnification)) {
        // The blocker keeps Slider1_Change from running while the slider is placed; when
        // slider_from_magnification gives no position, the slider keeps its default.
        const QSignalBlocker quiet(f.Slider1());
        f.Slider1()->setValue(*position);
    }
    connect(f.Slider1(), &QSlider::valueChanged, this, &ViewCommands::Slider1_Change);
    connect(f.Command1(), &QPushButton::clicked, this, &ViewCommands::Command1_Click);
    connect(f.Command2(), &QPushButton::clicked, this, &ViewCommands::Command2_Click);
    return f;
}

void ViewCommands::viewcontrol_Click()
{
    MagnifyFrm& f = load_magnify_frm();
    f.setModal(true);
    // The hook, when set, shows the window in place of exec and must return once it is hidden.
    if (hooks_.show_magnify_modal) {
        hooks_.show_magnify_modal(f);
    } else {
        f.exec();
    }
    // A window that unloaded itself while shown is released here, so the next open builds a new
    // one.
    if (magnify_ && magnify_->unloaded()) magnify_.reset();
}

void ViewCommands::Slider1_Change()
{
    ViewState& view = w_.session().view_state;
    // Changes made during a redraw, or with no window, are ignored.
    if (view.redraw_in_progress == 1 || !magnify_) return;
    view.displacement_magnification = magnification_from_slider(magnify_->Slider1()->value());
    view.zoom_factor = kZoomKeep;
    // The result is redrawn in kModeRedrawResult whatever the menu states.
    run(kModeRedrawResult);
    process_events();
}

void ViewCommands::Command1_Click()
{
    ViewState& view = w_.session().view_state;
    // The level is raised before the tool is set; at kMagnifyZoomInLimit the zoom-in button is
    // disabled until a later zoom-out click enables it again.
    view.zoom_level += 1.0;
    set_zoom_tool(magnify_window_zoom(view.picture_pointer, kZoomIn));
    if (view.zoom_level == kMagnifyZoomInLimit && magnify_) magnify_->Command1()->setEnabled(false);
}

void ViewCommands::Command2_Click()
{
    ViewState& view = w_.session().view_state;
    view.zoom_level -= 1.0;
    set_zoom_tool(magnify_window_zoom(view.picture_pointer, kZoomOut));
}

// ---- display toggles ------------------------------------------------------------------------

void ViewCommands::toggle_Click()
{
    const std::optional<std::int16_t> mode =
        toggle_mode(enabled(MainFrmControl::AnalysisGo), enabled(MainFrmControl::viewcontrol));
    // When toggle_mode gives no mode for the menu states, the check mark changes but nothing is
    // redrawn.
    if (!mode) return;
    ViewState& view = w_.session().view_state;
    view.redraw_in_progress = 1;
    view.zoom_factor = kZoomKeep;
    run(*mode);
    view.redraw_in_progress = 0;
}

// ---- load case ------------------------------------------------------------------------------

void ViewCommands::Text1_Change()
{
    // Text set by show_load_case_box or the reset is not a user's entry.
    if (setting_box_) return;
    QSpinBox* spinner = w_.UpDown1();
    // typed_load_case checks the text against the spinner's maximum; text it rejects stays in the
    // box, with no redraw.
    const std::optional<TypedLoadCase> typed = typed_load_case(
        w_.Text1()->text().toStdString(), static_cast<std::int16_t>(spinner->maximum()));
    if (!typed) return;
    // The box and the spinner show the same case.
    if (w_.Text1()->text() != QString::number(typed->load_case) ||
        spinner->value() != typed->load_case) {
        // When the box's text differs from the plain number, or the spinner shows another case,
        // both are rewritten under the guard.
        show_load_case_box(typed->load_case);
    }
    select_load_case(typed->load_case);
}

void ViewCommands::UpDown1_Change()
{
    if (setting_box_) return;
    const auto load_case = static_cast<std::int16_t>(w_.UpDown1()->value());
    show_load_case_box(load_case);
    select_load_case(load_case);
}

void ViewCommands::select_load_case(std::int16_t load_case)
{
    AnalysisSession& s = w_.session();
    // Choosing the case already shown does nothing, so rewriting the box never causes a second
    // redraw.
    if (load_case == s.current_load_case) return;
    s.current_load_case = load_case;
    if (QWidget* frame = w_.findChild<QWidget*>(QStringLiteral("Frame2"))) {
        if (QLayout* layout = frame->layout()) {
            const LoadCaseBoxLefts lefts = load_case_box_lefts(load_case);
            const int shift = px(load_case_box_lefts(1).label - lefts.label);
            QMargins margins = layout->contentsMargins();
            // The contents move left by the difference in pixels between case 1's label left and
            // this case's; if a label were at 30 twips against 45 for case 1, the shift is 1 pixel
            // and the margin 3.
            margins.setLeft(kLoadCaseBoxMargin - shift);
            layout->setContentsMargins(margins);
        }
    }
    ViewState& view = s.view_state;
    const QtScrollBars bars(*w_.hscroll1(), *w_.vscroll1());
    // The case change recentres from the scroll bars as a horizontal pan does, then redraws
    // keeping the zoom.
    const ViewCentre centre = horizontal_pan_centre(bars.scroll_value(ScrollBarId::horizontal),
                                                    bars.scroll_value(ScrollBarId::vertical));
    view.view_centre_x = centre.x;
    view.view_centre_y = centre.y;
    process_events();
    view.zoom_factor = kZoomKeep;
    redraw_keeping_view();
}

void ViewCommands::show_load_case_box(std::int16_t load_case)
{
    // The guard keeps setValue and setText from re-entering the change handlers; the text is read
    // back from the spinner, so a case outside its range shows the value QSpinBox clamped it to.
    setting_box_ = true;
    w_.UpDown1()->setValue(load_case);
    w_.Text1()->setText(QString::number(w_.UpDown1()->value()));
    setting_box_ = false;
}

void ViewCommands::set_load_case_maximum(std::int16_t maximum)
{
    setting_box_ = true;
    // The maximum is at least 1; lowering it can make QSpinBox change its value and emit
    // valueChanged, which the guard ignores.
    w_.UpDown1()->setMaximum(std::max<int>(1, maximum));
    setting_box_ = false;
    // The case shown is rounded and clamped to 1 through the maximum, for example case 5 with
    // maximum 3 shows 3; current_load_case itself is not changed.
    const double shown = std::nearbyint(w_.session().current_load_case);
    show_load_case_box(static_cast<std::int16_t>(
        std::clamp(shown, 1.0, static_cast<double>(w_.UpDown1()->maximum()))));
}

void ViewCommands::reset_load_case_box()
{
    setting_box_ = true;
    w_.Text1()->setText(QStringLiteral("1"));
    w_.UpDown1()->setMaximum(1);
    w_.UpDown1()->setValue(1);
    setting_box_ = false;
    // The session's case is set after the guard drops, without a redraw.
    w_.session().current_load_case = 1.0;
}

}  // namespace tavo
