// The save path under faults: every step of the project write and of the archive append made
// to fail in turn, a full disk, a write-protected file, links, long and dotted names, saves
// within one second and scratch files a crash left. After each case the project file and every
// archived revision are whole and listed, and the message and the dirty flag tell the truth.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/save_commands.h"
#include "support/fakes.h"
#include "support/save_checks.h"
#include "support/test_files.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;
using testing::file_text;

// A project whose bridge name carries its version.
std::string version(int n)
{
    // A project the analysis reader accepts: Save copies only such a working copy.
    return "SYSTEMDATA\r\n0,0,0\r\nMATERIALS\r\n20,20,18,20,0.6,0.5,0.6,0\r\nLOADDATA\r\n"
           "1,1,1250,300,0.524,1\r\nBRIDGEDATA\r\n1,2000,1000,0,1000,0\r\nSPANDATA_1\r\n"
           "5000,1250,1,998,998,1,1,40,215,999,999\r\nOPTIONAL PARAMETERS\r\nJOB_DETAILS\r\n"
           "Bridge " + std::to_string(n) + ",ELR,12,3m,A-B, J. Bloggs ,Org,Arch,Client,Addr\r\n"
           "END_JOB_DETAILS\r\nEND\r\n";
}

bool is_version(const std::string& text)
{
    for (int n = 0; n < 10; ++n) {
        if (text == version(n)) return true;
    }
    return false;
}

const std::string kSaveFailed(kSaveFailureText);

// Fails the first rename only.
class StepFaultsOnce final : public FileFaults {
public:
    int fail(std::string_view step) override
    {
        if (step != "rename" || used) return 0;
        used = true;
        return EIO;
    }
    bool used = false;
};
const std::string kRevisionFailed(kRevisionFailureText);

struct Fixture {
    testing::ScratchFolder scratch;
    AnalysisSession session;
    testing::FakeMessageHost messages;
    testing::FakeSaveShell shell;
    FixedClock clock{LocalTime{2024, 3, 5, 9, 7, 3}};
    SaveCommands commands{session, messages, shell, clock};
    testing::StepFaults faults;
    std::string working = scratch.folder("tvx42");
    std::string user = scratch.folder("user");
    std::string name = "bridge";

    Fixture()
    {
        session.run_folders.working_folder = working;
        session.run_folders.working_stem = "temp";
        set_name(name);
        edit(1);
    }
    void set_name(const std::string& n)
    {
        name = n;
        session.saved_project_location.saved_project_folder = user;
        session.saved_project_location.saved_project_name = n;
    }
    void edit(int n) { scratch.write("tvx42/temp.tvx", version(n)); }
    fs::path project() const { return fs::path(user) / (name + ".tvx"); }
    fs::path archive() const { return fs::path(user) / (name + ".arc"); }
    std::size_t check() const
    {
        return testing::expect_whole_save(user, name, is_version, scratch.path() / "restored.tvx");
    }
    std::vector<std::string> texts() const
    {
        std::vector<std::string> t;
        for (const auto& m : messages.shown) t.push_back(m.text);
        return t;
    }
};

// Saves version 1 and 2, then the archive is cut inside revision 2, as a crash during the
// append leaves it, and version 3 is the unsaved edit.
void make_cut_archive(Fixture& f)
{
    ASSERT_TRUE(f.commands.Save_Click());
    f.edit(2);
    ASSERT_TRUE(f.commands.Save_Click());
    const std::string text = file_text(f.archive());
    fs::resize_file(f.archive(), text.size() - 20);
    f.edit(3);
    f.shell.dirty = 1;
    f.messages.shown.clear();
}

TEST(SaveFaults, EveryFailingStepKeepsTheFilesWholeAndTellsTheTruth)
{
    for (const bool cut_archive : {false, true}) {
        // The steps of a save that meets no fault.
        std::vector<std::string> steps;
        {
            Fixture f;
            if (cut_archive) make_cut_archive(f);
            f.commands.set_file_faults(&f.faults);
            ASSERT_TRUE(f.commands.Save_Click());
            steps = f.faults.steps;
        }
        ASSERT_GE(steps.size(), cut_archive ? 10u : 7u);
        for (std::size_t at = 0; at < steps.size(); ++at) {
            SCOPED_TRACE((cut_archive ? "cut archive, fail " : "fail ") + steps[at]);
            Fixture f;
            if (cut_archive) {
                make_cut_archive(f);
            } else {
                f.commands.Save_Click();
                f.edit(3);
                f.shell.dirty = 1;
                f.messages.shown.clear();
            }
            const std::string old_archive = file_text(f.archive());
            f.faults.fail_at = static_cast<int>(at);
            f.commands.set_file_faults(&f.faults);
            const bool archive_step = testing::is_archive_step(steps[at]);
            EXPECT_EQ(f.commands.Save_Click(), archive_step);
            // The dirty flag says whether the project file holds the edit.
            EXPECT_EQ(f.shell.dirty, archive_step ? 0 : 1);
            EXPECT_EQ(file_text(f.project()), version(archive_step ? 3 : cut_archive ? 2 : 1));
            // A failed append leaves the archive as it was, or without its cut end, which is
            // then kept aside.
            const std::string archive = file_text(f.archive());
            const bool set_aside = archive != old_archive;
            if (set_aside) {
                EXPECT_TRUE(archive_step);
                EXPECT_EQ(archive + file_text(f.user + "bridge.cut"), old_archive);
            }
            std::vector<std::string> expected;
            if (set_aside) expected.push_back(incomplete_revision_text("bridge.arc", "bridge.cut"));
            expected.push_back(archive_step ? kRevisionFailed : kSaveFailed);
            EXPECT_EQ(f.texts(), expected);
            if (!cut_archive || set_aside) EXPECT_EQ(f.check(), 1u);

            // The next save without a fault mends everything; a cut revision is reported
            // once, by the save that set it aside.
            f.commands.set_file_faults(nullptr);
            f.messages.shown.clear();
            EXPECT_TRUE(f.commands.Save_Click());
            EXPECT_EQ(f.check(), 2u);
            EXPECT_EQ(file_text(f.project()), version(3));
            EXPECT_EQ(f.shell.dirty, 0);
            expected.clear();
            if (cut_archive && !set_aside) {
                expected.push_back(incomplete_revision_text("bridge.arc", "bridge.cut"));
            }
            EXPECT_EQ(f.texts(), expected);
            if (cut_archive) {
                const std::string cut = file_text(f.user + "bridge.cut");
                EXPECT_TRUE(cut.starts_with("\r\nArchive: 05/03/2024 09:07:04    J. Bloggs\r\n" +
                                            version(2).substr(0, 20)))
                    << cut;
            }
        }
    }
}

TEST(SaveFaults, AFullDiskFailsTheProjectOrOnlyItsRevision)
{
    // The file size limit stands in for a full disk: a write past it fails (EFBIG).
    struct Row {
        const char* name;
        bool project_fits;
    };
    for (const Row row : {Row{"project does not fit", false}, Row{"revision does not fit", true}}) {
        SCOPED_TRACE(row.name);
        Fixture f;
        ASSERT_TRUE(f.commands.Save_Click());
        f.edit(3);
        f.shell.dirty = 1;
        f.messages.shown.clear();
        const rlim_t limit = row.project_fits ? fs::file_size(f.archive()) + 40 : 40;
        struct rlimit old_limit {};
        ::getrlimit(RLIMIT_FSIZE, &old_limit);
        const auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit low = old_limit;
        low.rlim_cur = limit;
        ::setrlimit(RLIMIT_FSIZE, &low);
        const bool saved = f.commands.Save_Click();
        ::setrlimit(RLIMIT_FSIZE, &old_limit);
        ::signal(SIGXFSZ, old_handler);
        EXPECT_EQ(saved, row.project_fits);
        EXPECT_EQ(f.texts(), std::vector<std::string>{row.project_fits ? kRevisionFailed
                                                                       : kSaveFailed});
        EXPECT_EQ(f.shell.dirty, row.project_fits ? 0 : 1);
        EXPECT_EQ(file_text(f.project()), version(row.project_fits ? 3 : 1));
        EXPECT_EQ(f.check(), 1u);
    }
}

TEST(SaveFaults, RetryThatFailsLeavesTheDirtyFlagSayingWhatIsOnDisk)
{
    // The revision of the first attempt cannot be added; the Retry cannot write the project.
    // The first attempt's project file is on disk, so the changes are saved.
    class TwoFaults final : public FileFaults {
    public:
        int fail(std::string_view step) override
        {
            if (step == "open archive") ++archive_opens;
            if (archive_opens == 1 && (step == "append" || step == "create scratch")) return ENOSPC;
            return 0;
        }
        int archive_opens = 0;
    };
    Fixture f;
    ASSERT_TRUE(f.commands.Save_Click());
    f.edit(3);
    f.shell.dirty = 1;
    f.messages.shown.clear();
    TwoFaults faults;
    f.commands.set_file_faults(&faults);
    f.messages.answers = {MessageAnswer::retry, MessageAnswer::cancel};
    EXPECT_TRUE(f.commands.Save_Click());
    EXPECT_EQ(f.texts(), (std::vector<std::string>{kRevisionFailed, kSaveFailed}));
    EXPECT_EQ(f.shell.dirty, 0);
    EXPECT_EQ(file_text(f.project()), version(3));
    EXPECT_EQ(f.check(), 1u);

    // A project write that fails, then a Retry that succeeds.
    StepFaultsOnce once;
    f.edit(4);
    f.shell.dirty = 1;
    f.messages.shown.clear();
    f.commands.set_file_faults(&once);
    f.messages.answers = {MessageAnswer::retry};
    EXPECT_TRUE(f.commands.Save_Click());
    EXPECT_EQ(f.texts(), std::vector<std::string>{kSaveFailed});
    EXPECT_EQ(f.shell.dirty, 0);
    EXPECT_EQ(file_text(f.project()), version(4));
    EXPECT_EQ(f.check(), 2u);
}

TEST(SaveFaults, AWriteProtectedProjectIsRefusedUntilTheUserFreesIt)
{
    // The superuser may write any file, so the refusal rests on the mode bits, which also
    // stop an ordinary user.
    Fixture f;
    ASSERT_TRUE(f.commands.Save_Click());
    fs::permissions(f.project(), fs::perms::owner_read | fs::perms::group_read |
                                     fs::perms::others_read);
    f.edit(3);
    f.shell.dirty = 1;
    f.messages.shown.clear();
    f.messages.answers = {MessageAnswer::cancel};
    EXPECT_FALSE(f.commands.Save_Click());
    EXPECT_EQ(f.texts(), std::vector<std::string>{kSaveFailed});
    EXPECT_EQ(f.shell.dirty, 1);
    EXPECT_EQ(file_text(f.project()), version(1));
    EXPECT_EQ(f.check(), 1u);

    // The saved file keeps the old file's permission bits.
    ::chmod(f.project().c_str(), 0640);
    f.messages.shown.clear();
    EXPECT_TRUE(f.commands.Save_Click());
    EXPECT_TRUE(f.messages.shown.empty());
    EXPECT_EQ(file_text(f.project()), version(3));
    struct stat st {};
    ASSERT_EQ(::stat(f.project().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(f.check(), 2u);
}

TEST(SaveFaults, ALinkedProjectAndArchiveAreWrittenThroughTheirLinks)
{
    Fixture f;
    const std::string real = f.scratch.folder("real");
    f.scratch.write("real/bridge.tvx", version(1));
    fs::create_symlink("../real/bridge.tvx", f.project());
    fs::create_symlink(fs::path(real) / "bridge.arc", f.archive());
    f.edit(3);
    EXPECT_TRUE(f.commands.Save_Click());
    EXPECT_TRUE(fs::is_symlink(f.project()));
    EXPECT_TRUE(fs::is_symlink(f.archive()));
    EXPECT_EQ(file_text(real + "bridge.tvx"), version(3));
    EXPECT_EQ(list_revisions(real + "bridge.arc").size(), 1u);
    EXPECT_EQ(f.check(), 1u);
    EXPECT_TRUE(f.messages.shown.empty());
}

TEST(SaveFaults, LongNamesSaveAndTheirScratchNamesFit)
{
    // Up to 251 characters and ".tvx" make the longest file name; a multi-byte letter at the
    // cut of the scratch name stays whole.
    for (const std::size_t length : {240u, 244u, 247u, 248u, 251u}) {
        SCOPED_TRACE(length);
        Fixture f;
        std::string name(length - 2, 'b');
        name.replace(245 < name.size() ? 245 : name.size() - 1, 0, "\xC3\xA9");
        name.resize(length);
        f.set_name(name);
        ASSERT_TRUE(f.commands.Save_Click());
        f.edit(2);
        ASSERT_TRUE(f.commands.Save_Click());
        EXPECT_TRUE(f.messages.shown.empty());
        EXPECT_EQ(file_text(f.project()), version(2));
        EXPECT_EQ(f.check(), 2u);
        EXPECT_LE(scratch_name_prefix(f.project()).size() + 6, 255u);
    }
}

TEST(SaveFaults, SaveAsKeepsEveryDotAndAsksBeforeReplacingAnotherProject)
{
    Fixture f;
    f.scratch.write("user/Mill Lane v1.tvx", version(7));
    f.scratch.write("user/Mill Lane v1.arc", "");
    f.edit(3);
    f.shell.save_choice = f.user + "Mill Lane v1.2";
    EXPECT_TRUE(f.commands.SaveAs_Click());
    EXPECT_TRUE(f.messages.shown.empty());
    EXPECT_EQ(f.session.saved_project_location.saved_project_name, "Mill Lane v1.2");
    EXPECT_EQ(file_text(f.user + "Mill Lane v1.2.tvx"), version(3));
    EXPECT_EQ(file_text(f.user + "Mill Lane v1.tvx"), version(7));
    EXPECT_EQ(file_text(f.user + "Mill Lane v1.arc"), "");
    f.name = "Mill Lane v1.2";
    EXPECT_EQ(f.check(), 1u);

    // Typed with its suffix, or without it, an existing project is replaced only on Yes.
    for (const char* typed : {"Mill Lane v1.tvx", "Mill Lane v1"}) {
        SCOPED_TRACE(typed);
        f.shell.save_choice = f.user + typed;
        f.messages.shown.clear();
        f.messages.answers = {MessageAnswer::no};
        EXPECT_FALSE(f.commands.SaveAs_Click());
        ASSERT_EQ(f.messages.shown.size(), 1u);
        EXPECT_EQ(f.messages.shown[0].text,
                  "Mill Lane v1.tvx already exists.\r\nDo you want to replace it?");
        EXPECT_EQ(f.messages.shown[0].buttons, MessageButtons::yes_no);
        EXPECT_EQ(file_text(f.user + "Mill Lane v1.tvx"), version(7));
        EXPECT_EQ(f.session.saved_project_location.saved_project_name, "Mill Lane v1.2");
    }
    f.messages.answers = {MessageAnswer::yes};
    EXPECT_TRUE(f.commands.SaveAs_Click());
    EXPECT_EQ(file_text(f.user + "Mill Lane v1.tvx"), version(3));
    EXPECT_EQ(f.session.saved_project_location.saved_project_name, "Mill Lane v1");

    // Save As onto the project's own file asks nothing.
    f.messages.shown.clear();
    EXPECT_TRUE(f.commands.SaveAs_Click());
    EXPECT_TRUE(f.messages.shown.empty());

    // A Save As that saves nothing leaves the project under its old name.
    f.shell.save_choice = f.scratch.folder() + "gone/other";
    f.messages.answers = {MessageAnswer::cancel};
    EXPECT_FALSE(f.commands.SaveAs_Click());
    EXPECT_EQ(f.session.saved_project_location.saved_project_name, "Mill Lane v1");
    EXPECT_EQ(f.session.saved_project_location.saved_project_folder, f.user);
    EXPECT_EQ(f.shell.caption, "TAVO 1.5 - Mill Lane v1");
}

TEST(SaveFaults, SavesWithinOneSecondGetStampsOfTheirOwn)
{
    Fixture f;
    for (int n = 1; n <= 3; ++n) {
        f.edit(n);
        ASSERT_TRUE(f.commands.Save_Click());
    }
    const std::vector<RevisionEntry> list = list_revisions(f.archive());
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].stamp, "05/03/2024 09:07:03");
    EXPECT_EQ(list[1].stamp, "05/03/2024 09:07:04");
    EXPECT_EQ(list[2].stamp, "05/03/2024 09:07:05");
    const fs::path restored = f.scratch.path() / "restored.tvx";
    for (int n = 1; n <= 3; ++n) {
        ASSERT_EQ(restore_revision(f.archive(), list[n - 1].stamp, restored),
                  RestoreOutcome::restored);
        EXPECT_EQ(file_text(restored), version(n));
    }
    // The next second, the end of a year included.
    EXPECT_EQ(revision_stamp(next_second(LocalTime{2024, 12, 31, 23, 59, 59})),
              "01/01/2025 00:00:00");
    EXPECT_EQ(revision_stamp(next_second(LocalTime{2024, 2, 28, 23, 59, 59})),
              "29/02/2024 00:00:00");
}

TEST(SaveFaults, ScratchFilesACrashLeftAreRemovedByTheNextSave)
{
    Fixture f;
    f.scratch.write("user/.bridge.tvx.Ab12Cd", "half a proj");
    f.scratch.write("user/.bridge.tvx.old", "a file of the user's");
    // A scratch file another save is still writing is locked and stays.
    f.scratch.write("user/.bridge.tvx.Busy99", "being written");
    const int busy = ::open((f.user + ".bridge.tvx.Busy99").c_str(), O_RDONLY);
    ASSERT_GE(busy, 0);
    ASSERT_EQ(::flock(busy, LOCK_EX), 0);
    ASSERT_TRUE(f.commands.Save_Click());
    EXPECT_FALSE(fs::exists(f.user + ".bridge.tvx.Ab12Cd"));
    EXPECT_TRUE(fs::exists(f.user + ".bridge.tvx.old"));
    EXPECT_TRUE(fs::exists(f.user + ".bridge.tvx.Busy99"));
    ::close(busy);
}

}  // namespace
}  // namespace tavo
