// The block loop's fill-load step: the weight of the fill column standing on each top-ring
// block and the two areas over which the fill pressures act on its top face. Lengths mm,
// areas m2, loads kN.
#pragma once

#include "analysis/block_model_builder.h"

namespace tavo {

// For block loop.block of the top ring at the first build (analysis_count 0); otherwise does
// nothing. Leaves the top face's inclination (rad) and horizontal width (mm) in the working
// context for the live-load step, sets vertical_pressure_areas and horizontal_pressure_areas
// and, outside a gross-displacement run, vertical_fill_loads. A fill column that comes out
// negative gives a load of 0 and sets fill_below_arch_warning. At the top support block the
// support's own upper joint S1-S2 becomes the loaded face (unless an abutment profile gives the
// face) and its length replaces loop.block_area.second_joint_length. Raises what
// get_surface_level raises.
void compute_block_fill_loads(AnalysisSession& session, BlockLoop& loop);

}  // namespace tavo
