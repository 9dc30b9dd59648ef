// Bridges of every feature a project file holds (tests/support/full_bridge_generator.h) on the
// engine road (--solver 10) and the internal simplex (--solver 0): every load case agrees to
// 1e-5, or has no factor on either road, and the sample holds every feature.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "support/full_bridge_generator.h"
#include "support/test_files.h"
#include "tools/runner_output.h"

namespace {

namespace fs = std::filesystem;
using tavo::testing::FullBridge;
using tavo::testing::FullShape;
using tavo::testing::FullSpan;

constexpr double kNoSolution = -99999.0;

bool agree(double a, double b)
{
    if (a == kNoSolution || b == kNoSolution) return a == b;
    return std::fabs(a - b) <= 1e-5 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

// The features the sample must hold, counted over its bridges.
struct Coverage {
    int four_spans = 0, semicircles = 0, four_rings = 0, pointed = 0, levels = 0, packed = 0,
        span_files = 0, angles_in_file = 0, explicit_angles = 0, staggered = 0, fixed = 0,
        one_block_end = 0, one_block_pier = 0, tall_support = 0, passive = 0, profile = 0,
        backing = 0, vehicles_in_case = 0, cases = 0, near_springing = 0, dipping = 0;

    void add(const FullBridge& b)
    {
        const std::size_t n = b.spans.size();
        four_spans += n == 4;
        semicircles += std::any_of(b.spans.begin(), b.spans.end(),
                                   [](const FullSpan& s) { return s.semicircle(); });
        packed += b.packed;
        span_files += b.has_user_span() && !b.packed;
        one_block_end += (b.left_abutment && b.supports.front().blocks == 1) ||
                         (b.right_abutment && b.supports.back().blocks == 1);
        for (std::size_t k = 1; k < n; ++k) one_block_pier += b.supports[k].blocks == 1;
        for (std::size_t k = 0; k <= n; ++k) tall_support += b.supports[k].blocks >= 20;
        passive += b.passive_zones;
        profile += !b.fill_profile.empty();
        backing += b.backing > 0;
        cases += b.cases.size() >= 3;
        for (const auto& c : b.cases) vehicles_in_case += c.size() >= 2;
        for (const FullSpan& s : b.spans) {
            four_rings += s.rings.size() == 4;
            pointed += s.shape == FullShape::pointed_user;
            levels += s.level != 0;
            angles_in_file += s.user() && s.angles_in_file;
            explicit_angles += s.lhs_angle != 998.0;
            dipping += s.lhs_angle < 0.0 || s.rhs_angle < 0.0;
            staggered += std::any_of(s.rings.begin(), s.rings.end(),
                                     [&](const auto& r) { return r.blocks != s.rings[0].blocks; });
            for (const auto& r : s.rings) fixed += !r.fixed.empty();
        }
        // An axle within 0.4 m of a springing, on the bridge side.
        for (const auto& c : b.cases) {
            for (const auto& p : c) {
                for (const auto& a : b.vehicles[p.vehicle].axles) {
                    const double x = p.position + a.position;
                    for (std::size_t k = 0; k < n; ++k) {
                        const double left = b.springing_x(k);
                        const double right = left + b.spans[k].span;
                        near_springing +=
                            (x >= left && x <= left + 400.0) || (x <= right && x >= right - 400.0);
                    }
                }
            }
        }
    }
};

// The sample: bridges of each feature class, kept to about 60 voussoirs so that the internal
// simplex's dense table solves each in well under a second.
std::vector<FullBridge> sample(const std::string& feature, int count)
{
    tavo::testing::FullDraw draw = tavo::testing::full_feature_draw(feature);
    draw.max_voussoirs = 60;
    // Semicircles on one-block abutments, as in the asymmetry once found there.
    if (feature == "one_block_ends") draw.semicircle_share = 0.3;
    std::vector<FullBridge> bridges;
    for (int seed = 1; seed <= count; ++seed) {
        bridges.push_back(tavo::testing::random_full_bridge(seed, draw, feature));
    }
    return bridges;
}

class GeneratedFeatures : public ::testing::TestWithParam<std::string> {
protected:
    // The engine road reads a semicircular span a hundred-thousandth flatter; the other road
    // is given that span as written, so both solve one bridge.
    std::vector<double> factors(const FullBridge& b, int road)
    {
        const fs::path project = folder_.path() / ("bridge_" + std::to_string(b.seed) + ".tvx");
        tavo::testing::write_full_bridge(b, project, road == 10 ? 1.0 : 0.99999);
        const tavo::testing::RunResult r = tavo::testing::run_runner(
            folder_.path(),
            "--digits 12 --solver " + std::to_string(road) + " '" + project.string() + "'");
        EXPECT_EQ(r.exit_code, 0) << "road " << road << " refused the bridge\n" << r.err;
        EXPECT_EQ(r.factors.size(), b.cases.size()) << "road " << road;
        return r.factors;
    }

    tavo::testing::ScratchFolder folder_;
};

}  // namespace

namespace {

// Bridges per feature class; "mixed" draws everything at once.
struct ClassSample {
    const char* feature;
    int count;
};
constexpr ClassSample kSample[] = {
    {"one_block_ends", 9},  {"multi_block_supports", 8},
    {"user_shapes", 9},     {"fill_backing", 7},
    {"vehicles", 8},        {"mixed", 8},
    {"fixed_blocks", 6},    {"staggered", 6},
    {"explicit_angles", 6}, {"dipping_springings", 6},
};

int count_of(const std::string& feature)
{
    for (const ClassSample& c : kSample) {
        if (feature == c.feature) return c.count;
    }
    return 0;
}

TEST_P(GeneratedFeatures, EngineAndInternalSimplexAgree)
{
    int solved = 0;
    for (const FullBridge& b : sample(GetParam(), count_of(GetParam()))) {
        SCOPED_TRACE(b.summary());
        const std::vector<double> engine = factors(b, 10);
        const std::vector<double> simplex = factors(b, 0);
        if (engine.size() != simplex.size()) continue;
        for (std::size_t c = 0; c < engine.size(); ++c) {
            EXPECT_TRUE(agree(engine[c], simplex[c]))
                << "case " << c + 1 << ": engine " << engine[c] << ", simplex " << simplex[c];
            solved += engine[c] > 0.0;
        }
    }
    // Most bridges stand: the roads are compared on factors, not only on their absence.
    EXPECT_GE(solved, count_of(GetParam()) / 2);
}

INSTANTIATE_TEST_SUITE_P(Classes, GeneratedFeatures,
                         ::testing::Values("one_block_ends", "multi_block_supports", "user_shapes",
                                           "fill_backing", "vehicles", "staggered",
                                           "explicit_angles", "fixed_blocks", "mixed",
                                           "dipping_springings"),
                         [](const auto& info) { return info.param; });

// The sample holds every feature a project file can hold, each more than once.
TEST(GeneratedFeaturesSample, HoldsEveryFeature)
{
    Coverage c;
    int bridges = 0;
    for (const ClassSample& s : kSample) {
        for (const FullBridge& b : sample(s.feature, s.count)) {
            c.add(b);
            ++bridges;
        }
    }
    EXPECT_GE(bridges, 40);
    const std::pair<const char*, int> counts[] = {
        {"four spans", c.four_spans},
        {"four rings", c.four_rings},
        {"semicircular spans", c.semicircles},
        {"pointed arches", c.pointed},
        {"springings at different levels", c.levels},
        {"packed span geometry", c.packed},
        {"span geometry files", c.span_files},
        {"springing angles in the geometry file", c.angles_in_file},
        {"explicit springing angles", c.explicit_angles},
        {"springings dipping below the horizontal", c.dipping},
        {"unequal block counts", c.staggered},
        {"blocks fixed to the ring below", c.fixed},
        {"one-block abutments", c.one_block_end},
        {"one-block piers", c.one_block_pier},
        {"supports of 20 blocks or more", c.tall_support},
        {"passive zones", c.passive},
        {"fill profiles", c.profile},
        {"backing", c.backing},
        {"several vehicles in a case", c.vehicles_in_case},
        {"three load cases or more", c.cases},
        {"axles within 0.4 m of a springing", c.near_springing},
    };
    for (const auto& [what, n] : counts) EXPECT_GE(n, 2) << what;
}

// Bridges whose springing joints lean up to 1.2 rad below the radial (most dipping below the
// horizontal) beside supports of 1 to 25 blocks, passive zones on, on every road: mirror images
// agree, and a support cut into more blocks never carries more. Seeds whose cases stand: one span
// on abutments of 1 and 21 blocks, two spans on a 16-block pier, one span on 10 and 17 blocks,
// and two spans on supports of 15, 18 and 19 blocks whose second span's springings dip 0.84 and
// 0.53 rad (the table roads once gave it 2.62678 against the engine's 2.58297).
// Runs one generated bridge on one road; `tag` names its file apart from its mirror image's.
class GeneratedRoads : public ::testing::Test {
protected:
    std::vector<double> factors(const FullBridge& b, int road, const std::string& tag)
    {
        const fs::path project =
            folder_.path() / (b.feature + "_" + std::to_string(b.seed) + tag + ".tvx");
        tavo::testing::write_full_bridge(b, project);
        const tavo::testing::RunResult r = tavo::testing::run_runner(
            folder_.path(),
            "--digits 12 --solver " + std::to_string(road) + " '" + project.string() + "'");
        EXPECT_EQ(r.exit_code, 0) << "road " << road << "\n" << r.err;
        EXPECT_EQ(r.factors.size(), b.cases.size()) << "road " << road << "\n" << r.err;
        return r.factors;
    }

    tavo::testing::ScratchFolder folder_;
};

class DippingSpringings : public GeneratedRoads {
protected:
    static std::vector<FullBridge> bridges()
    {
        const tavo::testing::FullDraw draw = tavo::testing::full_feature_draw("dipping_springings");
        std::vector<FullBridge> out;
        for (const int seed : {1, 3, 9, 12}) {
            out.push_back(tavo::testing::random_full_bridge(seed, draw, "dipping_springings"));
        }
        return out;
    }

    // The same bridge with every modelled support cut into `blocks(n)` blocks.
    template <class Blocks>
    static FullBridge cut(FullBridge b, Blocks blocks)
    {
        for (tavo::testing::GeneratedSupport& s : b.supports) s.blocks = blocks(s.blocks);
        return b;
    }
};

// The table roads' chain once ended below a dipping springing's support top (0.4277 against the
// engine's 0.3812 on two spans, 0.7804 mirrored).
TEST_F(DippingSpringings, MirrorImagesAgreeOnEveryRoad)
{
    int compared = 0;
    for (const FullBridge& b : bridges()) {
        SCOPED_TRACE(b.summary());
        int dipping = 0;
        for (const FullSpan& s : b.spans) dipping += s.lhs_angle < 0.0 || s.rhs_angle < 0.0;
        EXPECT_GE(dipping, 1);
        EXPECT_TRUE(b.passive_zones);
        for (const int road : {10, 0, 3, 1}) {
            SCOPED_TRACE(road);
            const std::vector<double> as_drawn = factors(b, road, "");
            const std::vector<double> mirror = factors(tavo::testing::mirrored(b), road, "_m");
            ASSERT_EQ(as_drawn.size(), mirror.size());
            for (std::size_t c = 0; c < as_drawn.size(); ++c) {
                EXPECT_TRUE(agree(as_drawn[c], mirror[c]))
                    << "case " << c + 1 << ": " << as_drawn[c] << " mirrored " << mirror[c];
                compared += as_drawn[c] > 0.0;
            }
        }
    }
    EXPECT_GE(compared, 12);
}

TEST_F(DippingSpringings, CuttingASupportIntoMoreBlocksNeverRaisesAFactor)
{
    int compared = 0;
    for (const FullBridge& b : bridges()) {
        SCOPED_TRACE(b.summary());
        const FullBridge whole = cut(b, [](int) { return 1; });
        const FullBridge finer = cut(b, [](int n) { return std::min(25, n + 3); });
        for (const int road : {10, 0, 3, 1}) {
            SCOPED_TRACE(road);
            const std::vector<double> one = factors(whole, road, "_1");
            const std::vector<double> drawn = factors(b, road, "");
            const std::vector<double> more = factors(finer, road, "_more");
            ASSERT_EQ(one.size(), drawn.size());
            ASSERT_EQ(more.size(), drawn.size());
            for (std::size_t c = 0; c < drawn.size(); ++c) {
                SCOPED_TRACE("case " + std::to_string(c + 1));
                if (drawn[c] != kNoSolution) {
                    EXPECT_NE(one[c], kNoSolution) << "stands cut, not whole";
                    EXPECT_LE(drawn[c], one[c] * (1.0 + 1e-6)) << "whole " << one[c];
                    ++compared;
                }
                if (more[c] != kNoSolution) {
                    EXPECT_NE(drawn[c], kNoSolution) << "stands cut finer, not as drawn";
                    EXPECT_LE(more[c], drawn[c] * (1.0 + 1e-6)) << "as drawn " << drawn[c];
                }
            }
        }
    }
    EXPECT_GE(compared, 12);
}

// Regression: an axle on a span beyond a change of springing level was cut at dispersion lines
// the span frame's height too deep (after a fall) or too shallow (after a rise), so that a
// bridge and its mirror image differed, by 22 % on two spans, and after a rise higher than the
// fill over the loaded span the axle was lost ("No live load reached the bridge"). Circular
// user-defined spans springing at different levels beside segmental ones, Boussinesq dispersal.
TEST_F(GeneratedRoads, ChangesOfSpringingLevelKeepMirrorImagesAlikeOnEveryRoad)
{
    const tavo::testing::FullDraw draw = tavo::testing::full_feature_draw("level_changes");
    // The first eight bridges with a span beyond a change of level.
    int taken = 0;
    int compared = 0;
    for (int seed = 1; seed <= 60 && taken < 8; ++seed) {
        const FullBridge b = tavo::testing::random_full_bridge(seed, draw, "level_changes");
        bool beyond_a_level_change = false;
        for (std::size_t k = 0; k + 1 < b.spans.size(); ++k) {
            beyond_a_level_change = beyond_a_level_change || b.spans[k].level != 0;
        }
        if (!beyond_a_level_change) continue;
        ++taken;
        SCOPED_TRACE(b.summary());
        ASSERT_TRUE(b.boussinesq);
        const FullBridge m = tavo::testing::mirrored(b);
        for (const int road : {10, 0, 3}) {
            SCOPED_TRACE(road);
            const std::vector<double> as_drawn = factors(b, road, "");
            const std::vector<double> mirror = factors(m, road, "_m");
            ASSERT_EQ(as_drawn.size(), mirror.size());
            for (std::size_t c = 0; c < as_drawn.size(); ++c) {
                EXPECT_TRUE(agree(as_drawn[c], mirror[c]))
                    << "case " << c + 1 << ": " << as_drawn[c] << " mirrored " << mirror[c];
                compared += as_drawn[c] > 0.0;
            }
        }
    }
    EXPECT_EQ(taken, 8);
    EXPECT_GE(compared, 12);
}

// The intrados ends of every ring's joints, ring 1 first, from springing to springing: a
// segmental span's joints are radial at equal angles about the intrados circle's centre.
std::vector<std::vector<std::pair<double, double>>> inner_joint_ends(const FullSpan& s)
{
    std::vector<std::vector<std::pair<double, double>>> rings;
    if (s.user()) {
        for (const auto& ring : tavo::testing::full_span_joints(s)) {
            rings.emplace_back();
            for (const tavo::testing::FullJoint& j : ring) rings.back().push_back({j.xi, j.yi});
        }
        return rings;
    }
    const double half = s.span / 2.0;
    const double radius = (half * half + double(s.rise) * s.rise) / (2.0 * s.rise);
    const double centre_y = s.rise - radius;
    const double reach = std::asin(half / radius);
    double inner = radius;
    for (const tavo::testing::FullRing& ring : s.rings) {
        rings.emplace_back();
        for (int j = 0; j <= ring.blocks; ++j) {
            const double a = std::numbers::pi / 2 + reach - 2 * reach * j / ring.blocks;
            rings.back().push_back({half + inner * std::cos(a), centre_y + inner * std::sin(a)});
        }
        inner += ring.thickness;
    }
    return rings;
}

// "SPANDATA span k, ring r, block b" of the first block, in span, ring and block order, whose inner
// chord crosses the inner chords of the ring beneath; empty when none does.
std::string first_block_through_the_ring_beneath(const FullBridge& b)
{
    using Point = std::pair<double, double>;
    auto side = [](Point p, Point q, Point x) {
        return (q.first - p.first) * (x.second - p.second) -
               (q.second - p.second) * (x.first - p.first);
    };
    for (std::size_t k = 0; k < b.spans.size(); ++k) {
        const auto rings = inner_joint_ends(b.spans[k]);
        for (std::size_t r = 1; r < rings.size(); ++r) {
            for (std::size_t i = 0; i + 1 < rings[r].size(); ++i) {
                const Point p = rings[r][i];
                const Point q = rings[r][i + 1];
                for (std::size_t j = 0; j + 1 < rings[r - 1].size(); ++j) {
                    const Point c = rings[r - 1][j];
                    const Point d = rings[r - 1][j + 1];
                    if (side(p, q, c) * side(p, q, d) < 0 && side(c, d, p) * side(c, d, q) < 0) {
                        return "SPANDATA span " + std::to_string(k + 1) + ", ring " +
                               std::to_string(r + 1) + ", block " + std::to_string(i + 1) + " ";
                    }
                }
            }
        }
    }
    return "";
}

// Regression: a ring of few blocks over a thin ring, the chord of each outer block passing below
// the whole ring beneath, was taken as it stood, and the roads solved different models (the
// engine 0.9341, the table roads 0.6266 on one span of 5 blocks of 105 mm under 3 of 123 mm).
// Such a bridge is refused naming the first such block, on every road; the others agree.
TEST_F(GeneratedRoads, RingsOfFewBlocksThroughAThinRingAreRefusedAndTheRestAgree)
{
    const tavo::testing::FullDraw draw = tavo::testing::full_feature_draw("few_over_thin");
    int refused = 0;
    int compared = 0;
    for (int seed = 1; seed <= 24; ++seed) {
        const FullBridge b = tavo::testing::random_full_bridge(seed, draw, "few_over_thin");
        SCOPED_TRACE(b.summary());
        const std::string block = first_block_through_the_ring_beneath(b);
        if (!block.empty()) {
            ++refused;
            for (const int road : {10, 0}) {
                const fs::path project =
                    folder_.path() / ("refused_" + std::to_string(seed) + ".tvx");
                tavo::testing::write_full_bridge(b, project);
                const tavo::testing::RunResult r =
                    tavo::testing::run_runner(folder_.path(), "--solver " + std::to_string(road) +
                                                                  " '" + project.string() + "'");
                EXPECT_NE(r.exit_code, 0) << "road " << road;
                EXPECT_TRUE(r.factors.empty()) << "road " << road;
                EXPECT_NE(r.err.find(block), std::string::npos) << block << "\n" << r.err;
                EXPECT_NE(r.err.find("passes below the whole of ring"), std::string::npos) << r.err;
            }
            continue;
        }
        const std::vector<double> engine = factors(b, 10, "");
        const std::vector<double> simplex = factors(b, 0, "");
        ASSERT_EQ(engine.size(), simplex.size());
        for (std::size_t c = 0; c < engine.size(); ++c) {
            EXPECT_TRUE(agree(engine[c], simplex[c]))
                << "case " << c + 1 << ": engine " << engine[c] << ", simplex " << simplex[c];
            compared += engine[c] > 0.0;
        }
    }
    EXPECT_GE(refused, 5);
    EXPECT_GE(compared, 6);
}

}  // namespace
