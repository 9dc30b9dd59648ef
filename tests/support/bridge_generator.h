// Seeded generator of valid bridges: a recipe drawn from a seed (spans, rings, supports, fill,
// passive zones, materials, one vehicle in one or two load cases) and the project file the
// analysis reader takes. The same seed gives the same bridge on every platform (no standard
// library distributions). Header only and free of the test framework, for tests and benchmarks.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace tavo::testing {

struct GeneratedRing {
    int blocks = 40;
    int thickness = 300;       // mm
    std::vector<int> fixed{};  // blocks fixed to the ring below, from 1
};

struct GeneratedSpan {
    int span = 8000;  // mm
    int rise = 2000;  // mm
    std::vector<GeneratedRing> rings{GeneratedRing{}};
    bool backfill_left = true;  // backfill against the support at each end
    bool backfill_right = true;
    double lhs_angle = 998.0;  // springing angles, rad; 998 radial
    double rhs_angle = 998.0;
};

struct GeneratedSupport {
    int height = 3000;  // mm
    int top = 1500;     // thickness at the top, mm
    int base = 2000;    // thickness at the base, mm
    int blocks = 8;
};

struct GeneratedAxle {
    double position = 0.0;  // mm from the vehicle's position
    double width = 300.0;   // mm
    double load = 100.0;    // kN
};

// Whether support i (0..n, 0 and n the abutments) of `b` is in the model: every pier, an
// abutment when the bridge models it. `Bridge` is BridgeRecipe or FullBridge.
template <class Bridge>
bool support_modelled(const Bridge& b, std::size_t i)
{
    return (i > 0 && i + 1 < b.supports.size()) || (i == 0 && b.left_abutment) ||
           (i + 1 == b.supports.size() && b.right_abutment);
}

// " supports" and each support's block count, "-" where it is not modelled.
template <class Bridge>
std::string supports_summary(const Bridge& b)
{
    std::string o = " supports";
    for (std::size_t i = 0; i < b.supports.size(); ++i) {
        o += " " + (support_modelled(b, i) ? std::to_string(b.supports[i].blocks) : "-");
    }
    return o;
}

// Everything a generated project file says. Supports run 0..n (0 and n the abutments, present
// only when modelled); load positions are along the bridge from span 1's left springing.
struct BridgeRecipe {
    std::uint64_t seed = 0;
    std::vector<GeneratedSpan> spans{GeneratedSpan{}};
    std::vector<GeneratedSupport> supports{GeneratedSupport{}, GeneratedSupport{}};
    bool left_abutment = false;
    bool right_abutment = false;
    int fill_depth = 2600;  // fill surface above span 1's springing, mm
    int width = 1000;       // mm
    double masonry_weight = 20.0;
    double fill_weight = 18.0;
    double radial_friction = 0.6;
    double interface_friction = 0.5;
    double dispersal_angle = 0.5;  // rad
    bool boussinesq = true;
    double kp = 0.0;  // non-zero: classical horizontal fill pressure
    bool passive_zones = false;
    double crushing_strength = 0.0;  // N/mm2; 0 for rigid masonry
    std::vector<GeneratedAxle> axles{GeneratedAxle{}};
    std::vector<double> case_positions{2000.0};  // the vehicle's position in each load case

    bool rigid() const { return crushing_strength <= 0.0; }
    int ring_count() const
    {
        int r = 0;
        for (const GeneratedSpan& s : spans) r = std::max(r, static_cast<int>(s.rings.size()));
        return r;
    }
    // Length along the bridge over the spans and the inner supports' tops.
    double length() const
    {
        double x = 0.0;
        for (std::size_t i = 0; i < spans.size(); ++i) {
            x += spans[i].span;
            if (i + 1 < spans.size()) x += supports[i + 1].top;
        }
        return x;
    }
    // Spans, rings, supports and options in a few words, for failure messages.
    std::string summary() const
    {
        std::ostringstream o;
        o << "seed " << seed << ": " << spans.size() << " span(s)";
        for (const GeneratedSpan& s : spans) {
            o << " [" << s.span << "x" << s.rise;
            if (s.lhs_angle != 998.0 || s.rhs_angle != 998.0)
                o << " springings " << s.lhs_angle << "/" << s.rhs_angle;
            for (const GeneratedRing& r : s.rings) {
                o << " " << r.blocks << "/" << r.thickness;
                for (int f : r.fixed) o << (f == r.fixed.front() ? " fixed " : ",") << f;
            }
            o << "]";
        }
        o << supports_summary(*this);
        o << (rigid() ? " rigid" : " finite") << (passive_zones ? " passive" : "")
          << (kp != 0.0 ? " kp" : "") << " mu_t " << interface_friction;
        return o.str();
    }
};

// splitmix64: small, fast and the same everywhere.
class BridgeRandom {
public:
    explicit BridgeRandom(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next()
    {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }  // [0, 1)
    int between(int lo, int hi) { return lo + static_cast<int>(next() % (hi - lo + 1)); }
    double between(double lo, double hi) { return lo + (hi - lo) * unit(); }
    bool chance(double p) { return unit() < p; }
    // A whole number of `step` mm in [lo, hi].
    int mm(int lo, int hi, int step) { return step * between(lo / step, hi / step); }

private:
    std::uint64_t state_;
};

// Which features a draw may take; the defaults draw from everything.
struct BridgeDraw {
    int max_spans = 3;
    int max_rings = 3;
    double rigid_share = 0.5;    // share of rigid masonry
    double passive_share = 0.5;  // share with passive zones on
    double aligned_share = 0.5;  // share of multi-ring spans whose rings' joints align
    // Rarer shapes, drawn after everything above so that the draws of a seed stay as they were
    // when they are off: spans as exact semicircles with springing angles off the radial, a
    // first axle 0 mm wide at dispersal angle 0, and one case repeated five or six times.
    double semicircle_share = 0.0;
    double point_axle_share = 0.0;
    double equal_cases_share = 0.0;
};

// Rounds to 4 decimals so the file holds exactly what the recipe says.
inline double generated_round(double v)
{
    return std::round(v * 1e4) / 1e4;
}

// Unit weights, frictions, the load's dispersal and the backfill options, in the order both
// generators draw them. `Bridge` is BridgeRecipe or FullBridge.
template <class Bridge>
void draw_materials(BridgeRandom& g, Bridge& b, double passive_share)
{
    b.masonry_weight = g.between(18, 24);
    b.fill_weight = g.between(16, 21);
    b.radial_friction = generated_round(g.between(0.4, 0.8));
    b.interface_friction = g.chance(0.3) ? 1.0 : generated_round(g.between(0.3, 1.0));
    b.dispersal_angle = generated_round(g.between(0.3, 0.8));
    b.boussinesq = g.chance(0.5);
    b.kp = g.chance(0.4) ? generated_round(g.between(1.0, 4.0)) : 0.0;
    b.passive_zones = g.chance(passive_share);
}

inline BridgeRecipe random_bridge(std::uint64_t seed, const BridgeDraw& draw = {})
{
    BridgeRandom g(seed * 0x2545f4914f6cdd1dULL + 17);
    BridgeRecipe b;
    b.seed = seed;
    const int n = g.between(1, draw.max_spans);
    b.spans.assign(n, GeneratedSpan{});
    b.supports.assign(n + 1, GeneratedSupport{});
    b.left_abutment = g.chance(0.5);
    b.right_abutment = g.chance(0.5);
    // Abutments squat and thick, piers slimmer; a quarter of the supports are one block.
    for (std::size_t i = 0; i < b.supports.size(); ++i) {
        GeneratedSupport& s = b.supports[i];
        const bool abutment = i == 0 || i + 1 == b.supports.size();
        s.height = abutment ? g.mm(1000, 2500, 100) : g.mm(1000, 3000, 100);
        s.top = abutment ? g.mm(1500, 3000, 50) : g.mm(1000, 2000, 50);
        s.base = s.top + g.mm(0, 800, 50);
        s.blocks = g.chance(0.25) ? 1 : g.between(2, 10);
    }
    int top = 0;
    for (GeneratedSpan& s : b.spans) {
        s.span = g.mm(4000, 12000, 50);
        s.rise = g.mm(s.span * 15 / 100, s.span * 45 / 100, 10);
        const int rings = g.between(1, draw.max_rings);
        s.rings.assign(rings, GeneratedRing{});
        const bool aligned = g.chance(draw.aligned_share);
        const int blocks = g.between(12, 40);
        // The barrel about a fifteenth of the span deep, shared among the rings.
        const int barrel = std::max(100 * rings, s.span / g.between(12, 20));
        int depth = 0;
        for (GeneratedRing& r : s.rings) {
            r.blocks = aligned ? blocks : g.between(12, 40);
            r.thickness = 5 * (barrel / rings / 5);
            depth += r.thickness;
        }
        top = std::max(top, s.rise + depth);
    }
    // Both sides of a support see the same backfill.
    std::vector<bool> backfill(n + 1);
    for (std::size_t i = 0; i < backfill.size(); ++i) backfill[i] = g.chance(0.7);
    for (int i = 0; i < n; ++i) {
        b.spans[i].backfill_left = backfill[i];
        b.spans[i].backfill_right = backfill[i + 1];
    }
    b.fill_depth = top + g.mm(200, 1500, 50);
    draw_materials(g, b, draw.passive_share);
    b.crushing_strength = g.chance(draw.rigid_share) ? 0.0 : g.mm(5, 20, 1);
    const int axles = g.between(1, 2);
    b.axles.clear();
    for (int a = 0; a < axles; ++a) {
        b.axles.push_back({a * 1500.0, static_cast<double>(g.mm(200, 600, 50)),
                           static_cast<double>(g.mm(50, 200, 10))});
    }
    b.case_positions.clear();
    const int cases = g.between(1, 2);
    const double room = b.length() - b.axles.back().position;
    for (int c = 0; c < cases; ++c) {
        b.case_positions.push_back(std::round(g.between(0.1, 0.9) * room / 10.0) * 10.0);
    }
    if (draw.semicircle_share > 0.0) {
        for (GeneratedSpan& s : b.spans) {
            if (!g.chance(draw.semicircle_share)) continue;
            s.rise = s.span / 2;
            s.lhs_angle = generated_round(g.between(-0.25, 0.25));
            s.rhs_angle = generated_round(g.between(-0.25, 0.25));
            int depth = 0;
            for (const GeneratedRing& r : s.rings) depth += r.thickness;
            b.fill_depth = std::max(b.fill_depth, s.rise + depth + g.mm(200, 1500, 50));
        }
    }
    if (draw.point_axle_share > 0.0 && g.chance(draw.point_axle_share)) {
        b.axles.front().width = 0.0;
        b.dispersal_angle = 0.0;
    }
    if (draw.equal_cases_share > 0.0 && g.chance(draw.equal_cases_share)) {
        b.case_positions.assign(static_cast<std::size_t>(g.between(5, 6)),
                                b.case_positions.front());
    }
    return b;
}

// The mirror image: spans, rings, supports and backfill in reverse order, load positions
// measured from the other end.
inline BridgeRecipe mirrored(const BridgeRecipe& b)
{
    BridgeRecipe m = b;
    std::reverse(m.spans.begin(), m.spans.end());
    for (GeneratedSpan& s : m.spans) {
        std::swap(s.backfill_left, s.backfill_right);
        std::swap(s.lhs_angle, s.rhs_angle);
        for (GeneratedRing& r : s.rings) {
            for (int& f : r.fixed) f = r.blocks + 1 - f;
            std::reverse(r.fixed.begin(), r.fixed.end());
        }
    }
    std::reverse(m.supports.begin(), m.supports.end());
    std::swap(m.left_abutment, m.right_abutment);
    const double length = b.length();
    const double reach = b.axles.back().position;
    for (GeneratedAxle& a : m.axles) a.position = reach - a.position;
    std::reverse(m.axles.begin(), m.axles.end());
    for (double& p : m.case_positions) p = length - p - reach;
    return m;
}

// `v` to `digits` significant digits.
inline std::string number_text(double v, int digits)
{
    std::ostringstream o;
    o.precision(digits);
    o << v;
    return o.str();
}

// A number of the project file.
inline std::string generated_number(double v)
{
    return number_text(v, 12);
}

// Sections of the project file that both generators write alike, in the writer's layout.
// `Bridge` is BridgeRecipe or FullBridge, whose project-wide fields share their names.
namespace project_text {

inline constexpr const char* nl = "\r\n";

// SYSTEMDATA, MATERIALS, LOADDATA and BRIDGEDATA.
template <class Bridge>
void write_head(std::ostream& t, const Bridge& b)
{
    const auto num = generated_number;
    t << "SYSTEMDATA" << nl << "0,0,0" << nl << "MATERIALS" << nl << num(b.masonry_weight) << ","
      << num(b.masonry_weight) << "," << num(b.fill_weight) << "," << num(b.masonry_weight) << nl
      << num(b.radial_friction) << "," << num(b.interface_friction) << "," << num(b.radial_friction)
      << nl << "0" << nl;
    t << "LOADDATA" << nl << "1, 0, 0, 0," << num(b.dispersal_angle) << ",0" << nl;
    t << "BRIDGEDATA" << nl << b.spans.size() << nl << b.fill_depth << nl << b.width << ",0,"
      << b.width << ",0" << nl;
}

// The modelled supports and the spans in file order, each span after its left support;
// `span(i, s)` writes span i (from 1).
template <class Bridge, class WriteSpan>
void write_supports_and_spans(std::ostream& t, const Bridge& b, WriteSpan span)
{
    auto support = [&](std::size_t i) {
        if (!support_modelled(b, i)) return;
        const GeneratedSupport& s = b.supports[i];
        t << "PIERDATA_" << i << nl << s.height << "," << s.top << "," << s.base << "," << s.blocks
          << nl;
    };
    const std::size_t n = b.spans.size();
    for (std::size_t i = 1; i <= n; ++i) {
        support(i - 1);
        span(static_cast<int>(i), b.spans[i - 1]);
    }
    support(n);
}

// SPANDATA_i with its rings; a ring's blocks fixed to the ring below follow its thickness.
template <class Span>
void write_span(std::ostream& t, int i, const Span& s, double rise, const std::string& lhs,
                const std::string& rhs)
{
    t << "SPANDATA_" << i << nl << s.span << "," << generated_number(rise) << "," << s.rings.size()
      << "," << lhs << "," << rhs << "," << (s.backfill_left ? 1 : 0) << ","
      << (s.backfill_right ? 1 : 0);
    for (std::size_t r = 0; r < s.rings.size(); ++r) {
        t << (r == 0 ? "," : "") << s.rings[r].blocks << "," << s.rings[r].thickness;
        if constexpr (requires { s.rings[r].fixed; }) {
            for (int f : s.rings[r].fixed) t << "," << f;
        }
        t << ",999" << nl;
    }
    t << "999" << nl;
}

// BACKFILL_OPTIONS.
template <class Bridge>
void write_backfill_options(std::ostream& t, const Bridge& b)
{
    t << "BACKFILL_OPTIONS" << nl << (b.boussinesq ? 1 : 0) << nl << generated_number(b.kp) << nl
      << ".524" << nl << (b.passive_zones ? 1 : 0) << nl << "END_BACKFILL_OPTIONS" << nl;
}

// The empty glue and change records.
inline void write_no_glue_or_changes(std::ostream& t)
{
    t << "GLUE_BLOCK_DETAILS" << nl << "END_OF_GLUE_BLOCK_DETAILS" << nl;
    t << "CHANGES_IN_ADV_CHARS" << nl << "END_CHANGES_IN_ADV_CHARS" << nl;
}

// One vehicle of the VEHICLES record: its name, then its axles.
inline void write_vehicle(std::ostream& t, const std::string& name,
                          const std::vector<GeneratedAxle>& axles)
{
    const auto num = generated_number;
    t << name << nl << axles.size() << nl;
    for (const GeneratedAxle& a : axles) {
        t << num(a.position) << "," << num(a.width) << "," << num(a.load) << nl;
    }
}

inline void write_job_details(std::ostream& t, std::uint64_t seed)
{
    t << "JOB_DETAILS" << nl << "Generated " << seed << ",,,,,,,,," << nl << "END_JOB_DETAILS"
      << nl;
}

}  // namespace project_text

// The project file of a recipe, in the writer's layout.
inline std::string bridge_project_text(const BridgeRecipe& b)
{
    using namespace project_text;
    std::ostringstream t;
    write_head(t, b);
    write_supports_and_spans(
        t, b, [&](int i, const GeneratedSpan& s) {
            write_span(t, i, s, s.rise, generated_number(s.lhs_angle),
                       generated_number(s.rhs_angle));
        });
    t << "OPTIONAL PARAMETERS" << nl;
    if (!b.rigid()) {
        t << "MASONRY_STRENGTH" << nl << generated_number(b.crushing_strength) << ",-1,20.5,1" << nl
          << "END_MASONRY_STRENGTH" << nl;
    }
    write_backfill_options(t, b);
    write_no_glue_or_changes(t);
    t << "VEHICLES" << nl << "1" << nl;
    write_vehicle(t, "Generated", b.axles);
    t << "END_VEHICLES" << nl;
    write_job_details(t, b.seed);
    t << "LOADCASE_DATA" << nl << b.case_positions.size() << nl;
    for (std::size_t c = 0; c < b.case_positions.size(); ++c) {
        t << "LOADCASE_" << c + 1 << nl << "1" << nl << "Generated,"
          << generated_number(b.case_positions[c]) << nl;
    }
    t << "END_LOADCASE_DATA" << nl << "END" << nl;
    return t.str();
}

}  // namespace tavo::testing
