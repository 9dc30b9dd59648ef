// Records of the rigid-block model: the bridge data the reader fills, the block topology, the
// joint and springing geometry, the spandrel courses and the materials. Lengths in mm, angles
// in rad, forces in kN. Tables start empty unless their bounds are fixed for good; the reset
// and the model builder size the others.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <vector>

#include "analysis/table_bounds.h"
#include "platform/checked_table.h"

namespace tavo {

// The BRIDGEDATA part of the project and the spans and supports around it, as the analysis
// reader leaves them. Support k stands at the left end of span k; span_count + 1 is the right
// abutment.
struct BridgeData {
    std::int16_t span_count = 0;
    double fill_depth = 0.0;               // mm, level of a flat fill surface above the datum
    double bridge_width = 0.0;             // mm, out of plane
    Table1<double> span_lengths;           // (span 0..8) clear span, mm
    Table1<double> span_rise;              // (span 0..8) mm
    Table1<double> span_gap;               // (span 0..8) mm, always 0
    Table1<double> span_split_fractions;   // (span 0..7) crown position as a fraction of the span
    Table1<double> support_side_length;    // (span 0..8) drop of the right springing, mm
    Table1<double> pier_heights;           // (support 0..8) mm
    Table1<double> pier_top_thickness;     // (support 0..9) mm
    Table1<double> pier_base_thickness;    // (support 0..8) mm
    double tallest_pier_height = 0.0;      // mm
    double lhs_abutment_present = 0.0;     // 1.0 / 0.0
    double rhs_abutment_present = 0.0;     // 1.0 / 0.0; cleared by the reader, not the reset
    double lhs_abutment_profile_on = 0.0;  // 1.0: left end outline from the ".adl" file
    double rhs_abutment_profile_on = 0.0;  // 1.0: right end outline from the ".adr" file
    double spandrel_model_on = 0.0;        // 1.0: spandrel walls modelled
    Table1<std::int16_t> span_spandrel_count;  // (span 0..8) spandrel courses per support
    double systemdata_option = 0.0;            // first SYSTEMDATA value
    double systemdata_extra_row_flag = 0.0;    // second SYSTEMDATA value, 1.0 = extra equality row
    double spandrel_column_total = 0.0;        // sum of the spandrel block's course counts
};

// Topology of the block model. Joints of ring r of span k are span_joint_offset(k) + 1 ..
// span_joint_offset(k) + ring_block_count(k, r) + 1; block j lies between joints j and j + 1.
struct BlockModel {
    Table1<std::int16_t> span_ring_count;    // (span 0..8) rings; also the top ring's index
    Table2<std::int16_t> ring_block_count;   // (span 0..8, ring 0..7) the ring's own blocks
    Table1<std::int16_t> span_joint_offset;  // (span 0..span_count + 1) support blocks at the left
    Table2<double> ring_thickness;           // (span 0..8, ring 0..11) mm
    Table3<double> ring_bond_flags;          // (span, ring 0..7, block 0..160) 1.0 = bonded below
    std::int16_t ring_bond_count = 0;        // bonded blocks (sizing may add one)
    std::int16_t ring_bonds_read = 0;        // bonded blocks as read; sizing starts from it
    Table2<std::int16_t>
        boundary_joint_flags;           // (span 0..8, joint 0..161) 1 = flagged top-ring joint
    Table3<double> glued_joint_flags;   // (span 0..8, ring 0..7, joint 0..161) sum of 1, 4, 10
    double glued_joints_present = 0.0;  // 1.0 / 0.0
    // (span 0..8, ring 0..7, block 0..161, corner 0..4) mm: corners 1 and 4 on the ring's lower
    // side, 2 and 3 on its upper side, 1 and 2 on the face towards the previous block.
    Table4<double> block_corner_x;
    Table4<double> block_corner_y;
    // (support 0..8: span k's left support, span_count + 1 the right abutment) 1.0 where the
    // support's top block is not the quadrilateral of its corners: a springing joint falls below
    // the support's top, or the support is one block whose outline turns at its top corners.
    // Its weight then acts at support_top point 5, and the engine outlines it by points 1 and 2.
    Table1<double> support_top_outlined;
    // (support, point 0..5) mm, in the frame of the block corners: 1 and 2 the outline's upper
    // corners on the outer and inner side, 3 and 4 the top face's outer and inner end, 5 the
    // centroid.
    Table2<double> support_top_x;
    Table2<double> support_top_y;
};

// Polar geometry of every joint, (span 0..span_count + 1, ring 0..largest ring count + 1,
// joint 0..largest joint index + 5), sized by the model builder. Angles are absolute directions
// in the undisplaced model, rad; radii mm.
struct JointGeometry {
    Table3<double> joint_radius;          // reference point to each contact point
    Table3<double> joint_position_angle;  // how far the contact points lie back from the normal
    Table3<double> joint_angle;           // (-sin, cos) of it points from inner to outer end
    Table3<double> joint_second_radius;   // chord from joint j's far side to joint j + 1
    Table3<double> joint_second_angle;
    Table3<double> joint_third_radius;  // block j's self-weight point
    Table3<double> joint_third_angle;
    Table3<double> joint_fourth_radius;  // block j's load point on its upper face
    Table3<double> joint_fourth_angle;
};

// The ends of every ring at its springings, (span 0..span_count + 1, ring 0..largest ring
// count + 1), mm. Entry ring r + 1 repeats ring r's outer points as its inner points. Where the
// drawing numbers the corners, 1 is the outer and 2 the inner point at the left springing, 3
// the outer and 4 the inner point at the right springing.
struct SpringingCorners {
    Table2<double> springing_inner_left_x;
    Table2<double> springing_inner_left_y;  // ring 1: the span's level datum
    Table2<double> springing_outer_left_x;
    Table2<double> springing_outer_left_y;
    Table2<double> springing_inner_right_x;
    Table2<double> springing_inner_right_y;
    Table2<double> springing_outer_right_x;
    Table2<double> springing_outer_right_y;
};

// Springing angles per span (0..8), rad: as entered (999 user-defined shape, 998 automatic)
// and in effect.
struct SpringingAngles {
    Table1<double> lhs_angle_inputs;
    Table1<double> rhs_angle_inputs;
    Table1<double> lhs_springing_angles;
    Table1<double> rhs_springing_angles;
    Table1<double> span_has_user_shape;  // 1.0 for a user-defined span
};

// A block fixed to the ring below (block `upper` of ring `ring`) and a block of ring `ring` - 1
// it rests on (block `lower`).
struct BondedPair {
    long span = 0;
    long ring = 0;
    long upper = 0;
    long lower = 0;
    auto operator<=>(const BondedPair&) const = default;
};

// Joint `joint` of ring `ring` of span `span`.
struct RingJoint {
    long span = 0;
    long ring = 0;
    long joint = 0;
    auto operator<=>(const RingJoint&) const = default;
};

// For each joint of a multi-ring arch, where its ends rest on the neighbouring ring. Bounds of
// JointGeometry. The index tables hold block numbers as whole numbers.
struct RingInterfaceMatch {
    Table3<double> ring_match_first_index;   // block of ring r - 1 under joint J's inner point
    Table3<double> ring_match_first_radius;  // mm
    Table3<double> ring_match_first_angle;   // rad
    Table3<double> ring_match_second_index;  // block of ring r touched by joint J of ring r - 1
    Table3<double> ring_match_second_radius;
    Table3<double> ring_match_second_angle;
    // Pairs of a block fixed to the ring below and a block of that ring it rests on, counted
    // with the matches (bonded_block_pairs); none of their contact points takes an inequality.
    long bonded_pair_count = 0;
    // How the bonded blocks are held (plan_bond_rows): the pairs that keep their three equality
    // rows, the ring joints held shut by one row each, and the rows of both.
    std::vector<BondedPair> held_bond_pairs;
    std::vector<RingJoint> shut_ring_joints;
    long bond_row_count = 0;
};

// Working tables of the model builder that the reset sizes (span 0..8; span 0..8 by 0..8).
// Only the first two and ring_surface_radius are named by the model; the reset also sizes one
// further span table and five further span-by-ring tables, held here under neutral names until
// the model builder gives them a use.
struct ModelBuilderTables {
    Table1<double> span_intrados_radius;  // mm
    Table1<double> span_half_angle;       // rad
    Table1<double> span_working_table;
    Table2<double> ring_surface_radius;  // (span, surface) mm; 0 = intrados
    // (span, side 1 left / 2 right, corner 1..161) mm: the outer corners of the outermost
    // ring's joints from the one next to each springing towards the other springing, in the
    // span's frame; with its outer springing corner they give the ring's back where it meets a
    // support. extrados_back_count(span, side) corners are set.
    Table3<double> extrados_back_x;
    Table3<double> extrados_back_y;
    Table2<double> extrados_back_count;
    std::array<Table2<double>, 5> ring_working_tables;
};

// User-defined road or fill surface.
struct FillProfile {
    std::int16_t fill_profile_point_count = 0;  // 0 = flat fill at fill_depth
    Table2<double> fill_profile_points;  // (point 0..20, coordinate 0..2) x at 1, level at 2, mm
};

struct MaterialProperties {
    double masonry_unit_weight = 0.0;           // kN/m3
    double fill_unit_weight = 0.0;              // kN/m3
    double radial_friction = 0.0;               // between voussoirs
    double tangential_friction = 0.0;           // between rings
    double spandrel_friction = 0.0;             // spandrel contacts
    double fill_arch_friction_angle = 0.0;      // rad
    double classical_pressure_on = 0.0;         // 1.0 / 0.0
    float passive_pressure_coefficient = 0.0F;  // Kp
    double uniform_pressure_value = 0.0;        // kN/m2 as stored, signed; non-zero selects it
    double dispersal_angle = 0.0;               // rad
    double dispersal_type = 0.0;                // 1.0 = Boussinesq
    std::int16_t use_fill_elements = 0;         // non-zero: passive pressure by fill elements
    float backing_depth = 0.0F;                 // mm, 0 = no masonry backing
};

// Spandrel wall courses over each support in the form of JointGeometry, (span 0..span_count
// + 1, joint 0..largest joint index); filled only when the spandrel model is on.
struct SpandrelJointGeometry {
    Table2<double> spandrel_joint_radius;
    Table2<double> spandrel_joint_position_angle;
    Table2<double> spandrel_joint_angle;
    Table2<double> spandrel_second_radius;
    Table2<double> spandrel_second_angle;
    Table2<double> spandrel_third_radius;
    Table2<double> spandrel_third_angle;
    Table2<double> spandrel_fourth_radius;  // working table of the spandrel pass
    Table2<double> spandrel_fourth_angle;   // working table of the spandrel pass
    Table2<double> spandrel_fill_height;    // mm, fill level over each node
    Table2<double> spandrel_course_weight;  // kN
    Table3<double> spandrel_joint_offsets;  // (span, side 0..1, joint)
};

// Contacts between the spandrel courses and the outermost ring.
struct SpandrelLineHits {
    Table3<double> spandrel_hit_block;       // (span, ring, joint) block number
    Table3<double> spandrel_hit_distance;    // mm
    Table3<double> spandrel_hit_angle;       // rad
    Table2<double> joint_line_hit_block;     // (span, joint) block number
    Table2<double> joint_line_hit_distance;  // mm
    Table2<double> joint_line_hit_angle;     // rad
    Table2<double> springing_block_numbers;  // (span 0..8, end 0..1) ring blocks at the springing
    Table2<std::int16_t> pressure_block_range;  // (span 0..8, end 0..1) first and last block
    // Not 0: the vertical fill loads of the ring blocks outside the part between the two
    // spandrel walls are cleared; nothing sets it.
    double restrict_pressures_to_range = 0.0;
};

}  // namespace tavo
