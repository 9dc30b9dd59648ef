// First stage of the model build: the bounds of the per-joint tables, their sizing (which
// tables survive the rebuilds of an iterative analysis), the intrados circles and the springing
// corners of every ring of a segmental span. Lengths mm, angles rad.
#pragma once

#include <cstdint>

#include "analysis/block_geometry.h"
#include "analysis/session.h"

namespace tavo {

// The model's table bounds for the project just read.
struct ModelBounds {
    std::int16_t max_ring_count = 0;     // M: the largest ring count of any span
    std::int16_t joint_index_bound = 0;  // J: the largest off + n + 5 of any span and ring
};

// M and J over spans 1 .. span_count and the right abutment. The right abutment's pass writes
// its support joints 1 .. off + 1 as ring 1 before it has a ring count, so they count as a ring
// of no blocks; a right abutment with more blocks than the spans' joints then still fits.
ModelBounds find_model_bounds(const AnalysisSession& session);

// Sizes (and so clears) the model's per-span, per-ring and per-joint tables to the bounds, span
// 0 .. span_count + 1. The crushing depths, block weights, third and fourth joint points and ring
// interface matches only while analysis_count is 0, the fill loads only then and outside a
// gross-displacement run; everything else at every call.
void size_model_tables(AnalysisSession& session, const ModelBounds& bounds);

// Intrados radius, half-angle and ring surface radii of every segmental span, then the four
// springing corners of every ring (ring m + 1 repeating ring m's outer corners as its inner
// ones). User-defined spans are left at 0. Raises a division error for a zero rise or span and
// for a springing face perpendicular to the radius.
void compute_springing_corners(AnalysisSession& session);

// The springing corners as points: IL, OL, IR, OR of ring r of span k.
enum class SpringingCorner { inner_left, outer_left, inner_right, outer_right };
ModelPoint springing_corner(const SpringingCorners& corners, SpringingCorner which, long span,
                            long ring);
void set_springing_corner(SpringingCorners& corners, SpringingCorner which, long span, long ring,
                          ModelPoint p);

}  // namespace tavo
