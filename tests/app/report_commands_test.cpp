// Report output, Help and the web pages with a fake shell opener; the report after an analysis
// and what a failed one leaves; the hidden test buttons and Temp_form.
#include "app/report_commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/main_frm.h"
#include "support/fakes.h"
#include "tests/support/test_files.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;
using testing::FakeMessageHost;
using testing::ScratchFolder;

// Stands in for the desktop opener: it records every request in order and answers each with the
// result the test sets, so tests can check what would have been opened.
class FakeShell final : public ShellHost {
public:
    // Folder and file are joined with no separator, so every folder handed in here must end in a
    // slash, as the fixture's folders and "/opt/tavo/" do.
    std::vector<std::string> opened;  // folder & file, or the address
    // Both methods return this, so a test sets a failure code here to drive the failure message.
    std::int32_t result = kShellOpened;
    // Only open_address reads this, so it tests a thrown error on the web path and not on the file
    // path.
    bool raise = false;

    std::int32_t open_file_with_shell(const std::string& folder, const std::string& file) override
    {
        // The request is recorded before the result is returned, so a failed open still shows in
        // opened.
        opened.push_back(folder + file);
        return result;
    }
    std::int32_t open_address(const std::string& address) override
    {
        opened.push_back(address);
        // The address is recorded before the throw, so a raising open still appears in opened.
        if (raise) throw std::runtime_error("no desktop");
        return result;
    }
};

// A session whose working folder holds a report and its picture, and whose project lies in a
// folder of its own.
struct ReportFixture {
    // Members initialise in declaration order, so scratch must come before working and project,
    // which create their folders through it.
    ScratchFolder scratch;
    AnalysisSession session;
    FakeMessageHost messages;
    FakeShell shell;
    // The commands keep the session, message host and shell declared above. "/opt/tavo/" is the
    // install folder, and help opens guide/index.html under it.
    ReportCommands commands{session, &messages, shell, "/opt/tavo/"};
    std::string working = scratch.folder("work");
    std::string project = scratch.folder("project");

    // With the stem "temp" the report is temp.rtf plus temp.bmp. With the name "bridge" the copies
    // become bridge.rtf and bridge.bmp in the project folder.
    ReportFixture()
    {
        session.run_folders.working_folder = working;
        session.run_folders.working_stem = "temp";
        session.saved_project_location.saved_project_folder = project;
        session.saved_project_location.saved_project_name = "bridge";
        scratch.write("work/temp.rtf", "report 1");
        scratch.write("work/temp.bmp", "picture 1");
    }

    // Keeps only the text of each shown message, in the order shown, so one comparison checks both
    // count and wording.
    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (const auto& m : messages.shown) out.push_back(m.text);
        return out;
    }
};

// Both working files are rewritten between the two clicks, so "report 2" in the copies shows that
// older copies are overwritten. Both opens name the project's copy, not the working file.
TEST(ReportOutput, CopiesBesideTheProjectReplacingOlderCopiesAndOpensTheCopy)
{
    ReportFixture f;
    f.commands.summary_Click();
    f.scratch.write("work/temp.rtf", "report 2");
    f.scratch.write("work/temp.bmp", "picture 2");
    f.commands.summary_Click();
    EXPECT_EQ(testing::file_text(f.project + "bridge.rtf"), "report 2");
    EXPECT_EQ(testing::file_text(f.project + "bridge.bmp"), "picture 2");
    EXPECT_EQ(f.shell.opened,
              (std::vector<std::string>{f.project + "bridge.rtf", f.project + "bridge.rtf"}));
    EXPECT_TRUE(f.messages.shown.empty());
}

TEST(ReportOutput, CopyFailuresShowTheDiskMessageAndOpenNothing)
{
    struct Row {
        const char* name;
        void (*spoil)(ReportFixture&);
    };
    // Each row spoils one thing the copy needs. Every row must end in the same single disk
    // message, with nothing opened.
    const Row rows[] = {
        {"report missing", [](ReportFixture& f) { fs::remove(f.working + "temp.rtf"); }},
        {"picture missing", [](ReportFixture& f) { fs::remove(f.working + "temp.bmp"); }},
        {"project folder gone", [](ReportFixture& f) { fs::remove_all(f.project); }},
        {"project never saved",
         [](ReportFixture& f) { f.session.saved_project_location.saved_project_name.clear(); }},
        {"read-only project folder",
         [](ReportFixture& f) { fs::permissions(f.project, fs::perms::owner_read | fs::perms::owner_exec); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ReportFixture f;
        // Permissions do not stop the superuser; the folder that is gone stands in for it.
        if (std::string(row.name) == "read-only project folder" && ::geteuid() == 0) continue;
        // A stale copy is put in place before spoiling, so the "report missing" row can check it
        // survives untouched.
        f.scratch.write("project/bridge.rtf", "kept");
        row.spoil(f);
        f.commands.summary_Click();
        EXPECT_EQ(f.texts(), std::vector<std::string>{std::string(kReportCopyFailedText)});
        ASSERT_EQ(f.messages.shown.size(), 1U);
        EXPECT_EQ(f.messages.shown[0].icon, MessageIcon::exclamation);
        EXPECT_EQ(f.messages.shown[0].title, "TAVO");
        EXPECT_TRUE(f.shell.opened.empty());
        // This is checked only for "report missing", and only when the file still exists, since
        // other rows delete the whole project folder.
        if (fs::exists(f.project + "bridge.rtf") && std::string(row.name) == "report missing") {
            EXPECT_EQ(testing::file_text(f.project + "bridge.rtf"), "kept");
        }
        // Write permission is restored on the tree so ScratchFolder can remove it afterwards, even
        // after the read-only row.
        fs::permissions(f.scratch.path(), fs::perms::owner_all);
        if (fs::exists(f.project)) fs::permissions(f.project, fs::perms::owner_all);
    }
}

TEST(ReportOutput, AnOpenerThatFailsGivesTheWordProcessorMessageAndKeepsTheCopies)
{
    ReportFixture f;
    // The copy succeeds but the open fails. The message must still carry the copy's full path, and
    // the copy must stay in place.
    f.shell.result = kShellNoAssociation;
    f.commands.summary_Click();
    // Regression: the message did not say where the report was written.
    EXPECT_EQ(f.texts(), std::vector<std::string>{std::string(kNoWordProcessorText) +
                                                  "\r\nThe report was written to: " + f.project +
                                                  "bridge.rtf"});
    EXPECT_EQ(testing::file_text(f.project + "bridge.rtf"), "report 1");
}

TEST(HelpAndWeb, HelpFailuresNameTheGuideAndWebFailuresAreShown)
{
    ReportFixture f;
    // File-not-found and no-association are both expected to give the same guide message, shown
    // once per click.
    for (const std::int32_t result : {kShellFileNotFound, kShellNoAssociation}) {
        f.shell.result = result;
        f.commands.help_Click();
    }
    EXPECT_EQ(f.shell.opened, (std::vector<std::string>{"/opt/tavo/guide/index.html",
                                                        "/opt/tavo/guide/index.html"}));
    // The guide message is the fixed text followed directly by the guide's full path, with no
    // separator.
    const std::string where = std::string(kNoGuideViewerText) + "/opt/tavo/guide/index.html";
    EXPECT_EQ(f.texts(), (std::vector<std::string>{where, where}));

    // A dialog's section: the page and its anchor.
    f.shell.opened.clear();
    f.messages.shown.clear();
    f.shell.result = kShellOpened;
    // A section name becomes its page plus an anchor, joined with '#' under the install folder's
    // guide folder.
    f.commands.open_guide(guide::vehicle_library);
    EXPECT_EQ(f.shell.opened,
              std::vector<std::string>{"/opt/tavo/guide/loading.html#vehicle-library"});

    f.shell.opened.clear();
    f.commands.WebUpdateInfo_Click();
    f.commands.WebHomepage_Click();
    EXPECT_EQ(f.shell.opened, (std::vector<std::string>{std::string(kSupportPageAddress),
                                                        std::string(kHomePageAddress)}));
    EXPECT_TRUE(f.messages.shown.empty());

    // A result other than kShellOpened from a web open shows the no-browser message.
    f.shell.result = 32;
    f.commands.WebHomepage_Click();
    f.shell.result = kShellOpened;
    // The result is kShellOpened here, so it is the throw alone that must produce the second
    // no-browser message.
    f.shell.raise = true;
    f.commands.WebUpdateInfo_Click();
    EXPECT_EQ(f.texts(), (std::vector<std::string>{std::string(kNoBrowserText),
                                                   std::string(kNoBrowserText)}));
}

// The desktop is never asked to open a help file that is not there (it might show a message).
TEST(HelpAndWeb, QtOpenerRefusesAMissingFile)
{
    ScratchFolder scratch;
    QtShellHost shell;
    // The scratch folder is empty, so the opener must answer kShellFileNotFound without running
    // anything.
    EXPECT_EQ(shell.open_file_with_shell(scratch.folder(), "index.html"), kShellFileNotFound);
}

// Regression: the desktop's opener was taken at its start, so one that started and then failed
// (xdg-open exits 3 when no program takes the document) showed nothing at all. Its exit status
// decides; one still running after the wait runs the document's program itself.
TEST(HelpAndWeb, TheOpenersExitStatusDecides)
{
    ScratchFolder scratch;
    const std::string folder = scratch.folder();
    scratch.write("index.html", "<html></html>");
    const std::string log = folder + "opened.txt";
    struct Row {
        const char* name;
        std::vector<std::string> opener;
        std::int32_t result;
    };
    // The snippet appends its first argument to the log. "opener" fills $0, so $1 is the document
    // the host passes.
    const std::string record = "printf '%s\\n' \"$1\" >> '" + log + "'; ";
    const Row rows[] = {
        {"opens", {"/bin/sh", "-c", record + "exit 0", "opener"}, kShellOpened},
        {"no program for it", {"/bin/sh", "-c", record + "exit 3", "opener"}, kShellNoAssociation},
        {"killed", {"/bin/sh", "-c", record + "kill -9 $$", "opener"}, kShellNoAssociation},
        {"no opener", {folder + "no-such-opener"}, kShellNoAssociation},
        {"runs the program", {"/bin/sh", "-c", record + "exec sleep 2", "opener"}, kShellOpened},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove(log);
        // The second argument is the wait the host gives the opener before it judges the open.
        QtShellHost shell(row.opener, 300);
        EXPECT_EQ(shell.open_file_with_shell(folder, "index.html#history"), row.result);
        // The "no opener" row has a single element and never runs the snippet, so only the shell
        // rows can check the log.
        if (row.opener.size() > 1) {
            EXPECT_EQ(testing::file_text(log), "file://" + folder + "index.html#history\n");
        }
    }
}

// The word-processor message with the report's path, and the guide's path, when the desktop's
// opener exits with a failure.
TEST(HelpAndWeb, AFailingOpenerIsReportedWithThePaths)
{
    ReportFixture f;
    // This opener always exits 3, which the previous test maps to kShellNoAssociation for both
    // report and help.
    QtShellHost shell({"/bin/sh", "-c", "exit 3", "opener"});
    f.scratch.folder("opt/guide");
    f.scratch.write("opt/guide/index.html", "<html></html>");
    // The install folder is the scratch "opt" folder. The guide file is written there first, since
    // a missing file is refused before the opener runs.
    ReportCommands commands(f.session, &f.messages, shell, f.scratch.folder("opt"));
    commands.summary_Click();
    commands.help_Click();
    EXPECT_EQ(f.texts(),
              (std::vector<std::string>{
                  std::string(kNoWordProcessorText) + "\r\n" + std::string(kReportWrittenToText) +
                      f.project + "bridge.rtf",
                  std::string(kNoGuideViewerText) + f.scratch.folder("opt") + "guide/index.html"}));
    EXPECT_EQ(testing::file_text(f.project + "bridge.rtf"), "report 1");
}

TEST(ReportAfterAnalysis, AFailedReportIsShownOnceLeavesNoFileAndDisablesReportOutput)
{
    ReportFixture f;
    // Nothing is read into the session: the report cannot be written from it.
    f.session.bridge_data.span_count = 1;
    f.commands.write_report_after_analysis({});
    EXPECT_TRUE(f.commands.report_failed());
    ASSERT_EQ(f.messages.shown.size(), 1U);
    // rfind from position 0 only matches at the start, so this checks that the text begins with
    // kReportNotWrittenText.
    EXPECT_EQ(f.messages.shown[0].text.rfind(std::string(kReportNotWrittenText), 0), 0U);
    EXPECT_FALSE(fs::exists(f.working + "temp.rtf"));
    // No half-written ".part" file may be left behind once the write fails.
    EXPECT_FALSE(fs::exists(f.working + "temp.rtf.part"));
}

TEST(ReportAfterAnalysis, MainWindowKeepsReportOutputOffAfterAFailedReport)
{
    FakeMessageHost messages;
    FakeShell shell;
    MainFrmSeams seams;
    seams.messages = &messages;
    seams.shell = &shell;
    MainFrm frm(seams);
    ScratchFolder scratch;
    frm.session().run_folders.working_folder = scratch.folder();
    // results_present must first enable Summary, so the later check shows that it is the failure
    // that disables it.
    frm.apply_menu_state(MenuState::results_present);
    EXPECT_TRUE(frm.menu_item(MainFrmControl::summary)->isEnabled());
    frm.session().bridge_data.span_count = 1;
    frm.report_commands().write_report_after_analysis({});
    // Moving to model_loaded and back to results_present must not switch Summary on again after a
    // failed report.
    frm.apply_menu_state(MenuState::model_loaded);
    frm.apply_menu_state(MenuState::results_present);
    EXPECT_FALSE(frm.menu_item(MainFrmControl::summary)->isEnabled());
    EXPECT_EQ(messages.shown.size(), 1U);
}

TEST(TestButtons, HiddenButtonsShowOneTempForm)
{
    FakeMessageHost messages;
    FakeShell shell;
    MainFrmSeams seams;
    seams.messages = &messages;
    seams.shell = &shell;
    MainFrm frm(seams);
    std::vector<QAction*> buttons;
    // Each button is found by its object name and must be hidden, with text equal to that name.
    for (const char* name : {"Command1", "Command2", "Command3"}) {
        auto* button = frm.findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_FALSE(button->isVisible()) << name;
        EXPECT_EQ(button->text().toStdString(), name);
        buttons.push_back(button);
    }
    // Command3 must not create the form. Command1 creates it, and Command2 must reuse the same
    // form.
    buttons[2]->trigger();
    EXPECT_EQ(frm.temp_form(), nullptr);
    buttons[0]->trigger();
    TempForm* form = frm.temp_form();
    ASSERT_NE(form, nullptr);
    buttons[1]->trigger();
    EXPECT_EQ(frm.temp_form(), form);
    // Only one child named Temp_form may exist after both clicks that show it.
    EXPECT_EQ(frm.findChildren<QWidget*>(QStringLiteral("Temp_form")).size(), 1);
    EXPECT_EQ(form->windowTitle().toStdString(), "Temporary form ");
    EXPECT_TRUE(form->isVisible());
}

}  // namespace
}  // namespace tavo
