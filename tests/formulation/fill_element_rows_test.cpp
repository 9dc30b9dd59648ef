// Fill-element rows of the hand-made four-block arch with three elements: one without a
// partner (type -2), one whose partner lies on the same ring, and one whose partner joint lies
// beyond the ring's last joint, which no chain reaches. Expected rows worked out from the
// chain form: each end adds sigma times the second closure components of the chain up to its
// joint and -2 s l sin(gamma) sigma on every hinge column.
#include <gtest/gtest.h>

#include <vector>

#include "formulation/fill_element_table.h"
#include "formulation/formulate_lp.h"
#include "formulation_fixture.h"

namespace tavo {
namespace {

using testing::expect_row_near;
using testing::four_block_arch;
using testing::ScratchFolder;
using testing::size_and_formulate;
using testing::table_row;

// m = 20 joint columns + 3 fill elements; rows 1..3 the elements, then boundary, X, Y, M, case.
constexpr long kM = 23;
constexpr long kObjectiveRow = 9;

// Expected rows, one joint per line: hinge +, sliding +, hinge -, sliding -; the last line the
// fill elements' columns.
// clang-format off
const std::vector<double> kFill1 = {
    392.0266311, 1000, -392.0266311, -1000,
    0, 0, 0, 0,
    0, 0, 0, 0,
    0, 0, 0, 0,
    0, 0, 0, 0,
    -1, 0, 0,
};
const std::vector<double> kFill2 = {
    -327.290988, 0, 327.290988, 0,
    -327.290988, 0, 327.290988, 0,
    -479.2893219, -600, -120.7106781, -600,
    -141.4213562, -1131.37085, -282.8427125, 282.8427125,
    0, 0, 0, 0,
    0, -1, 0,
};
// The partner's joint 7 and the joint 6 before it were never reached: only joints 1..5 count.
const std::vector<double> kFill3 = {
    893.9752918, 0, -893.9752918, 0,
    893.9752918, 0, -893.9752918, 0,
    893.9752918, 0, -893.9752918, 0,
    893.9752918, 0, -893.9752918, 0,
    -23.64161653, 1000, 23.64161653, -1000,
    0, 0, -1,
};
// With fill elements the ring blocks' horizontal forces leave the joint terms and go to the
// elements' columns: full |H| / 1000 each in a one-span bridge.
const std::vector<double> kWorkWithFill = {
    77.5065025, 42, -35.5065025, 42,
    43.79670969, 61.09402589, -23.95584278, -15.27350647,
    11.12690817, 37, -11.12690817, -37,
    -2.430841819, 5.374011537, -5.630175486, -21.49604615,
    0, 0, 0, 0,
    0.0015, 0.001, 0.003,
};
// clang-format on

void set_element(AnalysisSession& s, long block, double type, long partner_joint, double length,
                 double angle)
{
    Table4<double>& t = s.block_load_tables.fill_element_table;
    t(1, 1, block, fill_element_field::type) = type;
    t(1, 1, block, fill_element_field::partner_span) = 1;
    t(1, 1, block, fill_element_field::partner_ring) = 1;
    t(1, 1, block, fill_element_field::partner_joint) = partner_joint;
    t(1, 1, block, fill_element_field::partner_length) = length;
    t(1, 1, block, fill_element_field::partner_angle) = angle;
}

std::unique_ptr<AnalysisSession> arch_with_fill_elements(const ScratchFolder& scratch)
{
    auto s = four_block_arch(kSolverPcx, scratch.folder());
    s->block_load_tables.fill_element_table.redim({{0, 8}, {0, 7}, {0, 160}, {0, 8}});
    set_element(*s, 1, -2.0, 0, 0.0, 0.0);
    set_element(*s, 2, 1.0, 4, 50.0, kPi / 4);
    set_element(*s, 4, -1.0, 7, 40.0, 0.3);
    s->block_load_tables.horizontal_fill_forces(1, 1, 4) = -3.0;
    s->lp_dimensions.fill_element_count = 3;
    return s;
}

TEST(FillElementRows, RowsFollowTheChainsOfBothEnds)
{
    ScratchFolder scratch;
    auto s = arch_with_fill_elements(scratch);
    size_and_formulate(*s);

    ASSERT_EQ(s->lp_dimensions.column_count, kM);
    const Table2<double>& t = s->lp_row_buffers.external_tableau;
    expect_row_near(table_row(t, 1, 1, kM), kFill1);
    expect_row_near(table_row(t, 2, 1, kM), kFill2);
    expect_row_near(table_row(t, 3, 1, kM), kFill3);
    for (long row = 1; row <= 3; ++row) EXPECT_EQ(t(row, kM + 1), 0.0) << row;
    expect_row_near(table_row(t, kObjectiveRow, 1, kM), kWorkWithFill);
}

TEST(FillElementRows, ColumnMapFromAnEarlierAnalysisIsCleared)
{
    // Regression: the map kept the columns of an earlier, larger model, and a partner joint no
    // chain reached took one of them.
    ScratchFolder scratch;
    auto s = arch_with_fill_elements(scratch);
    s->lp_row_buffers.joint_column_map.redim({{0, 9}, {0, 7}, {0, 161}});
    s->lp_row_buffers.joint_column_map(1, 1, 6) = 9.0;
    s->lp_row_buffers.joint_column_map(1, 1, 7) = 1.0;
    s->lp_row_buffers.joint_column_map(2, 1, 3) = 5.0;
    size_and_formulate(*s);
    const Table3<double>& map = s->lp_row_buffers.joint_column_map;
    EXPECT_EQ(map(1, 1, 6), 0.0);
    EXPECT_EQ(map(1, 1, 7), 0.0);
    EXPECT_EQ(map(2, 1, 3), 0.0);
    expect_row_near(table_row(s->lp_row_buffers.external_tableau, 3, 1, kM), kFill3);
}

TEST(FillElementRows, MoreElementsThanCountedIsRefused)
{
    ScratchFolder scratch;
    auto s = arch_with_fill_elements(scratch);
    s->lp_dimensions.fill_element_count = 2;  // three entries in the table
    EXPECT_THROW(size_and_formulate(*s), TavoError);
}

TEST(FillElementRows, NoElementsStoreNoRows)
{
    ScratchFolder scratch;
    auto s = four_block_arch(kSolverPcx, scratch.folder());
    size_and_formulate(*s);
    EXPECT_EQ(s->lp_dimensions.le_row_count, 0);
    EXPECT_EQ(s->lp_dimensions.column_count, 20);
}

}  // namespace
}  // namespace tavo
