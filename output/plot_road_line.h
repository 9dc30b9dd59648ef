// The road or fill surface over the whole bridge, the dotted road level of the script, and the
// move of the span offsets on to the next span pass.
#pragma once

#include "output/plot_bridge.h"

namespace tavo {

// After the ring loop of span pass k. In the last pass, when the project has fill, draws the
// fill surface (get_surface_level of span 1) in about 100 segments from left of span 1's left
// springing to right of the last span's right one; with both ends at the same x it draws
// nothing. In every pass writes the road level as a dotted constant-width polyline at
// fill_depth above span 1's intrados springing. Then span_offset_x moves on by the span and the
// next support's top, and, when another pass follows, span_offset_y is recomputed for it.
void draw_road_line_and_advance(PlotContext& context);

}  // namespace tavo
