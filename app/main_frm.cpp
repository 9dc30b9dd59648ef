/*
 * Builds the main window's menus, toolbar, load-case selector, drawing area and polling timer, and
 * routes each action to command objects (commands_, save_commands_, properties_commands_,
 * report_commands_, view_commands_, solver_menu_) that hold the behaviour. Actions are kept by
 * name in items_, and toolbar buttons by position in toolbar_buttons_. apply_menu_state enables
 * and disables them in bulk from the rows of menu_state_row. Three nested adapter classes hand the
 * engine polling tick, the run control and the Properties dialogs a narrow view of the window.
 * Callables in seams_ can stand in for the message host, folders, event pump, clock, shell and
 * several dialogs. set_analysis_driver swaps the driver used by the window and commands_, which
 * start out on null_driver_.
 */
#include "app/main_frm.h"


#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <exception>

#include "analysis/run_analysis_step.h"
#include "app/saved_frm.h"
#include "app/solver_menu.h"
#include "app/splash_frm.h"
#include "app/startup_routines.h"
#include "solvers/engine_driver.h"

namespace tavo {

namespace {

// The key of the Esc character.
constexpr std::int16_t kEscapeKey = 27;

// A text box (the load-case box, its spinner) would take a menu shortcut such as Ctrl+A
// ("select all") before the window sees it: the window's enabled menu shortcuts win wherever
// the focus is.
class MenuShortcutFilter final : public QObject {
public:
    // The window is the filter's parent, so the filter is deleted with it.
    explicit MenuShortcutFilter(QWidget* window) : QObject(window), window_(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // ShortcutOverride reaches the focused widget before the shortcut system; ignoring it and
        // stopping it here lets the window's shortcut fire instead of the widget keeping the key.
        if (event->type() == QEvent::ShortcutOverride) {
            const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
            // Every QAction of the window is scanned on each key; a disabled action does not
            // count, so Ctrl+A with Analyse disabled still selects all in the text box.
            for (const QAction* action : window_->findChildren<QAction*>()) {
                if (action->isEnabled() && action->shortcut() == pressed) {
                    event->ignore();
                    return true;
                }
            }
        }
        // Keys that match no enabled action go on to the widget's own handling.
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* window_;
};

}  // namespace

// The polling tick's view of the window.
class MainFrm::PollingWindow final : public EnginePollingWindow {
public:
    explicit PollingWindow(MainFrm& window) : w_(window) {}
    // Polling stops by setting the poll interval to 0.
    void stop_poll_timer() override { w_.set_poll_interval(0); }
    void set_default_pointers() override { w_.set_default_pointers(); }
    void initialise_parameters() override
    {
        const std::int16_t copy_flag = 0;
        w_.initialise_parameters(copy_flag);
    }
    void apply_menu_state(MenuState state) override { w_.apply_menu_state(state); }
    void set_control_enabled(MainFrmControl control, bool enabled) override
    {
        w_.set_control_enabled(control, enabled);
    }
    void clear_picture() override { w_.clear_picture(); }
    void show_load_case(std::int16_t load_case, std::int16_t maximum) override
    {
        // The maximum is passed on first; a QSpinBox clamps setValue to the range it has at the
        // time, and the new value also updates Text1_ through valueChanged.
        w_.set_load_case_maximum(maximum);
        w_.UpDown1_->setValue(load_case);
    }
    // Goes through driver_ at call time, so the driver chosen by set_analysis_driver is the one
    // used.
    void run_analysis_step(std::int16_t& mode) override { w_.driver_->run_analysis_step(mode); }
    void post_process_solution() override { w_.driver_->post_process_solution(); }
    std::string status_text() const override { return w_.status_text(); }
    void add_history_line(const std::string& line) override { w_.history_add(line); }
    void show_history() override { w_.history_show_progress(); }
    void complete_history() override { w_.history_complete(); }
    void write_rtf_report() override { w_.driver_->write_rtf_report(); }

private:
    MainFrm& w_;
};

// The run control's view of the window.
class MainFrm::RunWindow final : public RunControlWindow {
public:
    explicit RunWindow(MainFrm& window) : w_(window) {}
    // Read from mouse_pointer_ as set_mouse_pointers or set_default_pointers last left it.
    bool hourglass_shown() const override { return w_.mouse_pointer_ == kPointerHourglass; }
    void show_hourglass() override { w_.set_mouse_pointers(kPointerHourglass); }
    void show_idle_pointers() override { w_.set_default_pointers(); }
    // The solver choices are read from the checked state of menu items found by name; a name
    // missing from items_ reads as unchecked.
    bool xpress_dos_checked() const override { return checked("Extoptdos"); }
    bool xpress_windows_checked() const override { return checked("Extoptwin"); }
    bool pcx_checked() const override { return checked("PCx"); }
    void initialise_parameters() override
    {
        const std::int16_t copy_flag = 0;
        w_.initialise_parameters(copy_flag);
    }
    void set_summary_enabled(bool enabled) override
    {
        w_.set_control_enabled(MainFrmControl::summary, enabled);
    }
    void set_analyse_enabled(bool enabled) override
    {
        // Analyse exists both as a menu item and as toolbar button 13; both are switched together.
        w_.set_control_enabled(MainFrmControl::AnalysisGo, enabled);
        w_.set_control_enabled(MainFrmControl::toolbar_Analyse, enabled);
    }
    void set_solver_menu_enabled(bool enabled) override
    {
        // The Solver submenu's action is not a MainFrmControl, so it is looked up by the name
        // build_menus stored; a missing entry is skipped.
        const auto it = w_.items_.find("Solver_type");
        if (it != w_.items_.end()) it->second->setEnabled(enabled);
    }

private:
    bool checked(std::string_view name) const
    {
        const auto it = w_.items_.find(name);
        return it != w_.items_.end() && it->second->isChecked();
    }
    MainFrm& w_;
};

// The main window as the Properties dialog's OK and Cancel reach it.
class MainFrm::PropertiesWindow final : public PropertiesHost {
public:
    explicit PropertiesWindow(MainFrm& window) : w_(window) {}
    void set_dirty_flag(std::int16_t value) override { w_.set_dirty_flag(value); }
    void clear_picture_and_status() override
    {
        w_.clear_picture();
        w_.set_status_text("");
    }
    void VisProps() override { w_.VisProps(); }
    // A wizard given up leaves no project open: no pointer read-out either.
    void VisProps2() override
    {
        w_.VisProps2();
        w_.show_closed_pointers();
    }
    void initialise_parameters(std::int16_t copy_flag) override
    {
        w_.initialise_parameters(copy_flag);
    }
    void set_load_case_maximum(std::int16_t maximum) override { w_.set_load_case_maximum(maximum); }
    std::int16_t dirty_flag() const override { return w_.dirty_flag(); }
    std::int16_t prompt_to_save_later() override
    {
        SaveCommands& save = w_.save_commands();
        // The deferred answer is set only for this one prompt and reset to 0 after it, so later
        // prompts behave as usual.
        save.save_prompt_answer = kSaveAnswerDeferred;
        const std::int16_t answer = w_.prompt_to_save();
        save.save_prompt_answer = 0;
        return answer;
    }
    // Passes back Save_Click's result, false when the save did not happen.
    bool save_project() override { return w_.Save_Click(); }
    void set_caption(const std::string& caption) override { w_.set_caption(caption); }

private:
    MainFrm& w_;
};

// Each message host, folder host and event pump comes from seams_ when one is given and is
// otherwise made here on Qt; the initialisers below read seams_, so it must be declared ahead of
// them in the class.
MainFrm::MainFrm(MainFrmSeams seams, QWidget* parent)
    : QMainWindow(parent),
      seams_(std::move(seams)),
      qt_messages_(seams_.messages == nullptr ? std::make_unique<QtMessageHost>(this) : nullptr),
      commands_(session_, hosts_, *this, null_driver_),
      save_commands_(session_, seams_.messages != nullptr ? *seams_.messages : *qt_messages_,
                     *this, seams_.clock != nullptr ? *seams_.clock : system_clock_)
{
    setObjectName(QStringLiteral("MainFrm"));
    // Qt-backed folder host and event pump are made only when the seams supply none.
    if (seams_.folders == nullptr) qt_folders_ = std::make_unique<QtFolderHost>();
    if (seams_.events == nullptr) qt_events_ = std::make_unique<QtEventPump>();

    StatusBar1_ = new QLabel(this);
    StatusBar1_->setObjectName(QStringLiteral("StatusBar1"));
    statusBar()->addPermanentWidget(StatusBar1_, 1);
    status_host_.bind(StatusBar1_);

    // Every command reaches messages through this holding wrapper around the seam's host or the Qt
    // one; hosts_.messages points at the wrapper, not at the host underneath.
    held_messages_ = std::make_unique<HoldingMessageHost>(
        seams_.messages != nullptr ? seams_.messages : qt_messages_.get());
    hosts_.messages = held_messages_.get();
    hosts_.status = &status_host_;
    hosts_.view_menu = &view_menu_host_;
    hosts_.folders = seams_.folders != nullptr ? seams_.folders : qt_folders_.get();
    hosts_.events = seams_.events != nullptr ? seams_.events : qt_events_.get();
    hosts_.main_window = this;

    // Order matters: build_menus fills items_ and connects the solver menu, build_toolbar creates
    // UpDown1_, Text1_ and the buttons, and build_central_area creates Picture1_, all before the
    // filter is installed and VisProps2 runs.
    build_menus();
    build_toolbar();
    build_central_area();
    resize(900, 600);
    // The filter is installed only on focusable widgets that exist at this point; a widget added
    // later does not get it.
    auto* shortcuts = new MenuShortcutFilter(this);
    for (QWidget* control : findChildren<QWidget*>()) {
        if (control->focusPolicy() != Qt::NoFocus) control->installEventFilter(shortcuts);
    }

    // Interval 0 in the design: the timer runs only while an engine solve is polled.
    Timer1_ = new QTimer(this);
    Timer1_->setObjectName(QStringLiteral("Timer1"));
    connect(Timer1_, &QTimer::timeout, this, &MainFrm::Timer1_Timer);
    polling_window_ = std::make_unique<PollingWindow>(*this);
    properties_window_ = std::make_unique<PropertiesWindow>(*this);
    // The Properties dialogs reach the window only through properties_window_; a seams_ callable
    // may replace how they are shown modally.
    properties_commands_ = std::make_unique<PropertiesCommands>(session_, *properties_window_,
                                                                hosts_.messages, this);
    if (seams_.show_properties_modal) {
        properties_commands_->set_show_modal(seams_.show_properties_modal);
    }
    run_window_ = std::make_unique<RunWindow>(*this);
    // The history window gets session_ for the abort flag it sets.
    IterationFrm_ = new IterationFrm(session_, this);
    Saved_Form_ = new SavedFrm(this);
    report_commands_ = std::make_unique<ReportCommands>(
        session_, hosts_.messages, seams_.shell != nullptr ? *seams_.shell : qt_shell_,
        seams_.program_folder.empty() ? executable_folder() : seams_.program_folder);
    // The lambda reads report_commands_ when called, not when made; it is created just above, so
    // both Properties' guide link and the history window's F1 find it.
    const auto open_guide = [this](const GuideSection& section) {
        report_commands_->open_guide(section);
    };
    properties_commands_->set_open_guide(open_guide);
    // F1 pressed inside the history window opens the guide at the iteration-history section.
    connect(new QShortcut(QKeySequence(Qt::Key_F1), IterationFrm_), &QShortcut::activated, this,
            [open_guide] { open_guide(guide::iteration_history); });
    ProgressFrm_ = new ProgressFrm(this);
    ViewCommandHooks view_hooks;
    // Resolves driver_ on each call, so a driver set later by set_analysis_driver is used.
    view_hooks.run_analysis_step = [this](std::int16_t& mode) { driver_->run_analysis_step(mode); };
    view_hooks.program_folder =
        seams_.program_folder.empty() ? executable_folder() : seams_.program_folder;
    view_hooks.show_magnify_modal = seams_.show_magnify_modal;
    view_commands_ = std::make_unique<ViewCommands>(*this, std::move(view_hooks));

    // The form as designed: every member the no-model state disables starts disabled and the
    // drawing shows the workspace colour.
    VisProps2();
}

MainFrm::~MainFrm() = default;

// Collects what the real analysis driver needs from the window; it is read before
// set_analysis_driver, when every widget and adapter already exists.
RealDriverTargets MainFrm::driver_targets()
{
    RealDriverTargets t;
    t.session = &session_;
    t.hosts = &hosts_;
    t.window = this;
    t.exit_host = this;
    t.timer = this;
    t.surface = &Picture1_->surface();
    t.hscroll = hscroll1_;
    t.vscroll = vscroll1_;
    t.run_window = run_window_.get();
    // The history window counts as showing its report once its button reads "OK", as
    // show_as_report leaves it.
    t.iteration_report_shown = [this] {
        return IterationFrm_ != nullptr && IterationFrm_->OKButton()->text() == QStringLiteral("OK");
    };
    t.load_case_spinner = UpDown1_;
    // The report is written from iteration_history_ as it stands when the callable runs.
    t.write_report = [this] { report_commands_->write_report_after_analysis(iteration_history_); };
    t.progress = ProgressFrm_;
    return t;
}

void MainFrm::set_analysis_driver(AnalysisDriver* driver)
{
    // A null driver falls back to null_driver_, and commands_ is re-pointed too, so both always
    // use the same one.
    driver_ = driver != nullptr ? driver : &null_driver_;
    commands_.set_driver(*driver_);
}

// ---- construction ---------------------------------------------------------------------------

QAction* MainFrm::add_item(QMenu* menu, const char* name, const QString& caption,
                           const QKeySequence& shortcut)
{
    // The window, not the menu, is the action's parent; items_ keeps it under its name, so a
    // second item with the same name would replace the first entry.
    auto* action = new QAction(caption, this);
    action->setObjectName(QString::fromLatin1(name));
    if (!shortcut.isEmpty()) action->setShortcut(shortcut);
    menu->addAction(action);
    items_[name] = action;
    return action;
}

// Gives SolverMenuActions name lookup and a few window operations through callables, then connects
// the solver and "open_post" items; it must run after all those items are in items_.
void MainFrm::connect_solver_menu()
{
    SolverMenuCallbacks c;
    // An unknown name yields nullptr rather than a new entry.
    c.item = [this](std::string_view name) -> QAction* {
        const auto it = items_.find(name);
        return it != items_.end() ? it->second : nullptr;
    };
    c.enable_analyse = [this] {
        set_control_enabled(MainFrmControl::AnalysisGo, true);
        set_control_enabled(MainFrmControl::toolbar_Analyse, true);
    };
    c.clear_picture = [this] { clear_picture(); };
    c.set_status_text = [this](const std::string& text) { set_status_text(text); };
    c.post_process_solution = [this] { driver_->post_process_solution(); };
    solver_menu_ = std::make_unique<SolverMenuActions>(std::move(c));
    using Handler = void (*)(AnalysisSession&, SolverMenuWindow&);
    const std::pair<const char*, Handler> handlers[] = {
        {"intopt", &intopt_Click},       {"PCx", &PCx_Click},
        {"Extoptdos", &Extoptdos_Click}, {"New_engine_optimiser", &New_engine_optimiser_Click},
        {"Extoptwin", &Extoptwin_Click}, {"open_post", &open_post_Click},
    };
    for (const auto& [name, handler] : handlers) {
        // handler is copied into the lambda with an init-capture because a structured binding
        // cannot be captured by name before C++20.
        connect(items_[name], &QAction::triggered, this,
                [this, handler = handler] { handler(session_, *solver_menu_); });
    }
}

void MainFrm::Analysis_options_Click()
{
    // Opens the Properties dialog through launch_prepared with prepare_analysis_options as its
    // preparing function.
    properties_commands_->launch_prepared(&prepare_analysis_options);
}

void MainFrm::build_menus()
{
    QMenuBar* bar = menuBar();

    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("File"));
    QAction* newfile = add_item(file, "Newfile", QStringLiteral("&New..."), QKeySequence::New);
    QAction* open =
        add_item(file, "openfileoption", QStringLiteral("&Open..."), QKeySequence::Open);
    add_item(file, "Closefile", QStringLiteral("&Close"));
    file->addSeparator();
    QAction* save = add_item(file, "Save", QStringLiteral("&Save"), QKeySequence::Save);
    add_item(file, "SaveAs", QStringLiteral("Save &As..."));
    QAction* open_post = add_item(file, "open_post", QStringLiteral("Open output file"));
    // The output-file item stays hidden and disabled from the start.
    open_post->setVisible(false);
    open_post->setEnabled(false);
    // The separator above the recent files is hidden until show_recent_entries shows it.
    QAction* null10 = file->addSeparator();
    null10->setObjectName(QStringLiteral("null10"));
    null10->setVisible(false);
    items_["null10"] = null10;
    // Recent entries use slots 1 to 4 of recentfile_, slot 0 unused, and stay hidden until a
    // recent list is read.
    for (int k = 1; k <= 4; ++k) {
        auto* recent = new QAction(this);
        recent->setObjectName(QStringLiteral("recentfile(%1)").arg(k));
        recent->setVisible(false);
        file->addAction(recent);
        recentfile_[static_cast<std::size_t>(k)] = recent;
    }
    file->addSeparator();
    QAction* exit = add_item(file, "Exitoption", QStringLiteral("E&xit"));

    QMenu* view = bar->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("View"));
    QAction* tabrotations = add_item(view, "tabrotations", QStringLiteral("Tabulate rotations"));
    tabrotations->setVisible(false);
    struct CheckItem {
        ViewMenuItem item;
        const char* name;
        const char* caption;
        bool checked;
        bool visible;
    };
    // The last two checks, arch centreline and ring constraints, are built hidden.
    const CheckItem upper_items[] = {
        {ViewMenuItem::shextforce, "shextforce", "Show &dead load pressures", true, true},
        {ViewMenuItem::shliveloads, "shliveloads", "Show &live load pressures", true, true},
        {ViewMenuItem::shconstraints, "shconstraints", "Show inter-block con&straints ", true,
         true},
        {ViewMenuItem::shcontacts, "shcontacts", "Show inter-block &contacts ", false, true},
        {ViewMenuItem::Revealcent, "Revealcent", "Reveal &arch centreline", false, false},
        {ViewMenuItem::Revealringsep, "Revealringsep", "Reveal &ring constraints", false, false},
    };
    // Each check item is stored by its ViewMenuItem both in view_items_ and in view_menu_host_, so
    // view code can read and set it.
    auto add_check = [this, view](const CheckItem& c, const QKeySequence& shortcut = {}) {
        QAction* a = add_item(view, c.name, QString::fromLatin1(c.caption), shortcut);
        a->setCheckable(true);
        a->setChecked(c.checked);
        a->setVisible(c.visible);
        view_items_[c.item] = a;
        view_menu_host_.bind(c.item, a);
        return a;
    };
    for (const CheckItem& c : upper_items) add_check(c);
    QAction* disppost = add_item(view, "disppost", QStringLiteral("&Post"));
    disppost->setVisible(false);
    view->addSeparator();
    add_check({ViewMenuItem::shthrust, "shthrust", "Show &thrust-line", false, true},
              QKeySequence(Qt::CTRL | Qt::Key_T));
    add_check({ViewMenuItem::sh_hinges, "sh_hinges", "Show &hinges", true, true},
              QKeySequence(Qt::CTRL | Qt::Key_H));
    add_item(view, "viewcontrol", QStringLiteral("&Magnify displacements"));
    view->addSeparator();
    add_item(view, "zoom_in", QStringLiteral("Zoom &in"));
    add_item(view, "Zoom_out", QStringLiteral("Zoom &out"));
    add_item(view, "zoom_all", QStringLiteral("Zoom &all"));
    view->addSeparator();
    add_item(view, "summary", QStringLiteral("&Report output"), QKeySequence(Qt::CTRL | Qt::Key_R));
    add_item(view, "IterativeReport", QStringLiteral("Iterati&ve analysis report"));

    QMenu* properties = bar->addMenu(QStringLiteral("&Properties"));
    properties->setObjectName(QStringLiteral("Properties"));
    add_item(properties, "Geometry", QStringLiteral("&Geometry"),
             QKeySequence(Qt::CTRL | Qt::Key_G));
    add_item(properties, "Materials", QStringLiteral("&Materials"),
             QKeySequence(Qt::CTRL | Qt::Key_M));
    add_item(properties, "loading", QStringLiteral("&Loading"), QKeySequence(Qt::CTRL | Qt::Key_L));
    properties->addSeparator();
    QMenu* advanced = properties->addMenu(QStringLiteral("&Advanced"));
    advanced->menuAction()->setObjectName(QStringLiteral("Advanced_properties"));
    items_["Advanced_properties"] = advanced->menuAction();
    add_item(advanced, "Block_Properties", QStringLiteral("&Edit block weights/pressures..."));
    add_item(advanced, "Constraints", QStringLiteral("&Constraints..."));
    properties->addSeparator();
    add_item(properties, "Comments", QStringLiteral("&Project Details"));

    QMenu* analysis = bar->addMenu(QStringLiteral("&Analysis"));
    analysis->setObjectName(QStringLiteral("Analysis"));
    QAction* go = add_item(analysis, "AnalysisGo", QStringLiteral("&Analyse"),
                           QKeySequence(Qt::CTRL | Qt::Key_A));
    add_item(analysis, "AnalysisGoGross", QStringLiteral("Analyse (gross disp)"))
        ->setVisible(false);
    analysis->addSeparator()->setVisible(false);
    QMenu* solver = analysis->addMenu(QStringLiteral("&Solver"));
    solver->menuAction()->setObjectName(QStringLiteral("Solver_type"));
    // The whole Solver submenu is hidden, although its items are built.
    solver->menuAction()->setVisible(false);
    items_["Solver_type"] = solver->menuAction();
    struct SolverItem {
        const char* name;
        const char* caption;
        bool visible;
        bool enabled;
        bool checked;
    };
    // Only "PCx (new internal)" starts checked; intopt and Extoptdos are hidden and disabled,
    // Extoptwin is hidden but enabled.
    const SolverItem solver_items[] = {
        {"intopt", "&Internal optimiser", false, false, false},
        {"PCx", "&PCx (external)", true, true, false},
        {"Extoptdos", "&XPRESS optimiser (DOS)", false, false, false},
        {"New_engine_optimiser", "&PCx (new internal)", true, true, true},
        {"Extoptwin", "XPRESS optimiser (Win)", false, true, false},
    };
    for (const SolverItem& s : solver_items) {
        QAction* a = add_item(solver, s.name, QString::fromLatin1(s.caption));
        a->setCheckable(true);
        a->setChecked(s.checked);
        a->setVisible(s.visible);
        a->setEnabled(s.enabled);
    }
    // Must follow the solver items above and "open_post" in the File menu, since it connects them
    // by name.
    connect_solver_menu();
    analysis->addSeparator()->setVisible(false);
    QAction* options = add_item(analysis, "Analysis_options", QStringLiteral("&Options"));
    // The Options item is built hidden and disabled; its handler is connected even so.
    options->setVisible(false);
    options->setEnabled(false);
    connect(options, &QAction::triggered, this, &MainFrm::Analysis_options_Click);

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("Help"));
    add_item(help, "help", QStringLiteral("&Help"), QKeySequence(Qt::Key_F1));
    help->addSeparator();
    QMenu* web = help->addMenu(QStringLiteral("TAVO on the &Web"));
    web->menuAction()->setObjectName(QStringLiteral("WebMain"));
    items_["WebMain"] = web->menuAction();
    add_item(web, "WebUpdateInfo", QStringLiteral("Online &Support"));
    web->addSeparator();
    add_item(web, "WebHomepage", QStringLiteral("TAVO &Home Page"));
    help->addSeparator();
    QAction* about = add_item(help, "aboutoption", QStringLiteral("&About"));

    connect(newfile, &QAction::triggered, this, &MainFrm::Newfile_Click);
    connect(open, &QAction::triggered, this, &MainFrm::openfileoption_Click);
    connect(save, &QAction::triggered, this, &MainFrm::Save_Click);
    connect(items_["SaveAs"], &QAction::triggered, this, &MainFrm::SaveAs_Click);
    connect(items_["Closefile"], &QAction::triggered, this, &MainFrm::Closefile_Click);
    // k is a std::int16_t because recentfile_Click takes one; each lambda keeps its own slot
    // number.
    for (std::int16_t k = 1; k <= kRecentFileMax; ++k) {
        connect(recentfile_[static_cast<std::size_t>(k)], &QAction::triggered, this,
                [this, k] { recentfile_Click(k); });
    }
    connect(exit, &QAction::triggered, this, &MainFrm::Exitoption_Click);
    connect(go, &QAction::triggered, this, &MainFrm::AnalysisGo_Click);
    connect(about, &QAction::triggered, this, &MainFrm::aboutoption_Click);
    connect(items_["summary"], &QAction::triggered, this, [this] { report_commands_->summary_Click(); });
    connect(items_["help"], &QAction::triggered, this, [this] { report_commands_->help_Click(); });
    connect(items_["WebUpdateInfo"], &QAction::triggered, this,
            [this] { report_commands_->WebUpdateInfo_Click(); });
    connect(items_["WebHomepage"], &QAction::triggered, this,
            [this] { report_commands_->WebHomepage_Click(); });
    connect(items_["IterativeReport"], &QAction::triggered, this, &MainFrm::IterativeReport_Click);
    // The six Properties items share properties_launch, each with its own launcher.
    const std::pair<const char*, PropertiesLauncher> launchers[] = {
        {"Geometry", PropertiesLauncher::geometry},
        {"Materials", PropertiesLauncher::materials},
        {"loading", PropertiesLauncher::loading},
        {"Block_Properties", PropertiesLauncher::block_properties},
        {"Constraints", PropertiesLauncher::constraints},
        {"Comments", PropertiesLauncher::comments}};
    for (const auto& [name, launcher] : launchers) {
        connect(items_[name], &QAction::triggered, this,
                [this, launcher = launcher] { properties_launch(launcher); });
    }
}

void MainFrm::build_toolbar()
{
    Toolbar1_ = addToolBar(QStringLiteral("Toolbar1"));
    Toolbar1_->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1_->setMovable(false);
    Toolbar1_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    struct Button {
        int position;
        const char* key;
        const char* tool_tip;
        const char* text;
        QStyle::StandardPixmap icon;
    };
    constexpr QStyle::StandardPixmap kNoIcon = QStyle::SP_CustomBase;
    const Button buttons[] = {
        {1, "Loadfile", "Open file", "Open", QStyle::SP_DialogOpenButton},
        {2, "Savefile", "Save file", "Save", QStyle::SP_DialogSaveButton},
        {4, "Geometry", "Modify geometry", "Geometry", kNoIcon},
        {5, "Materials", "Modify material properties", "Materials", kNoIcon},
        {6, "Loading", "Modify loading on bridge", "Loading", kNoIcon},
        {13, "Analyse", "Analyse", "Analyse", QStyle::SP_MediaPlay},
        {15, "zoomin", "Zoom in", "Zoom in", kNoIcon},
        {16, "zoomout", "Zoom out", "Zoom out", kNoIcon},
    };
    // The loop walks positions 1 to 16, filling gaps before each button: for Analyse at 13 after
    // Loading at 6 it adds a separator at 7, the load-case frame at 8, nothing at 9 to 11 and a
    // separator at 12.
    int position = 1;
    for (const Button& b : buttons) {
        for (; position < b.position; ++position) {
            // Positions 7 to 12 hold the load-case selector; the others are separators.
            if (position == 8) {
                auto* frame = new QWidget(Toolbar1_);
                frame->setObjectName(QStringLiteral("Frame2"));
                auto* layout = new QHBoxLayout(frame);
                layout->setContentsMargins(4, 0, 4, 0);
                layout->setSpacing(2);
                auto* text2 = new QLabel(QStringLiteral("Load Case"), frame);
                text2->setObjectName(QStringLiteral("Text2"));
                // Text1_ starts at "1", matching the spinner's initial range.
                Text1_ = new QLineEdit(QStringLiteral("1"), frame);
                Text1_->setObjectName(QStringLiteral("Text1"));
                Text1_->setFixedWidth(32);
                UpDown1_ = new QSpinBox(frame);
                UpDown1_->setObjectName(QStringLiteral("UpDown1"));
                // The range 1 to 1 lasts until set_load_case_maximum widens it.
                UpDown1_->setRange(1, 1);
                UpDown1_->setFixedWidth(20);
                layout->addWidget(text2);
                layout->addWidget(Text1_);
                layout->addWidget(UpDown1_);
                // The spinner's value is shown in its companion field.
                connect(UpDown1_, &QSpinBox::valueChanged, Text1_,
                        [this](int value) { Text1_->setText(QString::number(value)); });
                Toolbar1_->addWidget(frame);
            } else if (position == 3 || position == 7 || position == 12 || position == 14) {
                Toolbar1_->addSeparator();
            }
        }
        auto* action = new QAction(QString::fromLatin1(b.text), this);
        action->setObjectName(QStringLiteral("Toolbar1_") + QString::fromLatin1(b.key));
        // The key in data() is what Toolbar1_ButtonClick maps to a command.
        action->setData(QString::fromLatin1(b.key));
        action->setToolTip(QString::fromLatin1(b.tool_tip));
        if (b.icon != kNoIcon) action->setIcon(style()->standardIcon(b.icon));
        Toolbar1_->addAction(action);
        toolbar_buttons_[static_cast<std::size_t>(b.position)] = action;
        // Resumes the gap loop just after this button's position.
        position = b.position + 1;
    }
    connect(toolbar_button(1), &QAction::triggered, this, &MainFrm::openfileoption_Click);
    connect(toolbar_button(2), &QAction::triggered, this, &MainFrm::Save_Click);
    connect(toolbar_button(13), &QAction::triggered, this, &MainFrm::AnalysisGo_Click);
    // Geometry, Materials and Loading go through Toolbar1_ButtonClick; the zoom buttons get no
    // handler here.
    for (int position : {4, 5, 6}) {
        QAction* button = toolbar_button(position);
        connect(button, &QAction::triggered, this, [this, button] { Toolbar1_ButtonClick(button); });
    }

    // Three test buttons that are never made visible.
    for (const char* name : {"Command1", "Command2", "Command3"}) {
        auto* button = new QAction(QString::fromLatin1(name), this);
        button->setObjectName(QString::fromLatin1(name));
        button->setVisible(false);
        Toolbar1_->addAction(button);
        // Command3 runs skip_windows_version_test; Command1 and Command2 both show the temporary
        // form.
        if (std::string_view(name) == "Command3") {
            connect(button, &QAction::triggered, this, [] { skip_windows_version_test(); });
        } else {
            connect(button, &QAction::triggered, this, &MainFrm::show_temp_form);
        }
    }
}

void MainFrm::properties_launch(PropertiesLauncher launcher)
{
    properties_commands_->launch(launcher);
}

// The toolbar's keys, compared exactly; Open, Save and Analyse are connected directly.
void MainFrm::Toolbar1_ButtonClick(QAction* button)
{
    // The key string maps to a command through toolbar_command; zoom keys and unknown keys do
    // nothing here.
    switch (toolbar_command(button->data().toString().toStdString())) {
    case ToolbarCommand::open: openfileoption_Click(); break;
    case ToolbarCommand::save: Save_Click(); break;
    case ToolbarCommand::geometry: properties_launch(PropertiesLauncher::geometry); break;
    case ToolbarCommand::materials: properties_launch(PropertiesLauncher::materials); break;
    case ToolbarCommand::loading: properties_launch(PropertiesLauncher::loading); break;
    case ToolbarCommand::analyse: AnalysisGo_Click(); break;
    case ToolbarCommand::zoom_in:
    case ToolbarCommand::zoom_out:
    case ToolbarCommand::none: break;
    }
}

void MainFrm::build_central_area()
{
    auto* central = new QWidget(this);
    // The picture sits at row 0, column 0 with the vertical bar to its right and the horizontal
    // bar below; the corner cell stays empty.
    auto* grid = new QGridLayout(central);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    Picture1_ = new PictureBox(central);
    Picture1_->setObjectName(QStringLiteral("Picture1"));
    vscroll1_ = new QScrollBar(Qt::Vertical, central);
    vscroll1_->setObjectName(QStringLiteral("vscroll1"));
    hscroll1_ = new QScrollBar(Qt::Horizontal, central);
    hscroll1_->setObjectName(QStringLiteral("hscroll1"));
    grid->addWidget(Picture1_, 0, 0);
    grid->addWidget(vscroll1_, 0, 1);
    grid->addWidget(hscroll1_, 1, 0);
    setCentralWidget(central);
    // Keys that the picture reports go through the same key_press as the window's own Esc.
    connect(Picture1_, &PictureBox::key_press, this, &MainFrm::key_press);
}

// ---- lookups --------------------------------------------------------------------------------

QAction* MainFrm::menu_item(MainFrmControl control) const
{
    // Toolbar controls are not menu items; a recent-file control maps to its slot in recentfile_,
    // and any other is looked up by name, nullptr when absent.
    if (is_toolbar_button(control)) return nullptr;
    const std::string_view name = control_name(control);
    if (name == "recentfile") return recentfile_[static_cast<std::size_t>(control_index(control))];
    const auto it = items_.find(name);
    return it != items_.end() ? it->second : nullptr;
}

QAction* MainFrm::toolbar_button(int position) const
{
    // Positions outside 1 to kToolbarPositions give nullptr.
    if (position < 1 || position > kToolbarPositions) return nullptr;
    return toolbar_buttons_[static_cast<std::size_t>(position)];
}

QAction* MainFrm::view_item(ViewMenuItem item) const
{
    const auto it = view_items_.find(item);
    return it != view_items_.end() ? it->second : nullptr;
}

// ---- menu states ----------------------------------------------------------------------------

void MainFrm::set_control_enabled(MainFrmControl control, bool enabled)
{
    // The scroll bars are widgets, not actions, so they are handled first; a control with no
    // action found is ignored.
    if (control == MainFrmControl::hscroll1) {
        hscroll1_->setEnabled(enabled);
    } else if (control == MainFrmControl::vscroll1) {
        vscroll1_->setEnabled(enabled);
    } else if (is_toolbar_button(control)) {
        if (QAction* b = toolbar_button(control_index(control))) b->setEnabled(enabled);
    } else if (QAction* item = menu_item(control)) {
        item->setEnabled(enabled);
    }
}

void MainFrm::apply_menu_state(MenuState state)
{
    const MenuStateRow& row = menu_state_row(state);
    // A row with no caption leaves the title as it is.
    if (row.caption) setWindowTitle(QString::fromStdString(*row.caption));
    auto is_scroll_bar = [](MainFrmControl c) {
        return c == MainFrmControl::hscroll1 || c == MainFrmControl::vscroll1;
    };
    // Scroll bars take their new state before the load-case box is reset; the other controls are
    // set only after the reset.
    for (const ControlSetting& s : row.controls) {
        if (is_scroll_bar(s.control)) set_control_enabled(s.control, s.enabled);
    }
    if (row.reset_load_case_box) view_commands_->reset_load_case_box();
    for (const ControlSetting& s : row.controls) {
        if (!is_scroll_bar(s.control)) set_control_enabled(s.control, s.enabled);
    }
    // A report that could not be written is not offered for output.
    if (state == MenuState::results_present && report_commands_ && report_commands_->report_failed())
        set_control_enabled(MainFrmControl::summary, false);
    if (row.clear_drawing) Picture1_->clear();
    if (row.clear_status_text) status_host_.set_status_text("");
    switch (row.background) {
        case PictureBackground::white:
            // Compared first, so a picture that is already white is left untouched.
            if (Picture1_->back_colour() != QColor(Qt::white))
                Picture1_->set_back_colour(Qt::white);
            break;
        case PictureBackground::workspace:
            // The workspace background is the palette's Dark colour.
            Picture1_->set_back_colour(palette().color(QPalette::Dark));
            break;
        case PictureBackground::untouched:
            break;
    }
}

void MainFrm::VisProps()
{
    apply_menu_state(MenuState::model_loaded);
}

void MainFrm::VisProps2()
{
    apply_menu_state(MenuState::no_model);
}

void MainFrm::VisProps3()
{
    apply_menu_state(MenuState::analysis_running);
}

// ---- load and activation --------------------------------------------------------------------

void MainFrm::Form_Load()
{
    // Centred on the primary screen's available area; with no screen the position is left alone.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
    setWindowTitle(QString::fromStdString(main_window_caption()));
    // Each start chooses the engine solver and load case 1.
    session_.solver_code = kSolverEngine;
    session_.current_load_case = 1.0;
    // The drawing, not the load-case box, has the focus, so that Ctrl+A reaches Analyse.
    Picture1_->setFocus();
    const std::optional<RecentFiles> recent =
        read_recent_files(settings_file_path(session_.run_folders.settings_folder));
    // Without a readable list the recent entries and their separator stay hidden.
    if (recent) {
        recent_files_ = *recent;
        show_recent_entries();
    }
}

void MainFrm::show_recent_entries()
{
    // The separator shows whenever a list was read, even one with no entries.
    items_["null10"]->setVisible(true);
    for (int k = 1; k <= kRecentFileMax; ++k) {
        QAction* item = recentfile_[static_cast<std::size_t>(k)];
        // With a count of 2, entries 1 and 2 get their captions and show; 3 and 4 are hidden.
        const bool used = k <= recent_files_.recent_file_count;
        if (used) {
            item->setText(QString::fromStdString(recent_file_caption(
                k, recent_files_.recent_file_names[static_cast<std::size_t>(k)])));
        }
        item->setVisible(used);
    }
}

void MainFrm::Form_Activate()
{
    // Only the first activation changes the splash timer's interval.
    if (first_activation_done_ == 0) {
        if (splash_) splash_->Timer1().setInterval(kSplashActivatedInterval);
        first_activation_done_ = 1;
    }
    // The main window taking the focus hides a splash left up after a command-line open. The
    // start-up splash is left to its timer.
    if (splash_ && splash_->isVisible() && startup().startup_state != 0) splash_->hide();
}

void MainFrm::changeEvent(QEvent* event)
{
    // ActivationChange comes both on gaining and on losing activation; isActiveWindow keeps only
    // the gain.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) Form_Activate();
    QMainWindow::changeEvent(event);
}

void MainFrm::keyPressEvent(QKeyEvent* event)
{
    // Esc is handled here and not passed to QMainWindow.
    if (event->key() == Qt::Key_Escape) {
        key_press(kEscapeKey);
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void MainFrm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // view_commands_ is created late in the constructor, so a resize before that point skips the
    // view update.
    if (view_commands_) view_commands_->Form_Resize();
}

void MainFrm::key_press(std::int16_t key_ascii)
{
    // Esc stops a running analysis and nothing else: set at rest, the flag would stop the next
    // drawing (Zoom all, a resize) until the load case changed.
    const bool analysing = Timer1_->isActive() || analysis_command_running_;
    // The abort flag is only ever set here, to 1; other keys change nothing.
    if (key_ascii == kEscapeKey && analysing) session_.abort_requested = 1;
}

// ---- file commands --------------------------------------------------------------------------

void MainFrm::Newfile_Click()
{
    commands_.Newfile_Click();
}

void MainFrm::openfileoption_Click()
{
    commands_.openfileoption_Click();
    // The focus goes back to the drawing after opening, so the menu shortcuts keep working.
    Picture1_->setFocus();
}

void MainFrm::open_project_file(std::int16_t& have_path, std::string& path)
{
    commands_.open_project_file(have_path, path);
    Picture1_->setFocus();
}

void MainFrm::initialise_parameters(const std::int16_t& copy_flag)
{
    commands_.initialise_parameters(copy_flag);
}

bool MainFrm::Save_Click()
{
    return save_commands_.Save_Click();
}

bool MainFrm::SaveAs_Click()
{
    return save_commands_.SaveAs_Click();
}

void MainFrm::Closefile_Click()
{
    save_commands_.Closefile_Click();
}

void MainFrm::recentfile_Click(std::int16_t Index)
{
    // An index outside 1 to the current count does nothing: with 2 entries, slot 3 is ignored.
    if (Index < 1 || Index > recent_files_.recent_file_count) return;
    std::string path = recent_file_path(recent_files_, Index);
    std::int16_t have_path = 1;
    commands_.open_project_file(have_path, path);
    // Block overrides held by the Properties commands are cleared after opening a recent project.
    clear_block_overrides();
}

void MainFrm::set_status_text(const std::string& text)
{
    status_host_.set_status_text(text);
}

bool MainFrm::save_picture(const std::string& path)
{
    return Picture1_->surface().save_picture(path);
}

void MainFrm::beep()
{
    QApplication::beep();
}

void MainFrm::show_temp_form()
{
    // Made once on first use and reused afterwards.
    if (!temp_form_) temp_form_ = new TempForm(this);
    temp_form_->show();
}

// The About box: a splash of its own, shown modally until a click hides it, then unloaded.
void MainFrm::aboutoption_Click()
{
    // A local SplashFrm with no intro action; it is destroyed when the method returns.
    SplashFrm about(startup(), {}, this);
    about.show_about();
    // The seams_ callable shows the box instead when given; otherwise the loop below waits on
    // events until a click hides it.
    if (seams_.show_about_modal) {
        seams_.show_about_modal(about);
        return;
    }
    while (about.isVisible()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// ---- ProjectShell ---------------------------------------------------------------------------

bool MainFrm::save_enabled() const
{
    // Saving counts as possible exactly while the Save menu item exists and is enabled.
    const QAction* save = menu_item(MainFrmControl::Save);
    return save != nullptr && save->isEnabled();
}

std::int16_t MainFrm::prompt_to_save()
{
    // A seams_ prompt replaces the save commands' own question.
    return seams_.prompt_to_save ? seams_.prompt_to_save() : save_commands_.prompt_to_save();
}

std::optional<std::string> MainFrm::choose_project_file(const std::string& folder)
{
    if (seams_.choose_project_file) return seams_.choose_project_file(folder);
    const QString chosen =
        QFileDialog::getOpenFileName(this, QString(), QString::fromStdString(folder),
                                     QStringLiteral("TAVO data files (*.tvx);; All files (*.*)"));
    // Cancelling the dialog gives an empty name, returned as no file.
    if (chosen.isEmpty()) return std::nullopt;
    return chosen.toStdString();
}

void MainFrm::clear_picture()
{
    Picture1_->clear();
}

void MainFrm::set_caption(const std::string& caption)
{
    setWindowTitle(QString::fromStdString(caption));
}

void MainFrm::set_mouse_pointers(std::int16_t pointer)
{
    mouse_pointer_ = pointer;
    // Only the hourglass value sets the wait cursor; any other value clears the window cursor, and
    // the picture gets the same value.
    if (pointer == kPointerHourglass) {
        setCursor(Qt::WaitCursor);
    } else {
        unsetCursor();
    }
    view_commands_->set_picture_pointer(pointer);
}

void MainFrm::set_default_pointers()
{
    // The window gets the default cursor while the drawing gets the crosshair.
    mouse_pointer_ = kPointerDefault;
    unsetCursor();
    view_commands_->set_picture_pointer(kPointerCrosshair);
}

void MainFrm::set_load_case_maximum(std::int16_t maximum)
{
    // The spinner's minimum stays 1; a model without cases still shows case 1.
    view_commands_->set_load_case_maximum(maximum);
}

void MainFrm::update_recent_files()
{
    const SavedProjectLocation& saved = session_.saved_project_location;
    // The saved project moves to the top of the list, then the menu is refreshed and the list is
    // written to the settings file.
    move_to_top(recent_files_, saved.saved_project_name, saved.saved_project_folder);
    show_recent_entries();
    write_recent_files(settings_file_path(session_.run_folders.settings_folder), recent_files_);
}

void MainFrm::show_saved_notice(const std::string& text)
{
    Saved_Form_->show_notice(QString::fromStdString(text));
}

void MainFrm::wait_for_saved_notice()
{
    // Paints and timers run while the notice shows; clicks and keys wait for the command to
    // end, so no other command starts inside this one.
    while (Saved_Form_->Timer1().isActive()) {
        // The loop ends when the notice's timer stops; if the timer is not running it does not
        // wait at all.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                        QEventLoop::WaitForMoreEvents);
    }
}

std::optional<std::string> MainFrm::choose_save_file(const std::string& file)
{
    std::optional<std::string> chosen =
        seams_.choose_save_file ? seams_.choose_save_file(file) : run_save_dialog(file);
    // The dialog moves the current directory to the folder it was left in, as Open's does:
    // New names its project there.
    if (chosen) {
        // For "/data/proj/arch.tvx" the current directory becomes "/data/proj"; a name with no
        // slash leaves it unchanged.
        const std::size_t slash = chosen->rfind('/');
        if (slash != std::string::npos) commands_.set_current_directory(chosen->substr(0, slash));
    }
    return chosen;
}

std::optional<std::string> MainFrm::run_save_dialog(const std::string& file)
{
    QFileDialog dialog(this, QStringLiteral("Save As"), QString::fromStdString(file),
                       QStringLiteral("TAVO data files (*.tvx)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The save command asks before replacing a file, once ".tvx" is added to the typed name;
    // the read-only box is not offered.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.selectFile(QString::fromStdString(file));
    // A cancelled dialog or one with no selection gives no file; otherwise only the first selected
    // file is used.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().front().toStdString();
}

void MainFrm::set_summary_enabled(bool enabled)
{
    set_control_enabled(MainFrmControl::summary, enabled);
}

void MainFrm::show_closed_pointers()
{
    view_commands_->set_picture_pointer(kPointerDefault);
    view_commands_->Label1()->clear();  // no read-out over a closed bridge
}

void MainFrm::clear_block_overrides()
{
    // Null-checked, since it is called through a pointer that might not yet exist.
    if (properties_commands_) properties_commands_->clear_block_overrides();
}

void MainFrm::start_new_bridge_wizard()
{
    // The default bridge New has built is drawn behind the wizard.
    std::int16_t mode = -2;
    driver_->run_analysis_step(mode);
    // The wizard opens only after the driver step has returned.
    properties_commands_->start_new_bridge_wizard();
}

void MainFrm::closeEvent(QCloseEvent* event)
{
    // Once the exit path has begun, any further close is accepted at once.
    if (exit_started_) {
        event->accept();
        return;
    }
    // While an analysis command runs the close is refused: the abort is requested and the close
    // box is remembered as the pending exit unless another exit is already pending.
    if (analysis_command_running_) {
        session_.abort_requested = 1;
        if (pending_exit_ == PendingExit::none) pending_exit_ = PendingExit::close_box;
        event->ignore();
        return;
    }
    if (Dialog_dummy_form.saveCheck == 1) {
        // With saveCheck at 1 the user is asked Yes, No or Cancel before leaving.
        const MessageAnswer answer =
            hosts_.messages->show_message(std::string(kSaveQuestionText), MessageIcon::exclamation,
                                          MessageButtons::yes_no_cancel, "TAVO");
        // A save that failed keeps the program running with its changes.
        if (answer == MessageAnswer::yes ? !Save_Click() : answer != MessageAnswer::no) {
            // Yes with a failed save, or Cancel, keeps the window open; No and a successful Yes go
            // on to exit.
            event->ignore();
            return;
        }
        // After a save, the "saved" notice is allowed to finish before the exit path runs.
        if (answer == MessageAnswer::yes) wait_for_saved_notice();
    }
    exit_path();
    event->accept();
}

}  // namespace tavo
