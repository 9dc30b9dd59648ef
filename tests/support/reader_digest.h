// Everything the analysis reader of the project file writes into the session, as one text, so
// two reads can be compared whole.
#pragma once

#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <tuple>
#include <type_traits>

#include "analysis/session.h"

namespace tavo {

// Writes each dimension's bounds as [lo:hi], then visits every element with the last index
// changing fastest; strings are appended with a trailing '|', while numbers fold into one weighted
// sum printed once at the end, so a string table ends with the sum 0.
template <typename T, std::size_t Rank>
std::string table_digest(const Table<T, Rank>& t)
{
    std::ostringstream out;
    for (std::size_t d = 0; d < Rank; ++d) out << '[' << t.lbound(d) << ':' << t.ubound(d) << ']';
    // An empty table gives only its bounds, and the walk below, which reads t at the lower bounds,
    // never starts.
    if (t.empty()) return out.str();
    std::array<long, Rank> i{};
    for (std::size_t d = 0; d < Rank; ++d) i[d] = t.lbound(d);
    double sum = 0.0;
    double weight = 1.0;  // the place of a value counts: two values swapped give another digest
    for (;;) {
        // std::apply unpacks the Rank indices into the arguments of the table's call operator.
        const T& v = std::apply([&t](auto... s) -> const T& { return t(s...); }, i);
        if constexpr (std::is_same_v<T, std::string>)
            out << v << '|';
        else
            sum += (std::abs(static_cast<double>(v)) * 1.001 + static_cast<double>(v)) * weight;
        weight += 0.001;
        // Odometer step: raise the last index; on passing its upper bound reset it and carry into
        // the next lower dimension. For bounds [1:2][1:3] the order is
        // (1,1),(1,2),(1,3),(2,1),(2,2),(2,3).
        std::size_t d = Rank;
        while (d > 0) {
            --d;
            if (++i[d] <= t.ubound(d)) break;
            i[d] = t.lbound(d);
            // A carry out of dimension 0 means every index has been visited.
            if (d == 0) {
                out << sum;
                return out.str();
            }
        }
    }
}

// Everything the reader writes, as text: two digests are equal when the reader left the state
// as it found it.
inline std::string reader_digest(const AnalysisSession& s)
{
    // Each part of the session gets its own line ending in '\n', so a mismatch shows which part of
    // the state differs.
    std::ostringstream o;
    // Seventeen significant digits print any double distinctly, so a change in the last bit shows;
    // table_digest writes into its own stream and does not take this setting.
    o.precision(17);
    const BridgeData& b = s.bridge_data;
    const BlockModel& m = s.block_model;
    const SpringingAngles& a = s.springing_angles;
    const MaterialProperties& mp = s.material_properties;
    const LpDimensions& d = s.lp_dimensions;
    const LoadItemTable& li = s.load_item_table;
    const PointLoadList& pl = s.point_load_list;
    const AnalysisVehicleLibrary& v = s.analysis_vehicle_library;
    const AnalysisLoadCases& lc = s.analysis_load_cases;
    const CrushingIterationSettings& c = s.crushing_iteration_settings;
    const JobDetails& j = s.job_details;
    const AnalysisWorkingContext& w = s.working_context;
    // Scalars are separated by spaces, but table digests follow directly; each table digest opens
    // with '[', which keeps the boundary readable.
    o << b.span_count << ' ' << b.fill_depth << ' ' << b.bridge_width << ' '
      << b.tallest_pier_height << ' ' << b.lhs_abutment_present << ' ' << b.rhs_abutment_present
      << ' ' << b.lhs_abutment_profile_on << ' ' << b.rhs_abutment_profile_on << ' '
      << b.spandrel_model_on << ' ' << b.systemdata_option << ' ' << b.systemdata_extra_row_flag
      << ' ' << b.spandrel_column_total << table_digest(b.span_lengths) << table_digest(b.span_rise)
      << table_digest(b.pier_heights) << table_digest(b.pier_top_thickness)
      << table_digest(b.pier_base_thickness) << table_digest(b.span_spandrel_count) << '\n';
    o << table_digest(m.span_ring_count) << table_digest(m.ring_block_count)
      << table_digest(m.span_joint_offset) << table_digest(m.ring_thickness)
      << table_digest(m.ring_bond_flags) << m.ring_bond_count
      << table_digest(m.boundary_joint_flags) << table_digest(m.glued_joint_flags)
      << m.glued_joints_present << '\n';
    o << table_digest(a.lhs_angle_inputs) << table_digest(a.rhs_angle_inputs)
      << table_digest(a.lhs_springing_angles) << table_digest(a.rhs_springing_angles)
      << table_digest(a.span_has_user_shape) << '\n';
    o << mp.masonry_unit_weight << ' ' << mp.fill_unit_weight << ' ' << mp.radial_friction << ' '
      << mp.tangential_friction << ' ' << mp.spandrel_friction << ' ' << mp.fill_arch_friction_angle
      << ' ' << mp.classical_pressure_on << ' ' << mp.passive_pressure_coefficient << ' '
      << mp.uniform_pressure_value << ' ' << mp.dispersal_angle << ' ' << mp.dispersal_type << ' '
      << mp.use_fill_elements << ' ' << mp.backing_depth << '\n';
    // Counts derived from the block model sit here as plain integers, apart from the model's
    // tables above.
    o << d.ring_contact_row_count << ' ' << d.boundary_row_count << ' ' << d.total_rings << ' '
      << d.total_blocks << ' ' << d.ring_interface_sliding_rows << ' ' << d.spandrel_sliding_rows
      << ' ' << d.top_ring_block_count << '\n';
    o << table_digest(li.load_item_spans) << table_digest(li.load_item_positions)
      << table_digest(li.load_item_widths) << table_digest(li.load_item_intensities)
      << table_digest(li.load_item_dispersal_angles) << table_digest(li.load_item_spread_widths)
      << table_digest(li.case_load_item_counts) << li.max_load_items << ' '
      << li.legacy_load_item_count << table_digest(pl.point_load_count)
      << table_digest(pl.point_load_span) << table_digest(pl.point_load_magnitude) << '\n';
    o << v.vehicle_count << table_digest(v.vehicle_names) << table_digest(v.vehicle_axle_counts)
      << table_digest(v.axle_positions) << table_digest(v.axle_widths)
      << table_digest(v.axle_intensities) << lc.load_case_count
      << table_digest(lc.case_vehicle_counts) << table_digest(lc.case_vehicle_names)
      << table_digest(lc.case_vehicle_positions) << '\n';
    o << c.finite_strength_on << ' ' << c.crushing_strength << ' ' << c.iteration_method << ' '
      << c.auto_convergence_on << ' ' << c.convergence_beta << ' '
      << c.convergence_tolerance_percent << ' ' << c.max_crushing_iterations << '\n';
    // Job details are free text and are separated by '|' rather than spaces, since the values may
    // themselves contain spaces.
    o << j.bridge_name << '|' << j.bridge_elr << '|' << j.bridge_number << '|' << j.bridge_mileage
      << '|' << j.bridge_stations << '|' << j.assessor_name << '|' << j.assessing_organisation
      << '|' << j.bridge_type << '|' << j.job_comments << '\n';
    // reading_project_file and current_load_case are included, so a read that leaves either flag
    // or case changed gives a different digest.
    o << s.fill_profile.fill_profile_point_count << table_digest(s.fill_profile.fill_profile_points)
      << table_digest(s.block_load_tables.adv_char_changes)
      << table_digest(s.block_load_tables.passive_zone_flags) << s.user_shape_input.user_point_count
      << table_digest(s.user_shape_input.user_points) << s.unit_test_load.unit_test_load_on << ' '
      << s.gross_displacement_state.gross_displacement_option << ' ' << s.current_load_case << ' '
      << s.reading_project_file << '\n';
    // The bool from has_value() prints as 1 or 0, since the stream does not use boolalpha.
    o << w.spandrel_unit_weight << ' ' << w.spandrel_wall_width << ' ' << w.fill_load_width << ' '
      << w.spandrel_left_a << ' ' << w.spandrel_right_d << table_digest(w.span_ring_block_total)
      << table_digest(w.point_load_x) << w.span_reader.has_value() << '\n';
    return o.str();
}

}  // namespace tavo
