// Building the engine's model from the add calls, with every input checked before use.
#include "engine/model.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include "engine/block_centroid.h"

namespace tavo::engine {
namespace {

bool finite(double v)
{
    return std::isfinite(v);
}
bool finite(Point p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

double dot(Point a, Point b)
{
    return a.x * b.x + a.y * b.y;
}
Point minus(Point a, Point b)
{
    return {a.x - b.x, a.y - b.y};
}

// cos and sin of an angle in degrees, exact at multiples of 90 so that vertical and horizontal
// loads carry no stray component.
Point direction_of(double degrees)
{
    const double quarter = degrees / 90.0;
    if (quarter == std::floor(quarter) && std::fabs(quarter) < 1e9) {
        switch (((static_cast<long long>(quarter) % 4) + 4) % 4) {
            case 0:
                return {1.0, 0.0};
            case 1:
                return {0.0, 1.0};
            case 2:
                return {-1.0, 0.0};
            default:
                return {0.0, -1.0};
        }
    }
    const double r = degrees * std::numbers::pi / 180.0;
    return {std::cos(r), std::sin(r)};
}

double distance_to_segment(Point p, Point a, Point b)
{
    const Point ab = minus(b, a);
    const double len2 = dot(ab, ab);
    double t = len2 > 0.0 ? dot(minus(p, a), ab) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const Point q{a.x + t * ab.x, a.y + t * ab.y};
    return std::hypot(p.x - q.x, p.y - q.y);
}

// Distance from p to a block's quadrilateral: 0 inside (crossing rule, any winding).
double distance_to_block(const Block& b, Point p)
{
    bool inside = false;
    double nearest = std::numeric_limits<double>::infinity();
    for (int i = 0, j = 3; i < 4; j = i++) {
        const Point a = b.v[i];
        const Point c = b.v[j];
        if ((a.y > p.y) != (c.y > p.y) && p.x < (c.x - a.x) * (p.y - a.y) / (c.y - a.y) + a.x) {
            inside = !inside;
        }
        nearest = std::min(nearest, distance_to_segment(p, a, c));
    }
    return inside ? 0.0 : nearest;
}

// Area of a block's outline (m2), whatever its winding; 0 for a block of no height.
double block_area(const Block& b)
{
    double twice = 0.0;
    for (int i = 0, j = 3; i < 4; j = i++) twice += b.v[j].x * b.v[i].y - b.v[i].x * b.v[j].y;
    return std::fabs(twice) / 2.0;
}

// Which side of a face, through `mid` with unit normal n, block A lies on: positive along n,
// negative against it, 0 when the outlines do not tell. Read just off the face, since the
// centroid of a wedge (a pier's top block under a springing of several rings) may lie beyond
// the line of one of its own faces.
int face_side(const Block& a, const Block& b, Point mid, Point n, double step)
{
    const Point ahead{mid.x + step * n.x, mid.y + step * n.y};
    const Point behind{mid.x - step * n.x, mid.y - step * n.y};
    auto in = [](const Block& block, Point p) { return distance_to_block(block, p) == 0.0; };
    return (in(a, ahead) ? 1 : 0) - (in(a, behind) ? 1 : 0) + (in(b, behind) ? 1 : 0) -
           (in(b, ahead) ? 1 : 0);
}

// Both blocks hold the point just off the face on one side and neither holds the point on the
// other: their outlines overlap across the face, and say nothing of which lies beyond it.
bool one_sided_overlap(const Block& a, const Block& b, Point mid, Point n, double step)
{
    const Point ahead{mid.x + step * n.x, mid.y + step * n.y};
    const Point behind{mid.x - step * n.x, mid.y - step * n.y};
    auto in = [](const Block& block, Point p) { return distance_to_block(block, p) == 0.0; };
    const bool both_ahead = in(a, ahead) && in(b, ahead);
    const bool both_behind = in(a, behind) && in(b, behind);
    const bool none_ahead = !in(a, ahead) && !in(b, ahead);
    const bool none_behind = !in(a, behind) && !in(b, behind);
    return (both_ahead && none_behind) || (both_behind && none_ahead);
}

// How much more of a block the line through `mid` along n crosses ahead of mid (t > 0) than
// behind it (m): positive when the block lies mostly along n. Where two rings' joints do not
// meet, an interface face joins corners of both rings and lies inside one block, a sagitta from
// its outline: just off the face that block is on both sides, and the centroid of a long curved
// block may lie behind the face's line, but the block reaches through its whole depth on one
// side only.
double block_reach(const Block& b, Point mid, Point n)
{
    // Parameters t at which the line crosses the outline; inside between pairs (crossing rule).
    double t[4];
    int count = 0;
    for (int i = 0, j = 3; i < 4; j = i++) {
        const Point a = minus(b.v[j], mid);
        const Point c = minus(b.v[i], mid);
        // Signed distances of the edge's ends from the line (normal to n).
        const double da = a.x * n.y - a.y * n.x;
        const double dc = c.x * n.y - c.y * n.x;
        if ((da > 0.0) == (dc > 0.0)) continue;
        const double f = da / (da - dc);
        t[count++] = dot(a, n) + f * (dot(c, n) - dot(a, n));
    }
    for (int i = 1; i < count; ++i) {  // at most four: an insertion sort
        for (int k = i; k > 0 && t[k] < t[k - 1]; --k) std::swap(t[k], t[k - 1]);
    }
    double reach = 0.0;
    for (int i = 0; i + 1 < count; i += 2) {
        reach += std::max(0.0, t[i + 1] - std::max(t[i], 0.0));  // ahead
        reach -= std::max(0.0, std::min(t[i + 1], 0.0) - t[i]);  // behind
    }
    return reach;
}

Point bar_axis(Point end1, Point end2)
{
    Point d = minus(end2, end1);
    const double len = std::hypot(d.x, d.y);
    if (!(len > 0.0)) return {1.0, 0.0};
    d = {d.x / len, d.y / len};
    if (d.x < 0.0 || (d.x == 0.0 && d.y < 0.0)) d = {-d.x, -d.y};
    return d;
}

bool store_bar(Model& m, Bar bar, double capacity1, double capacity2)
{
    if (m.bars.size() >= static_cast<std::size_t>(kMaxItems)) {
        m.invalid = true;
        return false;
    }
    bool ok = bar.active;
    if (!finite(bar.end1) || !finite(bar.end2) || !finite(capacity1) || !finite(capacity2) ||
        capacity1 < 0.0 || capacity2 < 0.0) {
        m.invalid = true;  // a bar that cannot be used would be lost silently
        bar.active = false;
        ok = false;
    }
    if (bar.active) {
        bar.capacity1 = capacity1;
        bar.capacity2 = capacity2;
        bar.axis = bar_axis(bar.end1, bar.end2);
    }
    m.bars.push_back(bar);
    return ok;
}

}  // namespace

bool decode_constraint(int code, ConstraintCode& out)
{
    if (code < 0 || code > 15) return false;
    const int units = code % 10;
    if (units != 0 && units != 1 && units != 4 && units != 5) return false;
    out.no_sliding = code >= 10;
    out.lock_first = units == 1 || units == 5;
    out.lock_second = units == 4 || units == 5;
    return true;
}

ConstraintCode Model::constraint_between(int a, int b) const
{
    const auto it = constraints.find({std::min(a, b), std::max(a, b)});
    return it == constraints.end() ? ConstraintCode{} : it->second;
}

double Model::size() const
{
    if (blocks.empty()) return 1.0;
    double x0 = blocks[0].v[0].x, x1 = x0, y0 = blocks[0].v[0].y, y1 = y0;
    for (const Block& b : blocks) {
        for (const Point& p : b.v) {
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
    }
    const double extent = std::max(x1 - x0, y1 - y0);
    return extent > 0.0 && std::isfinite(extent) ? extent : 1.0;
}

bool add_block(Model& m, const Point (&v)[4], int ring, int kind, int number)
{
    if (m.blocks.size() >= static_cast<std::size_t>(kMaxItems)) {
        m.invalid = true;
        return false;
    }
    Block b;
    bool ok = true;
    for (int i = 0; i < 4; ++i) {
        b.v[i] = v[i];
        if (!finite(v[i])) {
            b.v[i] = {};
            ok = false;
        }
    }
    if (kind != 1 && kind != 2) ok = false;
    b.fixed = kind == 2;
    b.ring = ring;
    b.number = number;
    const Centroid c = quadrilateral_centroid(b.v[0].x, b.v[0].y, b.v[1].x, b.v[1].y, b.v[2].x,
                                              b.v[2].y, b.v[3].x, b.v[3].y);
    b.centroid = {c.x, c.y};
    // The block keeps its number either way, so later numbers stay those of the caller.
    m.blocks.push_back(b);
    if (!ok) m.invalid = true;
    return ok;
}

bool add_load(Model& m, int load_case, Point offset, double angle_degrees, double magnitude,
              int kind)
{
    if (load_case < 1 || load_case > static_cast<int>(m.loads.size())) return false;
    auto& list = m.loads[static_cast<std::size_t>(load_case - 1)];
    if (list.size() >= static_cast<std::size_t>(kMaxItems)) {
        m.invalid = true;
        return false;
    }
    Load load;
    const bool usable = !m.blocks.empty() && (kind == 1 || kind == 2) && finite(offset) &&
                        finite(angle_degrees) && finite(magnitude);
    if (usable) {
        load.block = static_cast<int>(m.blocks.size());
        const Point c = m.blocks.back().centroid;
        load.point = {c.x + offset.x, c.y + offset.y};
        const Point d = direction_of(angle_degrees);
        load.force = {-magnitude * d.x, -magnitude * d.y};
        load.live = kind == 2;
    } else {
        m.invalid = true;  // a load that acts nowhere would make any load factor wrong
    }
    list.push_back(load);  // numbered either way
    return usable;
}

bool add_contact(Model& m, int block_a, int block_b, Point e1, Point e2, double friction)
{
    if (m.contacts.size() >= static_cast<std::size_t>(kMaxItems)) {
        m.invalid = true;
        return false;
    }
    Contact c;
    c.e1 = e1;
    c.e2 = e2;
    const bool blocks_ok = m.valid_block(block_a) && m.valid_block(block_b) && block_a != block_b;
    const bool values_ok = finite(e1) && finite(e2) && finite(friction) && friction >= 0.0;
    const double length = values_ok ? std::hypot(e2.x - e1.x, e2.y - e1.y) : 0.0;
    if (blocks_ok && values_ok && length > kMinFaceLength) {
        c.active = true;
        c.block_a = block_a;
        c.block_b = block_b;
        c.length = length;
        c.friction = friction;
        c.tangent = {(e2.x - e1.x) / length, (e2.y - e1.y) / length};
        Point n{-c.tangent.y, c.tangent.x};
        const Point mid{(e1.x + e2.x) / 2.0, (e1.y + e2.y) / 2.0};
        const double step = kFaceSideStepFraction * length;
        // A block A without area (a support 0 mm high) lies on neither side of its faces, and
        // B's outline may reach over the face (the fixed block beside a dipping springing): the
        // face's order tells, A to the left of e1 -> e2. So it does where the blocks overlap
        // across the face, both on one side of it (a support's top block under a springing
        // joint that falls below the support's top). Another face the outlines do not tell:
        // the side through which A reaches farther and B less far, then the side of A's
        // centroid (or B's, opposite).
        double side = block_area(m.block(block_a)) <= step * length
                          ? 1.0
                          : face_side(m.block(block_a), m.block(block_b), mid, n, step);
        if (side == 0.0 && one_sided_overlap(m.block(block_a), m.block(block_b), mid, n, step)) {
            side = 1.0;
        }
        if (side == 0.0) {
            side = block_reach(m.block(block_a), mid, n) - block_reach(m.block(block_b), mid, n);
        }
        if (side == 0.0) side = dot(minus(m.block(block_a).centroid, mid), n);
        if (side == 0.0) side = dot(minus(mid, m.block(block_b).centroid), n);
        if (side < 0.0) n = {-n.x, -n.y};
        c.normal = n;
    } else if (blocks_ok && !values_ok) {
        m.invalid = true;  // a real joint with unusable data: no result rather than a wrong one
    }
    if (!finite(c.e1) || !finite(c.e2)) c.e1 = c.e2 = {};
    m.contacts.push_back(c);  // numbered either way, so later numbers stay the caller's
    return c.active;
}

bool add_constraint(Model& m, int block_a, int block_b, int code)
{
    ConstraintCode flags;
    if (!m.valid_block(block_a) || !m.valid_block(block_b) || block_a == block_b ||
        !decode_constraint(code, flags)) {
        return false;
    }
    ConstraintCode& c = m.constraints[{std::min(block_a, block_b), std::max(block_a, block_b)}];
    c.lock_first = c.lock_first || flags.lock_first;
    c.lock_second = c.lock_second || flags.lock_second;
    c.no_sliding = c.no_sliding || flags.no_sliding;
    return true;
}

int find_block_near(const Model& m, Point p, int exclude, double reach)
{
    int best = 0;
    double best_distance = reach;
    for (int i = 1; i <= static_cast<int>(m.blocks.size()); ++i) {
        if (i == exclude) continue;
        const double d = distance_to_block(m.block(i), p);
        if (best == 0 ? d <= reach : d < best_distance) {
            best = i;
            best_distance = d;
            if (d == 0.0) break;
        }
    }
    return best;
}

bool add_bar(Model& m, Point end1, int flag1, Point end2, int flag2, double capacity1,
             double capacity2)
{
    Bar bar;
    bar.end1 = end1;
    bar.end2 = end2;
    const bool flags_ok = (flag1 == 0 || flag1 == 1) && (flag2 == 0 || flag2 == 1) &&
                          !(flag1 == 1 && m.blocks.empty());
    if (flags_ok) {
        bar.block1 = flag1 == 1 ? static_cast<int>(m.blocks.size()) : 0;
        if (flag2 == 1 && finite(end2)) {
            bar.block2 = find_block_near(m, end2, bar.block1, kBarEndSearchFraction * m.size());
        }
        bar.active = bar.block1 != 0 || bar.block2 != 0;  // ground to ground carries nothing
    }
    return store_bar(m, bar, capacity1, capacity2);
}

bool add_bar_between(Model& m, Point end1, int block1, Point end2, int block2, double capacity1,
                     double capacity2)
{
    Bar bar;
    bar.end1 = end1;
    bar.end2 = end2;
    // Either end may name a block that is added later (the program hands a fill element to the
    // right abutment over before that abutment's top block); numbers are resolved at the solve.
    const auto in_range = [](int n) { return n >= 1 && n <= kMaxItems; };
    if (in_range(block1) && in_range(block2) && block1 != block2) {
        bar.active = true;
        bar.block1 = block1;
        bar.block2 = block2;
    }
    return store_bar(m, bar, capacity1, capacity2);
}

Point displaced(const Block& b, const Motion& motion, Point p, double scale)
{
    const double dx = motion.ux - motion.omega * (p.y - b.centroid.y);
    const double dy = motion.uy + motion.omega * (p.x - b.centroid.x);
    return {p.x + scale * dx, p.y + scale * dy};
}

void finish_mechanism(const Model& m, CaseResult& r)
{
    double largest = 0.0;  // m
    for (std::size_t i = 0; i < m.blocks.size() && i < r.motions.size(); ++i) {
        const Block& b = m.blocks[i];
        for (const Point& v : b.v) {
            const Point d = displaced(b, r.motions[i], v, 1.0);
            largest = std::max(largest, std::hypot(d.x - v.x, d.y - v.y));
        }
    }
    r.max_displacement_mm = largest * 1000.0;
    r.bar_mobilised.assign(m.bars.size(), false);
    if (largest <= 0.0) return;
    auto velocity = [&](int block, Point p) {
        if (block == 0 || static_cast<std::size_t>(block) > r.motions.size()) return Point{};
        const Block& b = m.block(block);
        const Point d = displaced(b, r.motions[static_cast<std::size_t>(block - 1)], p, 1.0);
        return minus(d, p);
    };
    for (std::size_t j = 0; j < m.bars.size(); ++j) {
        const Bar& bar = m.bars[j];
        if (!m.bar_usable(bar)) continue;
        // Relative motion of end 1 along the axis: towards -x is resisted by capacity1.
        const double along =
            dot(minus(velocity(bar.block1, bar.end1), velocity(bar.block2, bar.end2)), bar.axis);
        const double threshold = kMobilisedFraction * largest;
        r.bar_mobilised[j] = (along < -threshold && bar.capacity1 > 0.0) ||
                             (along > threshold && bar.capacity2 > 0.0);
    }
}

}  // namespace tavo::engine
