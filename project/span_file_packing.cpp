// Packing and unpacking of per-span geometry files: whole files are read and cut into lines
// (views of the texts read, which outlive them), the new texts are written from the lines and
// each target is replaced by a rename once its text is on disk.
#include "project/span_file_packing.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "platform/errors.h"
#include "platform/file_replace.h"
#include "project/limits.h"
#include "project/project_format.h"
#include "project/project_lexer.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

using Lines = std::vector<std::string_view>;

// Extension of the per-span files when unpacking, and of the project file they come from.
constexpr std::string_view kSpanFilePrefix = ".tv";
constexpr std::string_view kProjectExtension = ".tvx";

// Appended to a target's name for the text being written; the same folder keeps the rename
// atomic. Not base & ".tv0": that name is the plotter's displaced-geometry file.
constexpr std::string_view kScratchSuffix = ".new";

fs::path with_suffix(const fs::path& base, std::string_view suffix)
{
    fs::path p = base;
    p += std::string(suffix);
    return p;
}

fs::path with_span(const fs::path& base, std::string_view prefix, int span)
{
    return with_suffix(base, std::string(prefix) + std::to_string(span));
}

// True for a regular file at path, false when nothing is there; raises when the file system
// cannot tell (a permission fault must not read as "no span file").
bool regular_file_exists(const fs::path& path)
{
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (st.type() == fs::file_type::not_found) return false;
    if (ec) raise_error(ErrorKind::file, "Cannot examine file: " + path.string());
    return st.type() == fs::file_type::regular;
}

std::string whole_file_text(const fs::path& path)
{
    if (!regular_file_exists(path))
        raise_error(ErrorKind::file, "File not found: " + path.string());
    std::ifstream in(path, std::ios::binary);
    if (!in) raise_error(ErrorKind::file, "Cannot open file: " + path.string());
    std::string text = stream_text(in, path);
    if (in.bad()) raise_error(ErrorKind::file, "Cannot read file: " + path.string());
    return text;
}

// Lines without their ends, as views of `text`; CR LF, LF and a lone CR each end a line, as
// for the item reader. Text after the last line end is a last line; an empty text has no lines.
Lines split_lines(const std::string& text)
{
    Lines lines;
    lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    const std::string_view all(text);
    std::size_t start = 0;
    while (start < all.size()) {
        std::size_t end = start;
        while (end < all.size() && all[end] != '\r' && all[end] != '\n') ++end;
        lines.push_back(all.substr(start, end - start));
        if (end == all.size()) break;
        start = end + (all[end] == '\r' && end + 1 < all.size() && all[end + 1] == '\n' ? 2 : 1);
    }
    return lines;
}

// Writes lines, each ended by CR LF, to a scratch file beside target and renames it over
// target. On failure the scratch is removed and target is as it was.
void replace_file(const fs::path& target, const Lines& lines)
{
    const fs::path scratch = with_suffix(target, kScratchSuffix);
    std::error_code ignored;
    {
        std::ofstream out(scratch, std::ios::binary | std::ios::trunc);
        if (out) {
            for (const auto& line : lines) {
                out.write(line.data(), static_cast<std::streamsize>(line.size()));
                out.write("\r\n", 2);
            }
            out.close();
        }
        if (!out) {
            fs::remove(scratch, ignored);
            raise_error(ErrorKind::file, "Cannot write file: " + target.string());
        }
    }
    std::error_code ec;
    fs::rename(scratch, target, ec);
    if (ec) {
        fs::remove(scratch, ignored);
        raise_error(ErrorKind::file, "Cannot replace file: " + target.string());
    }
}

// Headers and "END" are read as the project's readers read them: blanks at either end and
// the case of letters aside, an old end-of-file byte (Ctrl-Z) after "END".
bool is_section_header(std::string_view line)
{
    return keyword_form(line).starts_with(keyword::user_span_details_prefix);
}

struct PackedProject {
    Lines body;                     // the project's lines before its first section or "END"
    std::map<int, Lines> sections;  // by span; of two sections of one span the later one
    std::map<int, long> header_lines;  // by span: the line of the section's header (the later)
    bool ended = false;             // an "END" line was read
    std::string last_header;        // the header of the last section read
    long line_count = 0;            // lines read, "END" and the lines after it included
    std::string refusal;            // the first line the readers refuse, with its line number
    bool section_after_end = false;  // a span section header after "END"
};

// Splits a project into its own lines and its sections. Reading stops at the first "END" line
// or at the end of the text; what follows "END" is not part of the project. A malformed
// section header raises, naming its line. `refusal` gets what the readers refuse, naming the
// first such line: a section line that is not numbers (a section placed after a span section
// would be taken into the span's file) and anything but blank lines after "END".
PackedProject parse_project(const Lines& lines)
{
    PackedProject p;
    Lines* into = &p.body;
    bool in_comments = false;  // the comment's lines, which the readers take whole
    for (const auto& line : lines) {
        ++p.line_count;
        if (p.ended) {
            if (p.refusal.empty()) p.refusal = after_end_refusal(line, p.line_count);
            if (is_section_header(line)) p.section_after_end = true;
            continue;
        }
        if (in_comments) {
            in_comments = !is_keyword_line(line, keyword::end_job_comments);
            into->push_back(line);
            continue;
        }
        if (into == &p.body && is_keyword_line(line, keyword::job_comments)) in_comments = true;
        if (is_end_line(line)) {
            p.ended = true;
            continue;
        }
        if (is_section_header(line)) {
            const int span = span_section_number(line, p.line_count);
            into = &p.sections[span];
            into->clear();
            p.header_lines[span] = p.line_count;
            p.last_header = line;
            continue;
        }
        if (into != &p.body && p.refusal.empty()) {
            const std::string refusal = span_section_line_refusal(p.last_header, line);
            if (!refusal.empty()) {
                p.refusal = refusal + " (line " + std::to_string(p.line_count) + ")";
            }
        }
        into->push_back(line);
    }
    return p;
}

// A span file line that would end its section once packed, or that unpacking refuses, could
// never be unpacked whole.
void check_packable(const Lines& lines, const fs::path& source)
{
    for (const auto& line : lines) {
        if (is_end_line(line) || is_section_header(line) ||
            !span_section_line_refusal(keyword::user_span_details_prefix, line).empty()) {
            raise_error(ErrorKind::file, "Line \"" + std::string(line) + "\" cannot be packed from " +
                                             source.string());
        }
    }
}

}  // namespace

void pack_span_geometry_files(const fs::path& base, std::string_view extension)
{
    if (extension.size() < 3) {
        raise_error(ErrorKind::invalid_argument,
                    "Extension too short for span files: \"" + std::string(extension) + "\"");
    }
    const std::string_view prefix = extension.substr(0, 3);

    std::map<int, std::string> span_texts;  // the texts the lines are views of
    std::map<int, Lines> span_files;
    for (int k = 1; k <= kEditorMaxSpans; ++k) {
        const fs::path path = with_span(base, prefix, k);
        if (!regular_file_exists(path)) continue;
        Lines lines = split_lines(span_texts[k] = whole_file_text(path));
        check_packable(lines, path);
        span_files[k] = std::move(lines);
    }
    if (span_files.empty()) return;

    const fs::path target = with_suffix(base, extension);
    const std::string text = whole_file_text(target);
    PackedProject project = parse_project(split_lines(text));
    for (auto& [k, lines] : span_files) project.sections[k] = std::move(lines);

    std::vector<std::string> headers;
    headers.reserve(project.sections.size());  // never moved: the lines view them
    Lines out = std::move(project.body);
    for (const auto& [k, lines] : project.sections) {
        out.push_back(headers.emplace_back(numbered_keyword(keyword::user_span_details_prefix, k)));
        out.insert(out.end(), lines.begin(), lines.end());
    }
    out.emplace_back(keyword::end);
    replace_file(target, out);
}

void unpack_span_geometry_files(const fs::path& base)
{
    const fs::path target = with_suffix(base, kProjectExtension);
    const std::string text = whole_file_text(target);
    // Doubled line ends would split into sections of empty lines: refused as the readers refuse
    // them.
    if (const std::string doubled = doubled_line_end_refusal(text); !doubled.empty()) {
        refuse_at_line(2, doubled);
    }
    PackedProject project = parse_project(split_lines(text));
    // Cut inside or after its sections, the last span's points may be cut too: completing
    // the file would build a shape nobody drew.
    if (!project.sections.empty() && !project.ended) {
        refuse_at_line(project.line_count,
                       ends_early_text(keyword_form(project.last_header)) + ": no END line");
    }
    // Without sections the file stays as it is: its readers refuse what follows "END" there,
    // knowing its items ("END" may be a vehicle's name). A span section after "END" is refused
    // here: the readers would look for its span's file first and call that missing.
    if (project.sections.empty()) {
        if (project.section_after_end) raise_error(ErrorKind::file, project.refusal);
        return;
    }
    if (!project.refusal.empty()) raise_error(ErrorKind::file, project.refusal);

    for (const auto& [k, lines] : project.sections) {
        replace_file(with_span(base, kSpanFilePrefix, k), lines);
    }
    project.body.emplace_back(keyword::end);
    replace_file(target, project.body);
}

std::map<int, long> packed_section_lines(const fs::path& project)
{
    try {
        const std::string text = whole_file_text(project);
        return parse_project(split_lines(text)).header_lines;
    } catch (const std::exception&) {
        return {};  // a malformed header or an unreadable file: no section can be named
    }
}

}  // namespace tavo
