// The main window MainFrm: menus, toolbar, status bar and the drawing area Picture1 in the
// four menu states; the New and Open commands with the working copy; the one exit path used
// by the Exit command, the window's close box and the engine library's missing-library road.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <exception>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/analysis_neighbours.h"
#include "analysis/session.h"
#include "app/iteration_frm.h"
#include "app/menu_states.h"
#include "app/picture_box.h"
#include "app/progress_frm.h"
#include "app/project_commands.h"
#include "app/properties_commands.h"
#include "app/qt_hosts.h"
#include "app/real_analysis_driver.h"
#include "app/recent_files.h"
#include "app/report_commands.h"
#include "app/save_commands.h"
#include "app/splash_frm.h"
#include "app/view_commands.h"
#include "platform/clock.h"
#include "platform/host.h"
#include "solvers/analysis_driver.h"
#include "solvers/analysis_passes.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QScrollBar;
class QSpinBox;
class QTimer;
class QToolBar;

namespace tavo {

class SolverMenuActions;

// Replaceable services of the window; empty members take the Qt forms.
struct MainFrmSeams {
    MessageHost* messages = nullptr;  // Qt message boxes over the window
    FolderHost* folders = nullptr;    // QtFolderHost
    EventPump* events = nullptr;      // QtEventPump
    // Ends the program; QCoreApplication::exit(0) when empty.
    std::function<void()> end_program;
    // The Open dialog starting in a folder: the chosen path or nothing; QFileDialog when empty.
    std::function<std::optional<std::string>(const std::string& folder)> choose_project_file;
    // The save question (1 cancel, 2 saved, 3 not saved); the real question when empty.
    std::function<std::int16_t()> prompt_to_save;
    // The Save As dialog starting at a file: the chosen full name or nothing; QFileDialog when
    // empty.
    std::function<std::optional<std::string>(const std::string& file)> choose_save_file;
    // The clock of the archive's revision headers; the system clock when null.
    const Clock* clock = nullptr;
    // Shows the iteration history window modally and returns once it is hidden again;
    // QDialog::exec when empty.
    std::function<void(IterationFrm&)> show_history_modal;
    // Shows the Properties dialog modally and returns once it is closed; QDialog::exec when
    // empty.
    std::function<void(Properties_form&)> show_properties_modal;
    // Opens documents and web pages; QtShellHost when null.
    ShellHost* shell = nullptr;
    // Runs the modal About box until it is hidden; a local event loop when empty.
    std::function<void(SplashFrm&)> show_about_modal;
    // Shows the magnification window modally; QDialog::exec when empty.
    std::function<void(MagnifyFrm&)> show_magnify_modal;
    // Folder of the cursor files "magnify.cur" and "select.cur" and of the user's guide; the
    // executable's folder when empty.
    std::string program_folder;
};

// Positions of Toolbar1 that carry a button.
inline constexpr int kToolbarPositions = 16;


class SavedFrm;

class MainFrm : public QMainWindow,
                public ProjectShell,
                public SaveShell,
                public MainWindowServices,
                public EngineExitHost,
                public EngineTimerHost {
    Q_OBJECT

public:
    explicit MainFrm(MainFrmSeams seams = {}, QWidget* parent = nullptr);
    ~MainFrm() override;

    AnalysisSession& session() { return session_; }
    const HostServices& hosts() const { return hosts_; }
    ProjectCommands& commands() { return commands_; }
    StartupHandOver& startup() { return commands_.startup(); }

    // The driver the window runs the analysis through (not owned); null restores the
    // stand-in that does nothing.
    void set_analysis_driver(AnalysisDriver* driver);
    // What a RealAnalysisDriver borrows from this window.
    RealDriverTargets driver_targets();
    // The report written after an analysis, Report output, Help and the web pages.
    ReportCommands& report_commands() { return *report_commands_; }
    // Shows Temp_form (hidden test buttons Command1 and Command2); one window however often.
    void show_temp_form();
    TempForm* temp_form() const { return temp_form_; }
    // The splash window of the start-up and the About box (not owned).
    void set_splash(SplashFrm* splash) { splash_ = splash; }

    // The hidden form holding the dirty flag: saveCheck 1 while the project has unsaved
    // changes.
    struct DialogDummyForm {
        std::int16_t saveCheck = 0;
    } Dialog_dummy_form;

    // The window's load, once the run's folders are known: centred, captioned, engine road,
    // load case 1, the recent files.
    void Form_Load();

    // File commands.
    void Newfile_Click();
    void openfileoption_Click();
    void open_project_file(std::int16_t& have_path, std::string& path);
    void initialise_parameters(const std::int16_t& copy_flag);
    void Exitoption_Click();
    // Save, Save As: true once the project file holds the working copy.
    bool Save_Click();
    bool SaveAs_Click();
    void Closefile_Click();
    // The File menu's recent entry Index (1 to 4).
    void recentfile_Click(std::int16_t Index);
    SaveCommands& save_commands() { return save_commands_; }
    const RecentFiles& recent_files() const { return recent_files_; }
    SavedFrm& Saved_Form() { return *Saved_Form_; }

    // Menu states.
    void VisProps() override;   // model loaded
    void VisProps2() override;  // no model
    void VisProps3();           // analysis running
    void apply_menu_state(MenuState state);

    // The window's members by their form names: menu items, Toolbar1's buttons by position
    // (null for a position without one), the scroll bars, the load-case box, the drawing.
    QAction* menu_item(MainFrmControl control) const;
    QAction* toolbar_button(int position) const;
    QAction* view_item(ViewMenuItem item) const;
    QScrollBar* hscroll1() const { return hscroll1_; }
    QScrollBar* vscroll1() const { return vscroll1_; }
    QLineEdit* Text1() const { return Text1_; }
    QSpinBox* UpDown1() const { return UpDown1_; }
    PictureBox* Picture1() const { return Picture1_; }
    // Zoom, pan, mouse, magnification, display toggles and the load-case box.
    ViewCommands& view_commands() { return *view_commands_; }
    std::string status_text() const { return status_host_.status_text(); }

    // Mouse pointer of the window and of Picture1 (kPointer... values).
    std::int16_t mouse_pointer() const { return mouse_pointer_; }
    void set_mouse_pointers(std::int16_t pointer) override;

    // Analysis: the Analyse command (the engine road returns once the solve is started, the
    // table road runs every pass before it returns), the engine's polling timer Timer1
    // (stopped at interval 0) and its tick.
    void AnalysisGo_Click();
    // The Properties menu (Geometry_Click, Materials_Click, loading_Click,
    // Block_Properties_Click, Constraints_Click, Comments_Click) and the toolbar's keys.
    void properties_launch(PropertiesLauncher launcher);
    // The hidden Analysis menu item "&Options": the Properties dialog with the analysis
    // options alone.
    void Analysis_options_Click();
    void Toolbar1_ButtonClick(QAction* button);
    PropertiesCommands& properties_commands() { return *properties_commands_; }
    // The history window again, modally (View menu "Iterati&ve analysis report").
    void IterativeReport_Click();
    IterationFrm& iteration_frm() { return *IterationFrm_; }
    ProgressFrm& progress_frm() { return *ProgressFrm_; }
    QTimer& Timer1() { return *Timer1_; }
    void Timer1_Timer();
    // The iteration history's lines, as IterationFrm lists them.
    const std::vector<std::string>& iteration_history() const { return iteration_history_; }
    // EngineTimerHost: a positive interval starts the polling, 0 stops it.
    void set_poll_interval(std::int32_t milliseconds) override;

    // MainWindowServices (clear_picture and end_program serve two bases each).
    void set_status_text(const std::string& text) override;
    bool save_picture(const std::string& path) override;
    void beep() override;

    // ProjectShell
    bool shows_hourglass() const override { return mouse_pointer_ == kPointerHourglass; }
    bool save_enabled() const override;
    std::int16_t dirty_flag() const override { return Dialog_dummy_form.saveCheck; }
    void set_dirty_flag(std::int16_t value) override { Dialog_dummy_form.saveCheck = value; }
    std::int16_t prompt_to_save() override;  // also the engine's exit question
    std::optional<std::string> choose_project_file(const std::string& folder) override;
    void clear_picture() override;
    void set_caption(const std::string& caption) override;
    void set_default_pointers() override;
    void set_load_case_maximum(std::int16_t maximum) override;
    void update_recent_files() override;
    void clear_block_overrides() override;
    void start_new_bridge_wizard() override;
    void hold_messages(bool hold) override { held_messages_->hold(hold); }

    // SaveShell (the members shared with ProjectShell serve both)
    void show_saved_notice(const std::string& text) override;
    void wait_for_saved_notice() override;
    std::optional<std::string> choose_save_file(const std::string& file) override;
    void set_summary_enabled(bool enabled) override;
    void show_closed_pointers() override;

    // EngineExitHost: the steps of the exit path, each taken at most once per run.
    bool project_dirty() const override;
    void change_directory(const std::string& folder) override;
    void note_down_temp_dir() override;
    void end_program() override;

    // A request from outside to end (SIGTERM, a desktop logging out): the exit path without
    // questions, once a running command has stopped.
    void terminate_requested();

    // True once the exit path has started; the window then closes without asking.
    bool exit_started() const { return exit_started_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The Save As dialog itself: the chosen full name, or nothing on Cancel.
    std::optional<std::string> run_save_dialog(const std::string& file);
    void build_menus();
    // The hidden Solver submenu's and "Open output file"'s handlers on their actions.
    void connect_solver_menu();
    void build_toolbar();
    void build_central_area();
    // The File menu's recent entries from recent_files_; the separator null10 shown.
    void show_recent_entries();
    QAction* add_item(QMenu* menu, const char* name, const QString& caption,
                      const QKeySequence& shortcut = {});
    void set_control_enabled(MainFrmControl control, bool enabled);
    void exit_path();
    void Form_Activate();
    void key_press(std::int16_t key_ascii);
    void aboutoption_Click();
    // The history window's list and the copy kept in iteration_history_, changed together.
    void history_unload();
    void history_add(const std::string& line);
    void history_show_progress();
    void history_complete();

    MainFrmSeams seams_;
    AnalysisSession session_;
    QLabel* StatusBar1_ = nullptr;
    QtStatusHost status_host_;
    QtViewMenuHost view_menu_host_;
    std::unique_ptr<QtMessageHost> qt_messages_;
    std::unique_ptr<HoldingMessageHost> held_messages_;  // what hosts_.messages shows through
    std::unique_ptr<QtFolderHost> qt_folders_;
    std::unique_ptr<QtEventPump> qt_events_;
    HostServices hosts_;
    NullAnalysisDriver null_driver_;
    AnalysisDriver* driver_ = &null_driver_;
    ProjectCommands commands_;
    class PropertiesWindow;
    std::unique_ptr<PropertiesWindow> properties_window_;
    std::unique_ptr<PropertiesCommands> properties_commands_;
    SystemClock system_clock_;
    SaveCommands save_commands_;
    RecentFiles recent_files_;
    SavedFrm* Saved_Form_ = nullptr;
    QTimer* Timer1_ = nullptr;
    class PollingWindow;
    std::unique_ptr<EnginePollingWindow> polling_window_;  // a PollingWindow
    class RunWindow;
    std::unique_ptr<RunWindow> run_window_;
    IterationFrm* IterationFrm_ = nullptr;
    ProgressFrm* ProgressFrm_ = nullptr;
    // True while AnalysisGo_Click runs (every table-road pass, or the engine hand-over); a
    // second Analyse that reaches the window while its steps let events run is refused.
    bool analysis_command_running_ = false;
    // An Exit or a close box that arrived while those steps let events run: the analysis is
    // asked to stop and the exit runs once the command has returned, never below its frame.
    enum class PendingExit { none, exit_command, close_box, terminate };
    PendingExit pending_exit_ = PendingExit::none;
    void analyse_command();
    void run_pending_exit();
    // A failure raised through one of the analysis slots: polling stopped, the failure shown,
    // the loaded model left ready for Analyse.
    void recover_from_failed_analysis(const std::exception& failure);
    std::vector<std::string> iteration_history_;
    EngineHistoryListing history_listing_;
    QtShellHost qt_shell_;
    std::unique_ptr<ReportCommands> report_commands_;
    QPointer<TempForm> temp_form_;

    std::map<std::string, QAction*, std::less<>> items_;
    std::unique_ptr<SolverMenuActions> solver_menu_;
    std::array<QAction*, 5> recentfile_{};
    std::array<QAction*, kToolbarPositions + 1> toolbar_buttons_{};
    std::map<ViewMenuItem, QAction*> view_items_;
    QToolBar* Toolbar1_ = nullptr;
    QScrollBar* hscroll1_ = nullptr;
    QScrollBar* vscroll1_ = nullptr;
    QLineEdit* Text1_ = nullptr;
    QSpinBox* UpDown1_ = nullptr;
    PictureBox* Picture1_ = nullptr;
    QPointer<SplashFrm> splash_;
    std::unique_ptr<ViewCommands> view_commands_;

    std::int16_t mouse_pointer_ = kPointerDefault;
    std::int16_t first_activation_done_ = 0;
    bool exit_started_ = false;
    bool temp_dir_noted_ = false;
    bool program_ended_ = false;
};

}  // namespace tavo
