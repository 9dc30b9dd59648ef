// The contacts between each span's outermost ring and the spandrel courses over its two
// supports, found both ways (SpandrelLineHits): the ring-side corner of every course bed joint
// on a ring block's extrados, and the extrados end of every ring joint on a course's ring-side
// face. Lengths mm, angles rad.
#pragma once

#include "analysis/session.h"

namespace tavo {

// Does nothing unless spandrel_model_on is not 0. Otherwise, for every span and both its ends
// (side 0 the courses of support s, side 1 those of support s + 1), in span s's frame:
// spandrel_hit_block / _distance / _angle (s, side, bed joint j) for the course corners that lie
// over a ring block's extrados (the later block on a shared boundary; the search of an end
// stops at the first corner on the crown), springing_block_numbers (s, side) = j - off_k - 1 of
// the last bed joint that found a block, pressure_block_range (s, side) = the block of the top
// bed joint (0 without courses), joint_line_hit_block / _distance / _angle (s, ring joint b) for
// the ring joints whose extrados end lies beside a course face, and adds the
// springing_block_numbers to lp_dimensions.spandrel_block_count. The four offsets are those of
// the first course's inner end at the two end supports when no abutment is modelled there
// (spandrel_left_a, spandrel_left_b, spandrel_right_c, spandrel_right_d of the working
// context, mm). With restrict_pressures_to_range not 0 it also clears the vertical fill loads
// of the top-ring blocks outside each span's pressure range. Expects the courses built by
// build_spandrel_courses and the tables the model builder cleared. No failure of its own; an
// index beyond the tables raises a subscript error.
void prepare_spandrel_geometry(AnalysisSession& session, double left_dx, double left_dy,
                               double right_dx, double right_dy);

}  // namespace tavo
