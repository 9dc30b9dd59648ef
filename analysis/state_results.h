// Records of the programme and its results: the programme's sizes and row buffers, the
// solution per column, the load factor, the per-case results, and the state of the crushing
// and gross-displacement iterations.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "analysis/table_bounds.h"
#include "platform/checked_table.h"
#include "platform/vb_math.h"

namespace tavo {

// Sizes of the linear programme and the counts the reader and the model builder accumulate
// for it.
struct LpDimensions {
    std::int16_t column_count = 0;            // m, structural columns
    std::int16_t le_row_count = 0;            // inequality rows of contacts, spandrels, fill
    std::int16_t ring_contact_row_count = 0;  // inter-ring contacts as read; sizing starts from it
    std::int16_t equality_row_count = 0;
    // Equality rows of blocks fixed to the ring below: three per block of that ring each rests
    // on, and two for the bond the "MODEL5" stem adds (rows nothing writes).
    long bond_row_count = 0;
    double boundary_row_count = 0.0;               // one per flagged top-ring joint
    double row_count = 0.0;                        // n, whole number; the work row is n + 1
    double total_rings = 0.0;                      // over all spans
    double total_blocks = 0.0;                     // support and ring blocks over all spans
    std::int16_t ring_interface_sliding_rows = 0;  // 1 when tangential_friction is not 0
    std::int16_t spandrel_sliding_rows = 0;        // 1 when spandrel_friction is not 0
    double spandrel_block_count = 0.0;             // sum of springing_block_numbers
    double top_ring_block_count = 0.0;             // sum over spans of the top ring's blocks
    double inequality_row_total = 0.0;    // inequality plus boundary rows, written by formulate_lp
    std::int16_t fill_element_count = 0;  // columns and rows of fill elements

    // Rows: the <= rows, the boundary rows, three closure rows per ring, then one row per load
    // case; this is the first of those.
    long first_load_case_row() const
    {
        return static_cast<long>(le_row_count) + to_int32(boundary_row_count) +
               3L * to_int32(total_rings) + 1;
    }
};

// Row vectors that the formulation fills and hands to store_lp_row; sized by the sizing step.
struct LpRowBuffers {
    Table1<double> lp_row_x;  // (0..m + 1), m + 1 the right-hand side
    Table1<double> lp_row_y;
    Table1<double> lp_row_moment;
    Table1<double> lp_boundary_row;
    Table2<double> lp_load_rows;   // (case 0..load_case_count, column 0..m + load_case_count)
    Table1<double> lp_row_stored;  // (row 0..n + 1)
    // (row 0..Int(n + 1), column 0..m + load_case_count) the programme kept for the external
    // solvers: columns 1..m structural, m + c the right-hand side of load case c, row n + 1
    // the objective. Dimensioned by formulate_lp, filled by store_lp_row, read by the MPS writer.
    Table2<double> external_tableau;
    // (span 0..9, ring 0..7, joint 0..161) first programme column of every joint the closure
    // rows reached (support joints under every ring of their span); 0 for a joint no chain
    // reached. Cleared and filled by every formulation.
    Table3<double> joint_column_map;
    // Every end of a face between rings that has inequality rows of its own (not a bonded
    // block's): the face (span, upper ring, block of the lower ring, block of the upper one),
    // which end, its first row and row count, and the face's length (mm). Cleared and filled by
    // every formulation.
    struct RingFaceEnd {
        long span = 0;
        long upper_ring = 0;
        long lower_block = 0;
        long upper_block = 0;
        bool start = false;
        long row = 0;
        long row_count = 0;
        double length = 0.0;
    };
    std::vector<RingFaceEnd> ring_face_ends;
};

// Per programme column (0..7889) the solution value and whether it is active (a hinge or a
// sliding is present).
struct LpSolution {
    Table1<double> solution_values;
    Table1<std::int16_t> active_columns;
    Table1<double> previous_solution_values;
    Table1<std::int16_t> previous_active_columns;
    Table1<double> reduced_costs;
    double largest_solution_value = 0.0;
    float largest_contact_force = 0.0F;  // kN; 1E+10 after a reset
};

// The internal solver's dense tableau, (row 0..n + 2, column 0..n + m + 1); sized by the
// sizing step for solver code 0 only.
struct SimplexTableau {
    // Outcome codes held in simplex_status. 0 to 2 are the solver's classic outcomes; 3 to 5
    // are failures that end a phase without a usable tableau (nothing may be read from it).
    enum SimplexStatus : std::int16_t {
        kSimplexSolved = 0,
        kSimplexInfeasible = 1,      // phase 1 ended with a positive artificial sum
        kSimplexUnbounded = 2,       // phase 2 found an entering column without a leaving row
        kSimplexIterationLimit = 3,  // the iteration limit of the phase was reached
        kSimplexAborted = 4,         // abort_requested was found set at a yield point
        kSimplexPhaseOneError = 5,   // phase 1 found no leaving row, or a <= row with a
                                     // negative right-hand side that no slack can start,
                                     // or a value left negative that no step can repair,
                                     // or an optimum that fails the check against its rows
    };

    Table2<double> simplex_tableau;
    std::int16_t simplex_status = 0;       // SimplexStatus above: 0 solved, 1 infeasible, ...
    double artificial_column_count = 0.0;  // trailing columns phase 2 leaves out
    // (row 0..n) the column basic in each constraint row, kept from the phase-1 set-up on;
    // 0 for a redundant row that phase 1 dropped. Sized by phase 1.
    Table1<std::int32_t> basic_columns;
    double iteration_count = 0.0;  // elimination steps of the last phase call
    // The constraint rows 1..n as the phase-1 set-up leaves them (unit scale, a row with a
    // negative right-hand side negated), against which a phase checks its tableau and from
    // which it rebuilds it: by structural column 1..m (index 0 unused) its non-zero entries
    // (row, value), and by row 0..n the right-hand side. Set by phase 1.
    std::vector<std::vector<std::pair<std::int32_t, double>>> programme_columns;
    std::vector<double> programme_rhs;
};

struct AnalysisResult {
    double load_factor = 0.0;  // -99999 = no solution
    double previous_load_factor = 0.0;
    double m1_row_dual = 0.0;
    double m2_row_dual = 0.0;
};

// Per load case (1..load_case_count), sized by the reader.
struct LoadCaseResults {
    Table1<double> load_factors_by_case;
    Table1<std::string> solver_messages_by_case;
};

// Depth of the crushing zone per (span, ring, joint), mm, for a finite-strength analysis; sized
// by the model builder at the first build of a model.
struct CrushingDepths {
    Table3<double> crushing_depth;
    Table3<double> crushing_depth_previous;
    Table3<double> crushing_depth_saved;
    // Crisfield passes, a joint whose zone passes half its depth: the zone a (mm) at the low
    // end of the chord its ends are formulated with, from a to 2 x crushing_depth - a; 0 at
    // every other joint (the tangent at crushing_depth).
    Table3<double> crushing_chord_low;
};

// The low end of a joint's crushing chord, 0 where it has none.
inline double crushing_chord_low(const CrushingDepths& d, long k, long r, long j)
{
    return d.crushing_chord_low.contains(k, r, j) ? d.crushing_chord_low(k, r, j) : 0.0;
}

// The thrust at every joint of the table road's last result plot, (span, ring, joint), for the
// report: the normal force through the joint and where the line of thrust crosses it, measured
// from the joint's crushed first end (extrados side) towards its second end. The drawing of a
// result fills them (the springing joint of each ring is left as it was); the model builder
// sizes them by the largest ring count and clears them.
struct ThrustResults {
    Table3<double> thrust_positions;      // mm
    Table3<double> thrust_normal_forces;  // kN
};

struct CrushingIterationSettings {
    double finite_strength_on = 0.0;       // 1.0 / 0.0
    double crushing_strength = 0.0;        // N/mm2
    double iteration_method = 0.0;         // 1 Livesley, 0 Crisfield, -1 choose automatically
    std::int16_t auto_convergence_on = 0;  // 0 / 1
    double convergence_beta = 0.0;         // relaxation parameter
    double convergence_tolerance_percent = 0.0;
    double max_crushing_iterations = 0.0;
    std::int16_t analysis_count = 0;  // programmes formulated since loading, 0 = none
    double crushing_factor = 0.0;
    double previous_crushing_factor = 0.0;
    double plotted_analysis_count = 0.0;
    // Of the last solution drawn: the largest gap, over the joints, between the crushing zone
    // its forces need and the one its programme was formulated with, as a fraction of the
    // joint's depth (Livesley: only a zone too shallow counts). 0 before any.
    double depth_mismatch = 0.0;
    // The last pass of the run left everything as the pass before it did, its zones holding its
    // forces: the passes settled there, whatever the crushing factor.
    bool settled_at_repeat = false;
    Table1<float> iteration_load_factors;  // (iteration 0..100)
    // The beta that adjust_convergence_parameter left last time; kept between calls and between
    // projects (0.0 before its first call).
    double last_adjusted_beta = 0.0;
};

// What the drawing of a gross-displacement run tracks for the whole run of the program (not
// cleared by a reset or another project): the far end of a ring on the undisplaced model, and
// the intrados point of ring 1 a quarter span before the middle of the span that carries load
// case 1's first point load.
struct GrossDisplacementTracker {
    double closure_reference_x = 0.0;        // mm, recorded while analysis_count is 0
    double quarter_point_armed = 0.0;        // 1.0 once the point has been found
    double quarter_point_joint = 0.0;        // joint index of the block holding it
    double quarter_point_fraction = 0.0;     // along that block's crushed intrados chord
    double quarter_point_initial_y = 0.0;    // mm, when found
    double quarter_point_chord_angle = 0.0;  // rad, of the chord when found
    double quarter_point_vertical = 0.0;     // mm, latest vertical displacement
    double quarter_point_radial = 0.0;       // mm, latest radial displacement
};

struct GrossDisplacementState {
    double gross_displacement_option = 0.0;   // 1.0 = gross-displacement analysis
    double gross_displacement_run = 0.0;      // 0 none, 1 first run, 2 repeat run
    double displaced_geometry_written = 0.0;  // 1.0: next build reads the ".tv0" file
    bool displaced_geometry_built = false;    // the model in hand was built from that file
    // (support 0..9) accumulated support rotations; >= 0.5 switches on the passive zones.
    Table1<double> passive_support_flags{{0, bounds::kPassiveSupport}};
    double gross_vertical_displacement = 0.0;  // mm
    double gross_radial_displacement = 0.0;    // mm
    double gross_closure_error = 0.0;          // mm
};

}  // namespace tavo
