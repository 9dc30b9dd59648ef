// Inter-ring compatibility rows of a span of three rings (12, 20 and 7 blocks on a pier of three
// blocks), read and built through the model completion: what a contact row means on the built
// geometry, interface friction, a bonded block, and a row count the stage cannot meet.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "formulation/formulate_lp.h"
#include "formulation_fixture.h"
#include "platform/vb_math.h"
#include "support/built_project.h"

namespace tavo {
namespace {

using testing::formulate_fixture;
using testing::ScratchFolder;
using testing::table_row;

const char* const kThreeRings = "rings/three_rings.tvx";
const std::pair<std::string, std::string> kNoInterfaceFriction = {".6,.5,.6", ".6,0,.6"};
const std::pair<std::string, std::string> kBondRing2Block5 = {"20,150,999", "20,150,5,999"};

constexpr long kOff = 3;  // pier blocks, shared by the span's rings

// Contacts of the fixture in row order without interface friction (one row each): ring 2 on
// ring 1: case 1 rows 1..20, case 2 21..40, case 3 41..52, case 4 53..64; ring 3 on ring 2: case
// 1 65..71, case 2 72..78, case 3 79..98, case 4 99..118.
constexpr long kContacts = 118;

struct Point {
    double x, y;
};

Point corner(const AnalysisSession& s, long ring, long block, int k)
{
    return {s.block_model.block_corner_x(1, ring, block, k),
            s.block_model.block_corner_y(1, ring, block, k)};
}

// Adds, for the own joints off + 1..last of `ring`, the movement of contact point q under each
// column along d = (-sin theta, cos theta), the normal of the contact face (theta the face's
// direction along the ring), times `side`. A rotation s about the joint's extrados (s = +1, corner
// 2) or intrados end (s = -1, corner 1) moves q by s k x (q - P), doubled as every hinge column
// is; a slide moves it by 1000 (s t + mu n), t along the joint from intrados to extrados and n
// its normal into the next block.
void add_chain(const AnalysisSession& s, const ColumnLayout& layout, std::vector<double>& row,
               long ring, long last, Point q, double theta, double side)
{
    const double mu = s.material_properties.radial_friction;
    const double dx = -std::sin(theta), dy = std::cos(theta);
    const auto along = [&](double x, double y) { return side * (x * dx + y * dy); };
    for (long joint = kOff + 1; joint <= last; ++joint) {
        const Point i = corner(s, ring, joint, 1);
        const Point e = corner(s, ring, joint, 2);
        const long c = layout.joint_column(1, ring, joint);  // vector index c - 1
        row[c - 1] += along(-2.0 * (q.y - e.y), 2.0 * (q.x - e.x));
        row[c + 1] += along(2.0 * (q.y - i.y), -2.0 * (q.x - i.x));
        const double length = std::hypot(e.x - i.x, e.y - i.y);
        const double tx = (e.x - i.x) / length, ty = (e.y - i.y) / length;
        row[c] += along(1000.0 * (tx + mu * ty), 1000.0 * (ty - mu * tx));
        row[c + 2] += along(1000.0 * (-tx + mu * ty), 1000.0 * (-ty - mu * tx));
    }
}

TEST(RingCompatibilityRows, ContactRowIsTheRelativeNormalMovementOfTheRings)
{
    // Without interface friction a contact's row is the movement of its point as part of the
    // lower ring minus its movement as part of the upper ring, across the overlap it starts;
    // rotations and slidings at the pier joints move both rings alike and cancel.
    ScratchFolder scratch;
    auto s = formulate_fixture(scratch, kThreeRings, kSolverPcx, {kNoInterfaceFriction});
    ASSERT_EQ(s->lp_dimensions.le_row_count, kContacts);
    const long m = s->lp_dimensions.column_count;
    const Table2<double>& t = s->lp_row_buffers.external_tableau;
    const ColumnLayout layout(*s);
    const RingInterfaceMatch& match = s->ring_interface_match;

    struct Family {
        const char* name;
        long first_row;
        long upper;  // ring r
        int kind;    // the point: 1 and 2 the start and end of an upper block's lower side, 3
                     // and 4 those of a lower block's upper side
    };
    for (const Family& f : {Family{"ring 2 case 1", 1, 2, 1}, Family{"ring 2 case 2", 21, 2, 2},
                            Family{"ring 2 case 3", 41, 2, 3}, Family{"ring 2 case 4", 53, 2, 4},
                            Family{"ring 3 case 1", 65, 3, 1}, Family{"ring 3 case 4", 99, 3, 4}}) {
        const bool upper_point = f.kind <= 2;
        const long walked = upper_point ? f.upper : f.upper - 1;
        for (long j = kOff + 1; j <= kOff + s->block_model.ring_block_count(1, walked); ++j) {
            SCOPED_TRACE(std::string(f.name) + " block " + std::to_string(j));
            const long r = f.upper;
            long lower_block = j, upper_block = j;
            // The point's neighbour is the block whose face it lies on; where the joints of
            // both rings meet, the block whose face starts there. The two blocks touch along
            // their overlap, from the later of their faces' starts to the earlier of their
            // ends, and the contact is resolved across it: where the joints do not meet, the
            // faces themselves are different chords.
            const auto at = [&](Point a, Point b) {
                return std::hypot(a.x - b.x, a.y - b.y) < 1e-6;
            };
            const bool start = f.kind == 1 || f.kind == 3;
            const Point q =
                upper_point ? corner(*s, r, j, start ? 1 : 4) : corner(*s, r - 1, j, start ? 2 : 3);
            if (upper_point) {
                lower_block = cint(match.ring_match_first_index(1, r, start ? j : j + 1));
                if (start && lower_block < kOff + s->block_model.ring_block_count(1, r - 1) &&
                    at(corner(*s, r - 1, lower_block + 1, 2), q)) {
                    ++lower_block;
                }
            } else {
                upper_block = cint(match.ring_match_second_index(1, r, start ? j : j + 1));
                if (start && upper_block < kOff + s->block_model.ring_block_count(1, r) &&
                    at(corner(*s, r, upper_block + 1, 1), q)) {
                    ++upper_block;
                }
            }
            const auto later = [](Point a, Point b) { return a.x > b.x ? a : b; };
            const auto earlier = [](Point a, Point b) { return a.x < b.x ? a : b; };
            const Point from =
                later(corner(*s, r - 1, lower_block, 2), corner(*s, r, upper_block, 1));
            const Point to =
                earlier(corner(*s, r - 1, lower_block, 3), corner(*s, r, upper_block, 4));
            ASSERT_TRUE(at(start ? from : to, q));
            const double theta = std::atan2(to.y - from.y, to.x - from.x);
            std::vector<double> expected(static_cast<std::size_t>(m), 0.0);
            add_chain(*s, layout, expected, r - 1, lower_block, q, theta, 1.0);
            add_chain(*s, layout, expected, r, upper_block, q, theta, -1.0);
            const std::vector<double> row = table_row(t, f.first_row + j - kOff - 1, 1, m);
            for (long c = 1; c <= m; ++c) {
                // mm; the contact point found on the other ring agrees to rounding.
                EXPECT_NEAR(row[c - 1], expected[c - 1], 1e-6) << "column " << c;
            }
        }
    }
}

TEST(RingCompatibilityRows, FrictionSplitsEachContactIntoTwoRows)
{
    // With interface friction mu the two rows of a contact are N + mu T and N - mu T, so their
    // sum is twice the frictionless row N.
    ScratchFolder plain_folder, friction_folder;
    auto plain = formulate_fixture(plain_folder, kThreeRings, kSolverPcx, {kNoInterfaceFriction});
    auto friction = formulate_fixture(friction_folder, kThreeRings, kSolverPcx);
    ASSERT_EQ(friction->lp_dimensions.ring_interface_sliding_rows, 1);
    ASSERT_EQ(friction->lp_dimensions.le_row_count, 2 * kContacts);
    const long m = plain->lp_dimensions.column_count;
    const Table2<double>& p = plain->lp_row_buffers.external_tableau;
    const Table2<double>& f = friction->lp_row_buffers.external_tableau;
    for (long contact = 1; contact <= kContacts; ++contact) {
        for (long c = 1; c <= m; ++c) {
            EXPECT_NEAR(f(2 * contact - 1, c) + f(2 * contact, c), 2.0 * p(contact, c), 1e-6)
                << "contact " << contact << " column " << c;
        }
    }
}

TEST(RingCompatibilityRows, BondedBlockIsHeldToTheBlockBeneathByThreeEqualities)
{
    ScratchFolder plain_folder, bonded_folder;
    auto plain = formulate_fixture(plain_folder, kThreeRings, kSolverPcx, {kNoInterfaceFriction});
    auto bonded = formulate_fixture(bonded_folder, kThreeRings, kSolverPcx, {kBondRing2Block5});
    const LpDimensions& d = bonded->lp_dimensions;
    // Block 5 of ring 2's 20 (joint-numbered 8) rests on block 3 of ring 1's 12 alone, whose
    // end joint it meets: its two contact
    // points (cases 1 and 2) lose their four inequality rows and give three equalities after
    // the closure and load-case rows, so the block moves with the block beneath.
    ASSERT_EQ(bonded->block_model.ring_bond_count, 1);
    ASSERT_EQ(d.bond_row_count, 3);
    ASSERT_EQ(d.le_row_count, 2 * kContacts - 4);
    const long n = static_cast<long>(d.row_count);
    ASSERT_EQ(n, d.le_row_count + 3 * 3 + 1 + 3);
    const long m = d.column_count;
    const Table2<double>& b = bonded->lp_row_buffers.external_tableau;
    const Table2<double>& p = plain->lp_row_buffers.external_tableau;

    // The face's start (case 1, frictionless row 5): its normal row, then its tangential row,
    // which is not zero; the face's end (case 2, frictionless row 20 + 5): its normal row.
    for (long c = 1; c <= m; ++c) {
        EXPECT_NEAR(b(n - 2, c), p(8 - kOff, c), 1e-6) << c;
        EXPECT_NEAR(b(n, c), p(20 + 8 - kOff, c), 1e-6) << c;
    }
    const std::vector<double> tangential = table_row(b, n - 1, 1, m);
    EXPECT_NE(tangential, std::vector<double>(static_cast<std::size_t>(m), 0.0));
    // The lower block's case 4 contact repeats the bonded block's end: it keeps its inequality
    // rows (after ring 2's 2 x 20 contacts less the bonded block's two, and the 12 of case 3)
    // but loses its friction.
    const long case4 = 2 * (2 * 20 - 2) + 2 * 12 + 2 * (6 - kOff) - 1;
    EXPECT_EQ(table_row(b, case4, 1, m), table_row(b, case4 + 1, 1, m));
    for (long c = 1; c <= m; ++c) EXPECT_NEAR(b(case4, c), p(52 + 6 - kOff, c), 1e-6) << c;
}

TEST(RingCompatibilityRows, MoreContactsThanCountedIsRefused)
{
    // Regression: with the reader's other row count (first SYSTEMDATA value 1, which the
    // reader no longer takes: ring i + 1 on ring i counted as their blocks + 2, 63 here) the
    // stage meets more contacts than the programme has rows for; its rows ran on into the
    // closure rows.
    ScratchFolder scratch;
    std::filesystem::copy_file(std::filesystem::path(TAVO_FIXTURES_DIR) / kThreeRings,
                               scratch.path() / "project.tvx");
    auto s = std::make_unique<AnalysisSession>();
    s->solver_code = kSolverPcx;
    testing::read_and_build_project(*s, scratch.folder(), "project");
    s->lp_dimensions.ring_contact_row_count = (12 + 20 + 2) + (20 + 7 + 2);
    try {
        testing::size_and_formulate(*s);
        ADD_FAILURE() << "no error";
    } catch (const TavoError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::subscript);
    }
}

}  // namespace
}  // namespace tavo
