// Ring interface matches built through the real reader and builder. Every match is checked
// against the block corner table, not the joint chain the code walks: the matched block's
// reference point (the middle of its first joint) plus the stored offset must give the joint end,
// and that end must lie between the matched block's two radial joints.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "analysis/block_model_builder.h"
#include "analysis/match_ring_interfaces.h"
#include "analysis/project_reader.h"
#include "analysis/reset.h"
#include "tests/support/test_files.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

const std::string kFixtures = std::string(TAVO_FIXTURES_DIR) + "/";

using tavo::testing::file_text;

using tavo::testing::replaced;

// reset, read, build and match, as the central procedure runs them.
void build_and_match(AnalysisSession& s, const std::string& folder, const std::string& stem)
{
    s.model_file_location.model_file_folder = folder;
    s.model_file_location.model_file_stem = stem;
    reset_analysis_state(s);
    read_project_for_analysis(s);
    HostServices hosts;
    build_block_model(s, hosts);
    match_ring_interfaces(s);
}

void build_text(AnalysisSession& s, const std::string& text)
{
    const fs::path folder = fs::temp_directory_path() /
                            ("tavo_rings_" + std::to_string(::getpid()) + "_" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder);
    std::ofstream(folder / "project.tvx", std::ios::binary) << text;
    build_and_match(s, folder.string() + "/", "project");
    fs::remove_all(folder);
}

ModelPoint table_corner(const AnalysisSession& s, long k, long r, long j, long c)
{
    return {s.block_model.block_corner_x(k, r, j, c), s.block_model.block_corner_y(k, r, j, c)};
}

long first_joint(const AnalysisSession& s, long k)
{
    return s.block_model.span_joint_offset(k) + 1;
}
long last_joint(const AnalysisSession& s, long k, long r)
{
    return s.block_model.span_joint_offset(k) + s.block_model.ring_block_count(k, r) + 1;
}

// Intrados (corner 1) or extrados (corner 2) end of joint j of ring r, from the corner table;
// the last joint is the last block's second joint (corners 4 and 3).
ModelPoint joint_end(const AnalysisSession& s, long k, long r, long j, bool extrados)
{
    if (j == last_joint(s, k, r)) return table_corner(s, k, r, j - 1, extrados ? 3 : 4);
    return table_corner(s, k, r, j, extrados ? 2 : 1);
}

// Signed distance (mm) of p from the line of joint j of ring r, positive on the side of the
// blocks after it.
double beyond_joint(const AnalysisSession& s, long k, long r, long j, ModelPoint p)
{
    const ModelPoint i = joint_end(s, k, r, j, false);
    const ModelPoint e = joint_end(s, k, r, j, true);
    const double cross = (e.x - i.x) * (p.y - i.y) - (e.y - i.y) * (p.x - i.x);
    return -cross / std::hypot(e.x - i.x, e.y - i.y);
}

// Joint ends on an interface lie on the matched block's joints within the matching's direction
// tolerance, 1E-5 rad, times radii of a few metres.
constexpr double kOnJointLine = 0.05;     // mm
constexpr double kReconstruction = 1e-6;  // mm, chains of a few dozen polar steps

// Both sets of ring pair (r - 1, r) of span k against the corner table; also the block numbers
// never fall and the first and last joints take the first and last blocks.
void expect_matches_on_their_blocks(const AnalysisSession& s, long k, long r)
{
    const RingInterfaceMatch& m = s.ring_interface_match;
    const long f = first_joint(s, k);
    struct Set {
        const char* name;
        long joint_ring;  // ring whose joint ends are placed
        long block_ring;  // ring whose blocks take them
        bool extrados;    // which end of the joint lies on the interface
        const Table3<double>& index;
        const Table3<double>& radius;
        const Table3<double>& angle;
    };
    const Set sets[] = {
        {"first set", r, r - 1, false, m.ring_match_first_index, m.ring_match_first_radius,
         m.ring_match_first_angle},
        {"second set", r - 1, r, true, m.ring_match_second_index, m.ring_match_second_radius,
         m.ring_match_second_angle},
    };
    for (const Set& set : sets) {
        SCOPED_TRACE(set.name);
        const long last = last_joint(s, k, set.joint_ring);
        const long last_block = last_joint(s, k, set.block_ring) - 1;
        double previous = f;
        for (long j = f; j <= last; ++j) {
            SCOPED_TRACE(::testing::Message() << "span " << k << " ring " << r << " joint " << j);
            const double index = set.index(k, r, j);
            ASSERT_EQ(index, std::round(index));
            const long b = static_cast<long>(index);
            ASSERT_GE(b, f);
            ASSERT_LE(b, last_block);
            EXPECT_GE(index, previous);
            previous = index;
            if (j == f) {
                EXPECT_EQ(b, f);
            }
            if (j == last) {
                EXPECT_EQ(b, last_block);
            }

            const ModelPoint end = joint_end(s, k, set.joint_ring, j, set.extrados);
            const ModelPoint a = table_corner(s, k, set.block_ring, b, 1);
            const ModelPoint c = table_corner(s, k, set.block_ring, b, 2);
            const ModelPoint reference{(a.x + c.x) / 2.0, (a.y + c.y) / 2.0};
            const double rho = set.radius(k, r, j);
            const double phi = set.angle(k, r, j);
            EXPECT_NEAR(reference.x + rho * std::cos(phi), end.x, kReconstruction);
            EXPECT_NEAR(reference.y + rho * std::sin(phi), end.y, kReconstruction);
            EXPECT_GE(beyond_joint(s, k, set.block_ring, b, end), -kOnJointLine);
            EXPECT_LE(beyond_joint(s, k, set.block_ring, b + 1, end), kOnJointLine);
        }
    }
}

void expect_no_entries(const AnalysisSession& s, long k, long r)
{
    const RingInterfaceMatch& m = s.ring_interface_match;
    for (long j = 0; j <= last_joint(s, k, 1) + 4; ++j) {
        for (const Table3<double>* t : {&m.ring_match_first_index, &m.ring_match_first_radius,
                                        &m.ring_match_first_angle, &m.ring_match_second_index,
                                        &m.ring_match_second_radius, &m.ring_match_second_angle}) {
            EXPECT_EQ((*t)(k, r, j), 0.0) << "span " << k << " ring " << r << " joint " << j;
        }
    }
}

TEST(RingInterfaces, TwoRingSpanMatchesEveryJointEndOnTheBlockItTouches)
{
    // two_span: span 1 one ring; span 2 rings of 40 and 36 blocks over a pier of 12.
    AnalysisSession s;
    build_and_match(s, kFixtures, "two_span");
    expect_matches_on_their_blocks(s, 2, 2);
    // The outer ring has fewer blocks: some inner joints share an outer block.
    const RingInterfaceMatch& m = s.ring_interface_match;
    int shared = 0;
    for (long i = 14; i <= 53; ++i) {
        shared += m.ring_match_second_index(2, 2, i) == m.ring_match_second_index(2, 2, i - 1);
    }
    EXPECT_GT(shared, 0);
    expect_no_entries(s, 1, 1);
    expect_no_entries(s, 2, 1);
}

TEST(RingInterfaces, BlockCountsAndRingStacks)
{
    const std::string three = file_text(kFixtures + "rings/three_rings.tvx");
    const std::string two_equal = replaced(replaced(three, "6000,1500,3,", "6000,1500,2,"),
                                           "20,150,999\r\n7,150,999\r\n", "12,150,999\r\n");
    struct Row {
        const char* name;
        std::string text;
        long rings;
        std::function<void(const AnalysisSession&)> check;
    };
    const Row rows[] = {
        {"three rings of 12, 20 and 7 blocks", three, 3,
         [](const AnalysisSession& s) {
             // Ring 3 (7 blocks) on ring 2 (20): the second set filed under ring 3 takes ring 2's
             // 21 joints onto ring 3's blocks 4 .. 10.
             EXPECT_EQ(s.ring_interface_match.ring_match_second_index(1, 3, 24), 10.0);
             EXPECT_EQ(s.ring_interface_match.ring_match_first_index(1, 3, 11), 23.0);
         }},
        {"equal block counts: joint b on block b - 1", two_equal, 2,
         [](const AnalysisSession& s) {
             const RingInterfaceMatch& m = s.ring_interface_match;
             for (long b = 4; b <= 16; ++b) {
                 const double expected = b == 4 ? 4.0 : b - 1.0;
                 EXPECT_EQ(m.ring_match_first_index(1, 2, b), expected) << "joint " << b;
                 EXPECT_EQ(m.ring_match_second_index(1, 2, b), expected) << "joint " << b;
             }
         }},
        {"an inner ring of one block", replaced(two_equal, "12,200,999", "1,200,999"), 2,
         [](const AnalysisSession& s) {
             const RingInterfaceMatch& m = s.ring_interface_match;
             for (long j = 4; j <= 16; ++j) EXPECT_EQ(m.ring_match_first_index(1, 2, j), 4.0);
             EXPECT_EQ(m.ring_match_second_index(1, 2, 4), 4.0);
             EXPECT_EQ(m.ring_match_second_index(1, 2, 5), 15.0);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AnalysisSession s;
        build_text(s, row.text);
        ASSERT_EQ(s.block_model.span_ring_count(1), row.rings);
        for (long r = 2; r <= row.rings; ++r) expect_matches_on_their_blocks(s, 1, r);
        expect_no_entries(s, 1, 1);
        row.check(s);
    }
}

TEST(RingInterfaces, RebuildsKeepTheFirstMatchUnlessGrossDisplacementIsOn)
{
    AnalysisSession s;
    build_and_match(s, kFixtures, "two_span");
    const double first = s.ring_interface_match.ring_match_first_radius(2, 2, 30);
    ASSERT_GT(first, 0.0);

    // A finite-strength rebuild: the record of the first build serves every iteration.
    s.ring_interface_match.ring_match_first_radius(2, 2, 30) = 999.0;
    s.crushing_iteration_settings.analysis_count = 1;
    build_and_match(s, kFixtures, "two_span");
    EXPECT_EQ(s.ring_interface_match.ring_match_first_radius(2, 2, 30), 999.0);

    // With the gross-displacement option every build matches afresh, in place.
    s.gross_displacement_state.gross_displacement_option = 1.0;
    match_ring_interfaces(s);
    EXPECT_EQ(s.ring_interface_match.ring_match_first_radius(2, 2, 30), first);
}

// Bonded blocks of the three-ring span (rings of 12, 20 and 7 blocks after 3 support blocks) in
// clusters that move as one: the joints between neighbouring blocks of a cluster are held shut,
// and one pair per part those joints leave apart keeps its three rows (the longest face).
TEST(RingInterfaces, BondedClustersKeepOnePairPerPartAndShutTheirInnerJoints)
{
    const std::string three = file_text(kFixtures + "rings/three_rings.tvx");
    struct Row {
        const char* name;
        const char* ring2;  // bond marks of ring 2 (its own block numbers)
        const char* ring3;
        long pairs;
        std::vector<BondedPair> held;
        std::vector<RingJoint> shut;
    };
    const Row rows[] = {
        // Ring 2's joint between its blocks 5 and 6 meets ring 1's joint 3: two bodies.
        {"neighbours whose joint meets the ring below's",
         "5,6",
         "",
         2,
         {{1, 2, 8, 6}, {1, 2, 9, 7}},
         {}},
        {"neighbours on one block below", "6,7", "", 3, {{1, 2, 9, 7}}, {{1, 1, 8}, {1, 2, 10}}},
        {"a block on four below", "", "2", 4, {{1, 3, 5, 7}}, {{1, 2, 7}, {1, 2, 8}, {1, 2, 9}}},
        {"a cluster over three rings",
         "4,5,6,7",
         "2",
         10,
         {{1, 3, 5, 7}, {1, 2, 8, 6}},
         {{1, 1, 6}, {1, 1, 7}, {1, 1, 8}, {1, 2, 7}, {1, 2, 8}, {1, 2, 9}, {1, 2, 10}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string text = three;
        if (*row.ring2 != 0) {
            text = replaced(text, "20,150,999", std::string("20,150,") + row.ring2 + ",999");
        }
        if (*row.ring3 != 0) {
            text = replaced(text, "7,150,999", std::string("7,150,") + row.ring3 + ",999");
        }
        AnalysisSession s;
        build_text(s, text);
        const RingInterfaceMatch& m = s.ring_interface_match;
        EXPECT_EQ(m.bonded_pair_count, row.pairs);
        EXPECT_EQ(m.held_bond_pairs, row.held);
        EXPECT_EQ(m.shut_ring_joints, row.shut);
        EXPECT_EQ(m.bond_row_count,
                  3 * static_cast<long>(row.held.size()) + static_cast<long>(row.shut.size()));
        EXPECT_LE(m.bond_row_count, 3 * row.pairs);
    }
}

}  // namespace
}  // namespace tavo
