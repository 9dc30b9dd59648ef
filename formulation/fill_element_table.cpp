// Fill elements of the top ring: for each block the partner point its strut reaches.
#include "formulation/fill_element_table.h"

#include <cmath>

#include "analysis/table_bounds.h"
#include "platform/vb_math.h"

namespace tavo {
namespace {

namespace field = fill_element_field;

constexpr double kHalfPi = kPi / 2.0;
// Stands in for a zero x difference of a vertical upper side, mm: makes the slope finite.
constexpr double kVerticalSideDx = 1E-7;

struct Corners {
    double x[5] = {};
    double y[5] = {};
};

Corners block_corners(const BlockModel& m, long k, long r, long b)
{
    Corners c;
    for (int i = 1; i <= 4; ++i) {
        c.x[i] = m.block_corner_x(k, r, b, i);
        c.y[i] = m.block_corner_y(k, r, b, i);
    }
    return c;
}

struct PartnerPoint {
    double x = 0.0;       // X*, mm
    double length = 0.0;  // mm
    double angle = 0.0;   // rad, before the caller's direction rule
    double dx = 0.0;      // X* - xr, mm
};

// Where the strut at height h meets the upper side (corner 2 to 3) of a partner block, and that
// point's polar offset from the block's reference point (the middle of corners 1 and 2). A
// level side has no such point: the strut then ends at the side's end `level_end` (2 or 3),
// the end facing the pushing block.
PartnerPoint partner_point(const Corners& c, double h, int level_end)
{
    const double run = c.x[3] - c.x[2] == 0.0 ? kVerticalSideDx : c.x[3] - c.x[2];
    const double a = (c.y[3] - c.y[2]) / run;
    PartnerPoint p;
    p.x = a == 0.0 ? c.x[level_end] : (h - (c.y[2] - a * c.x[2])) / a;
    const double xr = (c.x[1] + c.x[2]) / 2.0;
    const double yr = (c.y[1] + c.y[2]) / 2.0;
    p.dx = p.x - xr;
    p.length = std::sqrt(p.dx * p.dx + (h - yr) * (h - yr));
    if (h == yr) {
        p.angle = 0.0;
    } else if (p.dx == 0.0) {
        p.angle = sgn(h - yr) * kHalfPi;  // straight above or below the reference point
    } else {
        p.angle = atn((h - yr) / p.dx);
    }
    return p;
}

// The polar offset (length, angle) of point (x, y) from the reference point of joint `joint`
// (the middle of the corner-1/corner-2 side of its block). A strut that ends on a support
// bears on it at its own height, not at the joint below the support's top block.
void support_offset(const BlockModel& m, long span, long ring, long joint, double x, double y,
                    double& length, double& angle)
{
    const Corners c = block_corners(m, span, ring, joint);
    const double dx = x - (c.x[1] + c.x[2]) / 2.0;
    const double dy = y - (c.y[1] + c.y[2]) / 2.0;
    length = std::hypot(dx, dy);
    angle = std::atan2(dy, dx);
}

void set_partner(Table4<double>& t, long k, long w, long b, double type, long span, long ring,
                 long joint, double length, double angle)
{
    t(k, w, b, field::type) = type;
    t(k, w, b, field::partner_span) = span;
    t(k, w, b, field::partner_ring) = ring;
    t(k, w, b, field::partner_joint) = joint;
    t(k, w, b, field::partner_length) = length;
    t(k, w, b, field::partner_angle) = angle;
}

// Falling upper side: the fill pushes towards the next span or the right support.
void push_right(AnalysisSession& s, long k, long w, long o, long n, long b, double xm, double h)
{
    const BridgeData& bridge = s.bridge_data;
    const BlockModel& model = s.block_model;
    Table4<double>& t = s.block_load_tables.fill_element_table;
    const long last_span = bridge.span_count;
    if (k == last_span && bridge.rhs_abutment_present != 0.0) {
        const long support = last_span + 1;
        const long ring1_last = model.ring_block_count(k, 1) + o;
        const double run = bridge.pier_top_thickness(support) / 2.0 +
                           model.block_corner_x(k, 1, ring1_last, 4) - xm;
        double length = 0.0, angle = 0.0;
        support_offset(model, support, 1, model.span_joint_offset(support), xm + run, h, length,
                       angle);
        set_partner(t, k, w, b, 1.0, support, 1, model.span_joint_offset(support), length, angle);
        t(k, w, b, field::length) = run;
        return;
    }
    if (k == last_span) {
        t(k, w, b, field::type) = 2.0;
        t(k, w, b, field::length) = model.block_corner_x(k, w, o + n, 3) - xm;
        return;
    }
    // The next span's rising half: the first block reaching the strut's height.
    const long next = k + 1;
    const long wn = model.span_ring_count(next);
    const long bound = cint(vb_int((model.ring_block_count(next, wn) + 1) / 2.0) +
                            model.span_joint_offset(next) + 1);
    long j = 1;
    Corners c = block_corners(model, next, wn, j);
    while (j < bound && !(c.y[3] >= h && c.y[2] <= c.y[3])) {
        ++j;
        c = block_corners(model, next, wn, j);
    }
    if (c.y[3] < h) {
        const JointGeometry& g = s.joint_geometry;
        set_partner(t, k, w, b, 1.0, next, wn, j - 1, g.joint_fourth_radius(next, wn, j - 1),
                    g.joint_fourth_angle(next, wn, j - 1));
        return;
    }
    const PartnerPoint p = partner_point(c, h, 2);
    set_partner(t, k, w, b, 1.0, next, wn, j, p.length, p.dx < 0.0 ? p.angle + kPi : p.angle);
    t(k, w, b, field::length) = p.x - xm;
}

// Rising upper side: the fill pushes towards the previous span or the left support.
void push_left(AnalysisSession& s, long k, long w, long b, double xm, double h)
{
    const BlockModel& model = s.block_model;
    Table4<double>& t = s.block_load_tables.fill_element_table;
    if (k == 1 && model.span_joint_offset(1) != 0) {
        const long top_support = model.span_joint_offset(1);
        // To the middle of the abutment's top, between its outer face and the springing.
        const double run = xm - model.block_corner_x(k, w, top_support, 2) / 2.0;
        double length = 0.0, angle = 0.0;
        support_offset(model, 1, 1, top_support, xm - run, h, length, angle);
        set_partner(t, k, w, b, -1.0, 1, 1, top_support, length, angle);
        t(k, w, b, field::length) = run;
        return;
    }
    if (k == 1) {
        t(k, w, b, field::type) = -2.0;
        t(k, w, b, field::length) = xm - model.block_corner_x(k, w, 1, 2);
        return;
    }
    // The previous span's falling half: the first block at or below the strut's height.
    const long previous = k - 1;
    const long wp = model.span_ring_count(previous);
    const long blocks = model.ring_block_count(previous, wp);
    const long offset = model.span_joint_offset(previous);
    const long last = blocks + offset + 1;
    long i = cint(vb_int(blocks / 2.0) + offset);
    Corners c = block_corners(model, previous, wp, i);
    while (i < last && !(c.y[3] <= h && c.y[3] <= c.y[2])) {
        ++i;
        c = block_corners(model, previous, wp, i);
    }
    if (c.y[2] < h) {
        const JointGeometry& g = s.joint_geometry;
        set_partner(t, k, w, b, -1.0, previous, wp, i, g.joint_fourth_radius(previous, wp, i),
                    g.joint_fourth_angle(previous, wp, i));
        return;
    }
    const PartnerPoint p = partner_point(c, h, 3);
    set_partner(t, k, w, b, -1.0, previous, wp, i, p.length, p.angle);
    t(k, w, b, field::length) = xm - p.x;
}

}  // namespace

void build_fill_element_table(AnalysisSession& session)
{
    using namespace bounds;
    BlockLoadTables& loads = session.block_load_tables;
    loads.fill_element_table.redim({{0, kSpan}, {0, kRing}, {0, kBlock}, {0, field::length}});
    std::int16_t& count = session.lp_dimensions.fill_element_count;
    count = 0;
    if (session.material_properties.use_fill_elements == 0) return;

    const BridgeData& bridge = session.bridge_data;
    const BlockModel& model = session.block_model;
    const long passes = cint(bridge.span_count + bridge.rhs_abutment_present);
    for (long k = 1; k <= passes; ++k) {
        const long w = model.span_ring_count(k);
        const long o = model.span_joint_offset(k);
        const long n = model.ring_block_count(k, w);
        for (long b = o + 1; b <= o + n; ++b) {
            const Corners c = block_corners(model, k, w, b);
            const double xm = (c.x[2] + c.x[3]) / 2.0;
            const double h = (c.y[2] + c.y[3]) / 2.0;
            if (c.y[2] > c.y[3]) {
                push_right(session, k, w, o, n, b, xm, h);
            } else if (c.y[2] < c.y[3]) {
                push_left(session, k, w, b, xm, h);
            }
            if (loads.horizontal_fill_forces(k, w, b) != 0.0) {
                count = to_int16(count + 1.0);
            } else {
                loads.fill_element_table(k, w, b, field::type) = 0.0;
            }
        }
    }
}

}  // namespace tavo
