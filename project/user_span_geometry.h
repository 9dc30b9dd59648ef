// User-defined arch shapes: a chain of tangent-continuous circular arcs fitted through the
// user's intrados points, offset outwards ring by ring, each ring cut into blocks of equal arc
// length, and the joints written to the span's per-span geometry file (".tv" & span).
// Lengths mm, angles rad.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "platform/checked_table.h"
#include "platform/host.h"

namespace tavo {

inline constexpr std::string_view kUserShapeFitErrorText =
    "An unidentified error has occurred (user-defined shape)!";
inline constexpr std::string_view kUserShapeFitErrorTitle = "TAVO";

// One joint line of a per-span geometry file: the joint's end on the ring's inner surface, its
// end on the outer surface (mm) and its direction (rad): the polar angle about the arc's centre
// less pi/2, 0 for a vertical joint, positive left of the crown, within (-pi, pi].
struct SpanJointLine {
    double x_in = 0.0;
    double y_in = 0.0;
    double x_out = 0.0;
    double y_out = 0.0;
    double angle = 0.0;
};

// True when the block between two joints is twisted: the outer-to-inner diagonals together are
// shorter than its inner and outer faces together, so `joint` crosses `previous`.
bool joints_cross(const SpanJointLine& previous, const SpanJointLine& joint);

// The fit of one span: its working tables and the joint lines of every ring.
struct UserSpanFit {
    // False when the fit failed (a circle that cannot be fitted, an arithmetic failure): the
    // tables then hold what was computed up to the failure and there are no joint lines.
    bool fitted = false;
    std::int16_t crown_point = 0;  // c: the first point of greatest y
    // v of the right-hand crown circle minus v of the left-hand one (mm). Circle c holds the
    // left-hand one; the right-hand one has the centre (-u_c, -v_c - crown_circle_offset).
    double crown_circle_offset = 0.0;
    // (surface 0..10, point 0..500) mm: surface 1 the user's points, surface r the inner
    // surface of ring r.
    Table2<double> ring_surface_x{{0, 10}, {0, 500}};
    Table2<double> ring_surface_y{{0, 10}, {0, 500}};
    // (point 0..500) circle x^2 + y^2 + 2u x + 2v y + w = 0 of each point: centre (-u, -v).
    // Point p <= c owns the arc from p - 1 to p, point p > c the arc from p to p + 1.
    Table1<double> circle_u{{0, 500}};
    Table1<double> circle_v{{0, 500}};
    Table1<double> circle_w{{0, 500}};
    // (ring 0..6, segment 0..90): radius (mm), arc length (mm) and polar angle of the left end
    // about its centre (rad) of ring r's inner surface along segment s (point s to s + 1).
    Table2<double> segment_radius{{0, 6}, {0, 90}};
    Table2<double> segment_length{{0, 6}, {0, 90}};
    Table2<double> segment_start_angle{{0, 6}, {0, 90}};
    // ring_joints[r - 1]: ring r's b_r + 1 joint lines from the left springing to the right.
    std::vector<std::vector<SpanJointLine>> ring_joints;
};

// Fits the shape of `span` from points(span, 1..point_count, 1 = x / 2 = y) (mm, x strictly
// increasing from the left springing) with ring_count rings of ring_thicknesses(r) (mm) and
// ring_block_counts(r) blocks, ring 1 the innermost.
// status (in/out) is never reset; it becomes `span` (when still 0) when:
// - a joint crosses the one before it or turns by more than pi/2 from it: the fit still holds
//   every joint line;
// - a circle cannot be fitted (a zero pivot, as for two neighbouring highest points) or any
//   arithmetic fails (a degenerate circle, an overflow): `fitted` is false. A zero pivot also
//   shows kUserShapeFitErrorText (exclamation, OK) on `messages` when that is not null.
// Raises ErrorKind::invalid_argument when the arguments break the editor's rules: 3..20
// points with x strictly increasing, 1..6 rings, every thickness and block count above 0.
UserSpanFit fit_user_span_shape(MessageHost* messages, std::int16_t& status, std::int16_t span,
                                std::int16_t point_count, const Table3<double>& points,
                                std::int16_t ring_count, const Table1<double>& ring_thicknesses,
                                const Table1<std::int16_t>& ring_block_counts);

// The per-span geometry file of a fitted span: the line "0 0" (the springing angles), then every
// ring's joint lines, ring 1 first, each number in its file form starting at the first
// 14-column print zone after the column that follows the number before; lines end CR LF.
// Raises ErrorKind::invalid_argument for a fit that failed.
void write_user_span_file(std::ostream& out, const UserSpanFit& fit);

// base & ".tv" & span: base is the folder and stem of the working copy ("/tmp/w/temp").
std::filesystem::path user_span_file_path(const std::filesystem::path& base, std::int16_t span);

// Fits the span and writes its per-span geometry file, replacing the file only once its new
// text is complete on disk. After a failed fit (status set, see fit_user_span_shape) the
// file is left as it was, so no meaningless geometry stands beside a project that keeps its
// old shape; a shape whose joints only fail the block checks is written in full.
// Raises ErrorKind::file when the file cannot be written, ErrorKind::invalid_argument as
// fit_user_span_shape does.
void write_user_span_geometry(const std::filesystem::path& base, MessageHost* messages,
                              std::int16_t& status, std::int16_t span, std::int16_t point_count,
                              const Table3<double>& points, std::int16_t ring_count,
                              const Table1<double>& ring_thicknesses,
                              const Table1<std::int16_t>& ring_block_counts);

// A user-defined span as a project file gives it: its intrados points and its rings.
struct UserSpanShape {
    std::vector<std::array<double, 2>> points;  // (x, y) mm, from the left springing
    std::vector<double> ring_thicknesses;       // mm, ring 1 (the innermost) first
    std::vector<double> ring_block_counts;      // ring 1 first
};

// Largest difference between a coordinate of the per-span geometry file and the same
// coordinate fitted again from the points (mm): the file holds 15 significant digits, and the
// points come back from their own 15-digit text, so a fit of the same points lands within
// about 1e-9 mm; a point edited by hand moves the joints by far more.
inline constexpr double kSpanFileCoordinateTolerance = 1e-3;
// The same for a joint direction (rad).
inline constexpr double kSpanFileAngleTolerance = 1e-6;

// Largest distance of a point from a stored intrados made by hand (mm): such files hold their
// numbers to 15 digits and points taken on them are typed to a hundredth of a millimetre or
// finer.
inline constexpr double kSpanFilePointTolerance = 1e-2;

// Both readers of a project check a user-defined span with it, so that the analysis (which
// builds from the per-span geometry file) and the editor (which fits the points again on OK)
// build one bridge. Empty when the file at `path` holds what the span's points and rings give:
// the line "0 0" and the joint lines of every ring as fit_user_span_shape makes them, every
// number within the tolerances above, or a geometry made by hand (another shape, rings or
// angles than the fit's) whose ring 1 intrados passes through every point (such a span is
// built as stored, as it always was); empty too when there is no file or the file holds a
// field that is not a number (the model build names such a file and its line itself). Otherwise the
// refusal, beginning with the span: "span 2 cannot be built from its points: ..." when the fit
// fails or sets its status, else "span 2: its points and rings do not give the span's stored
// geometry ...: ring 1, joint 3 differs ...".
std::string user_span_file_mismatch(const std::filesystem::path& path, int span,
                                    const UserSpanShape& shape);

// True when the file at `path` is the fit of the span's points and rings (within the tolerances
// above); false when there is none, or it was made otherwise (by hand, or without points).
bool span_file_is_fitted(const std::filesystem::path& path, int span, const UserSpanShape& shape);

// Largest magnitude of a number of a per-span geometry file (mm, rad): far beyond any bridge, and
// small enough that no square of a coordinate overflows.
inline constexpr double kSpanFileNumberLimit = 1e6;

// The first number of the per-span geometry file at `path` beyond kSpanFileNumberLimit, as the
// rest of a refusal naming the file and its line: "file temp.tv1, line 4: 1E308 (valid: from
// -1000000 to 1000000)"; empty when there is none or the file cannot be read.
std::string span_file_number_refusal(const std::filesystem::path& path);

// The inner ends of ring 1's `joints` joints in a per-span geometry file's text, at most `most`
// of them spread evenly, the first and the last always; empty when the text does not hold them.
std::vector<std::array<double, 2>> stored_intrados_points(const std::string& text,
                                                          std::size_t joints, std::size_t most);

}  // namespace tavo
