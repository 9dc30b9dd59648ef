// What the drawing of the table road's rings records for a gross-displacement analysis: the
// closure error of each ring's displaced chain, the displaced faces of every joint in the
// displaced-geometry file that the next pass builds on, and the vertical and radial
// displacement of the intrados point of ring 1 a quarter span before its span's middle.
#pragma once

#include "output/plot_bridge.h"

namespace tavo {

// After the block advance of a ring's last block: the far end's x, kept as the reference on
// the undisplaced model (analysis_count 0) and otherwise, with the option on, compared with it
// as gross_closure_error (mm).
void record_ring_closure(PlotContext& context);

// After the end-face points: the joint's record of five numbers (its crushed contact points 2
// and 1 relative to the span's origin in x, and its direction), when the option is on and the
// displaced-geometry file is open. The first joint of a span on a support is written level.
void record_displaced_geometry(PlotContext& context);

// After the end-face points: updates the quarter point's displacements (option on) and arms
// the tracker on the block whose crushed intrados chord spans the point (any mode, any option).
void track_quarter_point(PlotContext& context);

}  // namespace tavo
