// The engine solution drawn from the engine library's answers: the blocks in their displaced
// positions, the contact faces, constraint marks, line of thrust and hinges, the live-load
// boxes and the fill-pressure arrows of the load case. Library coordinates are metres; they are
// drawn at x = 1000 x, y = 1000 y + springing datum (mm), in single precision.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "analysis/session.h"
#include "output/plot_bridge.h"
#include "solvers/engine_library.h"

namespace tavo {

// The library's largest block displacement of the case's mechanism, unchanged: in mm (the one
// library value not in metres).
double get_engine_max_displacement(EngineLibrary& engine, std::int32_t load_case);

// The library reports its largest displacement in mm but moves the points it returns by `scale`
// times the mechanism in metres: this many of the first per one of the second.
inline constexpr double kEngineDisplacementMmPerMetre = 1000.0;

// The scale handed to the library's displaced-geometry calls for a result drawing: the largest
// vertex movement of the mechanism comes out as ring_depth x sqrt(magnification) / 5 (drawing mm;
// about 1.1 ring depths at the first drawing's magnification 30). `ring_depth` in mm,
// `largest_mm` as get_engine_max_displacement gives it; 0 (nothing moves) for a mechanism without
// movement or a largest displacement that is not finite.
double engine_displacement_scale(double magnification, double ring_depth, double largest_mm);

// Every ordinary block (engine_block_free_flags -1) outlined in the foreground colour at its
// displaced position; end blocks and blocks the library gives no valid answer for are skipped.
void draw_engine_displaced_blocks(AnalysisSession& session, EngineLibrary& engine,
                                  PlotCanvas& canvas, std::int32_t load_case, double scale);

// Contact faces (light green) and constraint marks (magenta filled boxes) of every contact the
// library answers for; with mode > 0, for the contacts of the block sweep, also the stored
// normal force (kN) and resultant position (mm from the face's middle), the line of thrust
// (light blue) and hinge discs where the resultant lies within 0.0001 of a face end. A contact
// whose answer is invalid or not finite is skipped; the thrust line never runs to a point that
// was not stored in this call.
void draw_engine_contacts(AnalysisSession& session, EngineLibrary& engine, PlotCanvas& canvas,
                          std::int32_t load_case, double scale, std::int16_t mode);

// Live-load boxes (light grey, filled, height in proportion to the load's intensity), the bar
// elements the library marks (mode > 0) and the red dead-load pressure arrows with the dark grey
// backing-zone fill elements. The fill-load points and marked blocks are made anew on every
// call; a block without a fill-load point in this call gets no arrow. Drawn before the blocks and
// contacts: the live loads of a dispersed axle make a solid band along the extrados, and the ring
// outline and hinge discs drawn after it stay visible on its light grey.
void draw_engine_loads_and_bars(AnalysisSession& session, EngineLibrary& engine,
                                PlotCanvas& canvas, std::int32_t load_case, double scale,
                                std::int16_t mode);

// The gross-displacement record of an engine solution, taken from the library's blocks at
// `scale` as the table road takes it from its ring chain, in the table road's drawing frame
// (x along the bridge, y of each span entry's frame raised by its level offset):
// - one joint record per joint of every ring of every span entry to `displaced_geometry` when
//   it is not null, in the layout the next build reads back (the support's base joint written
//   level, each ring's last joint from its last block's far face);
// - with the gross-displacement option on, gross_closure_error: the undisplaced x less the
//   displaced x of the intrados end of each ring's last joint, the last ring's standing (mm);
// - the quarter-point tracking over ring 1's voussoirs (armed whatever the option).
// A block the library gives no valid answer for is passed over, unless a record needs it: then
// ErrorKind::file is raised, so no file that would be read back misaligned is completed.
void record_engine_displaced_geometry(AnalysisSession& session, EngineLibrary& engine,
                                      std::ostream* displaced_geometry, std::int32_t load_case,
                                      double scale);

}  // namespace tavo
