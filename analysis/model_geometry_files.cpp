// Readers of the per-span, abutment-profile and displaced-geometry files of the joint
// geometry pass.
#include "analysis/model_geometry_files.h"

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "analysis/model_springing.h"
#include "analysis/project_reader.h"
#include "analysis/project_reader_numbers.h"
#include "platform/errors.h"
#include "platform/number_text.h"
#include "platform/vb_math.h"

namespace tavo {
namespace {

ItemReader open_geometry_file(const ModelFileLocation& location, const std::string& extension)
{
    return ItemReader::from_file(
        std::filesystem::path(location.model_file_folder + location.model_file_stem + extension));
}

bool is_blank_text(const std::string& text)
{
    return text.find_first_not_of(" \t") == std::string::npos;
}

bool displaced_build(const AnalysisSession& s)
{
    return s.gross_displacement_state.displaced_geometry_written == 1.0;
}

bool user_defined(const AnalysisSession& s, long span)
{
    const Table1<double>& flags = s.springing_angles.span_has_user_shape;
    return flags.contains(span) && flags(span) == 1.0;
}

bool right_abutment_pass(const BlockLoop& loop)
{
    return loop.right_abutment_pass == 1.0;
}

// Reads a joint line into joint `joint` of the block in hand: its first joint (I1, E1) when
// `joint` is the block's number, else its second (I2, E2); joint_angle takes the line's angle.
void read_into_joint(AnalysisSession& s, BlockLoop& loop, ItemReader& in, long joint)
{
    const JointLine line = read_joint_line(in);
    if (joint == loop.block) {
        loop.i1 = line.inner;
        loop.e1 = line.outer;
    } else {
        loop.i2 = line.inner;
        loop.e2 = line.outer;
    }
    s.joint_geometry.joint_angle(loop.span, loop.ring, joint) = line.angle;
}

// Opens span k's per-span geometry file, sets IL, OL, IR, OR of each of its rings and its
// span length from it, and returns the reader standing after the header line.
ItemReader read_span_file_corners(AnalysisSession& s, long k)
{
    ItemReader in = open_geometry_file(s.model_file_location, ".tv" + std::to_string(k));
    read_geometry_number(in);  // the springing angles, read by the project reader
    read_geometry_number(in);
    const ItemReader after_header = in;
    SpringingCorners& corners = s.springing_corners;
    const BlockModel& model = s.block_model;
    const long top = model.span_ring_count(k);
    for (long r = 1; r <= top; ++r) {
        JointLine line = read_joint_line(in);
        set_springing_corner(corners, SpringingCorner::inner_left, k, r, line.inner);
        set_springing_corner(corners, SpringingCorner::outer_left, k, r, line.outer);
        std::vector<ModelPoint> outer_ends{line.outer};
        const long n = model.ring_block_count(k, r);
        for (long j = 1; j <= n; ++j) {
            line = read_joint_line(in);
            outer_ends.push_back(line.outer);
        }
        // The outermost ring's back next to each springing.
        if (r == top) set_extrados_back(s.model_builder_tables, k, outer_ends);
        set_springing_corner(corners, SpringingCorner::inner_right, k, r, line.inner);
        set_springing_corner(corners, SpringingCorner::outer_right, k, r, line.outer);
    }
    s.bridge_data.span_lengths(k) =
        corners.springing_inner_right_x(k, 1) - corners.springing_inner_left_x(k, 1);
    return after_header;
}

class GeometryFiles final : public JointFileSource {
public:
    void read_user_span_corners(AnalysisSession& s, BlockLoop& loop) override
    {
        s.working_context.span_reader = read_span_file_corners(s, loop.span);
    }

    void begin_span_pass(AnalysisSession& s, BlockLoop& loop) override
    {
        const BridgeData& bridge = s.bridge_data;
        profile_.reset();
        if (right_abutment_pass(loop)) {
            if (bridge.rhs_abutment_profile_on == 1.0) profile_ = open(s, ".adr");
        } else if (bridge.lhs_abutment_profile_on == 1.0) {
            profile_ = open(s, ".adl");
        }
        // The span end block above the next support reaches the next span's outermost
        // extrados springing; a user-defined next span has it only in its file.
        const long next = loop.span + 1;
        if (!displaced_build(s) && !right_abutment_pass(loop) && next <= bridge.span_count &&
            user_defined(s, next)) {
            read_span_file_corners(s, next);
        }
    }

    void read_support_joint(AnalysisSession& s, BlockLoop& loop) override
    {
        const bool displaced = displaced_build(s);
        ItemReader& in = displaced ? span_reader(s) : profile();
        // Block 1 starts at the support's base joint, also when it is the top block.
        if (loop.block == 1) read_into_joint(s, loop, in, 1);
        Table3<double>& angle = s.joint_geometry.joint_angle;
        const double springing_angle = angle(loop.span, loop.ring, loop.block + 1);
        read_into_joint(s, loop, in, loop.block + 1);
        // The ring's springing joint takes the place of a profile's top joint, so that joint
        // keeps the springing joint's direction; in the displaced geometry the top joint is
        // the springing joint itself.
        if (!displaced && loop.block == loop.joint_offset) {
            angle(loop.span, loop.ring, loop.block + 1) = springing_angle;
        }
    }

    void read_voussoir_joint(AnalysisSession& s, BlockLoop& loop) override
    {
        ItemReader& in = span_reader(s);
        const long k = loop.span;
        const long r = loop.ring;
        const long j = loop.block;
        SpringingCorners& corners = s.springing_corners;
        if (j == loop.joint_offset + 1) {
            // A user-defined ring starts with its own left springing line. In the displaced
            // geometry a support's top joint is the ring's left springing joint, read with the
            // support; without support blocks it is the ring's first line.
            if (!displaced_build(s) || loop.joint_offset == 0) read_into_joint(s, loop, in, j);
            set_springing_corner(corners, SpringingCorner::inner_left, k, r, loop.i1);
            set_springing_corner(corners, SpringingCorner::outer_left, k, r, loop.e1);
        }
        read_into_joint(s, loop, in, j + 1);
        if (j == loop.joint_offset + loop.ring_blocks) {
            set_springing_corner(corners, SpringingCorner::inner_right, k, r, loop.i2);
            set_springing_corner(corners, SpringingCorner::outer_right, k, r, loop.e2);
            s.bridge_data.span_lengths(k) =
                corners.springing_inner_right_x(k, 1) - corners.springing_inner_left_x(k, 1);
        }
    }

    void read_span_end_block(AnalysisSession& s, BlockLoop& loop) override
    {
        if (displaced_build(s)) {
            read_displaced_span_end(s, loop);
        } else {
            read_profile_span_end(s, loop);
        }
    }

    void end_ring(AnalysisSession& s, BlockLoop&) override
    {
        // The next ring reads the left profile from its start.
        if (s.bridge_data.lhs_abutment_profile_on == 1.0) profile_ = open(s, ".adl");
    }

    void end_span(AnalysisSession& s, BlockLoop& loop) override
    {
        profile_.reset();
        if (user_defined(s, loop.span)) s.working_context.span_reader.reset();
    }

private:
    static ItemReader open(const AnalysisSession& s, const char* extension)
    {
        return open_geometry_file(s.model_file_location, extension);
    }

    static ItemReader& span_reader(AnalysisSession& s)
    {
        std::optional<ItemReader>& reader = s.working_context.span_reader;
        if (!reader) raise_error(ErrorKind::file, "no geometry file open for the span");
        return *reader;
    }

    ItemReader& profile()
    {
        if (!profile_) raise_error(ErrorKind::file, "no abutment profile open");
        return *profile_;
    }

    // The right profile describes the support at the right end of the span being built, in its
    // frame, from the base up; the block's joints run from the span outwards, so inner and
    // outer ends change roles. Line off' + 1 (the top) is the first joint, line off' the
    // second.
    void read_profile_span_end(AnalysisSession& s, BlockLoop& loop)
    {
        ItemReader end_reader = open(s, ".adr");
        const long next_offset = s.block_model.span_joint_offset(loop.span + 1);
        Table3<double>& angle = s.joint_geometry.joint_angle;
        for (long line_number = 1; line_number <= next_offset + 1; ++line_number) {
            const JointLine line = read_joint_line(end_reader);
            if (line_number == next_offset) {
                loop.e2 = line.inner;
                loop.i2 = line.outer;
            }
            if (line_number == next_offset + 1) {
                loop.e1 = line.inner;
                loop.i1 = line.outer;
            }
            angle(loop.span, loop.ring, loop.block + 1) = line.angle - kPi;
        }
    }

    // The next support's joint at the springing (line off', or its only line) as the block's
    // second joint, ends swapped, then the reader set at the first line of the next ring, or
    // of the next pass after the span's top ring. The file holds every ring's records.
    void read_displaced_span_end(AnalysisSession& s, BlockLoop& loop)
    {
        const long k = loop.span;
        const BridgeData& bridge = s.bridge_data;
        const BlockModel& model = s.block_model;
        const long next_offset = model.span_joint_offset(k + 1);
        const long count = next_offset == 0 ? 1 : next_offset;
        ItemReader next = displaced_records_from(s, records_before(model, k + 1, 1));
        JointLine line;
        for (long i = 1; i <= count; ++i) line = read_joint_line(next);
        // A pier's lines stand in the next span's frame; the right abutment's, like its pass,
        // in the last span's.
        const double shift =
            k < bridge.span_count ? bridge.span_lengths(k) + bridge.pier_top_thickness(k + 1) : 0.0;
        loop.e2 = {line.inner.x + shift, line.inner.y};
        loop.i2 = {line.outer.x + shift, line.outer.y};
        s.joint_geometry.joint_angle(k, loop.ring, loop.block + 1) = line.angle - kPi;

        const long ahead = loop.ring < model.span_ring_count(k)
                               ? records_before(model, k, loop.ring + 1)
                               : records_before(model, k + 1, 1);
        s.working_context.span_reader = displaced_records_from(s, ahead);
    }

    // Records the plotter writes ahead of span k's ring r: every joint of every ring, support
    // joints included, of the spans before and of the rings before.
    static long records_before(const BlockModel& model, long k, long r)
    {
        long lines = 0;
        for (long m = 1; m <= k; ++m) {
            const long rings = m < k ? model.span_ring_count(m) : r - 1;
            for (long q = 1; q <= rings; ++q) {
                lines += 1 + model.span_joint_offset(m) + model.ring_block_count(m, q);
            }
        }
        return lines;
    }

    // The displaced-geometry file reopened and read past its header and `skipped` records.
    static ItemReader displaced_records_from(const AnalysisSession& s, long skipped)
    {
        double lhs = 0.0;
        double rhs = 0.0;
        ItemReader in = open_displaced_geometry_file(s.model_file_location, lhs, rhs);
        for (long i = 1; i <= skipped; ++i) read_joint_line(in);
        return in;
    }

    std::optional<ItemReader> profile_;  // the profile reader
};

}  // namespace

double read_geometry_number(ItemReader& in)
{
    // The file and the line are named (shared_routines: companion_file_lines).
    auto unreadable = [&in](const std::string& cause) {
        raise_error(ErrorKind::file, std::string(kUnreadableFile) + in.source() + "\t" + cause);
    };
    std::string text;
    do {
        if (in.at_end())
            unreadable("the file ends early, at line " + std::to_string(in.line_number()));
        text = in.read_number_text();
    } while (is_blank_text(text));
    if (!is_number_item_text(text)) {
        unreadable("line " + std::to_string(in.item_line()) + ": \"" + text.substr(0, 40) +
                   "\" is not a number");
    }
    return leading_number(text);
}

namespace {

// Joint ends closer than this (mm) give no direction; the angle column stands for them.
constexpr double kJointPointsApart = 1E-6;

// A column within this (rad) of its points' direction is the same joint written with fewer
// digits, and is kept as written.
constexpr double kJointAngleRoundOff = 1E-9;

}  // namespace

JointLine read_joint_line(ItemReader& in)
{
    JointLine line;
    line.inner.x = read_geometry_number(in);
    line.inner.y = read_geometry_number(in);
    line.outer.x = read_geometry_number(in);
    line.outer.y = read_geometry_number(in);
    line.angle = read_geometry_number(in);
    // The angle column repeats the joint's direction. The engine road takes the joint from its
    // points alone, so a column left stale by a hand edit would give the table roads another
    // joint: the points decide, on the column's own branch of the angle.
    const double dx = line.outer.x - line.inner.x;
    const double dy = line.outer.y - line.inner.y;
    if (std::hypot(dx, dy) > kJointPointsApart) {
        const double stale = std::remainder(std::atan2(-dx, dy) - line.angle, 2.0 * kPi);
        if (std::fabs(stale) > kJointAngleRoundOff) line.angle += stale;
    }
    return line;
}

std::unique_ptr<JointFileSource> make_geometry_file_source()
{
    return std::make_unique<GeometryFiles>();
}

}  // namespace tavo
