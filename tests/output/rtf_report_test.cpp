// The report writer on sessions read and built from the fixtures: escaping of plain texts, the
// document head, the result line in its three forms, the strength and convergence lines, fill
// profile and user-defined span points, vehicle names, the thrust table on both roads, and a
// report that cannot be written. Whole reports of analysed projects are compared with reviewed
// files in tests/tools.
#include <gtest/gtest.h>

#include <clocale>
#include <iterator>
#include <locale>
#include <regex>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/block_model_builder.h"
#include "analysis/project_reader.h"
#include "analysis/reset.h"
#include "output/rtf_report.h"
#include "platform/number_text.h"
#include "tests/support/test_files.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;

const std::string kFixtures = std::string(TAVO_FIXTURES_DIR) + "/";

// Sets the model location before resetting and reading, so the reader opens this fixture; the
// block model is then built from what was read. The HostServices is a default-constructed local.
void build_fixture(AnalysisSession& s, const std::string& folder, const std::string& stem)
{
    s.model_file_location.model_file_folder = folder;
    s.model_file_location.model_file_stem = stem;
    reset_analysis_state(s);
    read_project_for_analysis(s);
    HostServices hosts;
    build_block_model(s, hosts);
}

// Fixes the date and version so that reports are the same from run to run; the version appears in
// the document head as "TAVO 1.5.0". The history lines are what the result line checks for a
// failed convergence.
std::string report(const AnalysisSession& s, std::vector<std::string> history = {})
{
    ReportContext context;
    context.date = ReportDate{7, 3, 2026};
    context.version = ReportVersion{1, 5, 0};
    context.history_lines = std::move(history);
    std::ostringstream out;
    write_rtf_report(out, s, context);
    return out.str();
}

// True when part occurs anywhere in text, so checks do not depend on where a line falls in the
// report.
bool has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST(RtfEscape, PlainTextsAreEscaped)
{
    struct Row {
        const char* name;
        std::string in;
        std::string out;
    };
    const Row rows[] = {
        {"ascii", "Mill Lane 17", "Mill Lane 17"},
        {"braces and backslash", "a{b}c\\d", "a\\{b\\}c\\\\d"},
        {"utf-8 accent", "Caf\xC3\xA9", "Caf\\u233?"},
        {"utf-8 above 0x7fff is signed", "\xEF\xBC\xA1", "\\u-223?"},
        {"utf-8 beyond the basic plane", "\xF0\x9F\x98\x80", "\\u-10179?\\u-8704?"},
        {"latin-1 byte", "Caf\xE9", "Caf\\'e9"},
        {"cut utf-8 sequence", "x\xC3", "x\\'c3"},
        {"tab and line end", "a\tb\r\n", "a\\tab b  "},
    };
    for (const Row& row : rows) {
        // Names the failing row in the gtest output, since all rows share one test.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(rtf_escape(row.in), row.out);
    }
}

TEST(ReportComments, OnlyBalancedRichTextGoesInAsItIs)
{
    // Balanced rich text from an editor, including its CRLF line ends, must come back unchanged.
    const std::string editor =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang2057{\\fonttbl{\\f0\\fswiss MS Sans Serif;}}\r\n"
        "\\viewkind4\\uc1\\pard\\f0\\fs20 Drainage \\{ok\\}\r\n\\par }\r\n";
    struct Row {
        const char* name;
        std::string in;
        std::string out;
    };
    // Text goes in unchanged only when its braces balance without going negative and it holds
    // neither \bin nor a trailing lone backslash. Any other text is escaped, its inner line breaks
    // become " \par " and its final line end is dropped. Escaped braces do not count toward the
    // balance, so the last row passes unchanged.
    const Row rows[] = {
        {"the editor's rich text", editor, editor},
        {"one brace open", "{Spalling\r\n", "\\{Spalling"},
        {"three open", "{{{ see note\r\n", "\\{\\{\\{ see note"},
        {"two closed too many", "{\\b bold}}}\r\nnext line\r\n", "\\{\\\\b bold\\}\\}\\} \\par next line"},
        {"closed before opened", "}{\r\n", "\\}\\{"},
        {"raw bytes", "{\\bin4 abcd}\r\n", "\\{\\\\bin4 abcd\\}"},
        {"a lone backslash at the end", "{x}\\", "\\{x\\}\\\\"},
        {"escaped braces only", "a \\{ b\r\n", "a \\{ b\r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(report_comment_text(row.in), row.out);
    }
}

TEST(ReportNumbers, PlainAndRoundedForms)
{
    // Plain forms carry no trailing zeros and no exponent, and 5000 has no decimal point.
    EXPECT_EQ(plain_number_text(0.6), "0.6");
    EXPECT_EQ(plain_number_text(-0.25), "-0.25");
    EXPECT_EQ(plain_number_text(5000), "5000");
    // The single-precision form prints 0.524 rather than the digits of the float's double
    // widening.
    EXPECT_EQ(plain_number_text_single(0.524F), "0.524");
    EXPECT_EQ(rounded_number_text(1.125, 2), "1.12");  // half to even
    // 2.5 at zero places goes to the even neighbour, 2.
    EXPECT_EQ(rounded_number_text(2.5, 0), "2");
    // A value that rounds to zero is printed without a minus sign.
    EXPECT_EQ(rounded_number_text(-0.004, 2), "0");
    EXPECT_EQ(rounded_number_text(0.7853981, 3), "0.785");
}

// The document head as the layout fixes it, byte for byte.
TEST(RtfReport, DocumentHeadIsExact)
{
    AnalysisSession s;
    build_fixture(s, kFixtures, "template");
    // A saved project name makes the page header show "bridge.tvx" in bold.
    s.saved_project_location.saved_project_name = "bridge";
    // Twelve tab stops 720 apart, repeated in the body and in each header paragraph.
    const std::string stops12 =
        "\\tx720 \\tx1440 \\tx2160 \\tx2880 \\tx3600 \\tx4320 \\tx5040 \\tx5760 \\tx6480 \\tx7200 "
        "\\tx7920 \\tx8640 ";
    const std::string head =
        "{\\rtf1\\ansi \\deff0 \\adeflang1033 {\\fonttbl {\\f0\\froman Arial;}\r\n"
        "{\\f1\\froman Arial;}{\\f2\\froman Arial;}{\\f3\\froman Arial;}{\\f4\\fmodern Courier "
        "New;}{\\f5\\fmodern MS LineDraw;}\r\n"
        "{\\f6\\fdecor Symbol;}}\r\n"
        "{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue127;\\red0\\green127\\blue0;"
        "\\red0\\green127\\blue127;\\red127\\green0\\blue0;\\red127\\green0\\blue127;"
        "\\red127\\green127\\blue0;\\red127\\green127\\blue127;\\red192\\green192\\blue192;"
        "\\red0\\green0\\blue255;\\red0\\green255\\blue0;\\red0\\green255\\blue255;"
        "\\red255\\green0\\blue0;\\red255\\green0\\blue255;\\red255\\green255\\blue0;"
        "\\red255\\green255\\blue255;}\\linex0 \\sbknone\r\n"
        "\\paperh16838 \\paperw11906 \\margl1000 \\margr1000 \\margt1000 \\margb1769 \\plain "
        "{\\info {\\subject Convert}{\\author tavo}{\\keywords tavo}{\\doccomm tavo}{\\nofpages0 }"
        "{\\nofchars0 }{\\nofwords0 }{\\edmins0 }}\\lang1033 \\headery720 \\linex0 \\linemod0 "
        "\\sbknone \\pgnrestart \\pgnstart1 \\pgnstarts1 \\pard " +
        stops12 + "\\tx9360 \\tx10080 \\tx10800 \\tx11520 {\\header \\fs24 \\fs24 \\f0 \\pard " +
        stops12 + "\\tqr \\tx9026 TAVO 1.5.0 [" + std::string(kProductWebAddress) +
        "] - \\b bridge.tvx\\plain \\lang1033\r\n"
        "\\par \\pard " + stops12 + "\\tqr \\tx9026 " + std::string(74, '_') +
        " \\plain \\lang1033\r\n"
        "\\par \\pard " + stops12 + "\\tqr \\tx9026  \\par }\r\n" + stops12 +
        "\\tqr \\tx9026 \\b \\fs30 Summary \\plain \\lang1033 \r\n";
    const std::string text = report(s);
    // Only the head is fixed; the rest of the text depends on the fixture.
    EXPECT_EQ(text.substr(0, head.size()), head);
    // The document's outer group is closed, followed by CRLF.
    EXPECT_EQ(text.substr(text.size() - 3), "}\r\n");
}

TEST(RtfReport, ResultLineInItsThreeForms)
{
    AnalysisSession s;
    build_fixture(s, kFixtures, "template");
    // Gives the solver message table a slot for load case 1.
    s.load_case_results.solver_messages_by_case.redim({{0, 1}});
    s.current_load_case = 1;

    // No solution: the case's message, and no thrust page.
    s.analysis_result.load_factor = kNoSolutionLoadFactor;
    // The braces in the message check that the result line escapes it.
    s.load_case_results.solver_messages_by_case(1) = "Unbounded {locked}";
    std::string text = report(s);
    EXPECT_TRUE(has(text, "\\fs20 Unbounded \\{locked\\} \\plain"));
    EXPECT_FALSE(has(text, "Thrust in arch"));
    // A case that left no message still gets a result line.
    s.load_case_results.solver_messages_by_case(1).clear();
    // An empty message is replaced by the fixed fallback text rather than leaving the line blank.
    EXPECT_TRUE(has(report(s), std::string(kReportNoSolutionFallback)));

    // A finite-strength analysis whose history did not converge.
    s.analysis_result.load_factor = 1.23456;
    s.crushing_iteration_settings.finite_strength_on = 1.0;
    // With finite strength on, the history's failure line turns the result into a report of the
    // last factor calculated; 1.23456 is shown to two places as 1.23.
    text = report(s, {"Iteration 3", "No converged solution found (iteration limit reached)"});
    EXPECT_TRUE(has(text, "No converged solution found [last calculated load factor = 1.23 "
                          "(load case 1)]"));
    // The same without such a line, and for infinite strength whatever the history says.
    EXPECT_TRUE(has(report(s, {"Converged"}), "Critical load factor = 1.23 (load case 1)"));
    s.crushing_iteration_settings.finite_strength_on = 0.0;
    // With infinite strength the history is ignored, and a finite factor also brings in the thrust
    // page.
    text = report(s, {"No conv"});
    EXPECT_TRUE(has(text, "Critical load factor = 1.23 (load case 1)"));
    EXPECT_TRUE(has(text, "Thrust in arch [load case 1]"));
    s.saved_project_location.saved_project_name = "bridge";
    // With a saved name, an INCLUDEPICTURE field names "bridge.bmp"; the backslashes of the field
    // switches are doubled inside the instruction.
    EXPECT_TRUE(has(report(s), "\r\n{\\field{\\*\\fldinst { INCLUDEPICTURE \"bridge.bmp\" "
                               "\\\\* MERGEFORMAT \\\\d }}{\\fldrslt {\\lang1033 }}}\r\n"));
}

TEST(RtfReport, StrengthAndConvergenceLines)
{
    AnalysisSession s;
    build_fixture(s, kFixtures, "template");
    s.load_case_results.solver_messages_by_case.redim({{0, 1}});
    s.current_load_case = 1;
    s.analysis_result.load_factor = 2.0;
    CrushingIterationSettings& c = s.crushing_iteration_settings;
    c.crushing_strength = 15;
    c.convergence_tolerance_percent = 1;
    c.convergence_beta = 0.5;
    c.iteration_method = 1.0;

    // Infinite strength prints "Infinite" in place of the strength figure and leaves out the
    // convergence lines.
    c.finite_strength_on = 0.0;
    std::string text = report(s);
    EXPECT_TRUE(has(text, "friction\\tab Crushing Strength "));
    EXPECT_TRUE(has(text, "\\tab Infinite \\plain"));
    EXPECT_FALSE(has(text, "Convergence tolerance"));

    // An unconverged message keeps the strength (signed text) and the tolerance.
    s.load_case_results.solver_messages_by_case(1) = std::string(kUnconvergedSolverMessage);
    text = report(s);
    EXPECT_TRUE(has(text, "\\tab  15 \\plain"));
    EXPECT_TRUE(has(text, "\\b \\fs20 \\tab Convergence tolerance (%) \\plain"));

    c.finite_strength_on = 1.0;
    s.load_case_results.solver_messages_by_case(1).clear();
    // Solver code 0 with finite strength prints tolerance, method name and beta.
    s.solver_code = 0;
    text = report(s);
    EXPECT_TRUE(has(text, "\\fs20 \\tab 1\\tab Livesley\\tab 0.5 \\plain"));
    // Automatic convergence shows "Auto" for both the method and beta.
    c.auto_convergence_on = 1;
    EXPECT_TRUE(has(report(s), "\\fs20 \\tab 1\\tab Auto\\tab Auto \\plain"));
}

TEST(RtfReport, FillProfileSupportsAndPressures)
{
    AnalysisSession s;
    build_fixture(s, kFixtures, "two_span");
    // With no solution the thrust page is left out, so the checks below see only the input tables.
    s.analysis_result.load_factor = kNoSolutionLoadFactor;
    const std::string text = report(s);
    EXPECT_TRUE(has(text, "\\tab User defined\\tab Yes\\tab Yes \\plain"));
    EXPECT_TRUE(has(text, "\\fs20 \\tab 7500\\tab 2600 \\plain"));
    // The value sits on a line of its own after a tab.
    EXPECT_TRUE(has(text, "\\fs20 \\tab 800 \\plain"));  // masonry backing
    EXPECT_TRUE(has(text, "\\b \\fs20 Pier 1:\\tab Pier Height\\tab Width(top)"));
    EXPECT_TRUE(has(text, "\\fs20 \\tab 3500\\tab 1000\\tab 1500\\tab 12 "));
    // Every tab is followed by a blank: a number after it is not read as the tab's parameter.
    EXPECT_TRUE(has(text, "\\tab 0.524\\tab "));
    // Backslash, then tab, then a digit or a minus; a match would mean a number was glued to the
    // control word.
    EXPECT_FALSE(std::regex_search(text, std::regex(R"(\\tab[-0-9])")));
    EXPECT_TRUE(has(text, "Some user-defined weights & pressures have been entered"));
    EXPECT_TRUE(has(text, "Relative movements between some blocks in a ring have been constrained"));
}

// Each user-defined span lists its own points, not as many as the span read last.
TEST(RtfReport, UserDefinedSpanListsItsOwnPoints)
{
    AnalysisSession s;
    build_fixture(s, kFixtures, "user_span");
    s.analysis_result.load_factor = kNoSolutionLoadFactor;
    s.user_shape_input.user_point_count = 2;  // as staged for another span
    const std::string text = report(s);
    // The fixture's span has one user-defined entry, listed with its own three points below,
    // whatever user_point_count holds.
    EXPECT_TRUE(has(text, "\\fs20 \\tab User defined\\tab 1 \\plain"));
    EXPECT_TRUE(has(text, "\\fs20 \\tab 0\\tab 0 \\plain"));
    EXPECT_TRUE(has(text, "\\fs20 \\tab 2500\\tab 1250 \\plain"));
    EXPECT_TRUE(has(text, "\\fs20 \\tab 5000\\tab 0 \\plain"));
    EXPECT_FALSE(has(text, "Segmental"));
}

TEST(RtfReport, VehicleNamesAreCutOrMarkedNotEntered)
{
    AnalysisSession s;
    build_fixture(s, kFixtures, "two_span");
    s.analysis_result.load_factor = kNoSolutionLoadFactor;
    // Vehicle 1's long name tests cutting and vehicle 2's empty name tests the "not entered"
    // marker; case 1's first vehicle name needs escaping.
    s.analysis_vehicle_library.vehicle_names(1) = "A very long vehicle name indeed";
    s.analysis_vehicle_library.vehicle_names(2) = "";
    s.analysis_load_cases.case_vehicle_names(1, 1) = "Tandem {x}";
    const std::string text = report(s);
    // The long name is cut to its first words.
    EXPECT_TRUE(has(text, "\\fs20 A very long vehicle\\tab 1\\tab 0\\tab "));
    EXPECT_TRUE(has(text, "\\fs20 not entered\\tab 1\\tab 0\\tab "));
    EXPECT_TRUE(has(text, "\\fs20 1\\tab Tandem \\{x\\}\\tab 4000 \\plain"));
    EXPECT_TRUE(has(text, "\\fs20 \\tab Single axle\\tab 12000 \\plain"));
}

TEST(RtfReport, ThrustTableOnBothRoads)
{
    AnalysisSession s;
    build_fixture(s, kFixtures, "two_span");
    s.analysis_result.load_factor = 1.5;
    s.current_load_case = 2;
    // The number of joints before span 1; k below depends on it being positive, so the test stops
    // here if it is not.
    const long offset = s.block_model.span_joint_offset(1);
    ASSERT_GT(offset, 0);

    // Engine road: the contact at each joint gives force and position.
    s.solver_code = kSolverEngine;
    EngineTransferState& t = s.engine_transfer_state;
    // Joint (1, 1, 1) points to contact 7, whose force and position arrays supply that row.
    t.engine_contact_numbers(1, 1, 1) = 7;
    t.engine_contact_forces(7) = 12.3456;
    t.engine_contact_positions(7) = -33.35;
    std::string text = report(s);
    EXPECT_TRUE(has(text, "Thrust in arch [load case 2]"));
    // Regression: the abutments were headed "Pier 0" and "Pier n", the joints "Block".
    EXPECT_TRUE(has(text, "\\b \\fs20 Span\\tab Ring\\tab Joint\\tab Normal force\\tab Position "));
    // The first joint is a left abutment row with a dash for the ring. 12.3456 rounds to 12.35 at
    // two places and -33.35 to -33.4 at one.
    EXPECT_TRUE(has(text, "\\fs20 LHS Abut\\tab -\\tab 1\\tab 12.35\\tab -33.4 \\plain"));
    // No contact is set for span 1's first joint, so its force reads 0.
    EXPECT_TRUE(has(text, "\\fs20 Span 1\\tab 1\\tab 1\\tab 0\\tab "));
    EXPECT_TRUE(has(text, "\\fs20 RHS Abut\\tab -\\tab 1\\tab "));
    EXPECT_FALSE(has(text, "Pier 0"));
    // Pier rows run from 1 to span_count - 1, so no pier has the span count's number.
    EXPECT_FALSE(has(text, "Pier " + std::to_string(s.bridge_data.span_count) + "\\tab"));

    // Table road: the joint radius less the thrust position, plus the crushing depth.
    s.solver_code = kSolverInternalSimplex;
    s.crushing_iteration_settings.finite_strength_on = 1.0;
    // The first joint of span 1, ring 1, after the joints of the support before it.
    const long k = offset + 1;
    s.thrust_results.thrust_normal_forces(1, 1, k) = 40.0;
    s.thrust_results.thrust_positions(1, 1, k) = 100.0;
    s.crushing_depths.crushing_depth(1, 1, k) = 5.0;
    const double radius = s.joint_geometry.joint_radius(1, 1, k);
    text = report(s);
    // A force of 40 prints as "40". The position is radius - 100 + 5, rounded to one place.
    EXPECT_TRUE(has(text, "\\fs20 Span 1\\tab 1\\tab 1\\tab 40\\tab " +
                              rounded_number_text(radius - 100.0 + 5.0, 1) + " \\plain"));

    // One row per joint: support joints under ring 1 only; the right abutment's last joint
    // left out.
    const std::regex row(R"(\\fs20 (Span \d+|Pier \d+|LHS Abut|RHS Abut)\\tab)");
    const auto rows = std::distance(std::sregex_iterator(text.begin(), text.end(), row),
                                    std::sregex_iterator());
    const long spans = s.bridge_data.span_count;
    // The right abutment's row count comes from span_joint_offset(spans + 1). Each span then adds
    // its own offset and, for each ring, blocks + 1 joints; a ring of 10 blocks adds 11 rows.
    long expected = s.block_model.span_joint_offset(spans + 1);
    for (long i = 1; i <= spans; ++i) {
        expected += s.block_model.span_joint_offset(i);
        for (long j = 1; j <= s.block_model.span_ring_count(i); ++j) {
            expected += s.block_model.ring_block_count(i, j) + 1;
        }
    }
    EXPECT_EQ(rows, expected);
}

TEST(RtfReport, CommaLocaleWritesTheSameReport)
{
    // Facet giving a comma as the decimal point.
    struct CommaPoint : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    AnalysisSession s;
    build_fixture(s, kFixtures, "two_span");
    s.analysis_result.load_factor = 1.5;
    const std::string before = report(s);

    // Both the C++ global locale and the C locale are saved so that later tests in the process see
    // the original ones.
    const std::locale saved_global;
    const std::string saved_c = std::setlocale(LC_ALL, nullptr);
    // The new locale takes ownership of the facet.
    std::locale::global(std::locale(std::locale::classic(), new CommaPoint));
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");  // where installed
    const std::string after = report(s);
    // Restored before the comparison, so a failed check cannot leave the locale changed.
    std::locale::global(saved_global);
    std::setlocale(LC_ALL, saved_c.c_str());
    // Byte-identical output means number text depends on neither the C++ nor the C locale.
    EXPECT_EQ(before, after);
}

TEST(RtfReportFile, FailureLeavesNoReportBehind)
{
    ScratchFolder scratch;
    AnalysisSession s;
    build_fixture(s, kFixtures, "template");
    s.analysis_result.load_factor = 1.5;
    const std::string path = scratch.folder() + "temp.rtf";
    ReportContext context;
    // An empty string means the report was written.
    ASSERT_EQ(write_rtf_report_file(path, s, context), "");
    EXPECT_EQ(testing::file_text(path).substr(0, 10), "{\\rtf1\\ans");

    // A session whose tables do not hold the model: the old report and the scratch file go.
    AnalysisSession broken;
    broken.bridge_data.span_count = 1;
    // The failure returns a message, and the report from the first write is removed along with its
    // ".part" scratch file.
    EXPECT_NE(write_rtf_report_file(path, broken, context), "");
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(fs::exists(path + ".part"));

    // A folder that is gone.
    EXPECT_NE(write_rtf_report_file(scratch.folder() + "gone/temp.rtf", s, context), "");
}

}  // namespace
}  // namespace tavo
