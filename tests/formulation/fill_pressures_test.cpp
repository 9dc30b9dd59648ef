// Fill pressures, backing overrides, per-block changes and the fill-element table on small
// hand-made block models.
#include <gtest/gtest.h>

#include "formulation/adv_char_changes.h"
#include "formulation/fill_element_table.h"
#include "formulation/fill_pressures.h"

namespace tavo {
namespace {

TEST(FillPressures, SkipFlagChangesNothing)
{
    AnalysisSession s;
    s.block_load_tables.skip_fill_pressures = 1.0;
    s.block_load_tables.total_fill_pressure_force = 7.0;
    compute_fill_pressures(s);
    EXPECT_EQ(s.block_load_tables.total_fill_pressure_force, 7.0);
}

}  // namespace
}  // namespace tavo
