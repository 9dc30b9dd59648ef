// Spandrel contact rows of a two-span bridge with spandrel walls (top rings of 40 and 24
// blocks, courses over the three supports), read and built through the model completion.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formulation/formulate_lp.h"
#include "formulation_fixture.h"
#include "platform/vb_math.h"

namespace tavo {
namespace {

using testing::formulate_fixture;
using testing::ScratchFolder;
using testing::table_row;

const char* const kWalls = "spandrel/two_span_walls.tvx";

bool empty_row(const Table2<double>& t, long row, long m)
{
    return table_row(t, row, 1, m) == std::vector<double>(static_cast<std::size_t>(m), 0.0);
}

TEST(SpandrelRows, WallsAssembleWithTheSizedRowsAndColumns)
{
    ScratchFolder scratch;
    auto s = formulate_fixture(scratch, kWalls, kSolverPcx);
    const LpDimensions& d = s->lp_dimensions;
    const SpandrelLineHits& hits = s->spandrel_line_hits;
    ASSERT_EQ(s->bridge_data.spandrel_model_on, 1.0);
    ASSERT_EQ(d.spandrel_sliding_rows, 1);

    // Four columns per joint, per spandrel course; no fill elements.
    EXPECT_EQ(d.column_count, 4.0 * (d.total_blocks + d.total_rings + 1.0 - 2.0) +
                                  4.0 * s->bridge_data.spandrel_column_total);
    // Per span: both ends' springing blocks (families 1 and 2) and every top-ring block's two
    // joints (families 3 and 4), two rows each with spandrel friction.
    const long contacts = 2 * (40 + 24) + 2 * static_cast<long>(d.spandrel_block_count);
    const long m = d.column_count;
    const long last = d.le_row_count - d.fill_element_count;
    const long first = last - 2 * contacts + 1;
    // The rows before them are the second span's two-ring contacts.
    EXPECT_EQ(first - 1, 2 * 2 * (30 + 24));

    const Table2<double>& t = s->lp_row_buffers.external_tableau;
    long row = first - 1;
    for (long span = 1; span <= 2; ++span) {
        SCOPED_TRACE(span);
        const long off = s->block_model.span_joint_offset(span);
        const long blocks =
            s->block_model.ring_block_count(span, s->block_model.span_ring_count(span));
        // Families 1 and 2: the springing blocks' rows are reserved and stored empty.
        const long springing = 2 * (cint(hits.springing_block_numbers(span, 0)) +
                                    cint(hits.springing_block_numbers(span, 1)));
        for (long i = 0; i < 2 * springing; ++i) {
            ++row;
            EXPECT_TRUE(empty_row(t, row, m)) << row;
            EXPECT_EQ(s->lp_row_buffers.lp_row_stored(row), 1.0) << row;
        }
        // Families 3 and 4: empty only strictly inside the span's pressure range.
        for (int family = 3; family <= 4; ++family) {
            for (long j = off + 1; j <= off + blocks; ++j) {
                const bool inside = hits.pressure_block_range(span, 0) < j &&
                                    j < hits.pressure_block_range(span, 1);
                for (int k = 0; k < 2; ++k) {
                    ++row;
                    EXPECT_EQ(empty_row(t, row, m), inside)
                        << "family " << family << " joint " << j;
                }
            }
        }
    }
    EXPECT_EQ(row, last);
}

TEST(SpandrelRows, SpandrelProgrammeSolves)
{
    ScratchFolder scratch;
    auto s = formulate_fixture(scratch, kWalls, kSolverPcx);
    const testing::ClpOutcome outcome = testing::solve_external_with_clp(*s, 1);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_GT(outcome.objective, 0.0);
}

TEST(SpandrelRows, StatusTextOnlyWithTheSpandrelModel)
{
    ScratchFolder scratch;
    auto s = formulate_fixture(scratch, kWalls, kSolverPcx);
    // The same sized programme formulated again, reporting to a status bar.
    testing::FakeStatusHost status;
    HostServices hosts;
    hosts.status = &status;
    formulate_lp(*s, hosts);
    EXPECT_EQ(status.texts, (std::vector<std::string>{kClosureRowsStatus, kFillElementRowsStatus,
                                                      kCompatibilityRowsStatus, kSpandrelRowsStatus,
                                                      kWorkEquationStatus}));
}

}  // namespace
}  // namespace tavo
