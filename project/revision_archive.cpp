/*
 * Keeps a revision archive beside a project and reads it back. The archive is a text file in which
 * each revision is an empty line, a header line ("Archive: ", a stamp, then the user), and the
 * project's lines through "END", all ended by CR LF. parse_archive cuts the whole text into lines
 * with their byte offsets, finds the headers and their END lines, and every reader re-parses the
 * file this way. append_revision parses the archive while holding an exclusive flock. It copies a
 * trailing incomplete revision to a ".cut" file, truncates the archive to its whole revisions,
 * then appends under a stamp no revision has yet. The comparison walks the two texts item by item
 * with ItemReader.
 */
#include "project/revision_archive.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <optional>
#include <unordered_set>

#include "platform/errors.h"
#include "platform/file_replace.h"
#include "platform/item_reader.h"

namespace tavo {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kEndLine = "END";
constexpr std::string_view kOptionalParameters = "OPTIONAL PARAMETERS";
// The section name shown for every difference found after the OPTIONAL PARAMETERS keyword; like
// the other section names in the report, each of its lines ends in a lone CR.
constexpr std::string_view kOptionalParametersEntry =
    "OPTIONAL PARAMETERS\r"
    "      (eg Crushing strength, user defined points,\r"
    "       backfill pressures, advanced properties).\r";
// Header layout: the stamp from character 10, the user from character 33 (counted from 1).
constexpr std::size_t kStampStart = kArchiveHeaderPrefix.size();
// The 4 is the run of blanks that revision_header_line writes after the stamp, and
// is_revision_header_line accepts only blanks there.
constexpr std::size_t kUserStart = kStampStart + kRevisionStampLength + 4;
// "JOB_DETAILS": the current user is its sixth field.
constexpr int kUserDetailField = 5;

// Returns a copy with spaces and tabs removed from both ends; an empty or all-blank text gives an
// empty string.
std::string trimmed_blanks(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

// Zero-pads to at least two digits: 7 gives "07", while 123 stays "123".
std::string two_digits(int value)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d", value);
    return buffer;
}

// The lines of a text, without their line ends (CR LF or LF); a final line end adds no line.
// line_ends, when given, receives the offset just past each line and its line end.
std::vector<std::string> split_lines(const std::string& text,
                                     std::vector<std::size_t>* line_ends = nullptr)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // Only the one CR just before the LF is dropped, so "A\r\r\n" keeps "A\r".
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
        // For "A\r\nB" the lines are "A" and "B", with ends 3 and 4: after the last line start is
        // 5, which is clamped to the text size.
        if (line_ends != nullptr) line_ends->push_back(std::min(start, text.size()));
    }
    return lines;
}

// Joins lines first through last inclusive, each followed by CR LF. A last index at or past the
// end stops at the final line, and first past last gives an empty text.
std::string joined_with_crlf(const std::vector<std::string>& lines, std::size_t first,
                             std::size_t last)
{
    std::string text;
    for (std::size_t i = first; i <= last && i < lines.size(); ++i) {
        text += lines[i];
        text += "\r\n";
    }
    return text;
}

// A revision found in an archive: its header and its project lines, first to the "END" line
// (none when the revision stops before one).
struct ArchivedRevision {
    std::string stamp;
    std::string user;
    // Index of the first project line, the one after the header.
    std::size_t first_line = 0;
    // Index of the first "END" after the header; that line is included in the revision text.
    std::optional<std::size_t> end_line;
};

// line_ends[i] is the byte offset just past line i and its line end, so the file can be truncated
// on a line boundary.
struct ParsedArchive {
    std::vector<std::string> lines;
    std::vector<std::size_t> line_ends;
    std::vector<ArchivedRevision> revisions;
};

ParsedArchive parse_archive(const std::string& text)
{
    ParsedArchive archive;
    archive.lines = split_lines(text, &archive.line_ends);
    const std::vector<std::string>& lines = archive.lines;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // A header line with no empty line before it is not taken as a header; it stays content of
        // the revision above it.
        if (i > 0 && lines[i - 1].empty() && is_revision_header_line(lines[i])) {
            ArchivedRevision r;
            r.stamp = lines[i].substr(kStampStart, kRevisionStampLength);
            r.user = lines[i].size() > kUserStart ? lines[i].substr(kUserStart) : std::string();
            r.first_line = i + 1;
            archive.revisions.push_back(std::move(r));
        } else if (lines[i] == kEndLine && !archive.revisions.empty() &&
                   !archive.revisions.back().end_line) {
            // Only the first "END" after a header is recorded. Later "END" lines, and any before
            // the first header, are ignored.
            archive.revisions.back().end_line = i;
        }
    }
    return archive;
}

// Where the archive's whole revisions end: past the last revision's "END" line, or, when the
// last revision has none, where its empty line and header begin.
std::size_t whole_revisions_end(const ParsedArchive& archive)
{
    if (archive.revisions.empty()) return 0;
    const ArchivedRevision& last = archive.revisions.back();
    if (last.end_line) return archive.line_ends[*last.end_line];
    std::size_t first = last.first_line - 1;  // the header
    if (first > 0 && archive.lines[first - 1].empty()) --first;
    return first == 0 ? 0 : archive.line_ends[first - 1];
}

// Returns the first revision with this stamp, or null; when stamps repeat, the earliest wins.
const ArchivedRevision* find_revision(const ParsedArchive& archive, const std::string& stamp)
{
    for (const ArchivedRevision& r : archive.revisions) {
        if (r.stamp == stamp) return &r;
    }
    return nullptr;
}

// Precondition: r.end_line is set, which every caller checks first. The text includes the END
// line.
std::string revision_text(const ParsedArchive& archive, const ArchivedRevision& r)
{
    return joined_with_crlf(archive.lines, r.first_line, *r.end_line);
}

// An item is a section name when it is exactly the optional-parameters keyword or starts with L,
// M, B, P or S; any other item is a value.
bool is_section_keyword(const std::string& item)
{
    if (item == kOptionalParameters) return true;
    if (item.empty()) return false;
    const char c = item.front();
    return c == 'L' || c == 'M' || c == 'B' || c == 'P' || c == 'S';
}

std::string ends_early_text(const std::string& which)
{
    return "The comparison could not be made: " + which + " ends before its END line.";
}

}  // namespace

// Every field but the year is padded to two digits and the year to four, so for two-digit days,
// months and times and a four-digit year the result has exactly kRevisionStampLength characters.
std::string revision_stamp(const LocalTime& time)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s/%s/%04d %s:%s:%s", two_digits(time.day).c_str(),
                  two_digits(time.month).c_str(), time.year, two_digits(time.hour).c_str(),
                  two_digits(time.minute).c_str(), two_digits(time.second).c_str());
    return buffer;
}

std::string revision_header_line(const LocalTime& time, std::string_view user)
{
    return std::string(kArchiveHeaderPrefix) + revision_stamp(time) + "    " + trimmed_blanks(user);
}

bool is_revision_header_line(std::string_view line)
{
    if (!line.starts_with(kArchiveHeaderPrefix)) return false;
    if (line.size() < kStampStart + kRevisionStampLength) return false;
    // Each '0' in the pattern accepts any digit, while '/', ' ' and ':' must match exactly; the
    // values themselves are not range-checked.
    constexpr std::string_view kPattern = "00/00/0000 00:00:00";
    const std::string_view stamp = line.substr(kStampStart, kRevisionStampLength);
    for (std::size_t i = 0; i < kPattern.size(); ++i) {
        const bool digit = stamp[i] >= '0' && stamp[i] <= '9';
        if (kPattern[i] == '0' ? !digit : stamp[i] != kPattern[i]) return false;
    }
    // Up to the user name only blanks may follow the stamp.
    const std::string_view gap = line.substr(kStampStart + kRevisionStampLength, 4);
    return gap.find_first_not_of(' ') == std::string_view::npos;
}

fs::path revision_archive_path(const std::string& folder, const std::string& name)
{
    // Plain string concatenation, so folder must already end in a separator.
    return fs::path(folder + name + ".arc");
}

std::string project_user_name(const fs::path& project)
{
    try {
        ItemReader reader = ItemReader::from_file(project);
        while (!reader.at_end()) {
            // Lines are skipped until one whose trimmed text is JOB_DETAILS; the following items
            // are then read in order, and the sixth is kept.
            if (trimmed_blanks(reader.read_line()) != "JOB_DETAILS") continue;
            std::string item;
            for (int k = 0; k <= kUserDetailField; ++k) {
                item = reader.read_item();
                // Reaching the section's end before the sixth item gives an empty name.
                if (trimmed_blanks(item) == "END_JOB_DETAILS") return {};
            }
            return trimmed_blanks(item);
        }
    } catch (const std::exception&) {
        // An unreadable project has no user name to put in the header.
    }
    // Reached when no JOB_DETAILS line exists or reading throws.
    return {};
}

fs::path incomplete_revisions_path(const fs::path& archive)
{
    // Not the archive's name & ".cut": that may be too long for a file name.
    return fs::path(archive).replace_extension(".cut");
}

fs::path replaced_archive_path(const fs::path& archive)
{
    std::error_code ec;
    // Tries ".old", then ".o2", ".o3" and so on, and returns the first name where nothing exists;
    // symlink_status makes even a dangling link count as taken.
    for (int n = 1;; ++n) {
        const fs::path side = fs::path(archive).replace_extension(
            n == 1 ? std::string(".old") : ".o" + std::to_string(n));
        if (!fs::exists(fs::symlink_status(side, ec))) return side;
    }
}

fs::path set_aside_replaced_archive(const fs::path& archive)
{
    std::error_code ec;
    // A missing archive is not an error: the empty path tells the caller that nothing was moved.
    if (!fs::exists(fs::symlink_status(archive, ec))) return {};
    const fs::path side = replaced_archive_path(archive);
    fs::rename(archive, side, ec);
    if (ec) raise_error(ErrorKind::file, "Cannot move " + archive.string() + ": " + ec.message());
    return side;
}

LocalTime next_second(const LocalTime& time)
{
    LocalTime t = time;
    // A unit carries into the next only on overflow: a second of 59 becomes 0 and adds a minute,
    // and the carry can run up to the hour and then the day.
    if (++t.second < 60) return t;
    t.second = 0;
    if (++t.minute < 60) return t;
    t.minute = 0;
    if (++t.hour < 24) return t;
    t.hour = 0;
    using namespace std::chrono;
    // At 23:59:59 the date advances one day through std::chrono calendar arithmetic, which handles
    // month lengths and leap years.
    const year_month_day next{
        sys_days{year_month_day{year{t.year}, month{unsigned(t.month)}, day{unsigned(t.day)}}} +
        days{1}};
    t.year = int(next.year());
    t.month = int(unsigned(next.month()));
    t.day = int(unsigned(next.day()));
    return t;
}

namespace {

bool read_all_from(int fd, std::string& text)
{
    text.clear();
    char buffer[65536];
    // Reads by offset from 0 with pread, so the descriptor's position does not matter. An
    // interrupted read is retried, and a zero-byte read marks the end.
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        text.append(buffer, static_cast<std::size_t>(n));
        at += n;
    }
}

// Adds text at the end of the side file and flushes it; size_before receives its former size.
bool keep_in_side_file(const fs::path& side, std::string_view text, FileFaults* faults,
                       std::uintmax_t& size_before)
{
    // A nonzero injected_fault result is handled exactly like the real step failing.
    if (injected_fault(faults, "open side file") != 0) return false;
    // Checked before open, which would create the file, to know whether the folder needs flushing
    // afterwards.
    const bool is_new = !fs::exists(side);
    const int fd = ::open(side.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    // The side file's size before this write, kept so that a failed write or flush can be
    // truncated away without touching earlier copies.
    size_before = ok ? static_cast<std::uintmax_t>(st.st_size) : 0;
    ok = ok && write_all_bytes(fd, text, faults, "set aside");
    if (ok && (injected_fault(faults, "flush side file") != 0 || ::fsync(fd) != 0)) ok = false;
    if (!ok) static_cast<void>(::ftruncate(fd, static_cast<off_t>(size_before)));
    if (::close(fd) != 0) ok = false;
    if (ok && is_new) flush_folder(side.parent_path());
    return ok;
}

}  // namespace

AppendedRevision append_revision(const fs::path& archive, const fs::path& saved_project,
                                 const LocalTime& time, std::string_view user, FileFaults* faults,
                                 fs::path* set_aside)
{
    // The saved project is read first, before the archive is opened or locked.
    const std::vector<std::string> project_lines = split_lines(read_whole_file(saved_project));
    const auto fail = [&](const std::string& what) {
        raise_error(ErrorKind::file, what + " " + archive.string());
    };

    if (injected_fault(faults, "open archive") != 0) fail("Cannot open");
    const bool is_new = !fs::exists(archive);
    const int fd = ::open(archive.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) fail("Cannot open");
    // Two saves of one project (two windows) append one after the other.
    static_cast<void>(::flock(fd, LOCK_EX));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    struct stat st {};
    // Anything but a regular file is refused before it is read or truncated.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) fail("Not a file:");
    std::string text;
    if (!read_all_from(fd, text)) fail("Cannot read");
    const ParsedArchive parsed = parse_archive(text);
    const std::size_t whole_end = whole_revisions_end(parsed);
    // Everything past whole_end is the tail: a revision cut before its END, or stray line ends.
    const std::string_view tail = std::string_view(text).substr(whole_end);

    AppendedRevision appended;
    // The tail counts as an incomplete revision only if it holds something besides CR and LF. A
    // tail of line ends alone is cut without being kept.
    const bool incomplete = tail.find_first_not_of("\r\n") != std::string_view::npos;
    const fs::path side = incomplete_revisions_path(archive);
    std::uintmax_t side_size = 0;
    // The incomplete revision is kept apart, whole, before the archive loses it.
    if (incomplete && !keep_in_side_file(side, tail, faults, side_size)) {
        fail("Cannot set aside the end of");
    }
    if (!tail.empty()) {
        if (injected_fault(faults, "cut archive") != 0 ||
            ::ftruncate(fd, static_cast<off_t>(whole_end)) != 0) {
            // Still in the archive: the copy goes, so the next save sets it aside once.
            std::error_code ec;
            if (incomplete) fs::resize_file(side, side_size, ec);
            fail("Cannot cut the incomplete revision from");
        }
    }
    if (incomplete) {
        appended.set_aside = side;
        if (set_aside != nullptr) *set_aside = side;
    }

    // The stamp moves forward one second at a time until no revision has it, so two saves within
    // one second get stamps one second apart.
    std::unordered_set<std::string> stamps;
    for (const ArchivedRevision& r : parsed.revisions) stamps.insert(r.stamp);
    LocalTime stamp_time = time;
    while (stamps.count(revision_stamp(stamp_time)) > 0) stamp_time = next_second(stamp_time);
    appended.stamp = revision_stamp(stamp_time);

    // An "END" that lost its line end to a crash gets it back before the empty line.
    std::string entry = whole_end > 0 && text[whole_end - 1] != '\n' ? "\r\n" : "";
    // The first CR LF is the empty line that parse_archive requires before a header.
    entry += "\r\n" + revision_header_line(stamp_time, user) + "\r\n";
    // Passing size() as last runs past the end, and joined_with_crlf stops at the final line, so
    // every project line is written, each with CR LF.
    entry += joined_with_crlf(project_lines, 0, project_lines.size());

    // O_APPEND writes at the file's end, which after the truncation above is whole_end.
    bool ok = write_all_bytes(fd, entry, faults, "append");
    if (ok && (injected_fault(faults, "flush archive") != 0 || ::fsync(fd) != 0)) ok = false;
    if (!ok) {
        // A part of an entry is worse than none: cut the archive back to its whole revisions.
        static_cast<void>(::ftruncate(fd, static_cast<off_t>(whole_end)));
        static_cast<void>(::fsync(fd));
        fail("Cannot append to");
    }
    if (is_new) flush_folder(archive.parent_path());
    return appended;
}

std::vector<RevisionEntry> list_revisions(const fs::path& archive)
{
    std::vector<RevisionEntry> entries;
    std::string text;
    try {
        text = read_whole_file(archive);
    } catch (const TavoError&) {
        return entries;
    }
    const ParsedArchive parsed = parse_archive(text);
    for (const ArchivedRevision& r : parsed.revisions) {
        // Numbers follow file order from 1. The user is the header's text from its user column, as
        // written.
        entries.push_back({static_cast<int>(entries.size()) + 1, r.stamp, r.user});
    }
    return entries;
}

RestoreOutcome restore_revision(const fs::path& archive, const std::string& stamp,
                                const fs::path& working_copy)
{
    std::string text;
    try {
        text = read_whole_file(archive);
    } catch (const TavoError&) {
        return RestoreOutcome::archive_unreadable;
    }
    const ParsedArchive parsed = parse_archive(text);
    const ArchivedRevision* revision = find_revision(parsed, stamp);
    if (revision == nullptr) return RestoreOutcome::stamp_not_found;
    // A revision without its END line is refused, not restored in part.
    if (!revision->end_line) return RestoreOutcome::no_end;
    try {
        replace_file_contents(working_copy, revision_text(parsed, *revision));
    } catch (const TavoError&) {
        return RestoreOutcome::write_failed;
    }
    return RestoreOutcome::restored;
}

std::string restore_failure_text(RestoreOutcome outcome, const std::string& stamp)
{
    switch (outcome) {
        case RestoreOutcome::restored:
            return {};
        case RestoreOutcome::archive_unreadable:
            return "The revision archive could not be read.";
        case RestoreOutcome::stamp_not_found:
            return "The revision of " + stamp + " is not in the revision archive.";
        case RestoreOutcome::no_end:
            return "The revision of " + stamp +
                   " is incomplete in the revision archive (it has no END line).";
        case RestoreOutcome::write_failed:
            return "The project could not be replaced by the revision of " + stamp + ".";
    }
    return {};
}

ComparisonReport report_revision_differences(const fs::path& archive, const std::string& stamp,
                                             RevisionComparison comparison,
                                             const fs::path& working_copy)
{
    std::string archive_text;
    try {
        archive_text = read_whole_file(archive);
    } catch (const TavoError&) {
        return {false, restore_failure_text(RestoreOutcome::archive_unreadable, stamp)};
    }
    const ParsedArchive parsed = parse_archive(archive_text);
    const ArchivedRevision* selected = find_revision(parsed, stamp);
    if (selected == nullptr) {
        return {false, restore_failure_text(RestoreOutcome::stamp_not_found, stamp)};
    }
    if (!selected->end_line) return {false, ends_early_text("the revision of " + stamp)};
    const std::string s_text = revision_text(parsed, *selected);

    std::string o_text;
    const std::string o_label = comparison == RevisionComparison::selected_with_first
                                    ? "revision 1"
                                    : "the current project";
    // The archive has at least one revision here because selected was found, so front() is valid.
    if (comparison == RevisionComparison::selected_with_first) {
        const ArchivedRevision& first = parsed.revisions.front();
        if (!first.end_line) return {false, ends_early_text(o_label)};
        o_text = revision_text(parsed, first);
    } else {
        std::vector<std::string> lines;
        try {
            lines = split_lines(read_whole_file(working_copy));
        } catch (const TavoError&) {
            return {false, "The current project could not be read."};
        }
        std::optional<std::size_t> end;
        // The working copy is cut at its own first END line, as END bounds a revision; anything
        // after it is left out of the comparison.
        for (std::size_t i = 0; i < lines.size() && !end; ++i) {
            if (lines[i] == kEndLine) end = i;
        }
        if (!end) return {false, ends_early_text(o_label)};
        o_text = joined_with_crlf(lines, 0, *end);
    }

    // O is the other text (revision 1 or the working copy) and S the selected revision. O drives
    // the walk, and S is read in step, one item per item of O.
    ItemReader o_items(o_text);
    ItemReader s_items(s_text);
    std::string report;
    std::string section;
    bool optional_part = false;
    for (bool stop = false; !stop;) {
        // O holds its "END" line, so its "END" item stops the loop before O runs out.
        if (o_items.at_end()) return {false, ends_early_text(o_label)};
        const std::string a = o_items.read_item();
        // Past its own "END" the selected revision has nothing left to match.
        const std::string b = s_items.at_end() ? std::string() : s_items.read_item();
        if (is_section_keyword(a)) {
            if (!optional_part) {
                section = a + "\r";
                // Before the optional part, a section name that differs stops the walk and
                // replaces the whole report with the global-changes text.
                if (a != b && a != kOptionalParameters) {
                    report = kGlobalChangesText;
                    stop = true;
                }
                // From here on, section names are skipped, so section stays on the
                // optional-parameters name until it is reported.
                if (a == kOptionalParameters) optional_part = true;
            }
        } else if (a != kEndLine) {
            if (section == std::string(kOptionalParameters) + "\r") {
                // The first value after OPTIONAL PARAMETERS swaps in the longer entry text, which
                // is then reported at most once.
                section = kOptionalParametersEntry;
            }
            if (a != b) {
                report += section;
                // Clearing section names each section once, however many of its values differ;
                // later differences in the same section add nothing.
                section.clear();
            }
        } else {
            stop = true;
        }
    }
    // No difference was found before O's END, or an O item that starts with L, M, B, P or S was
    // read after OPTIONAL PARAMETERS and was skipped.
    if (report.empty()) report = kIdenticalFilesText;
    return {true, report};
}

void compare_revisions(MessageHost& messages, const fs::path& archive, const std::string& stamp,
                       RevisionComparison comparison, const fs::path& working_copy)
{
    const ComparisonReport r =
        report_revision_differences(archive, stamp, comparison, working_copy);
    if (r.complete) {
        messages.show_message(r.text, MessageIcon::information, MessageButtons::ok,
                              std::string(kChangesTitle));
    } else {
        messages.show_message(r.text, MessageIcon::exclamation, MessageButtons::ok, "TAVO");
    }
}

}  // namespace tavo
