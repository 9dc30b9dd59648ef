// The model builder's block loop: spans, rings and blocks, each block through its joint
// geometry, area and weight, springing substitution and polar geometry, loads and the block
// corner table, then the close of its ring and span.
#include "analysis/block_model_builder.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "analysis/block_model_stages.h"
#include "analysis/model_springing.h"
#include "analysis/spandrel_courses.h"
#include "platform/number_text.h"
#include "platform/vb_math.h"
#include "project/value_limits.h"

namespace tavo {
namespace {

constexpr double kHalfPi = kPi / 2.0;

// Weight of the ring blocks of a model whose stem begins "M3": 2.88 / 3.54 of the plain value.
constexpr double kM3WeightNumerator = 2.88;
constexpr double kM3WeightDenominator = 3.54;

// Displaced-geometry build: the top support block's load face is a level stretch this long
// (mm) ending at its upper joint's outer end.
constexpr double kDisplacedTopFaceLength = 96.0;

ModelPoint unit(double angle)
{
    return {std::cos(angle), std::sin(angle)};
}

ModelPoint corner(const AnalysisSession& s, SpringingCorner which, long span, long ring)
{
    return springing_corner(s.springing_corners, which, span, ring);
}

bool displaced_build(const AnalysisSession& s)
{
    return s.gross_displacement_state.displaced_geometry_written == 1.0;
}

// The profile that outlines the supports of this pass: the right one in the right abutment
// pass, the left one in every other. A side without its profile is computed.
bool support_profile_on(const AnalysisSession& s, const BlockLoop& loop)
{
    return loop.right_abutment_pass == 1.0 ? s.bridge_data.rhs_abutment_profile_on == 1.0
                                           : s.bridge_data.lhs_abutment_profile_on == 1.0;
}

// The right profile outlines the support at the right end of every span: its span end block.
bool span_end_profile_on(const AnalysisSession& s)
{
    return s.bridge_data.rhs_abutment_profile_on == 1.0;
}

bool user_defined(const AnalysisSession& s, long span)
{
    return s.springing_angles.span_has_user_shape(span) == 1.0;
}

bool right_abutment_pass(const BlockLoop& loop)
{
    return loop.right_abutment_pass == 1.0;
}

// The first two characters of the stem, upper-cased, are "M3".
bool m3_model(const std::string& stem)
{
    return stem.size() >= 2 && std::toupper(static_cast<unsigned char>(stem[0])) == 'M' &&
           stem[1] == '3';
}

// The polar angle of ring r's first radial joint and the equal step between its radial joints:
// the polar angles of the ring's springing corners nearer the crown, shared out in n steps.
struct VoussoirAngles {
    double first = 0.0;
    double step = 0.0;
};

VoussoirAngles voussoir_angles(const AnalysisSession& s, long k, long r)
{
    const double span = s.bridge_data.span_lengths(k);
    const double half_angle = s.model_builder_tables.span_half_angle(k);
    const SpringingAngles& angles = s.springing_angles;

    // A springing joint steeper than radial has its outer end nearer the crown.
    const ModelPoint p = kHalfPi - angles.lhs_springing_angles(k) < half_angle
                             ? corner(s, SpringingCorner::outer_left, k, r)
                             : corner(s, SpringingCorner::inner_left, k, r);
    const double left = kHalfPi - atn(checked_divide(p.y, span / 2.0 - p.x));
    const ModelPoint q = kHalfPi - angles.rhs_springing_angles(k) < half_angle
                             ? corner(s, SpringingCorner::outer_right, k, r)
                             : corner(s, SpringingCorner::inner_right, k, r);
    const double right_ring1_x = s.springing_corners.springing_inner_right_x(k, 1);
    const double right = kHalfPi - atn(checked_divide(q.y, span / 2.0 + q.x - right_ring1_x));
    const double step = checked_divide(left + right, s.block_model.ring_block_count(k, r));
    return {left - step, step};
}

// Ring set-up, step 1: the running angle and step of the ring's radial joints.
void set_voussoir_angles(const AnalysisSession& s, BlockLoop& loop)
{
    const VoussoirAngles a = voussoir_angles(s, loop.span, loop.ring);
    loop.voussoir_step = a.step;
    loop.voussoir_angle = a.first;
}

// The outer corners of the outermost ring's joints, for every segmental span (a user-defined
// span's come from its file).
void compute_extrados_back(AnalysisSession& s)
{
    ModelBuilderTables& builder = s.model_builder_tables;
    for (long k = 1; k <= s.bridge_data.span_count; ++k) {
        if (user_defined(s, k)) continue;
        const long t = s.block_model.span_ring_count(k);
        const long n = s.block_model.ring_block_count(k, t);
        std::vector<ModelPoint> outer_ends{corner(s, SpringingCorner::outer_left, k, t)};
        if (n > 1) {
            const VoussoirAngles a = voussoir_angles(s, k, t);
            const double half_span = s.bridge_data.span_lengths(k) / 2.0;
            const double radius = builder.ring_surface_radius(k, t);
            for (long j = 0; j + 1 < n; ++j) {
                const double theta = a.first - j * a.step;
                outer_ends.push_back(
                    {half_span - radius * std::sin(theta), radius * std::cos(theta)});
            }
        }
        outer_ends.push_back(corner(s, SpringingCorner::outer_right, k, t));
        set_extrados_back(builder, k, outer_ends);
    }
}

// Ring set-up, step 2: the first joint of block 1 and the support's centre line.
void set_start_points(AnalysisSession& s, BlockLoop& loop)
{
    const BridgeData& bridge = s.bridge_data;
    const long k = loop.span;
    const double half_base = bridge.pier_base_thickness(k) / 2.0;
    if (right_abutment_pass(loop)) {
        // The right abutment's top begins at the last span's right intrados springing.
        const ModelPoint springing = corner(s, SpringingCorner::inner_right, k - 1, 1);
        loop.support_centre = springing.x + bridge.pier_top_thickness(k) / 2.0;
        const double base = springing.y - bridge.pier_heights(k);
        loop.i1 = {loop.support_centre + half_base, base};
        loop.e1 = {loop.support_centre - half_base, base};
        s.springing_corners.springing_inner_left_y(k, 1) = springing.y;
    } else if (loop.joint_offset == 0) {
        // No support blocks: the ring starts at its left springing joint. (Not only for a first
        // span without a left abutment: a pier or abutment of no blocks starts there too,
        // rather than at its base.)
        loop.i1 = corner(s, SpringingCorner::inner_left, k, loop.ring);
        loop.e1 = corner(s, SpringingCorner::outer_left, k, loop.ring);
    } else {
        // A pier, or the left abutment: its top ends at the span's left intrados springing.
        const ModelPoint springing = corner(s, SpringingCorner::inner_left, k, 1);
        loop.support_centre = springing.x - bridge.pier_top_thickness(k) / 2.0;
        const double base = springing.y - bridge.pier_heights(k);
        loop.i1 = {loop.support_centre + half_base, base};
        loop.e1 = {loop.support_centre - half_base, base};
    }
}

// One side of a support's top: its top corner at the springing level and, where a span springs
// there, the outermost ring's outer springing corner and the next corners along that ring's
// back, all in the frame of the pass.
struct SupportSide {
    ModelPoint top;
    bool springing = false;
    ModelPoint outer;
    std::vector<ModelPoint> back;
};

// The support's outer side (smaller x: the previous span or the left abutment's back) and its
// inner side (the span, or the right abutment's back).
struct SupportSides {
    SupportSide outer;
    SupportSide inner;
};

// The outermost ring's back beyond its springing corner on side 1 (left) or 2 (right) of span
// `span`, shifted by `shift`.
std::vector<ModelPoint> extrados_back(const AnalysisSession& s, long span, int side,
                                      ModelPoint shift)
{
    const ModelBuilderTables& b = s.model_builder_tables;
    std::vector<ModelPoint> back;
    const long count = std::lround(b.extrados_back_count(span, side));
    for (long i = 1; i <= count; ++i) {
        back.push_back(
            ModelPoint{b.extrados_back_x(span, side, i), b.extrados_back_y(span, side, i)} + shift);
    }
    return back;
}

// A span's right springing carried onto a support top corner `top` standing where that span's
// inner right springing of ring 1 stands.
SupportSide right_springing_at(const AnalysisSession& s, long span, ModelPoint top)
{
    const ModelPoint springing = corner(s, SpringingCorner::inner_right, span, 1);
    const long t = s.block_model.span_ring_count(span);
    SupportSide side;
    side.top = top;
    side.springing = true;
    side.outer = top + (corner(s, SpringingCorner::outer_right, span, t) - springing);
    side.back = extrados_back(s, span, 2, top - springing);
    return side;
}

SupportSides support_sides(const AnalysisSession& s, const BlockLoop& loop)
{
    const long k = loop.span;
    const double half_top = s.bridge_data.pier_top_thickness(k) / 2.0;
    SupportSides sides;
    if (right_abutment_pass(loop)) {
        const ModelPoint springing = corner(s, SpringingCorner::inner_right, k - 1, 1);
        sides.outer = right_springing_at(s, k - 1, springing);
        sides.inner.top = {loop.support_centre + half_top, springing.y};
        return sides;
    }
    const ModelPoint springing = corner(s, SpringingCorner::inner_left, k, 1);
    const long t = s.block_model.span_ring_count(k);
    sides.inner.top = springing;
    sides.inner.springing = true;
    sides.inner.outer = corner(s, SpringingCorner::outer_left, k, t);
    sides.inner.back = extrados_back(s, k, 1, {0.0, 0.0});
    const ModelPoint far_top{loop.support_centre - half_top, springing.y};
    if (k == 1) {
        sides.outer.top = far_top;
    } else {
        sides.outer = right_springing_at(s, k - 1, far_top);
    }
    return sides;
}

bool falls_below_top(const SupportSide& side)
{
    return side.springing && side.outer.y < side.top.y;
}

double support_top_drop(const SupportSides& sides)
{
    double drop = 0.0;
    for (const SupportSide* side : {&sides.outer, &sides.inner}) {
        if (falls_below_top(*side)) drop = std::max(drop, side->top.y - side->outer.y);
    }
    return drop;
}

// The ring's back from its outer springing corner on, up to where it rises through the
// support's top level (on the line through its last corner, also beyond it).
std::vector<ModelPoint> back_to_top_level(const SupportSide& side)
{
    const double level = side.top.y;
    std::vector<ModelPoint> path{side.outer};
    for (const ModelPoint& next : side.back) {
        const ModelPoint from = path.back();
        if (next.y >= level) {
            const double along = (level - from.y) / (next.y - from.y);
            path.push_back({from.x + along * (next.x - from.x), level});
            return path;
        }
        path.push_back(next);
    }
    // The back ends below the level (or has no corner beyond the springing): its last chord
    // produced, or straight up where that does not rise.
    const ModelPoint from = path.back();
    const ModelPoint before = path.size() > 1 ? path[path.size() - 2] : from;
    const double rise = from.y - before.y;
    if (!(rise > 0.0)) {
        path.push_back({from.x, level});
    } else {
        path.push_back({from.x + (level - from.y) / rise * (from.x - before.x), level});
    }
    return path;
}

// The side's outline from its top corner up to its end of the support's top face: a ring
// rising from the corner ends at its outer springing corner; one falling below the support's
// top runs down the springing joint and back up the ring's back to the top level; a side
// without a ring rises to `cap`.
std::vector<ModelPoint> side_outline(const SupportSide& side, double cap)
{
    if (!side.springing) return {side.top, {side.top.x, cap}};
    if (!falls_below_top(side)) return {side.top, side.outer};
    std::vector<ModelPoint> outline{side.top};
    const std::vector<ModelPoint> back = back_to_top_level(side);
    outline.insert(outline.end(), back.begin(), back.end());
    return outline;
}

// The corner of the engine's quadrilateral on this side: the top face's end, or where a ring
// falls below the support's top, the support's top corner.
ModelPoint outline_corner(const SupportSide& side, double cap)
{
    if (falls_below_top(side)) return side.top;
    return side.springing ? side.outer : ModelPoint{side.top.x, cap};
}

// An outline with corners met twice in a row taken once.
std::vector<ModelPoint> without_repeats(const std::vector<ModelPoint>& all)
{
    std::vector<ModelPoint> outline;
    for (const ModelPoint& p : all) {
        if (outline.empty() || !(outline.back() == p)) outline.push_back(p);
    }
    while (outline.size() > 1 && outline.back() == outline.front()) outline.pop_back();
    return outline;
}

// The top support block's outline, I1, E1, the outer side up, the inner side down; corners met
// twice in a row once.
std::vector<ModelPoint> top_block_outline(const BlockLoop& loop,
                                          const std::vector<ModelPoint>& outer,
                                          const std::vector<ModelPoint>& inner)
{
    std::vector<ModelPoint> all{loop.i1, loop.e1};
    all.insert(all.end(), outer.begin(), outer.end());
    all.insert(all.end(), inner.rbegin(), inner.rend());
    return without_repeats(all);
}

// The part of `outline` on the side of the line from `a` to `b` where the cross product is not
// positive (Sutherland-Hodgman, one edge).
std::vector<ModelPoint> clipped_to_line(const std::vector<ModelPoint>& outline, ModelPoint a,
                                        ModelPoint b)
{
    auto side = [&](ModelPoint p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); };
    std::vector<ModelPoint> out;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const ModelPoint p = outline[i];
        const ModelPoint q = outline[(i + 1) % outline.size()];
        const double sp = side(p);
        const double sq = side(q);
        if (sp <= 0.0) out.push_back(p);
        if ((sp < 0.0 && sq > 0.0) || (sp > 0.0 && sq < 0.0)) {
            const double f = sp / (sp - sq);
            out.push_back({p.x + f * (q.x - p.x), p.y + f * (q.y - p.y)});
        }
    }
    return out;
}

// A support's top block whose outline is not the quadrilateral of its corners: under a
// springing joint that falls below the support's top (the support's own top, down to its top
// joint, less the ring that reaches into it), or a support of one block (its faces turn at its
// top corners). Its upper joint ends at the top face.
void outline_top_support_block(const AnalysisSession& s, BlockLoop& loop)
{
    const SupportSides sides = support_sides(s, loop);
    const bool dropped = loop.support_top_drop > 0.0;
    if (dropped) {
        // The top face runs level at the support's top between the ring backs, or up to a
        // rising ring's outer springing corner.
        const double level = sides.inner.top.y;
        const SupportSide& ring_side = sides.inner.springing ? sides.inner : sides.outer;
        const std::vector<ModelPoint> ring = side_outline(ring_side, level);
        const double cap = ring.back().y;
        const std::vector<ModelPoint> outer = side_outline(sides.outer, cap);
        const std::vector<ModelPoint> inner = side_outline(sides.inner, cap);
        loop.e2 = outer.back();
        loop.i2 = inner.back();
        loop.top_outline_outer = outline_corner(sides.outer, cap);
        loop.top_outline_inner = outline_corner(sides.inner, cap);
        // A springing joint or ring back that reaches out through a face of the support (or,
        // under a support of one block, through its base) leaves the masonry beyond it out:
        // the block is the support's own masonry less the ring, its outline never crossing
        // itself.
        std::vector<ModelPoint> outline = top_block_outline(loop, outer, inner);
        outline = clipped_to_line(outline, loop.i1, loop.e1);
        outline = clipped_to_line(outline, loop.e1, sides.outer.top);
        outline = clipped_to_line(outline, sides.inner.top, loop.i1);
        loop.top_outline = without_repeats(outline);
        return;
    }
    // One block: the top face as computed, the support's top corners between it and the base.
    loop.top_outline_outer = loop.e2;
    loop.top_outline_inner = loop.i2;
    loop.top_outline =
        top_block_outline(loop, {sides.outer.top, loop.e2}, {sides.inner.top, loop.i2});
}

// A support of several blocks has its top joint lowered by the drop of a springing joint below
// its top; the blocks under it share what is left of its height. A support no higher than the
// drop leaves them none (a height of 0 none at all): refused, naming the support's height.
void require_room_below_top(const AnalysisSession& s, const BlockLoop& loop)
{
    const double height = s.bridge_data.pier_heights(loop.span);
    if (loop.joint_offset < 2 || !(loop.support_top_drop > 0.0) || height > loop.support_top_drop)
        return;
    refuse_value(valid::support_height, height, "support " + std::to_string(loop.span - 1),
                 "a support of " + std::to_string(loop.joint_offset) +
                     " blocks must be higher than the " +
                     rounded_number_text(loop.support_top_drop, 1) +
                     " mm its springing joint falls below its top");
}

void set_up_ring(AnalysisSession& s, BlockLoop& loop)
{
    const long k = loop.span;
    const long r = loop.ring;
    loop.joint_offset = s.block_model.span_joint_offset(k);
    loop.ring_blocks = s.block_model.ring_block_count(k, r);
    if (!displaced_build(s)) {
        // A user-defined span takes its ring joints from its file; its voussoir angles would
        // serve nothing and could only fail.
        if (!right_abutment_pass(loop) && !user_defined(s, k)) set_voussoir_angles(s, loop);
        set_start_points(s, loop);
        loop.support_top_drop = 0.0;
        if (loop.joint_offset > 0 && !support_profile_on(s, loop)) {
            loop.support_top_drop = support_top_drop(support_sides(s, loop));
            require_room_below_top(s, loop);
        }
        Table3<double>& angle = s.joint_geometry.joint_angle;
        angle(k, r, 1) = kHalfPi;
        angle(k, r, loop.joint_offset + 1) = kHalfPi - s.springing_angles.lhs_springing_angles(k);
    }
    const bool last_span_without_abutment =
        s.bridge_data.rhs_abutment_present == 0.0 && k == s.bridge_data.span_count;
    loop.end_blocks = right_abutment_pass(loop) || last_span_without_abutment ? 0 : 1;
}

// A support block below the top one: the support cut into off - 1 blocks of equal height, its
// faces straight from the base thickness to the top thickness, symmetric about its centre line.
void build_support_block(AnalysisSession& s, JointFileSource& files, BlockLoop& loop)
{
    if (support_profile_on(s, loop) || displaced_build(s)) {
        files.read_support_joint(s, loop);
        return;
    }
    const BridgeData& bridge = s.bridge_data;
    const long k = loop.span;
    const double base = bridge.pier_base_thickness(k);
    const double top = bridge.pier_top_thickness(k);
    const long below_top = loop.joint_offset - 1;
    double height = checked_divide(bridge.pier_heights(k), below_top);
    double taper = checked_divide((base - top) * loop.block, to_int16(below_top * 2.0));
    if (loop.support_top_drop > 0.0) {
        // The support's top joint lies as far below the springing level as a springing joint
        // falls below it, so that no ring reaches into the blocks under the top one; the faces
        // still run straight from the base to the top thickness at the springing level.
        const double below = bridge.pier_heights(k) - loop.support_top_drop;
        height = checked_divide(below, below_top);
        taper = (base - top) / 2.0 *
                checked_divide(below * loop.block, below_top * bridge.pier_heights(k));
    }
    loop.e2 = {loop.support_centre - base / 2.0 + taper, loop.e1.y + height};
    loop.i2 = {loop.support_centre + base / 2.0 - taper, loop.i1.y + height};
    s.joint_geometry.joint_angle(k, loop.ring, loop.block + 1) = kHalfPi;
}

// The top support block: from the support's top up to the span's outermost extrados springing
// (for the right abutment: the last span's).
void build_top_support_block(AnalysisSession& s, JointFileSource& files, BlockLoop& loop)
{
    loop.top_outline.clear();
    if (support_profile_on(s, loop) || displaced_build(s)) {
        files.read_support_joint(s, loop);
        return;
    }
    const long k = loop.span;
    const BlockModel& model = s.block_model;
    // The second joint is set out from the support's top corners at the springing level: the
    // block's first joint, or, for a support of one block, whose first joint is its base, the
    // corners of its top thickness there.
    const double half_top = s.bridge_data.pier_top_thickness(k) / 2.0;
    const bool one_block = loop.joint_offset == 1;
    if (right_abutment_pass(loop)) {
        const long previous_top = model.span_ring_count(k - 1);
        const ModelPoint outer = corner(s, SpringingCorner::outer_right, k - 1, previous_top);
        const ModelPoint springing = corner(s, SpringingCorner::inner_right, k - 1, 1);
        const ModelPoint near_top = one_block ? springing : loop.e1;
        loop.e2 = near_top + (outer - springing);
        loop.i2 = {one_block ? loop.support_centre + half_top : loop.i1.x, outer.y};
    } else if (k == 1) {
        const ModelPoint outer =
            corner(s, SpringingCorner::outer_left, 1, model.span_ring_count(1));
        const double level = s.springing_corners.springing_inner_left_y(1, 1);
        const ModelPoint far_top =
            one_block ? ModelPoint{loop.support_centre - half_top, level} : loop.e1;
        loop.e2 = {far_top.x, far_top.y - level + outer.y};
        loop.i2 = outer;
    } else {
        // The previous span's outermost extrados springing carried into this span's frame.
        const long previous_top = model.span_ring_count(k - 1);
        const ModelPoint far_top =
            one_block ? ModelPoint{loop.support_centre - half_top,
                                   s.springing_corners.springing_inner_left_y(k, 1)}
                      : loop.e1;
        loop.e2 = far_top + (corner(s, SpringingCorner::outer_right, k - 1, previous_top) -
                             corner(s, SpringingCorner::inner_right, k - 1, 1));
        loop.i2 = corner(s, SpringingCorner::outer_left, k, model.span_ring_count(k));
    }
    if (one_block || loop.support_top_drop > 0.0) outline_top_support_block(s, loop);
}

// A voussoir between radial joints; the last one ends at the ring's right springing joint.
void build_voussoir(AnalysisSession& s, JointFileSource& files, BlockLoop& loop)
{
    const long k = loop.span;
    if (displaced_build(s) || user_defined(s, k)) {
        files.read_voussoir_joint(s, loop);
        return;
    }
    const long r = loop.ring;
    const double half_span = s.bridge_data.span_lengths(k) / 2.0;
    const double outer = s.model_builder_tables.ring_surface_radius(k, r);
    const double inner = s.model_builder_tables.ring_surface_radius(k, r - 1);
    const double theta = loop.voussoir_angle;
    Table3<double>& angle = s.joint_geometry.joint_angle;
    loop.e2 = {half_span - outer * std::sin(theta), outer * std::cos(theta)};
    loop.i2 = {half_span - inner * std::sin(theta), inner * std::cos(theta)};
    angle(k, r, loop.block + 1) = theta;
    loop.voussoir_angle = theta - loop.voussoir_step;

    if (loop.block == loop.joint_offset + loop.ring_blocks && !right_abutment_pass(loop)) {
        loop.e2 = corner(s, SpringingCorner::outer_right, k, r);
        loop.i2 = corner(s, SpringingCorner::inner_right, k, r);
        angle(k, r, loop.block + 1) =
            atn(checked_divide(loop.e2.y - loop.i2.y, loop.e2.x - loop.i2.x)) - kHalfPi;
    }
}

// The span end block above the next support, between the outermost extrados springings of this
// span and the next (carried into this span's frame; the two intrados springings stand the
// support's top thickness apart on one level). Before the right abutment's pass its corners are
// still 0, so the block is a triangle.
void build_span_end_block(AnalysisSession& s, JointFileSource& files, BlockLoop& loop)
{
    if (span_end_profile_on(s) || displaced_build(s)) {
        files.read_span_end_block(s, loop);
        return;
    }
    const long k = loop.span;
    const BlockModel& model = s.block_model;
    const double top = s.bridge_data.pier_top_thickness(k + 1);
    const long next_top = model.span_ring_count(k + 1);
    const ModelPoint springing = corner(s, SpringingCorner::inner_right, k, 1);
    const ModelPoint next_inner = corner(s, SpringingCorner::inner_left, k + 1, 1);
    const ModelPoint next_outer = corner(s, SpringingCorner::outer_left, k + 1, next_top);
    loop.i1 = corner(s, SpringingCorner::outer_right, k, model.span_ring_count(k));
    loop.e1 = {springing.x + top - (next_inner.x - next_outer.x),
               springing.y + (next_outer.y - next_inner.y)};
    loop.i2 = springing;
    loop.e2 = {springing.x + top, springing.y};
    s.joint_geometry.joint_angle(k, loop.ring, loop.block + 1) = -kHalfPi;
}

// Finite strength: each joint shortened at both ends along itself, the inner end by
// crushing_factor x crushing_depth, the outer end by crushing_factor x crushing_depth_previous.
// A first joint is moved here only where no block before moved it as its second joint. A
// support's top block keeps its second joint for the ring's springing; when it is the whole
// support its first joint is the base on the ground, which crushes as every joint does.
void apply_crushing_offsets(const AnalysisSession& s, BlockLoop& loop)
{
    const long k = loop.span;
    const long r = loop.ring;
    const long j = loop.block;
    const CrushingDepths& d = s.crushing_depths;
    const double factor = s.crushing_iteration_settings.crushing_factor;
    const double theta_a = s.joint_geometry.joint_angle(k, r, j);
    const double theta_b = s.joint_geometry.joint_angle(k, r, j + 1);
    if (j == 1 || (j == loop.joint_offset + 1 && user_defined(s, k))) {
        loop.i1 = loop.i1 - (factor * d.crushing_depth(k, r, j)) * unit(theta_a - kHalfPi);
        loop.e1 = loop.e1 - (factor * d.crushing_depth_previous(k, r, j)) * unit(theta_a + kHalfPi);
    }
    if (j == loop.joint_offset) return;
    loop.e2 = loop.e2 - (factor * d.crushing_depth_previous(k, r, j + 1)) * unit(theta_b + kHalfPi);
    loop.i2 = loop.i2 - (factor * d.crushing_depth(k, r, j + 1)) * unit(theta_b - kHalfPi);
}

// Self-weight of the block, first build only.
void store_block_weight(AnalysisSession& s, const BlockLoop& loop)
{
    if (s.crushing_iteration_settings.analysis_count != 0) return;
    const long k = loop.span;
    const long j = loop.block;
    const long offset = s.block_model.span_joint_offset(k);
    // mm2 x mm x kN/m3 x 1E-9 = kN
    double weight = loop.block_area.area * s.bridge_data.bridge_width *
                    s.material_properties.masonry_unit_weight * 1E-9;
    if (j > offset && m3_model(s.model_file_location.model_file_stem)) {
        weight = weight * kM3WeightNumerator / kM3WeightDenominator;
    }
    // A support carries its weight once, in ring 1.
    if (j <= offset && loop.ring > 1) weight = 0.0;
    s.block_load_tables.block_weights(k, loop.ring, j) = weight;
}

// The springing joints in place of the support blocks' joints at the springings: the top
// support block's upper joint becomes the ring's left springing joint, the span end block's
// first joint the ring's right springing joint, each shortened by the crushing depths.
void substitute_springing_joints(AnalysisSession& s, BlockLoop& loop)
{
    const long k = loop.span;
    const long r = loop.ring;
    const long j = loop.block;
    const CrushingDepths& d = s.crushing_depths;
    const double c = s.crushing_iteration_settings.finite_strength_on *
                     s.crushing_iteration_settings.crushing_factor;
    if (j == loop.joint_offset) {
        loop.saved_top_outer = loop.e2;
        loop.saved_top_inner = loop.i2;
        if (displaced_build(s)) {
            loop.saved_top_outer = {loop.e2.x - kDisplacedTopFaceLength, loop.e2.y};
            loop.saved_top_inner = loop.e2;
            set_springing_corner(s.springing_corners, SpringingCorner::outer_left, k, r, loop.e2);
            set_springing_corner(s.springing_corners, SpringingCorner::inner_left, k, r, loop.i2);
        } else if (!right_abutment_pass(loop)) {
            const double theta = s.joint_geometry.joint_angle(k, r, j + 1);
            loop.e2 = corner(s, SpringingCorner::outer_left, k, r) -
                      (c * d.crushing_depth_previous(k, r, j + 1)) * unit(theta + kHalfPi);
            loop.i2 = corner(s, SpringingCorner::inner_left, k, r) -
                      (c * d.crushing_depth(k, r, j + 1)) * unit(theta - kHalfPi);
        }
        loop.block_area.second_joint_length = distance(loop.i2, loop.e2);
    } else if (j == loop.joint_offset + loop.ring_blocks + 1) {
        const double theta = s.joint_geometry.joint_angle(k, r, j);
        loop.i1 = corner(s, SpringingCorner::inner_right, k, r) -
                  (c * d.crushing_depth(k, r, j)) * unit(theta - kHalfPi);
        loop.e1 = corner(s, SpringingCorner::outer_right, k, r) -
                  (c * d.crushing_depth_previous(k, r, j)) * unit(theta + kHalfPi);
        loop.block_area.first_joint_length = distance(loop.i1, loop.e1);
    }
}

// The polar description of the block's joints, stored in JointGeometry.
void store_joint_polar_geometry(AnalysisSession& s, BlockLoop& loop)
{
    const long k = loop.span;
    const long r = loop.ring;
    const long j = loop.block;
    JointGeometry& g = s.joint_geometry;
    loop.polar = compute_joint_polar_geometry(
        s.bridge_data, loop.span, loop.i1, loop.e1, loop.i2, loop.e2,
        loop.block_area.first_joint_length, loop.block_area.second_joint_length,
        g.joint_angle(k, r, j), g.joint_angle(k, r, j + 1), loop.block_area.centroid);
    JointPolarGeometry& p = loop.polar;
    if (j == loop.joint_offset) {
        // The top support block is loaded on its own upper joint.
        p.load_point = s.bridge_data.lhs_abutment_profile_on == 1.0
                           ? midpoint(loop.e1, loop.saved_top_outer)
                           : midpoint(loop.saved_top_outer, loop.saved_top_inner);
        const ModelPoint to_load = p.load_point - p.reference_point;
        p.load_distance = distance(p.reference_point, p.load_point);
        p.load_angle = direction_angle(to_load.x, to_load.y, DirectionRule::upward);
    }

    g.joint_position_angle(k, r, j) = p.first_position_angle;
    g.joint_position_angle(k, r, j + 1) = p.second_position_angle;
    g.joint_radius(k, r, j) = p.first_radius;
    g.joint_radius(k, r, j + 1) = p.second_radius;
    g.joint_second_angle(k, r, j) = p.second_angle;
    g.joint_second_radius(k, r, j) = p.second_distance;
    if (s.crushing_iteration_settings.analysis_count == 0) {
        g.joint_fourth_radius(k, r, j) = p.load_distance;
        g.joint_fourth_angle(k, r, j) = p.load_angle;
        g.joint_third_radius(k, r, j) = p.centroid_distance;
        g.joint_third_angle(k, r, j) = p.centroid_angle;
    }
}

// The block's corners along the bridge: x in span 1's frame, y above the span's inner left
// springing of ring 1 plus the level offset. The right abutment's corners go into the last
// span's frame. A finite-strength analysis keeps the corners of its first build.
void store_block_corners(AnalysisSession& s, const BlockLoop& loop)
{
    const CrushingIterationSettings& crushing = s.crushing_iteration_settings;
    const bool store = crushing.finite_strength_on == 0.0 ||
                       (crushing.finite_strength_on == 1.0 && crushing.analysis_count == 0);
    if (!store) return;
    const long k = loop.span;
    const double rap = loop.right_abutment_pass;
    const long datum_span = right_abutment_pass(loop) ? k - 1 : k;
    const double shift_x =
        loop.span_offset_x - (rap != 0.0 ? rap * (s.bridge_data.span_lengths(k - 1) +
                                                  s.bridge_data.pier_top_thickness(k))
                                         : 0.0);
    const double shift_y =
        loop.span_offset_y - s.springing_corners.springing_inner_left_y(datum_span, 1);
    const ModelPoint corners[4] = {loop.i1, loop.e1, loop.e2, loop.i2};
    BlockModel& model = s.block_model;
    for (int c = 1; c <= 4; ++c) {
        model.block_corner_x(k, loop.ring, loop.block, c) = corners[c - 1].x + shift_x;
        model.block_corner_y(k, loop.ring, loop.block, c) = corners[c - 1].y + shift_y;
    }
    if (loop.block != loop.joint_offset) return;
    const bool outlined = !loop.top_outline.empty();
    model.support_top_outlined(k) = outlined ? 1.0 : 0.0;
    if (!outlined) return;
    const ModelPoint top[5] = {loop.top_outline_outer, loop.top_outline_inner, loop.saved_top_outer,
                               loop.saved_top_inner, loop.block_area.centroid};
    for (int c = 1; c <= 5; ++c) {
        model.support_top_x(k, c) = top[c - 1].x + shift_x;
        model.support_top_y(k, c) = top[c - 1].y + shift_y;
    }
}

void build_block(AnalysisSession& s, JointFileSource& files, BlockLoop& loop)
{
    switch (block_kind(loop)) {
        case BlockKind::support:
            build_support_block(s, files, loop);
            break;
        case BlockKind::top_support:
            build_top_support_block(s, files, loop);
            break;
        case BlockKind::voussoir:
            build_voussoir(s, files, loop);
            break;
        case BlockKind::span_end:
            build_span_end_block(s, files, loop);
            break;
    }
    if (s.crushing_iteration_settings.finite_strength_on == 1.0 &&
        (loop.block != loop.joint_offset || loop.block == 1)) {
        apply_crushing_offsets(s, loop);
    }
    // Area, centroid and weight from the block's own corners, before the substitution.
    loop.block_area = compute_block_area_and_centroid(loop.i1, loop.e1, loop.i2, loop.e2);
    if (loop.block == loop.joint_offset && !loop.top_outline.empty()) {
        const PolygonArea outline = polygon_area_and_centroid(loop.top_outline);
        loop.block_area.area = outline.area > 0.0 ? outline.area : 1.0;
        loop.block_area.centroid = outline.centroid;
    }
    store_block_weight(s, loop);
    substitute_springing_joints(s, loop);
    store_joint_polar_geometry(s, loop);
    add_block_fill_loads(s, loop);
    add_block_live_loads(s, loop);
    store_block_corners(s, loop);
    loop.i1 = loop.i2;
    loop.e1 = loop.e2;
}

// The close of span k: the next span's frame lies the span and the next support's top further
// on, and as much higher as the span's right springing is above its left one (not after the
// last span, so the right abutment keeps the last span's level).
void advance_span_frame(const AnalysisSession& s, BlockLoop& loop)
{
    const long k = loop.span;
    const BridgeData& bridge = s.bridge_data;
    loop.span_offset_x += bridge.span_lengths(k) + bridge.pier_top_thickness(k + 1);
    if (k < bridge.span_count) {
        loop.span_offset_y += s.springing_corners.springing_inner_right_y(k, 1) -
                              s.springing_corners.springing_inner_left_y(k, 1);
    }
}

// Whether segments ab and cd cross at a point inside both (touching ends do not count).
bool segments_cross(ModelPoint a, ModelPoint b, ModelPoint c, ModelPoint d)
{
    auto side = [](ModelPoint p, ModelPoint q, ModelPoint x) {
        return (q.x - p.x) * (x.y - p.y) - (q.y - p.y) * (x.x - p.x);
    };
    return side(a, b, c) * side(a, b, d) < 0.0 && side(c, d, a) * side(c, d, b) < 0.0;
}

// A block of an outer ring whose inner face (the chord between its intrados corners) passes
// below the whole of the ring beneath, as a ring of few blocks does over a thin ring, overlaps
// that ring through its thickness: the rings' contacts are not defined and the roads would
// solve different models. Refused, naming span, ring and block (numbered from the springing).
void refuse_rings_passing_through(const AnalysisSession& s)
{
    const BlockModel& model = s.block_model;
    auto inner_face = [&model](long k, long r, long b, int c) {
        return ModelPoint{model.block_corner_x(k, r, b, c), model.block_corner_y(k, r, b, c)};
    };
    for (long k = 1; k <= s.bridge_data.span_count; ++k) {
        const long off = model.span_joint_offset(k);
        for (long r = 2; r <= model.span_ring_count(k); ++r) {
            const long outer = model.ring_block_count(k, r);
            const long inner = model.ring_block_count(k, r - 1);
            for (long b = off + 1; b <= off + outer; ++b) {
                const ModelPoint p = inner_face(k, r, b, 1);
                const ModelPoint q = inner_face(k, r, b, 4);
                for (long i = off + 1; i <= off + inner; ++i) {
                    if (!segments_cross(p, q, inner_face(k, r - 1, i, 1),
                                        inner_face(k, r - 1, i, 4)))
                        continue;
                    throw ValueRefused(
                        ErrorKind::invalid_argument,
                        "SPANDATA span " + std::to_string(k) + ", ring " + std::to_string(r) +
                            ", block " + std::to_string(b - off) + " of " + std::to_string(outer) +
                            ": its inner face passes below the whole of ring " +
                            std::to_string(r - 1) + " (" + std::to_string(inner) + " blocks, " +
                            rounded_number_text(model.ring_thickness(k, r - 1), 1) +
                            " mm thick), so the blocks of the two rings overlap; give ring " +
                            std::to_string(r) + " more blocks or ring " + std::to_string(r - 1) +
                            " more thickness");
                }
            }
        }
    }
}

}  // namespace

void set_extrados_back(ModelBuilderTables& tables, long k,
                       const std::vector<ModelPoint>& outer_ends)
{
    // Left: from the joint after the left springing towards the right springing; right: the
    // other way.
    const long n = static_cast<long>(outer_ends.size()) - 1;
    for (long i = 1; i <= n; ++i) {
        tables.extrados_back_x(k, 1, i) = outer_ends[i].x;
        tables.extrados_back_y(k, 1, i) = outer_ends[i].y;
        tables.extrados_back_x(k, 2, i) = outer_ends[n - i].x;
        tables.extrados_back_y(k, 2, i) = outer_ends[n - i].y;
    }
    tables.extrados_back_count(k, 1) = static_cast<double>(n);
    tables.extrados_back_count(k, 2) = static_cast<double>(n);
}

BlockKind block_kind(const BlockLoop& loop)
{
    if (loop.block < loop.joint_offset) return BlockKind::support;
    if (loop.block == loop.joint_offset) return BlockKind::top_support;
    if (loop.block <= loop.joint_offset + loop.ring_blocks) return BlockKind::voussoir;
    return BlockKind::span_end;
}

void build_block_model(AnalysisSession& session, const HostServices& hosts)
{
    const std::unique_ptr<JointFileSource> files = make_joint_file_source();
    build_block_model(session, hosts, *files);
}

void build_block_model(AnalysisSession& session, const HostServices& hosts, JointFileSource& files)
{
    size_model_tables(session, find_model_bounds(session));
    // A displaced-geometry build takes every corner from the displaced geometry.
    session.gross_displacement_state.displaced_geometry_built = displaced_build(session);
    if (!displaced_build(session)) {
        compute_springing_corners(session);
        compute_extrados_back(session);
    }

    BridgeData& bridge = session.bridge_data;
    BlockModel& model = session.block_model;
    BlockLoop loop;  // the running offsets start at 0
    const std::int16_t passes = to_int16(bridge.span_count + bridge.rhs_abutment_present);
    for (std::int16_t k = 1; k <= passes; ++k) {
        loop.span = k;
        loop.right_abutment_pass = 0.0;
        if (user_defined(session, k)) files.read_user_span_corners(session, loop);
        if (k == passes && bridge.rhs_abutment_present == 1.0) {
            loop.right_abutment_pass = 1.0;
            model.span_ring_count(k) = 1;
        }
        files.begin_span_pass(session, loop);
        for (std::int16_t r = 1; r <= model.span_ring_count(k); ++r) {
            loop.ring = r;
            set_up_ring(session, loop);
            const long last = loop.joint_offset + loop.ring_blocks + loop.end_blocks;
            for (long j = 1; j <= last; ++j) {
                loop.block = static_cast<std::int16_t>(j);
                build_block(session, files, loop);
            }
            files.end_ring(session, loop);
        }
        files.end_span(session, loop);
        advance_span_frame(session, loop);
    }
    // The corners are those of the first build; a rebuild keeps them.
    if (session.crushing_iteration_settings.analysis_count == 0 && !displaced_build(session)) {
        refuse_rings_passing_through(session);
    }
    complete_block_model(session, hosts);
    build_spandrel_courses(session);
}

}  // namespace tavo
