// The two readers of the project file (the analysis's and the editor's) over mutants of the
// examples of the kinds users' files show: each mutant is read by both to the project its
// original reads to, or refused by both with a message naming the same line.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "analysis/project_reader.h"
#include "analysis/reset.h"
#include "analysis/shared_routines.h"
#include "control_dump.h"
#include "editor/editor_session.h"
#include "editor/properties_form.h"
#include "platform/errors.h"
#include "project/project_format.h"
#include "project/span_file_packing.h"
#include "project/working_copy.h"
#include "support/fakes.h"
#include "support/reader_digest.h"
#include "support/test_files.h"

namespace tavo::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kFixtureFolder = TAVO_FIXTURES_DIR;
const fs::path kExamples = fs::path(TAVO_FIXTURES_DIR) / ".." / ".." / "examples";

// What one reader made of a text: the project as a text, or the refusal.
struct Reading {
    bool read = false;
    std::string project;  // digest or control values
    std::string failure;
};

// Opening unpacks the span sections first, as the program does; a project it refuses never
// reaches either reader.
std::optional<std::string> unpacking_refusal(const ScratchFolder& folder)
{
    try {
        unpack_span_geometry_files(folder.base("temp"));
    } catch (const TavoError& e) {
        return e.what();
    }
    return std::nullopt;
}

Reading analysis_reading(const std::string& text)
{
    ScratchFolder folder;
    folder.write("temp.tvx", text);
    if (std::optional<std::string> refusal = unpacking_refusal(folder))
        return {false, {}, *refusal};
    AnalysisSession s;
    s.model_file_location.model_file_folder = folder.folder();
    s.model_file_location.model_file_stem = "temp";
    reset_analysis_state(s);
    try {
        read_project_for_analysis(s);
    } catch (const TavoError& e) {
        return {false, {}, e.what()};
    }
    return {true, reader_digest(s), {}};
}

Reading editor_reading(const std::string& text)
{
    ScratchFolder folder;
    folder.write("temp.tvx", text);
    if (std::optional<std::string> refusal = unpacking_refusal(folder))
        return {false, {}, *refusal};
    EditorTables tables;
    FakeMessageHost messages;
    NullPropertiesHost host;
    PropertiesContext context;
    context.model_file_folder = folder.folder();
    context.model_file_stem = "temp";
    context.tables = &tables;
    context.messages = &messages;
    context.host = &host;
    Properties_form form(context);
    if (!fill_properties_form(form)) return {false, {}, form.last_read_failure};
    std::string project = control_values(form);
    for (const std::string& record : form.unmatched_records) project += record + '\n';
    return {true, project, {}};
}

// The line a refusal names, "(line N)"; empty when it names none.
std::string named_line(const std::string& failure)
{
    static const std::regex line(R"(\(line (\d+)\))");
    std::smatch m;
    return std::regex_search(failure, m, line) ? m[1].str() : std::string();
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2) {
        lines.push_back(text.substr(from, at - from));
    }
    if (from < text.size()) lines.push_back(text.substr(from));
    return lines;
}

std::string joined(const std::vector<std::string>& lines, const char* eol = "\r\n")
{
    std::string text;
    for (const std::string& l : lines) text += l + eol;
    return text;
}

// The lines that are section words, markers or numbered headers.
bool is_keyword_line(const std::string& line)
{
    static const std::regex word(
        R"((SYSTEMDATA|MATERIALS|LOADDATA|BRIDGEDATA|OPTIONAL PARAMETERS|(END_)?(OF_)?(MASONRY_STRENGTH|)"
        R"(USER_DEFINED_ARCH_SHAPE|GROSS_DISPLACEMENT_OPTIONS|BACKFILL_OPTIONS|BACKING|)"
        R"(USER_DEFINED_FILL_PROFILE|GLUE_BLOCK_DETAILS|CHANGES_IN_ADV_CHARS|VEHICLES|JOB_DETAILS|)"
        R"(LOADCASE_DATA|JOB_COMMENTS)|(SPANDATA|PIERDATA|LOADCASE)_\d+|END))");
    return std::regex_match(line, word);
}

using Mutation = std::function<std::optional<std::string>(const std::string&)>;

Mutation each_keyword_line(std::function<std::string(const std::string&)> change)
{
    return [change](const std::string& text) -> std::optional<std::string> {
        std::vector<std::string> lines = lines_of(text);
        for (std::string& l : lines) {
            if (is_keyword_line(l)) l = change(l);
        }
        return joined(lines);
    };
}

// `from` replaced by `to` once; nothing when the text has no `from`.
Mutation replacing(std::string from, std::string to)
{
    return [from, to](const std::string& text) -> std::optional<std::string> {
        const std::size_t at = text.find(from);
        if (at == std::string::npos) return std::nullopt;
        std::string out = text;
        out.replace(at, from.size(), to);
        return out;
    };
}

// The lines of the section `word` up to and including `end`.
std::optional<std::pair<std::size_t, std::size_t>> section_lines(
    const std::vector<std::string>& lines, const std::string& word, const std::string& end)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] != word) continue;
        for (std::size_t j = i + 1; j < lines.size(); ++j) {
            if (lines[j] == end) return std::make_pair(i, j + 1);
        }
    }
    return std::nullopt;
}

// Moves section `word`..`end` to just after the line `after`.
Mutation moving(std::string word, std::string end, std::string after)
{
    return [=](const std::string& text) -> std::optional<std::string> {
        std::vector<std::string> lines = lines_of(text);
        const auto s = section_lines(lines, word, end);
        if (!s) return std::nullopt;
        std::vector<std::string> block(lines.begin() + static_cast<long>(s->first),
                                       lines.begin() + static_cast<long>(s->second));
        lines.erase(lines.begin() + static_cast<long>(s->first),
                    lines.begin() + static_cast<long>(s->second));
        const auto at = std::find(lines.begin(), lines.end(), after);
        if (at == lines.end()) return std::nullopt;
        lines.insert(at + 1, block.begin(), block.end());
        return joined(lines);
    };
}

// The count on the line after `word` changed by `delta`.
Mutation count_after(std::string word, int delta)
{
    return [=](const std::string& text) -> std::optional<std::string> {
        std::vector<std::string> lines = lines_of(text);
        const auto at = std::find(lines.begin(), lines.end(), word);
        if (at == lines.end() || at + 1 == lines.end()) return std::nullopt;
        *(at + 1) = std::to_string(std::stoi(*(at + 1)) + delta);
        return joined(lines);
    };
}

// The first number of the line after `word` replaced by `number`.
Mutation first_number_after(std::string word, std::string number)
{
    return [=](const std::string& text) -> std::optional<std::string> {
        std::vector<std::string> lines = lines_of(text);
        const auto at = std::find(lines.begin(), lines.end(), word);
        if (at == lines.end() || at + 1 == lines.end()) return std::nullopt;
        std::string& line = *(at + 1);
        if (line.rfind("END", 0) == 0) return std::nullopt;
        line = number + line.substr(line.find(','));
        return joined(lines);
    };
}

// Item `index` (from 0; -1 the last) of the line `offset` lines after the line `word`, its text
// without the blanks around it changed by `change`; nothing when that line is a keyword line.
Mutation item_after(std::string word, int offset, int index,
                    std::function<std::string(const std::string&)> change)
{
    return [=](const std::string& text) -> std::optional<std::string> {
        std::vector<std::string> lines = lines_of(text);
        const auto at = std::find(lines.begin(), lines.end(), word);
        if (lines.end() - at <= offset) return std::nullopt;
        std::string& line = *(at + offset);
        if (is_keyword_line(line)) return std::nullopt;
        std::vector<std::string> items;
        for (std::size_t from = 0;;) {
            const std::size_t comma = line.find(',', from);
            items.push_back(line.substr(from, comma - from));
            if (comma == std::string::npos) break;
            from = comma + 1;
        }
        const std::size_t i = index < 0 ? items.size() - 1 : static_cast<std::size_t>(index);
        if (i >= items.size()) return std::nullopt;
        std::string& item = items[i];
        const std::size_t first = item.find_first_not_of(' ');
        if (first == std::string::npos) return std::nullopt;
        const std::size_t last = item.find_last_not_of(' ');
        item = item.substr(0, first) + change(item.substr(first, last - first + 1)) +
               item.substr(last + 1);
        line.clear();
        for (std::size_t k = 0; k < items.size(); ++k) line += (k > 0 ? "," : "") + items[k];
        return joined(lines);
    };
}

// Sections placed after the last line `END` of a text; nothing when it has none.
Mutation after_end(std::string sections)
{
    return [sections](const std::string& text) -> std::optional<std::string> {
        if (!text.ends_with("\r\nEND\r\n")) return std::nullopt;
        return text + sections;
    };
}

bool is_packed(const std::string& text)
{
    return text.find("\r\nUSER_SPAN_DETAILS_") != std::string::npos;
}

// Section `word`..`end` moved to just before the END line of a packed file, after its span
// sections.
Mutation after_span_sections(std::string word, std::string end)
{
    return [=](const std::string& text) -> std::optional<std::string> {
        if (!is_packed(text)) return std::nullopt;
        std::vector<std::string> lines = lines_of(text);
        const auto s = section_lines(lines, word, end);
        if (!s || lines.back() != "END") return std::nullopt;
        std::vector<std::string> block(lines.begin() + static_cast<long>(s->first),
                                       lines.begin() + static_cast<long>(s->second));
        lines.erase(lines.begin() + static_cast<long>(s->first),
                    lines.begin() + static_cast<long>(s->second));
        lines.insert(lines.end() - 1, block.begin(), block.end());
        return joined(lines);
    };
}

auto appending(std::string suffix)
{
    return [suffix](const std::string& item) { return item + suffix; };
}

// The line of the second vehicle's name in the library, from the line "VEHICLES".
std::optional<std::size_t> second_vehicle_line(const std::vector<std::string>& lines)
{
    const auto at = std::find(lines.begin(), lines.end(), "VEHICLES");
    if (lines.end() - at < 4 || std::stoi(*(at + 1)) < 2) return std::nullopt;
    const std::size_t first = static_cast<std::size_t>(at - lines.begin()) + 2;
    return first + 2 + static_cast<std::size_t>(std::stoi(lines[first + 1]));
}

// The first glue record with its flags changed to `flags`, and a record `extra` of the same
// block placed before or after it.
Mutation glue_record(std::string flags, std::optional<std::string> extra, bool extra_first)
{
    return [=](const std::string& text) -> std::optional<std::string> {
        std::vector<std::string> lines = lines_of(text);
        const auto at = std::find(lines.begin(), lines.end(), "GLUE_BLOCK_DETAILS");
        if (lines.end() - at < 2 || is_keyword_line(*(at + 1))) return std::nullopt;
        std::string& record = *(at + 1);
        std::size_t third = 0;
        for (int k = 0; k < 3; ++k) third = record.find(',', third) + 1;
        const std::string block = record.substr(0, third);
        record = block + flags;
        if (extra) lines.insert(at + (extra_first ? 1 : 2), block + *extra);
        return joined(lines);
    };
}

// The points of the first user-defined span of a packed file changed by `change` (the lines
// of its points, point 1 first), its packed geometry left as it was.
Mutation packed_points(std::function<void(std::vector<std::string>&)> change)
{
    return [change](const std::string& text) -> std::optional<std::string> {
        if (!is_packed(text)) return std::nullopt;
        std::vector<std::string> lines = lines_of(text);
        const auto shape = std::find(lines.begin(), lines.end(), "USER_DEFINED_ARCH_SHAPE");
        if (shape == lines.end() || lines.end() - shape < 3) return std::nullopt;
        const auto first = shape + 3;  // after the span and the point count
        const auto count = static_cast<long>(std::stoi(*(shape + 2)));
        std::vector<std::string> points(first, first + count);
        change(points);
        std::copy(points.begin(), points.end(), first);
        return joined(lines);
    };
}

// same: both read it as they read the original (or `reads_as`); refused: both refuse it at one
// line; listed: both read it, and the dialog lists what it will not carry (`listed`).
// left_out: refused by the analysis at a line, opened by the dialog, which lists what it
// leaves out.
enum class Expect { same, refused, listed, left_out };

struct MutantKind {
    const char* name;
    Mutation mutate;
    Expect expect;
    // For a mutant that reads as another text does: that text; else the original.
    Mutation reads_as = nullptr;
    // For Expect::listed and left_out: words of the dialog's "not carried" list; empty for none.
    const char* listed = "";
};

// A text that has no section `word` given one after "OPTIONAL PARAMETERS"; nothing when it has.
Mutation adding_section(std::string word, std::string section)
{
    return [=](const std::string& text) -> std::optional<std::string> {
        if (text.find("\r\n" + word + "\r\n") != std::string::npos) return std::nullopt;
        return replacing("OPTIONAL PARAMETERS\r\n", "OPTIONAL PARAMETERS\r\n" + section)(text);
    };
}

// The first change record "e,r,b,w,pv,ph" given as two records of its block: "e,r,b,w,n,n" and
// "e,r,b,n,pv,ph".
std::optional<std::string> change_record_split(const std::string& text)
{
    std::vector<std::string> lines = lines_of(text);
    const auto at = std::find(lines.begin(), lines.end(), "CHANGES_IN_ADV_CHARS");
    if (lines.end() - at < 2 || is_keyword_line(*(at + 1))) return std::nullopt;
    const std::string record = *(at + 1);
    std::size_t third = 0;
    for (int k = 0; k < 3; ++k) third = record.find(',', third) + 1;
    const std::size_t fourth = record.find(',', third) + 1;
    const std::string block = record.substr(0, third);
    *(at + 1) = block + record.substr(third, fourth - third) + "n,n";
    lines.insert(at + 2, block + "n," + record.substr(fourth));
    return joined(lines);
}

// The older single load record with `record` for its line; only in a file whose load cases do
// not replace it.
Mutation older_load_record(std::string record)
{
    return [record](const std::string& text) -> std::optional<std::string> {
        if (text.find("\r\nLOADCASE_DATA\r\n") != std::string::npos) return std::nullopt;
        std::vector<std::string> lines = lines_of(text);
        const auto at = std::find(lines.begin(), lines.end(), "LOADDATA");
        if (lines.end() - at < 2) return std::nullopt;
        *(at + 1) = record;
        return joined(lines);
    };
}

// The first number of the second joint line of the first packed span section replaced.
Mutation packed_coordinate(std::string number)
{
    return [number](const std::string& text) -> std::optional<std::string> {
        std::vector<std::string> lines = lines_of(text);
        const auto at = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.rfind("USER_SPAN_DETAILS_", 0) == 0;
        });
        if (lines.end() - at < 4) return std::nullopt;
        std::string& line = *(at + 3);  // after "0 0" and the first joint line
        line = number + line.substr(line.find(' '));
        return joined(lines);
    };
}

std::vector<MutantKind> mutant_kinds()
{
    auto lower = [](std::string l) {
        for (char& c : l) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return l;
    };
    return {
        {"byte-order mark", [](const std::string& t) { return "\xEF\xBB\xBF" + t; }, Expect::same},
        {"blank-padded headers",
         each_keyword_line([](const std::string& l) { return "  " + l + " \t"; }), Expect::same},
        {"lower-case headers", each_keyword_line(lower), Expect::same},
        {"LF line ends", [](const std::string& t) { return joined(lines_of(t), "\n"); },
         Expect::same},
        {"numbers in other forms",
         replacing("MATERIALS\r\n20,20,18,20\r\n.6,.5,.6\r\n0\r\n",
                   "MATERIALS\r\n+20E0 , 2D1,18.000,20.\r\n0.6,5e-1,.60\r\n-0\r\n"),
         Expect::same},
        {"vehicles after the load cases", moving("VEHICLES", "END_VEHICLES", "END_LOADCASE_DATA"),
         Expect::same},
        {"job details first", moving("JOB_DETAILS", "END_JOB_DETAILS", "OPTIONAL PARAMETERS"),
         Expect::same},
        {"an empty line between sections",
         replacing("END_BACKFILL_OPTIONS\r\n", "END_BACKFILL_OPTIONS\r\n\r\n"), Expect::same},

        {"a character before SYSTEMDATA", [](const std::string& t) { return "x" + t; },
         Expect::refused},
        {"a section before OPTIONAL PARAMETERS",
         moving("BACKFILL_OPTIONS", "END_BACKFILL_OPTIONS", "BRIDGEDATA"), Expect::refused},
        {"strength before OPTIONAL PARAMETERS",
         [](const std::string& t) -> std::optional<std::string> {
             std::vector<std::string> lines = lines_of(t);
             const auto s = section_lines(lines, "MASONRY_STRENGTH", "END_MASONRY_STRENGTH");
             const auto op = std::find(lines.begin(), lines.end(), "OPTIONAL PARAMETERS");
             if (!s || op == lines.end()) return std::nullopt;
             std::vector<std::string> block(lines.begin() + static_cast<long>(s->first),
                                            lines.begin() + static_cast<long>(s->second));
             lines.erase(lines.begin() + static_cast<long>(s->first),
                         lines.begin() + static_cast<long>(s->second));
             lines.insert(std::find(lines.begin(), lines.end(), "OPTIONAL PARAMETERS"),
                          block.begin(), block.end());
             return joined(lines);
         },
         Expect::refused},
        {"a form feed inside a header", replacing("BACKFILL_OPTIONS\r\n", "BACKFILL\fOPTIONS\r\n"),
         Expect::refused},
        {"a no-break space inside a header",
         replacing("BACKFILL_OPTIONS\r\n", "BACKFILL\xA0OPTIONS\r\n"), Expect::refused},
        {"an unknown section",
         replacing("OPTIONAL PARAMETERS\r\n", "OPTIONAL PARAMETERS\r\nEXTRA_OPTIONS\r\n1\r\n"),
         Expect::refused},
        {"a section given twice",
         replacing("END_BACKFILL_OPTIONS\r\n",
                   "END_BACKFILL_OPTIONS\r\nBACKFILL_OPTIONS\r\n0\r\n0\r\n0\r\n0\r\nEND_BACKFILL_"
                   "OPTIONS\r\n"),
         Expect::refused},
        {"a missing end marker", replacing("END_BACKFILL_OPTIONS\r\n", ""), Expect::refused},
        {"a misspelt end marker", replacing("END_VEHICLES\r\n", "END_VEHICLE\r\n"),
         Expect::refused},
        {"one span more", count_after("BRIDGEDATA", 1), Expect::refused},
        {"one vehicle more", count_after("VEHICLES", 1), Expect::refused},
        {"one vehicle less", count_after("VEHICLES", -1), Expect::refused},
        {"one load case more", count_after("LOADCASE_DATA", 1), Expect::refused},
        {"one load case less", count_after("LOADCASE_DATA", -1), Expect::refused},
        {"one vehicle more in a load case", count_after("LOADCASE_1", 1), Expect::refused},
        {"a load case of 0 vehicles with its line left", count_after("LOADCASE_1", -1),
         Expect::refused},
        {"a vehicle the library lacks", replacing("Single axle,", "Single axel,"), Expect::refused},
        {"a glue element of 2^31", first_number_after("GLUE_BLOCK_DETAILS", "2147483648"),
         Expect::refused},
        {"a glue element of -1E300", first_number_after("GLUE_BLOCK_DETAILS", "-1E300"),
         Expect::refused},
        {"a change record's ring of 2^32",
         replacing("CHANGES_IN_ADV_CHARS\r\n2,1,", "CHANGES_IN_ADV_CHARS\r\n2,4294967296,"),
         Expect::refused},
        {"a number too large", replacing("MATERIALS\r\n20,", "MATERIALS\r\n1E400,"),
         Expect::refused},
        {"a count beyond 16 bits", replacing("VEHICLES\r\n2\r\n", "VEHICLES\r\n99999\r\n"),
         Expect::refused},
        {"two fill-profile points at one x", replacing("\r\n7500,2950\r\n", "\r\n15000,2950\r\n"),
         Expect::refused},
        {"fill-profile points at one x in single precision",
         replacing("\r\n15000,2600\r\n", "\r\n7500.0001,2600\r\n"), Expect::refused},
        {"cut mid-number",
         [](const std::string& t) -> std::optional<std::string> {
             // A packed file is cut by the unpacking's rules, which end it where its text ends.
             if (t.find("USER_SPAN_DETAILS_") != std::string::npos) return std::nullopt;
             const std::size_t at = t.find("\r\n", t.size() / 2);
             const std::size_t cut = t.find_last_of("0123456789", at);
             if (cut == std::string::npos || cut == 0) return std::nullopt;
             return t.substr(0, cut);
         },
         Expect::refused},
        {"cut inside a span section",
         [](const std::string& t) -> std::optional<std::string> {
             // Before the last line of the first span's points; unpacking once completed it.
             const std::size_t section = t.find("\r\nUSER_SPAN_DETAILS_");
             if (section == std::string::npos) return std::nullopt;
             const std::size_t next = t.find("\r\nUSER_SPAN_DETAILS_", section + 2);
             if (next == std::string::npos) return std::nullopt;
             return t.substr(0, t.rfind("\r\n", next - 1) + 2);
         },
         Expect::refused},
        // Numbers with letters after them, in every record type that holds numbers.
        {"MATERIALS: 20x", item_after("MATERIALS", 1, 0, appending("x")), Expect::refused},
        {"LOADDATA: an intensity in kN", item_after("LOADDATA", 1, -1, appending("kN")),
         Expect::refused},
        {"BRIDGEDATA: a fill depth in mm", item_after("BRIDGEDATA", 2, 0, appending("mm")),
         Expect::refused},
        {"PIERDATA: a height in mm", item_after("PIERDATA_1", 1, 0, appending("mm")),
         Expect::refused},
        {"SPANDATA: a rise in mm", item_after("SPANDATA_1", 1, 1, appending("mm")),
         Expect::refused},
        {"MASONRY_STRENGTH: a strength in N", item_after("MASONRY_STRENGTH", 1, 0, appending("N")),
         Expect::refused},
        {"BACKFILL_OPTIONS: an angle in rad",
         item_after("BACKFILL_OPTIONS", 3, 0, appending("rad")), Expect::refused},
        {"BACKING: a depth in mm", item_after("BACKING", 1, 0, appending("mm")), Expect::refused},
        {"USER_DEFINED_FILL_PROFILE: a height 26x0",
         item_after("USER_DEFINED_FILL_PROFILE", 3, 1, appending("x0")), Expect::refused},
        {"USER_DEFINED_ARCH_SHAPE: a point in mm",
         item_after("USER_DEFINED_ARCH_SHAPE", 4, 1, appending("mm")), Expect::refused},
        {"GLUE_BLOCK_DETAILS: a flag y",
         item_after("GLUE_BLOCK_DETAILS", 1, 3, [](const std::string&) { return "y"; }),
         Expect::refused},
        {"GLUE_BLOCK_DETAILS: a flag 1x", item_after("GLUE_BLOCK_DETAILS", 1, 5, appending("x")),
         Expect::refused},
        {"CHANGES_IN_ADV_CHARS: N for n",
         item_after("CHANGES_IN_ADV_CHARS", 1, 3,
                    [](const std::string& v) { return v == "n" ? "N" : v + "kN"; }),
         Expect::refused},
        {"CHANGES_IN_ADV_CHARS: - for a value",
         item_after("CHANGES_IN_ADV_CHARS", 1, 4, [](const std::string&) { return "-"; }),
         Expect::refused},
        {"VEHICLES: an intensity in kN", item_after("VEHICLES", 4, 2, appending("kN")),
         Expect::refused},
        {"LOADCASE_DATA: a position in mm", item_after("LOADCASE_1", 2, 1, appending("mm")),
         Expect::refused},
        // Counts that are not whole.
        {"spans 1.999999993",
         item_after(
             "BRIDGEDATA", 1, 0,
             [](const std::string& v) { return std::to_string(std::stoi(v) - 1) + ".999999993"; }),
         Expect::refused},
        {"rings 1.0006", item_after("SPANDATA_1", 1, 2, appending(".0006")), Expect::refused},
        {"a ring's blocks 29.0158", item_after("SPANDATA_1", 1, 7, appending(".0158")),
         Expect::refused},
        {"abutment blocks -0.4",
         item_after("PIERDATA_0", 1, 3, [](const std::string&) { return "-.4"; }), Expect::refused},
        {"pier blocks 10.4", item_after("PIERDATA_1", 1, 3, appending(".4")), Expect::refused},
        {"vehicles 2.0000002", item_after("VEHICLES", 1, 0, appending(".0000002")),
         Expect::refused},
        {"axles 1.5", item_after("VEHICLES", 3, 0, appending(".5")), Expect::refused},
        {"load cases 1.5", item_after("LOADCASE_DATA", 1, 0, appending(".5")), Expect::refused},
        {"vehicles of a load case 1.0006", item_after("LOADCASE_1", 1, 0, appending(".0006")),
         Expect::refused},
        {"fill-profile points 3.5", item_after("USER_DEFINED_FILL_PROFILE", 1, 0, appending(".5")),
         Expect::refused},
        {"user-shape points 3.5", item_after("USER_DEFINED_ARCH_SHAPE", 2, 0, appending(".5")),
         Expect::refused},
        // Names with tabs and commas.
        {"a vehicle name with a tab after it", item_after("VEHICLES", 2, 0, appending("\t")),
         Expect::same},
        {"a vehicle name with a tab and blanks before it",
         item_after("VEHICLES", 2, 0, [](const std::string& v) { return "\t " + v; }),
         Expect::same},
        {"two vehicle names that differ by a tab after one",
         [](const std::string& t) -> std::optional<std::string> {
             std::vector<std::string> lines = lines_of(t);
             const std::optional<std::size_t> second = second_vehicle_line(lines);
             if (!second) return std::nullopt;
             const auto at = std::find(lines.begin(), lines.end(), "VEHICLES");
             lines[*second] = *(at + 2) + "\t";
             return joined(lines);
         },
         Expect::refused},
        {"a quoted vehicle name with a comma",
         item_after("VEHICLES", 2, 0, [](const std::string& v) { return "\"" + v + ", 44t\""; }),
         Expect::refused},
        // A block's glue given twice reads as one record with the flags of both.
        {"a glue block given twice, the first flag second", glue_record("0,1,1", "1,0,0", false),
         Expect::same, glue_record("1,1,1", std::nullopt, false)},
        {"a glue block given twice, the first flag first", glue_record("0,1,1", "1,0,0", true),
         Expect::same, glue_record("1,1,1", std::nullopt, false)},
        {"a glue block given twice, nothing in the second", glue_record("0,1,0", "0,0,0", false),
         Expect::same, glue_record("0,1,0", std::nullopt, false)},
        {"blank lines and Ctrl-Z after END", after_end("\r\n \t\r\n\x1A"), Expect::same},
        {"END followed by Ctrl-Z",
         [](const std::string& t) -> std::optional<std::string> {
             if (!t.ends_with("\r\nEND\r\n")) return std::nullopt;
             return t.substr(0, t.size() - 2) + "\x1A";
         },
         Expect::same},
        {"a section after END",
         after_end("BACKFILL_OPTIONS\r\n0\r\n0\r\n0\r\n0\r\nEND_BACKFILL_OPTIONS\r\n"),
         Expect::refused},
        {"the strength after END",
         after_end("MASONRY_STRENGTH\r\n5,-1,21,.1\r\nEND_MASONRY_STRENGTH\r\n"), Expect::refused},
        {"text after END", after_end("checked 3/5\r\n"), Expect::refused},
        {"a section after a packed span section",
         after_span_sections("BACKFILL_OPTIONS", "END_BACKFILL_OPTIONS"), Expect::refused},
        {"the strength after a packed span section",
         after_span_sections("MASONRY_STRENGTH", "END_MASONRY_STRENGTH"), Expect::refused},
        {"a point edited under packed geometry", packed_points([](std::vector<std::string>& p) {
             const std::size_t comma = p[1].find(',');
             p[1] = p[1].substr(0, comma + 1) +
                    std::to_string(std::stoi(p[1].substr(comma + 1)) + 350);
         }),
         Expect::refused},
        {"two points swapped under packed geometry",
         packed_points([](std::vector<std::string>& p) { std::swap(p[0], p[1]); }),
         Expect::refused},
        // Files that are not what they seem.
        {"UTF-16 text",
         [](const std::string& t) -> std::optional<std::string> {
             std::string text = "\xFF\xFE";
             for (const char c : t) text += std::string{c, '\0'};
             return text;
         },
         Expect::refused},
        {"line ends doubled (CR CR LF)",
         [](const std::string& t) -> std::optional<std::string> {
             return joined(lines_of(t), "\r\r\n");
         },
         Expect::refused},
        {"a load case of no vehicles",
         [](const std::string& t) -> std::optional<std::string> {
             std::vector<std::string> lines = lines_of(t);
             const auto at = std::find(lines.begin(), lines.end(), "LOADCASE_1");
             if (lines.end() - at < 2) return std::nullopt;
             const long vehicles = std::stol(*(at + 1));
             *(at + 1) = "0";
             lines.erase(at + 2, at + 2 + vehicles);
             return joined(lines);
         },
         Expect::refused},
        {"spans 20, within 16 bits",
         item_after("BRIDGEDATA", 1, 0, [](const std::string&) { return "20"; }), Expect::refused},
        {"a packed span section of span 19",
         replacing("\r\nUSER_SPAN_DETAILS_1\r\n", "\r\nUSER_SPAN_DETAILS_19\r\n"), Expect::refused},
        {"cut before END",
         [](const std::string& t) -> std::optional<std::string> {
             if (t.find("USER_SPAN_DETAILS_") != std::string::npos) return std::nullopt;
             return replacing("\r\nEND\r\n", "\r\n")(t);
         },
         Expect::refused},
        // A span is user-defined when both its springing angles are 999; points given for
        // another span go unused by the analysis and are listed by the dialog.
        {"shape points for a segmental span",
         adding_section("USER_DEFINED_ARCH_SHAPE",
                        "USER_DEFINED_ARCH_SHAPE\r\n 1 \r\n3\r\n0,0\r\n2500,800\r\n5000,0\r\n"
                        "END_USER_DEFINED_ARCH_SHAPE\r\n"),
         Expect::listed, nullptr, "USER_DEFINED_ARCH_SHAPE span 1: its 3 points"},
        {"shape points for a span the bridge lacks",
         adding_section("USER_DEFINED_ARCH_SHAPE",
                        "USER_DEFINED_ARCH_SHAPE\r\n 7 \r\n3\r\n0,0\r\n2500,800\r\n5000,0\r\n"
                        "END_USER_DEFINED_ARCH_SHAPE\r\n"),
         Expect::listed, nullptr, "USER_DEFINED_ARCH_SHAPE span 7: its 3 points (the bridge has"},
        {"a user-defined span without its points",
         [](const std::string& t) -> std::optional<std::string> {
             std::vector<std::string> lines = lines_of(t);
             const auto s =
                 section_lines(lines, "USER_DEFINED_ARCH_SHAPE", "END_USER_DEFINED_ARCH_SHAPE");
             if (!s) return std::nullopt;
             lines.erase(lines.begin() + static_cast<long>(s->first),
                         lines.begin() + static_cast<long>(s->second));
             return joined(lines);
         },
         Expect::listed},
        {"a packed coordinate of 1E308", packed_coordinate("1E308"), Expect::refused},
        // The comment's lines are the comment's: a line END in it ended the unpacking.
        {"a line END in a packed file's comment",
         [](const std::string& t) -> std::optional<std::string> {
             if (!is_packed(t)) return std::nullopt;
             return replacing("\r\nEND_JOB_COMMENTS\r\n", "\r\nEND\r\nEND_JOB_COMMENTS\r\n")(t);
         },
         Expect::listed},
        // "n" leaves a value as it stands.
        {"a block's changes in two records", change_record_split, Expect::same},
        {"a pressure on an inner ring's block",
         replacing("\r\n2,1,15,5.5,n,n\r\n", "\r\n2,1,15,5.5,200,n\r\n"), Expect::refused},
        {"a change record for a span the bridge lacks",
         replacing("CHANGES_IN_ADV_CHARS\r\n", "CHANGES_IN_ADV_CHARS\r\n9,1,5,5,n,n\r\n"),
         Expect::refused},
        // What the editor wrote before when a ring was removed: the dialog opens the project
        // and OK leaves the record out.
        {"a glue record for a ring the span lacks",
         replacing("GLUE_BLOCK_DETAILS\r\n", "GLUE_BLOCK_DETAILS\r\n1,7,5,1,0,0\r\n"),
         Expect::left_out, nullptr, "GLUE_BLOCK_DETAILS 1,7,5"},
        {"a change record for a ring the span lacks",
         replacing("CHANGES_IN_ADV_CHARS\r\n", "CHANGES_IN_ADV_CHARS\r\n1,6,5,5,n,n\r\n"),
         Expect::left_out, nullptr, "CHANGES_IN_ADV_CHARS 1,6,5"},
        {"a change record beyond the blocks of its ring",
         replacing("CHANGES_IN_ADV_CHARS\r\n", "CHANGES_IN_ADV_CHARS\r\n1,1,150,5,n,n\r\n"),
         Expect::refused},
        {"a glue record beyond the blocks of its ring",
         replacing("GLUE_BLOCK_DETAILS\r\n", "GLUE_BLOCK_DETAILS\r\n1,1,150,1,0,0\r\n"),
         Expect::refused},
        {"a packed span section for a span the bridge lacks",
         [](const std::string& t) -> std::optional<std::string> {
             const std::size_t at = t.find("\r\nUSER_SPAN_DETAILS_");
             if (at == std::string::npos) return std::nullopt;
             std::size_t end = t.find("\r\nUSER_SPAN_DETAILS_", at + 2);
             if (end == std::string::npos) end = t.find("\r\nEND\r\n", at);
             std::string section = t.substr(at, end - at);
             section[std::string("\r\nUSER_SPAN_DETAILS_").size()] = '7';
             std::string text = t;
             text.insert(end, section);
             return text;
         },
         Expect::listed, nullptr, "USER_SPAN_DETAILS_7: the geometry of span 7"},
        {"an eleventh project-detail field",
         replacing("\r\nEND_JOB_DETAILS\r\n", ",eleventh\r\nEND_JOB_DETAILS\r\n"),
         Expect::listed, nullptr, "JOB_DETAILS field 11: \"eleventh\""},
        {"the header's old switches",
         replacing("SYSTEMDATA\r\n0,0,0\r\n", "SYSTEMDATA\r\n1,1,0\r\n"), Expect::listed, nullptr,
         "SYSTEMDATA 1,1,0 (no road takes these switches"},
        {"the old test-load marker", replacing("\r\nLOADDATA\r\n", "\r\nAbut\r\n"),
         Expect::listed, nullptr, "ABUT in place of LOADDATA"},
        {"an older record of no axles", older_load_record("0"), Expect::listed, nullptr,
         "LOADDATA of no axles and no LOADCASE_DATA"},
        {"a profile header on a pier", replacing("\r\nPIERDATA_1\r\n", "\r\nP999DATA_1\r\n"),
         Expect::refused},
        {"a fill profile of one point",
         item_after("USER_DEFINED_FILL_PROFILE", 1, 0, [](const std::string&) { return "1"; }),
         Expect::refused},
        {"a pier's backfill flags given differently by its spans",
         replacing("\r\n8000,2000,1,998,998,1,1,", "\r\n8000,2000,1,998,998,1,0,"), Expect::listed,
         nullptr, "backfill against pier 1: 0"},
        // The older single load record: one vehicle on span 1 with one dispersal angle in the
        // dialog; 20 axles at most, its values refused at its own line.
        {"older-record axles with two dispersal angles",
         older_load_record("2,1,1250,300,.3,1,1,2500,300,.9,1"), Expect::listed, nullptr,
         "LOADDATA axle 1: dispersal angle 0.3"},
        {"an older-record axle on span 2", older_load_record("1,2,1250,300,.5,1"), Expect::refused},
        {"an older-record axle of 0 kN", older_load_record("1,1,1250,300,.5,0"), Expect::refused},
        {"21 axles in the older record",
         [](const std::string& t) -> std::optional<std::string> {
             std::string record = "21";
             for (int k = 0; k < 21; ++k)
                 record += ",1," + std::to_string(500 + 200 * k) + ",300,.5,1";
             return older_load_record(record)(t);
         },
         Expect::refused},
    };
}

struct Source {
    const char* name;
    fs::path path;
};

// The project at `path` with the per-span files beside it packed into it, as saving packs them.
std::string packed_text(const fs::path& path)
{
    ScratchFolder folder;
    folder.write("temp.tvx", file_text(path));
    for (int k = 1; k <= 6; ++k) {
        fs::path span_file = path;
        span_file.replace_extension(".tv" + std::to_string(k));
        if (fs::exists(span_file))
            folder.write("temp.tv" + std::to_string(k), file_text(span_file));
    }
    pack_span_geometry_files(folder.base("temp"), ".tvx");
    return file_text(folder.base("temp").string() + ".tvx");
}

// Every kind over every source: a mutant the kind does not apply to is left out.
TEST(ReaderAgreement, EachMutantReadsToItsOriginalInBothReadersOrIsRefusedByBothAtOneLine)
{
    const Source sources[] = {
        {"two_span example", kExamples / "two_span.tvx"},
        {"single_span example", kExamples / "single_span.tvx"},
        {"editor_full", kFixtureFolder / "editor_full.tvx"},
        {"two user spans, packed", kFixtureFolder / "packing" / "two_user_spans_packed.tvx"},
        {"user span", kFixtureFolder / "user_span.tvx"},
        {"two user spans", kFixtureFolder / "packing" / "two_user_spans.tvx"},
    };
    int mutants = 0;
    std::map<std::string, int> sources_of_kind;
    for (const Source& source : sources) {
        const std::string original = packed_text(source.path);
        const Reading analysis_original = analysis_reading(original);
        const Reading editor_original = editor_reading(original);
        ASSERT_TRUE(analysis_original.read) << source.name << ": " << analysis_original.failure;
        ASSERT_TRUE(editor_original.read) << source.name << ": " << editor_original.failure;
        for (const MutantKind& kind : mutant_kinds()) {
            const std::optional<std::string> mutant = kind.mutate(original);
            if (!mutant || *mutant == original) continue;
            ++mutants;
            ++sources_of_kind[kind.name];
            SCOPED_TRACE(std::string(source.name) + ", " + kind.name);
            const Reading analysis = analysis_reading(*mutant);
            const Reading editor = editor_reading(*mutant);
            if (kind.expect == Expect::left_out) {
                EXPECT_FALSE(analysis.read);
                EXPECT_NE(named_line(analysis.failure), "") << analysis.failure;
                ASSERT_TRUE(editor.read) << editor.failure;
                EXPECT_NE(editor.project.find(kind.listed), std::string::npos) << editor.project;
            } else if (kind.expect == Expect::listed) {
                ASSERT_TRUE(analysis.read) << analysis.failure;
                ASSERT_TRUE(editor.read) << editor.failure;
                EXPECT_NE(editor.project.find(kind.listed), std::string::npos) << editor.project;
            } else if (kind.expect == Expect::same) {
                ASSERT_TRUE(analysis.read) << analysis.failure;
                ASSERT_TRUE(editor.read) << editor.failure;
                Reading analysis_expected = analysis_original;
                Reading editor_expected = editor_original;
                if (kind.reads_as) {
                    const std::optional<std::string> equivalent = kind.reads_as(original);
                    ASSERT_TRUE(equivalent);
                    analysis_expected = analysis_reading(*equivalent);
                    editor_expected = editor_reading(*equivalent);
                    ASSERT_TRUE(analysis_expected.read) << analysis_expected.failure;
                    ASSERT_TRUE(editor_expected.read) << editor_expected.failure;
                }
                EXPECT_EQ(analysis.project, analysis_expected.project);
                EXPECT_EQ(editor.project, editor_expected.project);
            } else {
                EXPECT_FALSE(analysis.read);
                EXPECT_FALSE(editor.read);
                EXPECT_NE(named_line(analysis.failure), "") << analysis.failure;
                EXPECT_EQ(named_line(editor.failure), named_line(analysis.failure))
                    << "editor: " << editor.failure << "\nanalysis: " << analysis.failure;
            }
        }
    }
    EXPECT_GT(mutants, 200);
    // The kinds of packed geometry reach the three packed user-shape sources; the others every
    // source.
    for (const char* kind :
         {"a section after a packed span section", "a point edited under packed geometry",
          "two points swapped under packed geometry"}) {
        EXPECT_GE(sources_of_kind[kind], 3) << kind;
    }
    for (const char* kind : {"a section after END", "the strength after END", "text after END",
                             "UTF-16 text", "line ends doubled (CR CR LF)"}) {
        EXPECT_EQ(sources_of_kind[kind], static_cast<int>(std::size(sources))) << kind;
    }
}

// Regression: the editor's reader read values the analysis refuses and clamped them to its
// fields' limits (a rise of -2000 kept as 1, a backfill flag 2 as 0, 102 iterations as 101);
// it refuses them in the analysis's words. The analysis read a load case of 7 vehicles, which
// the editor refused.
TEST(ReaderAgreement, TheEditorRefusesWhatTheAnalysisRefusesInTheSameWords)
{
    const std::string two_span = file_text(kExamples / "two_span.tvx");
    std::string seven_vehicles = "LOADCASE_1\r\n7\r\n";
    for (int k = 0; k < 7; ++k) seven_vehicles += "Single axle,4000\r\n";
    const std::string rows[] = {
        replacing("SPANDATA_1\r\n8000,2000,", "SPANDATA_1\r\n8000,-2000,")(two_span).value(),
        replacing("998,998,1,1,40,300", "998,998,2,1,40,300")(two_span).value(),
        replacing("15,-1,20.5,1", "15,-1,103.5,1")(two_span).value(),
        replacing("15,-1,20.5,1", "15,-1,20.5,20")(two_span).value(),
        replacing("\r\n.6,.5,.6\r\n", "\r\n0,6,.5,.6\r\n")(two_span).value(),
        replacing("LOADCASE_1\r\n1\r\nSingle axle,4000\r\n", seven_vehicles)(two_span).value(),
    };
    for (const std::string& text : rows) {
        const Reading analysis = analysis_reading(text);
        const Reading editor = editor_reading(text);
        ASSERT_FALSE(analysis.read);
        EXPECT_FALSE(editor.read);
        EXPECT_EQ(editor.failure, analysis.failure);
    }
}

// Regression: files the analysis read without a word, or ended in "subscript out of range" or
// "division by zero" while building the model, and the dialog carried into another bridge or
// dropped records of: both readers refuse them, in the same words, naming the item and line.
TEST(ReaderAgreement, FilesOfNoBridgeAreRefusedByBothNamingTheItemAndLine)
{
    const std::pair<const char*, const char*> rows[] = {
        {"geometry/user_span_coordinate_1e308.tvx",
         "SPANDATA span 1, per-span geometry file temp.tv1, line 4: 1E308 (valid: from -1000000 "
         "to 1000000) (line 14)"},
        {"rings/pressure_on_inner_ring.tvx",
         "CHANGES_IN_ADV_CHARS span 1 ring 1 block 2, vertical pressure: 200 (valid: on blocks "
         "of the top ring, ring 2, on which the fill presses) (line 16)"},
        {"loads/change_record_for_missing_span.tvx",
         "CHANGES_IN_ADV_CHARS, element: 4 (valid: a whole number from 1 to 3) (line 52)"},
        {"loads/fill_profile_of_one_point.tvx",
         "USER_DEFINED_FILL_PROFILE, number of points: 1 (valid: 0, or a whole number from 2 to "
         "20) (line 40)"},
        {"loads/loaddata_21_axles.tvx",
         "LOADDATA, number of axles: 21 (valid: a whole number from 0 to 20) (line 6)"},
        // Named at the older record's line, not at the file's last line under VEHICLES.
        // A block beyond its ring ended the model's build in "subscript out of range", or was
        // taken by the analysis and dropped by the dialog; a pier given an abutment profile.
        {"loads/change_record_beyond_ring.tvx",
         "CHANGES_IN_ADV_CHARS element 1 ring 1, block: 46 (valid: a whole number from 1 to 41) "
         "(line 16)"},
        {"loads/glue_record_beyond_ring.tvx",
         "GLUE_BLOCK_DETAILS element 2 ring 2, block: 60 (valid: a whole number from 1 to 49) "
         "(line 45)"},
        {"loads/profile_header_on_pier.tvx",
         "BRIDGEDATA, header of pier 1: \"P999DATA_1\" (valid: PIERDATA_1; a P999 header gives an "
         "abutment's outline from its profile file, and a pier between two spans has none) (line "
         "18)"},
        {"loads/loaddata_axle_of_0_kN.tvx",
         "LOADDATA axle 2, axle intensity (kN): 0 (valid: more than 0 and at most 1000000) (line "
         "6)"},
    };
    for (const auto& [file, words] : rows) {
        SCOPED_TRACE(file);
        const std::string text = packed_text(kFixtureFolder / file);
        const Reading analysis = analysis_reading(text);
        const Reading editor = editor_reading(text);
        ASSERT_FALSE(analysis.read);
        ASSERT_FALSE(editor.read);
        EXPECT_EQ(analysis.failure, words);
        EXPECT_EQ(editor.failure, analysis.failure);
    }
}

// Regression: a packed file whose END stands before its span sections was refused as a missing
// per-span file, and one with doubled line ends (CR CR LF) with a message about a section: both
// readers refuse them in the words they give an unpacked file.
TEST(ReaderAgreement, PackedFilesAreRefusedInTheWordsOfUnpackedOnes)
{
    const std::string packed = packed_text(kFixtureFolder / "packing" / "two_user_spans.tvx");
    ASSERT_TRUE(is_packed(packed));
    const std::size_t first = packed.find("\r\nUSER_SPAN_DETAILS_");
    std::string end_early = packed.substr(0, first) + "\r\nEND" + packed.substr(first);
    end_early.resize(end_early.size() - std::string("END\r\n").size());
    const std::pair<std::string, std::string> rows[] = {
        {end_early, "after END: END closes the project file, so no section may follow it"},
        {joined(lines_of(packed), "\r\r\n"), "CR CR LF (a doubled line end)"},
    };
    for (const auto& [text, words] : rows) {
        SCOPED_TRACE(words);
        const Reading analysis = analysis_reading(text);
        const Reading editor = editor_reading(text);
        ASSERT_FALSE(analysis.read);
        ASSERT_FALSE(editor.read);
        EXPECT_NE(analysis.failure.find(words), std::string::npos) << analysis.failure;
        EXPECT_EQ(editor.failure, analysis.failure);
    }
}

// A project the user keeps as bridge.tvx in a folder of their own, opened as the window opens
// it: the working copy temp.tvx in the program's scratch folder, with the span sections
// unpacked and the geometry files beside the project brought along.
struct UserProject {
    ScratchFolder user;
    ScratchFolder work;
    std::string user_base() const { return user.folder() + "bridge"; }

    // `files`: extension (".tvx", ".tv1", ...) and text.
    explicit UserProject(const std::vector<std::pair<std::string, std::string>>& files)
    {
        for (const auto& [extension, text] : files) user.write("bridge" + extension, text);
        std::string refusal;
        EXPECT_TRUE(make_working_copy(user.base("bridge"), work.base("temp"), &refusal));
        EXPECT_EQ(refusal, "");
    }

    // The analysis's refusal as the window and the runner show it after the project's path.
    std::string analysis_words() const
    {
        AnalysisSession s;
        s.model_file_location.model_file_folder = work.folder();
        s.model_file_location.model_file_stem = "temp";
        s.saved_project_location.saved_project_folder = user.folder();
        s.saved_project_location.saved_project_name = "bridge";
        reset_analysis_state(s);
        try {
            read_project_for_analysis(s);
        } catch (const TavoError& e) {
            return refusal_detail(s, e);
        }
        return {};
    }

    // The dialog on the working copy, as the window opens it for this project.
    struct Dialog {
        EditorTables tables;
        FakeMessageHost messages;
        NullPropertiesHost host;
        std::unique_ptr<Properties_form> form;
        bool filled = false;
    };
    std::unique_ptr<Dialog> dialog() const
    {
        auto d = std::make_unique<Dialog>();
        PropertiesContext context;
        context.model_file_folder = work.folder();
        context.model_file_stem = "temp";
        context.user_file_base = user_base();
        context.tables = &d->tables;
        context.messages = &d->messages;
        context.host = &d->host;
        d->form = std::make_unique<Properties_form>(context);
        d->filled = fill_properties_form(*d->form);
        return d;
    }
};

// Regression: the dialog's refusals named the program's scratch files (".../temp.tv1" on
// opening, ".../temp_temp.adl" at OK) where the analysis names the user's. Both name the
// project's files where the user keeps them, with line numbers of those files: a span section
// packed into the project is named as that section, its lines counted in the project file.
TEST(ReaderAgreement, RefusalsNameTheUsersFilesWithTheirLines)
{
    const std::string e308 =
        file_text(kFixtureFolder / "geometry" / "user_span_coordinate_1e308.tvx");
    const std::string e308_span =
        file_text(kFixtureFolder / "geometry" / "user_span_coordinate_1e308.tv1");
    const std::string packed =
        packed_text(kFixtureFolder / "geometry" / "user_span_coordinate_1e308.tvx");
    // Line 4 of the span's geometry is line 53 of the packed project (its header is line 49).
    ASSERT_EQ(lines_of(packed).at(48), "USER_SPAN_DETAILS_1");
    const std::string number = ": 1E308 (valid: from -1000000 to 1000000) (line 14)";
    struct Row {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
        std::string words;  // after the user's folder where they start with "/"
    };
    const Row rows[] = {
        {"a number no bridge has in the span's file beside the project",
         {{".tvx", e308}, {".tv1", e308_span}},
         "SPANDATA span 1, per-span geometry file bridge.tv1, line 4" + number},
        {"the same number in the span's section packed into the project",
         {{".tvx", packed}},
         "SPANDATA span 1, per-span geometry file bridge.tvx, section USER_SPAN_DETAILS_1, "
         "line 53" +
             number},
        {"a user-defined span without its file",
         {{".tvx", file_text(kFixtureFolder / "user_span.tvx")}},
         "/bridge.tv1\r\nThe file is missing; the project reads span 1's user-defined arch "
         "shape from it."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const UserProject project(row.files);
        const std::string words =
            row.words.front() == '/' ? project.user.path().string() + row.words : row.words;
        EXPECT_EQ(project.analysis_words(), words);
        const auto d = project.dialog();
        EXPECT_FALSE(d->filled);
        EXPECT_EQ(d->form->last_read_failure, words);
    }

    // An abutment profile the project names and its folder lacks: the dialog opens it, and OK's
    // trial build names the user's file as the window's build does.
    const UserProject profile({{".tvx", file_text(kFixtureFolder / "geometry" / "profile.tvx")},
                               {".adr", file_text(kFixtureFolder / "geometry" / "profile.adr")}});
    const auto d = profile.dialog();
    ASSERT_TRUE(d->filled) << d->form->last_read_failure;
    d->form->Save_and_exit_button_Click();
    EXPECT_EQ(d->form->last_write_failure,
              profile.user_base() +
                  ".adl\r\nThe file is missing; the project reads the left "
                  "abutment's profile from it.");
}

}  // namespace
}  // namespace tavo::testing
