// The revision archive beside a project file (folder & name & ".arc"): every save appends the
// saved project under a dated header; the editor lists the revisions, compares two of them and
// restores the working copy to one. Plain functions over paths, with the time handed in, so
// they run headless.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/file_replace.h"
#include "platform/host.h"

namespace tavo {

inline constexpr std::string_view kArchiveHeaderPrefix = "Archive: ";
// Characters of a revision stamp, "05/03/2024 09:07:03".
inline constexpr std::size_t kRevisionStampLength = 19;
inline constexpr std::string_view kIdenticalFilesText = "The two files are identical";
inline constexpr std::string_view kGlobalChangesText =
    "There have been global changes (eg number of spans/piers)";
inline constexpr std::string_view kChangesTitle = "Changes in . . .";

// "dd/mm/yyyy hh:mm:ss" of a time.
std::string revision_stamp(const LocalTime& time);

// "Archive: " & stamp & four blanks & the user name without leading and trailing blanks.
std::string revision_header_line(const LocalTime& time, std::string_view user);

// True for a header line: "Archive: " followed by a well-formed stamp, then nothing or blanks
// before the user name. (In an archive a header also needs an empty line before it.)
bool is_revision_header_line(std::string_view line);

// folder & name & ".arc".
std::filesystem::path revision_archive_path(const std::string& folder, const std::string& name);

// The name of the current user in a project file: the sixth field of its "JOB_DETAILS" line,
// without leading and trailing blanks. Empty when the file or the section cannot be read.
std::string project_user_name(const std::filesystem::path& project);

// Where append_revision keeps an incomplete last revision it found: the archive's name with
// ".cut" for ".arc", beside it. Each one found is added at its end.
std::filesystem::path incomplete_revisions_path(const std::filesystem::path& archive);

// Where a project that Save As replaces keeps its revision archive, so the archive of the new
// project begins with its own first revision: the archive's name with ".old" for ".arc", or,
// when that is taken, ".o2", ".o3", ... (never longer than ".arc", so the name fits).
std::filesystem::path replaced_archive_path(const std::filesystem::path& archive);

// Moves the archive to replaced_archive_path and returns where it went; empty when there is no
// archive. Raises ErrorKind::file when it cannot be moved (the archive then stays as it was).
std::filesystem::path set_aside_replaced_archive(const std::filesystem::path& archive);

struct AppendedRevision {
    // The header's stamp: the time given, or the first second after it that no revision of
    // the archive has, so every stamp names one revision.
    std::string stamp;
    // Set when the archive ended in an incomplete revision (a save stopped while appending):
    // it was moved to this file before the new revision was added.
    std::filesystem::path set_aside;
};

// Appends the project file saved_project as a new revision: an empty line, the header line
// and every line of the file, each ended by CR LF, flushed to disk. An incomplete last
// revision is first moved to incomplete_revisions_path, so that the archive holds only whole
// revisions and every header follows its empty line. On failure the archive is cut back to
// its whole revisions and ErrorKind::file raised; set_aside, when given, is set as soon as an
// incomplete revision has been moved, so a caller learns of it even when the append fails.
AppendedRevision append_revision(const std::filesystem::path& archive,
                                 const std::filesystem::path& saved_project,
                                 const LocalTime& time, std::string_view user,
                                 FileFaults* faults = nullptr,
                                 std::filesystem::path* set_aside = nullptr);

// The time one second later.
LocalTime next_second(const LocalTime& time);

// One row of the revisions list, numbered from 1 in file order.
struct RevisionEntry {
    int number = 0;
    std::string stamp;
    std::string user;
};

// The revisions of an archive, oldest first. A missing or unreadable archive gives none.
std::vector<RevisionEntry> list_revisions(const std::filesystem::path& archive);

enum class RestoreOutcome {
    restored,
    archive_unreadable,  // the archive is missing or cannot be read
    stamp_not_found,     // no revision has that stamp
    no_end,              // the revision stops before its "END" line
    write_failed,        // the working copy could not be replaced
};

// Replaces working_copy by the first revision with this stamp, its lines through "END". The
// revision is found and written whole beside the working copy first; the working copy is
// replaced only then, so every outcome other than restored leaves it as it was.
RestoreOutcome restore_revision(const std::filesystem::path& archive, const std::string& stamp,
                                const std::filesystem::path& working_copy);

// The message for an outcome other than restored (empty for restored).
std::string restore_failure_text(RestoreOutcome outcome, const std::string& stamp);

// The two comparisons of the Comparison list, by its index.
enum class RevisionComparison { selected_with_first = 0, current_with_selected = 1 };

struct ComparisonReport {
    // False when the comparison could not be made (stamp not found, a file that ends before
    // its "END", an unreadable file); text then says why.
    bool complete = false;
    std::string text;
};

// Compares the revision with this stamp (the first one with it) with revision 1, or the
// working copy with it, item by item: a differing value is named once under its section (CR
// after each name), every difference from "OPTIONAL PARAMETERS" on under that one entry, and
// a different section layout before it gives kGlobalChangesText alone.
ComparisonReport report_revision_differences(const std::filesystem::path& archive,
                                             const std::string& stamp,
                                             RevisionComparison comparison,
                                             const std::filesystem::path& working_copy);

// Runs the comparison and shows it: a complete report with the information icon titled
// kChangesTitle, a failure with the exclamation icon titled "TAVO".
void compare_revisions(MessageHost& messages, const std::filesystem::path& archive,
                       const std::string& stamp, RevisionComparison comparison,
                       const std::filesystem::path& working_copy);

}  // namespace tavo
