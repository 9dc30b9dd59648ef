// The end of the model build after the fill-pressure pre-processing: the displaced-geometry
// reader is let go and, when spandrel walls are modelled, the horizontal masonry courses over
// every support are built in the polar form of JointGeometry (SpandrelJointGeometry).
// Lengths mm, angles rad, weights kN.
#pragma once

#include "analysis/session.h"

namespace tavo {

// Closes the displaced-geometry reader (working_context.span_reader) when
// displaced_geometry_written is 1.0; then, unless spandrel_model_on is 0, builds the courses of
// supports 1 .. span_count + 1, present or not: support k's entries 1 .. off_k copy ring 1's
// JointGeometry of span k, entries off_k + 1 .. off_k + c_k + 1 hold its courses and their bed
// joints (c_k = span_spandrel_count(k), each course H / c_k high, H the spandrel block's
// height), with spandrel_course_weight (the top course with the fill above it, never negative),
// the ring-side angles in spandrel_joint_offsets and, for a support that is present, the link
// from its top joint to its first course. The courses over support k lie in span k's frame
// (the right abutment's in the last span's). Expects the tables the model builder sized.
// Raises a division error for a ring-side bed-joint end on the intrados centre's level and a
// square-root error for a course below a neighbouring span's extrados circle; a course count
// beyond the joint tables raises a subscript error.
void build_spandrel_courses(AnalysisSession& session);

}  // namespace tavo
