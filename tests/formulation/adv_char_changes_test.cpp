// The user's per-block changes written over the weights and fill loads of a hand-made model.
#include "formulation/adv_char_changes.h"

#include <gtest/gtest.h>

#include <vector>

#include "hand_model.h"

namespace tavo {
namespace {

using testing::HandModel;

struct Change {
    double span, ring, block, type, value;
};

// One span of two rings of 4 blocks after one support block (block 1); every block's areas are
// 0.5 m2 (vertical) and 2 m2 (horizontal); every load and weight starts at 1.
class AdvCharChanges : public ::testing::Test {
protected:
    AdvCharChanges() : h(4, 1, 2)
    {
        BlockLoadTables& loads = h.s.block_load_tables;
        loads.vertical_pressure_areas.fill(0.5F);
        loads.horizontal_pressure_areas.fill(2.0);
        loads.block_weights.fill(1.0);
        loads.vertical_fill_loads.fill(1.0);
        loads.horizontal_fill_forces.fill(1.0);
    }

    void apply(const std::vector<Change>& records)
    {
        Table2<double>& table = h.s.block_load_tables.adv_char_changes;
        long i = 1;
        for (const Change& c : records) {
            table(i, 1) = c.span;
            table(i, 2) = c.ring;
            table(i, 3) = c.block;
            table(i, 4) = c.type;
            table(i, 5) = c.value;
            ++i;
        }
        apply_adv_char_changes(h.s, table);
    }

    HandModel h;
    BlockLoadTables& loads = h.s.block_load_tables;
};

TEST_F(AdvCharChanges, EachTypeSetsItsTable)
{
    const std::vector<Change> records = {
        {1, 1, 3, 1.0, 4.5},   // weight of block 3, ring 1
        {1, 1, 3, 2.5, 9.0},   // no such type: skipped, the records after it still apply
        {1, 2, 3, 3.0, 10.0},  // horizontal pressure 10 x 2 m2, pushing back: -20
        {1, 1, 1, 2.0, 30.0},  // the top support block's fill acts on the top ring: 30 x 0.5
        {1, 1, 1, 1.0, 7.0},   // a weight stays in the named ring
        {1, 2, 4, 3.0, 10.0}, {1, 2, 4, 3.0, 4.0},  // a later record for the same block wins
        {0, 2, 2, 1.0, 99.0},                       // span 0 ends the list
        {1, 2, 2, 1.0, 99.0},
    };
    for (int pass = 1; pass <= 2; ++pass) {
        SCOPED_TRACE(pass);  // the records set values: a second application changes nothing
        apply(records);
        EXPECT_EQ(loads.block_weights(1, 1, 3), 4.5);
        EXPECT_EQ(loads.vertical_fill_loads(1, 1, 3), 1.0);
        EXPECT_EQ(loads.horizontal_fill_forces(1, 2, 3), -20.0);
        EXPECT_EQ(loads.vertical_fill_loads(1, 2, 1), 15.0);
        EXPECT_EQ(loads.vertical_fill_loads(1, 1, 1), 1.0);
        EXPECT_EQ(loads.block_weights(1, 1, 1), 7.0);
        EXPECT_EQ(loads.block_weights(1, 2, 1), 1.0);
        EXPECT_EQ(loads.horizontal_fill_forces(1, 2, 4), -8.0);
        EXPECT_EQ(loads.block_weights(1, 2, 2), 1.0);
    }
}

TEST_F(AdvCharChanges, EmptyListChangesNothing)
{
    apply({});
    for (long r = 1; r <= 2; ++r) {
        for (long b = 1; b <= 5; ++b) {
            EXPECT_EQ(loads.block_weights(1, r, b), 1.0);
            EXPECT_EQ(loads.vertical_fill_loads(1, r, b), 1.0);
            EXPECT_EQ(loads.horizontal_fill_forces(1, r, b), 1.0);
        }
    }
}

TEST_F(AdvCharChanges, BlockOutsideTheTablesRaisesASubscriptError)
{
    try {
        apply({{1, 1, 40, 1.0, 2.0}});
        ADD_FAILURE() << "no failure";
    } catch (const TavoError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::subscript);
    }
}

}  // namespace
}  // namespace tavo
