// The main window's file commands with saving: the exit after a failed save, the recent
// entries of the File menu and the welcome dialog.
#include <gtest/gtest.h>

#include <QLabel>

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/intro_frm.h"
#include "app/main_frm.h"
#include "app/report_commands.h"
#include "app/saved_frm.h"
#include "editor/properties_form.h"
#include "support/fakes.h"
#include "support/test_files.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;
using testing::file_text;

const std::string kExample = std::string(TAVO_FIXTURES_DIR) + "/template.tvx";

// A main window over fakes and a driver that does nothing, its folders in a scratch tree.
struct Window {
    testing::ScratchFolder scratch;
    testing::FakeMessageHost messages;
    testing::FakeFolderHost folders;
    NullEventPump events;
    NullAnalysisDriver driver;
    FixedClock clock{LocalTime{2024, 3, 5, 9, 7, 3}};
    int ends = 0;
    std::optional<std::string> save_choice;
    std::optional<std::string> open_choice;  // the Open dialog's answer (nothing: Cancel)
    std::vector<std::string> open_folders;   // where each Open dialog started
    int wizards = 0;                         // new-bridge wizards shown (and cancelled)
    std::unique_ptr<MainFrm> frm;
    std::string settings = scratch.folder("settings");
    std::string working = scratch.folder("temp/tvx42");
    std::string user = scratch.folder("user");
    // The desktop's opener: logs the address it is given, one a line, and fails while a file
    // beside the log named ".fail" exists.
    std::string opened_log = scratch.folder() + "opened.txt";
    QtShellHost opener{
        {"/bin/sh", "-c", "printf '%s\\n' \"$1\" >> \"$0\"; test ! -e \"$0.fail\"", opened_log},
        2000};

    Window() { make(); }

    // A new window over the same folders, as at the next start.
    void make()
    {
        MainFrmSeams seams;
        seams.messages = &messages;
        seams.folders = &folders;
        seams.events = &events;
        seams.clock = &clock;
        seams.end_program = [this] { ++ends; };
        seams.choose_save_file = [this](const std::string&) { return save_choice; };
        seams.choose_project_file = [this](const std::string& folder) {
            open_folders.push_back(folder);
            return open_choice;
        };
        seams.show_properties_modal = [this](Properties_form& form) {
            ++wizards;
            form.quit_button_Click();
        };
        seams.shell = &opener;
        frm = std::make_unique<MainFrm>(seams);
        RunFolders& run = frm->session().run_folders;
        run.settings_folder = settings;
        run.working_folder = working;
        run.working_stem = "temp";
        run.start_up_directory = fs::current_path().string();
        frm->set_analysis_driver(&driver);
        frm->Form_Load();
    }

    void open(const std::string& path)
    {
        std::int16_t have_path = 1;
        std::string p = path;
        frm->open_project_file(have_path, p);
    }

    std::vector<std::string> recent_captions() const
    {
        std::vector<std::string> captions;
        for (int k = 1; k <= 4; ++k) {
            auto* item = frm->findChild<QAction*>(QStringLiteral("recentfile(%1)").arg(k));
            if (item != nullptr && item->isVisible()) captions.push_back(item->text().toStdString());
        }
        return captions;
    }
};

TEST(SaveWindow, ExitAfterAFailedSaveKeepsRunningAndAsksAgain)
{
    Window w;
    w.frm->show();
    fs::copy_file(kExample, w.user + "bridge.tvx");
    w.open(w.user + "bridge.tvx");
    w.frm->Dialog_dummy_form.saveCheck = 1;
    fs::remove_all(w.user);

    // Yes, then Cancel on the failure box: still running, still dirty.
    w.messages.answers = {MessageAnswer::yes, MessageAnswer::cancel};
    w.frm->Exitoption_Click();
    EXPECT_EQ(w.ends, 0);
    EXPECT_EQ(w.frm->Dialog_dummy_form.saveCheck, 1);
    ASSERT_EQ(w.messages.shown.size(), 2u);
    EXPECT_EQ(w.messages.shown[1].buttons, MessageButtons::retry_cancel);

    // The close box the same way.
    w.messages.answers = {MessageAnswer::yes, MessageAnswer::cancel};
    EXPECT_FALSE(w.frm->close());
    EXPECT_EQ(w.ends, 0);

    w.messages.answers = {MessageAnswer::no};
    w.frm->Exitoption_Click();
    EXPECT_EQ(w.messages.shown[4].text, "Do you want to save the current input file?");
    EXPECT_EQ(w.ends, 1);
}

// Regression: a No to the save question cleared the dirty flag at once, so an Open cancelled
// or refused after it left the change unmarked and the next Exit went without asking.
TEST(SaveWindow, ANoKeepsTheChangeMarkedUntilAnotherProjectIsOpen)
{
    Window w;
    fs::copy_file(kExample, w.user + "a.tvx");
    fs::copy_file(kExample, w.user + "b.tvx");
    w.scratch.write("user/bad.tvx", "not a project\r\n");
    w.open(w.user + "a.tvx");
    w.frm->Dialog_dummy_form.saveCheck = 1;  // as the Properties dialog's OK leaves it
    const std::string question = "Do you want to save the current input file?";

    struct Row {
        const char* name;
        std::optional<std::string> choice;  // the Open dialog's answer
        std::size_t boxes;                  // the question, and the refusal
    } rows[] = {
        {"the dialog cancelled", std::nullopt, 1},
        {"a file that is no project", w.user + "bad.tvx", 2},
        {"a file that is not there", w.user + "gone.tvx", 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        w.messages.shown.clear();
        w.messages.answers = {MessageAnswer::no};
        w.open_choice = row.choice;
        w.frm->openfileoption_Click();
        ASSERT_EQ(w.messages.shown.size(), row.boxes);
        EXPECT_EQ(w.messages.shown[0].text, question);
        EXPECT_EQ(w.frm->Dialog_dummy_form.saveCheck, 1);
        EXPECT_EQ(w.frm->session().saved_project_location.saved_project_name, "a");
    }
    // New whose default project cannot be written: the change stays marked too.
    RunFolders& run = w.frm->session().run_folders;
    run.working_folder = w.scratch.folder() + "gone/";
    w.messages.shown.clear();
    w.messages.answers = {MessageAnswer::no};
    w.frm->Newfile_Click();
    run.working_folder = w.working;
    EXPECT_EQ(w.messages.shown.size(), 2u);
    EXPECT_EQ(w.frm->Dialog_dummy_form.saveCheck, 1);

    // Exit asks.
    w.messages.shown.clear();
    w.messages.answers = {MessageAnswer::cancel};
    w.frm->Exitoption_Click();
    ASSERT_EQ(w.messages.shown.size(), 1u);
    EXPECT_EQ(w.messages.shown[0].text, question);
    EXPECT_EQ(w.ends, 0);

    // An Open that takes the project's place clears the mark: the next Exit asks nothing.
    w.messages.shown.clear();
    w.messages.answers = {MessageAnswer::no};
    w.open_choice = w.user + "b.tvx";
    w.frm->openfileoption_Click();
    EXPECT_EQ(w.frm->session().saved_project_location.saved_project_name, "b");
    EXPECT_EQ(w.frm->Dialog_dummy_form.saveCheck, 0);
    w.frm->Exitoption_Click();
    EXPECT_EQ(w.messages.shown.size(), 1u);
    EXPECT_EQ(w.ends, 1);
}

// Regression: a project opened by a relative name (on the command line, or through run.sh)
// kept it: the report was handed to the opener as "file:bridge1.rtf", which openers refuse,
// its message and the save notice named no folder, and the recent list lost the folder.
TEST(SaveWindow, AProjectOpenedByARelativeNameIsKeptUnderItsWholePath)
{
    Window w;
    fs::copy_file(kExample, w.user + "bridge1.tvx");
    const std::string relative =
        fs::path(w.user + "bridge1.tvx").lexically_relative(fs::current_path()).string();
    ASSERT_EQ(relative.front(), '.');
    w.frm->startup().startup_state = 2;
    w.frm->startup().command_line_file = "\"" + relative + "\"";
    w.frm->openfileoption_Click();
    EXPECT_EQ(w.frm->session().saved_project_location.saved_project_folder, w.user);
    EXPECT_EQ(file_text(w.settings + "tavo.ini").substr(0, 9 + w.user.size() + 2),
              "bridge1\r\n" + w.user + "\r\n");

    // Report output hands the opener the whole path; a failing opener's message names it.
    w.scratch.write("temp/tvx42/temp.rtf", "report");
    w.scratch.write("temp/tvx42/temp.bmp", "picture");
    w.frm->report_commands().summary_Click();
    EXPECT_TRUE(w.messages.shown.empty());
    EXPECT_EQ(file_text(w.opened_log), "file://" + w.user + "bridge1.rtf\n");
    w.scratch.write("opened.txt.fail", "");
    w.frm->report_commands().summary_Click();
    ASSERT_EQ(w.messages.shown.size(), 1u);
    EXPECT_EQ(w.messages.shown[0].text, std::string(kNoWordProcessorText) + "\r\n" +
                                            std::string(kReportWrittenToText) + w.user +
                                            "bridge1.rtf");

    EXPECT_TRUE(w.frm->Save_Click());
    const auto* notice = w.frm->Saved_Form().findChild<QLabel*>(QStringLiteral("Label1"));
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text().toStdString(), "File has been saved as: " + w.user + "bridge1.tvx");
}

TEST(SaveWindow, SaveAndOpenListTheProjectInTheFileMenuAndTheSettingsFile)
{
    Window w;
    EXPECT_TRUE(w.recent_captions().empty());
    fs::copy_file(kExample, w.user + "a.tvx");
    fs::copy_file(kExample, w.user + "b.tvx");
    w.open(w.user + "a.tvx");
    w.open(w.user + "b.tvx");
    EXPECT_EQ(w.recent_captions(), (std::vector<std::string>{"&1 b.tvx", "&2 a.tvx"}));

    w.save_choice = w.user + "c";
    EXPECT_TRUE(w.frm->SaveAs_Click());
    EXPECT_EQ(w.recent_captions(), (std::vector<std::string>{"&1 c.tvx", "&2 b.tvx", "&3 a.tvx"}));
    EXPECT_EQ(file_text(w.settings + "tavo.ini"), "c\r\n" + w.user + "\r\nb\r\n" + w.user +
                                                      "\r\na\r\n" + w.user + "\r\n\r\n\r\n");
    // The notice hides itself by its timer; Save has returned long before.
    EXPECT_TRUE(w.frm->Saved_Form().isVisible());
    // The notice names the whole path, shown whole.
    const auto* notice = w.frm->Saved_Form().findChild<QLabel*>(QStringLiteral("Label1"));
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text().toStdString(), "File has been saved as: " + w.user + "c.tvx");
    EXPECT_GE(notice->width(), notice->sizeHint().width());
    EXPECT_TRUE(w.frm->Saved_Form().Timer1().isActive());
    EXPECT_EQ(w.frm->Saved_Form().Timer1().interval(), 2000);
    w.frm->Saved_Form().Timer1_Timer();
    EXPECT_FALSE(w.frm->Saved_Form().isVisible());

    // The next start shows the list and opens an entry from it.
    w.make();
    EXPECT_EQ(w.recent_captions(), (std::vector<std::string>{"&1 c.tvx", "&2 b.tvx", "&3 a.tvx"}));
    w.frm->recentfile_Click(3);
    EXPECT_EQ(w.frm->session().saved_project_location.saved_project_name, "a");
    EXPECT_EQ(w.recent_captions(), (std::vector<std::string>{"&1 a.tvx", "&2 c.tvx", "&3 b.tvx"}));
}

// Regression: a save answered Yes from the question before New, Open or Exit showed its notice
// only for the instant before the command went on (its dialog took the focus, or the program
// ended). The notice stays its time before the command goes on.
TEST(SaveWindow, ASaveFromTheQuestionShowsItsNoticeBeforeTheCommandGoesOn)
{
    struct Row {
        const char* name;
        std::function<void(Window&)> command;
        std::function<int(const Window&)> gone_on;  // how far the command went
    } rows[] = {
        {"New", [](Window& w) { w.frm->Newfile_Click(); },
         [](const Window& w) { return w.wizards; }},
        {"Open", [](Window& w) { w.frm->openfileoption_Click(); },
         [](const Window& w) { return static_cast<int>(w.open_folders.size()); }},
        {"Exit", [](Window& w) { w.frm->Exitoption_Click(); },
         [](const Window& w) { return w.ends; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Window w;
        w.frm->show();
        fs::copy_file(kExample, w.user + "a.tvx");
        w.open(w.user + "a.tvx");
        w.frm->Dialog_dummy_form.saveCheck = 1;
        w.messages.answers = {MessageAnswer::yes};
        std::string seen = "never";
        int gone_on_then = -1;
        // The first thing the event loop runs while the command waits: what shows then, and
        // the notice's timer firing.
        QTimer::singleShot(0, w.frm.get(), [&] {
            SavedFrm& notice = w.frm->Saved_Form();
            seen = notice.isVisible() ? notice.Label1()->text().toStdString() : "hidden";
            gone_on_then = row.gone_on(w);
            notice.Timer1_Timer();
        });
        row.command(w);
        EXPECT_EQ(seen, "File has been saved as: " + w.user + "a.tvx");
        EXPECT_EQ(gone_on_then, 0);
        EXPECT_EQ(row.gone_on(w), 1);
        EXPECT_EQ(w.frm->Dialog_dummy_form.saveCheck, 0);
    }
}

// Regression: New after a Save As into another folder named and placed its project in the
// folder of the last Open; the folder last chosen in either dialog is the one New uses.
TEST(SaveWindow, NewUsesTheFolderOfTheLastSaveAs)
{
    Window w;
    fs::copy_file(kExample, w.user + "a.tvx");
    w.open_choice = w.user + "a.tvx";
    w.frm->openfileoption_Click();
    const std::string other = w.scratch.folder("other");
    w.save_choice = other + "b";
    ASSERT_TRUE(w.frm->SaveAs_Click());
    w.frm->Saved_Form().Timer1_Timer();
    w.frm->Newfile_Click();
    EXPECT_EQ(w.wizards, 1);
    const SavedProjectLocation& saved = w.frm->session().saved_project_location;
    EXPECT_EQ(saved.saved_project_folder + saved.saved_project_name, other + "bridge1");
    w.open_choice = std::nullopt;
    w.frm->openfileoption_Click();
    EXPECT_EQ(w.open_folders.back() + "/", other);
}

TEST(WelcomeDialog, OffersTheRecentProjectsOnceThereAreAny)
{
    testing::ScratchFolder scratch;
    std::vector<std::string> runs;
    IntroActions actions;
    actions.new_project = [&] { runs.push_back("new"); };
    actions.open_project = [&] { runs.push_back("open"); };
    actions.open_recent = [&](int k) { runs.push_back("recent " + std::to_string(k)); };

    {
        IntroFrm first(scratch.folder(), actions);
        EXPECT_EQ(first.windowTitle().toStdString(), "Welcome to TAVO!");
        EXPECT_TRUE(first.Option1()->isChecked());
        EXPECT_FALSE(first.Option3()->isEnabled());
        EXPECT_FALSE(first.List1()->isEnabled());
        first.Command1_Click();
        EXPECT_EQ(runs, std::vector<std::string>{"new"});
    }

    const std::string deep = "/home/engineer/projects/2024/county/bridges/river/";
    scratch.write("tavo.ini", "a\r\n/p/\r\n\r\n\r\nlong_name_arch\r\n" + deep + "\r\n\r\n\r\n");
    IntroFrm dialog(scratch.folder(), actions);
    ASSERT_EQ(dialog.List1()->count(), 2);
    EXPECT_EQ(dialog.List1()->item(0)->text().toStdString(), "/p/a");
    EXPECT_EQ(dialog.List1()->item(1)->text().toStdString(),
              " ... " + (deep + "long_name_arch").substr((deep + "long_name_arch").size() - 53));

    // The third choice without a row disables OK until a row is chosen.
    dialog.Option3()->click();
    EXPECT_FALSE(dialog.Command1()->isEnabled());
    dialog.List1()->setCurrentRow(1);
    EXPECT_TRUE(dialog.Command1()->isEnabled());
    dialog.Option2()->click();
    EXPECT_TRUE(dialog.Command1()->isEnabled());
    dialog.List1_DblClick();
    EXPECT_EQ(runs, (std::vector<std::string>{"new", "recent 2"}));
}

// Regression: F1 did nothing in the welcome dialog; it opens the guide's welcome section.
TEST(WelcomeDialog, F1OpensItsSectionOfTheGuide)
{
    testing::ScratchFolder scratch;
    std::vector<std::string> opened;
    IntroActions actions;
    actions.open_guide = [&](const GuideSection& section) {
        opened.push_back(std::string(section.page) + "#" + std::string(section.anchor));
    };
    IntroFrm dialog(scratch.folder(), actions);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget()
                                                           : static_cast<QWidget*>(&dialog),
                    Qt::Key_F1);
    EXPECT_EQ(opened, std::vector<std::string>{"getting_started.html#welcome"});
    EXPECT_TRUE(dialog.isVisible());
}

TEST(WelcomeDialog, SpaceChoosesTheCurrentRowAmongShortenedPaths)
{
    // Every row shortened, so each begins with a blank.
    testing::ScratchFolder scratch;
    const std::string deep = "/home/engineer/projects/2024/county/bridges/river/";
    scratch.write("tavo.ini", "first_arch\r\n" + deep + "\r\nsecond_arch\r\n" + deep +
                                  "\r\nthird_arch\r\n" + deep + "\r\n\r\n\r\n");
    std::vector<int> opened;
    IntroActions actions;
    actions.open_recent = [&](int k) { opened.push_back(k); };
    IntroFrm dialog(scratch.folder(), actions);
    ASSERT_EQ(dialog.List1()->count(), 3);
    ASSERT_EQ(dialog.List1()->item(1)->text().toStdString().substr(0, 5), " ... ");

    dialog.Option3()->click();
    dialog.List1()->setFocus();
    dialog.List1()->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    QTest::keyClick(dialog.List1(), Qt::Key_Space);
    EXPECT_EQ(dialog.List1()->currentRow(), 0);
    EXPECT_TRUE(dialog.Command1()->isEnabled());
    dialog.Command1_Click();
    EXPECT_EQ(opened, std::vector<int>{1});
}

}  // namespace
}  // namespace tavo
