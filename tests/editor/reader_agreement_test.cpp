// The two readers of the project file (the analysis's and the editor's) over mutants of the
// examples of the kinds users' files show: each mutant is read by both to the project its
// original reads to, or refused by both with a message naming the same line.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "analysis/project_reader.h"
#include "analysis/reset.h"
#include "control_dump.h"
#include "editor/editor_session.h"
#include "editor/properties_form.h"
#include "platform/errors.h"
#include "project/project_format.h"
#include "project/span_file_packing.h"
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

enum class Expect { same, refused };

struct MutantKind {
    const char* name;
    Mutation mutate;
    Expect expect;
};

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
        {"cut before END",
         [](const std::string& t) -> std::optional<std::string> {
             if (t.find("USER_SPAN_DETAILS_") != std::string::npos) return std::nullopt;
             return replacing("\r\nEND\r\n", "\r\n")(t);
         },
         Expect::refused},
    };
}

struct Source {
    const char* name;
    fs::path path;
};

// Every kind over every source: a mutant the kind does not apply to is left out.
TEST(ReaderAgreement, EachMutantReadsToItsOriginalInBothReadersOrIsRefusedByBothAtOneLine)
{
    const Source sources[] = {
        {"two_span example", kExamples / "two_span.tvx"},
        {"single_span example", kExamples / "single_span.tvx"},
        {"editor_full", kFixtureFolder / "editor_full.tvx"},
    };
    int mutants = 0;
    for (const Source& source : sources) {
        const std::string original = file_text(source.path);
        const Reading analysis_original = analysis_reading(original);
        const Reading editor_original = editor_reading(original);
        ASSERT_TRUE(analysis_original.read) << source.name << ": " << analysis_original.failure;
        ASSERT_TRUE(editor_original.read) << source.name << ": " << editor_original.failure;
        for (const MutantKind& kind : mutant_kinds()) {
            const std::optional<std::string> mutant = kind.mutate(original);
            if (!mutant || *mutant == original) continue;
            ++mutants;
            SCOPED_TRACE(std::string(source.name) + ", " + kind.name);
            const Reading analysis = analysis_reading(*mutant);
            const Reading editor = editor_reading(*mutant);
            if (kind.expect == Expect::same) {
                ASSERT_TRUE(analysis.read) << analysis.failure;
                ASSERT_TRUE(editor.read) << editor.failure;
                EXPECT_EQ(analysis.project, analysis_original.project);
                EXPECT_EQ(editor.project, editor_original.project);
            } else {
                EXPECT_FALSE(analysis.read);
                EXPECT_FALSE(editor.read);
                EXPECT_NE(named_line(analysis.failure), "") << analysis.failure;
                EXPECT_EQ(named_line(editor.failure), named_line(analysis.failure))
                    << "editor: " << editor.failure << "\nanalysis: " << analysis.failure;
            }
        }
    }
    EXPECT_GT(mutants, 60);
}

}  // namespace
}  // namespace tavo::testing
