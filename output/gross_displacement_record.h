// What the drawing of the table road's rings records for a gross-displacement analysis: the
// closure error of each ring's displaced chain, the displaced faces of every joint in the
// displaced-geometry file that the next pass builds on, and the vertical and radial
// displacement of the intrados point of ring 1 a quarter span before its span's middle.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "output/plot_bridge.h"

namespace tavo {

// One joint record of the displaced-geometry file: x of contact point 2, its y, x of contact
// point 1, its y (mm), the joint's direction (rad). Raises ErrorKind::file when it cannot be
// written.
void write_displaced_geometry_record(std::ostream& out, double x2, double y2, double x1,
                                     double y1, double direction);

// After the block advance of a ring's last block: the far end's x, kept as the reference on
// the undisplaced model (analysis_count 0) and otherwise, with the option on, compared with it
// as gross_closure_error (mm).
void record_ring_closure(PlotContext& context);

// After the end-face points: the joint's record of five numbers (its crushed contact points 2
// and 1 relative to the span's origin in x, and its direction), when the option is on and the
// displaced-geometry file is open. The first joint of a span on a support is written level; the
// right abutment's x are taken from the last span's origin, the frame its pass reads them in.
void record_displaced_geometry(PlotContext& context);

// After the end-face points: updates the quarter point's displacements (option on) and arms
// the tracker on the block whose crushed intrados chord spans the point (any mode, any option).
void track_quarter_point(PlotContext& context);

// The quarter-point step for block j of ring r of span k whose intrados chord runs from `from`
// (joint j) to `to` (joint j + 1), drawing mm; `span_offset_x` is the drawing's x of span k's
// origin. Both roads' drawings share it.
void track_quarter_point_on_chord(AnalysisSession& session, std::int16_t k, std::int16_t r, long j,
                                  double span_offset_x, const PlotPoint& from, const PlotPoint& to);

}  // namespace tavo
