// The main window's file commands with saving: the exit after a failed save, the recent
// entries of the File menu and the welcome dialog.
#include <gtest/gtest.h>

#include <QLabel>

#include <QAction>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/intro_frm.h"
#include "app/main_frm.h"
#include "app/saved_frm.h"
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
    std::unique_ptr<MainFrm> frm;
    std::string settings = scratch.folder("settings");
    std::string working = scratch.folder("temp/tvx42");
    std::string user = scratch.folder("user");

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
