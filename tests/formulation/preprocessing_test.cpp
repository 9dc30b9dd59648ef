// The formulation's pre-processing as the model builder runs it, through the real reader and
// builder: the fill forces, the backing, the user's changes and the fill elements, in that
// order.
#include <gtest/gtest.h>

#include <string>

#include "analysis/block_model_builder.h"
#include "analysis/project_reader.h"
#include "analysis/reset.h"
#include "formulation/fill_element_table.h"

namespace tavo {
namespace {

void read_and_build(AnalysisSession& s, const std::string& folder, const std::string& stem)
{
    s.model_file_location.model_file_folder = std::string(TAVO_FIXTURES_DIR) + "/" + folder;
    s.model_file_location.model_file_stem = stem;
    reset_analysis_state(s);
    read_project_for_analysis(s);
    build_block_model(s, HostServices{});
}

// The template's 40 blocks all carry a fill force (classical pressure, Kp 1, both passive
// zones on), so each gets a fill element.
TEST(Preprocessing, TemplateGivesEveryTopRingBlockAFillElement)
{
    AnalysisSession s;
    read_and_build(s, "", "template");
    const BlockLoadTables& loads = s.block_load_tables;
    for (long j = 1; j <= 40; ++j) {
        // A passive pressure pushes back against the face: against the area's sign.
        EXPECT_LT(loads.horizontal_fill_forces(1, 1, j) * loads.horizontal_pressure_areas(1, j),
                  0.0)
            << j;
    }
    EXPECT_EQ(s.lp_dimensions.fill_element_count, 40);
    // Symmetric about the crown, so the forces cancel.
    EXPECT_NEAR(loads.total_fill_pressure_force, 0.0, 1e-9);
}

// The template with a 300 mm backing and three change records. The extrados' corner 3 rises
// 122 and 240 mm above the springing corner over blocks 1 and 2 and 351 mm over block 3, so
// blocks 1, 2, 39 and 40 lie in the backing.
TEST(Preprocessing, BackingThenChangesThenFillElements)
{
    AnalysisSession s;
    read_and_build(s, "loads/", "backing_changes");
    const BlockLoadTables& loads = s.block_load_tables;
    const auto backed = [&](long j) { return -5000.0 * loads.horizontal_pressure_areas(1, j); };
    // The backing replaces the computed force...
    EXPECT_EQ(loads.horizontal_fill_forces(1, 1, 40), backed(40));
    EXPECT_EQ(loads.horizontal_fill_forces(1, 1, 39), backed(39));
    EXPECT_NE(loads.horizontal_fill_forces(1, 1, 3), backed(3));
    EXPECT_NE(loads.horizontal_fill_forces(1, 1, 3), 0.0);
    // ...the user's horizontal pressures replace the backing...
    EXPECT_EQ(loads.horizontal_fill_forces(1, 1, 2), -25.0 * loads.horizontal_pressure_areas(1, 2));
    EXPECT_EQ(loads.horizontal_fill_forces(1, 1, 1), 0.0);
    EXPECT_EQ(loads.block_weights(1, 1, 20), 4.5);
    EXPECT_EQ(loads.vertical_fill_loads(1, 1, 20), 30.0 * loads.vertical_pressure_areas(1, 20));
    // ...and the fill elements follow the final forces: block 1 has none.
    EXPECT_EQ(s.lp_dimensions.fill_element_count, 39);
    EXPECT_EQ(loads.fill_element_table(1, 1, 1, fill_element_field::type), 0.0);
    EXPECT_EQ(loads.fill_element_table(1, 1, 2, fill_element_field::type), -2.0);
}

}  // namespace
}  // namespace tavo
