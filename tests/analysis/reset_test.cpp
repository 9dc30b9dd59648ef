/*
 * Checks what reset_analysis_state does to an AnalysisSession. It must re-dimension every listed
 * working table to fixed bounds and zero it, restore defaults, and clear the accumulated counters.
 * It must keep the first-build tables on a later pass (analysis_count above 0) and leave alone the
 * fields it does not own. A Probe gives a table's bounds plus closures that spoil it and check its
 * corners, and TableRow pairs a member name with a Probe maker and its expected bounds. The first
 * test spoils every table between two resets, so any table the second reset neither re-dimensions
 * nor clears fails its row.
 */
#include "analysis/reset.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tavo {
namespace {

using BoundList = std::vector<std::pair<long, long>>;

// A table seen through its bounds, with a way to spoil it and to see whether its first and
// last elements are back to zero.
struct Probe {
    // One (lbound, ubound) pair per dimension, in dimension order, compared as a whole against
    // TableRow::expected.
    BoundList bounds;
    // Fills every element with spoilt_value<T>(), a value unequal to T{}, so a table the reset
    // skips keeps a detectable non-default value.
    std::function<void()> spoil;
    // True only when the table is non-empty and both its all-lower-bound and all-upper-bound
    // elements equal T{}.
    std::function<bool()> corners_clear;
};

// Gives "x" for strings and 7 converted to T otherwise; both differ from a value-initialised T,
// which is what corners_clear compares against.
template <typename T>
T spoilt_value()
{
    // Only the chosen branch is instantiated, so T(7) is never formed when T is std::string.
    if constexpr (std::is_same_v<T, std::string>)
        return "x";
    else
        return T(7);
}

// Reads the bounds at call time, but both lambdas capture t by reference, so the table must
// outlive the Probe and the lambdas see the table as it is when they run. The test therefore calls
// row.table(s) again after the second reset rather than reusing an earlier Probe.
template <typename T, std::size_t Rank>
Probe probe(Table<T, Rank>& t)
{
    Probe p;
    for (std::size_t d = 0; d < Rank; ++d) p.bounds.emplace_back(t.lbound(d), t.ubound(d));
    p.spoil = [&t] { t.fill(spoilt_value<T>()); };
    p.corners_clear = [&t] {
        // An empty table counts as not clear, so a table the reset left unsized fails instead of
        // passing vacuously.
        if (t.empty()) return false;
        // For bounds {{0, 8}, {0, 7}} these become lo = {0, 0} and hi = {8, 7}, the first and last
        // elements.
        std::array<long, Rank> lo{}, hi{};
        for (std::size_t d = 0; d < Rank; ++d) {
            lo[d] = t.lbound(d);
            hi[d] = t.ubound(d);
        }
        auto at = [&t](const std::array<long, Rank>& i) {
            // std::apply unpacks the Rank indices of the array into one call t(i0, ..., iRank-1).
            return std::apply([&t](auto... s) { return t(s...); }, i);
        };
        // Only these two corners are checked, which catches a table left spoilt by fill but not
        // every partial clearing.
        return at(lo) == T{} && at(hi) == T{};
    };
    return p;
}

// One table the reset must size, with the bounds it must end up with.
struct TableRow {
    const char* name;
    // Builds a fresh Probe on the named member of the given session; it holds no session itself,
    // so one row serves every session.
    std::function<Probe(AnalysisSession&)> table;
    // Expected (lbound, ubound) per dimension, e.g. {{0, 8}, {0, 160}} for a two-dimensional
    // table.
    BoundList expected;
};

// The member path is stringised for the trace name. The bound list comes through __VA_ARGS__
// because its inner commas would otherwise split it into several macro arguments.
#define TABLE_ROW(member, ...) \
    TableRow { #member, [](AnalysisSession& s) { return probe(s.member); }, BoundList __VA_ARGS__ }

// Built once on first use and shared by every test; the rows capture nothing, so reuse is
// harmless.
const std::vector<TableRow>& reset_tables()
{
    static const std::vector<TableRow> rows = {
        TABLE_ROW(bridge_data.span_split_fractions, {{0, 7}}),
        TABLE_ROW(lp_solution.solution_values, {{0, 7889}}),
        TABLE_ROW(lp_solution.active_columns, {{0, 7889}}),
        TABLE_ROW(lp_solution.previous_solution_values, {{0, 7889}}),
        TABLE_ROW(lp_solution.previous_active_columns, {{0, 7889}}),
        TABLE_ROW(lp_solution.reduced_costs, {{0, 7889}}),
        TABLE_ROW(bridge_data.pier_heights, {{0, 8}}),
        TABLE_ROW(bridge_data.span_gap, {{0, 8}}),
        TABLE_ROW(bridge_data.span_spandrel_count, {{0, 8}}),
        TABLE_ROW(block_model.ring_block_count, {{0, 8}, {0, 7}}),
        TABLE_ROW(bridge_data.support_side_length, {{0, 8}}),  // mended: spans 1..8 are written
        TABLE_ROW(bridge_data.pier_top_thickness, {{0, 9}}),
        TABLE_ROW(bridge_data.span_lengths, {{0, 8}}),
        TABLE_ROW(block_model.span_ring_count, {{0, 8}}),
        TABLE_ROW(bridge_data.pier_base_thickness, {{0, 8}}),
        TABLE_ROW(bridge_data.span_rise, {{0, 8}}),
        TABLE_ROW(springing_angles.lhs_springing_angles, {{0, 8}}),
        TABLE_ROW(springing_angles.rhs_springing_angles, {{0, 8}}),
        TABLE_ROW(springing_angles.lhs_angle_inputs, {{0, 8}}),
        TABLE_ROW(springing_angles.rhs_angle_inputs, {{0, 8}}),
        TABLE_ROW(block_model.ring_thickness, {{0, 8}, {0, 11}}),
        TABLE_ROW(model_builder_tables.span_intrados_radius, {{0, 8}}),
        TABLE_ROW(model_builder_tables.span_half_angle, {{0, 8}}),
        TABLE_ROW(model_builder_tables.span_working_table, {{0, 8}}),
        TABLE_ROW(model_builder_tables.ring_surface_radius, {{0, 8}, {0, 8}}),
        TABLE_ROW(model_builder_tables.ring_working_tables[0], {{0, 8}, {0, 8}}),
        TABLE_ROW(model_builder_tables.ring_working_tables[4], {{0, 8}, {0, 8}}),
        TABLE_ROW(spandrel_line_hits.springing_block_numbers, {{0, 8}, {0, 1}}),
        TABLE_ROW(springing_angles.span_has_user_shape, {{0, 8}}),
        TABLE_ROW(block_model.glued_joint_flags, {{0, 8}, {0, 7}, {0, 161}}),
        TABLE_ROW(block_load_tables.adv_char_changes, {{0, 1000}, {0, 5}}),
        TABLE_ROW(spandrel_line_hits.pressure_block_range, {{0, 8}, {0, 1}}),
        TABLE_ROW(fill_profile.fill_profile_points, {{0, 20}, {0, 2}}),
        // Sized only while analysis_count is 0 (the session below has 0).
        TABLE_ROW(block_load_tables.vertical_pressure_areas, {{0, 8}, {0, 160}}),
        TABLE_ROW(block_load_tables.horizontal_pressure_areas, {{0, 8}, {0, 160}}),
        TABLE_ROW(block_model.block_corner_x, {{0, 8}, {0, 7}, {0, 161}, {0, 4}}),
        TABLE_ROW(block_model.block_corner_y, {{0, 8}, {0, 7}, {0, 161}, {0, 4}}),
        TABLE_ROW(crushing_iteration_settings.iteration_load_factors, {{0, 100}}),
        // Every reset.
        TABLE_ROW(block_load_tables.passive_zone_flags, {{0, 9}, {0, 1}}),  // mended: support 9
        TABLE_ROW(block_model.boundary_joint_flags, {{0, 8}, {0, 161}}),
    };
    return rows;
}

// The first reset sizes everything, every table is then spoilt, and the second reset must give
// each one its exact bounds and zeroed corners. The session's analysis_count is 0 here, so the
// tables sized only on a first pass are included.
TEST(ResetAnalysisState, RedimensionsEveryTableWithItsBoundsAndClearsIt)
{
    AnalysisSession s;
    reset_analysis_state(s);
    // Each temporary Probe is used at once, while s and its tables still exist.
    for (const TableRow& row : reset_tables()) row.table(s).spoil();
    reset_analysis_state(s);
    for (const TableRow& row : reset_tables()) {
        // Labels any failure below with the member path from the row.
        SCOPED_TRACE(row.name);
        Probe p = row.table(s);
        EXPECT_EQ(p.bounds, row.expected);
        EXPECT_TRUE(p.corners_clear());
    }
}

// Every value set before the reset differs from the one expected after it, so an unchanged field
// fails.
TEST(ResetAnalysisState, SetsDefaultsAndClearsCounters)
{
    AnalysisSession s;
    s.crushing_iteration_settings.max_crushing_iterations = 20.0;
    s.material_properties.use_fill_elements = 1;
    s.material_properties.backing_depth = 300.0F;
    s.lp_solution.largest_contact_force = 5.0F;
    s.job_details.bridge_name = "Old bridge";
    s.job_details.job_comments = "from the last project";
    s.block_model.ring_bond_count = 3;
    // Designated initialisers set all these fields to non-zero values; after the reset most must
    // read 0, but column_count must still read 164.
    s.lp_dimensions = {.column_count = 164, .le_row_count = 4, .equality_row_count = 4,
                       .boundary_row_count = 2, .row_count = 10, .total_rings = 2,
                       .total_blocks = 80, .ring_interface_sliding_rows = 1,
                       .spandrel_sliding_rows = 1, .spandrel_block_count = 6,
                       .top_ring_block_count = 40, .inequality_row_total = 9,
                       .fill_element_count = 5};
    s.working_context.extra_equality_row_count = 1.0;
    s.fill_profile.fill_profile_point_count = 3;
    s.crushing_iteration_settings.crushing_factor = 0.125;
    // The scratch folder is expected to become this model file folder, replacing "/elsewhere/".
    s.model_file_location.model_file_folder = "/tmp/tvx123/";
    s.model_file_location.scratch_folder = "/elsewhere/";

    reset_analysis_state(s);

    EXPECT_EQ(s.crushing_iteration_settings.max_crushing_iterations, 1.0);
    EXPECT_EQ(s.material_properties.use_fill_elements, 0);
    EXPECT_EQ(s.material_properties.backing_depth, 0.0F);
    EXPECT_EQ(s.lp_solution.largest_contact_force, 1E+10F);
    EXPECT_EQ(s.crushing_iteration_settings.crushing_factor, 1.0);
    EXPECT_EQ(s.model_file_location.scratch_folder, "/tmp/tvx123/");

    // Indices 0 and 7 expect 0.0 and indices 1 to 6 expect 0.5.
    const std::vector<double> fractions = {0.0, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.0};
    for (int i = 0; i <= 7; ++i) EXPECT_EQ(s.bridge_data.span_split_fractions(i), fractions[i]) << i;

    const JobDetails& job = s.job_details;
    // Blank-padded literals; the two assertions below guard their lengths of 20 and 12 characters.
    const std::string twenty = "not entered         ", twelve = "not entered ";
    ASSERT_EQ(twenty.size(), 20U);
    ASSERT_EQ(twelve.size(), 12U);
    for (const std::string* field : {&job.bridge_name, &job.assessor_name, &job.assessing_organisation})
        EXPECT_EQ(*field, twenty);
    for (const std::string* field : {&job.bridge_number, &job.bridge_elr, &job.bridge_mileage,
                                     &job.bridge_stations, &job.bridge_type})
        EXPECT_EQ(*field, twelve);
    EXPECT_EQ(job.job_comments, "");

    // Counters the reader and the model builder accumulate start again from 0; the sizes that
    // the sizing step writes are left for it.
    const LpDimensions& d = s.lp_dimensions;
    EXPECT_EQ(s.block_model.ring_bond_count, 0);
    EXPECT_EQ(d.fill_element_count, 0);
    EXPECT_EQ(d.total_blocks, 0.0);
    EXPECT_EQ(d.le_row_count, 0);
    EXPECT_EQ(d.boundary_row_count, 0.0);
    EXPECT_EQ(d.equality_row_count, 0);
    EXPECT_EQ(d.total_rings, 0.0);
    EXPECT_EQ(d.top_ring_block_count, 0.0);
    EXPECT_EQ(d.spandrel_block_count, 0.0);
    // Left as set, since the sizing step writes it.
    EXPECT_EQ(d.column_count, 164);
    EXPECT_EQ(s.working_context.extra_equality_row_count, 0.0);
    EXPECT_EQ(s.fill_profile.fill_profile_point_count, 0);
}

// The reset of a later pass of an iterative analysis keeps what the first build computed.
TEST(ResetAnalysisState, SecondPassKeepsFirstBuildTablesAndClearsTheSolution)
{
    AnalysisSession s;
    reset_analysis_state(s);
    s.block_load_tables.vertical_pressure_areas(2, 3) = 1.5F;
    // (8, 160) is the upper corner of the bounds {{0, 8}, {0, 160}} listed for this table.
    s.block_load_tables.horizontal_pressure_areas(8, 160) = 2.5;
    s.block_model.block_corner_x(1, 1, 161, 4) = -172.0;
    s.block_model.block_corner_y(1, 1, 5, 2) = 2004.0;
    s.crushing_iteration_settings.crushing_factor = 0.25;
    s.crushing_iteration_settings.iteration_load_factors(1) = 4.5F;
    s.lp_solution.solution_values(5) = 3.0;
    s.lp_solution.active_columns(7889) = 1;

    // A non-zero analysis_count marks a later pass, so the reset must keep the first build's
    // tables.
    s.crushing_iteration_settings.analysis_count = 1;
    reset_analysis_state(s);

    EXPECT_EQ(s.block_load_tables.vertical_pressure_areas(2, 3), 1.5F);
    EXPECT_EQ(s.block_load_tables.horizontal_pressure_areas(8, 160), 2.5);
    EXPECT_EQ(s.block_model.block_corner_x(1, 1, 161, 4), -172.0);
    EXPECT_EQ(s.block_model.block_corner_y(1, 1, 5, 2), 2004.0);
    EXPECT_EQ(s.crushing_iteration_settings.crushing_factor, 0.25);
    EXPECT_EQ(s.crushing_iteration_settings.iteration_load_factors(1), 4.5F);
    // The solution tables are cleared on every reset, whatever the pass count.
    EXPECT_EQ(s.lp_solution.solution_values(5), 0.0);
    EXPECT_EQ(s.lp_solution.active_columns(7889), 0);

    // Loading the project again (analysis_count back to 0) clears them.
    s.crushing_iteration_settings.analysis_count = 0;
    // With analysis_count back to 0, the kept tables and crushing_factor return to zero and 1.0.
    reset_analysis_state(s);
    EXPECT_EQ(s.block_load_tables.vertical_pressure_areas(2, 3), 0.0F);
    EXPECT_EQ(s.crushing_iteration_settings.iteration_load_factors(1), 0.0F);
    EXPECT_EQ(s.crushing_iteration_settings.crushing_factor, 1.0);
}

// Sets fields outside the reset's scope to non-default values and expects every one unchanged
// afterwards.
TEST(ResetAnalysisState, LeavesWhatItDoesNotOwn)
{
    AnalysisSession s;
    // A later-pass count, which the reset must neither clear nor increment.
    s.crushing_iteration_settings.analysis_count = 2;
    s.analysis_result = {.load_factor = 3.25, .previous_load_factor = 3.5, .m1_row_dual = 1.0,
                         .m2_row_dual = 2.0};
    s.solver_code = kSolverInternalSimplex;
    s.current_load_case = 3.0;
    s.crushing_iteration_settings.finite_strength_on = 1.0;
    s.crushing_iteration_settings.last_adjusted_beta = 0.5;
    s.gross_displacement_state.gross_displacement_option = 1.0;
    s.gross_displacement_state.gross_displacement_run = 2.0;
    s.gross_displacement_state.displaced_geometry_written = 1.0;
    s.gross_displacement_state.passive_support_flags(9) = 0.75;
    // Tables given chosen bounds here must keep both those bounds and their contents through the
    // reset.
    s.crushing_depths.crushing_depth.redim({{0, 2}, {0, 2}, {0, 50}});
    s.crushing_depths.crushing_depth(1, 1, 20) = 12.0;
    s.thrust_results.thrust_positions.redim({{0, 2}, {0, 2}, {0, 50}});
    s.thrust_results.thrust_positions(1, 1, 20) = 30.0;
    s.view_state.zoom_factor = 2.0;
    s.view_state.view_centre_x = 2500.0;
    s.display_flags.show_hinges = 1.0;
    s.unit_test_load.unit_test_load_on = 1.0;
    s.bridge_data.spandrel_model_on = 1.0;
    s.bridge_data.lhs_abutment_profile_on = 1.0;
    s.bridge_data.rhs_abutment_profile_on = 1.0;
    s.bridge_data.lhs_abutment_present = 1.0;
    s.bridge_data.rhs_abutment_present = 1.0;  // the reader clears it, not the reset
    s.material_properties.classical_pressure_on = 1.0;
    s.material_properties.masonry_unit_weight = 20.0;
    s.material_properties.radial_friction = 0.6;
    s.load_item_table.load_item_positions.redim({{0, 1}, {0, 120}});
    s.load_item_table.load_item_positions(1, 1) = 1250.0;
    s.point_load_list.point_load_magnitude.redim({{0, 1}, {0, 251}});
    s.point_load_list.point_load_magnitude(1, 3) = 0.5;
    s.block_load_tables.block_weights.redim({{0, 2}, {0, 2}, {0, 50}});
    s.block_load_tables.block_weights(1, 1, 3) = 1.25;

    // A copy taken before the reset, used at the end to compare a bound rather than a value.
    const AnalysisSession before = s;
    reset_analysis_state(s);

    EXPECT_EQ(s.crushing_iteration_settings.analysis_count, 2);
    EXPECT_EQ(s.analysis_result.load_factor, 3.25);
    EXPECT_EQ(s.analysis_result.previous_load_factor, 3.5);
    EXPECT_EQ(s.analysis_result.m2_row_dual, 2.0);
    EXPECT_EQ(s.solver_code, kSolverInternalSimplex);
    EXPECT_EQ(s.current_load_case, 3.0);
    EXPECT_EQ(s.crushing_iteration_settings.finite_strength_on, 1.0);
    EXPECT_EQ(s.crushing_iteration_settings.last_adjusted_beta, 0.5);
    EXPECT_EQ(s.gross_displacement_state.gross_displacement_option, 1.0);
    EXPECT_EQ(s.gross_displacement_state.gross_displacement_run, 2.0);
    EXPECT_EQ(s.gross_displacement_state.displaced_geometry_written, 1.0);
    EXPECT_EQ(s.gross_displacement_state.passive_support_flags(9), 0.75);
    EXPECT_EQ(s.crushing_depths.crushing_depth(1, 1, 20), 12.0);
    EXPECT_EQ(s.thrust_results.thrust_positions(1, 1, 20), 30.0);
    EXPECT_EQ(s.view_state.zoom_factor, 2.0);
    EXPECT_EQ(s.view_state.view_centre_x, 2500.0);
    EXPECT_EQ(s.display_flags.show_hinges, 1.0);
    EXPECT_EQ(s.unit_test_load.unit_test_load_on, 1.0);
    EXPECT_EQ(s.bridge_data.spandrel_model_on, 1.0);
    EXPECT_EQ(s.bridge_data.lhs_abutment_profile_on, 1.0);
    EXPECT_EQ(s.bridge_data.rhs_abutment_profile_on, 1.0);
    EXPECT_EQ(s.bridge_data.lhs_abutment_present, 1.0);
    EXPECT_EQ(s.bridge_data.rhs_abutment_present, 1.0);
    EXPECT_EQ(s.material_properties.classical_pressure_on, 1.0);
    EXPECT_EQ(s.material_properties.masonry_unit_weight, 20.0);
    EXPECT_EQ(s.material_properties.radial_friction, 0.6);
    EXPECT_EQ(s.load_item_table.load_item_positions(1, 1), 1250.0);
    EXPECT_EQ(s.point_load_list.point_load_magnitude(1, 3), 0.5);
    EXPECT_EQ(s.block_load_tables.block_weights(1, 1, 3), 1.25);
    // ubound(2) is the third dimension, set to 50 above; equality shows the reset did not
    // re-dimension block_weights.
    EXPECT_EQ(s.block_load_tables.block_weights.ubound(2), before.block_load_tables.block_weights.ubound(2));
}

// Checks a new session's defaults and that two sessions share no table storage.
TEST(AnalysisSession, StartsWithTheEngineOnLoadCaseOneAndIndependentOfOthers)
{
    AnalysisSession a;
    EXPECT_EQ(a.solver_code, kSolverEngine);
    EXPECT_EQ(a.current_load_case, 1.0);
    EXPECT_EQ(a.abort_requested, 0);
    EXPECT_EQ(a.run_folders.working_stem, "temp");
    // A new session leaves this table unsized until the first reset.
    EXPECT_TRUE(a.lp_solution.solution_values.empty());  // sized by the reset
    // Tables of fixed size that no step re-dimensions exist from the start.
    EXPECT_EQ(a.analysis_vehicle_library.axle_positions.ubound(1), 20);
    EXPECT_EQ(a.user_shape_input.user_points.ubound(0), 7);

    // b is created before a is written, and after its own reset must read 0 where a holds 9.0.
    AnalysisSession b;
    reset_analysis_state(a);
    a.lp_solution.solution_values(1) = 9.0;
    reset_analysis_state(b);
    EXPECT_EQ(b.lp_solution.solution_values(1), 0.0);
}

}  // namespace
}  // namespace tavo
