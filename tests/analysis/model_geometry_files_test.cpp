// The geometry files of the model build, read through the real reader and builder: per-span
// files of user-defined spans (written by the arch-shape fit), abutment profiles and the
// displaced geometry. Expected corners are the files' own lines, carried into the corner
// table's frame (x along the bridge, y above the span's left intrados springing).
#include "analysis/model_geometry_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/block_model_builder.h"
#include "analysis/project_reader.h"
#include "analysis/reset.h"
#include "platform/errors.h"
#include "platform/vb_math.h"
#include "project/user_span_geometry.h"
#include "tests/support/test_files.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

const std::string kGeometry = std::string(TAVO_FIXTURES_DIR) + "/geometry/";

using tavo::testing::file_text;

using tavo::testing::replaced;

// A folder of its own for the project and geometry files one test writes, removed afterwards.
class ScratchFolder {
public:
    ScratchFolder()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = fs::temp_directory_path() /
                ("tavo_geometry_" + std::to_string(::getpid()) + "_" + info->name());
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~ScratchFolder() { fs::remove_all(path_); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string folder() const { return path_.string() + "/"; }
    fs::path base() const { return path_ / "project"; }
    void write(const std::string& name, const std::string& text) const
    {
        std::ofstream(path_ / name, std::ios::binary | std::ios::trunc) << text;
    }
    void copy_fixture(const std::string& fixture, const std::string& name) const
    {
        write(name, file_text(kGeometry + fixture));
    }

private:
    fs::path path_;
};

// reset, read and build, as the central procedure runs them, on folder/project.tvx.
void read_and_build(AnalysisSession& s, const ScratchFolder& folder, bool displaced = false)
{
    s.model_file_location.model_file_folder = folder.folder();
    s.model_file_location.model_file_stem = "project";
    s.gross_displacement_state.displaced_geometry_written = displaced ? 1.0 : 0.0;
    reset_analysis_state(s);
    read_project_for_analysis(s);
    HostServices hosts;
    build_block_model(s, hosts);
}

ModelPoint table_corner(const AnalysisSession& s, long k, long r, long j, long c)
{
    return {s.block_model.block_corner_x(k, r, j, c), s.block_model.block_corner_y(k, r, j, c)};
}

void expect_point(ModelPoint actual, ModelPoint expected, double tolerance, const char* what)
{
    SCOPED_TRACE(what);
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// Shoelace area (mm2) of the quadrilateral a, b, c, d.
double polygon_area(ModelPoint a, ModelPoint b, ModelPoint c, ModelPoint d)
{
    const ModelPoint v[4] = {a, b, c, d};
    double twice = 0.0;
    for (int i = 0; i < 4; ++i) twice += v[i].x * v[(i + 1) % 4].y - v[(i + 1) % 4].x * v[i].y;
    return std::fabs(twice) / 2.0;
}

// Bridge width 1000 mm, masonry 20 kN/m3 in every project here.
constexpr double kWeightPerArea = 1000.0 * 20.0 * 1E-9;  // kN per mm2 of block

// The joint lines of a geometry file (after `skip` leading numbers), as the test reads them.
std::vector<JointLine> file_lines(const std::string& path, int skip)
{
    std::string text = file_text(path);
    for (char& c : text)
        if (c == ',') c = ' ';
    std::istringstream in(text);
    double ignored;
    for (int i = 0; i < skip; ++i) in >> ignored;
    std::vector<JointLine> lines;
    JointLine line;
    while (in >> line.inner.x >> line.inner.y >> line.outer.x >> line.outer.y >> line.angle) {
        lines.push_back(line);
    }
    return lines;
}

// ---------------------------------------------------------------------------------------------
// User-defined spans. Span 2 of this bridge is the template's circle (5000 across, 1250 rise,
// radius 3125) with two rings of 215 mm in 40 blocks each, once segmental and once given by
// points on that circle; span 1 and the pier between them are the same in both.

std::string two_span_project(const std::string& span_2_angles)
{
    return "SYSTEMDATA\r\n0,0,0\r\nMATERIALS\r\n20,20,18,20,.6,.5,.6,0\r\nLOADDATA\r\n"
           "1,1,1250,300,.524,1\r\nBRIDGEDATA\r\n2,2000,1000,0,1000,0\r\n"
           "SPANDATA_1\r\n5000,1250,1,998,998,1,1,40,215,999\r\n999\r\n"
           "PIERDATA_1\r\n2000,1000,1500,4\r\n"
           "SPANDATA_2\r\n5000,1250,2," +
           span_2_angles + ",1,1,40,215,999\r\n40,215,999\r\n999\r\nOPTIONAL PARAMETERS\r\nEND\r\n";
}

// Writes base.tv<span> for the template circle, in the user's frame (springings (0, 0) and
// (5000, 0), centre (2500, -1875)).
void write_circle_span(const fs::path& base, std::int16_t span, std::int16_t rings)
{
    Table3<double> points{{0, 7}, {0, 20}, {0, 2}};
    const double angles[] = {kPi - std::atan(0.75), 2.2, kPi / 2.0, 1.0, std::atan(0.75)};
    for (long p = 1; p <= 5; ++p) {
        points(span, p, 1) = 2500.0 + 3125.0 * std::cos(angles[p - 1]);
        points(span, p, 2) = -1875.0 + 3125.0 * std::sin(angles[p - 1]);
    }
    Table1<double> thicknesses{{0, 7}};
    Table1<std::int16_t> blocks{{0, 7}};
    for (long r = 1; r <= rings; ++r) {
        thicknesses(r) = 215.0;
        blocks(r) = 40;
    }
    std::int16_t status = 0;
    write_user_span_geometry(base, nullptr, status, span, 5, points, rings, thicknesses, blocks);
    ASSERT_EQ(status, 0);
}

TEST(UserSpanGeometry, ReadBackItMatchesTheSegmentalSpanOfTheSameCircle)
{
    ScratchFolder segmental_folder;
    segmental_folder.write("project.tvx", two_span_project("998,998"));
    AnalysisSession segmental;
    read_and_build(segmental, segmental_folder);

    ScratchFolder user_folder;
    user_folder.write("project.tvx", two_span_project("999,999"));
    write_circle_span(user_folder.base(), 2, 2);
    AnalysisSession user;
    read_and_build(user, user_folder);
    ASSERT_EQ(user.springing_angles.span_has_user_shape(2), 1.0);
    EXPECT_NEAR(user.bridge_data.span_lengths(2), 5000.0, 1e-6);

    // Span 1's end block reaches span 2's outermost extrados springing, the pier's top block
    // too, and every voussoir of both rings is the segmental one.
    const struct {
        long span, ring, last_block;
    } rings[] = {{1, 1, 41}, {2, 1, 44}, {2, 2, 44}};
    for (const auto& ring : rings) {
        for (long j = 1; j <= ring.last_block; ++j) {
            SCOPED_TRACE(::testing::Message()
                         << "span " << ring.span << " ring " << ring.ring << " block " << j);
            const double expected =
                segmental.block_load_tables.block_weights(ring.span, ring.ring, j);
            EXPECT_NEAR(user.block_load_tables.block_weights(ring.span, ring.ring, j), expected,
                        1e-3 * std::fabs(expected));
            for (long c = 1; c <= 4; ++c) {
                expect_point(table_corner(user, ring.span, ring.ring, j, c),
                             table_corner(segmental, ring.span, ring.ring, j, c), 1e-4, "corner");
            }
            EXPECT_NEAR(user.joint_geometry.joint_angle(ring.span, ring.ring, j + 1),
                        segmental.joint_geometry.joint_angle(ring.span, ring.ring, j + 1), 1e-8);
        }
    }
    // Ring 2 springs from its own first line, which is ring 1's outer end.
    const SpringingCorners& c = user.springing_corners;
    EXPECT_NEAR(c.springing_inner_left_x(2, 2), c.springing_outer_left_x(2, 1), 1e-5);
    EXPECT_NEAR(c.springing_inner_left_y(2, 2), c.springing_outer_left_y(2, 1), 1e-5);
}

TEST(UserSpanGeometry, WithTheLeftProfileEachRingReadsItsOwnLines)
{
    ScratchFolder folder;
    folder.write("project.tvx",
                 "SYSTEMDATA\r\n0,0,0\r\nMATERIALS\r\n20,20,18,20,.6,.5,.6,0\r\nLOADDATA\r\n"
                 "1,1,1250,300,.524,1\r\nBRIDGEDATA\r\n1,2000,1000,0,1000,0\r\n"
                 "P999DATA_0\r\n1000,1000,1500,3\r\n"
                 "SPANDATA_1\r\n5000,1250,2,999,999,1,1,40,215,999\r\n40,215,999\r\n999\r\n"
                 "OPTIONAL PARAMETERS\r\nEND\r\n");
    // The abutment below the user's frame, whose left springing is (0, 0).
    folder.write("project.adl", file_text(kGeometry + "profile.adl"));
    write_circle_span(folder.base(), 1, 2);
    AnalysisSession s;
    read_and_build(s, folder);

    // Header, then 41 lines per ring.
    const std::vector<JointLine> lines = file_lines(folder.base().string() + ".tv1", 2);
    ASSERT_EQ(lines.size(), 82u);
    for (long r = 1; r <= 2; ++r) {
        SCOPED_TRACE(::testing::Message() << "ring " << r);
        const JointLine& first = lines[static_cast<std::size_t>((r - 1) * 41)];
        const JointLine& last = lines[static_cast<std::size_t>((r - 1) * 41 + 40)];
        expect_point(table_corner(s, 1, r, 4, 1), first.inner, 1e-9, "left springing, inner");
        expect_point(table_corner(s, 1, r, 4, 2), first.outer, 1e-9, "left springing, outer");
        expect_point(table_corner(s, 1, r, 43, 4), last.inner, 1e-9, "right springing, inner");
        expect_point(table_corner(s, 1, r, 43, 3), last.outer, 1e-9, "right springing, outer");
        EXPECT_EQ(s.joint_geometry.joint_angle(1, r, 4), first.angle);
        EXPECT_EQ(s.joint_geometry.joint_angle(1, r, 44), last.angle);
    }
}

// ---------------------------------------------------------------------------------------------
// Abutment profiles: one span of two rings (radius 3125, centre 1875 below the springings) with
// a left abutment of 3 blocks and a right one of 2, from ".adl" and ".adr" or computed.

// The profile's lines in the corner table: heights above the left springing (1875).
ModelPoint below_springing(ModelPoint p)
{
    return {p.x, p.y - 1875.0};
}

TEST(AbutmentProfiles, EachSideFromItsProfileOrComputed)
{
    const std::string both = file_text(kGeometry + "profile.tvx");
    const std::string plain =
        replaced(replaced(both, "P999DATA_0", "PIERDATA_0"), "P999DATA_1", "PIERDATA_1");
    ScratchFolder plain_folder;
    plain_folder.write("project.tvx", plain);
    AnalysisSession computed;
    read_and_build(computed, plain_folder);

    const std::vector<JointLine> adl = file_lines(kGeometry + "profile.adl", 0);
    const std::vector<JointLine> adr = file_lines(kGeometry + "profile.adr", 0);
    ASSERT_EQ(adl.size(), 4u);
    ASSERT_EQ(adr.size(), 3u);
    const struct {
        const char* name;
        bool left, right;
    } rows[] = {{"both", true, true}, {"left only", true, false}, {"right only", false, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ScratchFolder folder;
        std::string text = both;
        if (!row.left) text = replaced(text, "P999DATA_0", "PIERDATA_0");
        if (!row.right) text = replaced(text, "P999DATA_1", "PIERDATA_1");
        folder.write("project.tvx", text);
        // Only the profiles in use are there.
        if (row.left) folder.copy_fixture("profile.adl", "project.adl");
        if (row.right) folder.copy_fixture("profile.adr", "project.adr");
        AnalysisSession s;
        read_and_build(s, folder);

        // The voussoirs never come from a profile.
        for (long j = 4; j <= 23; ++j) {
            EXPECT_EQ(table_corner(s, 1, 2, j, 3), table_corner(computed, 1, 2, j, 3));
        }
        // Left abutment, in each ring the profile from its start.
        for (long r = 1; r <= 2; ++r) {
            SCOPED_TRACE(::testing::Message() << "ring " << r);
            for (long j = 1; j <= 3; ++j) {
                SCOPED_TRACE(::testing::Message() << "left block " << j);
                const std::size_t line = static_cast<std::size_t>(j - 1);
                const ModelPoint expected[4] = {
                    row.left ? below_springing(adl[line].inner)
                             : table_corner(computed, 1, r, j, 1),
                    row.left ? below_springing(adl[line].outer)
                             : table_corner(computed, 1, r, j, 2),
                    row.left ? below_springing(adl[line + 1].outer)
                             : table_corner(computed, 1, r, j, 3),
                    row.left ? below_springing(adl[line + 1].inner)
                             : table_corner(computed, 1, r, j, 4),
                };
                // The top block's upper joint gives way to the ring's springing joint.
                const long corners = j == 3 ? 2 : 4;
                for (long c = 1; c <= corners; ++c) {
                    expect_point(table_corner(s, 1, r, j, c), expected[c - 1], 1e-9, "corner");
                }
                EXPECT_NEAR(s.joint_geometry.joint_angle(1, r, j), kPi / 2, 1e-13);
            }
            // The springing joint keeps its own direction, not the profile line's.
            EXPECT_NEAR(s.joint_geometry.joint_angle(1, r, 4), kPi / 2 - std::atan(0.75), 1e-14);
        }
        if (row.left) {
            EXPECT_NEAR(s.block_load_tables.block_weights(1, 1, 3),
                        polygon_area(adl[2].inner, adl[2].outer, adl[3].outer, adl[3].inner) *
                            kWeightPerArea,
                        1e-12);
        }

        // The span end block over the right abutment: its first joint the profile's top line,
        // its second the line below (the support top at the springing), both from the span
        // outwards.
        for (long r = 1; r <= 2; ++r) {
            SCOPED_TRACE(::testing::Message() << "span end block, ring " << r);
            if (row.right) {
                expect_point(table_corner(s, 1, r, 24, 3), below_springing(adr[1].inner), 1e-9,
                             "E2");
                expect_point(table_corner(s, 1, r, 24, 4), below_springing(adr[1].outer), 1e-9,
                             "I2");
                EXPECT_NEAR(s.joint_geometry.joint_angle(1, r, 25), adr[2].angle - kPi, 1e-15);
            } else {
                for (long c = 3; c <= 4; ++c) {
                    EXPECT_EQ(table_corner(s, 1, r, 24, c), table_corner(computed, 1, r, 24, c));
                }
            }
        }
        if (row.right) {
            EXPECT_NEAR(s.block_load_tables.block_weights(1, 1, 24),
                        polygon_area(adr[2].outer, adr[2].inner, adr[1].inner, adr[1].outer) *
                            kWeightPerArea,
                        1e-12);
        }
        // The right abutment pass, in span 1's frame.
        for (long j = 1; j <= 2; ++j) {
            SCOPED_TRACE(::testing::Message() << "right block " << j);
            const std::size_t line = static_cast<std::size_t>(j - 1);
            const ModelPoint expected[4] = {
                row.right ? below_springing(adr[line].inner) : table_corner(computed, 2, 1, j, 1),
                row.right ? below_springing(adr[line].outer) : table_corner(computed, 2, 1, j, 2),
                row.right ? below_springing(adr[line + 1].outer)
                          : table_corner(computed, 2, 1, j, 3),
                row.right ? below_springing(adr[line + 1].inner)
                          : table_corner(computed, 2, 1, j, 4),
            };
            for (long c = 1; c <= 4; ++c) {
                expect_point(table_corner(s, 2, 1, j, c), expected[c - 1], 1e-9, "corner");
            }
        }
    }
}

TEST(AbutmentProfiles, ASupportOfOneBlockReadsItsBaseAndTop)
{
    ScratchFolder folder;
    const std::string text =
        replaced(file_text(kGeometry + "profile.tvx"), "P999DATA_0\r\n1000,1000,1500,3",
                 "P999DATA_0\r\n1000,1000,1500,1");
    folder.write("project.tvx", text);
    folder.copy_fixture("profile.adl", "project.adl");
    folder.copy_fixture("profile.adr", "project.adr");
    AnalysisSession s;
    read_and_build(s, folder);
    const std::vector<JointLine> adl = file_lines(kGeometry + "profile.adl", 0);
    // Block 1 is the top block: from line 1 (its base) to line 2, and so in each ring.
    for (long r = 1; r <= 2; ++r) {
        expect_point(table_corner(s, 1, r, 1, 1), below_springing(adl[0].inner), 1e-9, "I1");
        expect_point(table_corner(s, 1, r, 1, 2), below_springing(adl[0].outer), 1e-9, "E1");
    }
    EXPECT_NEAR(
        s.block_load_tables.block_weights(1, 1, 1),
        polygon_area(adl[0].inner, adl[0].outer, adl[1].outer, adl[1].inner) * kWeightPerArea,
        1e-12);
}

// ---------------------------------------------------------------------------------------------
// Displaced geometry of two spans: span 1 (lines 1-6: a left abutment of one block, a ring of
// 4), the pier (lines 7-9, in span 2's frame), span 2 (lines 10-12), the right abutment (lines
// 13-15, in span 2's frame like its pass). Span 2's frame starts 4000 + 1000 along.

TEST(DisplacedGeometry, TwoSpansRebuiltLineByLine)
{
    ScratchFolder folder;
    folder.copy_fixture("displaced.tvx", "project.tvx");
    folder.copy_fixture("displaced.tv0", "project.tv0");
    AnalysisSession s;
    read_and_build(s, folder, true);
    const std::vector<JointLine> tv0 = file_lines(kGeometry + "displaced.tv0", 2);
    ASSERT_EQ(tv0.size(), 15u);
    auto line = [&](int n) { return tv0[static_cast<std::size_t>(n - 1)]; };
    auto along = [](ModelPoint p, double dx) { return ModelPoint{p.x + dx, p.y}; };

    EXPECT_EQ(s.bridge_data.span_lengths(1), 4000.0);
    EXPECT_EQ(s.bridge_data.span_lengths(2), 3000.0);
    EXPECT_EQ(s.springing_angles.lhs_springing_angles(2), line(2).angle);

    // Blocks whose joints are two lines of the file: first joint line a, second line b.
    const struct {
        long span, block;
        int a, b;
        double dx;
    } blocks[] = {
        {1, 1, 1, 2, 0},      {1, 2, 2, 3, 0},      {1, 5, 5, 6, 0},
        {2, 1, 7, 8, 5000},   {2, 2, 8, 9, 5000},   {2, 3, 9, 10, 5000},
        {2, 5, 11, 12, 5000}, {3, 1, 13, 14, 5000}, {3, 2, 14, 15, 5000},
    };
    for (const auto& b : blocks) {
        SCOPED_TRACE(::testing::Message() << "span " << b.span << " block " << b.block);
        expect_point(table_corner(s, b.span, 1, b.block, 1), along(line(b.a).inner, b.dx), 1e-9,
                     "I1");
        expect_point(table_corner(s, b.span, 1, b.block, 2), along(line(b.a).outer, b.dx), 1e-9,
                     "E1");
        expect_point(table_corner(s, b.span, 1, b.block, 3), along(line(b.b).outer, b.dx), 1e-9,
                     "E2");
        expect_point(table_corner(s, b.span, 1, b.block, 4), along(line(b.b).inner, b.dx), 1e-9,
                     "I2");
        EXPECT_EQ(s.joint_geometry.joint_angle(b.span, 1, b.block + 1), line(b.b).angle);
    }
    // The abutment of one block weighs what its two lines enclose.
    EXPECT_NEAR(
        s.block_load_tables.block_weights(1, 1, 1),
        polygon_area(line(1).inner, line(1).outer, line(2).outer, line(2).inner) * kWeightPerArea,
        1e-12);

    // Span end blocks: the next support's top at the springing (pier line 8 carried 5000 along
    // into span 1's frame; the right abutment's line 14 as it stands), ends swapped, pointing
    // away from the span.
    const struct {
        long span;
        ModelPoint e2, i2;
    } ends[] = {
        {1, along(line(8).inner, 5000), along(line(8).outer, 5000)},
        {2, line(14).inner, line(14).outer},
    };
    for (const auto& e : ends) {
        SCOPED_TRACE(::testing::Message() << "end block of span " << e.span);
        const long j = e.span == 1 ? 6 : 6;
        const double dx = e.span == 1 ? 0.0 : 5000.0;
        expect_point(table_corner(s, e.span, 1, j, 3), along(e.e2, dx), 1e-9, "E2");
        expect_point(table_corner(s, e.span, 1, j, 4), along(e.i2, dx), 1e-9, "I2");
        EXPECT_NEAR(s.joint_geometry.joint_angle(e.span, 1, j + 1), -kPi / 2, 1e-14);
    }
}

// ---------------------------------------------------------------------------------------------

TEST(GeometryFiles, AFileMissingShortOrNotNumericEndsTheBuild)
{
    const std::string profile = file_text(kGeometry + "profile.tvx");
    const std::string adl = file_text(kGeometry + "profile.adl");
    const std::string adr = file_text(kGeometry + "profile.adr");
    const std::string tv0 = file_text(kGeometry + "displaced.tv0");
    const struct {
        const char* name;
        std::string project;
        std::vector<std::pair<std::string, std::string>> files;
        bool displaced;
    } rows[] = {
        {"no .adl", profile, {{"project.adr", adr}}, false},
        {"no .adr", profile, {{"project.adl", adl}}, false},
        // Three lines for a support of three blocks.
        {"short .adl",
         profile,
         {{"project.adl", adl.substr(0, adl.rfind("-344"))}, {"project.adr", adr}},
         false},
        {"letter in .adr",
         profile,
         {{"project.adl", adl}, {"project.adr", replaced(adr, "5344", "53x4")}},
         false},
        {"short .tv0",
         file_text(kGeometry + "displaced.tvx"),
         {{"project.tv0", tv0.substr(0, tv0.rfind("4500 200"))}},
         true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ScratchFolder folder;
        folder.write("project.tvx", row.project);
        for (const auto& [name, text] : row.files) folder.write(name, text);
        AnalysisSession s;
        try {
            read_and_build(s, folder, row.displaced);
            ADD_FAILURE() << "built";
        } catch (const TavoError& e) {
            EXPECT_EQ(e.kind(), ErrorKind::file) << e.what();
        }
    }
}

TEST(GeometryFiles, NumbersSeparatedByAnyRunOfBlanksCommasAndLineEnds)
{
    ItemReader in("1,, 2 ,\r\n\r\n  -3.5E+2\t4,\r\n.5\r\n");
    const JointLine line = read_joint_line(in);
    EXPECT_EQ(line.inner, (ModelPoint{1, 2}));
    EXPECT_EQ(line.outer, (ModelPoint{-350, 4}));
    EXPECT_NEAR(line.angle, std::atan2(351.0, 2.0), 1e-12);
    EXPECT_THROW(read_geometry_number(in), TavoError);
}

// The angle column only repeats the joint's direction; the table roads read the angle and the
// engine the points, so a point moved by hand without its angle gave the roads two joints (a
// user span's joint 3 raised 80 mm: 2.0875 on the table roads against the engine's 2.0538).
TEST(GeometryFiles, AJointTakesItsDirectionFromItsPointsOnTheBranchOfItsAngle)
{
    constexpr double two_pi = 2.0 * 3.14159265358979;
    struct Row {
        const char* name;
        const char* text;
        double angle;
    };
    const double moved = std::atan2(1102.45751406263 - 968.293435412644, 1188.41312917471 - 1000);
    const std::vector<Row> rows = {
        {"as written",
         "1102.45751406263 920.084971874737 968.293435412644 1188.41312917471 "
         ".463647609000808",
         .463647609000808},
        {"inner point raised by hand",
         "1102.45751406263 1000 968.293435412644 1188.41312917471 "
         ".463647609000808",
         moved},
        {"on the next branch", "0 0 -240 180 7.210480525181200", .927295218001614 + two_pi},
        {"ends together", "5 5 5 5 .25", .25},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ItemReader in(row.text);
        EXPECT_NEAR(read_joint_line(in).angle, row.angle, 1e-12);
    }
}

}  // namespace
}  // namespace tavo
