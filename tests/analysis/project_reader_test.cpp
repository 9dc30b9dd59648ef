/*
 * Tests how the project reader turns a .tvx project, plus any per-span .tv0 or .tv1 file beside
 * it, into an AnalysisSession, and how it refuses what it cannot read. Each test aims a session at
 * a fixture or at text written to a scratch folder through point_at, which sets the location and
 * resets the session before read_project_for_analysis runs. Variants come from text substitution
 * in the new-project template or the two-span fixture, so each row changes one record and states
 * the derived value or the exact TavoError text. The reporting entry point must show one message
 * on failure and leave the session's reader_digest as it was. The last test checks the
 * number-token helpers directly.
 */
#include "analysis/project_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "analysis/project_reader_numbers.h"
#include "analysis/reset.h"
#include "analysis/shared_routines.h"
#include "platform/errors.h"
#include "platform/vb_math.h"
#include "project/project_format.h"
#include "support/fakes.h"
#include "support/reader_digest.h"
#include "tests/support/test_files.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

// The trailing slash lets stems and file names be appended directly; TAVO_FIXTURES_DIR comes from
// the build, not from this code.
const std::string kFixtures = std::string(TAVO_FIXTURES_DIR) + "/";

using tavo::testing::file_text;

using tavo::testing::ScratchFolder;

// A session after the reset, pointed at folder + stem + ".tvx".
void point_at(AnalysisSession& s, const std::string& folder, const std::string& stem)
{
    // The location is written first and the reset comes after it, so every read in these tests
    // starts from a reset session already aimed at the file it will open.
    s.model_file_location.model_file_folder = folder;
    s.model_file_location.model_file_stem = stem;
    reset_analysis_state(s);
}

void read_fixture(AnalysisSession& s, const std::string& stem)
{
    // The stem carries no extension; the reader adds ".tvx" and takes any per-span file from the
    // same folder.
    point_at(s, kFixtures, stem);
    read_project_for_analysis(s);
}

// Writes text as "project.tvx" in the folder and reads it into s.
void read_text(AnalysisSession& s, const ScratchFolder& folder, const std::string& text)
{
    // Every call overwrites the same project.tvx, so rows in a loop can share one folder, and
    // per-span files such as project.tv1 written there earlier are read beside it.
    folder.write("project.tvx", text);
    point_at(s, folder.folder(), "project");
    read_project_for_analysis(s);
}

// Each row's text (name, text, refusal) is refused by the reader with the row's words.
template <class Rows>
void expect_each_refused(const ScratchFolder& folder, const Rows& rows)
{
    // Each row gets a fresh session, so one row's partial read cannot leak into the next. A read
    // that returns normally is reported as a failure, and an exception other than TavoError
    // escapes and fails the test.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        AnalysisSession s;
        try {
            read_text(s, folder, row.text);
            ADD_FAILURE() << "read";
        } catch (const TavoError& e) {
            // The whole text is compared, so the refusal's closing " (line N)" must match as well.
            EXPECT_EQ(std::string(e.what()), row.refusal);
        }
    }
}

using tavo::testing::replaced;

std::string template_text()
{
    // Converted to std::string so that replaced and string concatenation can work on the template
    // text.
    return std::string(new_project_template());
}

// The template with `sections` (CR LF lines) placed just before its closing "END".
std::string template_with(const std::string& sections)
{
    // The match includes the CR LF after END_JOB_COMMENTS, so the spliced sections must bring
    // their own CR LF ends. For example, "BACKING\r\n800\r\nEND_BACKING\r\n" gives
    // "...END_JOB_COMMENTS\r\nBACKING\r\n800\r\nEND_BACKING\r\nEND\r\n".
    return replaced(template_text(), "END_JOB_COMMENTS\r\nEND\r\n",
                    "END_JOB_COMMENTS\r\n" + sections + "END\r\n");
}

// A bridge of `spans` template spans, optionally with a right abutment after the last.
std::string spans_text(int spans, bool right_abutment)
{
    // Only the first BRIDGEDATA field, the span count, varies. Every other value matches the
    // template's single span, so each added span brings 40 blocks of 215 mm.
    std::string t =
        "SYSTEMDATA\r\n0,0,0\r\nMATERIALS\r\n20,20,18,20,.6,.5,.6,0\r\nLOADDATA\r\n"
        "1,1,1250,300,.524,1\r\nBRIDGEDATA\r\n" +
        std::to_string(spans) + ",2000,1000,0,1000,0\r\n";
    // No PIERDATA_0 is written, so there is never a left abutment. For three spans the order is
    // SPANDATA_1, PIERDATA_1, SPANDATA_2, PIERDATA_2, SPANDATA_3, giving one support between each
    // pair of spans.
    for (int k = 1; k <= spans; ++k) {
        if (k > 1) t += "PIERDATA_" + std::to_string(k - 1) + "\r\n2000,1000,1500,6\r\n";
        t += "SPANDATA_" + std::to_string(k) + "\r\n5000,1250,1,998,998,1,1,40,215,999\r\n999\r\n";
    }
    // With right_abutment the support after the last span is PIERDATA_<spans>. For 8 spans that is
    // a ninth support, which bad_inputs expects to be refused.
    if (right_abutment) t += "PIERDATA_" + std::to_string(spans) + "\r\n2000,1000,1500,6\r\n";
    // No optional sections are written; OPTIONAL PARAMETERS is followed directly by the closing
    // END.
    return t + "OPTIONAL PARAMETERS\r\nEND\r\n";
}

std::string repeated(const std::string& line, int times)
{
    // A count of zero or less gives an empty string.
    std::string out;
    for (int i = 0; i < times; ++i) out += line;
    return out;
}

// Counts the entries under /proc/self/fd, so it runs only where that directory exists. Any
// descriptor the iteration itself holds is counted in both calls alike, so only differences
// between two counts carry meaning.
int open_descriptor_count()
{
    int n = 0;
    for (auto it = fs::directory_iterator("/proc/self/fd"); it != fs::directory_iterator(); ++it)
        ++n;
    return n;
}

// Covers the first read of the new-project template: geometry, block counts, automatic angles, the
// single legacy load and the default job details.
TEST(ReadProjectForAnalysis, TemplateReadsAsTheNewProject)
{
    // The fixture is the template byte for byte, CR LF line ends included.
    ASSERT_EQ(file_text(kFixtures + "template.tvx"), template_text());

    // A default-constructed session is read directly. read_fixture's reset is the only
    // preparation.
    AnalysisSession s;
    read_fixture(s, "template");
    const BridgeData& b = s.bridge_data;
    EXPECT_EQ(b.span_count, 1);
    EXPECT_EQ(b.span_lengths(1), 5000.0);
    EXPECT_EQ(b.span_rise(1), 1250.0);
    EXPECT_EQ(b.fill_depth, 2000.0);
    EXPECT_EQ(b.bridge_width, 1000.0);
    // The template's one ring holds 40 blocks of 215 mm. With no PIERDATA_0 the left-support
    // offset is 0, so the total block count is the ring's 40.
    EXPECT_EQ(s.block_model.span_ring_count(1), 1);
    EXPECT_EQ(s.block_model.ring_block_count(1, 1), 40);
    EXPECT_EQ(s.block_model.ring_thickness(1, 1), 215.0);
    EXPECT_EQ(s.block_model.span_joint_offset(1), 0);
    EXPECT_EQ(s.lp_dimensions.total_blocks, 40.0);
    EXPECT_EQ(s.lp_dimensions.total_rings, 1.0);
    // Both angles automatic: Atn(5000 / 5000 - 1250 / 5000).
    EXPECT_DOUBLE_EQ(s.springing_angles.lhs_springing_angles(1), std::atan(0.75));
    EXPECT_DOUBLE_EQ(s.springing_angles.rhs_springing_angles(1), std::atan(0.75));
    // The 998 input is kept as written while the angle itself is computed, so later code can still
    // tell that the angle was automatic.
    EXPECT_EQ(s.springing_angles.lhs_angle_inputs(1), 998.0);
    // The second index is the side of the span: 0 left, 1 right. On a first read without gross
    // displacement, both sides of span 1 take the full passive zone, 1.
    EXPECT_EQ(s.block_load_tables.passive_zone_flags(1, 0), 1.0);
    EXPECT_EQ(s.block_load_tables.passive_zone_flags(1, 1), 1.0);
    // One legacy load of 1 kN at 1250 mm, 300 mm wide, on span 1.
    EXPECT_EQ(s.analysis_load_cases.load_case_count, 1);
    EXPECT_EQ(s.load_item_table.case_load_item_counts(1), 1.0);
    EXPECT_EQ(s.load_item_table.load_item_spans(1, 1), 1.0);
    EXPECT_EQ(s.load_item_table.load_item_positions(1, 1), 1250.0);
    EXPECT_EQ(s.load_item_table.load_item_widths(1, 1), 300.0);
    EXPECT_EQ(s.load_item_table.load_item_intensities(1, 1), 1.0);
    EXPECT_EQ(s.load_item_table.load_item_dispersal_angles(1, 1), 0.524);
    // The upper bound of the point-load span table follows from the load tables sized during the
    // read; the two-span fixture gives 151 instead.
    EXPECT_EQ(s.point_load_list.point_load_span.ubound(1), 251);
    // Empty details read as "not entered" in each field's width.
    EXPECT_EQ(s.job_details.bridge_name, "not entered         ");
    EXPECT_EQ(s.job_details.bridge_type, std::string("not entered") + std::string(49, ' '));
    EXPECT_EQ(s.job_details.job_comments,
              "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang2057{\\fonttbl{\\f0\\fswiss MS Sans "
              "Serif;}}\r\n\\viewkind4\\uc1\\pard\\f0\\fs20 \r\n\\par }\r\n");
    // The flag is 0 after a completed read. A failed read leaves it at 1, as the reporting test
    // checks.
    EXPECT_EQ(s.reading_project_file, 0.0);
    // The template gives no finite masonry strength, so the crushing iteration stays off.
    EXPECT_EQ(s.crushing_iteration_settings.finite_strength_on, 0.0);
}

// Each derived count for the two-span fixture is checked against the hand working in the row
// comments. Cross-span numbering places span 2's blocks after span 1's and after the pier's
// blocks.
TEST(ReadProjectForAnalysis, TwoSpanProjectGivesTheCountsDerivedByHand)
{
    AnalysisSession s;
    read_fixture(s, "two_span");
    const BridgeData& b = s.bridge_data;
    const BlockModel& m = s.block_model;
    const LpDimensions& d = s.lp_dimensions;
    const LoadItemTable& li = s.load_item_table;
    const JobDetails& j = s.job_details;
    const CrushingIterationSettings& c = s.crushing_iteration_settings;
    // adv_char_changes is read as one row per changed value. Column 1 is the span, 3 the joint, 4
    // the value type and 5 the value.
    const Table2<double>& ch = s.block_load_tables.adv_char_changes;

    // actual is widened to double so integer, float and double fields can all go through one
    // EXPECT_DOUBLE_EQ loop.
    struct Row {
        const char* name;
        double actual;
        double expected;
    };
    const Row rows[] = {
        // Supports: PIERDATA_0 (10 blocks) before span 1 is support 1, the left abutment;
        // PIERDATA_1 (12) is support 2; PIERDATA_2 (8) after the last span the right abutment.
        {"span_joint_offset(1)", double(m.span_joint_offset(1)), 10},
        {"span_joint_offset(2)", double(m.span_joint_offset(2)), 12},
        {"span_joint_offset(3)", double(m.span_joint_offset(3)), 8},
        {"lhs_abutment_present", b.lhs_abutment_present, 1},
        {"rhs_abutment_present", b.rhs_abutment_present, 1},
        {"tallest_pier_height", b.tallest_pier_height, 3500},
        // total_blocks: 10 (left abutment) + 12 + 1 (pier, one more than it has) + 40 (span 1)
        // + 8 + 1 - 1 (right abutment) + 40 + 36 (span 2) = 147.
        {"total_blocks", d.total_blocks, 147},
        {"total_rings", d.total_rings, 3},  // 1 + 2
        // Option 0: 2 x (40 + 36) for span 2's interface.
        {"ring_contact_row_count", double(d.ring_contact_row_count), 152},
        // Ring 2 of span 2 fixes blocks 3 and 4, after the pier's 12 blocks: 15 and 16.
        {"ring_bond_count", double(m.ring_bond_count), 2},
        {"ring_bond_flags(2, 2, 15)", m.ring_bond_flags(2, 2, 15), 1},
        {"ring_bond_flags(2, 2, 16)", m.ring_bond_flags(2, 2, 16), 1},
        {"ring_bond_flags(2, 2, 3)", m.ring_bond_flags(2, 2, 3), 0},
        {"top_ring_block_count", d.top_ring_block_count, 76},  // 40 + 36
        {"boundary_row_count", d.boundary_row_count, 0},
        {"ring_interface_sliding_rows", double(d.ring_interface_sliding_rows), 1},  // .5
        {"spandrel_sliding_rows", double(d.spandrel_sliding_rows), 1},              // .6
        {"uniform_pressure_value", double(s.material_properties.uniform_pressure_value), -5},
        // Span 2: Atn(6000 / (4 x 1800) - 1800 / 6000).
        {"lhs_springing_angles(2)", s.springing_angles.lhs_springing_angles(2),
         std::atan(6000.0 / 7200.0 - 0.3)},
        // 20.5: 20 iterations, beta .5; method -1 picks Livesley (1) as span 2 has two rings,
        // and leaves beta alone on a first read.
        {"max_crushing_iterations", c.max_crushing_iterations, 20},
        {"convergence_beta", c.convergence_beta, 0.5},
        {"iteration_method", c.iteration_method, 1},
        {"auto_convergence_on", double(c.auto_convergence_on), 1},
        {"finite_strength_on", c.finite_strength_on, 1},
        {"backing_depth", double(s.material_properties.backing_depth), 800},
        {"classical_pressure_on", s.material_properties.classical_pressure_on, 1},  // Kp 1
        {"fill_profile_point_count", double(s.fill_profile.fill_profile_point_count), 3},
        {"fill_profile_points(2, 1)", s.fill_profile.fill_profile_points(2, 1), 7500},
        {"fill_profile_points(3, 2)", s.fill_profile.fill_profile_points(3, 2), 2200},
        // Glue: 1, 0, 0 gives 1; 0, 1, 1 on that joint then 1 + 4 + 10; on a fresh one 14.
        {"glued_joints_present", m.glued_joints_present, 1},
        {"glued_joint_flags(1, 1, 5)", m.glued_joint_flags(1, 1, 5), 1},
        {"glued_joint_flags(2, 1, 20)", m.glued_joint_flags(2, 1, 20), 15},
        {"glued_joint_flags(2, 2, 14)", m.glued_joint_flags(2, 2, 14), 14},
        {"glued_joint_flags(3, 1, 2)", m.glued_joint_flags(3, 1, 2), 10},
        // Changes: one record per changed value: (2,1,15) w; (1,1,3) pv; (2,2,7) w, pv, ph.
        {"change 1 type", ch(1, 4), 1},
        {"change 1 value", ch(1, 5), 5.5},
        {"change 2 span", ch(2, 1), 1},
        {"change 2 type", ch(2, 4), 2},
        {"change 2 value", ch(2, 5), 12},
        {"change 5 joint", ch(5, 3), 7},
        {"change 5 type", ch(5, 4), 3},
        {"change 5 value", ch(5, 5), 3.5},
        {"change 6 span (end of list)", ch(6, 1), 0},
        {"vehicle_count", double(s.analysis_vehicle_library.vehicle_count), 2},
        {"load_case_count", double(s.analysis_load_cases.load_case_count), 2},
        // Case 1: "Single axle" at 4000: one axle of 100 kN, 300 wide.
        {"case 1 items", li.case_load_item_counts(1), 1},
        {"case 1 item 1 position", li.load_item_positions(1, 1), 4000},
        {"case 1 item 1 width", li.load_item_widths(1, 1), 300},
        {"case 1 item 1 intensity", li.load_item_intensities(1, 1), 100},
        {"case 1 item 1 span", li.load_item_spans(1, 1), 1},
        {"case 1 item 1 dispersal", li.load_item_dispersal_angles(1, 1), 0.7},
        // Case 2: "Tandem" at 2000 (axles at 0 and 1500), then "Single axle" at 12000.
        {"case 2 items", li.case_load_item_counts(2), 3},
        {"case 2 item 1 position", li.load_item_positions(2, 1), 2000},
        {"case 2 item 2 position", li.load_item_positions(2, 2), 3500},
        {"case 2 item 2 intensity", li.load_item_intensities(2, 2), 80},
        {"case 2 item 3 position", li.load_item_positions(2, 3), 12000},
        {"case 2 item 3 width", li.load_item_widths(2, 3), 300},
        {"case 2 item 3 span", li.load_item_spans(2, 3), 1},
        {"max_load_items", double(li.max_load_items), 3},
        // Point-load tables: case 0..2, load 0..50 x 3 + 1 and 0..6001.
        {"point_load_span upper", double(s.point_load_list.point_load_span.ubound(1)), 151},
        {"point_load_x upper", double(s.working_context.point_load_x.ubound(1)), 6001},
        {"point_load_count upper", double(s.point_load_list.point_load_count.ubound(0)), 2},
    };
    // SCOPED_TRACE puts the row's name on any failure, since every row shares the same assertion.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_DOUBLE_EQ(row.actual, row.expected);
    }

    // Eight fields padded to 20, 12, 12, 12, 30, 20, 40 and 60 (the padding is 55 blanks).
    EXPECT_EQ(j.bridge_name, "Mill Lane Bridge    ");
    EXPECT_EQ(j.bridge_elr, "MLN1        ");
    EXPECT_EQ(j.bridge_number, "17          ");
    EXPECT_EQ(j.bridge_mileage, "12.34       ");
    EXPECT_EQ(j.bridge_stations, "Ashby and Barton" + std::string(14, ' '));
    EXPECT_EQ(j.assessor_name, "J. Smith            ");
    EXPECT_EQ(j.assessing_organisation, "Example Consulting Ltd" + std::string(18, ' '));
    EXPECT_EQ(j.bridge_type, "Masonry arch" + std::string(48, ' '));
    // The comment as written, its comma included: three lines, each with its CR LF.
    EXPECT_EQ(j.job_comments,
              "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang2057{\\fonttbl{\\f0\\fswiss MS Sans "
              "Serif;}}\r\n\\viewkind4\\uc1\\pard\\f0\\fs20 Inspected in May, no cracking; "
              "drainage to be checked.\r\n\\par }\r\n");
    // Vehicle and case tables are 1-based: vehicle 2 is the library's second entry, and (2, 2) is
    // case 2's second vehicle.
    EXPECT_EQ(s.analysis_vehicle_library.vehicle_names(2), "Tandem");
    EXPECT_EQ(s.analysis_load_cases.case_vehicle_names(2, 2), "Single axle");
}

// The single-span example is the template fixture. The two-span example is the two-span
// fixture's bridge under a deeper fill; tests that need fixed bytes read the fixture.
TEST(ReadProjectForAnalysis, ExamplesAreTheFixtures)
{
    // The examples folder sits two levels above the fixtures folder, so the test breaks if that
    // layout changes.
    const fs::path examples = fs::path(TAVO_FIXTURES_DIR) / ".." / ".." / "examples";
    EXPECT_EQ(file_text(examples / "single_span.tvx"), file_text(kFixtures + "template.tvx"));
}

// A span marked 999 on both sides takes its springing angles from the first line of its per-span
// file, and the points of USER_DEFINED_ARCH_SHAPE must fit the stored geometry.
TEST(ReadProjectForAnalysis, UserDefinedSpanTakesItsAnglesFromThePerSpanFile)
{
    AnalysisSession s;
    read_fixture(s, "user_span");
    EXPECT_EQ(s.springing_angles.span_has_user_shape(1), 1.0);
    // 999 stays as the stored input. Only the computed angles come from the .tv1 file.
    EXPECT_EQ(s.springing_angles.lhs_angle_inputs(1), 999.0);
    EXPECT_EQ(s.springing_angles.lhs_springing_angles(1), 0.0);  // "0 0" of user_span.tv1
    EXPECT_EQ(s.springing_angles.rhs_springing_angles(1), 0.0);
    EXPECT_EQ(s.user_shape_input.user_point_count, 3);
    // The indices are (span, point, coordinate), so the second point of span 1 is (2500, 1250).
    EXPECT_EQ(s.user_shape_input.user_points(1, 2, 1), 2500.0);
    EXPECT_EQ(s.user_shape_input.user_points(1, 2, 2), 1250.0);
    EXPECT_EQ(s.load_item_table.load_item_positions(1, 1), 2500.0);

    // Other first lines are taken as they stand: a geometry made by hand whose intrados
    // passes through the points.
    ScratchFolder folder;
    // Keeps everything from the first CR LF of the fixture's .tv1 and replaces only its first
    // line, so the geometry is unchanged and only the angles read differ.
    const std::string tv1 = file_text(kFixtures + "user_span.tv1");
    folder.write("project.tv1", "-.25 .5" + tv1.substr(tv1.find("\r\n")));
    AnalysisSession t;
    read_text(t, folder, file_text(kFixtures + "user_span.tvx"));
    EXPECT_EQ(t.springing_angles.lhs_springing_angles(1), -0.25);
    EXPECT_EQ(t.springing_angles.rhs_springing_angles(1), 0.5);

    // A point moved off the stored intrados: the editor would fit another arch.
    AnalysisSession u;
    // Raising the middle point from 1250 to 1600 takes it off the stored intrados, so the read
    // must throw. The refusal names the .tvx line of the shape section.
    try {
        read_text(u, folder,
                  replaced(file_text(kFixtures + "user_span.tvx"), "2500,1250", "2500,1600"));
        ADD_FAILURE() << "read";
    } catch (const TavoError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "USER_DEFINED_ARCH_SHAPE, span 1: its points and rings do not give the span's "
                  "stored geometry (its USER_SPAN_DETAILS_1 section, or the file .tv1 beside the "
                  "project): its first line is not \"0 0\"; one of them was changed by hand: "
                  "give the points as they were, or remove the span's points from "
                  "USER_DEFINED_ARCH_SHAPE to build it from that geometry (line 18)");
    }
    // The advice read the other way ("remove that section or file") led to "The file is
    // missing"; without its points the span is built from the geometry beside the project.
    AnalysisSession v;
    // The folder still holds the "-.25 .5" .tv1 written above. Removing span 1's block from
    // USER_DEFINED_ARCH_SHAPE (its " 1 " header, the count 3 and three points) leaves the span
    // built from that file alone.
    read_text(v, folder,
              replaced(file_text(kFixtures + "user_span.tvx"),
                       " 1 \r\n3\r\n0,0\r\n2500,1250\r\n5000,0\r\n", ""));
    EXPECT_EQ(v.springing_angles.span_has_user_shape(1), 1.0);
}

TEST(ReadProjectForAnalysis, SpanAndSupportEdgeCases)
{
    // The template's span record. Rows swap it for a variant; it must match the template text
    // exactly, or replaced leaves the text unchanged.
    const std::string span_line = "5000,1250,1,998,998,1,1,40,215,999,999";
    struct Row {
        const char* name;
        std::string text;
        // solver_code is set before the read and picks the solver road that the reader prepares
        // the bridge for.
        std::int16_t solver_code;
        std::function<void(const AnalysisSession&)> check;
    };
    const Row rows[] = {
        {"semicircle keeps its rise for the simplex",
         replaced(template_text(), span_line, "10000,5000,1,998,998,1,1,40,215,999,999"),
         kSolverInternalSimplex,
         [](const AnalysisSession& s) { EXPECT_EQ(s.bridge_data.span_rise(1), 5000.0); }},
        {"semicircle is flattened for the engine",
         replaced(template_text(), span_line, "10000,5000,1,998,998,1,1,40,215,999,999"),
         kSolverEngine,
         [](const AnalysisSession& s) { EXPECT_EQ(s.bridge_data.span_rise(1), 5000.0 * 0.99999); }},
        {"support top thicker than its base",
         replaced(template_text(), "SPANDATA_1", "PIERDATA_0\r\n3000,500,400,10\r\nSPANDATA_1"),
         kSolverEngine,
         [](const AnalysisSession& s) {
             // The record gives a top of 500 and a base of 400. The base is raised to 1.000001
             // times the top, so the support is never wider at the top than at the base.
             EXPECT_EQ(s.bridge_data.pier_base_thickness(1), 500.0 * 1.000001);
             // 10 support blocks plus the ring's 40.
             EXPECT_EQ(s.lp_dimensions.total_blocks, 50.0);
             EXPECT_EQ(s.bridge_data.lhs_abutment_present, 1.0);
             EXPECT_EQ(s.bridge_data.lhs_abutment_profile_on, 0.0);
         }},
        {"option 0: two rings of 40 and 36 add 152",
         replaced(template_text(), span_line, "5000,1250,2,998,998,1,1,40,215,999,36,215,999,999"),
         kSolverEngine,
         [](const AnalysisSession& s) { EXPECT_EQ(s.lp_dimensions.ring_contact_row_count, 152); }},
        // The oldest files' switches are read and not taken: every road builds one programme.
        {"option 1 read as 0: two rings of 40 and 36 add 152",
         replaced(replaced(template_text(), span_line,
                           "5000,1250,2,998,998,1,1,40,215,999,36,215,999,999"),
                  "SYSTEMDATA\r\n0,0,0", "SYSTEMDATA\r\n1,0,0"),
         kSolverEngine,
         [](const AnalysisSession& s) {
             EXPECT_EQ(s.lp_dimensions.ring_contact_row_count, 152);
             EXPECT_EQ(s.bridge_data.systemdata_option, 0.0);
         }},
        {"option 2 read as 0",
         replaced(replaced(template_text(), span_line,
                           "5000,1250,2,998,998,1,1,40,215,999,36,215,999,999"),
                  "SYSTEMDATA\r\n0,0,0", "SYSTEMDATA\r\n2,0,0"),
         kSolverEngine,
         [](const AnalysisSession& s) { EXPECT_EQ(s.lp_dimensions.ring_contact_row_count, 152); }},
        {"boundary joints after the support blocks",
         replaced(replaced(template_text(), "SPANDATA_1",
                           "PIERDATA_0\r\n3000,1000,1500,4\r\nSPANDATA_1"),
                  span_line, "5000,1250,1,998,998,1,1,40,215,999,1,41,999"),
         kSolverEngine,
         [](const AnalysisSession& s) {
             // The span record's boundary joints 1 and 41 are counted from the ring's own start.
             // After the left support's 4 blocks they become 5 and 45, and each adds one boundary
             // row.
             EXPECT_EQ(s.block_model.boundary_joint_flags(1, 5), 1);
             EXPECT_EQ(s.block_model.boundary_joint_flags(1, 45), 1);
             EXPECT_EQ(s.lp_dimensions.boundary_row_count, 2.0);
         }},
        {"P999 on the left, p999 on the right",
         replaced(
             replaced(template_text(), "SPANDATA_1", "P999_0\r\n3000,1000,1500,4\r\nSPANDATA_1"),
             "OPTIONAL PARAMETERS", "p999_1\r\n3000,1000,1500,5\r\nOPTIONAL PARAMETERS"),
         kSolverEngine,
         [](const AnalysisSession& s) {
             EXPECT_EQ(s.bridge_data.lhs_abutment_profile_on, 1.0);
             EXPECT_EQ(s.bridge_data.rhs_abutment_profile_on, 1.0);
             EXPECT_EQ(s.bridge_data.rhs_abutment_present, 1.0);
             // The right abutment's 5 blocks are recorded as the offset of support 2, the one
             // after span 1.
             EXPECT_EQ(s.block_model.span_joint_offset(2), 5);
             // Unlike the two-span working, this total is simply the two supports' blocks plus the
             // ring's.
             EXPECT_EQ(s.lp_dimensions.total_blocks, 4.0 + 5.0 + 40.0);
         }},
        {"p999 on the left, P999 on the right",
         replaced(replaced(template_text(), "SPANDATA_1", "p999\r\n3000,1000,1500,4\r\nSPANDATA_1"),
                  "OPTIONAL PARAMETERS", "P999\r\n3000,1000,1500,5\r\nOPTIONAL PARAMETERS"),
         kSolverEngine,
         [](const AnalysisSession& s) {
             EXPECT_EQ(s.bridge_data.lhs_abutment_profile_on, 1.0);
             EXPECT_EQ(s.bridge_data.rhs_abutment_profile_on, 1.0);
         }},
        {"a support header in lower case",
         replaced(template_text(), "SPANDATA_1", "pierdata_0\r\n3000,1000,1500,4\r\nSPANDATA_1"),
         kSolverEngine,
         [](const AnalysisSession& s) {
             EXPECT_EQ(s.bridge_data.lhs_abutment_present, 1.0);
             EXPECT_EQ(s.bridge_data.lhs_abutment_profile_on, 0.0);
         }},
        // The old test-load marker names no span or direction for its load: the record is read
        // as LOADDATA, on every road.
        {"ABUT reads as LOADDATA", replaced(template_text(), "LOADDATA", "ABUT"), kSolverEngine,
         [](const AnalysisSession& s) {
             // The test-load flag stays 0 while the load itself still arrives as the single legacy
             // item.
             EXPECT_EQ(s.unit_test_load.unit_test_load_on, 0.0);
             EXPECT_EQ(s.load_item_table.case_load_item_counts(1), 1.0);
         }},
        {"Abut as well: keywords are read in any case",
         replaced(template_text(), "LOADDATA", "Abut"), kSolverEngine,
         [](const AnalysisSession& s) { EXPECT_EQ(s.unit_test_load.unit_test_load_on, 0.0); }},
        {"the extra row flag read as 0",
         replaced(template_text(), "SYSTEMDATA\r\n0,0,0", "SYSTEMDATA\r\n0,1,0"), kSolverEngine,
         [](const AnalysisSession& s) {
             EXPECT_EQ(s.bridge_data.systemdata_extra_row_flag, 0.0);
         }},
        {"spandrel block after the last span",
         replaced(replaced(template_text(), "1,2000,1000,0,1000,0", "1,2000,1000,400,1000,1"),
                  "OPTIONAL PARAMETERS",
                  "SPANDREL\r\n7\r\n3,1,2,3,4\r\n5,6,7,8,9\r\nOPTIONAL PARAMETERS"),
         kSolverEngine,
         [](const AnalysisSession& s) {
             EXPECT_EQ(s.bridge_data.spandrel_column_total, 8.0);
             EXPECT_EQ(s.bridge_data.span_spandrel_count(2), 5);
             EXPECT_EQ(s.working_context.spandrel_header_value, 7.0);
             EXPECT_EQ(s.working_context.spandrel_left_d, 4.0);
             EXPECT_EQ(s.working_context.spandrel_right_a, 6.0);
             EXPECT_EQ(s.working_context.spandrel_wall_width, 400.0);
         }},
    };
    // One folder serves every row, because read_text rewrites project.tvx each time.
    ScratchFolder folder;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AnalysisSession s;
        // The reset inside read_text keeps solver_code; the two semicircle rows differ in nothing
        // else.
        s.solver_code = row.solver_code;
        read_text(s, folder, row.text);
        row.check(s);
    }
}

// The template has no left support, and a value the session already held survives both the reset
// and the read.
TEST(ReadProjectForAnalysis, LeftAbutmentFlagKeepsItsValueWithoutALeftSupport)
{
    AnalysisSession s;
    s.bridge_data.lhs_abutment_present = 1.0;
    read_fixture(s, "template");
    EXPECT_EQ(s.bridge_data.lhs_abutment_present, 1.0);
}

// With gross_displacement_option already 1, the passive zones come from each support's
// passive_support_flags rather than the first-read value of 1.
TEST(ReadProjectForAnalysis, RepeatRunTakesPassiveZonesFromTheSupportRotations)
{
    AnalysisSession s;
    s.gross_displacement_state.gross_displacement_option = 1.0;  // as the previous read left it
    s.gross_displacement_state.passive_support_flags(1) = 0.6;
    s.gross_displacement_state.passive_support_flags(2) = 0.25;
    s.gross_displacement_state.passive_support_flags(3) = -1.0;
    read_fixture(s, "two_span");
    const Table2<double>& z = s.block_load_tables.passive_zone_flags;
    // 1 - 0.5^5 = 0.96875, the value expected for support 2, whose flag is 0.25.
    const double quarter = 1.0 - std::pow(0.5, 5);
    EXPECT_EQ(z(1, 0), 1.0);  // 0.6: at least 0.5
    EXPECT_EQ(z(0, 1), 1.0);
    // Support k sets the right side of span k - 1 and the left side of span k, so one flag fills
    // two cells.
    EXPECT_EQ(z(1, 1), quarter);  // support 2 sets the right side of span 1 ...
    EXPECT_EQ(z(2, 0), quarter);  // ... and the left side of span 2
    EXPECT_EQ(z(3, 0), 0.0);      // 1 - 3^5 is negative
    EXPECT_EQ(z(2, 1), 0.0);
}

// When displaced_geometry_written is set, the reader opens project.tv0. Its first line gives the
// springing angles for every span, and the reader stays open at the next line for the rebuild.
TEST(ReadProjectForAnalysis, DisplacedGeometryRebuildOpensTheTv0File)
{
    ScratchFolder folder;
    // The first line holds the two angles; the second is the first joint line, whose first number
    // is 11.
    folder.write("project.tv0", ".1 -.2\r\n11,12,13,14,1.5\r\n");
    AnalysisSession s;
    s.gross_displacement_state.displaced_geometry_written = 1.0;
    read_text(s, folder, file_text(kFixtures + "two_span.tvx"));
    EXPECT_EQ(s.springing_angles.lhs_springing_angles(1), 0.1);
    EXPECT_EQ(s.springing_angles.rhs_springing_angles(1), -0.2);
    EXPECT_EQ(s.springing_angles.lhs_springing_angles(2), 0.1);  // span 1's angles
    EXPECT_EQ(s.springing_angles.rhs_springing_angles(2), -0.2);
    EXPECT_EQ(s.springing_angles.span_has_user_shape(1), 0.0);
    // span_reader is an optional: it holds an open reader only after a rebuild read.
    ASSERT_TRUE(s.working_context.span_reader.has_value());
    EXPECT_EQ(s.working_context.span_reader->read_number(), 11.0);  // the first joint line

    // The next read without a rebuild leaves no stale reader behind.
    s.gross_displacement_state.displaced_geometry_written = 0.0;
    read_text(s, folder, file_text(kFixtures + "two_span.tvx"));
    EXPECT_FALSE(s.working_context.span_reader.has_value());
}

// Values the earlier editor's fields let through, which older projects hold: they read, and the
// pressure is taken as written (it was rounded to a whole number, 0.6 to 1 and 12.5 to 12, and
// the factor rose or fell with it).
TEST(ReadProjectForAnalysis, OlderProjectsValuesWithinTheFieldRangesRead)
{
    const std::string span_line = "5000,1250,1,998,998,1,1,40,215,999,999";
    struct Row {
        const char* name;
        std::string text;
        double pressure;
    };
    const Row rows[] = {
        {"a uniform pressure of 12.5",
         replaced(template_text(), "0.6,0.5,0.6,0", "0.6,0.5,0.6,-12.5"), -12.5},
        {"a uniform pressure of 13.5",
         replaced(template_text(), "0.6,0.5,0.6,0", "0.6,0.5,0.6,-13.5"), -13.5},
        {"a uniform pressure of 0.6", replaced(template_text(), "0.6,0.5,0.6,0", "0.6,0.5,0.6,-.6"),
         -0.6},
        {"an axle 150000 mm wide",
         template_with("VEHICLES\r\n1\r\nLane\r\n1\r\n0,150000,10\r\nEND_VEHICLES\r\n"
                       "LOADCASE_DATA\r\n1\r\nLOADCASE_1\r\n1\r\nLane,0\r\nEND_LOADCASE_DATA\r\n"),
         0},
        {"a springing angle of 1.5705",
         replaced(template_text(), span_line, "5000,1250,1,1.5705,1.5705,1,1,40,215,999,999"), 0},
    };
    ScratchFolder folder;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AnalysisSession s;
        // ASSERT rather than EXPECT, because the pressure check that follows is meaningless when
        // the read threw.
        ASSERT_NO_THROW(read_text(s, folder, row.text));
        EXPECT_EQ(s.material_properties.uniform_pressure_value, row.pressure);
    }
}

// Regressions: numbers each within its range that describe no bridge were analysed (a ring of
// 9750 mm on a 6500 mm span gave 4998.7 against 7.20; a mark 999 beside 998 was read as an
// angle of 999 rad). They are refused, naming the value; a library naming one vehicle twice
// (its load cases took the last) is refused naming the vehicle.
TEST(ReadProjectForAnalysis, WhatCannotBeBuiltOrIsNamedTwiceIsRefusedNamingIt)
{
    // Each row's value lies within its own field range, yet the values together describe no
    // bridge, or repeat a vehicle name, and the reader must refuse them naming the offending
    // value.
    const std::string span_line = "5000,1250,1,998,998,1,1,40,215,999,999";
    // Builds a template whose span record is replaced by line.
    auto span = [&](const std::string& line) { return replaced(template_text(), span_line, line); };
    struct Row {
        const char* name;
        std::string text;
        const char* line;
    };
    const Row rows[] = {
        {"a ring thicker than the intrados radius",
         span("5000,1250,2,998,998,1,1,40,1600,999,40,1600,999,999"),
         "SPANDATA span 1, rings' thickness together (mm): 3200 (valid: at most the intrados "
         "radius, 3125 mm for this span and rise)"},
        {"a span of 1 mm under a rise of 1250 mm", span("1,1250,1,998,998,1,1,40,215,999,999"),
         "SPANDATA span 1, rise (mm): 1250 (valid: at most half the span of 1 mm: a semicircle)"},
        {"a rise of 50 m on a 5 m span", span("5000,50000,1,.6,.6,1,1,40,215,999,999"),
         "SPANDATA span 1, rise (mm): 50000 (valid: at most half the span of 5000 mm: a "
         "semicircle)"},
        {"a springing face leaning into the ring", span("10000,1000,1,-.5,998,1,1,40,215,999,999"),
         "SPANDATA span 1, springing angle (rad): -0.5 (valid: above -0.3947 for this span and "
         "rise: the springing face leans out of the span)"},
        {"the user-shape mark on one side", span("5000,1250,1,999,998,1,1,40,215,999,999"),
         "SPANDATA span 1, springing angle (rad): 999 (valid: 999 marks a user-defined span on "
         "both sides, not one)"},
        {"a pier 0 thick", replaced(spans_text(2, false), "2000,1000,1500,6", "2000,0,1500,6"),
         "PIERDATA support 1, thickness at top (mm): 0 (valid: more than 0 and at most 50000)"},
        {"a vehicle named twice",
         replaced(replaced(file_text(kFixtures + "two_span.tvx"), "VEHICLES\r\n2\r\n",
                           "VEHICLES\r\n3\r\n"),
                  "1500,250,80\r\nEND_VEHICLES",
                  "1500,250,80\r\nSingle axle\r\n1\r\n0,300,10\r\nEND_VEHICLES"),
         "VEHICLES, vehicle name: Single axle (vehicles 1 and 3; valid: each name once)"},
        // Regression: a tab after a name made it another vehicle here, the same to the editor.
        {"a vehicle named twice, once with a tab after it",
         replaced(replaced(file_text(kFixtures + "two_span.tvx"), "VEHICLES\r\n2\r\n",
                           "VEHICLES\r\n3\r\n"),
                  "1500,250,80\r\nEND_VEHICLES",
                  "1500,250,80\r\nSingle axle\t\r\n1\r\n0,300,10\r\nEND_VEHICLES"),
         "VEHICLES, vehicle name: Single axle (vehicles 1 and 3; valid: each name once)"},
        // Regression: a quoted name with a comma was read, and written back with a blank.
        {"a quoted vehicle name with a comma",
         replaced(file_text(kFixtures + "two_span.tvx"), "\r\nTandem\r\n", "\r\n\"HGV,\t44t\"\r\n"),
         "VEHICLES, vehicle name: \"HGV,\\t44t\" (valid: a name without commas or line-break "
         "characters)"},
    };
    ScratchFolder folder;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AnalysisSession s;
        try {
            read_text(s, folder, row.text);
            ADD_FAILURE() << "read";
        } catch (const TavoError& e) {
            // The refusal, then the line of the file it stands on.
            const std::string what = e.what();
            // Only the text before the last " (line " is compared, so rows need not state line
            // numbers. The next check confirms the suffix is there and closes.
            EXPECT_EQ(what.substr(0, what.rfind(" (line ")), row.line);
            EXPECT_EQ(what.back(), ')');
        }
    }
    // The edges read: a semicircle with rings as thick as its radius, a face along the
    // springing's horizontal, and names that differ in letter case.
    for (const std::string& text :
         {span("5000,2500,2,998,998,1,1,40,1500,999,40,1000,999,999"),
          span("10000,1000,1,-.39,-.39,1,1,40,215,999,999"),
          replaced(file_text(kFixtures + "two_span.tvx"), "VEHICLES\r\n2\r\n",
                   "VEHICLES\r\n3\r\nsingle axle\r\n1\r\n0,300,10\r\n")}) {
        AnalysisSession s;
        EXPECT_NO_THROW(read_text(s, folder, text));
    }
}

// Regression: a value no number can hold, a count beyond 16 bits and a record number beyond
// the model's tables were refused as "number too large", "16-bit overflow" and "subscript out
// of range" with the section alone.
TEST(ReadProjectForAnalysis, ValuesBeyondWhatTheModelHoldsNameTheirItemAndLine)
{
    // Each row changes one value of the two-span fixture. The refusal must name the section, the
    // item and the .tvx line, and give the valid range even where the value would also overflow 16
    // bits.
    const std::string two_span = file_text(kFixtures + "two_span.tvx");
    auto changed = [&two_span](const std::string& from, const std::string& to) {
        return replaced(two_span, from, to);
    };
    struct Row {
        const char* name;
        std::string text;
        const char* refusal;
    };
    const Row rows[] = {
        {"a width beyond any number", changed("4000,500,4000,0", "1E400,500,4000,0"),
         "BRIDGEDATA, bridge width (mm): number too large: \"1E400\" (line 12)"},
        {"a span beyond any number", changed("6000,1800,2,", "6000,1D999,2,"),
         "SPANDATA span 2, rise (mm): number too large: \"1D999\" (line 21)"},
        {"a ring count beyond 16 bits", changed("6000,1800,2,", "6000,1800,40000,"),
         "SPANDATA span 2, number of rings: 40000 (valid: a whole number from 1 to 7) (line 21)"},
        {"a fixed block beyond its ring", changed("36,215,3,4,999", "36,215,3,300,999"),
         "SPANDATA span 2, ring 2 fixed block: 300 (valid: a whole number from 1 to 36) (line 22)"},
        // Records name the bridge's own elements, rings and blocks: two spans and the right
        // end, two rings in span 2.
        {"a glue element beyond the model", changed("3,1,2,0,0,1", "300,1,2,0,0,1"),
         "GLUE_BLOCK_DETAILS, element: 300 (valid: a whole number from 1 to 3) (line 49)"},
        {"a glue ring beyond 16 bits", changed("2,2,14,0,1,1", "2,40000,14,0,1,1"),
         "GLUE_BLOCK_DETAILS, ring: 40000 (valid: a whole number from 1 to 2) (line 48)"},
        {"a glue flag beyond any number", changed("2,2,14,0,1,1", "2,2,14,0,1E400,1"),
         "GLUE_BLOCK_DETAILS, constraint flag: number too large: \"1E400\" (line 48)"},
        {"a changed value beyond any number", changed("1,1,3,n,12,n", "1,1,3,n,1E400,n"),
         "CHANGES_IN_ADV_CHARS, block value (kN, kN/m2): number too large: \"1E400\" (line 53)"},
        {"a fill-profile x beyond any number", changed("7500,2600", "7E500,2600"),
         "USER_DEFINED_FILL_PROFILE, x (mm): number too large: \"7E500\" (line 42)"},
        {"a vehicle count beyond 16 bits", changed("VEHICLES\r\n2\r\n", "VEHICLES\r\n99999\r\n"),
         "VEHICLES, number of vehicles: 99999 (valid: a whole number from 0 to 20) (line 57)"},
        // The shape tables hold spans 1 to 7 (a span 8 ended in "subscript out of range").
        {"a shape of span 8",
         replaced(file_text(kFixtures + "user_span.tvx"), " 1 \r\n3\r\n", " 8 \r\n3\r\n"),
         "USER_DEFINED_ARCH_SHAPE, span: 8 (valid: a whole number from 1 to 7) (line 18)"},
    };
    ScratchFolder folder;
    // The user_span row needs its per-span file beside project.tvx, so it is written once for
    // every row in this folder.
    folder.write("project.tv1", file_text(kFixtures + "user_span.tv1"));
    expect_each_refused(folder, rows);

    // A per-span file's number beyond the 1E+06 any coordinate of a bridge stays within.
    ScratchFolder far;
    far.write("project.tv1", file_text(kFixtures + "geometry/user_span_coordinate_1e308.tv1"));
    const Row per_span[] = {
        {"a per-span coordinate beyond 1E+06", file_text(kFixtures + "user_span.tvx"),
         "SPANDATA span 1, per-span geometry file project.tv1, line 4: 1E308 (valid: from "
         "-1000000 to 1000000) (line 14)"},
    };
    expect_each_refused(far, per_span);
}

// What follows the closing END: blank lines and a Ctrl-Z are read; a section, the masonry
// strength or any text there is refused, not taken as part of the project nor passed over (a
// strength after END would otherwise be analysed by one reader and not by the other).
TEST(ReadProjectForAnalysis, NothingButBlankLinesMayFollowTheClosingEnd)
{
    // The template ends in "\r\nEND\r\n", so its '\n' count equals its line count, and anything
    // appended starts on the next line.
    const std::string project = template_text();
    ASSERT_TRUE(project.ends_with("\r\nEND\r\n"));
    const int end_line = static_cast<int>(std::count(project.begin(), project.end(), '\n'));
    // Blank lines, a blank-and-tab line and a trailing Ctrl-Z are all read without complaint.
    for (const char* after : {"\r\n \t\r\n\x1A", "\x1A"}) {
        AnalysisSession s;
        ScratchFolder folder;
        EXPECT_NO_THROW(read_text(s, folder, project + after));
    }
    struct Row {
        const char* name;
        std::string text;
        std::string refusal;
    };
    // Every refusal here points at the first line after END.
    const std::string line = " (line " + std::to_string(end_line + 1) + ")";
    const Row rows[] = {
        {"a section after END",
         project + "BACKFILL_OPTIONS\r\n0\r\n0\r\n0\r\n0\r\nEND_BACKFILL_OPTIONS\r\n",
         "OPTIONAL PARAMETERS: BACKFILL_OPTIONS after END: END closes the project file, so no "
         "section may follow it" +
             line},
        {"the strength after END",
         project + "MASONRY_STRENGTH\r\n5,-1,21,.1\r\nEND_MASONRY_STRENGTH\r\n",
         "OPTIONAL PARAMETERS: MASONRY_STRENGTH after END: END closes the project file, so no "
         "section may follow it" +
             line},
        {"text after END", project + "checked 3/5\r\n",
         "OPTIONAL PARAMETERS: text after END: \"checked 3/5\" (END closes the project file, so "
         "nothing may follow it)" +
             line},
    };
    ScratchFolder folder;
    expect_each_refused(folder, rows);
}

// Regression: a damaged number in a fill-profile point, a glue flag or a changed value was
// read as its leading digits ("26x0" as 26, "N" or "-" as 0), and a count that is not whole
// was rounded (abutment blocks -0.4 as 0, a ring of 2.0006 as 2).
TEST(ReadProjectForAnalysis, DamagedNumbersAndCountsThatAreNotWholeAreRefusedNamingThem)
{
    // Each row damages one number, or makes a count not whole, in the two-span fixture. The
    // refusal must quote the item as written, or give the value and its valid range.
    const std::string two_span = file_text(kFixtures + "two_span.tvx");
    auto changed = [&two_span](const std::string& from, const std::string& to) {
        return replaced(two_span, from, to);
    };
    struct Row {
        const char* name;
        std::string text;
        const char* refusal;
    };
    const Row rows[] = {
        {"a fill-profile height with a letter", changed("7500,2600", "7500,26x0"),
         "USER_DEFINED_FILL_PROFILE: not a number: \"26x0\" (line 42)"},
        {"a fill-profile x with its unit", changed("7500,2600", "7500mm,2600"),
         "USER_DEFINED_FILL_PROFILE: not a number: \"7500mm\" (line 42)"},
        {"a glue flag y", changed("2,2,14,0,1,1", "2,2,14,0,y,1"),
         "GLUE_BLOCK_DETAILS: not a number: \"y\" (line 48)"},
        {"a glue flag of one half", changed("2,2,14,0,1,1", "2,2,14,0,.5,1"),
         "GLUE_BLOCK_DETAILS span 2 ring 2 block 14, constraint flag: 0.5 (valid: 0 or 1) "
         "(line 48)"},
        {"a changed value N", changed("1,1,3,n,12,n", "1,1,3,N,12,n"),
         "CHANGES_IN_ADV_CHARS: not a number: \"N\", nor n for a value not changed (line 53)"},
        {"a changed value -", changed("1,1,3,n,12,n", "1,1,3,n,12,-"),
         "CHANGES_IN_ADV_CHARS: not a number: \"-\", nor n for a value not changed (line 53)"},
        {"a changed value with a letter", changed("1,1,3,n,12,n", "1,1,3,n,12kN,n"),
         "CHANGES_IN_ADV_CHARS: not a number: \"12kN\", nor n for a value not changed (line 53)"},
        {"abutment blocks of -0.4", changed("3000,1500,2000,10", "3000,1500,2000,-.4"),
         "PIERDATA support 0, number of blocks: -0.4 (valid: a whole number from 0 to 160) (line "
         "14)"},
        {"pier blocks of 10.4", changed("3500,1000,1500,12", "3500,1000,1500,10.4"),
         "PIERDATA support 1, number of blocks: 10.4 (valid: a whole number from 0 to 160) (line "
         "19)"},
        {"spans of 1.999999993", changed("BRIDGEDATA\r\n2\r\n", "BRIDGEDATA\r\n1.999999993\r\n"),
         "BRIDGEDATA, number of spans: 1.999999993 (valid: a whole number from 1 to 8) (line 10)"},
        {"rings of 2.0006", changed("6000,1800,2,", "6000,1800,2.0006,"),
         "SPANDATA span 2, number of rings: 2.0006 (valid: a whole number from 1 to 7) (line 21)"},
        {"a ring of 36.4 blocks", changed("36,215,3,4,999", "36.4,215,3,4,999"),
         "SPANDATA span 2, ring 2 number of blocks: 36.4 (valid: a whole number from 1 to 147) "
         "(line 22)"},
        {"fill-profile points 3.5", changed(" 3 \r\n0,2000", " 3.5 \r\n0,2000"),
         "USER_DEFINED_FILL_PROFILE, number of points: 3.5 (valid: a whole number from 0 to 20) "
         "(line 40)"},
        {"vehicles 2.0000002", changed("VEHICLES\r\n2\r\n", "VEHICLES\r\n2.0000002\r\n"),
         "VEHICLES, number of vehicles: 2.0000002 (valid: a whole number from 0 to 20) (line 57)"},
        {"axles 1.5", changed("Tandem\r\n2\r\n", "Tandem\r\n1.5\r\n"),
         "VEHICLES, vehicle 2 number of axles: 1.5 (valid: a whole number from 0 to 20) (line 62)"},
        {"load cases 2.5", changed("LOADCASE_DATA\r\n2\r\n", "LOADCASE_DATA\r\n2.5\r\n"),
         "LOADCASE_DATA, number of load cases: 2.5 (valid: a whole number from 0 to 20) (line 70)"},
        {"vehicles of a load case 0.999999993",
         changed("LOADCASE_1\r\n1\r\n", "LOADCASE_1\r\n.999999993\r\n"),
         "LOADCASE_DATA, load case 1 number of vehicles: 0.999999993 (valid: a whole number from 1 "
         "to 6) (line 72)"},
    };
    ScratchFolder folder;
    expect_each_refused(folder, rows);
    // Whole counts in other forms and a blank around n still read as the original.
    AnalysisSession original;
    // The unchanged fixture's digest is the reference each variant below must reproduce.
    read_text(original, folder, two_span);
    // 2.0 and 1E1 are whole counts, 2 and 10, written in other forms. The blanks and tab around n
    // are trimmed, so n still marks a value not changed.
    for (const std::string& text : {changed("VEHICLES\r\n2\r\n", "VEHICLES\r\n2.0\r\n"),
                                    changed("3000,1500,2000,10", "3000,1500,2000,1E1"),
                                    changed("1,1,3,n,12,n", "1,1,3, n ,12,n\t")}) {
        AnalysisSession s;
        read_text(s, folder, text);
        EXPECT_EQ(reader_digest(s), reader_digest(original));
    }
}

// Regression: a block given in two glue records kept the second record's first flag alone
// Regression: a UTF-16 file was refused as found "\xFF\xFES\x00Y...", a file whose line ends
// were doubled at its line 3 with no word of the empty lines, a load case of no vehicles was
// read (and its factor then said to depend on the vehicle's position), a load case of more
// vehicles than the format allows was read, and a count beyond its own range but within 16 bits
// was named with the 16-bit range.
TEST(ReadProjectForAnalysis, RefusalsSayWhatIsWrongAndWhere)
{
    // Each row is refused with a message naming what is wrong and the line it stands on.
    const std::string two_span = file_text(kFixtures + "two_span.tvx");
    // Widens each byte of the fixture to two, putting the zero byte after it for little-endian or
    // before it for big-endian, with an optional byte-order mark. This is valid UTF-16 only
    // because the fixture's text is ASCII.
    auto utf16 = [&two_span](bool little_endian, bool mark) {
        std::string text = mark ? (little_endian ? "\xFF\xFE" : "\xFE\xFF") : "";
        for (char c : two_span) {
            text += little_endian ? std::string{c, '\0'} : std::string{'\0', c};
        }
        return text;
    };
    // Replaces the first `lines` CR LF pairs. The position moves past each replacement, since
    // "\r\r\n" itself contains "\r\n" and would otherwise be matched again at the same place. A
    // count of 1000 exceeds the fixture's line count, so every line end is doubled.
    auto line_ends = [&two_span](const std::string& end, int lines) {
        std::string text = two_span;
        std::size_t at = 0;
        for (int k = 0; k < lines && (at = text.find("\r\n", at)) != std::string::npos; ++k) {
            text.replace(at, 2, end);
            at += end.size();
        }
        return text;
    };
    struct Row {
        const char* name;
        std::string text;
        const char* refusal;
    };
    const Row rows[] = {
        {"UTF-16 with its byte-order mark", utf16(true, true),
         "SYSTEMDATA: the file is UTF-16 (Unicode) text, and a project file is read as ANSI or "
         "UTF-8 text - save it as one of these (line 1)"},
        {"UTF-16, big-endian, without its mark", utf16(false, false),
         "SYSTEMDATA: the file is UTF-16 (Unicode) text, and a project file is read as ANSI or "
         "UTF-8 text - save it as one of these (line 1)"},
        {"every line end doubled", line_ends("\r\r\n", 1000),
         "SYSTEMDATA: line 2 is empty: every line of the file ends CR CR LF (a doubled line end), "
         "read as a line end and an empty line - save the file with CR LF line ends (line 2)"},
        {"the first line end doubled", line_ends("\r\r\n", 1),
         "SYSTEMDATA: line 2 is empty: line 1 ends CR CR LF (a doubled line end), read as a line "
         "end and an empty line - save the file with CR LF line ends (line 2)"},
        {"a load case of no vehicles",
         replaced(two_span, "LOADCASE_1\r\n1\r\nSingle axle,4000\r\n", "LOADCASE_1\r\n0\r\n"),
         "LOADCASE_DATA, load case 1 number of vehicles: 0 (valid: a whole number from 1 to 6) "
         "(line 72)"},
        {"a load case of seven vehicles",
         replaced(two_span, "LOADCASE_1\r\n1\r\nSingle axle,4000\r\n",
                  "LOADCASE_1\r\n7\r\n" + repeated("Single axle,4000\r\n", 7)),
         "LOADCASE_DATA, load case 1 number of vehicles: 7 (valid: a whole number from 1 to 6) "
         "(line 72)"},
        {"rings beyond the model, within 16 bits",
         replaced(two_span, "6000,1800,2,", "6000,1800,9,"),
         "SPANDATA span 2, number of rings: 9 (valid: a whole number from 1 to 7) (line 21)"},
        {"spans beyond the model",
         replaced(two_span, "BRIDGEDATA\r\n2\r\n", "BRIDGEDATA\r\n20\r\n"),
         "BRIDGEDATA, number of spans: 20 (valid: a whole number from 1 to 8) (line 10)"},
        {"load cases beyond 16 bits",
         replaced(two_span, "LOADCASE_DATA\r\n2\r\n", "LOADCASE_DATA\r\n40000\r\n"),
         "LOADCASE_DATA, number of load cases: 40000 (valid: a whole number from 0 to 20) "
         "(line 70)"},
    };
    ScratchFolder folder;
    expect_each_refused(folder, rows);
    // A doubled line end elsewhere is an empty line between sections, as ever.
    AnalysisSession original;
    read_text(original, folder, two_span);
    AnalysisSession s;
    // The doubled end after END_VEHICLES reads as a line end followed by an empty line, which is
    // allowed between sections, so the digest matches the original.
    read_text(s, folder, replaced(two_span, "END_VEHICLES\r\n", "END_VEHICLES\r\r\n"));
    EXPECT_EQ(reader_digest(s), reader_digest(original));
}

// when that flag was set; the flags of both are kept, in either order, as the editor shows
// them.
TEST(ReadProjectForAnalysis, AGlueBlockGivenTwiceHasTheFlagsOfBothRecords)
{
    // The fixture already holds the two records in `both`. The variants below must produce the
    // same digest: the records reversed, one record with all three flags, and three records whose
    // flags together are the same.
    const std::string two_span = file_text(kFixtures + "two_span.tvx");
    const std::string both = "2,1,20,1,0,0\r\n2,1,20,0,1,1\r\n";
    ScratchFolder folder;
    AnalysisSession s;
    read_text(s, folder, two_span);
    // Flags weigh 1, 4 and 10, so the records 1,0,0 and 0,1,1 on one joint give 1 + 4 + 10 = 15.
    EXPECT_EQ(s.block_model.glued_joint_flags(2, 1, 20), 15.0);
    const std::string digest = reader_digest(s);
    // The third variant gives 4, then 1 + 10, then nothing: 15 again. A record of all zeros adds
    // nothing and clears nothing.
    for (const std::string& records :
         {std::string("2,1,20,0,1,1\r\n2,1,20,1,0,0\r\n"), std::string("2,1,20,1,1,1\r\n"),
          std::string("2,1,20,0,1,0\r\n2,1,20,1,0,1\r\n2,1,20,0,0,0\r\n")}) {
        SCOPED_TRACE(records);
        AnalysisSession other;
        read_text(other, folder, replaced(two_span, both, records));
        EXPECT_EQ(reader_digest(other), digest);
    }
}

// The third MASONRY_STRENGTH field packs the iteration count and beta. From the rows, its whole
// part less one gives the iterations when the fraction is 0 (21 gives 20 and 1.0), and a whole
// part of 0 gives 10 iterations.
TEST(ReadProjectForAnalysis, PackedIterationValues)
{
    struct Row {
        const char* packed;
        double iterations;
        double beta;
    };
    const Row rows[] = {
        {"20.5", 20, 0.5}, {"21", 20, 1.0}, {".7", 10, 0.7}, {"1", 10, 1.0}, {"100.5", 100, 0.5}};
    ScratchFolder folder;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.packed);
        AnalysisSession s;
        read_text(s, folder,
                  template_with(std::string("MASONRY_STRENGTH\r\n10,1,") + row.packed +
                                ",2\r\nEND_MASONRY_STRENGTH\r\n"));
        EXPECT_EQ(s.crushing_iteration_settings.max_crushing_iterations, row.iterations);
        EXPECT_DOUBLE_EQ(s.crushing_iteration_settings.convergence_beta, row.beta);
        EXPECT_EQ(s.crushing_iteration_settings.iteration_method, 1.0);
        // With method 1 given explicitly, auto convergence stays off.
        EXPECT_EQ(s.crushing_iteration_settings.auto_convergence_on, 0);
        EXPECT_EQ(s.crushing_iteration_settings.convergence_tolerance_percent, 2.0);
    }
}

TEST(ReadProjectForAnalysis, OptionalSectionEdgeCases)
{
    // Vehicle A has two axles, 10 kN at 0 and 20 kN at 1000. Vehicle B has one axle of 5 kN at 0,
    // 200 mm wide.
    const std::string vehicles =
        "VEHICLES\r\n2\r\nA\r\n2\r\n0,300,10\r\n1000,300,20\r\nB\r\n1\r\n0,200,5\r\nEND_"
        "VEHICLES\r\n";
    struct Row {
        const char* name;
        std::string sections;
        std::function<void(AnalysisSession&)> before;
        std::function<void(const AnalysisSession&)> check;
    };
    // A no-op setup step, for rows that need nothing in the session before the read.
    const auto nothing = [](AnalysisSession&) {};
    const Row rows[] = {
        {"a keyword in lower case, blank-padded", "  backing \r\n800\r\nend_backing\t\r\n", nothing,
         [](const AnalysisSession& s) { EXPECT_EQ(s.material_properties.backing_depth, 800.0F); }},
        {"the arch-shape end marker in any case",
         "USER_DEFINED_ARCH_SHAPE\r\n 2 "
         "\r\n3\r\n0,0\r\n1,1\r\n2,0\r\nend_user_defined_arch_shape\r\n"
         "BACKING\r\n800\r\nEND_BACKING\r\n",
         nothing,
         [](const AnalysisSession& s) {
             EXPECT_EQ(s.user_shape_input.user_points(2, 3, 1), 2.0);
             EXPECT_EQ(s.material_properties.backing_depth, 800.0F);
         }},
        {"a change record of three n keeps its place for the next",
         "CHANGES_IN_ADV_CHARS\r\n1,1,4,n,n,n\r\nEND_CHANGES_IN_ADV_CHARS\r\n", nothing,
         [](const AnalysisSession& s) {
             const Table2<double>& ch = s.block_load_tables.adv_char_changes;
             EXPECT_EQ(ch(1, 1), 1.0);
             EXPECT_EQ(ch(1, 3), 4.0);
             EXPECT_EQ(ch(1, 4), 0.0);
         }},
        {"the same vehicle twice gets both sets of axles",
         vehicles +
             "LOADCASE_DATA\r\n1\r\nLOADCASE_1\r\n2\r\nA,100\r\nA,5000\r\nEND_LOADCASE_DATA\r\n",
         nothing,
         [](const AnalysisSession& s) {
             const LoadItemTable& li = s.load_item_table;
             // A twice gives 2 x 2 = 4 items. Positions add the vehicle's place to the axle's
             // offset: 100 + 0, 100 + 1000, 5000 + 0 and 5000 + 1000. Item 4 is A's second axle,
             // 20 kN.
             EXPECT_EQ(li.case_load_item_counts(1), 4.0);
             EXPECT_EQ(li.load_item_positions(1, 2), 1100.0);
             EXPECT_EQ(li.load_item_positions(1, 3), 5000.0);
             EXPECT_EQ(li.load_item_intensities(1, 4), 20.0);
         }},
        {"the library may follow the load cases",
         "LOADCASE_DATA\r\n1\r\nLOADCASE_1\r\n2\r\nB,100\r\nA,5000\r\nEND_LOADCASE_DATA\r\n" +
             vehicles,
         nothing,
         [](const AnalysisSession& s) {
             const LoadItemTable& li = s.load_item_table;
             // B contributes one item at 100, and A two at 5000 and 6000. This shows that axles
             // are resolved after the whole file is read, whichever section comes first.
             EXPECT_EQ(li.case_load_item_counts(1), 3.0);
             EXPECT_EQ(li.load_item_positions(1, 1), 100.0);
             EXPECT_EQ(li.load_item_positions(1, 3), 6000.0);
         }},
        {"current load case beyond the cases becomes 1",
         vehicles + "LOADCASE_DATA\r\n3\r\nLOADCASE_1\r\n1\r\nA,0\r\nLOADCASE_2\r\n1\r\nB,0\r\n"
                    "LOADCASE_3\r\n1\r\nB,0\r\nEND_LOADCASE_DATA\r\n",
         [](AnalysisSession& s) { s.current_load_case = 5.0; },
         [](const AnalysisSession& s) {
             EXPECT_EQ(s.current_load_case, 1.0);
             EXPECT_EQ(s.load_item_table.case_load_item_counts(3), 1.0);
             // The largest case is A's two axles; B's cases hold one.
             EXPECT_EQ(s.load_item_table.max_load_items, 2);
         }},
        {"gross displacement option",
         "GROSS_DISPLACEMENT_OPTIONS\r\n 1 \r\nEND_GROSS_DISPLACEMENT_OPTIONS\r\n", nothing,
         [](const AnalysisSession& s) {
             EXPECT_EQ(s.gross_displacement_state.gross_displacement_option, 1.0);
         }},
        {"a fill profile has no end marker",
         "USER_DEFINED_FILL_PROFILE\r\n 2 "
         "\r\n0,2000\r\n9000,2500\r\nBACKING\r\n300\r\nEND_BACKING\r\n",
         nothing,
         [](const AnalysisSession& s) {
             EXPECT_EQ(s.fill_profile.fill_profile_point_count, 2);
             EXPECT_EQ(s.fill_profile.fill_profile_points(2, 2), 2500.0);
             EXPECT_EQ(s.material_properties.backing_depth, 300.0F);
         }},
        {"packed per-span sections are passed over up to END",
         "BACKING\r\n300\r\nEND_BACKING\r\n"
         "USER_SPAN_DETAILS_1\r\n0 0\r\n0             0             -240          180           "
         ".9\r\nUSER_SPAN_DETAILS_2\r\n0 0\r\n",
         nothing,
         [](const AnalysisSession& s) { EXPECT_EQ(s.material_properties.backing_depth, 300.0F); }},
    };
    ScratchFolder folder;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // before runs on the fresh session, ahead of the reset and read inside read_text.
        AnalysisSession s;
        row.before(s);
        read_text(s, folder, template_with(row.sections));
        row.check(s);
    }
}

// Mended: the two profile switches and the test-load flag were only ever set, so they leaked
// into the next project (a leaked test load wipes every load-case row).
TEST(ReadProjectForAnalysis, ProfileAndTestLoadFlagsDoNotLeakIntoTheNextProject)
{
    // The first read switches on both profile flags and reads the test-load marker. The same
    // session is then given a plain template, which must clear all three.
    ScratchFolder folder;
    AnalysisSession s;
    read_text(s, folder,
              replaced(replaced(replaced(template_text(), "LOADDATA", "ABUT"), "SPANDATA_1",
                                "P999_0\r\n3000,1000,1500,4\r\nSPANDATA_1"),
                       "OPTIONAL PARAMETERS", "P999_1\r\n3000,1000,1500,5\r\nOPTIONAL PARAMETERS"));
    ASSERT_EQ(s.bridge_data.lhs_abutment_profile_on, 1.0);
    ASSERT_EQ(s.bridge_data.rhs_abutment_profile_on, 1.0);
    // ABUT reads as LOADDATA; a flag an earlier read left is cleared all the same.
    ASSERT_EQ(s.unit_test_load.unit_test_load_on, 0.0);
    // The test-load flag is set by hand, since the read itself leaves it at 0.
    s.unit_test_load.unit_test_load_on = 1.0;

    read_fixture(s, "template");
    EXPECT_EQ(s.bridge_data.lhs_abutment_profile_on, 0.0);
    EXPECT_EQ(s.bridge_data.rhs_abutment_profile_on, 0.0);
    EXPECT_EQ(s.unit_test_load.unit_test_load_on, 0.0);
}

// Mended: fields nine and ten were left to the section loop, so one reading "END" or a keyword
// ended or redirected the read.
TEST(ReadProjectForAnalysis, JobDetailsPassOverTheirLastFieldsUpToTheEndMarker)
{
    // A one-vehicle case at 700 is added after the job details, to prove the read carried on past
    // them.
    const std::string cases =
        "VEHICLES\r\n1\r\nA\r\n1\r\n0,300,10\r\nEND_VEHICLES\r\n"
        "LOADCASE_DATA\r\n1\r\nLOADCASE_1\r\n1\r\nA,700\r\nEND_LOADCASE_DATA\r\n";
    struct Row {
        const char* name;
        std::string details;
        const char* bridge_type;
    };
    const Row rows[] = {
        {"ninth field END", "a,b,c,d,e,f,g,h,END,j", "h"},
        {"tenth field a section keyword", "a,b,c,d,e,f,g,h,i,BACKING", "h"},
        {"more than ten fields", "a,b,c,d,e,f,g,h,i,j,k,END", "h"},
        {"a short record", "a,b,c", ""},
    };
    ScratchFolder folder;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AnalysisSession s;
        // The template's ten empty job-detail fields are replaced with each row's record.
        read_text(s, folder,
                  replaced(template_with(cases), ",,,,,,,,,\r\nEND_JOB_DETAILS",
                           row.details + "\r\nEND_JOB_DETAILS"));
        // The first field is padded to 20, as in the template.
        EXPECT_EQ(s.job_details.bridge_name, "a" + std::string(19, ' '));
        EXPECT_EQ(s.job_details.bridge_type, pad_text_field(row.bridge_type, 60));
        EXPECT_EQ(s.load_item_table.load_item_positions(1, 1), 700.0);  // read on after them
        // Backing stays 0, so a BACKING in the tenth field was not taken as a section.
        EXPECT_EQ(s.material_properties.backing_depth, 0.0F);
    }
}

// Mended: the comment was read by items, so a double quote swallowed the end markers and
// commas came back as line breaks.
TEST(ReadProjectForAnalysis, JobCommentsComeBackAsWrittenWithQuotesAndCommas)
{
    // The comment carries double quotes, commas and a CR LF in the middle of a line; every one
    // must come back unchanged.
    const std::string comment =
        "{\\rtf1 He said \"fine, but\r\nslow\\par }\r\nsee \"note\", p. 2\r\n";
    ScratchFolder folder;
    AnalysisSession s;
    read_text(
        s, folder,
        replaced(template_text(),
                 "JOB_COMMENTS\r\n{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang2057{\\fonttbl{\\f0"
                 "\\fswiss MS Sans Serif;}}\r\n\\viewkind4\\uc1\\pard\\f0\\fs20 \r\n\\par }\r\n"
                 "END_JOB_COMMENTS\r\n",
                 "JOB_COMMENTS\r\n" + comment +
                     "END_JOB_COMMENTS\r\nBACKING\r\n250\r\nEND_BACKING\r\n"));
    EXPECT_EQ(s.job_details.job_comments, comment);
    // The BACKING section after the comment is still read, so END_JOB_COMMENTS still ends the
    // comment.
    EXPECT_EQ(s.material_properties.backing_depth, 250.0F);  // the sections after it still read
}

// Each row sits exactly on a limit that bad_inputs exceeds by one.
TEST(ReadProjectForAnalysis, LimitsReachedButNotExceededRead)
{
    const std::string twenty_axles =
        "VEHICLES\r\n1\r\nV\r\n20\r\n" + repeated("0,300,10\r\n", 20) + "END_VEHICLES\r\n";
    // x runs 0, 250, ..., 4750, strictly increasing.
    std::string twenty_points;  // x increases from point to point
    for (int p = 0; p < 20; ++p) twenty_points += std::to_string(250 * p) + ",2000\r\n";
    struct Row {
        const char* name;
        std::string text;
    };
    const Row rows[] = {
        {"8 spans without a right abutment", spans_text(8, false)},
        {"a ring of 159 blocks",
         replaced(template_text(), "1,1,40,215,999,999", "1,1,159,215,999,999")},
        {"a ring of 139 blocks beside a support of 20",
         replaced(replaced(template_text(), "SPANDATA_1",
                           "PIERDATA_0\r\n3000,1000,1500,20\r\nSPANDATA_1"),
                  "1,1,40,215,999,999", "1,1,139,215,999,999")},
        {"120 axle loads in a load case",
         template_with(twenty_axles + "LOADCASE_DATA\r\n1\r\nLOADCASE_1\r\n6\r\n" +
                       repeated("V,0\r\n", 6) + "END_LOADCASE_DATA\r\n")},
        {"20 fill-profile points",
         template_with("USER_DEFINED_FILL_PROFILE\r\n 20 \r\n" + twenty_points)},
    };
    ScratchFolder folder;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AnalysisSession s;
        EXPECT_NO_THROW(read_text(s, folder, row.text));
    }
}

// A file the reader must refuse, named for its SCOPED_TRACE.
struct BadInput {
    const char* name;
    std::string stem;  // a fixture, or "" for text written to the scratch folder
    std::string text;
};

// The third field is used only when stem is empty, and is then written as project.tvx.
std::vector<BadInput> bad_inputs()
{
    const std::string span_line = "5000,1250,1,998,998,1,1,40,215,999,999";
    const std::string one_vehicle =
        "VEHICLES\r\n1\r\nV\r\n20\r\n" + repeated("0,300,10\r\n", 20) + "END_VEHICLES\r\n";
    return {
        {"truncated file", "truncated", ""},
        {"a letter where a number stands", "letter_in_number", ""},
        {"9 spans", "nine_spans", ""},
        {"8 rings", "eight_rings", ""},
        {"a missing END_OF_GLUE_BLOCK_DETAILS", "missing_glue_end", ""},
        {"no such project file", "no_such_project", ""},
        {"8 spans and a right abutment", "", spans_text(8, true)},
        {"0 spans", "", replaced(template_text(), "1,2000,1000,0,1000,0", "0,2000,1000,0,1000,0")},
        {"0 rings", "", replaced(template_text(), span_line, "5000,1250,0,998,998,1,1,999")},
        {"a ring of 160 blocks", "",
         replaced(template_text(), "1,1,40,215,999,999", "1,1,160,215,999,999")},
        {"a ring of 140 blocks beside a support of 20", "ring_beside_support_160_blocks", ""},
        {"a ring of 161 blocks: 162 joints", "",
         replaced(template_text(), "1,1,40,215,999,999", "1,1,161,215,999,999")},
        {"a ring and its support beyond 161 joints", "",
         replaced(replaced(template_text(), "SPANDATA_1",
                           "PIERDATA_0\r\n3000,1000,1500,10\r\nSPANDATA_1"),
                  "1,1,40,215,999,999", "1,1,151,215,999,999")},
        {"a bonded block beyond 160", "",
         replaced(template_text(), span_line,
                  "5000,1250,2,998,998,1,1,40,215,999,40,215,161,999,999")},
        {"a boundary joint beyond 161", "",
         replaced(template_text(), span_line, "5000,1250,1,998,998,1,1,40,215,999,162,999")},
        {"a 16-bit count out of range", "",
         replaced(template_text(), span_line, "5000,1250,40000,998,998,1,1,40,215,999,999")},
        {"automatic angles of a span without rise", "",
         replaced(template_text(), span_line, "5000,0,1,998,998,1,1,40,215,999,999")},
        {"121 legacy load items", "",
         replaced(template_text(), "1,1,1250,300,0.524,1", "121,1,1250,300,0.524,1")},
        {"a user-defined span without its per-span file", "",
         replaced(template_text(), span_line, "5000,1250,1,999,999,1,1,40,215,999,999")},
        {"21 vehicles", "",
         template_with("VEHICLES\r\n21\r\n" + repeated("V\r\n0\r\n", 21) + "END_VEHICLES\r\n")},
        {"21 axles", "",
         template_with("VEHICLES\r\n1\r\nV\r\n21\r\n" + repeated("0,300,10\r\n", 21) +
                       "END_VEHICLES\r\n")},
        {"121 axle loads in a load case", "",
         template_with(one_vehicle + "LOADCASE_DATA\r\n1\r\nLOADCASE_1\r\n7\r\n" +
                       repeated("V,0\r\n", 7) + "END_LOADCASE_DATA\r\n")},
        {"21 load cases", "",
         template_with("LOADCASE_DATA\r\n21\r\n" + repeated("LOADCASE_\r\n0\r\n", 21) +
                       "END_LOADCASE_DATA\r\n")},
        {"21 vehicles in a load case", "",
         template_with("LOADCASE_DATA\r\n1\r\nLOADCASE_1\r\n21\r\n" + repeated("V,0\r\n", 21) +
                       "END_LOADCASE_DATA\r\n")},
        {"21 fill-profile points", "",
         template_with("USER_DEFINED_FILL_PROFILE\r\n 21 \r\n" + repeated("0,2000\r\n", 21))},
        {"101 crushing iterations", "",
         template_with("MASONRY_STRENGTH\r\n10,1,101.5,1\r\nEND_MASONRY_STRENGTH\r\n")},
        {"1001 change records", "",
         template_with("CHANGES_IN_ADV_CHARS\r\n" + repeated("1,1,2,5,n,n\r\n", 1001) +
                       "END_CHANGES_IN_ADV_CHARS\r\n")},
        {"a glued joint on ring 8", "",
         template_with("GLUE_BLOCK_DETAILS\r\n1,8,5,1,0,0\r\nEND_OF_GLUE_BLOCK_DETAILS\r\n")},
        {"a user-defined shape of span 8", "",
         template_with("USER_DEFINED_ARCH_SHAPE\r\n 8 \r\n3\r\n0,0\r\n1,1\r\n2,0\r\n"
                       "END_USER_DEFINED_ARCH_SHAPE\r\n")},
        {"a missing END_JOB_COMMENTS", "", replaced(template_text(), "END_JOB_COMMENTS\r\n", "")},
        // Values outside what the editor's fields and validation allow.
        {"a negative ring thickness", "",
         replaced(template_text(), span_line, "5000,1250,1,998,998,1,1,40,-215,999,999")},
        {"a ring thickness of 0", "",
         replaced(template_text(), span_line, "5000,1250,1,998,998,1,1,40,0,999,999")},
        {"a bridge width of 0", "",
         replaced(template_text(), "1,2000,1000,0,1000,0", "1,2000,0,0,1000,0")},
        {"a negative bridge width", "",
         replaced(template_text(), "1,2000,1000,0,1000,0", "1,2000,-1000,0,1000,0")},
        {"a span of 0 with its angles given", "",
         replaced(template_text(), span_line, "0,1250,1,.6,.6,1,1,40,215,999,999")},
        {"a negative rise with its angles given", "",
         replaced(template_text(), span_line, "5000,-1250,1,.6,.6,1,1,40,215,999,999")},
        {"springing angles of pi", "",
         replaced(template_text(), span_line, "5000,1250,1,3.14159,3.14159,1,1,40,215,999,999")},
        {"a springing angle below the field's range", "",
         replaced(template_text(), span_line, "5000,1250,1,-1.6,998,1,1,40,215,999,999")},
        {"a negative support height", "",
         replaced(template_text(), "SPANDATA_1", "PIERDATA_0\r\n-3000,1000,1500,10\r\nSPANDATA_1")},
        {"a crushing strength of 0", "",
         template_with("MASONRY_STRENGTH\r\n0,1,10.5,1\r\nEND_MASONRY_STRENGTH\r\n")},
        {"a negative crushing strength", "",
         template_with("MASONRY_STRENGTH\r\n-5,1,10.5,1\r\nEND_MASONRY_STRENGTH\r\n")},
        {"an upward legacy axle", "",
         replaced(template_text(), "1,1,1250,300,0.524,1", "1,1,1250,300,0.524,-1")},
        {"a legacy axle on a span that does not exist", "",
         replaced(template_text(), "1,1,1250,300,0.524,1", "1,2,1250,300,0.524,1")},
        {"a vehicle axle of intensity 0", "",
         template_with("VEHICLES\r\n1\r\nV\r\n1\r\n0,300,0\r\nEND_VEHICLES\r\n"
                       "LOADCASE_DATA\r\n1\r\nLOADCASE_1\r\n1\r\nV,0\r\nEND_LOADCASE_DATA\r\n")},
    };
}

// For each bad file, the reporting call must return false, show exactly one message, leave the
// session as it was, close every file it opened, and leave the next good read unaffected.
TEST(ReadProjectForAnalysis, BadInputGivesTheMessageOnceAndLeavesTheSessionAsItWas)
{
    ScratchFolder folder;
    for (const BadInput& bad : bad_inputs()) {
        SCOPED_TRACE(bad.name);
        // expected reads the same two files, in the same order, that s will read successfully
        // around the failed read.
        AnalysisSession expected;
        read_fixture(expected, "two_span");
        read_fixture(expected, "template");

        AnalysisSession s;
        read_fixture(s, "two_span");
        // The digest and descriptor count taken before the failed read are the baseline for the
        // checks after it.
        const std::string before = reader_digest(s);
        const int descriptors = open_descriptor_count();

        // For a fixture only the stem changes. The folder still holds kFixtures from the
        // read_fixture above.
        if (bad.stem.empty()) {
            folder.write("project.tvx", bad.text);
            s.model_file_location.model_file_folder = folder.folder();
            s.model_file_location.model_file_stem = "project";
        } else {
            // No point_at here, so no reset runs before the reporting call; the session still
            // holds the two-span read.
            s.model_file_location.model_file_stem = bad.stem;
        }
        testing::FakeMessageHost messages;
        testing::FakeMainWindowHost main_window;
        HostServices hosts;
        hosts.messages = &messages;
        hosts.main_window = &main_window;
        // The reporting variant catches the refusal and returns false, so no exception reaches the
        // test.
        EXPECT_FALSE(read_project_for_analysis_reporting(s, hosts));
        // Exactly one message is shown, so a refusal is not reported twice.
        ASSERT_EQ(messages.shown.size(), 1U);
        // The first line as ever, then the line naming what was refused.
        const std::string& text = messages.shown[0].text;
        // rfind at position 0 matches only at the start, so this checks a prefix.
        EXPECT_EQ(text.rfind("Input file has invalid format\r\n", 0), 0u) << text;
        // The refusal's own text must follow the first line.
        EXPECT_GT(text.size(), std::string("Input file has invalid format\r\n").size());
        EXPECT_EQ(messages.shown[0].title, "TAVO Error!");
        EXPECT_EQ(messages.shown[0].icon, MessageIcon::exclamation);
        // The main window host sees exactly one visprops2 call on a failed read.
        EXPECT_EQ(main_window.visprops2_calls, 1);
        // The read is marked as interrupted, and nothing else changed.
        EXPECT_EQ(s.reading_project_file, 1.0);
        // Cleared before the digest comparison, which then proves nothing else in the session
        // changed.
        s.reading_project_file = 0.0;
        EXPECT_EQ(reader_digest(s), before);
        // The count must return to its earlier value, so the failed read left no file open.
        EXPECT_EQ(open_descriptor_count(), descriptors);

        // The next good read is unaffected: as if the failed read had never happened.
        read_fixture(s, "template");
        EXPECT_EQ(reader_digest(s), reader_digest(expected));
    }
}

// On success the reporting call returns true and shows nothing. point_at alone prepares the
// session, since the reporting call does the read.
TEST(ReadProjectForAnalysis, ReportingSeamShowsNothingOnSuccess)
{
    AnalysisSession s;
    point_at(s, kFixtures, "two_span");
    testing::FakeMessageHost messages;
    testing::FakeMainWindowHost main_window;
    HostServices hosts;
    hosts.messages = &messages;
    hosts.main_window = &main_window;
    EXPECT_TRUE(read_project_for_analysis_reporting(s, hosts));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(s.bridge_data.span_count, 2);
}

// A number item is a decimal with an optional sign, point and E or D exponent, or &H hex or &O
// octal, in either case, with surrounding blanks allowed. Anything with a unit, a stray character
// or an incomplete exponent is not a number, and the empty item counts as one.
TEST(ProjectReaderNumbers, OnlyWholeNumbersInFileNotationAreNumbers)
{
    struct Row {
        const char* text;
        bool number;
    };
    const Row rows[] = {
        {"", true},      {"5000", true},  {".6", true},     {"-.25", true}, {"+3", true},
        {"1E-05", true}, {"2.5d3", true}, {"5.", true},     {" 2 ", true},  {"&H1F", true},
        {"&o17", true},  {"4O", false},   {"abc", false},   {"1E", false},  {"1E+", false},
        {"-", false},    {".", false},    {"1.2.3", false}, {"&H", false},  {"&O8", false},
        {"12mm", false}, {"1#", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(is_number_item_text(row.text), row.number);
    }

    // Items are separated by blanks or commas. A quoted item is read for its contents.
    ItemReader in("1 2,x,\"3\",70000,1E39\r\n");
    EXPECT_EQ(read_number_strict(in), 1.0);
    EXPECT_EQ(read_number_strict(in), 2.0);
    // A failed strict read still consumes its item, so the next read finds the quoted 3.
    EXPECT_THROW(read_number_strict(in), TavoError);
    EXPECT_EQ(read_number_strict(in), 3.0);
    // 70000 is beyond a 16-bit integer, and 1E39 is beyond the single-precision maximum of about
    // 3.4E38.
    EXPECT_THROW(read_int16_strict(in), TavoError);
    EXPECT_THROW(read_single_strict(in), TavoError);
}

}  // namespace
}  // namespace tavo
