#include "app/main_frm.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QPushButton>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/run_analysis_step.h"
#include "editor/properties_form.h"
#include "platform/errors.h"
#include "support/fakes.h"
#include "support/recording_engine.h"
#include "support/runner_factors.h"
#include "tests/support/test_files.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

using Scratch = tavo::testing::ScratchFolder;

const auto& read_file = tavo::testing::file_text;

// Records the modes it is asked to run and the engine closes. A build sets the number of load
// cases; `missing_library` makes the close take the engine's own exit road.
class FakeDriver final : public AnalysisDriver {
public:
    std::vector<std::int16_t> modes;
    int closes = 0;
    bool missing_library = false;
    std::string start_up_directory;
    AnalysisSession* session = nullptr;

    // A step in this mode raises, as a failure below the window would.
    std::optional<std::int16_t> raising_mode;
    void run_analysis_step(std::int16_t& mode) override
    {
        modes.push_back(mode);
        if (mode == -1 && session != nullptr) session->analysis_load_cases.load_case_count = 3;
        if (raising_mode == mode) raise_error(ErrorKind::file, "step failed");
        if (on_step) on_step(mode);
    }
    std::function<void(std::int16_t)> on_step;
    EngineLibrary* engine_library = nullptr;
    EngineLibrary* engine() override { return engine_library; }
    // The run control's steps and the report, in order; on_start and on_post run inside the
    // assembly and the post-processing.
    std::vector<std::string> calls;
    std::function<void()> on_start;
    std::function<void()> on_post;
    void start_analysis() override
    {
        calls.emplace_back("start");
        if (on_start) on_start();
    }
    void run_lp_solver() override { calls.emplace_back("solve"); }
    void post_process_solution() override
    {
        calls.emplace_back("post");
        if (on_post) on_post();
    }
    void write_rtf_report() override { calls.emplace_back("report"); }
    std::int32_t close_engine_bridge(EngineExitHost& exit_host) override
    {
        ++closes;
        if (missing_library) {
            if (exit_host.project_dirty()) exit_host.prompt_to_save();
            exit_host.change_directory(start_up_directory);
            exit_host.note_down_temp_dir();
            exit_host.end_program();
        }
        return 0;
    }
};

// Records the documents and addresses it is asked to open; every opening succeeds.
class RecordingShell final : public ShellHost {
public:
    std::vector<std::string> opened;  // folder & file, or the address
    std::int32_t open_file_with_shell(const std::string& folder, const std::string& file) override
    {
        opened.push_back(folder + file);
        return kShellOpened;
    }
    std::int32_t open_address(const std::string& address) override
    {
        opened.push_back(address);
        return kShellOpened;
    }
};

// A main window over fakes, with its run folders in a scratch tree.
struct Window {
    RecordingShell shell;
    Scratch scratch;
    testing::FakeMessageHost messages;
    testing::FakeFolderHost folders;
    NullEventPump events;
    FakeDriver driver;
    int ends = 0;
    int prompts = 0;
    int modal_reports = 0;
    // Captions of the Properties dialogs shown, in order; on_properties acts on each.
    std::vector<std::string> properties_shown;
    std::function<void(Properties_form&)> on_properties;
    std::function<void(SplashFrm&)> on_about;
    std::int16_t prompt_answer = 3;
    std::unique_ptr<MainFrm> frm;
    std::string settings;
    std::string working;

    Window()
    {
        MainFrmSeams seams;
        seams.shell = &shell;
        seams.messages = &messages;
        seams.folders = &folders;
        seams.events = &events;
        seams.end_program = [this] { ++ends; };
        seams.prompt_to_save = [this] {
            ++prompts;
            return prompt_answer;
        };
        seams.choose_project_file = [](const std::string&) { return std::nullopt; };
        seams.show_history_modal = [this](IterationFrm&) { ++modal_reports; };
        seams.show_properties_modal = [this](Properties_form& form) {
            properties_shown.push_back(form.windowTitle().toStdString());
            if (on_properties) on_properties(form);
        };
        seams.show_about_modal = [this](SplashFrm& about) {
            if (on_about) on_about(about);
        };
        frm = std::make_unique<MainFrm>(seams);
        settings = scratch.folder("settings");
        working = scratch.folder("temp/tvx42");
        RunFolders& run = frm->session().run_folders;
        run.settings_folder = settings;
        run.working_folder = working;
        run.working_stem = "temp";
        run.start_up_directory = fs::current_path().string();
        driver.session = &frm->session();
        driver.start_up_directory = run.start_up_directory;
        frm->set_analysis_driver(&driver);
        frm->Form_Load();
    }

    void open(const std::string& path)
    {
        std::int16_t have_path = 1;
        std::string p = path;
        frm->open_project_file(have_path, p);
    }

    std::string temp_list() const { return read_file(fs::path(settings) / "tavo.in2"); }
};

std::vector<MainFrmControl> all_controls()
{
    std::vector<MainFrmControl> controls;
    for (int c = 0; c <= static_cast<int>(MainFrmControl::vscroll1); ++c) {
        controls.push_back(static_cast<MainFrmControl>(c));
    }
    return controls;
}

bool control_enabled(const MainFrm& frm, MainFrmControl control)
{
    if (control == MainFrmControl::hscroll1) return frm.hscroll1()->isEnabled();
    if (control == MainFrmControl::vscroll1) return frm.vscroll1()->isEnabled();
    QAction* action = is_toolbar_button(control) ? frm.toolbar_button(control_index(control))
                                                 : frm.menu_item(control);
    EXPECT_NE(action, nullptr) << control_name(control) << " " << control_index(control);
    if (action == nullptr) return false;
    if (action->isVisible()) return action->isEnabled();
    // A hidden item reads as disabled; shown, it takes the value it was given.
    action->setVisible(true);
    const bool enabled = action->isEnabled();
    action->setVisible(false);
    return enabled;
}

// Every member the state sets has the state's value.
void expect_state(const MainFrm& frm, MenuState state)
{
    const MenuStateRow& row = menu_state_row(state);
    for (MainFrmControl c : all_controls()) {
        const std::optional<bool> wanted = enabled_in(row, c);
        if (!wanted) continue;
        EXPECT_EQ(control_enabled(frm, c), *wanted) << control_name(c) << " " << control_index(c)
                                                    << " in state " << static_cast<int>(state);
    }
}

TEST(MainFrm, MenusAndToolbarCarryTheirNamesCaptionsAndShortcuts)
{
    Window w;
    struct Row {
        const char* name;
        const char* caption;
        const char* shortcut;
    };
    const Row rows[] = {
        {"Newfile", "&New...", "Ctrl+N"},
        {"openfileoption", "&Open...", "Ctrl+O"},
        {"Closefile", "&Close", ""},
        {"Save", "&Save", "Ctrl+S"},
        {"SaveAs", "Save &As...", ""},
        {"Exitoption", "E&xit", ""},
        {"shextforce", "Show &dead load pressures", ""},
        {"shliveloads", "Show &live load pressures", ""},
        {"shconstraints", "Show inter-block con&straints ", ""},
        {"shcontacts", "Show inter-block &contacts ", ""},
        {"Revealcent", "Reveal &arch centreline", ""},
        {"Revealringsep", "Reveal &ring constraints", ""},
        {"shthrust", "Show &thrust-line", "Ctrl+T"},
        {"sh_hinges", "Show &hinges", "Ctrl+H"},
        {"viewcontrol", "&Magnify displacements", ""},
        {"zoom_in", "Zoom &in", ""},
        {"Zoom_out", "Zoom &out", ""},
        {"zoom_all", "Zoom &all", ""},
        {"summary", "&Report output", "Ctrl+R"},
        {"IterativeReport", "Iterati&ve analysis report", ""},
        {"Geometry", "&Geometry", "Ctrl+G"},
        {"Materials", "&Materials", "Ctrl+M"},
        {"loading", "&Loading", "Ctrl+L"},
        {"Advanced_properties", "&Advanced", ""},
        {"Comments", "&Project Details", ""},
        {"AnalysisGo", "&Analyse", "Ctrl+A"},
        {"AnalysisGoGross", "Analyse (gross disp)", ""},
        {"Solver_type", "&Solver", ""},
        {"New_engine_optimiser", "&PCx (new internal)", ""},
        {"help", "&Help", "F1"},
        {"aboutoption", "&About", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto* action = w.frm->findChild<QAction*>(QString::fromLatin1(row.name));
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text().toStdString(), row.caption);
        EXPECT_EQ(action->shortcut().toString().toStdString(), row.shortcut);
    }
    // Hidden as designed: the gross analysis, the solver choice and the two reveal items.
    for (const char* hidden : {"AnalysisGoGross", "Solver_type", "Revealcent", "Revealringsep"}) {
        EXPECT_FALSE(w.frm->findChild<QAction*>(QString::fromLatin1(hidden))->isVisible())
            << hidden;
    }
    // Check marks as designed; read_view_menu_flags reads them through the view host.
    const ViewMenuHost& view = *w.frm->hosts().view_menu;
    EXPECT_TRUE(view.is_checked(ViewMenuItem::shextforce));
    EXPECT_TRUE(view.is_checked(ViewMenuItem::sh_hinges));
    EXPECT_FALSE(view.is_checked(ViewMenuItem::shcontacts));
    EXPECT_FALSE(view.is_checked(ViewMenuItem::shthrust));

    struct Button {
        int position;
        const char* key;
        const char* tip;
    };
    const Button buttons[] = {{1, "Loadfile", "Open file"},
                              {2, "Savefile", "Save file"},
                              {4, "Geometry", "Modify geometry"},
                              {5, "Materials", "Modify material properties"},
                              {6, "Loading", "Modify loading on bridge"},
                              {13, "Analyse", "Analyse"},
                              {15, "zoomin", "Zoom in"},
                              {16, "zoomout", "Zoom out"}};
    for (const Button& b : buttons) {
        const QAction* action = w.frm->toolbar_button(b.position);
        ASSERT_NE(action, nullptr) << b.position;
        EXPECT_EQ(action->data().toString().toStdString(), b.key);
        EXPECT_EQ(action->toolTip().toStdString(), b.tip);
    }
    EXPECT_EQ(w.frm->toolbar_button(3), nullptr);
    EXPECT_EQ(w.frm->windowTitle().toStdString(), "TAVO 1.5");
    EXPECT_EQ(w.frm->session().solver_code, kSolverEngine);
}

TEST(MainFrm, AppliesTheStateTable)
{
    Window w;
    // As designed: the no-model state, with New, Open and the open button available.
    expect_state(*w.frm, MenuState::no_model);
    EXPECT_TRUE(w.frm->menu_item(MainFrmControl::Newfile)->isEnabled());
    EXPECT_TRUE(w.frm->toolbar_button(1)->isEnabled());
    EXPECT_NE(w.frm->Picture1()->back_colour(), QColor(Qt::white));

    w.frm->VisProps();
    expect_state(*w.frm, MenuState::model_loaded);
    EXPECT_EQ(w.frm->Picture1()->back_colour(), QColor(Qt::white));

    w.frm->UpDown1()->setMaximum(5);
    w.frm->Text1()->setText(QStringLiteral("4"));
    w.frm->VisProps3();
    expect_state(*w.frm, MenuState::analysis_running);
    EXPECT_EQ(w.frm->Text1()->text().toStdString(), "1");
    EXPECT_EQ(w.frm->UpDown1()->maximum(), 1);

    w.frm->VisProps();
    w.frm->apply_menu_state(MenuState::results_present);
    expect_state(*w.frm, MenuState::results_present);
    EXPECT_TRUE(w.frm->menu_item(MainFrmControl::Save)->isEnabled());  // left as it was

    w.frm->hosts().status->set_status_text("Failure load factor = 2");
    w.frm->setWindowTitle(QStringLiteral("TAVO 1.5 - b"));
    w.frm->VisProps2();
    expect_state(*w.frm, MenuState::no_model);
    EXPECT_EQ(w.frm->status_text(), "");
    EXPECT_EQ(w.frm->windowTitle().toStdString(), "TAVO 1.5");
    EXPECT_TRUE(w.frm->menu_item(MainFrmControl::openfileoption)->isEnabled());
}

TEST(MainFrm, OpeningAnExampleBuildsItAndEnablesTheModelMenus)
{
    for (const char* example : {"single_span", "two_span"}) {
        SCOPED_TRACE(example);
        Window w;
        const std::string path =
            std::string(TAVO_FIXTURES_DIR) + "/../../examples/" + example + ".tvx";
        const std::string before = read_file(path);
        w.open(path);

        EXPECT_EQ(w.driver.modes, std::vector<std::int16_t>{-1});
        expect_state(*w.frm, MenuState::model_loaded);
        EXPECT_EQ(w.frm->windowTitle().toStdString(), std::string("TAVO 1.5 - ") + example);
        EXPECT_EQ(read_file(w.working + "temp.tvx"), before);
        EXPECT_EQ(w.frm->UpDown1()->maximum(), 3);
        EXPECT_EQ(w.frm->Picture1()->mouse_pointer(), kPointerCrosshair);
        EXPECT_EQ(w.frm->Picture1()->back_colour(), QColor(Qt::white));
        EXPECT_TRUE(w.messages.shown.empty());
    }
}

TEST(MainFrm, NewBuildsTheDefaultBridgeAndShowsIt)
{
    Window w;
    const std::string folder = w.scratch.folder("projects");
    w.frm->commands().set_current_directory(folder.substr(0, folder.size() - 1));
    w.frm->menu_item(MainFrmControl::Newfile)->trigger();
    EXPECT_EQ(w.frm->windowTitle().toStdString(), "TAVO 1.5 - bridge1");
    // Built, then drawn again in the fitted view until the wizard takes over.
    EXPECT_EQ(w.driver.modes, (std::vector<std::int16_t>{-1, -2}));
    expect_state(*w.frm, MenuState::model_loaded);

    // New and Open are refused while an analysis shows the hourglass.
    w.frm->set_mouse_pointers(kPointerHourglass);
    w.frm->Newfile_Click();
    EXPECT_EQ(w.driver.modes.size(), 2u);
}

TEST(MainFrm, NewRunsTheWizardWhoseCancelLeavesNoModelAndFinishBuildsIt)
{
    Window w;
    const std::string folder = w.scratch.folder("projects");
    w.frm->commands().set_current_directory(folder.substr(0, folder.size() - 1));
    // The pointer's read-out over the drawing, as a move over the bridge leaves it.
    QLabel* read_out = w.frm->view_commands().Label1();
    w.on_properties = [read_out](Properties_form& form) {
        read_out->setText(QStringLiteral("x: 2220, y:-60"));
        form.quit_button_Click();
    };
    w.frm->menu_item(MainFrmControl::Newfile)->trigger();
    ASSERT_EQ(w.properties_shown, std::vector<std::string>{"New bridge wizard - Step 1 - Geometry"});
    expect_state(*w.frm, MenuState::no_model);
    // Regression: the read-out stayed over a window with no project open.
    EXPECT_TRUE(read_out->text().isEmpty()) << read_out->text().toStdString();

    w.on_properties = [](Properties_form& form) {
        form.Forward_button_Click();
        form.Save_and_exit_button_Click();
    };
    w.frm->menu_item(MainFrmControl::Newfile)->trigger();
    EXPECT_EQ(w.driver.modes, (std::vector<std::int16_t>{-1, -2, -1, -2, -1}));
    expect_state(*w.frm, MenuState::model_loaded);
    EXPECT_EQ(w.frm->dirty_flag(), 1);
}

TEST(MainFrm, ExitRunsTheExitPathOnce)
{
    Window w;
    auto* exit = w.frm->findChild<QAction*>(QStringLiteral("Exitoption"));
    ASSERT_NE(exit, nullptr);

    // Unsaved changes and Cancel: the program keeps running.
    w.frm->Dialog_dummy_form.saveCheck = 1;
    w.prompt_answer = 1;
    exit->trigger();
    EXPECT_EQ(w.prompts, 1);
    EXPECT_EQ(w.ends, 0);
    EXPECT_FALSE(fs::exists(fs::path(w.settings) / "tavo.in2"));

    w.prompt_answer = 3;
    exit->trigger();
    EXPECT_EQ(w.ends, 1);
    EXPECT_EQ(w.driver.closes, 1);
    EXPECT_EQ(w.temp_list(), w.working + "\r\n");
    EXPECT_TRUE(w.frm->exit_started());

    // The close that follows the end neither asks nor runs the path again.
    w.frm->close();
    w.frm->Exitoption_Click();
    EXPECT_EQ(w.ends, 1);
    EXPECT_EQ(w.prompts, 2);
    EXPECT_EQ(w.temp_list(), w.working + "\r\n");
}

TEST(MainFrm, CloseBoxAsksWithItsOwnBox)
{
    Window w;
    w.frm->show();
    w.frm->Dialog_dummy_form.saveCheck = 1;
    w.messages.answers.push_back(MessageAnswer::cancel);
    EXPECT_FALSE(w.frm->close());
    ASSERT_EQ(w.messages.shown.size(), 1u);
    EXPECT_EQ(w.messages.shown[0].text, "Do you want to save the current input file?");
    EXPECT_EQ(w.messages.shown[0].buttons, MessageButtons::yes_no_cancel);
    EXPECT_EQ(w.messages.shown[0].icon, MessageIcon::exclamation);
    EXPECT_EQ(w.messages.shown[0].title, "TAVO");
    EXPECT_EQ(w.ends, 0);

    w.messages.answers.push_back(MessageAnswer::no);
    EXPECT_TRUE(w.frm->close());
    EXPECT_EQ(w.ends, 1);
    EXPECT_EQ(w.temp_list(), w.working + "\r\n");
}

TEST(MainFrm, EngineMissingLibraryRoadSharesTheOneExitPath)
{
    Window w;
    w.driver.missing_library = true;
    w.frm->Dialog_dummy_form.saveCheck = 1;
    w.frm->Exitoption_Click();
    // Asked once by Exit; the engine's road does not ask again, note or end twice.
    EXPECT_EQ(w.prompts, 1);
    EXPECT_EQ(w.ends, 1);
    EXPECT_EQ(w.temp_list(), w.working + "\r\n");
}

// Regression: SIGTERM ended the program at once and left its working folder behind for good.
TEST(MainFrm, ATerminationRequestLeavesThroughTheExitPathWithoutAsking)
{
    Window w;
    w.frm->Dialog_dummy_form.saveCheck = 1;  // unsaved changes: a logout cannot be asked
    w.frm->terminate_requested();
    EXPECT_EQ(w.prompts, 0);
    EXPECT_EQ(w.driver.closes, 1);
    EXPECT_EQ(w.ends, 1);
    EXPECT_EQ(w.temp_list(), w.working + "\r\n");
    w.frm->terminate_requested();
    EXPECT_EQ(w.ends, 1);

    // During a table-road pass: the pass is stopped first, then the program leaves.
    Window busy;
    busy.open(std::string(TAVO_FIXTURES_DIR) + "/../../examples/single_span.tvx");
    busy.frm->session().solver_code = kSolverInternalSimplex;
    int ends_during_pass = -1;
    busy.driver.on_post = [&] {
        busy.frm->terminate_requested();
        ends_during_pass = busy.ends;
    };
    busy.frm->AnalysisGo_Click();
    EXPECT_EQ(ends_during_pass, 0);
    EXPECT_EQ(busy.ends, 1);
    EXPECT_EQ(busy.driver.closes, 1);
}

// Regression: Esc at rest set the abort flag, and Zoom all and a resize then drew nothing until
// the load case changed. Esc asks only a running analysis to stop.
TEST(MainFrm, EscapeAsksARunningAnalysisToStopAndDoesNothingElse)
{
    Window w;
    w.open(std::string(TAVO_FIXTURES_DIR) + "/../../examples/single_span.tvx");
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(w.frm->Picture1(), &esc);
    QCoreApplication::sendEvent(w.frm.get(), &esc);
    EXPECT_EQ(w.frm->session().abort_requested, 0);

    // The engine's solve under way: its polling timer runs.
    w.frm->Timer1().start(60000);
    QCoreApplication::sendEvent(w.frm->Picture1(), &esc);
    EXPECT_EQ(w.frm->session().abort_requested, 1);
    w.frm->Timer1().stop();
}

// Regression: About was shown modeless, never unloaded, and its caption named another platform.
TEST(MainFrm, AboutIsModalNamesThisPlatformAndIsUnloaded)
{
    Window w;
    w.frm->startup().startup_state = 1;
    bool was_modal = false;
    QString caption;
    w.on_about = [&](SplashFrm& about) {
        was_modal = about.isVisible() && about.windowModality() == Qt::ApplicationModal;
        caption = about.windowTitle();
        QTest::mouseClick(&about, Qt::LeftButton);
        EXPECT_FALSE(about.isVisible());
    };
    w.frm->findChild<QAction*>(QStringLiteral("aboutoption"))->trigger();
    EXPECT_TRUE(was_modal);
    EXPECT_EQ(caption.toStdString(), "TAVO v.1.5 for Linux");
    EXPECT_TRUE(w.frm->findChildren<SplashFrm*>().isEmpty());
}

// Help > Help and F1 open the user's guide's index page beside the program through the opener;
// the build puts the guide there.
TEST(MainFrm, HelpAndF1OpenTheGuideBesideTheProgram)
{
    Window w;
    w.frm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.frm.get()));
    w.frm->activateWindow();
    QCoreApplication::processEvents();
    w.frm->findChild<QAction*>(QStringLiteral("help"))->trigger();
    QTest::keyClick(w.frm->Picture1(), Qt::Key_F1);
    const std::string guide = executable_folder() + "guide/";
    const std::string index = guide + "index.html";
    EXPECT_EQ(w.shell.opened, (std::vector<std::string>{index, index}));
    EXPECT_TRUE(fs::is_regular_file(index)) << index;

    // F1 in the iteration history and in the Properties dialog: their sections of the guide
    // (Geometry opens on its Global page).
    w.shell.opened.clear();
    w.frm->iteration_frm().show();
    QApplication::setActiveWindow(&w.frm->iteration_frm());
    QTest::keyClick(&w.frm->iteration_frm(), Qt::Key_F1);
    w.frm->iteration_frm().hide();
    w.open(std::string(TAVO_FIXTURES_DIR) + "/../../examples/single_span.tvx");
    w.on_properties = [](Properties_form& form) {
        form.show();
        QApplication::setActiveWindow(&form);
        QTest::keyClick(&form, Qt::Key_F1);
        form.quit_button_Click();
    };
    w.frm->menu_item(MainFrmControl::Geometry)->trigger();
    EXPECT_EQ(w.shell.opened, (std::vector<std::string>{guide + "main_window.html#history",
                                                        guide + "geometry.html#global"}));
    EXPECT_TRUE(w.messages.shown.empty());
}

// Regression: the load-case box had the focus at start-up and after Open, so Ctrl+A selected its
// text on the paths the shortcut filter does not cover.
TEST(MainFrm, TheDrawingHasTheFocusAtStartUpAndAfterOpen)
{
    Window w;
    w.frm->Form_Load();
    w.frm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.frm.get()));
    w.frm->activateWindow();
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(w.frm->Picture1()));

    w.frm->Text1()->setFocus();
    w.open(std::string(TAVO_FIXTURES_DIR) + "/../../examples/single_span.tvx");
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(w.frm->Picture1()));
    w.frm->session().solver_code = kSolverInternalSimplex;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(std::count(w.driver.calls.begin(), w.driver.calls.end(), "start"), 1);
}

// Regression: the load-case box, and its spinner once its arrows were used, took Ctrl+A as
// "select all": menu shortcuts work whatever control has the focus.
TEST(MainFrm, CtrlAStartsAnalyseFromTheLoadCaseBoxAndItsSpinner)
{
    for (const bool spinner : {false, true}) {
        SCOPED_TRACE(spinner ? "spinner" : "box");
        Window w;
        w.open(std::string(TAVO_FIXTURES_DIR) + "/../../examples/single_span.tvx");
        w.frm->session().solver_code = kSolverInternalSimplex;
        w.frm->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.frm.get()));
        w.frm->activateWindow();
        QWidget* control = spinner ? static_cast<QWidget*>(w.frm->UpDown1()) : w.frm->Text1();
        control->setFocus();
        QCoreApplication::processEvents();
        if (spinner) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(std::count(w.driver.calls.begin(), w.driver.calls.end(), "start"), 1);
        EXPECT_EQ(w.frm->Text1()->text(), "1");
    }
}

TEST(MainFrm, TableRoadAnalyseRebuildsAfterAnAbortRunsItsPassAndReportsOnce)
{
    Window w;
    w.open(std::string(TAVO_FIXTURES_DIR) + "/../../examples/single_span.tvx");
    w.frm->session().solver_code = kSolverInternalSimplex;
    w.frm->session().abort_requested = 1;  // Esc since the model was built
    // A second Analyse reaching the window while the pass lets events run is refused.
    w.driver.on_post = [&w] { w.frm->AnalysisGo_Click(); };

    w.frm->AnalysisGo_Click();
    EXPECT_EQ(w.driver.modes, (std::vector<std::int16_t>{-1, -1}));
    EXPECT_EQ(w.driver.calls, (std::vector<std::string>{"start", "solve", "post", "report"}));
    EXPECT_EQ(w.frm->session().abort_requested, 0);
    EXPECT_EQ(w.frm->iteration_history().size(), 3u);
    EXPECT_EQ(w.frm->iteration_frm().lines(), w.frm->iteration_history());
    EXPECT_TRUE(w.frm->menu_item(MainFrmControl::summary)->isEnabled());
    EXPECT_FALSE(w.frm->menu_item(MainFrmControl::AnalysisGo)->isEnabled());
    EXPECT_FALSE(w.frm->menu_item(MainFrmControl::IterativeReport)->isEnabled());
}

// Regression: an error raised by a pass (an unwritable gross-displacement history) must not
// unwind through the event loop.
TEST(MainFrm, TableRoadStepThatRaisesIsShownAndAnalyseStaysAvailable)
{
    Window w;
    w.open(std::string(TAVO_FIXTURES_DIR) + "/../../examples/single_span.tvx");
    w.frm->session().solver_code = kSolverInternalSimplex;
    w.driver.on_post = [] { raise_error(ErrorKind::file, "cannot append to bridge.grd"); };

    EXPECT_NO_THROW(w.frm->AnalysisGo_Click());
    ASSERT_EQ(w.messages.shown.size(), 1u);
    EXPECT_EQ(w.messages.shown[0].text, "cannot append to bridge.grd");
    EXPECT_EQ(w.frm->status_text(), "Analysis aborted");
    EXPECT_TRUE(w.frm->menu_item(MainFrmControl::AnalysisGo)->isEnabled());
    EXPECT_FALSE(w.frm->menu_item(MainFrmControl::summary)->isEnabled());
    EXPECT_FALSE(w.frm->shows_hourglass());

    // Nothing is left running: the next Analyse goes ahead.
    w.driver.on_post = nullptr;
    w.frm->AnalysisGo_Click();
    EXPECT_EQ(std::count(w.driver.calls.begin(), w.driver.calls.end(), "start"), 2);
}

// Regression: Exit or the close box reached the window while a table-road pass let events run
// and ended the program below the running command, which then went on passing and reporting.
TEST(MainFrm, ExitDuringATableRoadPassStopsThePassesThenExits)
{
    for (const bool close_box : {false, true}) {
        SCOPED_TRACE(close_box ? "close box" : "Exit command");
        Window w;
        w.open(std::string(TAVO_FIXTURES_DIR) + "/../../examples/single_span.tvx");
        w.frm->show();
        w.frm->session().solver_code = kSolverInternalSimplex;
        w.frm->session().crushing_iteration_settings.finite_strength_on = 1.0;
        w.frm->session().crushing_iteration_settings.max_crushing_iterations = 10.0;
        int ends_during_pass = -1;
        w.driver.on_post = [&] {
            if (close_box) {
                EXPECT_FALSE(w.frm->close());
            } else {
                w.frm->Exitoption_Click();
            }
            ends_during_pass = w.ends;
        };

        w.frm->AnalysisGo_Click();
        EXPECT_EQ(ends_during_pass, 0);
        // One pass, aborted; the report is not held up in front of a user on the way out.
        EXPECT_EQ(std::count(w.driver.calls.begin(), w.driver.calls.end(), "start"), 1);
        EXPECT_EQ(w.modal_reports, 0);
        EXPECT_EQ(w.ends, 1);
        EXPECT_EQ(w.driver.closes, 1);
        EXPECT_TRUE(w.frm->exit_started());
    }
}

// The same for an Exit that arrives while the model is handed to the engine (the hand-over
// lets events run while the library still stops an earlier solve).
TEST(MainFrm, ExitDuringTheEngineHandOverExitsAfterTheCommand)
{
    Window w;
    w.open(std::string(TAVO_FIXTURES_DIR) + "/../../examples/single_span.tvx");
    testing::RecordingEngine engine;
    w.driver.engine_library = &engine;
    int ends_during_hand_over = -1;
    w.driver.on_start = [&] {
        w.frm->Exitoption_Click();
        ends_during_hand_over = w.ends;
    };

    w.frm->AnalysisGo_Click();
    EXPECT_EQ(ends_during_hand_over, 0);
    EXPECT_EQ(w.frm->session().abort_requested, 1);
    EXPECT_EQ(w.ends, 1);
    EXPECT_FALSE(w.frm->Timer1().isActive());
}

// Regression: the engine road called the central procedure itself and went around the run
// control (no zoom reset, no gross-displacement step, no Solver menu).
TEST(MainFrm, EngineRoadAnalyseStartsThroughTheRunControl)
{
    Window w;
    w.open(std::string(TAVO_FIXTURES_DIR) + "/../../examples/single_span.tvx");
    testing::RecordingEngine engine;
    w.driver.engine_library = &engine;
    w.frm->AnalysisGo_Click();
    EXPECT_EQ(w.driver.calls, std::vector<std::string>{"start"});
    EXPECT_EQ(w.driver.modes, std::vector<std::int16_t>{-1});
}

// Regression: a failure raised inside the polling tick unwound through the timer's slot.
TEST(MainFrm, EngineTickThatRaisesIsShownAndStopsThePolling)
{
    Window w;
    w.open(std::string(TAVO_FIXTURES_DIR) + "/../../examples/single_span.tvx");
    testing::RecordingEngine engine;
    engine.finished_case = 1;
    engine.load_factors[1] = 2.5;
    w.driver.engine_library = &engine;
    // The post-processing of the finished case.
    w.driver.on_post = [] { raise_error(ErrorKind::file, "step failed"); };
    w.frm->set_poll_interval(100);

    EXPECT_NO_THROW(w.frm->Timer1_Timer());
    EXPECT_FALSE(w.frm->Timer1().isActive());
    EXPECT_EQ(engine.count("TAVO_kill_analysis"), 1u);
    ASSERT_EQ(w.messages.shown.size(), 1u);
    EXPECT_EQ(w.messages.shown[0].text, "step failed");
    EXPECT_EQ(w.frm->status_text(), "Analysis aborted");
    EXPECT_TRUE(w.frm->menu_item(MainFrmControl::AnalysisGo)->isEnabled());
    EXPECT_FALSE(w.frm->shows_hourglass());
}

}  // namespace
}  // namespace tavo

namespace tavo {
namespace {

TEST(MainFrm, PropertiesMenuToolbarAndKeysOpenTheDialogForTheirLauncher)
{
    Window w;
    w.open(std::string(TAVO_FIXTURES_DIR) + "/../../examples/two_span.tvx");
    const std::pair<const char*, const char*> items[] = {
        {"Geometry", "Properties - Geometry"},
        {"Materials", "Properties - Materials"},
        {"loading", "Properties - Loading Cases"},
        {"Block_Properties", "Advanced Properties"},
        {"Constraints", "Advanced Properties"},
        {"Comments", "Properties - Project Details"}};
    std::vector<std::string> expected;
    for (const auto& [item, caption] : items) {
        w.frm->findChild<QAction*>(QString::fromLatin1(item))->trigger();
        expected.emplace_back(caption);
    }
    for (int position : {4, 5, 6}) w.frm->toolbar_button(position)->trigger();
    expected.insert(expected.end(), {"Properties - Geometry", "Properties - Materials",
                                     "Properties - Loading Cases"});
    EXPECT_EQ(w.properties_shown, expected);
}

TEST(MainFrm, PropertiesOkRewritesTheWorkingCopyMarksDirtyAndRebuilds)
{
    Window w;
    w.open(std::string(TAVO_FIXTURES_DIR) + "/../../examples/two_span.tvx");
    w.on_properties = [](Properties_form& form) {
        form.Spanspan[1]->setValue(8500);
        form.Save_and_exit_button_Click();
    };
    w.frm->menu_item(MainFrmControl::Geometry)->trigger();
    EXPECT_NE(read_file(w.working + "temp.tvx").find("SPANDATA_1\r\n8500,"), std::string::npos);
    EXPECT_EQ(w.frm->dirty_flag(), 1);
    EXPECT_EQ(w.driver.modes, (std::vector<std::int16_t>{-1, -1}));

    const std::string before = read_file(w.working + "temp.tvx");
    w.on_properties = [](Properties_form& form) {
        form.Spanspan[1]->setValue(9000);
        form.quit_button_Click();
    };
    w.frm->set_dirty_flag(0);
    w.frm->menu_item(MainFrmControl::Geometry)->trigger();
    EXPECT_EQ(read_file(w.working + "temp.tvx"), before);
    EXPECT_EQ(w.frm->dirty_flag(), 0);
    EXPECT_EQ(w.driver.modes.size(), 2u);
}

// Two saves with an edit between them and an unsaved edit after: a revert to revision 1 from
// the revisions page (No at the question) makes the working copy the first save's file again,
// with its load factors; the project file keeps the last save, the caption names the revision
// and the project counts as changed.
TEST(MainFrm, RevertToTheFirstRevisionGivesItsFileAndFactorsBack)
{
    Window w;
    Scratch projects;
    const std::string example = std::string(TAVO_FIXTURES_DIR) + "/../../examples/single_span.tvx";
    const std::string project = projects.path().string() + "/bridge.tvx";
    fs::copy_file(example, project);
    w.open(project);
    ASSERT_TRUE(w.frm->Save_Click());
    const std::string first = read_file(project);

    auto edit_materials = [&](std::function<void(Properties_form&)> edit) {
        w.on_properties = [edit](Properties_form& form) {
            edit(form);
            form.Save_and_exit_button_Click();
        };
        w.frm->findChild<QAction*>(QStringLiteral("Materials"))->trigger();
    };
    edit_materials([](Properties_form& f) { f.Mas_unitwt->setValue(26); });
    ASSERT_TRUE(w.frm->Save_Click());
    const std::string second = read_file(project);
    ASSERT_NE(second, first);
    edit_materials([](Properties_form& f) { f.Fric_rad->setValue(0.45); });
    ASSERT_EQ(w.frm->dirty_flag(), 1);

    w.prompt_answer = 3;
    const int prompts = w.prompts;
    w.on_properties = [](Properties_form& f) {
        FlexGrid& grid = *f.RevisionsGrid;
        EXPECT_EQ(grid.TextMatrix(1, 0) + grid.TextMatrix(2, 0) + grid.TextMatrix(3, 0), "12");
        EXPECT_FALSE(f.Revert_button->isEnabled());
        grid.setCurrent(3, 0);
        f.RevisionsGrid_Click();
        EXPECT_FALSE(f.Revert_button->isEnabled());
        grid.setCurrent(1, 0);
        f.RevisionsGrid_Click();
        EXPECT_TRUE(f.Revert_button->isEnabled());
        EXPECT_TRUE(f.Rev_changes_but->isEnabled());
        EXPECT_TRUE(f.Comparison->isEnabled());
        f.Revert_button_Click();
        EXPECT_TRUE(f.closed);
        EXPECT_EQ(f.selected_revision_number, 1);
    };
    w.frm->findChild<QAction*>(QStringLiteral("Comments"))->trigger();
    EXPECT_EQ(w.prompts, prompts + 1);
    EXPECT_EQ(read_file(w.working + "temp.tvx"), first);
    EXPECT_EQ(read_file(project), second);
    EXPECT_EQ(w.frm->windowTitle().toStdString(), "TAVO 1.5 - bridge [Rev.1]");
    EXPECT_EQ(w.frm->dirty_flag(), 1);
    const std::string out = projects.path().string() + "/factors.txt";
    const std::vector<double> original = testing::runner_load_factors(example, out);
    ASSERT_FALSE(original.empty());
    EXPECT_EQ(testing::runner_load_factors(w.working + "temp.tvx", out), original);
}

}  // namespace
}  // namespace tavo
