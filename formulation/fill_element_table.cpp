// Fill elements of the top ring: for each block the partner point its strut reaches.
#include "formulation/fill_element_table.h"

#include <algorithm>
#include <cmath>

#include "analysis/table_bounds.h"
#include "platform/vb_math.h"

namespace tavo {
namespace {

namespace field = fill_element_field;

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

// Where the strut at height h meets the line of a partner block's upper side (corner 2 to 3).
// A level side has no such point: the strut then ends at the side's end `level_end` (2 or 3),
// the end facing the pushing block.
double crossing_x(const Corners& c, double h, int level_end)
{
    const double run = c.x[3] - c.x[2] == 0.0 ? kVerticalSideDx : c.x[3] - c.x[2];
    const double a = (c.y[3] - c.y[2]) / run;
    return a == 0.0 ? c.x[level_end] : (h - (c.y[2] - a * c.x[2])) / a;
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

// A strut from (xm, h) on block b of span k's top ring w, horizontal towards the neighbouring
// span k + d (d = 1 the next, -1 the previous), ends where that line first meets something
// solid, on the block it meets, at its own height: the top of the pier between the spans where
// the neighbour's extrados springing stands above h, else the first block of the neighbour's
// near half (top ring, from the pier up to its crown) whose upper side reaches h. Where the
// neighbour's crown stays below h the fill at h rests on that crown: the strut ends on the near
// half's highest block, above its crown-side end.
void bear_on_neighbour(AnalysisSession& s, long k, long w, long b, long d, double xm, double h)
{
    const BlockModel& model = s.block_model;
    Table4<double>& t = s.block_load_tables.fill_element_table;
    const long next = k + d;
    const long wn = model.span_ring_count(next);
    const long on = model.span_joint_offset(next);
    const long n = model.ring_block_count(next, wn);
    // The near half from the pier: d = 1 rising from block 1 up to the crown (the middle block
    // of an odd count), d = -1 falling from the last block back to the crown.
    const long first = d > 0 ? on + 1 : on + n;
    const long crown = d > 0 ? on + (n + 1) / 2 : on + n / 2 + 1;
    const int near_end = d > 0 ? 2 : 3;
    const int far_end = d > 0 ? 3 : 2;
    const auto finish = [&](long span, long ring, long joint, double x) {
        double length = 0.0, angle = 0.0;
        support_offset(model, span, ring, joint, x, h, length, angle);
        set_partner(t, k, w, b, double(d), span, ring, joint, length, angle);
        t(k, w, b, field::length) = std::fabs(x - xm);
    };

    const long pier_span = d > 0 ? next : k;
    const long pier_top = model.span_joint_offset(pier_span);
    const Corners springing = block_corners(model, next, wn, first);
    if (pier_top > 0 && springing.y[near_end] > h) {
        // Across the pier top's upper face, from the previous span's extrados springing
        // (corner 3) to the next one's (corner 4).
        const Corners c = block_corners(model, pier_span, 1, pier_top);
        const double rise = c.y[4] - c.y[3];
        const double along = rise == 0.0 ? 0.5 : std::clamp((h - c.y[3]) / rise, 0.0, 1.0);
        finish(pier_span, 1, pier_top, c.x[3] + along * (c.x[4] - c.x[3]));
        return;
    }
    long j = first;
    Corners c = springing;
    while (j != crown && c.y[far_end] < h) {
        j += d;
        c = block_corners(model, next, wn, j);
    }
    if (c.y[far_end] < h) {
        finish(next, wn, j, c.x[far_end]);
        return;
    }
    finish(next, wn, j, crossing_x(c, h, near_end));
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
    bear_on_neighbour(s, k, w, b, 1, xm, h);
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
    bear_on_neighbour(s, k, w, b, -1, xm, h);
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
