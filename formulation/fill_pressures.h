// Horizontal fill forces on the top ring's blocks before the programme is assembled: the
// backfill pressure option with its wedge-friction cap and passive zones, then the masonry
// backing's stiff pressure. Forces kN (signed, the sign gives the direction), areas m2.
#pragma once

#include "analysis/session.h"

namespace tavo {

// Sets horizontal_fill_forces of every block of every span (and of the right abutment) and
// their sum total_fill_pressure_force. Top-ring blocks get the uniform pressure times their
// signed horizontal area, or with the classical option -Kp times their vertical fill pressure
// times that area, capped by the fill-arch friction wedge and scaled by the span side's passive
// zone flag; support blocks and lower rings get 0 (support blocks keep theirs when the left
// abutment profile is on). Changes nothing when skip_fill_pressures is 1.0. Reads the block
// corner table; a vertical upper side is never capped.
void compute_fill_pressures(AnalysisSession& session);

// Blocks of each span's top ring that lie within backing_depth (mm) of the ring's end corners
// get the backing's pressure of 5000 kN/m2: horizontal_fill_forces := -5000 x their horizontal
// area. Other blocks and total_fill_pressure_force are left as they are.
void override_fill_pressures(AnalysisSession& session);

}  // namespace tavo
