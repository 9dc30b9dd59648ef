// Generated bridges through the built runner on the engine road (--solver 10) and the internal
// simplex (--solver 0): the roads agree, and the physics holds on both (layers never beat the
// solid ring, a pier of more blocks never stops a bridge standing, passive zones never lower a
// factor, mirror images agree, weaker masonry never carries more).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "support/bridge_generator.h"
#include "support/test_files.h"
#include "tools/runner_output.h"

namespace {

namespace fs = std::filesystem;
using tavo::testing::bridge_project_text;
using tavo::testing::BridgeDraw;
using tavo::testing::BridgeRecipe;
using tavo::testing::random_bridge;

constexpr int kRoads[] = {10, 0};
constexpr double kNoSolution = -99999.0;

// Factors agree to 1e-5 of the larger (at least 1); no solution agrees only with itself.
bool agree(double a, double b)
{
    if (a == kNoSolution || b == kNoSolution) return a == b;
    return std::fabs(a - b) <= 1e-5 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

class GeneratedBridges : public ::testing::Test {
protected:
    // The factors of every case of `b` on `road`; empty when the runner fails.
    std::vector<double> factors(const BridgeRecipe& b, int road, const std::string& tag = "")
    {
        const fs::path project =
            folder_.path() / ("bridge_" + std::to_string(b.seed) + tag + ".tvx");
        std::ofstream(project, std::ios::binary | std::ios::trunc) << bridge_project_text(b);
        const tavo::testing::RunResult r = tavo::testing::run_runner(
            folder_.path(),
            "--digits 12 --solver " + std::to_string(road) + " '" + project.string() + "'");
        EXPECT_EQ(r.exit_code, 0) << b.summary() << "\n" << r.err;
        EXPECT_EQ(r.factors.size(), b.case_positions.size()) << b.summary();
        return r.factors;
    }

    tavo::testing::ScratchFolder folder_;
};

// The draws of the fixed samples: rigid bridges of one to three spans of one or two rings whose
// joints align, or of up to three rings whose joints align in half the spans.
BridgeDraw sample_draw(bool unaligned)
{
    BridgeDraw draw;
    draw.rigid_share = 1.0;
    draw.max_rings = unaligned ? 3 : 2;
    draw.aligned_share = unaligned ? 0.5 : 1.0;
    return draw;
}

std::vector<BridgeRecipe> sample(int count, bool unaligned = false)
{
    std::vector<BridgeRecipe> bridges;
    for (int seed = 1; seed <= count; ++seed) {
        bridges.push_back(random_bridge(seed, sample_draw(unaligned)));
    }
    return bridges;
}

TEST_F(GeneratedBridges, EngineAndInternalSimplexAgree)
{
    const std::vector<BridgeRecipe> aligned = sample(40);
    std::vector<BridgeRecipe> bridges = aligned;
    std::vector<BridgeRecipe> unaligned = sample(40, true);
    // Supports of one block that rock on their base: a pier under spans of different depths
    // (seeds 85 and 124) and a slender right abutment. The table road's chain once ended at
    // the support's base, so a span's end stayed put while the support under it rocked.
    for (const int seed : {85, 124}) unaligned.push_back(random_bridge(seed, sample_draw(true)));
    BridgeRecipe slender = random_bridge(54, sample_draw(true));
    slender.supports.back() = {2500, 1300, 1500, 1};
    unaligned.push_back(slender);
    bridges.insert(bridges.end(), unaligned.begin(), unaligned.end());
    // Every bridge on both roads, four runner processes at a time.
    std::vector<std::string> runs;
    for (std::size_t index = 0; index < bridges.size(); ++index) {
        const BridgeRecipe& b = bridges[index];
        const std::string tag = index < aligned.size() ? "" : "_u";
        const fs::path project =
            folder_.path() / ("bridge_" + std::to_string(b.seed) + tag + ".tvx");
        std::ofstream(project, std::ios::binary | std::ios::trunc) << bridge_project_text(b);
        for (const int road : kRoads) {
            runs.push_back("--digits 12 --solver " + std::to_string(road) + " '" +
                           project.string() + "'");
        }
    }
    const std::vector<tavo::testing::RunResult> results =
        tavo::testing::run_runners(folder_.path(), runs);
    int multi_span = 0;
    int multi_ring = 0;
    int unaligned_rings = 0;
    int passive = 0;
    int passive_between_spans = 0;
    int piers = 0;
    int solved = 0;
    for (std::size_t index = 0; index < bridges.size(); ++index) {
        const BridgeRecipe& b = bridges[index];
        SCOPED_TRACE(b.summary());
        multi_span += b.spans.size() > 1;
        multi_ring += b.ring_count() > 1;
        unaligned_rings += std::any_of(b.spans.begin(), b.spans.end(), [](const auto& s) {
            return std::any_of(s.rings.begin(), s.rings.end(),
                               [&](const auto& r) { return r.blocks != s.rings[0].blocks; });
        });
        piers += b.spans.size() > 1 && b.supports[1].blocks > 1;
        passive += b.passive_zones;
        passive_between_spans += b.passive_zones && b.spans.size() > 1;
        std::vector<std::vector<double>> by_road;
        for (std::size_t road = 0; road < std::size(kRoads); ++road) {
            const tavo::testing::RunResult& r = results[index * std::size(kRoads) + road];
            EXPECT_EQ(r.exit_code, 0) << "road " << kRoads[road] << "\n" << r.err;
            EXPECT_EQ(r.factors.size(), b.case_positions.size()) << "road " << kRoads[road];
            by_road.push_back(r.factors);
        }
        const std::vector<double>& engine = by_road[0];
        const std::vector<double>& simplex = by_road[1];
        if (engine.size() != simplex.size()) continue;
        for (std::size_t c = 0; c < engine.size(); ++c) {
            EXPECT_TRUE(agree(engine[c], simplex[c]))
                << "case " << c + 1 << ": engine " << engine[c] << ", simplex " << simplex[c];
            solved += engine[c] > 0.0;
        }
    }
    // A generated bridge kept as a fixture: three spans, the second pier of one block (case 2
    // once 1.138 on the engine road and 0.230 on the table road).
    const std::string fixture = std::string(TAVO_FIXTURES_DIR) + "/solvers/generated_rigid_36.tvx";
    std::vector<std::vector<double>> fixture_factors;
    for (int road : kRoads) {
        const tavo::testing::RunResult r = tavo::testing::run_runner(
            folder_.path(), "--digits 12 --solver " + std::to_string(road) + " '" + fixture + "'");
        ASSERT_EQ(r.factors.size(), 2u) << r.err;
        fixture_factors.push_back(r.factors);
    }
    for (std::size_t c = 0; c < 2; ++c) {
        EXPECT_GT(fixture_factors[0][c], 0.0);
        EXPECT_TRUE(agree(fixture_factors[0][c], fixture_factors[1][c]))
            << "generated_rigid_36 case " << c + 1 << ": engine " << fixture_factors[0][c]
            << ", simplex " << fixture_factors[1][c];
    }
    // The sample covers what it is meant to.
    EXPECT_GE(multi_span, 10);
    EXPECT_GE(multi_ring, 10);
    EXPECT_GE(unaligned_rings, 10);
    EXPECT_GE(passive, 5);
    EXPECT_GE(passive_between_spans, 5);
    EXPECT_GE(piers, 5);
    EXPECT_GE(solved, 30);
}

// The factors that have an equilibrium form one interval; on these bridges it lies wholly above
// 0: the vehicle holds up an arch that does not stand under its own weight (rigid, they once
// gave 2.113 and 2.282 on every road, and 2.897 and 2.953 on the XPRESS road after the others
// said no; at 3 N/mm2 the table road once gave 0.2107). No road may give a factor, and each
// says why (the XPRESS road refuses a finite strength). The variable that once made the engine
// library skip its proof for measurements is set: the shipped library has no such switch.
TEST_F(GeneratedBridges, ABridgeOnlyItsVehicleHoldsUpHasNoFactorOnAnyRoad)
{
    ::setenv("TAVO_ENGINE_PLAIN", "1", 1);
    struct Unset {
        ~Unset() { ::unsetenv("TAVO_ENGINE_PLAIN"); }
    } unset;
    BridgeDraw draw;
    draw.rigid_share = 0.0;
    const std::pair<int, double> bridges[] = {{37, 0.0}, {45, 0.0}, {16, 3.0}};
    for (const auto& [seed, strength] : bridges) {
        BridgeRecipe b = random_bridge(seed, draw);
        b.crushing_strength = strength;
        SCOPED_TRACE(b.summary() + " at " + std::to_string(strength));
        const fs::path project = folder_.path() / ("bridge_" + std::to_string(seed) + ".tvx");
        std::ofstream(project, std::ios::binary | std::ios::trunc) << bridge_project_text(b);
        for (const int road : {10, 0, 3, 1}) {
            if (road == 1 && strength != 0.0) continue;
            SCOPED_TRACE(road);
            const tavo::testing::RunResult r = tavo::testing::run_runner(
                folder_.path(),
                "--digits 12 --solver " + std::to_string(road) + " '" + project.string() + "'");
            EXPECT_EQ(r.exit_code, 0) << r.err;
            ASSERT_FALSE(r.factors.empty()) << r.err;
            for (const double f : r.factors) EXPECT_EQ(f, kNoSolution);
            EXPECT_EQ(r.critical, 1);
            EXPECT_NE(r.err.find("unstable under"), std::string::npos) << r.err;
        }
    }
}

// The PCx and XPRESS roads solve the programme of the internal simplex through the MPS file:
// every case of bridges with two load cases agrees to 1e-6, and so does the critical case,
// including two bridges that do not stand under their own weight (seeds 37 and 51, which the
// XPRESS road once gave factors).
TEST_F(GeneratedBridges, ExternalRoadsAgreeWithTheInternalSimplexOnEveryCase)
{
    int compared = 0;
    for (const int seed : {1, 2, 5, 6, 10, 11, 15, 19, 37, 51}) {
        const BridgeRecipe b = random_bridge(seed, sample_draw(true));
        SCOPED_TRACE(b.summary());
        ASSERT_EQ(b.case_positions.size(), 2u);
        const fs::path project = folder_.path() / ("bridge_" + std::to_string(seed) + ".tvx");
        std::ofstream(project, std::ios::binary | std::ios::trunc) << bridge_project_text(b);
        std::vector<tavo::testing::RunResult> runs;
        for (const int road : {0, 3, 1}) {
            runs.push_back(tavo::testing::run_runner(
                folder_.path(),
                "--digits 12 --solver " + std::to_string(road) + " '" + project.string() + "'"));
            EXPECT_EQ(runs.back().exit_code, 0) << road << ": " << runs.back().err;
        }
        for (std::size_t r = 1; r < runs.size(); ++r) {
            SCOPED_TRACE(r == 1 ? "PCx" : "XPRESS");
            ASSERT_EQ(runs[r].factors.size(), runs[0].factors.size()) << runs[r].err;
            for (std::size_t c = 0; c < runs[0].factors.size(); ++c) {
                const double simplex = runs[0].factors[c];
                EXPECT_NEAR(runs[r].factors[c], simplex, 1e-6 * std::max(1.0, std::fabs(simplex)))
                    << "case " << c + 1;
                compared += simplex > 0.0;
            }
            EXPECT_EQ(runs[r].critical, runs[0].critical);
        }
    }
    EXPECT_GE(compared, 24);
}

TEST_F(GeneratedBridges, MirrorImagesGiveEqualFactors)
{
    std::vector<BridgeRecipe> bridges = sample(8);
    // Multi-span bridges with passive zones and fill pressure: struts join the spans.
    const std::vector<BridgeRecipe> more = sample(32);
    for (int seed : {11, 13, 32}) bridges.push_back(more[seed - 1]);
    // A flat span on a one-block left abutment whose first case's axle spreads onto the
    // abutment's top: mirrored, onto the right abutment's, whose share the table road once lost.
    BridgeRecipe flat = random_bridge(21, sample_draw(true));
    flat.passive_zones = false;
    bridges.push_back(flat);
    // One span on a one-block right abutment: mirrored, the one-block left abutment's top
    // reached back to its base's outer corner on the engine road.
    tavo::testing::BridgeDraw finite;
    finite.rigid_share = 0.0;
    BridgeRecipe one_block = random_bridge(54, finite);
    one_block.crushing_strength = 0.0;
    bridges.push_back(one_block);
    // Two spans whose rings are wider than the pier's top, so their extrados springings cross
    // above it, and an axle over the pier: the pier's top face once lay beside the right span's
    // springing whichever way the bridge faced (1.0743 as drawn, 0.7649 mirrored).
    BridgeRecipe crossed = random_bridge(88, sample_draw(true));
    crossed.passive_zones = false;
    bridges.push_back(crossed);
    for (const BridgeRecipe& b : bridges) {
        SCOPED_TRACE(b.summary());
        for (int road : kRoads) {
            SCOPED_TRACE(road);
            const std::vector<double> as_drawn = factors(b, road);
            const std::vector<double> mirror = factors(tavo::testing::mirrored(b), road, "_m");
            ASSERT_EQ(as_drawn.size(), mirror.size());
            for (std::size_t c = 0; c < as_drawn.size(); ++c) {
                EXPECT_TRUE(agree(as_drawn[c], mirror[c]))
                    << "case " << c + 1 << ": " << as_drawn[c] << " mirrored " << mirror[c];
            }
        }
    }
}

// A semicircular span of one thin ring on abutments of `blocks` blocks, an axle 0.99 m from
// the left springing, its dispersion reaching over the left abutment's top and beyond.
BridgeRecipe semicircle_on_abutments(int blocks)
{
    BridgeRecipe b;
    b.seed = 3000 + blocks;
    b.spans = {{7530, 3765, {{18, 238}}, true, true}};
    b.supports.assign(2, tavo::testing::GeneratedSupport{2400, 1300, 1300, blocks});
    b.left_abutment = true;
    b.right_abutment = true;
    b.fill_depth = 4100;
    b.axles = {{0.0, 300.0, 220.0}};
    b.case_positions = {990.0};
    return b;
}

// An abutment's top carries the whole of an axle that spreads over it, whether the abutment
// is one block or several and whichever end it stands at. The one-block left abutment once
// let a share spread past the bridge's end, as if the span sprang from the ground: 0.04461
// as drawn against 0.04407 mirrored and on abutments of two blocks.
TEST_F(GeneratedBridges, AOneBlockAbutmentGivesEqualFactorsForMirrorImageLoads)
{
    for (int road : kRoads) {
        SCOPED_TRACE(road);
        const std::vector<double> two = factors(semicircle_on_abutments(2), road, "_2");
        ASSERT_EQ(two.size(), 1u);
        ASSERT_GT(two[0], 0.0);
        const BridgeRecipe one = semicircle_on_abutments(1);
        BridgeRecipe left_only = one;  // the right end on the ground
        left_only.right_abutment = false;
        const struct {
            const char* name;
            BridgeRecipe bridge;
        } rows[] = {{"one-block abutments", one}, {"one-block left abutment", left_only}};
        for (const auto& row : rows) {
            SCOPED_TRACE(row.name);
            const std::vector<double> as_drawn = factors(row.bridge, road, "_1");
            const std::vector<double> mirror =
                factors(tavo::testing::mirrored(row.bridge), road, "_1m");
            ASSERT_EQ(as_drawn.size(), 1u);
            ASSERT_EQ(mirror.size(), 1u);
            EXPECT_TRUE(agree(as_drawn[0], mirror[0])) << as_drawn[0] << " mirrored " << mirror[0];
            if (row.bridge.right_abutment) {
                EXPECT_TRUE(agree(as_drawn[0], two[0]))
                    << as_drawn[0] << " on two-block abutments " << two[0];
            }
        }
    }
}

// A 100 kN axle `width` mm wide and a 20 kN axle 300 mm wide 600 mm behind it, Boussinesq
// dispersion at `angle`, on one span of 40 blocks: the first case puts the 100 kN axle inside
// a block's top, the second right over the crown joint.
BridgeRecipe axle_pair(double width, double angle)
{
    BridgeRecipe b;
    b.seed = 4000;
    b.dispersal_angle = angle;
    b.axles = {{0.0, width, 100.0}, {600.0, 300.0, 20.0}};
    b.case_positions = {2000.0, 4000.0};
    return b;
}

// An axle is carried at every dispersal angle, at 0 as the limit of small angles: a point
// axle at 0 stands on the face below it, shared equally by two blocks whose joint it stands
// over, and its mirror image gives the same factor. At 0 every point axle was dropped: the
// pair gave 5.5524, the factor of the 20 kN axle alone, against 0.7502 at 1E-6 rad.
TEST_F(GeneratedBridges, AxlesAtDispersalAngleZeroAreTheLimitOfSmallAngles)
{
    for (int road : kRoads) {
        SCOPED_TRACE(road);
        for (const double width : {0.0, 300.0}) {
            SCOPED_TRACE("width " + std::to_string(width));
            std::vector<std::vector<double>> by_angle;
            for (const double angle : {0.0, 1e-6, 1e-4, 0.1}) {
                SCOPED_TRACE("angle " + std::to_string(angle));
                const BridgeRecipe b = axle_pair(width, angle);
                const std::string tag = "_" + std::to_string(static_cast<int>(width)) + "_" +
                                        std::to_string(by_angle.size());
                const std::vector<double> as_drawn = factors(b, road, tag);
                const std::vector<double> mirror =
                    factors(tavo::testing::mirrored(b), road, tag + "m");
                ASSERT_EQ(as_drawn.size(), 2u);
                ASSERT_EQ(mirror.size(), 2u);
                for (std::size_t c = 0; c < 2; ++c) {
                    EXPECT_GT(as_drawn[c], 0.0) << "case " << c + 1;
                    EXPECT_TRUE(agree(as_drawn[c], mirror[c]))
                        << "case " << c + 1 << ": " << as_drawn[c] << " mirrored " << mirror[c];
                }
                by_angle.push_back(as_drawn);
            }
            // At 0 as at 1E-6 rad, to the small angle's effect on the factor (under 1E-5).
            for (std::size_t c = 0; c < 2; ++c) {
                EXPECT_NEAR(by_angle[0][c], by_angle[1][c], 1e-5 * by_angle[1][c])
                    << "case " << c + 1;
            }
        }
    }
}

// Exact semicircles whose springing joints are steeper or flatter than radial, one axle: one
// ring of 20 blocks springing at 0.1/0.1 rad, and two rings springing at -0.2273/0.019 rad.
// On every table road the semicircle gives the factor of a rise a hair lower (to 1e-4), and
// the engine's, which flattens it a hair itself (to 1e-3). The table roads once took any springing
// angle of a semicircle as flatter than radial: 2.14809, the radial springings' factor, against
// 2.13935 a hair lower; 3.28902 against 3.29008.
TEST_F(GeneratedBridges, ASemicircleGivesTheFactorOfARiseAHairLowerOnEveryRoad)
{
    BridgeRecipe one_ring;
    one_ring.seed = 5001;
    one_ring.spans = {{10000, 5000, {{20, 400}}, true, true, 0.1, 0.1}};
    one_ring.fill_depth = 6000;
    one_ring.axles = {{0.0, 300.0, 100.0}};
    one_ring.case_positions = {2500.0};
    one_ring.kp = 1.0;
    one_ring.passive_zones = true;
    BridgeRecipe two_rings = one_ring;
    two_rings.seed = 5002;
    two_rings.spans = {{12904, 6452, {{24, 300}, {26, 300}}, true, true, -0.2273, 0.019}};
    two_rings.fill_depth = 8000;
    two_rings.case_positions = {3000.0};
    const struct {
        BridgeRecipe bridge;
        const char* exact;  // span and rise as written
        const char* lower;
    } rows[] = {{one_ring, "10000,5000,", "10000,4999.99,"},
                {two_rings, "12904,6452,", "12904,6451.9999,"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.bridge.summary());
        const std::string text = bridge_project_text(row.bridge);
        ASSERT_NE(text.find(row.exact), std::string::npos);
        auto run = [&](const std::string& project_text, const std::string& stem, int road) {
            const fs::path project = folder_.path() / (stem + ".tvx");
            std::ofstream(project, std::ios::binary | std::ios::trunc) << project_text;
            const tavo::testing::RunResult r = tavo::testing::run_runner(
                folder_.path(),
                "--digits 12 --solver " + std::to_string(road) + " '" + project.string() + "'");
            EXPECT_EQ(r.factors.size(), 1u) << r.err;
            return r.factors.empty() ? kNoSolution : r.factors[0];
        };
        const std::string stem = std::to_string(row.bridge.seed);
        const double engine = run(text, stem, 10);
        ASSERT_GT(engine, 0.0);
        for (const int road : {10, 0, 3, 1}) {
            SCOPED_TRACE(road);
            const double exact = run(text, stem, road);
            const double lower =
                run(tavo::testing::replaced(text, row.exact, row.lower), stem + "_lower", road);
            ASSERT_GT(lower, 0.0);
            // The engine's own flattening moves its factor by up to 1e-3.
            EXPECT_NEAR(exact, lower, (road == 10 ? 1e-3 : 1e-4) * lower);
            EXPECT_NEAR(exact, engine, 1e-3 * engine);
        }
    }
}

// Drawn bridges of the rarer shapes: spans as exact semicircles with springing angles off the
// radial, a first axle 0 mm wide at dispersal angle 0, one case repeated five or six times.
// Both roads give every case a factor and agree (to 1e-3 on a semicircle, which the engine
// flattens a hair), mirror images agree, and repeated cases share one factor. The table roads
// once took a semicircle's springing angles as radial, dropped the point axle, and failed
// every case of some bridges of five equal cases.
TEST_F(GeneratedBridges, SemicirclesPointAxlesAndRepeatedCasesAgreeOnBothRoads)
{
    BridgeDraw draw = sample_draw(false);
    draw.max_spans = 2;
    draw.semicircle_share = 0.7;
    draw.point_axle_share = 1.0;
    draw.equal_cases_share = 1.0;
    int with_factor = 0;
    for (int seed = 1; seed <= 12; ++seed) {
        const BridgeRecipe b = random_bridge(seed, draw);
        SCOPED_TRACE(b.summary());
        bool semicircle = false;
        for (const tavo::testing::GeneratedSpan& s : b.spans) semicircle |= 2 * s.rise == s.span;
        std::vector<double> by_road[2];
        for (std::size_t r = 0; r < 2; ++r) {
            SCOPED_TRACE(kRoads[r]);
            by_road[r] = factors(b, kRoads[r]);
            const std::vector<double> mirror = factors(tavo::testing::mirrored(b), kRoads[r], "_m");
            ASSERT_EQ(by_road[r].size(), b.case_positions.size());
            ASSERT_EQ(mirror.size(), b.case_positions.size());
            for (std::size_t c = 0; c < mirror.size(); ++c) {
                EXPECT_EQ(by_road[r][c], by_road[r][0]) << "case " << c + 1;
                EXPECT_TRUE(agree(by_road[r][c], mirror[c]))
                    << "case " << c + 1 << ": " << by_road[r][c] << " mirrored " << mirror[c];
            }
        }
        if (by_road[0][0] != kNoSolution) ++with_factor;
        for (std::size_t c = 0; c < b.case_positions.size(); ++c) {
            const double engine = by_road[0][c];
            const double simplex = by_road[1][c];
            if (semicircle && engine != kNoSolution && simplex != kNoSolution) {
                EXPECT_NEAR(simplex, engine, 1e-3 * std::max(1.0, engine)) << "case " << c + 1;
            } else {
                EXPECT_TRUE(agree(engine, simplex))
                    << "case " << c + 1 << ": engine " << engine << ", simplex " << simplex;
            }
        }
    }
    EXPECT_GE(with_factor, 4);
}

// A span of two rings whose left springing joint falls 0.08 rad below the horizontal, on
// abutments of one block and of three, an axle near that springing; and its mirror image. The
// support's top under such a joint is the support less the ring that reaches into it, on both
// roads whichever end it stands at (its top block once lay inside the block under it, and that
// masonry weighed twice).
TEST_F(GeneratedBridges, SpringingsFallingBelowASupportsTopGiveEqualFactorsForMirrorImages)
{
    for (int blocks : {1, 3}) {
        SCOPED_TRACE(std::to_string(blocks) + "-block abutments");
        BridgeRecipe b;
        b.seed = 4000 + blocks;
        b.spans = {{7530, 3300, {{18, 238}, {18, 200}}, true, true}};
        b.supports = {tavo::testing::GeneratedSupport{2400, 1300, 1700, blocks},
                      tavo::testing::GeneratedSupport{2400, 1300, 1500, blocks + 1}};
        b.left_abutment = true;
        b.right_abutment = true;
        b.fill_depth = 4000;
        b.axles = {{0.0, 300.0, 220.0}};
        b.case_positions = {990.0, 2600.0};
        const BridgeRecipe m = tavo::testing::mirrored(b);
        std::vector<std::vector<double>> roads;
        for (int road : kRoads) {
            SCOPED_TRACE(road);
            auto run = [&](const BridgeRecipe& bridge, const std::string& angles,
                           const std::string& tag) {
                const fs::path project = folder_.path() / ("falling_" + tag + ".tvx");
                std::ofstream(project, std::ios::binary | std::ios::trunc)
                    << tavo::testing::replaced(bridge_project_text(bridge), ",998,998,", angles);
                const tavo::testing::RunResult r = tavo::testing::run_runner(
                    folder_.path(),
                    "--digits 12 --solver " + std::to_string(road) + " '" + project.string() + "'");
                EXPECT_EQ(r.factors.size(), 2u) << r.err;
                return r.factors;
            };
            const std::vector<double> as_drawn = run(b, ",-0.08,998,", "drawn");
            const std::vector<double> mirror = run(m, ",998,-0.08,", "mirror");
            ASSERT_EQ(as_drawn.size(), 2u);
            ASSERT_EQ(mirror.size(), 2u);
            for (std::size_t c = 0; c < 2; ++c) {
                EXPECT_GT(as_drawn[c], 0.0);
                EXPECT_TRUE(agree(as_drawn[c], mirror[c]))
                    << "case " << c + 1 << ": " << as_drawn[c] << " mirrored " << mirror[c];
            }
            roads.push_back(as_drawn);
        }
        for (std::size_t c = 0; c < 2; ++c) {
            EXPECT_TRUE(agree(roads[0][c], roads[1][c]))
                << "case " << c + 1 << ": engine " << roads[0][c] << ", simplex " << roads[1][c];
        }
    }
}

TEST_F(GeneratedBridges, PassiveZonesOnlyResist)
{
    for (BridgeRecipe b : sample(10)) {
        SCOPED_TRACE(b.summary());
        if (b.kp == 0.0) b.kp = 2.0;
        BridgeRecipe none = b;
        none.kp = 0.0;
        none.passive_zones = false;
        BridgeRecipe on = b;
        on.passive_zones = true;
        for (int road : kRoads) {
            SCOPED_TRACE(road);
            const std::vector<double> without = factors(none, road, "_none");
            const std::vector<double> with = factors(on, road, "_on");
            ASSERT_EQ(without.size(), with.size());
            for (std::size_t c = 0; c < with.size(); ++c) {
                if (without[c] == kNoSolution) continue;
                EXPECT_GE(with[c], without[c] * (1.0 - 1e-6)) << "case " << c + 1;
            }
        }
    }
}

TEST_F(GeneratedBridges, APierOfTwoBlocksStandsWhereOneBlockStands)
{
    BridgeDraw draw;
    draw.rigid_share = 1.0;
    draw.max_rings = 1;
    int multi_span = 0;
    for (std::uint64_t seed = 1; multi_span < 8 && seed < 200; ++seed) {
        BridgeRecipe one = random_bridge(seed, draw);
        if (one.spans.size() < 2) continue;
        ++multi_span;
        SCOPED_TRACE(one.summary());
        BridgeRecipe two = one;
        for (std::size_t i = 1; i + 1 < one.supports.size(); ++i) {
            one.supports[i].blocks = 1;
            two.supports[i].blocks = 2;
        }
        for (int road : kRoads) {
            SCOPED_TRACE(road);
            const std::vector<double> f1 = factors(one, road, "_1");
            const std::vector<double> f2 = factors(two, road, "_2");
            ASSERT_EQ(f1.size(), f2.size());
            for (std::size_t c = 0; c < f1.size(); ++c) {
                if (f1[c] > 0.0) {
                    EXPECT_GT(f2[c], 0.0) << "case " << c + 1;
                }
            }
        }
    }
}

// Two spans on a pier of `pier_blocks` blocks, the right span of two rings: the pier's top block
// reaches up to the outer ring's springing, a wedge whose centroid lies above the line of the
// left span's springing face. The engine once read that face's side from the centroid and found
// no equilibrium even under the bridge's own weight.
BridgeRecipe pier_under_two_rings(int pier_blocks)
{
    BridgeRecipe b;
    b.seed = 2000 + pier_blocks;
    b.spans = {{5000, 2180, {{4, 415}}, true, false},
               {11050, 1970, {{4, 390}, {4, 390}}, false, true}};
    b.supports.assign(3, tavo::testing::GeneratedSupport{});
    b.supports[1] = {1500, 1750, 1750, pier_blocks};
    b.fill_depth = 3750;
    b.axles = {{0.0, 350.0, 200.0}};
    b.case_positions = {2820.0};
    return b;
}

TEST_F(GeneratedBridges, APierUnderASpringingOfTwoRingsStandsOnBothRoads)
{
    for (int blocks : {1, 2, 4}) {
        for (const bool mirror : {false, true}) {
            const BridgeRecipe b = mirror ? tavo::testing::mirrored(pier_under_two_rings(blocks))
                                          : pier_under_two_rings(blocks);
            SCOPED_TRACE(b.summary());
            const std::string tag = mirror ? "_m" : "";
            const std::vector<double> engine = factors(b, 10, tag);
            const std::vector<double> simplex = factors(b, 0, tag);
            ASSERT_EQ(engine.size(), 1u);
            ASSERT_EQ(simplex.size(), 1u);
            EXPECT_GT(engine[0], 0.0);
            EXPECT_TRUE(agree(engine[0], simplex[0]))
                << "engine " << engine[0] << ", simplex " << simplex[0];
        }
    }
}

// Two spans whose every springing joint falls outwards below its support's top (springing
// angles -0.05 to -0.03 rad), on an abutment of 13 blocks, a pier of 17 and an abutment of 2.
// A support's top block once lay below its own lower joint, overlapping the block under it
// and the ring's first block; the engine read the sides of those faces from the top block's
// centroid, below them, and found no equilibrium under the bridge's own weight where the table
// road gives the factors of the same bridge on one-block supports.
TEST_F(GeneratedBridges, SupportsOfSeveralBlocksUnderSpringingsBelowTheirTopsStandOnBothRoads)
{
    const std::string fixture =
        std::string(TAVO_FIXTURES_DIR) + "/solvers/springings_below_support_tops.tvx";
    std::vector<std::vector<double>> roads;
    for (int road : kRoads) {
        const tavo::testing::RunResult r = tavo::testing::run_runner(
            folder_.path(), "--digits 12 --solver " + std::to_string(road) + " '" + fixture + "'");
        ASSERT_EQ(r.factors.size(), 2u) << r.err;
        roads.push_back(r.factors);
    }
    for (std::size_t c = 0; c < 2; ++c) {
        SCOPED_TRACE("case " + std::to_string(c + 1));
        EXPECT_GT(roads[0][c], 0.0);
        EXPECT_TRUE(agree(roads[0][c], roads[1][c]))
            << "engine " << roads[0][c] << ", simplex " << roads[1][c];
    }
}

// One span whose springing joints dip 0.2 rad below the horizontal, on a right abutment of one,
// two or five blocks, passive zones on with Kp 2.5; and its mirror image, on every road. Under a
// dipping springing the support's top joint lies below the springing level; the table roads'
// chain once ran from the span's end to the support's top middle at the springing level and on
// down the support from its top joint, so the top block's hinges moved the span's end as if it
// sat on that joint: 1.82249 on roads 0, 3 and 1 against 1.71357 on the engine, on one block
// and mirrored. Cutting a support into more blocks can only lower a factor.
TEST_F(GeneratedBridges, ADippingSpringingBesideASupportOfSeveralBlocksGivesOneFactorOnEveryRoad)
{
    const std::string drawn = tavo::testing::file_text(
        std::string(TAVO_FIXTURES_DIR) + "/solvers/dipping_springing_beside_abutment.tvx");
    const std::string mirror = tavo::testing::file_text(
        std::string(TAVO_FIXTURES_DIR) + "/solvers/dipping_springing_beside_abutment_mirrored.tvx");
    auto run = [&](const std::string& text, const std::string& blocks, int road) {
        const fs::path project = folder_.path() / ("dipping_" + blocks + ".tvx");
        std::ofstream(project, std::ios::binary | std::ios::trunc)
            << tavo::testing::replaced(text, "3512,1691,1770,2", "3512,1691,1770," + blocks);
        const tavo::testing::RunResult r = tavo::testing::run_runner(
            folder_.path(),
            "--digits 12 --solver " + std::to_string(road) + " '" + project.string() + "'");
        EXPECT_EQ(r.factors.size(), 1u) << r.err;
        return r.factors.empty() ? kNoSolution : r.factors[0];
    };
    const double engine = run(drawn, "2", 10);
    ASSERT_GT(engine, 0.0);
    for (const int road : {10, 0, 3, 1}) {
        SCOPED_TRACE(road);
        const double one_block = run(drawn, "1", road);
        for (const char* blocks : {"2", "5"}) {
            SCOPED_TRACE(std::string(blocks) + " blocks");
            const double as_drawn = run(drawn, blocks, road);
            const double mirrored = run(mirror, blocks, road);
            EXPECT_TRUE(agree(as_drawn, engine)) << as_drawn << ", engine " << engine;
            EXPECT_TRUE(agree(as_drawn, mirrored)) << as_drawn << " mirrored " << mirrored;
            EXPECT_LE(as_drawn, one_block * (1.0 + 1e-6)) << "on one block " << one_block;
        }
    }
}

// Two aligned rings of 12 blocks whose springing angle is written to four places (0.1421 where
// the radial angle is 0.142136) or 1e-4 rad off it: each ring divides its own arc, so their
// joints lie micrometres apart. Joints that close meet at one point on both roads, and the
// factors follow the angle smoothly from the radial springing's. The engine once sent slivers
// of 25 um between blocks that only touch at a joint in place of the real faces (2.946 against
// 8.815 radial), and the programme resolved one contact point at two points micrometres apart
// (engine 8.81335, PCx 8.81311, the internal simplex in error).
TEST_F(GeneratedBridges, SpringingAnglesAHairOffTheRadialGiveTheRadialFactorsOnBothRoads)
{
    const std::string text = tavo::testing::file_text(std::string(TAVO_FIXTURES_DIR) +
                                                      "/solvers/springing_angle_off_radial.tvx");
    auto run = [&](const std::string& angle, int road) {
        const fs::path project = folder_.path() / ("angle_" + angle + ".tvx");
        std::ofstream(project, std::ios::binary | std::ios::trunc)
            << tavo::testing::replaced(text, "0.1421,0.1421", angle + "," + angle);
        const tavo::testing::RunResult r = tavo::testing::run_runner(
            folder_.path(),
            "--digits 12 --solver " + std::to_string(road) + " '" + project.string() + "'");
        EXPECT_EQ(r.factors.size(), 2u) << r.err;
        return r.factors;
    };
    const std::vector<double> radial = run("998", 10);
    ASSERT_EQ(radial.size(), 2u);
    for (const char* angle : {"0.1421", "0.142"}) {
        SCOPED_TRACE(angle);
        const std::vector<double> engine = run(angle, 10);
        const std::vector<double> simplex = run(angle, 0);
        ASSERT_EQ(engine.size(), 2u);
        ASSERT_EQ(simplex.size(), 2u);
        for (std::size_t c = 0; c < 2; ++c) {
            SCOPED_TRACE("case " + std::to_string(c + 1));
            EXPECT_TRUE(agree(engine[c], simplex[c]))
                << "engine " << engine[c] << ", simplex " << simplex[c];
            EXPECT_NEAR(engine[c], radial[c], 2e-3 * radial[c]);
        }
    }
}

// A segmental arch of 16 blocks, 420 mm deep, as one ring or as equal layers with aligned joints.
BridgeRecipe layered_arch(int layers, double interface_friction)
{
    BridgeRecipe b;
    b.seed = 1000 + layers;
    b.spans[0].span = 6550;
    b.spans[0].rise = 1430;
    b.spans[0].rings.assign(layers, tavo::testing::GeneratedRing{16, 420 / layers});
    b.interface_friction = interface_friction;
    b.fill_depth = 2600;
    b.axles = {{0.0, 300.0, 100.0}};
    b.case_positions = {1600.0, 2500.0};
    return b;
}

// A project file holds a ring-interface friction of at most 1, which still lets layers slide, so
// the layers are held to bounds: never above the solid ring, and less friction never carries
// more.
TEST_F(GeneratedBridges, LayersNeverCarryMoreThanTheSolidRing)
{
    for (int road : kRoads) {
        SCOPED_TRACE(road);
        const std::vector<double> solid = factors(layered_arch(1, 1.0), road);
        ASSERT_EQ(solid.size(), 2u);
        ASSERT_GT(solid[0], 0.0);
        for (int layers : {2, 3, 6}) {
            SCOPED_TRACE(layers);
            const std::vector<double> rough = factors(layered_arch(layers, 1.0), road);
            const std::vector<double> smooth = factors(layered_arch(layers, 0.5), road);
            ASSERT_EQ(rough.size(), solid.size());
            ASSERT_EQ(smooth.size(), solid.size());
            for (std::size_t c = 0; c < solid.size(); ++c) {
                SCOPED_TRACE("case " + std::to_string(c + 1));
                EXPECT_GT(smooth[c], 0.0);
                EXPECT_LE(rough[c], solid[c] * (1.0 + 1e-6));
                EXPECT_LE(smooth[c], rough[c] * (1.0 + 1e-6));
            }
        }
    }
}

// Three rings of 14 blocks under one axle, as one span, each ring 150 mm deep; `lower` and
// `upper` the block counts of rings 1 and 3 (14: joints that meet throughout).
BridgeRecipe bonded_rings(int lower, int upper)
{
    BridgeRecipe b;
    b.seed = 4000 + lower;
    b.spans[0].span = 4880;
    b.spans[0].rise = 1500;
    b.spans[0].rings = {{lower, 150}, {14, 150}, {upper, 150}};
    b.fill_depth = 2400;
    b.axles = {{0.0, 300.0, 100.0}};
    b.case_positions = {1300.0, 3580.0};
    return b;
}

// Fixing a block to the ring below only forbids movements, so it never lowers a factor, and a
// block fixed at one end of the span acts as its mirror image at the other. The engine once
// held the fixed block against sliding on the block before the one under it (which it only
// touches at a corner), so fixing block 5 did nothing and block 10 lowered the factor (0.5846
// -> 0.5764, 0.5792); the table road pinned the block at its right-hand corner alone, so block
// 5 and its mirror image block 10 differed (0.6141 and 0.6046).
TEST_F(GeneratedBridges, FixingBlocksToTheRingBelowNeverLowersAFactorAndMirrorImagesAgree)
{
    struct Fixing {
        int lower, upper;
        std::vector<int> ring2, ring3;
    };
    const Fixing fixings[] = {
        {14, 14, {5}, {}},
        {14, 14, {10}, {}},
        {14, 14, {1, 9}, {12}},
        // Joints that do not meet: a fixed block rests on two blocks of the ring below.
        {12, 7, {5, 11}, {3}},
    };
    for (const Fixing& fixing : fixings) {
        const BridgeRecipe free = bonded_rings(fixing.lower, fixing.upper);
        BridgeRecipe fixed = free;
        fixed.spans[0].rings[1].fixed = fixing.ring2;
        fixed.spans[0].rings[2].fixed = fixing.ring3;
        SCOPED_TRACE(fixed.summary());
        std::vector<std::vector<double>> fixed_factors;
        for (int road : kRoads) {
            SCOPED_TRACE(road);
            const std::vector<double> unfixed = factors(free, road, "_free");
            const std::vector<double> as_drawn = factors(fixed, road, "_fixed");
            const std::vector<double> mirror = factors(tavo::testing::mirrored(fixed), road, "_m");
            ASSERT_EQ(unfixed.size(), 2u);
            ASSERT_EQ(as_drawn.size(), 2u);
            ASSERT_EQ(mirror.size(), 2u);
            for (std::size_t c = 0; c < 2; ++c) {
                SCOPED_TRACE("case " + std::to_string(c + 1));
                ASSERT_GT(unfixed[c], 0.0);
                EXPECT_GE(as_drawn[c], unfixed[c] * (1.0 - 1e-6));
                EXPECT_TRUE(agree(as_drawn[c], mirror[c]))
                    << as_drawn[c] << " mirrored " << mirror[c];
            }
            fixed_factors.push_back(as_drawn);
        }
        for (std::size_t c = 0; c < 2; ++c) {
            EXPECT_TRUE(agree(fixed_factors[0][c], fixed_factors[1][c]))
                << "case " << c + 1 << ": engine " << fixed_factors[0][c] << ", simplex "
                << fixed_factors[1][c];
        }
    }
}

// A tall segmental span on squat abutments with a strong backfill pressure taken by fill
// struts (passive zones on).
BridgeRecipe strutted_span(bool left_abutment, bool right_abutment)
{
    BridgeRecipe b;
    b.seed = 2000 + 2 * left_abutment + right_abutment;
    b.spans[0].span = 11650;
    b.spans[0].rise = 4550;
    b.spans[0].rings = {tavo::testing::GeneratedRing{39, 775}};
    b.supports.assign(2, tavo::testing::GeneratedSupport{1500, 2950, 2950, 4});
    b.left_abutment = left_abutment;
    b.right_abutment = right_abutment;
    b.fill_depth = 6525;
    b.masonry_weight = 23.0;
    b.fill_weight = 16.0;
    b.radial_friction = 0.76;
    b.dispersal_angle = 0.72;
    b.kp = 3.0;
    b.passive_zones = true;
    b.axles = {{0.0, 450.0, 80.0}, {1500.0, 250.0, 160.0}};
    b.case_positions = {1080.0, 8630.0};
    return b;
}

TEST_F(GeneratedBridges, FillStrutsBearOnAnAbutmentAtTheirOwnHeight)
{
    // A strut runs horizontally through the fill; where it ends on a modelled abutment it
    // pushes on the abutment at its own height, on both roads. Struts only resist, so the
    // span with them never falls below the span without backfill pressure.
    for (const auto& [left, right] : {std::pair{true, false}, {false, true}, {true, true}}) {
        const BridgeRecipe b = strutted_span(left, right);
        SCOPED_TRACE(b.summary());
        BridgeRecipe none = b;
        none.kp = 0.0;
        none.passive_zones = false;
        const std::vector<double> engine = factors(b, 10);
        const std::vector<double> simplex = factors(b, 0);
        const std::vector<double> without = factors(none, 0, "_none");
        ASSERT_EQ(engine.size(), 2u);
        ASSERT_EQ(simplex.size(), 2u);
        ASSERT_EQ(without.size(), 2u);
        for (std::size_t c = 0; c < engine.size(); ++c) {
            EXPECT_GT(engine[c], 0.0) << "case " << c + 1;
            EXPECT_TRUE(agree(engine[c], simplex[c]))
                << "case " << c + 1 << ": engine " << engine[c] << ", simplex " << simplex[c];
            EXPECT_GE(simplex[c], without[c] * (1.0 - 1e-6)) << "case " << c + 1;
        }
    }
}

TEST_F(GeneratedBridges, LayersWithJointsThatDoNotMeetAgreeOnBothRoads)
{
    // Where the joints of two rings do not meet, the rings' faces are different chords and
    // the blocks touch along the overlaps; both roads must see the same contacts. Friction
    // between the rings only forbids movements, so more of it never lowers the factor (and
    // staggered joints that could not slide would lock the span altogether).
    struct Layers {
        int lower;
        int upper;
    };
    for (const Layers& l : {Layers{8, 16}, Layers{16, 8}, Layers{16, 13}}) {
        SCOPED_TRACE(std::to_string(l.lower) + " under " + std::to_string(l.upper));
        std::vector<double> weaker;
        for (double mu : {0.5, 1.0}) {
            SCOPED_TRACE(mu);
            BridgeRecipe b = layered_arch(2, mu);
            b.spans[0].rings[0].blocks = l.lower;
            b.spans[0].rings[1].blocks = l.upper;
            const std::vector<double> engine = factors(b, 10);
            const std::vector<double> simplex = factors(b, 0);
            ASSERT_EQ(engine.size(), 2u);
            ASSERT_EQ(simplex.size(), 2u);
            for (std::size_t c = 0; c < engine.size(); ++c) {
                EXPECT_GT(engine[c], 0.0) << "case " << c + 1;
                EXPECT_TRUE(agree(engine[c], simplex[c]))
                    << "case " << c + 1 << ": engine " << engine[c] << ", simplex " << simplex[c];
                if (!weaker.empty()) {
                    EXPECT_GE(engine[c], weaker[c] * (1.0 - 1e-6));
                }
            }
            weaker = engine;
        }
    }
}

// A deep, nearly semicircular span of a ring of 39 blocks under one of 8 long blocks: each long
// block meets the ring below on short faces near its corners, which lie inside it a sagitta off
// its lower side while its centroid lies behind their line. The engine once took the centroid
// for the long block's side, so those faces could only pull and the rings carried more than a
// solid ring of their depth (3.873 at 4 m against 1.419 on the table road and 2.127 solid).
TEST_F(GeneratedBridges, StaggeredLongBlocksNeverCarryMoreThanTheSolidRing)
{
    BridgeRecipe b;
    b.seed = 3000;
    b.spans[0].span = 9030;
    b.spans[0].rise = 4400;
    b.spans[0].rings = {{39, 513}, {8, 334}};
    b.interface_friction = 1.0;
    b.fill_depth = 6200;
    b.axles = {{0.0, 300.0, 100.0}};
    b.case_positions = {1800.0, 4000.0, 6000.0};
    std::vector<std::vector<double>> solids;
    for (const int blocks : {39, 8}) {
        BridgeRecipe solid = b;
        solid.spans[0].rings = {{blocks, 847}};
        solids.push_back(factors(solid, 0, "_solid" + std::to_string(blocks)));
        ASSERT_EQ(solids.back().size(), 3u);
    }
    const std::vector<double> engine = factors(b, 10);
    const std::vector<double> simplex = factors(b, 0);
    ASSERT_EQ(engine.size(), 3u);
    ASSERT_EQ(simplex.size(), 3u);
    for (std::size_t c = 0; c < engine.size(); ++c) {
        SCOPED_TRACE("case " + std::to_string(c + 1));
        EXPECT_GT(engine[c], 0.0);
        EXPECT_TRUE(agree(engine[c], simplex[c]))
            << "engine " << engine[c] << ", simplex " << simplex[c];
        for (const std::vector<double>& solid : solids) {
            EXPECT_LE(engine[c], solid[c] * (1.0 + 1e-6));
        }
    }
}

// Finite-strength bridges: each rigid, then strong and weaker, on both roads, and mirrored.
// The engine solves the crushing zones' convex region, which shrinks as the strength falls:
// its factor never rises (beyond the 1e-6 its iterations settle to), never passes the rigid
// one, and mirror images agree. The table road crushes the case it takes as critical, whose
// passes end within the project's 1 % tolerance; where they converge the roads agree within 3 %.
// One test a bridge, so the suite spreads them over its processes.
class WeakerMasonry : public GeneratedBridges, public ::testing::WithParamInterface<int> {};

TEST_P(WeakerMasonry, NeverCarriesMoreAndTheRoadsAgree)
{
    BridgeDraw draw;
    draw.rigid_share = 0.0;
    const double strengths[] = {50.0, 10.0};  // N/mm2
    int compared = 0;
    const int seed = GetParam();
    BridgeRecipe b = random_bridge(seed, draw);
    SCOPED_TRACE(b.summary());
    BridgeRecipe rigid = b;
    rigid.crushing_strength = 0.0;
    const std::vector<double> stiff = factors(rigid, 10, "_rigid");
    std::vector<double> engine_above = stiff;
    double table_above = kNoSolution;
    int table_case = 0;
    for (const double strength : strengths) {
        SCOPED_TRACE(strength);
        b.crushing_strength = strength;
        const std::string tag = "_" + std::to_string(static_cast<int>(strength));
        const std::vector<double> engine = factors(b, 10, tag);
        ASSERT_EQ(engine.size(), stiff.size());
        for (std::size_t c = 0; c < engine.size(); ++c) {
            SCOPED_TRACE("case " + std::to_string(c + 1));
            ASSERT_NE(engine[c], kNoSolution);
            EXPECT_LE(engine[c], engine_above[c] * (1.0 + 1e-6));
        }
        engine_above = engine;
        const fs::path project = folder_.path() / ("bridge_" + std::to_string(seed) + tag + ".tvx");
        const tavo::testing::RunResult table = tavo::testing::run_runner(
            folder_.path(), "--digits 12 --solver 0 '" + project.string() + "'");
        ASSERT_EQ(table.factors.size(), engine.size()) << table.err;
        ASSERT_GE(table.critical, 1);
        const std::size_t c = static_cast<std::size_t>(table.critical) - 1;
        SCOPED_TRACE("table road's crushed case " + std::to_string(c + 1));
        const double t = table.factors[c];
        ASSERT_NE(t, kNoSolution) << table.err;
        if (table_case == table.critical) {
            EXPECT_LE(t, table_above * 1.01);
        }
        table_above = t;
        table_case = table.critical;
        EXPECT_NEAR(t, engine[c], 0.03 * engine[c]);
        ++compared;
        if (strength == strengths[1]) {
            const std::vector<double> mirror = factors(tavo::testing::mirrored(b), 10, "_m");
            ASSERT_EQ(mirror.size(), engine.size());
            for (std::size_t k = 0; k < engine.size(); ++k) {
                EXPECT_TRUE(agree(engine[k], mirror[k]))
                    << "case " << k + 1 << ": " << engine[k] << " mirrored " << mirror[k];
            }
        }
    }
    EXPECT_EQ(compared, 2);
}

// One and two spans, one to three rings, piers and abutments of several blocks.
INSTANTIATE_TEST_SUITE_P(GeneratedBridges, WeakerMasonry, ::testing::Values(1, 2, 3, 5, 6, 15),
                         [](const auto& info) { return "seed_" + std::to_string(info.param); });

}  // namespace
