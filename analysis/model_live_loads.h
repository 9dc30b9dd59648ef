// Live loads: the axles of every load case spread down through the fill onto the top faces of
// the top ring's blocks as point loads (Boussinesq or uniform dispersal), then clipped to the
// uniform spread zones and scaled so that each axle's loads carry its intensity. Lengths mm,
// angles rad, forces kN.
#pragma once

#include <string>

#include "analysis/block_model_builder.h"

namespace tavo {

// Point loads per load case on the top face of block loop.block, for the blocks of the top
// ring from the top support block to the last voussoir, at the first build only; after
// compute_block_fill_loads, whose face inclination and width it reads. Every face an axle
// reaches gets five loads, one in the middle of each fifth of its loaded stretch, their
// magnitudes only proportional to the pressure until finish_point_loads scales them. Shares
// beyond an end of the bridge go onto a virtual level face with block number 0. A face with no
// horizontal extent gets no loads; the list's columns grow with a case's loads. Raises a
// division error for a zero depth where the dispersion needs one.
void place_block_point_loads(AnalysisSession& session, const BlockLoop& loop);

// After the block loop, whenever place_block_point_loads rebuilt the list in this build
// (analysis_count 0): with uniform dispersal clips every load to its axle's spread zone, then
// scales the loads of every axle to its intensity and raises largest_live_load_pressure
// (kN/mm) to the largest load per unit width. Leaves the list alone on later builds.
void finish_point_loads(AnalysisSession& session);

// True when some point load of `load_case` acts on a block of the bridge: a load on a block
// (not a share beyond an end) with a positive magnitude. Without one no live load reached the
// bridge (every axle over fill that lies below the arch, or beyond the bridge's ends), and no
// solver can find a failure load factor.
bool live_load_reaches_bridge(const AnalysisSession& session, long load_case);

// "No live load reached the bridge in load case " n ...: the message of such a case.
std::string no_live_load_text(long load_case);

}  // namespace tavo
