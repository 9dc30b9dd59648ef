// The runner's --report: whole reports compared with the reviewed files in
// tests/fixtures/reports (a mismatch leaves "<name>.rtf.actual" beside the expected file;
// scripts/accept_outputs.sh accepts it), and the report of every example opened by the word
// processor: converted to PDF headless, its text and first-page picture read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_files.h"
#include "tools/runner_output.h"

namespace tavo::testing {
namespace {

namespace fs = std::filesystem;

const std::string kFixtureDir = std::string(TAVO_FIXTURES_DIR) + "/";
const std::string kStamp = "--report-date 7/3/2026 --report-version 1.5.0";

// The report with the embedded bitmap's hex lines replaced by one marker: the picture is checked
// as a picture, not as bytes that follow the fonts of the machine.
std::string without_bitmap(std::string report)
{
    const std::size_t pict = report.find("{\\pict");
    if (pict == std::string::npos) return report;
    const std::size_t hex = report.find("\r\n", pict) + 2;
    const std::size_t end = report.find('}', hex);
    if (end == std::string::npos) return report;
    report.replace(hex, end - hex, "<bitmap>");
    return report;
}

struct GoldenRow {
    const char* name;     // expected file tests/fixtures/reports/<name>.rtf
    const char* project;  // under tests/fixtures
    int solver;
};

TEST(RunnerReport, WholeReportsMatchTheReviewedFiles)
{
    const GoldenRow rows[] = {
        {"template_engine", "template.tvx", 10},
        {"two_span_engine", "two_span.tvx", 10},
        {"two_span_simplex", "two_span.tvx", 0},
    };
    for (const GoldenRow& row : rows) {
        SCOPED_TRACE(row.name);
        ScratchFolder scratch;
        const fs::path report = scratch.path() / (std::string(row.name) + ".rtf");
        const RunResult r =
            run_runner(scratch.path(), "--solver " + std::to_string(row.solver) + " --report '" +
                                           report.string() + "' " + kStamp + " '" + kFixtureDir +
                                           row.project + "'");
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_TRUE(fs::exists(scratch.path() / (std::string(row.name) + ".bmp")));
        const std::string actual = without_bitmap(file_text(report));
        const fs::path expected = kFixtureDir + "reports/" + row.name + ".rtf";
        const fs::path pending = expected.string() + ".actual";
        if (actual == file_text(expected)) {
            std::error_code ec;
            fs::remove(pending, ec);
            continue;
        }
        std::ofstream(pending, std::ios::binary | std::ios::trunc) << actual;
        ADD_FAILURE() << "report differs from " << expected << "; the new one is in " << pending
                      << " (review it, then sh scripts/accept_outputs.sh)";
    }
}

// The fields of a project's JOB_DETAILS line.
std::string bridge_name_of(const std::string& project_text)
{
    const std::vector<std::string> lines = split_lines(project_text);
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i] == "JOB_DETAILS") return lines[i + 1].substr(0, lines[i + 1].find(','));
    }
    return {};
}

// The rows of the thrust table as the report writes them.
long thrust_rows_in_report(const std::string& rtf)
{
    const std::size_t start = rtf.find("Thrust in arch");
    if (start == std::string::npos) return 0;
    static const std::regex row(R"(\\fs20 (Span \d+|Pier \d+|LHS Abut|RHS Abut)\\tab)");
    const std::string tail = rtf.substr(start);
    return std::distance(std::sregex_iterator(tail.begin(), tail.end(), row),
                         std::sregex_iterator());
}

long thrust_rows_in_text(const std::string& text)
{
    const std::size_t start = text.find("Thrust in arch");
    if (start == std::string::npos) return 0;
    static const std::regex row(
        R"((^|\n)\s*(Span \d+|Pier \d+|LHS Abut|RHS Abut)\s+(\d+|-)\s+\d+\s+-?[0-9.]+\s+-?[0-9.]+)");
    const std::string tail = text.substr(start);
    return std::distance(std::sregex_iterator(tail.begin(), tail.end(), row),
                         std::sregex_iterator());
}

std::string rounded2(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string s = text;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

bool command_found(const std::string& name)
{
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

std::string command_output(const std::string& command)
{
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

// The report of a project on a road, written as report.rtf in a folder of the road's own (so
// every road's report names the same files), and the run's output.
struct RoadReport {
    RunResult run;
    std::string rtf;
    std::string picture;  // the bitmap beside the report
};

// The folder of `road`'s report under `dir`, made.
fs::path road_folder(const fs::path& dir, int road)
{
    const fs::path own = dir / ("road_" + std::to_string(road));
    fs::create_directories(own);
    return own;
}

// The runner's arguments that report `project` on `road` in its folder under `dir`.
std::string report_arguments(const fs::path& dir, const fs::path& project, int road)
{
    return "--solver " + std::to_string(road) + " --report '" +
           (road_folder(dir, road) / "report.rtf").string() + "' " + kStamp + " '" +
           project.string() + "'";
}

RoadReport read_report(const fs::path& dir, int road, const RunResult& run)
{
    const fs::path own = road_folder(dir, road);
    return RoadReport{run, file_text(own / "report.rtf"), file_text(own / "report.bmp")};
}

// The pixels of a 24-bit bitmap that are not white; -1 for another file.
long inked_pixels(const std::string& bmp)
{
    const auto number = [&bmp](std::size_t at, std::size_t size) {
        long value = 0;
        for (std::size_t i = size; i-- > 0;)
            value = value * 256 + static_cast<unsigned char>(bmp[at + i]);
        return value;
    };
    if (bmp.size() < 54 || bmp.compare(0, 2, "BM") != 0 || number(28, 2) != 24) return -1;
    const long width = number(18, 4);
    const long height = number(22, 4);
    const long row = (width * 3 + 3) / 4 * 4;
    const long start = number(10, 4);
    if (static_cast<long>(bmp.size()) < start + row * height) return -1;
    long inked = 0;
    for (long y = 0; y < height; ++y) {
        for (long x = 0; x < width; ++x) {
            const std::size_t at = static_cast<std::size_t>(start + y * row + 3 * x);
            if (bmp.compare(at, 3, "\xFF\xFF\xFF") != 0) ++inked;
        }
    }
    return inked;
}

// The line under "Analysis result" as the report should give it for the run's critical case: its
// factor, or the reason the run gave on stderr ("case N: REASON") for its having none.
std::string expected_result_line(const RunResult& r)
{
    if (r.critical < 1 || r.critical > static_cast<int>(r.factors.size())) return "?";
    const double factor = r.factors[static_cast<std::size_t>(r.critical - 1)];
    if (factor != -99999.0) {
        return "Critical load factor = " + rounded2(factor) + " (load case " +
               std::to_string(r.critical) + ")";
    }
    const std::string prefix = "case " + std::to_string(r.critical) + ": ";
    for (const std::string& line : split_lines(r.err)) {
        if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
    }
    return "?";
}

// The report's lines, with what the roads solving one programme may tell apart left out: the
// embedded bitmap's bytes, the thrust's forces and positions (optima of one factor need not share
// their forces), and the result line, checked on its own (the roads word a reason each their own
// way). The result line is returned in `result`.
std::vector<std::string> comparable_lines(const std::string& rtf, std::string& result)
{
    static const std::regex thrust_values(
        R"((\\fs20 (?:Span \d+|Pier \d+|LHS Abut|RHS Abut)\\tab [^\\]+\\tab \d+)\\tab [-0-9.]+\\tab [-0-9.]+)");
    std::vector<std::string> lines =
        split_lines(std::regex_replace(without_bitmap(rtf), thrust_values, "$1\\tab n\\tab n"));
    result.clear();
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i].find("\\b \\fs20 Analysis result ") == std::string::npos) continue;
        static const std::regex text(R"(\\fs20 (.*) \\plain)");
        std::smatch m;
        if (std::regex_search(lines[i + 1], m, text)) result = m[1];
        lines[i + 1] = "<result>";
        break;
    }
    return lines;
}

// Where two reports' lines part: the line's number and both lines; empty when they do not.
std::string first_difference(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const std::string left = i < a.size() ? a[i] : "<end>";
        const std::string right = i < b.size() ? b[i] : "<end>";
        if (left != right) return "line " + std::to_string(i + 1) + ":\n" + left + "\n" + right;
    }
    return {};
}

// Regression: --report on roads 3 and 1 was passed over without a word, no report written. On
// both roads the report is the one road 0 writes for the same programme: the critical case with
// its factor, or its reason for having none (on road 1, whose cases are solved one by one, the
// critical case need not be the last solved), the picture of its mechanism beside it, the thrust
// table of its joints. (The picture of these roads was drawn without its ring steps: a fill line
// and a load, no bridge.) A crushing run ended at its iteration limit is reported, as the window
// reports it, as not converged, its factor not decided (it read "Critical load factor = 0" on
// road 0); road 1 refuses a finite strength, writing no report.
TEST(RunnerReport, ExternalRoadsReportTheCriticalCaseAsTheSimplexRoadDoes)
{
    ScratchFolder scratch;
    struct Row {
        const char* name;
        std::string project_text;
        bool unconverged;  // a crushing run at its iteration limit: road 1 refuses it
    };
    const Row rows[] = {
        // Rigid, two cases: case 1 critical at 2.05, case 2 at 2.73.
        {"two_span_rigid", without_masonry_strength(file_text(kExamples + "two_span.tvx")), false},
        // Rigid, three cases, none with a factor: the bridge falls under its own weight.
        {"editor_full_rigid", without_masonry_strength(file_text(kFixtureDir + "editor_full.tvx")),
         false},
        // 5 N/mm2 and at most two passes: the second still moves.
        {"template_two_passes",
         replaced(with_masonry_strength(file_text(kFixtureDir + "template.tvx"), 5.0), ",-1,21,",
                  ",-1,3,"),
         true},
    };
    // Every row on every road at once.
    const int roads[] = {0, 3, 1};
    std::vector<std::string> arguments;
    for (const Row& row : rows) {
        scratch.write(std::string(row.name) + ".tvx", row.project_text);
        for (const int road : roads) {
            arguments.push_back(report_arguments(scratch.path() / row.name,
                                                 scratch.path() / (std::string(row.name) + ".tvx"),
                                                 road));
        }
    }
    const std::vector<RunResult> runs = run_runners(scratch.path() / "runs", arguments);
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.name);
        const fs::path dir = scratch.path() / row.name;
        const auto report = [&](std::size_t r) {
            return read_report(dir, roads[r], runs[i * std::size(roads) + r]);
        };
        const auto expect_result = [&row](const std::string& result, const RunResult& run) {
            if (!row.unconverged) {
                EXPECT_EQ(result, expected_result_line(run));
                return;
            }
            EXPECT_EQ(
                result.rfind("No converged solution found [last calculated load factor = ", 0), 0u)
                << result;
            // The case's factor is not decided, and the report says so.
            EXPECT_TRUE(result.ends_with(" (load case " + std::to_string(run.critical) +
                                         ")] - the load factor of the bridge is not decided"))
                << result;
        };
        const RoadReport simplex = report(0);
        ASSERT_EQ(simplex.run.exit_code, 0) << simplex.run.err;
        std::string simplex_result;
        const std::vector<std::string> simplex_lines =
            comparable_lines(simplex.rtf, simplex_result);
        expect_result(simplex_result, simplex.run);
        for (std::size_t k = 1; k < std::size(roads); ++k) {
            const int road = roads[k];
            SCOPED_TRACE("road " + std::to_string(road));
            const RoadReport r = report(k);
            if (road == 1 && row.unconverged) {
                EXPECT_EQ(r.run.exit_code, 1);
                EXPECT_NE(r.run.err.find("solver 1 refuses such a project"), std::string::npos)
                    << r.run.err;
                EXPECT_TRUE(r.rtf.empty());
                continue;
            }
            ASSERT_EQ(r.run.exit_code, 0) << r.run.err;
            ASSERT_FALSE(r.rtf.empty()) << r.run.err;
            // Where road 0 draws a mechanism, these roads draw as much.
            const long ink = inked_pixels(r.picture);
            const long simplex_ink = inked_pixels(simplex.picture);
            EXPECT_GE(ink, 0);
            if (simplex_ink > 0) EXPECT_NEAR(ink, simplex_ink, 0.1 * simplex_ink);
            EXPECT_EQ(r.run.critical, simplex.run.critical);
            std::string result;
            const std::vector<std::string> lines = comparable_lines(r.rtf, result);
            expect_result(result, r.run);
            EXPECT_EQ(first_difference(lines, simplex_lines), "");
        }
    }
}

struct Converted {
    std::string stem;
    std::string bridge_name;
    double critical_factor = 0.0;
    std::string rtf;
};

// Every example, and one whose bridge name holds RTF's special characters and an accented
// letter, reported by the runner and converted to PDF by one run of the word processor.
TEST(RunnerReport, EveryExampleOpensInTheWordProcessor)
{
    if (!command_found("soffice") || !command_found("pdftotext") || !command_found("pdfimages")) {
        GTEST_SKIP() << "soffice or poppler-utils not installed (scripts/setup.sh installs them)";
    }
    ScratchFolder scratch;
    std::vector<fs::path> projects;
    for (const auto& entry : fs::directory_iterator(kExamples)) {
        if (entry.path().extension() == ".tvx") projects.push_back(entry.path());
    }
    std::sort(projects.begin(), projects.end());
    ASSERT_FALSE(projects.empty());
    // Text items of the project file are Windows-1252: "\xE9" is e-acute, shown as UTF-8.
    const std::string special_name = "Br{a}ce\\ \xE9t\xE9";
    const std::string special_shown = "Br{a}ce\\ \xC3\xA9t\xC3\xA9";
    {
        const std::string text = file_text(projects.front());
        const std::string name = bridge_name_of(text);
        scratch.write("special.tvx", replaced(text, "JOB_DETAILS\r\n" + name,
                                              "JOB_DETAILS\r\n" + special_name));
        projects.push_back(scratch.path() / "special.tvx");
    }
    // Comments the editor did not write, as a hand-edited project holds them: not balanced
    // rich text, so they go in as plain text and the report still holds every section.
    const std::vector<std::pair<std::string, std::string>> hand_comments = {
        {"comment_open_brace", "{Spalling at the crown\r\n"},
        {"comment_three_braces", "{{{ Spalling at the crown\r\n"},
        {"comment_extra_closing",
         "{\\rtf1\\ansi\\deff0 Spalling at the crown\r\n\\par }}\r\n}}\r\n"},
    };
    std::vector<std::string> comment_stems;
    for (const auto& [stem, comment] : hand_comments) {
        const std::string text = file_text(projects.front());
        const std::size_t start = text.find("JOB_COMMENTS\r\n") + 14;
        const std::size_t end = text.find("END_JOB_COMMENTS\r\n");
        ASSERT_LT(start, end);
        scratch.write(stem + ".tvx", text.substr(0, start) + comment + text.substr(end));
        projects.push_back(scratch.path() / (stem + ".tvx"));
        comment_stems.push_back("report_" + stem);
    }

    std::vector<Converted> reports;
    std::string inputs;
    for (const fs::path& project : projects) {
        Converted c;
        c.stem = "report_" + project.stem().string();
        c.bridge_name = bridge_name_of(file_text(project));
        if (c.bridge_name == special_name) c.bridge_name = special_shown;
        // The reader fills a missing detail so.
        if (c.bridge_name.empty()) c.bridge_name = "not entered";
        const fs::path rtf = scratch.path() / (c.stem + ".rtf");
        const RunResult r =
            run_runner(scratch.path(), "--report '" + rtf.string() + "' '" + project.string() + "'");
        ASSERT_EQ(r.exit_code, 0) << project << r.err;
        ASSERT_GE(r.critical, 1);
        c.critical_factor = r.factors.at(static_cast<std::size_t>(r.critical - 1));
        c.rtf = file_text(rtf);
        inputs += " '" + rtf.string() + "'";
        reports.push_back(c);
    }

    // The word processor keeps its profile in the scratch folder, never in the user's home.
    const std::string home = scratch.folder("home");
    const std::string convert = "cd '" + scratch.path().string() + "' && HOME='" + home +
                                "' soffice -env:UserInstallation=file://" + home +
                                "profile --headless --convert-to pdf --outdir '" +
                                scratch.path().string() + "'" + inputs + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(convert.c_str()), 0);

    for (const Converted& c : reports) {
        SCOPED_TRACE(c.stem);
        const fs::path pdf = scratch.path() / (c.stem + ".pdf");
        ASSERT_TRUE(fs::exists(pdf));
        const std::string text =
            command_output("pdftotext -layout '" + pdf.string() + "' - 2>/dev/null");
        EXPECT_NE(text.find(c.bridge_name), std::string::npos) << c.bridge_name;
        EXPECT_NE(text.find("Critical load factor = " + rounded2(c.critical_factor)),
                  std::string::npos);
        EXPECT_NE(text.find("Geometry"), std::string::npos);
        EXPECT_NE(text.find("Vehicles"), std::string::npos);
        const long rows = thrust_rows_in_report(c.rtf);
        EXPECT_GT(rows, 0);
        EXPECT_EQ(thrust_rows_in_text(text), rows);
        if (std::find(comment_stems.begin(), comment_stems.end(), c.stem) != comment_stems.end()) {
            EXPECT_NE(text.find("Spalling at the crown"), std::string::npos) << text;
        }

        // The mechanism's picture on the first page, at the drawing's own size.
        const std::string images =
            command_output("pdfimages -f 1 -l 1 -list '" + pdf.string() + "' 2>/dev/null");
        EXPECT_NE(images.find(" 880   500 "), std::string::npos) << images;
    }
    EXPECT_EQ(reports[reports.size() - 1 - hand_comments.size()].bridge_name, special_shown);
}

}  // namespace
}  // namespace tavo::testing
