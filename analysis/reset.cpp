// Reset of the analysis state; the statements run in the order the state is listed, which
// matters only for span_split_fractions and scratch_folder.
#include "analysis/reset.h"

#include "analysis/table_bounds.h"

namespace tavo {

void reset_analysis_state(AnalysisSession& session)
{
    using namespace bounds;
    BridgeData& bridge = session.bridge_data;
    BlockModel& model = session.block_model;
    SpringingAngles& angles = session.springing_angles;
    ModelBuilderTables& builder = session.model_builder_tables;
    BlockLoadTables& loads = session.block_load_tables;
    LpSolution& solution = session.lp_solution;
    LpDimensions& dims = session.lp_dimensions;
    CrushingIterationSettings& crushing = session.crushing_iteration_settings;
    JobDetails& job = session.job_details;

    // Defaults of scalars.
    crushing.max_crushing_iterations = 1.0;
    session.material_properties.use_fill_elements = 0;
    solution.largest_contact_force = 1E+10F;
    job.bridge_name = kNotEntered20;
    job.bridge_number = kNotEntered12;
    job.bridge_elr = kNotEntered12;
    job.bridge_mileage = kNotEntered12;
    job.bridge_stations = kNotEntered12;
    job.job_comments.clear();
    job.assessor_name = kNotEntered20;
    job.assessing_organisation = kNotEntered20;
    job.bridge_type = kNotEntered12;

    // Tables re-dimensioned at every reset.
    bridge.span_split_fractions.redim({{0, kSplitFractionSpan}});
    solution.solution_values.redim({{0, kColumn}});
    solution.active_columns.redim({{0, kColumn}});
    solution.previous_solution_values.redim({{0, kColumn}});
    solution.previous_active_columns.redim({{0, kColumn}});
    solution.reduced_costs.redim({{0, kColumn}});
    bridge.pier_heights.redim({{0, kSupport}});
    bridge.span_gap.redim({{0, kSpan}});
    bridge.span_spandrel_count.redim({{0, kSpan}});
    model.ring_block_count.redim({{0, kSpan}, {0, kRing}});
    // The model builder writes this for every segmental span 1..span_count, so it has the span
    // range of its neighbours (0..8) rather than 0..7, which would refuse an 8-span bridge.
    bridge.support_side_length.redim({{0, kSupportSide}});
    bridge.pier_top_thickness.redim({{0, kPierTopSupport}});
    bridge.span_lengths.redim({{0, kSpan}});
    model.span_ring_count.redim({{0, kSpan}});
    bridge.pier_base_thickness.redim({{0, kSupport}});
    bridge.span_rise.redim({{0, kSpan}});
    angles.lhs_springing_angles.redim({{0, kSpan}});
    angles.rhs_springing_angles.redim({{0, kSpan}});
    angles.lhs_angle_inputs.redim({{0, kSpan}});
    angles.rhs_angle_inputs.redim({{0, kSpan}});
    model.ring_thickness.redim({{0, kSpan}, {0, kRingThicknessRing}});
    builder.span_intrados_radius.redim({{0, kSpan}});
    builder.span_half_angle.redim({{0, kSpan}});
    builder.span_working_table.redim({{0, kSpan}});
    builder.ring_surface_radius.redim({{0, kSpan}, {0, kSpanWorking}});
    builder.extrados_back_x.redim({{0, kSpan}, {0, 2}, {0, kJoint}});
    builder.extrados_back_y.redim({{0, kSpan}, {0, 2}, {0, kJoint}});
    builder.extrados_back_count.redim({{0, kSpan}, {0, 2}});
    for (Table2<double>& t : builder.ring_working_tables) t.redim({{0, kSpan}, {0, kSpanWorking}});
    session.spandrel_line_hits.springing_block_numbers.redim({{0, kSpan}, {0, kSide}});
    angles.span_has_user_shape.redim({{0, kSpan}});
    session.user_shape_input.user_span_point_counts.redim({{0, kUserSpan}});
    model.glued_joint_flags.redim({{0, kSpan}, {0, kRing}, {0, kJoint}});
    loads.adv_char_changes.redim({{0, kChangeRecord}, {0, kChangeField}});
    session.spandrel_line_hits.pressure_block_range.redim({{0, kSpan}, {0, kSide}});
    session.fill_profile.fill_profile_points.redim({{0, kFillProfilePoint}, {0, kCoordinate}});

    // Values set once those tables exist.
    for (int span = 1; span <= 6; ++span) bridge.span_split_fractions(span) = 0.5;
    model.ring_bond_count = 0;
    model.ring_bonds_read = 0;
    dims.fill_element_count = 0;
    session.material_properties.backing_depth = 0.0F;
    session.fill_profile.fill_profile_point_count = 0;

    // Only before the first formulation since the project was loaded: these carry over between
    // the passes of an iterative analysis.
    if (crushing.analysis_count == 0) {
        crushing.crushing_factor = 1.0;
        loads.vertical_pressure_areas.redim({{0, kSpan}, {0, kBlock}});
        loads.horizontal_pressure_areas.redim({{0, kSpan}, {0, kBlock}});
        model.block_corner_x.redim({{0, kSpan}, {0, kRing}, {0, kCornerBlock}, {0, kCorner}});
        model.block_corner_y.redim({{0, kSpan}, {0, kRing}, {0, kCornerBlock}, {0, kCorner}});
        model.support_top_outlined.redim({{0, kSpan}});
        model.support_top_x.redim({{0, kSpan}, {0, 5}});
        model.support_top_y.redim({{0, kSpan}, {0, 5}});
        crushing.iteration_load_factors.redim({{0, kIteration}});
    }

    // Then, at every reset. The passive-zone table reaches support span_count + 1, which a
    // gross-displacement repeat run of an 8-span bridge writes.
    loads.passive_zone_flags.redim({{0, kPassiveSupport}, {0, kSide}});
    model.boundary_joint_flags.redim({{0, kSpan}, {0, kJoint}});
    dims.total_blocks = 0.0;
    dims.le_row_count = 0;
    dims.ring_contact_row_count = 0;
    session.working_context.extra_equality_row_count = 0.0;
    dims.boundary_row_count = 0.0;
    dims.equality_row_count = 0;
    dims.total_rings = 0.0;
    dims.top_ring_block_count = 0.0;
    dims.spandrel_block_count = 0.0;
    session.model_file_location.scratch_folder = session.model_file_location.model_file_folder;
}

}  // namespace tavo
