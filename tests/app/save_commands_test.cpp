// Save, Save As, Close and the prompt to save over a fake window, with files in a scratch tree
// and a fixed clock.
#include "app/save_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "project/revision_archive.h"
#include "support/fakes.h"
#include "support/test_files.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;
using testing::file_text;
using testing::replaced;

// A project the analysis reader accepts: Save copies only such a working copy.
const std::string kProject =
    "SYSTEMDATA\r\n0,0,0\r\nMATERIALS\r\n20,20,18,20,0.6,0.5,0.6,0\r\nLOADDATA\r\n"
    "1,1,1250,300,0.524,1\r\nBRIDGEDATA\r\n1,2000,1000,0,1000,0\r\nSPANDATA_1\r\n"
    "5000,1250,1,998,998,1,1,40,215,999,999\r\nOPTIONAL PARAMETERS\r\nJOB_DETAILS\r\n"
    "Bridge,ELR,12,3m,A-B, J. Bloggs ,Org,Arch,Client,Addr\r\nEND_JOB_DETAILS\r\nEND\r\n";

class FakeShell final : public SaveShell {
public:
    std::vector<std::string> calls;
    std::int16_t dirty = 1;
    bool busy = false;
    bool fail_recent_files = false;
    std::optional<std::string> save_choice;
    std::vector<std::string> dialog_files;
    std::string caption;
    std::string notice;

    bool shows_hourglass() const override { return busy; }
    std::int16_t dirty_flag() const override { return dirty; }
    void set_dirty_flag(std::int16_t value) override { dirty = value; }
    void set_caption(const std::string& text) override { caption = text; }
    void update_recent_files() override
    {
        calls.push_back("update_recent_files");
        if (fail_recent_files) raise_error(ErrorKind::file, "settings file");
    }
    void show_saved_notice(const std::string& text) override
    {
        calls.push_back("notice");
        notice = text;
    }
    std::optional<std::string> choose_save_file(const std::string& file) override
    {
        dialog_files.push_back(file);
        return save_choice;
    }
    void set_summary_enabled(bool enabled) override
    {
        calls.push_back(enabled ? "summary on" : "summary off");
    }
    void VisProps2() override { calls.push_back("VisProps2"); }
    void show_closed_pointers() override { calls.push_back("closed pointers"); }
};

// A message host that runs an action (making a folder writable, say) before it answers.
class ActingMessageHost final : public MessageHost {
public:
    testing::FakeMessageHost fake;
    std::function<void()> before_answer;
    MessageAnswer show_message(const std::string& text, MessageIcon icon, MessageButtons buttons,
                               const std::string& title) override
    {
        if (before_answer) before_answer();
        return fake.show_message(text, icon, buttons, title);
    }
};

struct Fixture {
    testing::ScratchFolder scratch;
    AnalysisSession session;
    ActingMessageHost messages;
    FakeShell shell;
    FixedClock clock{LocalTime{2024, 3, 5, 9, 7, 3}};
    SaveCommands commands{session, messages, shell, clock};
    std::string working = scratch.folder("tvx42");
    std::string user = scratch.folder("user");

    Fixture()
    {
        session.run_folders.working_folder = working;
        session.run_folders.working_stem = "temp";
        session.saved_project_location.saved_project_folder = user;
        session.saved_project_location.saved_project_name = "bridge";
        scratch.write("tvx42/temp.tvx", kProject);
    }
    std::string project() const { return file_text(user + "bridge.tvx"); }
    std::string archive() const { return file_text(user + "bridge.arc"); }
    const std::vector<testing::ShownMessage>& shown() const { return messages.fake.shown; }
};

TEST(SaveCommand, CopiesTheWorkingCopyArchivesItListsItAndShowsTheNotice)
{
    Fixture f;
    f.scratch.write("user/bridge.tvx", "old project\r\n");
    EXPECT_TRUE(f.commands.Save_Click());
    EXPECT_EQ(f.project(), kProject);
    EXPECT_EQ(f.archive(), "\r\nArchive: 05/03/2024 09:07:03    J. Bloggs\r\n" + kProject);
    EXPECT_EQ(f.shell.dirty, 0);
    EXPECT_EQ(f.shell.caption, "TAVO 1.5 - bridge");
    EXPECT_EQ(f.shell.calls, (std::vector<std::string>{"update_recent_files", "notice"}));
    // Regression: the notice named the file without its folder.
    EXPECT_EQ(f.shell.notice, "File has been saved as: " + f.user + "bridge.tvx");
    EXPECT_TRUE(f.shown().empty());

    // A second save appends a second revision; a settings file that cannot be written is
    // passed over.
    f.clock.set(LocalTime{2024, 3, 5, 14, 2, 9});
    f.shell.fail_recent_files = true;
    EXPECT_TRUE(f.commands.Save_Click());
    EXPECT_EQ(list_revisions(f.user + "bridge.arc").size(), 2u);
    EXPECT_TRUE(f.shown().empty());
}

// Guards the loss of a project: a working copy the analysis refuses (a bridge width of 0, a
// springing angle above the vertical) was copied over the project, which then never opened.
TEST(SaveCommand, NeverWritesAWorkingCopyTheAnalysisRefuses)
{
    struct Row {
        const char* name;
        const char* from;
        const char* to;
        const char* naming;
    };
    const Row rows[] = {
        {"width 0", "1,2000,1000,0,1000,0", "1,2000,0,0,1000,0",
         "BRIDGEDATA, bridge width (mm): 0"},
        {"angle 1.6", "1,998,998,", "1,1.6,998,", "SPANDATA span 1, springing angle (rad): 1.6"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fixture f;
        f.scratch.write("user/bridge.tvx", "old project\r\n");
        f.scratch.write("tvx42/temp.tvx", replaced(kProject, row.from, row.to));
        EXPECT_FALSE(f.commands.Save_Click());
        EXPECT_EQ(f.project(), "old project\r\n");
        EXPECT_FALSE(fs::exists(f.user + "bridge.arc"));
        EXPECT_EQ(f.shell.dirty, 1);
        ASSERT_EQ(f.shown().size(), 1u);
        EXPECT_NE(f.shown()[0].text.find(std::string(kRefusedSaveText) + "\r\n" + row.naming),
                  std::string::npos)
            << f.shown()[0].text;
        // The prompt to save answers Cancel: Exit does not go on as if saved.
        f.messages.fake.answers.push_back(MessageAnswer::yes);
        EXPECT_EQ(f.commands.prompt_to_save(), kSaveAnswerCancel);
        EXPECT_EQ(f.project(), "old project\r\n");
    }
}

TEST(SaveCommand, PacksTheUserSpanFilesIntoTheSavedProject)
{
    Fixture f;
    f.scratch.write("tvx42/temp.tv1", "3\r\n0,0\r\n2500,1250\r\n5000,0\r\n");
    EXPECT_TRUE(f.commands.Save_Click());
    EXPECT_EQ(f.project(), replaced(kProject, "END\r\n",
                                    "USER_SPAN_DETAILS_1\r\n3\r\n0,0\r\n2500,1250\r\n5000,0\r\n"
                                    "END\r\n"));
}

TEST(SaveCommand, AFailedSaveAsksRetryOrCancelAndKeepsTheOldFileAndTheDirtyFlag)
{
    struct Row {
        const char* name;
        std::function<void(Fixture&)> break_save;
    };
    const Row rows[] = {
        {"working copy gone", [](Fixture& f) { fs::remove(f.working + "temp.tvx"); }},
        // A span file holding a line that would end its section cannot be packed.
        {"span file not packable",
         [](Fixture& f) { f.scratch.write("tvx42/temp.tv1", "END\r\n"); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fixture f;
        f.scratch.write("user/bridge.tvx", "old project\r\n");
        row.break_save(f);
        f.messages.fake.answers = {MessageAnswer::cancel};
        EXPECT_FALSE(f.commands.Save_Click());
        ASSERT_EQ(f.shown().size(), 1u);
        EXPECT_EQ(f.shown()[0].text,
                  "A problem has occurred whilst saving the file.\r\n"
                  "Check that the disk is not full or write protected.");
        EXPECT_EQ(f.shown()[0].buttons, MessageButtons::retry_cancel);
        EXPECT_EQ(f.shown()[0].icon, MessageIcon::none);
        EXPECT_EQ(f.shown()[0].title, "TAVO");
        EXPECT_EQ(f.shell.dirty, 1);
        EXPECT_EQ(f.project(), "old project\r\n");
        EXPECT_FALSE(fs::exists(f.user + "bridge.arc"));
        EXPECT_TRUE(f.shell.calls.empty());
        // Nothing is left beside the project.
        EXPECT_EQ(std::distance(fs::directory_iterator(f.user), fs::directory_iterator()), 1);
    }
}

TEST(SaveCommand, RetrySavesOnceTheFolderCanBeWritten)
{
    // The tests may run as root, whom folder permissions do not stop, so the project's folder
    // is missing here rather than read-only; the save meets the same failure either way.
    Fixture f;
    f.session.saved_project_location.saved_project_folder = f.scratch.folder() + "gone/";
    f.messages.fake.answers = {MessageAnswer::retry, MessageAnswer::retry};
    int asked = 0;
    f.messages.before_answer = [&] {
        if (++asked == 2) fs::create_directory(f.scratch.path() / "gone");
    };
    EXPECT_TRUE(f.commands.Save_Click());
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(file_text(f.scratch.path() / "gone" / "bridge.tvx"), kProject);
    EXPECT_EQ(list_revisions(f.scratch.path() / "gone" / "bridge.arc").size(), 1u);
    EXPECT_EQ(f.shell.dirty, 0);
}

TEST(SaveCommand, AnArchiveThatCannotBeWrittenIsReportedButTheProjectIsSaved)
{
    Fixture f;
    fs::create_directory(f.user + "bridge.arc");
    f.messages.fake.answers = {MessageAnswer::cancel};
    EXPECT_TRUE(f.commands.Save_Click());
    EXPECT_EQ(f.shown().size(), 1u);
    EXPECT_EQ(f.project(), kProject);
    EXPECT_EQ(f.shell.dirty, 0);
    EXPECT_TRUE(f.shell.calls.empty());
}

TEST(SaveCommand, SaveAsTakesTheChosenNameApartAtItsSuffix)
{
    struct Row {
        const char* chosen;
        const char* stem;
        bool summary_disabled;
    };
    const Row rows[] = {
        {"myproj", "myproj", true},
        {"copy.tvx", "copy", true},
        {"bridge.tvx", "bridge", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.chosen);
        Fixture f;
        f.shell.save_choice = f.user + row.chosen;
        EXPECT_TRUE(f.commands.SaveAs_Click());
        EXPECT_EQ(f.shell.dialog_files, std::vector<std::string>{f.user + "bridge.tvx"});
        EXPECT_EQ(f.session.saved_project_location.saved_project_name, row.stem);
        EXPECT_EQ(file_text(f.user + row.stem + ".tvx"), kProject);
        EXPECT_EQ(list_revisions(f.user + row.stem + ".arc").size(), 1u);
        EXPECT_EQ(f.shell.calls.front() == "summary off", row.summary_disabled);
        // The working copy stays where it is.
        EXPECT_EQ(file_text(f.working + "temp.tvx"), kProject);
    }
    Fixture f;
    f.shell.save_choice.reset();
    EXPECT_FALSE(f.commands.SaveAs_Click());
    EXPECT_EQ(f.session.saved_project_location.saved_project_name, "bridge");
    EXPECT_TRUE(f.shell.calls.empty());
    EXPECT_EQ(f.shell.dirty, 1);
}

// Regression: "..tvx" saved the hidden files "..tvx" and "..arc", ".tvx" saved ".tvx.tvx".
TEST(SaveCommand, SaveAsRefusesATypedNameThatGivesNoProjectName)
{
    for (const char* typed : {"..tvx", ".tvx", ".hidden", "  "}) {
        SCOPED_TRACE(typed);
        Fixture f;
        f.shell.save_choice = f.user + typed;
        EXPECT_FALSE(f.commands.SaveAs_Click());
        ASSERT_EQ(f.shown().size(), 1u);
        EXPECT_EQ(f.shown()[0].text, unusable_project_name_text(typed));
        EXPECT_EQ(f.shown()[0].icon, MessageIcon::exclamation);
        EXPECT_TRUE(fs::is_empty(f.user));
        EXPECT_EQ(f.session.saved_project_location.saved_project_name, "bridge");
        EXPECT_EQ(f.shell.dirty, 1);
    }
}

// Regression: a name of 252 or more bytes failed with "Check that the disk is not full or write
// protected" (its ".tvx" file name is beyond the 255 bytes a file name may hold). 251 bytes
// fit, archive and scratch files included; a multi-byte name counts its bytes.
TEST(SaveCommand, SaveAsSaysANameIsTooLongForTheFileSystem)
{
    const std::string cyrillic = "\xD0\x9C";  // one character, two bytes
    std::string wide;
    for (int i = 0; i < 126; ++i) wide += cyrillic;
    for (const std::string& name : {std::string(252, 'a'), std::string(300, 'b'), wide}) {
        SCOPED_TRACE(name.size());
        Fixture f;
        f.shell.save_choice = f.user + name + ".tvx";
        EXPECT_FALSE(f.commands.SaveAs_Click());
        ASSERT_EQ(f.shown().size(), 1u);
        EXPECT_EQ(f.shown()[0].text,
                  "The project cannot be saved under this name: the name \"" + name.substr(0, 20) +
                      "..." + name.substr(name.size() - 4) + ".tvx\" is " +
                      std::to_string(name.size() + 4) +
                      " bytes long, and this file system takes names of at most 255 bytes.\r\n"
                      "Type a shorter name.");
        EXPECT_EQ(f.shown()[0].buttons, MessageButtons::ok);
        EXPECT_TRUE(fs::is_empty(f.user));
        EXPECT_EQ(f.session.saved_project_location.saved_project_name, "bridge");
        EXPECT_EQ(f.shell.dirty, 1);
        EXPECT_EQ(file_text(f.working + "temp.tvx"), kProject);
    }
    Fixture f;
    const std::string longest(251, 'c');
    f.shell.save_choice = f.user + longest;
    EXPECT_TRUE(f.commands.SaveAs_Click());
    EXPECT_TRUE(f.shown().empty());
    EXPECT_EQ(file_text(f.user + longest + ".tvx"), kProject);
    EXPECT_EQ(list_revisions(f.user + longest + ".arc").size(), 1u);
}

// Regression: Save As over another project appended to that project's archive, so its list
// mixed the revisions of two bridges. Its archive is kept whole under another name.
TEST(SaveCommand, SaveAsOverAnotherProjectKeepsItsArchiveApart)
{
    Fixture f;
    const std::string other_archive =
        "\r\nArchive: 01/01/2020 10:00:00    A. N. Other\r\nOTHER\r\n";
    f.scratch.write("user/other.tvx", "OTHER\r\n");
    f.scratch.write("user/other.arc", other_archive);
    f.scratch.write("user/other.old", "someone's notes");
    f.shell.save_choice = f.user + "other.tvx";
    EXPECT_TRUE(f.commands.SaveAs_Click());
    ASSERT_EQ(f.shown().size(), 2u);  // the question, then where the old revisions went
    EXPECT_EQ(f.shown()[1].text, replaced_archive_text("other.arc", "other.o2"));
    EXPECT_EQ(file_text(f.user + "other.o2"), other_archive);
    EXPECT_EQ(file_text(f.user + "other.old"), "someone's notes");
    EXPECT_EQ(file_text(f.user + "other.tvx"), kProject);
    const std::vector<RevisionEntry> revisions = list_revisions(f.user + "other.arc");
    ASSERT_EQ(revisions.size(), 1u);
    EXPECT_EQ(revisions[0].stamp, "05/03/2024 09:07:03");

    // Saving again, or Save As onto its own name, adds to its own archive.
    EXPECT_TRUE(f.commands.Save_Click());
    EXPECT_TRUE(f.commands.SaveAs_Click());
    EXPECT_EQ(list_revisions(f.user + "other.arc").size(), 3u);
    EXPECT_EQ(f.shown().size(), 2u);
    EXPECT_FALSE(fs::exists(f.user + "other.o3"));
}

TEST(PromptToSave, AnswerCodes)
{
    struct Row {
        const char* name;
        MessageAnswer answer;
        std::int16_t before;
        bool save_fails;
        std::int16_t code;
        bool saved;
    };
    const Row rows[] = {
        {"yes saves", MessageAnswer::yes, 0, false, 2, true},
        {"yes with a failed save is cancel", MessageAnswer::yes, 0, true, 1, false},
        {"yes deferred does not save", MessageAnswer::yes, 4, false, 2, false},
        {"no", MessageAnswer::no, 0, false, 3, false},
        {"cancel", MessageAnswer::cancel, 0, false, 1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fixture f;
        if (row.save_fails) fs::remove(f.working + "temp.tvx");
        f.commands.save_prompt_answer = row.before;
        f.messages.fake.answers = {row.answer, MessageAnswer::cancel};
        EXPECT_EQ(f.commands.prompt_to_save(), row.code);
        EXPECT_EQ(f.commands.save_prompt_answer, row.code);
        EXPECT_EQ(f.shown()[0].text, "Do you want to save the current input file?");
        EXPECT_EQ(f.shown()[0].buttons, MessageButtons::yes_no_cancel);
        EXPECT_EQ(f.shown()[0].icon, MessageIcon::exclamation);
        EXPECT_EQ(fs::exists(f.user + "bridge.tvx"), row.saved);
        EXPECT_EQ(f.shell.dirty, row.saved ? 0 : 1);
    }
}

TEST(CloseCommand, AsksWhileDirtyThenLeavesTheModel)
{
    Fixture f;
    f.messages.fake.answers = {MessageAnswer::cancel};
    f.commands.Closefile_Click();
    EXPECT_TRUE(f.shell.calls.empty());
    EXPECT_EQ(f.shell.dirty, 1);

    f.messages.fake.answers = {MessageAnswer::no};
    f.commands.Closefile_Click();
    EXPECT_EQ(f.shell.dirty, 0);
    EXPECT_EQ(f.shell.calls, (std::vector<std::string>{"VisProps2", "closed pointers"}));
    EXPECT_FALSE(fs::exists(f.user + "bridge.tvx"));

    // Clean: no question; busy: nothing at all.
    f.shell.calls.clear();
    f.commands.Closefile_Click();
    EXPECT_EQ(f.shown().size(), 2u);
    EXPECT_EQ(f.shell.calls.size(), 2u);
    f.shell.busy = true;
    f.shell.dirty = 1;
    f.shell.calls.clear();
    f.commands.Closefile_Click();
    EXPECT_TRUE(f.shell.calls.empty());
    EXPECT_EQ(f.shown().size(), 2u);
}

}  // namespace
}  // namespace tavo
