// Seeded generator of bridges that use everything a project file can hold: 1-4 spans,
// segmental spans with automatic or explicit springing angles, user-defined spans (circular
// arcs springing at different levels, pointed arches) with their per-span geometry files beside
// the project or packed into it, 1-4 rings of equal or unequal block counts, blocks fixed to the
// ring below, abutments and piers of 1 to 25 blocks, passive zones, fill profiles, masonry
// backing, a library of vehicles, several vehicles per load case, several load cases and axles
// placed within 0.4 m of a springing or over the left abutment. The draw of bridge_generator.h
// is left as it was: tests and fixtures rely on it. Header only and free of the test framework.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bridge_generator.h"

namespace tavo::testing {

struct FullRing {
    int blocks = 20;
    int thickness = 300;     // mm
    std::vector<int> fixed;  // blocks of this ring fixed to the ring below, ascending, from 1
};

enum class FullShape { segmental, circular_user, pointed_user };

// One joint of a per-span geometry file: inner end, outer end, direction (rad).
struct FullJoint {
    double xi = 0.0, yi = 0.0, xo = 0.0, yo = 0.0, angle = 0.0;
};

struct FullSpan {
    FullShape shape = FullShape::segmental;
    int span = 8000;  // mm; for a user shape the chord from springing to springing along x
    int rise = 2000;  // mm; for a user shape the crown's height above the left springing
    // Segmental spans: 998 (automatic) or the springing angle above the horizontal, rad.
    double lhs_angle = 998.0;
    double rhs_angle = 998.0;
    // User shapes: the right springing's level above the left one (mm), the arc's radius and
    // centre (for a pointed arch, the left arc's; the right arc mirrors it about x = span / 2),
    // and whether the geometry file's first line holds the springing angles or "0 0".
    int level = 0;
    double radius = 0.0;
    double cx = 0.0;
    double cy = 0.0;
    bool angles_in_file = false;
    std::vector<FullRing> rings{FullRing{}};
    bool backfill_left = true;
    bool backfill_right = true;

    bool user() const { return shape != FullShape::segmental; }
    bool semicircle() const { return !user() && 2 * rise == span; }
    int depth() const
    {
        int d = 0;
        for (const FullRing& r : rings) d += r.thickness;
        return d;
    }
};

struct FullVehicle {
    std::string name;
    std::vector<GeneratedAxle> axles;
};

struct FullPlacement {
    int vehicle = 0;        // index into the vehicle library
    double position = 0.0;  // mm along the bridge from span 1's left springing
};

// Everything a generated project says. Supports run 0..n as in BridgeRecipe.
struct FullBridge {
    std::uint64_t seed = 0;
    std::string feature;  // the feature class it was drawn for
    std::vector<FullSpan> spans{FullSpan{}};
    std::vector<GeneratedSupport> supports{GeneratedSupport{}, GeneratedSupport{}};
    bool left_abutment = false;
    bool right_abutment = false;
    int fill_depth = 2600;                          // above span 1's left springing, mm
    std::vector<std::pair<int, int>> fill_profile;  // (x, level) mm; empty: flat
    int backing = 0;                                // mm; 0: none
    int width = 1000;
    double masonry_weight = 20.0;
    double fill_weight = 18.0;
    double radial_friction = 0.6;
    double interface_friction = 0.5;
    double dispersal_angle = 0.5;
    bool boussinesq = true;
    double kp = 0.0;
    bool passive_zones = false;
    std::vector<FullVehicle> vehicles;
    std::vector<std::vector<FullPlacement>> cases;
    bool packed = false;  // user spans' geometry packed into the project file

    // Left springing of span k (from 0) along the bridge, and its level.
    double springing_x(std::size_t k) const
    {
        double x = 0.0;
        for (std::size_t i = 0; i < k; ++i) x += spans[i].span + supports[i + 1].top;
        return x;
    }
    double springing_y(std::size_t k) const
    {
        double y = 0.0;
        for (std::size_t i = 0; i < k; ++i) y += spans[i].level;
        return y;
    }
    double length() const { return springing_x(spans.size() - 1) + spans.back().span; }
    bool has_user_span() const
    {
        return std::any_of(spans.begin(), spans.end(), [](const FullSpan& s) { return s.user(); });
    }

    std::string summary() const
    {
        std::ostringstream o;
        o << feature << " seed " << seed << ": " << spans.size() << " span(s)";
        for (const FullSpan& s : spans) {
            o << " [";
            if (s.shape == FullShape::circular_user) o << "arc ";
            if (s.shape == FullShape::pointed_user) o << "pointed ";
            o << s.span << "x" << s.rise;
            if (s.semicircle()) o << " semicircle";
            if (s.level != 0) o << " level " << s.level;
            if (s.lhs_angle != 998.0) o << " angles " << s.lhs_angle << "/" << s.rhs_angle;
            for (const FullRing& r : s.rings) {
                o << " " << r.blocks << "/" << r.thickness;
                if (!r.fixed.empty()) {
                    o << " fixed";
                    for (int b : r.fixed) o << " " << b;
                }
            }
            o << "]";
        }
        o << supports_summary(*this);
        o << (passive_zones ? " passive" : "") << (kp != 0.0 ? " kp" : "")
          << (fill_profile.empty() ? "" : " profile") << (backing > 0 ? " backing" : "")
          << (packed ? " packed" : "") << " mu_t " << interface_friction << "; cases";
        for (const auto& c : cases) {
            o << " {";
            for (std::size_t v = 0; v < c.size(); ++v) {
                o << (v ? " " : "") << vehicles[c[v].vehicle].name << "@" << c[v].position;
            }
            o << "}";
        }
        return o.str();
    }
};

// Which features a draw takes and how often; the defaults draw from everything.
struct FullDraw {
    int max_spans = 4;
    int max_rings = 4;
    double user_share = 0.3;            // spans of user-defined shape
    double pointed_share = 0.4;         // of those, pointed arches
    double level_share = 0.6;           // of the circular ones, springings at different levels
    double explicit_angle_share = 0.2;  // segmental spans with explicit angles
    // Of the explicit angles, this share leans off the radial one (the rest write it out), by up
    // to these (rad) below and above it; far enough below, the springing joint dips below the
    // horizontal.
    double lean_share = 0.5;
    double lean_below_radial = 0.15;
    double lean_above_radial = 0.15;
    double staggered_share = 0.4;   // multi-ring spans with unequal block counts
    double fixed_share = 0.2;       // rings above the first with blocks fixed to the ring below
    double abutment_share = 0.5;    // each end support modelled
    double one_block_share = 0.25;  // supports of one block
    int max_support_blocks = 25;
    double passive_share = 0.7;
    double profile_share = 0.3;
    double backing_share = 0.3;
    int max_vehicles = 4;  // in the library
    int max_cases = 4;
    int max_in_case = 3;                // vehicles in one case
    double near_springing_share = 0.5;  // vehicles placed with an axle within 0.4 m of a springing
    // Vehicles placed with their first axle over the left abutment's top, up to 0.6 m beyond
    // span 1's left springing (with none asked for, the draw takes no number for it).
    double over_left_abutment_share = 0.0;
    double packed_share = 0.5;
    int max_voussoirs = 120;          // in all rings of all spans, roughly
    double semicircle_share = 0.0;    // segmental spans drawn as exact semicircles
    bool classical_pressure = false;  // every bridge with a classical fill pressure (Kp)
    bool boussinesq_only = false;     // every bridge with Boussinesq dispersal
    // Spans of 2 or more rings, the first 100-160 mm thick, each ring above it of 2 to 12 blocks
    // (whose inner faces may pass below the whole of the ring beneath).
    bool few_over_thin = false;
};

// The feature classes: each takes a plain bridge (one or two segmental spans, aligned rings,
// supports of 2 to 10 blocks, flat fill, one vehicle in one or two cases) and draws one feature
// on every bridge; "mixed" draws everything at once.
inline std::vector<std::string> full_feature_classes()
{
    return {"mixed",     "one_block_ends",    "multi_block_supports", "fixed_blocks",
            "staggered", "user_shapes",       "explicit_angles",      "fill_backing",
            "vehicles",  "dipping_springings"};
}

inline FullDraw full_feature_draw(const std::string& feature)
{
    FullDraw d;
    if (feature == "mixed") return d;
    d.max_spans = 2;
    d.max_rings = 2;
    d.user_share = 0.0;
    d.explicit_angle_share = 0.0;
    d.staggered_share = 0.0;
    d.fixed_share = 0.0;
    d.one_block_share = 0.0;
    d.max_support_blocks = 10;
    d.profile_share = 0.0;
    d.backing_share = 0.0;
    d.max_vehicles = 1;
    d.max_cases = 2;
    d.max_in_case = 1;
    d.near_springing_share = 0.0;
    d.packed_share = 0.0;
    if (feature == "one_block_ends") {
        d.abutment_share = 1.0;
        d.one_block_share = 0.6;
        d.near_springing_share = 0.5;
    } else if (feature == "multi_block_supports") {
        d.max_spans = 4;
        d.abutment_share = 0.7;
        d.max_support_blocks = 25;
    } else if (feature == "fixed_blocks") {
        d.max_rings = 4;
        d.fixed_share = 1.0;
    } else if (feature == "staggered") {
        d.max_rings = 4;
        d.staggered_share = 1.0;
    } else if (feature == "user_shapes") {
        d.max_spans = 3;
        d.user_share = 1.0;
        d.packed_share = 0.5;
    } else if (feature == "explicit_angles") {
        d.explicit_angle_share = 1.0;
    } else if (feature == "dipping_springings") {
        // Springing joints leaning up to 1.2 rad below the radial, most of them dipping below
        // the horizontal, beside supports of 1 to 25 blocks, with passive zones and Kp.
        d.max_spans = 3;
        d.explicit_angle_share = 1.0;
        d.lean_share = 0.9;
        d.lean_below_radial = 1.2;
        d.abutment_share = 0.7;
        d.one_block_share = 0.25;
        d.max_support_blocks = 25;
        d.passive_share = 1.0;
        d.classical_pressure = true;
        d.near_springing_share = 0.5;
    } else if (feature == "level_changes") {
        // Circular user-defined spans springing at different levels beside segmental ones, the
        // axles spread by Boussinesq dispersal, often near a springing. Not one of the classes
        // above: it is drawn for the mirror-image tests.
        d.max_spans = 3;
        d.user_share = 0.5;
        d.pointed_share = 0.0;
        d.level_share = 1.0;
        d.boussinesq_only = true;
        d.near_springing_share = 0.6;
        d.max_cases = 3;
    } else if (feature == "few_over_thin") {
        // Rings of few blocks over a thin first ring, on segmental and user-defined spans. Not
        // one of the classes above: the analysis refuses some of these bridges.
        d.max_rings = 3;
        d.user_share = 0.25;
        d.few_over_thin = true;
    } else if (feature == "cases_over_abutment") {
        // Rigid bridges of one or two spans, mostly user-defined, of two or three rings with
        // blocks fixed to the ring below, on supports of 1 to 3 blocks, with several cases of
        // one vehicle each, mostly over the left abutment: their cases follow one another closely,
        // each solve starting where the last one ended. Not one of the classes above: it is drawn
        // for the tests of cases solved in turn.
        d.max_spans = 2;
        d.max_rings = 3;
        d.user_share = 0.7;
        d.pointed_share = 0.3;
        d.level_share = 0.8;
        d.fixed_share = 1.0;
        d.abutment_share = 1.0;
        d.one_block_share = 0.2;
        d.max_support_blocks = 3;
        d.passive_share = 0.8;
        d.classical_pressure = true;
        d.max_vehicles = 2;
        d.max_cases = 5;
        d.near_springing_share = 0.3;
        d.over_left_abutment_share = 0.7;
        d.max_voussoirs = 80;
    } else if (feature == "fill_backing") {
        d.profile_share = 0.7;
        d.backing_share = 0.7;
        d.passive_share = 0.7;
    } else if (feature == "vehicles") {
        d.max_vehicles = 4;
        d.max_cases = 4;
        d.max_in_case = 3;
        d.near_springing_share = 0.8;
    }
    return d;
}

// The joints of every ring of a user-defined span, ring 1 first, each from the left springing
// to the right one, in the span's frame (left intrados springing at the origin). Joints are
// radial; a pointed arch has a vertical joint at its crown and an even number of blocks per ring.
inline std::vector<std::vector<FullJoint>> full_span_joints(const FullSpan& s)
{
    const double pi = 3.14159265358979323846;
    std::vector<std::vector<FullJoint>> rings;
    double inner = s.radius;
    for (const FullRing& ring : s.rings) {
        const double outer = inner + ring.thickness;
        std::vector<FullJoint> joints;
        auto radial = [&](double cx, double cy, double theta) {
            return FullJoint{cx + inner * std::cos(theta), cy + inner * std::sin(theta),
                             cx + outer * std::cos(theta), cy + outer * std::sin(theta),
                             theta - pi / 2};
        };
        if (s.shape == FullShape::circular_user) {
            double left = std::atan2(-s.cy, -s.cx);
            if (left < 0.0) left += 2 * pi;
            const double right = std::atan2(s.level - s.cy, s.span - s.cx);
            for (int j = 0; j <= ring.blocks; ++j) {
                joints.push_back(radial(s.cx, s.cy, left + (right - left) * j / ring.blocks));
            }
        } else {
            const int half = ring.blocks / 2;
            const double mid = s.span / 2.0;
            const double left = std::atan2(-s.cy, -s.cx);
            const double crown = std::acos((mid - s.cx) / inner);
            for (int j = 0; j < half; ++j) {
                joints.push_back(radial(s.cx, s.cy, left + (crown - left) * j / half));
            }
            const double dx = mid - s.cx;
            joints.push_back({mid, s.cy + std::sqrt(inner * inner - dx * dx), mid,
                              s.cy + std::sqrt(outer * outer - dx * dx), 0.0});
            // The right half mirrors the left about the crown.
            for (int j = half - 1; j >= 0; --j) {
                const FullJoint& m = joints[j];
                joints.push_back({s.span - m.xi, m.yi, s.span - m.xo, m.yo, -m.angle});
            }
        }
        rings.push_back(joints);
        inner = outer;
    }
    return rings;
}

// The highest point of a span's extrados above its left springing.
inline double full_span_top(const FullSpan& s)
{
    if (!s.user()) return s.rise + s.depth();
    double top = 0.0;
    for (const auto& ring : full_span_joints(s)) {
        for (const FullJoint& j : ring) top = std::max(top, j.yo);
    }
    if (s.shape == FullShape::circular_user) top = std::max(top, s.cy + s.radius + s.depth());
    return top;
}

inline std::string full_number(double v)
{
    return number_text(v, 15);
}

// The per-span geometry file of a user-defined span.
inline std::string full_span_file_text(const FullSpan& s)
{
    const char* nl = "\r\n";
    std::ostringstream t;
    const std::vector<std::vector<FullJoint>> rings = full_span_joints(s);
    if (s.angles_in_file) {
        // Above the horizontal, as the springing joints lean.
        const double pi = 3.14159265358979323846;
        const FullJoint& l = rings.front().front();
        const FullJoint& r = rings.front().back();
        t << full_number(pi / 2 - l.angle) << " " << full_number(pi / 2 + r.angle) << nl;
    } else {
        t << "0 0" << nl;
    }
    for (const auto& ring : rings) {
        for (const FullJoint& j : ring) {
            t << full_number(j.xi) << " " << full_number(j.yi) << " " << full_number(j.xo) << " "
              << full_number(j.yo) << " " << full_number(j.angle) << nl;
        }
    }
    return t.str();
}

namespace full_detail {

// `budget`: the voussoirs the span may have in all its rings, which keeps the dense table of
// the internal simplex within seconds.
inline void draw_rings(BridgeRandom& g, const FullDraw& draw, FullSpan& s, int barrel, int budget)
{
    const int count = g.between(draw.few_over_thin ? 2 : 1, draw.max_rings);
    const bool staggered = count > 1 && g.chance(draw.staggered_share);
    const int even = s.shape == FullShape::pointed_user ? 2 : 1;
    const int most = std::max(8, std::min(36, budget / count));
    const int blocks = even * g.between(6 / even, std::min(32, most) / even);
    s.rings.assign(count, FullRing{});
    for (int r = 0; r < count; ++r) {
        FullRing& ring = s.rings[r];
        ring.blocks = staggered ? even * g.between(6 / even, most / even) : blocks;
        ring.thickness = std::max(100, 5 * (barrel / count / 5));
        if (r > 0 && g.chance(draw.fixed_share)) {
            const int fixed = g.between(1, 3);
            for (int f = 0; f < fixed; ++f) ring.fixed.push_back(g.between(1, ring.blocks));
            std::sort(ring.fixed.begin(), ring.fixed.end());
            ring.fixed.erase(std::unique(ring.fixed.begin(), ring.fixed.end()), ring.fixed.end());
        }
    }
    if (draw.few_over_thin) {
        s.rings[0].thickness = g.mm(100, 160, 5);
        for (int r = 1; r < count; ++r) s.rings[r].blocks = even * g.between(2 / even, 12 / even);
    }
    // A staggered draw whose counts came out equal is no staggered draw: part the top ring.
    if (staggered && std::all_of(s.rings.begin(), s.rings.end(), [&](const FullRing& r) {
            return r.blocks == s.rings[0].blocks;
        })) {
        s.rings.back().blocks += 2 * even;
    }
}

inline void draw_span(BridgeRandom& g, const FullDraw& draw, FullSpan& s, int budget)
{
    const double pi = 3.14159265358979323846;
    s.span = g.mm(3000, 12000, 10);
    const int barrel = std::max(250, s.span / g.between(10, 16));
    if (g.chance(draw.user_share)) {
        if (g.chance(draw.pointed_share)) {
            // Two arcs meeting at a pointed crown; their centres at or below the springings.
            s.shape = FullShape::pointed_user;
            const double L = s.span;
            const double h = g.mm(static_cast<int>(0.35 * L), static_cast<int>(0.75 * L), 10);
            // The centre right of the crown by at least a twentieth of the span.
            const double least = std::max(0.0, (0.55 * L * L - L * L / 4 - h * h) / (2 * h));
            const double e = least + g.between(0.0, 0.2 * L);
            s.cx = (L * L / 4 + h * h + 2 * h * e) / L;
            s.cy = -e;
            s.radius = std::hypot(s.cx, e);
            s.rise = static_cast<int>(h);
        } else {
            // A circular arc whose springings may stand at different levels.
            s.shape = FullShape::circular_user;
            s.level = g.chance(draw.level_share) ? g.mm(-s.span / 8, s.span / 8, 10) : 0;
            const double L = s.span;
            const double chord = std::hypot(L, static_cast<double>(s.level));
            const double half = g.between(35.0, 80.0) * pi / 180.0;  // half the arc's angle
            s.radius = chord / 2 / std::sin(half);
            const double d = s.radius * std::cos(half);  // centre below the chord's midpoint
            s.cx = L / 2 + d * s.level / chord;
            s.cy = s.level / 2.0 - d * L / chord;
            s.rise = static_cast<int>(std::lround(s.cy + s.radius));
        }
        s.angles_in_file = g.chance(0.5);
        draw_rings(g, draw, s, barrel, budget);
        return;
    }
    // Rise up to half the span; a share of exact semicircles on request (with none asked for,
    // the draw takes no number for it, so the classes' bridges stay as they were).
    const bool semicircle = draw.semicircle_share > 0.0 && g.chance(draw.semicircle_share);
    s.rise = semicircle ? s.span / 2 : g.mm(s.span * 15 / 100, s.span / 2, 10);
    draw_rings(g, draw, s, barrel, budget);
    if (g.chance(draw.explicit_angle_share)) {
        const double L = s.span;
        const double h = s.rise;
        const double radial = std::atan(L / (4 * h) - h / L);
        // Some draws write the radial angle out, the others lean the springing joints.
        const bool lean = g.chance(draw.lean_share);
        const double below = -draw.lean_below_radial;
        const double above = draw.lean_above_radial;
        s.lhs_angle = generated_round(radial + (lean ? g.between(below, above) : 0.0));
        s.rhs_angle = generated_round(radial + (lean ? g.between(below, above) : 0.0));
    }
}

}  // namespace full_detail

inline FullBridge random_full_bridge(std::uint64_t seed, const FullDraw& draw = {},
                                     const std::string& feature = "mixed")
{
    // Each class draws its own bridges from a seed.
    std::uint64_t salt = 0x51ed27;
    for (char c : feature) salt = salt * 131 + static_cast<unsigned char>(c);
    // Mixed first, so that neighbouring seeds do not draw shifted copies of one stream.
    BridgeRandom g(BridgeRandom(seed * 0x2545f4914f6cdd1dULL + salt).next());
    FullBridge b;
    b.seed = seed;
    b.feature = feature;
    const int n = g.between(1, draw.max_spans);
    b.spans.assign(n, FullSpan{});
    b.supports.assign(n + 1, GeneratedSupport{});
    b.left_abutment = g.chance(draw.abutment_share);
    b.right_abutment = g.chance(draw.abutment_share);
    for (std::size_t i = 0; i < b.supports.size(); ++i) {
        GeneratedSupport& s = b.supports[i];
        const bool abutment = i == 0 || i + 1 == b.supports.size();
        s.height = abutment ? g.mm(800, 2500, 100) : g.mm(1000, 3500, 100);
        s.top = abutment ? g.mm(1500, 3500, 50) : g.mm(1000, 2200, 50);
        s.base = s.top + g.mm(0, 800, 50);
        s.blocks = g.chance(draw.one_block_share) ? 1 : g.between(2, draw.max_support_blocks);
    }
    for (FullSpan& s : b.spans) full_detail::draw_span(g, draw, s, draw.max_voussoirs / n);
    std::vector<bool> backfill(n + 1);
    for (std::size_t i = 0; i < backfill.size(); ++i) backfill[i] = g.chance(0.85);
    for (int i = 0; i < n; ++i) {
        b.spans[i].backfill_left = backfill[i];
        b.spans[i].backfill_right = backfill[i + 1];
    }
    // Fill over the highest extrados; a profile keeps at least 150 mm over every span.
    double top = 0.0;
    for (std::size_t k = 0; k < b.spans.size(); ++k) {
        top = std::max(top, b.springing_y(k) + full_span_top(b.spans[k]));
    }
    b.fill_depth = static_cast<int>(std::ceil(top / 50.0)) * 50 + g.mm(200, 1500, 50);
    if (g.chance(draw.profile_share)) {
        const int points = g.between(2, 8);
        const double length = b.length();
        b.fill_profile.push_back({0, b.fill_depth});
        for (int p = 1; p < points; ++p) {
            const int x = static_cast<int>(std::lround(length * p / (points - 1) / 10.0)) * 10;
            b.fill_profile.push_back(
                {x, static_cast<int>(std::ceil(top / 50.0)) * 50 + g.mm(150, 1500, 50)});
        }
    }
    if (g.chance(draw.backing_share)) {
        int lowest = b.spans[0].rise;
        for (const FullSpan& s : b.spans) lowest = std::min(lowest, s.rise);
        b.backing = g.mm(100, std::max(100, lowest * 6 / 10), 10);
    }
    draw_materials(g, b, draw.passive_share);
    if (draw.classical_pressure && b.kp == 0.0) b.kp = generated_round(g.between(1.0, 4.0));
    if (draw.boussinesq_only) b.boussinesq = true;
    b.packed = b.has_user_span() && g.chance(draw.packed_share);

    const int vehicles = g.between(1, draw.max_vehicles);
    for (int v = 0; v < vehicles; ++v) {
        FullVehicle vehicle;
        vehicle.name = "V" + std::to_string(v + 1);
        const int axles = g.between(1, 4);
        double at = 0.0;
        for (int a = 0; a < axles; ++a) {
            vehicle.axles.push_back({at, static_cast<double>(g.mm(200, 600, 50)),
                                     static_cast<double>(g.mm(30, 220, 10))});
            at += g.mm(1000, 2500, 50);
        }
        b.vehicles.push_back(vehicle);
    }
    const int cases = g.between(1, draw.max_cases);
    const double length = b.length();
    for (int c = 0; c < cases; ++c) {
        std::vector<FullPlacement> placements;
        const int count = g.between(1, draw.max_in_case);
        for (int v = 0; v < count; ++v) {
            FullPlacement p;
            p.vehicle = g.between(0, vehicles - 1);
            const std::vector<GeneratedAxle>& axles = b.vehicles[p.vehicle].axles;
            const double reach = axles.back().position;
            if (draw.over_left_abutment_share > 0.0 && b.left_abutment &&
                g.chance(draw.over_left_abutment_share)) {
                p.position = -g.mm(0, 600, 10);  // the first axle; the others follow on
            } else if (g.chance(draw.near_springing_share)) {
                // One axle within 0.4 m of a springing, on the bridge side of it.
                const std::size_t k = g.between(0, n - 1);
                const bool left = g.chance(0.5);
                const double springing = b.springing_x(k) + (left ? 0.0 : b.spans[k].span);
                const double target = springing + (left ? 1.0 : -1.0) * g.mm(0, 400, 10);
                const int a = g.between(0, static_cast<int>(axles.size()) - 1);
                p.position = target - axles[a].position;
            } else {
                p.position =
                    std::round(g.between(0.05, 0.95) * std::max(0.0, length - reach) / 10.0) * 10.0;
            }
            placements.push_back(p);
        }
        b.cases.push_back(placements);
    }
    return b;
}

// The mirror image of a bridge: spans, rings, springing angles, supports, backfill and the fill
// profile in reverse order, each vehicle turned round and placed from the other end. A
// circular user-defined span's arc is mirrored in its own frame (its left springing is the old
// right one; a pointed arch is its own mirror image), and the fill depth and profile levels,
// measured from span 1's left springing, are re-based to the new span 1, so that the fill surface
// stays where it was.
inline FullBridge mirrored(const FullBridge& b)
{
    FullBridge m = b;
    std::reverse(m.spans.begin(), m.spans.end());
    for (FullSpan& s : m.spans) {
        std::swap(s.lhs_angle, s.rhs_angle);
        std::swap(s.backfill_left, s.backfill_right);
        for (FullRing& r : s.rings) {
            for (int& f : r.fixed) f = r.blocks + 1 - f;
            std::reverse(r.fixed.begin(), r.fixed.end());
        }
        if (s.shape == FullShape::circular_user) {
            s.cx = s.span - s.cx;
            s.cy -= s.level;
            s.rise -= s.level;
            s.level = -s.level;
        }
    }
    const int right_end_level =
        static_cast<int>(b.springing_y(b.spans.size() - 1)) + b.spans.back().level;
    m.fill_depth -= right_end_level;
    for (auto& point : m.fill_profile) point.second -= right_end_level;
    std::reverse(m.supports.begin(), m.supports.end());
    std::swap(m.left_abutment, m.right_abutment);
    const double length = b.length();
    for (auto& [x, level] : m.fill_profile) x = static_cast<int>(std::lround(length)) - x;
    std::reverse(m.fill_profile.begin(), m.fill_profile.end());
    for (FullVehicle& v : m.vehicles) {
        const double reach = v.axles.back().position;
        for (GeneratedAxle& a : v.axles) a.position = reach - a.position;
        std::reverse(v.axles.begin(), v.axles.end());
    }
    for (auto& c : m.cases) {
        for (FullPlacement& p : c) {
            p.position = length - p.position - b.vehicles[p.vehicle].axles.back().position;
        }
    }
    return m;
}

// The project file of a bridge; a user span's geometry is packed into it when `packed` is set.
// `semicircle_rise`: the factor on the rise of semicircular segmental spans (the engine road
// flattens them by 0.99999 on reading; the other roads see that span when it is written so).
inline std::string full_project_text(const FullBridge& b, double semicircle_rise = 1.0)
{
    using namespace project_text;
    const auto num = generated_number;
    std::ostringstream t;
    const int n = static_cast<int>(b.spans.size());
    write_head(t, b);
    write_supports_and_spans(t, b, [&](int i, const FullSpan& s) {
        const std::string lhs = s.user() ? "999" : num(s.lhs_angle);
        const std::string rhs = s.user() ? "999" : num(s.rhs_angle);
        write_span(t, i, s, s.semicircle() ? s.rise * semicircle_rise : s.rise, lhs, rhs);
    });
    t << "OPTIONAL PARAMETERS" << nl;
    if (b.has_user_span()) {
        t << "USER_DEFINED_ARCH_SHAPE" << nl;
        for (int i = 1; i <= n; ++i) {
            const FullSpan& s = b.spans[i - 1];
            if (!s.user()) continue;
            // The springings, the crown and the quarter points of the intrados.
            const std::vector<FullJoint> ring = full_span_joints(s).front();
            const std::size_t last = ring.size() - 1;
            const std::size_t picks[] = {0, last / 4, last / 2, 3 * last / 4, last};
            t << " " << i << " " << nl << 5 << nl;
            for (std::size_t p : picks) {
                t << num(generated_round(ring[p].xi)) << "," << num(generated_round(ring[p].yi))
                  << nl;
            }
        }
        t << "END_USER_DEFINED_ARCH_SHAPE" << nl;
    }
    write_backfill_options(t, b);
    if (b.backing > 0) t << "BACKING" << nl << b.backing << nl << "END_BACKING" << nl;
    if (!b.fill_profile.empty()) {
        t << "USER_DEFINED_FILL_PROFILE" << nl << " " << b.fill_profile.size() << " " << nl;
        for (const auto& [x, y] : b.fill_profile) t << x << "," << y << nl;
    }
    write_no_glue_or_changes(t);
    t << "VEHICLES" << nl << b.vehicles.size() << nl;
    for (const FullVehicle& v : b.vehicles) write_vehicle(t, v.name, v.axles);
    t << "END_VEHICLES" << nl;
    write_job_details(t, b.seed);
    t << "LOADCASE_DATA" << nl << b.cases.size() << nl;
    for (std::size_t c = 0; c < b.cases.size(); ++c) {
        t << "LOADCASE_" << c + 1 << nl << b.cases[c].size() << nl;
        for (const FullPlacement& p : b.cases[c]) {
            t << b.vehicles[p.vehicle].name << "," << num(p.position) << nl;
        }
    }
    t << "END_LOADCASE_DATA" << nl;
    if (b.packed) {
        for (int i = 1; i <= n; ++i) {
            if (!b.spans[i - 1].user()) continue;
            t << "USER_SPAN_DETAILS_" << i << nl << full_span_file_text(b.spans[i - 1]);
        }
    }
    t << "END" << nl;
    return t.str();
}

// Writes the project file and, unless packed, the per-span geometry files beside it.
inline void write_full_bridge(const FullBridge& b, const std::filesystem::path& project,
                              double semicircle_rise = 1.0)
{
    std::ofstream(project, std::ios::binary | std::ios::trunc)
        << full_project_text(b, semicircle_rise);
    for (std::size_t k = 0; k < b.spans.size(); ++k) {
        std::filesystem::path span_file = project;
        span_file.replace_extension(".tv" + std::to_string(k + 1));
        if (b.spans[k].user() && !b.packed) {
            std::ofstream(span_file, std::ios::binary | std::ios::trunc)
                << full_span_file_text(b.spans[k]);
        } else {
            std::error_code ec;
            std::filesystem::remove(span_file, ec);
        }
    }
}

}  // namespace tavo::testing
