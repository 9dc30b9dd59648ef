// The geometry files of the joint geometry pass: the per-span geometry file of a user-defined
// span (".tv" & span), the abutment profiles (".adl", ".adr") the user places beside the
// project, and the displaced-geometry file (".tv0") of a gross-displacement rebuild. Each is a
// run of joint lines read through the block loop's JointFileSource seam. Lengths mm, angles rad.
#pragma once

#include <memory>

#include "analysis/block_model_builder.h"
#include "platform/item_reader.h"

namespace tavo {

// One joint line: the joint's inner and outer end (mm, in the frame of the pass that reads it)
// and its direction in the joint_angle convention (inner to outer along (-sin, cos)).
struct JointLine {
    ModelPoint inner;
    ModelPoint outer;
    double angle = 0.0;
};

// The next number of a geometry file. Numbers are separated by any run of blanks, commas or line
// ends, so empty items between separators are passed over. Raises ErrorKind::file at the end of
// the file or for a field that is not a number in file notation; ErrorKind::overflow beyond
// the double range.
double read_geometry_number(ItemReader& in);

// How read_geometry_number's failure begins: this text, the file's path, a tab and the cause.
inline constexpr const char* kUnreadableFile = "Unreadable file: ";

// The next five numbers as a joint line: x_in, y_in, x_out, y_out, angle. The angle is the
// file's where it gives the points' direction to 1E-9 rad or the points coincide, else the
// points' direction on the file's branch of the angle (the column only repeats it; a point
// moved by hand without it would give the table roads another joint than the engine's).
// Raises as read_geometry_number.
JointLine read_joint_line(ItemReader& in);

// The readers the program builds with. The per-span file and the displaced-geometry file are
// read on session.working_context.span_reader, the profiles on readers of the source's own, one
// per build. No reader reads beyond its file: a missing file, a file that ends before the pass
// has what it needs or a field that is not a number raises ErrorKind::file, which ends the
// build (the central procedure shows "No such file, or path incorrect" once).
// Beyond the hooks' contracts in block_model_builder.h:
// - a support of a single block read from a profile or the displaced geometry reads its base
//   joint and its top joint at block 1, so every later line is read for its own joint;
// - a user-defined span reads each ring's left springing line at its first voussoir also when
//   the left profile is on (the profile and the line give the same corners), so each ring
//   reads exactly its own lines;
// - before a span pass ends in a span end block, a user-defined next span's springing corners
//   are read from its file, so the end block reaches its extrados springing;
// - in a displaced-geometry rebuild the span end block's second joint is the next support's
//   joint at the springing with its ends swapped, so its direction is the line's less pi; the
//   right abutment's lines stand in the last span's frame and are not shifted.
std::unique_ptr<JointFileSource> make_geometry_file_source();

}  // namespace tavo
