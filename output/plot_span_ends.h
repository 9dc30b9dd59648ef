// Drawing steps of the plotter that depend on the model only: the axle-load boxes of the load
// case shown, on the fill surface, and the outlines of each span's ends (a tick-ended face at a
// free end, the base line where the span starts on a support), on screen and in the script.
#pragma once

#include "output/plot_bridge.h"

namespace tavo {

// At the start of span pass k: a transparent box span_lengths(1) / 25 high over every load item
// of the current case standing on span k, from the item under load_item_cursor on, which it
// advances; the fill style is left solid. Draws nothing, leaving the fill style alone, without
// fill (no depth and no profile) or with a fill unit weight of 0. The walk stops at an item of
// another span, an empty item (span 0) and the end of the item table.
void draw_load_boxes(PlotContext& context);

// At the start of ring r of span pass k, with the pen placed: the left end (a free end, or the
// base line of the support the span starts on; nothing at a profile abutment) and, at the
// bridge's free right end, the right end. Each outline is also written as one constant-width
// polyline.
void draw_span_end_outlines(PlotContext& context);

}  // namespace tavo
