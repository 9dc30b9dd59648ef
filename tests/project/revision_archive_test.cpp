// The revision archive: append with an injected clock, listing, restore and comparison.
#include "project/revision_archive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/errors.h"
#include "support/fakes.h"
#include "support/test_files.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;
using testing::file_text;
using testing::replaced;

// Lines joined with CR LF, each ended by one.
std::string crlf(const std::vector<std::string>& lines)
{
    // Every line, the last included, gets its own CR LF, so an empty list gives an empty string.
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// A one-span project whose bridge is named like a revision header and whose comment holds a
// line that is one, but with no empty line before it.
const std::string kProject = crlf({
    "SYSTEMDATA", "0,0,0", "MATERIALS", "20,20,18,20,0.6,0.5,0.6,0", "LOADDATA",
    "1,1,1250,300,0.524,1", "BRIDGEDATA", "1,2000,1000,0,1000,0", "SPANDATA_1",
    "5000,1250,1,998,998,1,1,40,215,999,999", "OPTIONAL PARAMETERS", "MASONRY_STRENGTH",
    "15,-1,20.5,1", "END_MASONRY_STRENGTH", "JOB_DETAILS",
    "Archive: 05/03/2024 09:07:03,ELR,12,3m,A-B,  J. Bloggs ,Org,Arch,Client,Addr",
    "END_JOB_DETAILS", "JOB_COMMENTS", "Archive: 01/01/2020 00:00:00    lookalike",
    "END_JOB_COMMENTS", "END"});

// The same bridge with a pier and a second span.
const std::string kTwoSpans =
    replaced(replaced(kProject, "1,2000,1000,0,1000,0", "2,2000,1000,0,1000,0"),
             "OPTIONAL PARAMETERS\r\n",
             crlf({"PIERDATA_1", "3000,1000,1500,12", "SPANDATA_2",
                   "5000,1250,1,998,998,1,1,40,215,999,999", "OPTIONAL PARAMETERS"}));

// Fields run year, month, day, hour, minute, second; stamps print them as day/month/year with the
// time, so kFirst reads "05/03/2024 09:07:03", the same stamp the bridge name in kProject
// imitates.
constexpr LocalTime kFirst{2024, 3, 5, 9, 7, 3};
constexpr LocalTime kSecond{2024, 3, 5, 14, 2, 9};
constexpr LocalTime kThird{2024, 11, 30, 23, 59, 0};
// Used only for a truncated entry appended by hand, after the three saved revisions.
constexpr LocalTime kLast{2025, 1, 1, 0, 0, 0};

// Scratch is declared first so its path exists when the three paths below are built from it.
struct Archive {
    testing::ScratchFolder scratch;
    fs::path archive = scratch.path() / "bridge.arc";
    fs::path project = scratch.path() / "bridge.tvx";
    // The working copy: restores write into it, and comparisons against the current project read
    // it.
    fs::path working = scratch.path() / "temp.tvx";

    // Saves text as the project and appends it, the user read from it as a save does.
    void save(const std::string& text, const LocalTime& time)
    {
        scratch.write("bridge.tvx", text);
        // The user comes from the saved project itself, as a save would take it.
        append_revision(archive, project, time, project_user_name(project));
    }
};

// An entry is an empty line, the header with the stamp, four blanks and the trimmed user, then the
// project text unchanged.
TEST(RevisionArchive, AppendWritesAnEmptyLineTheDatedHeaderAndTheProject)
{
    Archive a;
    a.save(kProject, kFirst);
    EXPECT_EQ(file_text(a.archive),
              "\r\nArchive: 05/03/2024 09:07:03    J. Bloggs\r\n" + kProject);

    // LF lines are archived with CR LF; an empty user leaves the header ending in four blanks.
    std::string lf = replaced(kProject, "  J. Bloggs ", "");
    // The expected archive text keeps CR LF, while the copy saved below has LF line ends.
    const std::string expected = lf;
    for (std::size_t p; (p = lf.find("\r\n")) != std::string::npos;) lf.replace(p, 2, "\n");
    a.save(lf, kSecond);
    EXPECT_EQ(file_text(a.archive), "\r\nArchive: 05/03/2024 09:07:03    J. Bloggs\r\n" + kProject +
                                        "\r\nArchive: 05/03/2024 14:02:09    \r\n" + expected);
}

TEST(RevisionArchive, HeaderLinesAndStamps)
{
    // Day and month keep two digits and the time has seconds, so headers can be matched by exact
    // width.
    EXPECT_EQ(revision_stamp(kThird), "30/11/2024 23:59:00");
    // Blanks around the user are trimmed, but the four blanks after the stamp stay.
    EXPECT_EQ(revision_header_line(kFirst, "  A. N. Other  "),
              "Archive: 05/03/2024 09:07:03    A. N. Other");
    struct Row {
        const char* line;
        bool header;
    };
    // A header needs "Archive: " and a full zero-padded stamp with seconds; after it may come
    // nothing or blanks and a user, but a comma right after it, as in the bridge name,
    // disqualifies the line.
    const Row rows[] = {
        {"Archive: 05/03/2024 09:07:03    J. Bloggs", true},
        {"Archive: 05/03/2024 09:07:03    ", true},
        {"Archive: 05/03/2024 09:07:03", true},
        {"Archive: 5/3/2024 09:07:03     J. Bloggs", false},
        {"Archive bridge,ELR,12", false},
        {"Archive: 05/03/2024 09:07:03,ELR,12", false},
        {"Archived: 05/03/2024 09:07:03", false},
        {"Archive: 05/03/2024 09:07", false},
    };
    for (const Row& row : rows) EXPECT_EQ(is_revision_header_line(row.line), row.header) << row.line;
}

TEST(RevisionArchive, AFailedAppendRaisesAndLeavesNoPartOfAnEntry)
{
    Archive a;
    // The project exists, so each failure below comes from the archive path or a missing project.
    a.scratch.write("bridge.tvx", kProject);
    // A device that is always full: every write runs out of space.
    EXPECT_THROW(append_revision("/dev/full", a.project, kFirst, ""), TavoError);
    // An archive path that is a folder, and a project that has gone.
    fs::create_directory(a.archive);
    // An archive path that names a folder cannot be opened for appending.
    EXPECT_THROW(append_revision(a.archive, a.project, kFirst, ""), TavoError);
    fs::remove(a.archive);
    // The project is read before anything is appended, so a missing project must leave no header
    // behind, which the check after it expects.
    EXPECT_THROW(append_revision(a.archive, a.scratch.path() / "gone.tvx", kFirst, ""), TavoError);
    EXPECT_EQ(file_text(a.archive), "");
}

TEST(RevisionArchive, ListingNumbersTheRevisionsAndSkipsLookalikeLines)
{
    Archive a;
    // Nothing has been saved, so no archive file exists and the listing is empty rather than an
    // error.
    EXPECT_TRUE(list_revisions(a.archive).empty());
    a.save(kProject, kFirst);
    a.save(replaced(kProject, "  J. Bloggs ", ""), kSecond);
    a.save(kTwoSpans, kThird);
    // Only headers preceded by an empty line count, so the bridge name and the comment lookalike
    // in kProject add no entries; the three saves give three, numbered from 1.
    const std::vector<RevisionEntry> list = list_revisions(a.archive);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].number, 1);
    EXPECT_EQ(list[0].stamp, "05/03/2024 09:07:03");
    EXPECT_EQ(list[0].user, "J. Bloggs");
    EXPECT_EQ(list[1].number, 2);
    EXPECT_EQ(list[1].stamp, "05/03/2024 14:02:09");
    // The second save had its user removed, so its header ends in the four blanks and the listed
    // user is empty.
    EXPECT_EQ(list[1].user, "");
    EXPECT_EQ(list[2].stamp, "30/11/2024 23:59:00");
}

TEST(RevisionArchive, RestoreWritesTheRevisionThroughItsEnd)
{
    Archive a;
    // Differs from kProject in one materials value only, so a wrong revision restored would show
    // in the text.
    const std::string second = replaced(kProject, "0.6,0.5", "0.7,0.5");
    a.save(kProject, kFirst);
    a.save(second, kSecond);
    a.save(kTwoSpans, kThird);
    a.scratch.write("temp.tvx", "working copy\r\n");

    // A restore is found by stamp, and the working copy is overwritten with that entry from its
    // first line through its END.
    EXPECT_EQ(restore_revision(a.archive, "05/03/2024 14:02:09", a.working),
              RestoreOutcome::restored);
    EXPECT_EQ(file_text(a.working), second);
    EXPECT_EQ(restore_revision(a.archive, "30/11/2024 23:59:00", a.working),
              RestoreOutcome::restored);
    // The last entry is restored through its own END, with nothing after it to stop on.
    EXPECT_EQ(file_text(a.working), kTwoSpans);

    // Two saves within one second share a stamp: the earlier revision is the one restored.
    a.save(kProject, kThird);
    EXPECT_EQ(restore_revision(a.archive, "30/11/2024 23:59:00", a.working),
              RestoreOutcome::restored);
    EXPECT_EQ(file_text(a.working), kTwoSpans);
}

TEST(RevisionArchive, ARestoreThatCannotBeMadeLeavesTheWorkingCopy)
{
    Archive a;
    a.scratch.write("temp.tvx", "working copy\r\n");
    // No archive has been written yet, so restore reports it unreadable and the working copy
    // stays.
    EXPECT_EQ(restore_revision(a.archive, "05/03/2024 09:07:03", a.working),
              RestoreOutcome::archive_unreadable);

    a.save(kProject, kFirst);
    // The bridge's name looks like a header but has no empty line before it.
    EXPECT_EQ(restore_revision(a.archive, "05/03/2024 09:07:03", a.working),
              RestoreOutcome::restored);
    EXPECT_EQ(file_text(a.working), kProject);
    a.scratch.write("temp.tvx", "working copy\r\n");

    // A stamp with no header returns stamp_not_found.
    EXPECT_EQ(restore_revision(a.archive, "01/01/2000 00:00:00", a.working),
              RestoreOutcome::stamp_not_found);
    // A last revision cut short before its "END".
    std::ofstream(a.archive, std::ios::binary | std::ios::app)
        << "\r\n" << revision_header_line(kSecond, "") << "\r\nSYSTEMDATA\r\n0,0,0\r\n";
    // The entry with this stamp never reaches END, so restore refuses it and the working copy
    // keeps its old text.
    EXPECT_EQ(restore_revision(a.archive, "05/03/2024 14:02:09", a.working),
              RestoreOutcome::no_end);
    EXPECT_EQ(file_text(a.working), "working copy\r\n");
    // Every outcome given here should have message text; only no_end is checked.
    EXPECT_NE(restore_failure_text(RestoreOutcome::no_end, "x"), "");

    // A working copy in a folder that has gone cannot be written.
    EXPECT_EQ(restore_revision(a.archive, "05/03/2024 09:07:03",
                               a.scratch.path() / "gone" / "temp.tvx"),
              RestoreOutcome::write_failed);
}

TEST(RevisionArchive, ComparisonsNameTheChangedSections)
{
    // The entry for a change under OPTIONAL PARAMETERS: the keyword and two explanatory lines,
    // each ended by a lone CR.
    const std::string optional_entry =
        "OPTIONAL PARAMETERS\r      (eg Crushing strength, user defined points,\r"
        "       backfill pressures, advanced properties).\r";
    const std::string friction = replaced(kProject, "0.6,0.5", "0.7,0.5");
    const std::string crushing = replaced(kProject, "15,-1,20.5,1", "12,-1,20.5,1");
    struct Row {
        const char* name;
        std::string first;     // revision 1
        std::string selected;  // revision 2, the selected one
        std::string expected;
    };
    // Each changed section is named once and ended by CR; a change in MASONRY_STRENGTH is reported
    // as the optional-parameters entry; fewer spans in the selected revision give the
    // global-changes text in place of sections.
    const Row rows[] = {
        {"same text", kProject, kProject, "The two files are identical"},
        {"friction", kProject, friction, "MATERIALS\r"},
        {"crushing strength", kProject, crushing, optional_entry},
        {"two changes, each once", friction, crushing, "MATERIALS\r" + optional_entry},
        {"fewer spans selected", kTwoSpans, kProject,
         "There have been global changes (eg number of spans/piers)"},
        {"more spans selected", kProject, kTwoSpans, "BRIDGEDATA\r" + optional_entry},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh archive per row, so revision 1 and the selected revision 2 are the only entries.
        Archive a;
        a.save(row.first, kFirst);
        a.save(row.selected, kSecond);
        // Compares the selected revision, found by its stamp, with the archive's first revision.
        const ComparisonReport r = report_revision_differences(
            a.archive, "05/03/2024 14:02:09", RevisionComparison::selected_with_first, a.working);
        EXPECT_TRUE(r.complete);
        EXPECT_EQ(r.text, row.expected);
        // The working copy holding revision 1 compares with the selected one the same way.
        a.scratch.write("temp.tvx", row.first);
        // Compares the working copy with the selected revision; with revision 1 in the working
        // copy the report must match the one above.
        const ComparisonReport current = report_revision_differences(
            a.archive, "05/03/2024 14:02:09", RevisionComparison::current_with_selected,
            a.working);
        EXPECT_EQ(current.text, row.expected);
    }
}

TEST(RevisionArchive, ComparisonsOverThreeRevisionsAndTheirFailures)
{
    Archive a;
    a.save(kProject, kFirst);
    a.save(replaced(kProject, "0.6,0.5", "0.7,0.5"), kSecond);
    a.save(kProject, kThird);
    a.scratch.write("temp.tvx", kProject);
    auto compare = [&a](const std::string& stamp, RevisionComparison c) {
        return report_revision_differences(a.archive, stamp, c, a.working);
    };
    using enum RevisionComparison;
    // The last revision is compared up to its own "END", not on into nothing.
    EXPECT_EQ(compare("30/11/2024 23:59:00", selected_with_first).text,
              "The two files are identical");
    // The working copy holds kProject and the selected revision has the changed friction value.
    EXPECT_EQ(compare("05/03/2024 14:02:09", current_with_selected).text, "MATERIALS\r");
    // Selecting the first revision compares it with itself.
    EXPECT_EQ(compare("05/03/2024 09:07:03", selected_with_first).text,
              "The two files are identical");

    // Never "identical" when the comparison could not be made.
    const ComparisonReport unknown = compare("01/01/2000 00:00:00", selected_with_first);
    EXPECT_FALSE(unknown.complete);
    EXPECT_EQ(unknown.text, restore_failure_text(RestoreOutcome::stamp_not_found,
                                                 "01/01/2000 00:00:00"));
    // Removing "END\r\n" cuts the working copy short; the report is incomplete and names the
    // current project as the cause.
    a.scratch.write("temp.tvx", replaced(kProject, "END\r\n", ""));
    const ComparisonReport short_copy = compare("05/03/2024 14:02:09", current_with_selected);
    EXPECT_FALSE(short_copy.complete);
    EXPECT_NE(short_copy.text.find("the current project ends before its END line"),
              std::string::npos);
    // An entry cut off after its first section, appended by hand.
    std::ofstream(a.archive, std::ios::binary | std::ios::app)
        << "\r\n" << revision_header_line(kLast, "") << "\r\nSYSTEMDATA\r\n";
    // The truncated revision cannot be compared, so the report is marked incomplete.
    EXPECT_FALSE(compare(revision_stamp(kLast), selected_with_first).complete);
    const std::vector<RevisionEntry> list = list_revisions(a.archive);
    // Listing still counts the truncated entry, since it has a proper header after an empty line.
    EXPECT_EQ(list.size(), 4u);

    // Records each message compare_revisions shows instead of putting it on screen.
    testing::FakeMessageHost messages;
    compare_revisions(messages, a.archive, "05/03/2024 14:02:09", selected_with_first, a.working);
    compare_revisions(messages, a.archive, "02/01/2000 00:00:00", selected_with_first, a.working);
    ASSERT_EQ(messages.shown.size(), 2u);
    // A completed comparison shows the report with the information icon and the changes title.
    EXPECT_EQ(messages.shown[0].text, "MATERIALS\r");
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::information);
    EXPECT_EQ(messages.shown[0].title, "Changes in . . .");
    // A failed one, here an unknown stamp, shows an exclamation under the program's title.
    EXPECT_EQ(messages.shown[1].icon, MessageIcon::exclamation);
    EXPECT_EQ(messages.shown[1].title, "TAVO");
}

// The user is the sixth comma-separated field of the job-details line, trimmed of blanks.
TEST(RevisionArchive, UserNameIsTheSixthProjectDetail)
{
    testing::ScratchFolder scratch;
    scratch.write("a.tvx", kProject);
    scratch.write("b.tvx", replaced(kProject, "  J. Bloggs ,Org,Arch,Client,Addr", ""));
    EXPECT_EQ(project_user_name(scratch.path() / "a.tvx"), "J. Bloggs");
    // With the fields from the sixth on removed, there is no user and the result is empty.
    EXPECT_EQ(project_user_name(scratch.path() / "b.tvx"), "");
    // A missing project gives an empty name instead of an error.
    EXPECT_EQ(project_user_name(scratch.path() / "none.tvx"), "");
}

}  // namespace
}  // namespace tavo
