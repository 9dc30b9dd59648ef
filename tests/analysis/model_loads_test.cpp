// Fill loads and live point loads of the block model: the fill-load step on hand-made faces,
// then whole models built through the real reader and builder from the template and the
// fixtures in tests/fixtures/loads/. Expected figures come from geometry worked out apart from
// the builder's formulas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "analysis/block_model_builder.h"
#include "analysis/model_fill_loads.h"
#include "analysis/model_live_loads.h"
#include "analysis/project_reader.h"
#include "analysis/reset.h"
#include "platform/vb_math.h"
#include "support/bridge_generator.h"
#include "support/test_files.h"

namespace tavo {
namespace {

const std::string kFixtures = std::string(TAVO_FIXTURES_DIR) + "/";

// reset, read and build, as the central procedure runs them.
void read_and_build(AnalysisSession& s, const std::string& folder, const std::string& stem)
{
    s.model_file_location.model_file_folder = folder;
    s.model_file_location.model_file_stem = stem;
    reset_analysis_state(s);
    read_project_for_analysis(s);
    build_block_model(s, HostServices{});
}

void build_loads_fixture(AnalysisSession& s, const std::string& stem)
{
    read_and_build(s, kFixtures + "loads/", stem);
}

// ---------------------------------------------------------------------------------------------
// The fill-load step on one block: span 1 with a flat fill 600 mm above the datum 0,
// fill_load_width 1000 mm, fill 18 kN/m3; block 2 of a ring with one support block.

struct FillRow {
    const char* name;
    ModelPoint e1, e2;
    long block = 2;
    ModelPoint s1, s2;  // the top support block's own upper joint
    std::int16_t analysis_count = 0;
    double gross_displacement_run = 0.0;
    std::int16_t ring_count = 1;  // the block is in ring 1
    double load;                  // kN
    double vertical_area;         // m2
    double horizontal_area;       // m2
    double warning;
};

TEST(FillLoadStep, LoadsAndAreasOfOneFace)
{
    // Untouched entries keep these values.
    constexpr double kOldLoad = 7.0;
    constexpr double kOldArea = 9.0;
    // clang-format off
    const FillRow rows[] = {
        // (600 - 100) x 200 x 18 x 1000 x 1E-9 = 1.8 kN on 0.2 m2.
        {"level face", {0, 100}, {200, 100}, 2, {}, {}, 0, 0.0, 1, 1.8, 0.2, 0.0, 0.0},
        // Depth 400 at the middle; 200 mm wide and 200 mm high: areas 0.2 m2 each.
        {"rising face", {0, 100}, {200, 300}, 2, {}, {}, 0, 0.0, 1, 1.44, 0.2, 0.2, 0.0},
        {"falling face", {0, 300}, {200, 100}, 2, {}, {}, 0, 0.0, 1, 1.44, 0.2, -0.2, 0.0},
        // Treated as level: the whole 200 mm is its width.
        {"vertical face", {100, 100}, {100, 300}, 2, {}, {}, 0, 0.0, 1, 1.44, 0.2, 0.0, 0.0},
        {"fill below the face", {0, 700}, {200, 700}, 2, {}, {}, 0, 0.0, 1, 0.0, 0.2, 0.0, 1.0},
        // Runs backwards and rises 50 mm: overhangs, no fill on it.
        {"backwards face", {200, 100}, {0, 150}, 2, {}, {}, 0, 0.0, 1, 0.0, 0.2, 0.05, 0.0},
        // The support's own upper joint, 1000 mm level at 100: 500 x 1000 x 18E-6 = 9 kN.
        {"top support block", {-500, 0}, {0, 100}, 1, {-500, 100}, {500, 100}, 0, 0.0, 1,
         9.0, 1.0, 0.1, 0.0},
        {"second build", {0, 100}, {200, 100}, 2, {}, {}, 1, 0.0, 1,
         kOldLoad, kOldArea, kOldArea, 0.0},
        {"gross-displacement run", {0, 100}, {200, 300}, 2, {}, {}, 0, 1.0, 1,
         kOldLoad, 0.2, 0.2, 0.0},
        {"lower ring", {0, 100}, {200, 100}, 2, {}, {}, 0, 0.0, 2,
         kOldLoad, kOldArea, kOldArea, 0.0},
    };
    // clang-format on
    for (const FillRow& row : rows) {
        SCOPED_TRACE(row.name);
        AnalysisSession s;
        s.block_model.span_ring_count.redim({{0, 8}});
        s.block_model.span_ring_count(1) = row.ring_count;
        s.springing_corners.springing_inner_left_y.redim({{0, 2}, {0, 2}});
        s.bridge_data.fill_depth = 600.0;
        s.material_properties.fill_unit_weight = 18.0;
        s.working_context.fill_load_width = 1000.0;
        s.crushing_iteration_settings.analysis_count = row.analysis_count;
        s.gross_displacement_state.gross_displacement_run = row.gross_displacement_run;
        BlockLoadTables& loads = s.block_load_tables;
        loads.vertical_pressure_areas.redim({{0, 8}, {0, 160}});
        loads.horizontal_pressure_areas.redim({{0, 8}, {0, 160}});
        loads.vertical_fill_loads.redim({{0, 2}, {0, 2}, {0, 10}});
        loads.vertical_pressure_areas.fill(static_cast<float>(kOldArea));
        loads.horizontal_pressure_areas.fill(kOldArea);
        loads.vertical_fill_loads.fill(kOldLoad);

        BlockLoop loop;
        loop.span = 1;
        loop.ring = 1;
        loop.block = static_cast<std::int16_t>(row.block);
        loop.joint_offset = 1;
        loop.ring_blocks = 5;
        loop.e1 = row.e1;
        loop.e2 = row.e2;
        loop.i1 = row.e1 - ModelPoint{0, 300};
        loop.i2 = row.e2 - ModelPoint{0, 300};
        loop.saved_top_outer = row.s1;
        loop.saved_top_inner = row.s2;
        compute_block_fill_loads(s, loop);

        EXPECT_NEAR(loads.vertical_fill_loads(1, 1, row.block), row.load, 1e-12);
        EXPECT_NEAR(loads.vertical_pressure_areas(1, row.block), row.vertical_area, 1e-7);
        EXPECT_NEAR(loads.horizontal_pressure_areas(1, row.block), row.horizontal_area, 1e-12);
        EXPECT_EQ(loads.fill_below_arch_warning, row.warning);
        if (row.block == 1 && row.analysis_count == 0) {
            EXPECT_NEAR(s.working_context.top_face_width, 1000.0, 1e-9);
            EXPECT_NEAR(loop.block_area.second_joint_length, 1000.0, 1e-9);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Fill loads of whole models.

// The template's top ring: the extrados circle of radius 3125 + 215 = 3340 mm about (2500, 0),
// between its radial springings at 0.8 / 0.6 (sine / cosine) from the vertical; the fill
// surface lies 2000 mm above the springing datum 3125 - 1250 = 1875 mm.
TEST(ModelFillLoads, TemplateCarriesTheFillAboveItsExtrados)
{
    AnalysisSession s;
    read_and_build(s, kFixtures, "template");

    const double re = 3340.0;
    const double half_chord = re * 0.8;
    const double surface = 2000.0 + 1875.0;
    // Integral of sqrt(re^2 - u^2) from -c to c.
    const auto primitive = [&](double u) {
        return (u * std::sqrt(re * re - u * u) + re * re * std::asin(u / re)) / 2.0;
    };
    const double fill_area =
        surface * 2.0 * half_chord - (primitive(half_chord) - primitive(-half_chord));
    const double expected = fill_area * 18.0 * 1000.0 * 1E-9;  // mm2 x kN/m3 x mm -> kN

    double total = 0.0;
    double vertical_area = 0.0;
    for (long j = 1; j <= 40; ++j) {
        const double load = s.block_load_tables.vertical_fill_loads(1, 1, j);
        EXPECT_GT(load, 0.0) << j;
        total += load;
        vertical_area += s.block_load_tables.vertical_pressure_areas(1, j);
        // The left half's extrados rises (positive horizontal area), the right half's falls.
        EXPECT_EQ(s.block_load_tables.horizontal_pressure_areas(1, j) > 0.0, j <= 20) << j;
    }
    EXPECT_NEAR(total, expected, 0.005 * expected);
    // The vertical areas cover the chord between the springings, fill_load_width wide.
    EXPECT_NEAR(vertical_area, 2.0 * half_chord * 1000.0 * 1E-6, 1e-5);
    EXPECT_EQ(s.block_load_tables.fill_below_arch_warning, 0.0);
}

// The profile dips to 1200 mm above the datum at mid-span, below the crown's extrados (1465).
TEST(ModelFillLoads, FillBelowTheExtradosSetsTheWarningAndNoNegativeLoad)
{
    AnalysisSession s;
    build_loads_fixture(s, "fill_below_arch");
    EXPECT_EQ(s.block_load_tables.fill_below_arch_warning, 1.0);
    for (long j = 1; j <= 40; ++j) EXPECT_GE(s.block_load_tables.vertical_fill_loads(1, 1, j), 0.0);
    EXPECT_EQ(s.block_load_tables.vertical_fill_loads(1, 1, 20), 0.0);
    EXPECT_EQ(s.block_load_tables.vertical_fill_loads(1, 1, 21), 0.0);
    EXPECT_GT(s.block_load_tables.vertical_fill_loads(1, 1, 1), 0.0);
}

// ---------------------------------------------------------------------------------------------
// Live loads of whole models.

double case_axle_total(const AnalysisSession& s, long c)
{
    double total = 0.0;
    const long items = cint(s.load_item_table.case_load_item_counts(c));
    for (long u = 1; u <= items; ++u) total += s.load_item_table.load_item_intensities(c, u);
    return total;
}

// The loads of every case, those beyond the bridge's ends included, add up to its axle loads;
// every load on a block sits on a top-ring block from the top support block to the last
// voussoir.
TEST(ModelLiveLoads, EveryCaseCarriesItsAxleLoads)
{
    const struct {
        const char* folder;
        const char* stem;
    } fixtures[] = {
        {"", "template"},
        {"loads/", "single_span_boussinesq"},
        {"loads/", "single_span_uniform"},
        {"loads/", "two_span_boussinesq"},
        {"loads/", "two_span_uniform"},
    };
    for (const auto& f : fixtures) {
        SCOPED_TRACE(f.stem);
        AnalysisSession s;
        read_and_build(s, kFixtures + f.folder, f.stem);
        const PointLoadList& p = s.point_load_list;
        const BlockModel& model = s.block_model;
        ASSERT_GE(s.analysis_load_cases.load_case_count, 1);
        for (long c = 1; c <= s.analysis_load_cases.load_case_count; ++c) {
            SCOPED_TRACE("case " + std::to_string(c));
            const long count = cint(p.point_load_count(c));
            ASSERT_GT(count, 0);
            double total = 0.0;
            for (long n = 1; n <= count; ++n) {
                const double magnitude = p.point_load_magnitude(c, n);
                ASSERT_TRUE(std::isfinite(magnitude));
                EXPECT_GE(magnitude, 0.0);
                total += magnitude;
                const long j = cint(p.point_load_joint(c, n));
                if (j == 0) continue;
                const long k = cint(p.point_load_span(c, n));
                const long top = model.span_ring_count(k);
                EXPECT_GE(j, model.span_joint_offset(k));
                EXPECT_LE(j, model.span_joint_offset(k) + model.ring_block_count(k, top));
            }
            EXPECT_NEAR(total, case_axle_total(s, c), 1e-9 * case_axle_total(s, c));
        }
        EXPECT_GT(p.largest_live_load_pressure, 0.0);
    }
}

// Loads of case c per block (0 for the shares beyond the ends), kN.
std::map<long, double> loads_by_block(const AnalysisSession& s, long c)
{
    std::map<long, double> by_block;
    const PointLoadList& p = s.point_load_list;
    for (long n = 1; n <= cint(p.point_load_count(c)); ++n) {
        by_block[cint(p.point_load_joint(c, n))] += p.point_load_magnitude(c, n);
    }
    return by_block;
}

// The load on block j, 0 when the axle does not reach it.
double on_block(const std::map<long, double>& by_block, long j)
{
    const auto it = by_block.find(j);
    return it == by_block.end() ? 0.0 : it->second;
}

// Case 1 stands a 100 kN axle at mid-span of the symmetric single span.
TEST(ModelLiveLoads, MidSpanAxleSpreadsSymmetrically)
{
    AnalysisSession s;
    build_loads_fixture(s, "single_span_boussinesq");
    const std::map<long, double> by_block = loads_by_block(s, 1);
    for (long j = 1; j <= 20; ++j) {
        SCOPED_TRACE(j);
        EXPECT_NEAR(on_block(by_block, j), on_block(by_block, 41 - j), 1e-9 * 100.0);
    }
    // Within the 30 degree dispersal only blocks 17 to 24 are reached.
    EXPECT_GT(on_block(by_block, 20), on_block(by_block, 18));
    EXPECT_GT(on_block(by_block, 17), 0.0);
    EXPECT_EQ(on_block(by_block, 16), 0.0);
    // The shares beyond the two ends are equal as well.
    double left = 0.0;
    double right = 0.0;
    const PointLoadList& p = s.point_load_list;
    for (long n = 1; n <= cint(p.point_load_count(1)); ++n) {
        if (p.point_load_joint(1, n) != 0.0) continue;
        (s.working_context.point_load_x(1, n) < 2500.0 ? left : right) +=
            p.point_load_magnitude(1, n);
    }
    EXPECT_NEAR(left, right, 1e-9 * 100.0);
}

// Case 3 stands the axle 150 mm from the bridge's left end: part of it spreads past the end
// and is lost to the bridge. The line load of case 4 (at 3300 mm, over block 26 or 27) reaches
// only the blocks within the dispersal angle.
TEST(ModelLiveLoads, AxleNearTheEndLosesItsShareBeyondIt)
{
    AnalysisSession s;
    build_loads_fixture(s, "single_span_boussinesq");
    const std::map<long, double> near_end = loads_by_block(s, 3);
    EXPECT_GT(on_block(near_end, 0), 1.0);
    EXPECT_LT(on_block(near_end, 0), 99.0);
    EXPECT_GT(on_block(near_end, 1), 0.0);
    const std::map<long, double> line = loads_by_block(s, 4);
    EXPECT_GT(on_block(line, 27), 0.0);
    EXPECT_EQ(on_block(line, 35), 0.0);
    EXPECT_EQ(on_block(line, 0), 0.0);
}

// Two spans of 6 m on a pier of one block, with a right abutment of one block: their single
// blocks are block 1 of span 2 and of the abutment, not the bridge's first block, so an axle
// over the pier (case 1) or near the right end (case 2) loses nothing past the left end, and
// the abutment's face takes its share of case 2 as the mirror image's left abutment does.
TEST(ModelLiveLoads, OneBlockSupportsInsideOrAtTheRightEndLoseNoLoadPastTheLeftEnd)
{
    using testing::BridgeRecipe;
    using testing::GeneratedSpan;
    BridgeRecipe b;
    b.spans = {GeneratedSpan{6000, 1500, {{20, 400}}, true, true},
               GeneratedSpan{6000, 1500, {{20, 400}}, true, true}};
    b.supports = {{}, {2000, 1200, 1500, 1}, {1500, 1500, 2000, 1}};
    b.right_abutment = true;
    b.fill_depth = 2500;
    b.axles = {{0.0, 300.0, 100.0}};
    b.case_positions = {6600.0, 13200.0};
    testing::ScratchFolder folder;
    std::ofstream(folder.path() / "one_block.tvx", std::ios::binary)
        << testing::bridge_project_text(b);
    AnalysisSession s;
    read_and_build(s, folder.path().string() + "/", "one_block");
    std::ofstream(folder.path() / "one_block_m.tvx", std::ios::binary)
        << testing::bridge_project_text(testing::mirrored(b));
    AnalysisSession m;
    read_and_build(m, folder.path().string() + "/", "one_block_m");
    for (long c = 1; c <= 2; ++c) {
        SCOPED_TRACE(c);
        const std::map<long, double> by_block = loads_by_block(s, c);
        EXPECT_EQ(on_block(by_block, 0), 0.0);
        double total = 0.0;
        for (const auto& [j, load] : by_block) total += load;
        EXPECT_NEAR(total, 100.0, 1e-9 * 100.0);
    }
    // At the right end the abutment's top block carries what the mirror image's left
    // abutment carries.
    auto on_top_block = [](const AnalysisSession& a, long span) {
        const PointLoadList& p = a.point_load_list;
        const double top = a.block_model.span_joint_offset(span);
        double load = 0.0;
        for (long n = 1; n <= cint(p.point_load_count(2)); ++n) {
            if (p.point_load_span(2, n) == double(span) && p.point_load_joint(2, n) == top)
                load += p.point_load_magnitude(2, n);
        }
        return load;
    };
    const double right = on_top_block(s, 3);
    const double left = on_top_block(m, 1);
    EXPECT_GT(right, 1.0);
    EXPECT_NEAR(right, left, 1e-6 * 100.0);
}

// The loads of a case with a magnitude, as (x along the bridge, kN) in the order of x; with
// `length` > 0, x measured from the far end of a bridge that long.
std::vector<std::pair<double, double>> loads_along(const AnalysisSession& s, long c, double length)
{
    std::vector<std::pair<double, double>> loads;
    const PointLoadList& p = s.point_load_list;
    for (long n = 1; n <= cint(p.point_load_count(c)); ++n) {
        if (p.point_load_magnitude(c, n) <= 0.0) continue;
        const double x = s.working_context.point_load_x(c, n);
        loads.emplace_back(length > 0.0 ? length - x : x, p.point_load_magnitude(c, n));
    }
    // Loads of overlapping faces may share an x: order them by magnitude there.
    std::sort(loads.begin(), loads.end(), [](const auto& a, const auto& b) {
        if (std::fabs(a.first - b.first) > 1e-6) return a.first < b.first;
        return a.second < b.second;
    });
    return loads;
}

// Generated bridges (uniform dispersal) whose mirror image must carry the same axle loads at the
// mirrored places: two spans whose rings are wider than the pier's top, so that their extrados
// springings cross above it (seed 88; then with both spans of one 880 mm ring, an axle over the
// crossing), and a span whose shallow faces left of an axle reach past the 1.3 rad limit (seed
// 171), and a semicircle on one-block abutments. The pier's top face once lay beside the right
// span's springing, an axle's spread width came from whichever overlapping face the block loop
// reached last, and a face's left end was cut on a line mixing the limit angle with the dispersal
// angle.
TEST(ModelLiveLoads, AMirrorImageCarriesTheMirroredAxleLoads)
{
    using testing::BridgeRecipe;
    testing::BridgeDraw draw;
    draw.rigid_share = 1.0;
    BridgeRecipe crossing = testing::random_bridge(88, draw);
    BridgeRecipe thick = crossing;
    for (testing::GeneratedSpan& span : thick.spans) span.rings = {{31, 880}};
    // A semicircle on one-block abutments, an axle spreading over the left one's top: a share
    // once spread past the bridge's left end as if no abutment stood there.
    BridgeRecipe one_block;
    one_block.spans = {{7530, 3765, {{18, 238}}, true, true}};
    one_block.supports.assign(2, testing::GeneratedSupport{2400, 1300, 1300, 1});
    one_block.left_abutment = true;
    one_block.right_abutment = true;
    one_block.fill_depth = 4100;
    one_block.boussinesq = false;
    one_block.axles = {{0.0, 300.0, 220.0}};
    one_block.case_positions = {100.0};
    const struct {
        const char* name;
        BridgeRecipe bridge;
    } rows[] = {{"crossing", crossing},
                {"thick", thick},
                {"shallow", testing::random_bridge(171, draw)},
                {"one-block abutments", one_block}};
    testing::ScratchFolder folder;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string stem = row.name;
        std::ofstream(folder.path() / (stem + ".tvx"), std::ios::binary)
            << testing::bridge_project_text(row.bridge);
        std::ofstream(folder.path() / (stem + "_m.tvx"), std::ios::binary)
            << testing::bridge_project_text(testing::mirrored(row.bridge));
        AnalysisSession s;
        read_and_build(s, folder.path().string() + "/", stem);
        AnalysisSession m;
        read_and_build(m, folder.path().string() + "/", stem + "_m");
        ASSERT_EQ(s.material_properties.dispersal_type, 0.0);
        double length = 0.0;
        for (long k = 1; k <= s.bridge_data.span_count; ++k) {
            length += s.bridge_data.span_lengths(k);
            if (k < s.bridge_data.span_count) length += s.bridge_data.pier_top_thickness(k + 1);
        }
        for (long c = 1; c <= s.analysis_load_cases.load_case_count; ++c) {
            SCOPED_TRACE(c);
            const auto drawn = loads_along(s, c, length);
            const auto mirror = loads_along(m, c, 0.0);
            EXPECT_EQ(drawn.size(), mirror.size());
            if (drawn.size() != mirror.size()) continue;
            for (std::size_t n = 0; n < drawn.size(); ++n) {
                EXPECT_NEAR(drawn[n].first, mirror[n].first, 1e-6) << n;
                EXPECT_NEAR(drawn[n].second, mirror[n].second, 1e-9) << n;
            }
        }
    }
}

// One span whose 880 mm ring is wider than its abutments' 500 mm tops: the extrados springing
// lies 704 mm out from the intrados springing, beyond the abutment's far top corner (500 mm).
// An axle near either end loads each abutment's top block on the stretch between the two,
// where its fill load stands, not a width further out over the backfill.
TEST(ModelLiveLoads, AnAbutmentTopUnderAWiderRingIsLoadedBetweenItsCornerAndTheSpringing)
{
    using testing::BridgeRecipe;
    BridgeRecipe b;
    b.spans = {testing::GeneratedSpan{8000, 2000, {{30, 880}}, true, true}};
    b.supports = {{2000, 500, 1500, 3}, {2000, 500, 1500, 3}};
    b.left_abutment = true;
    b.right_abutment = true;
    b.fill_depth = 3500;
    b.boussinesq = false;
    b.axles = {{0.0, 300.0, 100.0}};
    b.case_positions = {300.0, 7700.0};
    testing::ScratchFolder folder;
    std::ofstream(folder.path() / "narrow.tvx", std::ios::binary)
        << testing::bridge_project_text(b);
    AnalysisSession s;
    read_and_build(s, folder.path().string() + "/", "narrow");
    const double springing = s.springing_corners.springing_outer_left_x(1, 1);
    ASSERT_LT(springing, -500.0);
    // (span of the pass, the face's two ends along the bridge) for the left and right abutment.
    const struct {
        long span;
        double from, to;
    } tops[] = {{1, springing, -500.0}, {2, 8500.0, 8000.0 - springing}};
    for (long c = 1; c <= 2; ++c) {
        SCOPED_TRACE(c);
        const auto& top = tops[c - 1];
        const PointLoadList& p = s.point_load_list;
        double load = 0.0;
        for (long n = 1; n <= cint(p.point_load_count(c)); ++n) {
            if (p.point_load_span(c, n) != double(top.span) ||
                p.point_load_joint(c, n) != s.block_model.span_joint_offset(top.span) ||
                p.point_load_magnitude(c, n) <= 0.0)
                continue;
            load += p.point_load_magnitude(c, n);
            const double x = s.working_context.point_load_x(c, n);
            EXPECT_GT(x, top.from) << n;
            EXPECT_LT(x, top.to) << n;
        }
        EXPECT_GT(load, 1.0);
    }
}

// The span, joint and width columns start at 50 loads per axle of the largest case (2 here:
// loads 0..101) and grow by that much only when a case needs more (the uniform model reaches
// more blocks than 101 loads); the other five stay at 0..6001.
TEST(ModelLiveLoads, GrowingColumnsGrowInStepsOfTheLargestCase)
{
    AnalysisSession s;
    build_loads_fixture(s, "single_span_uniform");
    const PointLoadList& p = s.point_load_list;
    ASSERT_EQ(s.load_item_table.max_load_items, 2);
    long most = 0;
    for (long c = 1; c <= s.analysis_load_cases.load_case_count; ++c) {
        most = std::max<long>(most, cint(p.point_load_count(c)));
    }
    ASSERT_GT(most, 101);
    const long upper = p.point_load_span.ubound(1);
    EXPECT_EQ((upper - 1) % 100, 0);
    EXPECT_GE(upper, most);
    EXPECT_LT(upper - 100, most);
    EXPECT_EQ(p.point_load_joint.ubound(1), upper);
    EXPECT_EQ(p.point_load_width.ubound(1), upper);
    EXPECT_EQ(p.point_load_magnitude.ubound(1), 6001);
}

// Six four-axle vehicles over 5.79 m of fill under the uniform model reach more faces than
// the other five columns' 6,001 loads (the build once failed there, shown as a missing file):
// they grow with the growing three, and every axle still carries its 60 kN.
TEST(ModelLiveLoads, ManyAxlesOverDeepFillOutgrowTheFixedColumns)
{
    AnalysisSession s;
    build_loads_fixture(s, "four_spans_six_vehicles");
    const PointLoadList& p = s.point_load_list;
    const long count = cint(p.point_load_count(1));
    ASSERT_EQ(s.load_item_table.case_load_item_counts(1), 24.0);
    EXPECT_GT(count, 6001);
    for (const Table2<double>* t : std::initializer_list<const Table2<double>*>{
             &p.point_load_span, &p.point_load_joint, &p.point_load_width, &p.point_load_magnitude,
             &p.point_load_offset_angle, &p.point_load_offset_length, &p.point_load_item,
             &s.working_context.point_load_x}) {
        EXPECT_GE(t->ubound(1), count);
    }
    std::vector<double> carried(25, 0.0);
    for (long n = 1; n <= count; ++n) {
        const long u = cint(p.point_load_item(1, n));
        ASSERT_TRUE(u >= 1 && u <= 24) << n;
        carried[static_cast<std::size_t>(u)] += p.point_load_magnitude(1, n);
    }
    for (long u = 1; u <= 24; ++u)
        EXPECT_NEAR(carried[static_cast<std::size_t>(u)], 60.0, 1e-9) << u;
}

// A rebuild of an iterative analysis (analysis_count 1) keeps the first build's fill loads,
// pressure areas and point loads.
TEST(ModelLiveLoads, RebuildKeepsTheFirstBuildsLoads)
{
    AnalysisSession s;
    build_loads_fixture(s, "two_span_boussinesq");
    const BlockLoadTables first_loads = s.block_load_tables;
    const PointLoadList first_points = s.point_load_list;
    s.crushing_iteration_settings.analysis_count = 1;
    build_loads_fixture(s, "two_span_boussinesq");

    const BlockLoadTables& loads = s.block_load_tables;
    for (long k = 1; k <= 3; ++k) {
        for (long j = 0; j <= loads.vertical_fill_loads.ubound(2); ++j) {
            EXPECT_EQ(loads.vertical_fill_loads(k, 1, j), first_loads.vertical_fill_loads(k, 1, j));
            EXPECT_EQ(loads.vertical_pressure_areas(k, j),
                      first_loads.vertical_pressure_areas(k, j));
            EXPECT_EQ(loads.horizontal_fill_forces(k, 1, j),
                      first_loads.horizontal_fill_forces(k, 1, j));
        }
    }
    const PointLoadList& p = s.point_load_list;
    for (long c = 1; c <= 3; ++c) {
        ASSERT_EQ(p.point_load_count(c), first_points.point_load_count(c));
        for (long n = 1; n <= cint(p.point_load_count(c)); ++n) {
            EXPECT_EQ(p.point_load_magnitude(c, n), first_points.point_load_magnitude(c, n));
            EXPECT_EQ(p.point_load_joint(c, n), first_points.point_load_joint(c, n));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The live-load step on one hand-made face of block 2 (of 3 voussoirs, no supports) in span 1,
// 1000 mm long, under a flat fill surface 1000 mm above it: one axle of 10 kN at x 500.

struct LiveRow {
    const char* name;
    ModelPoint e1, e2;
    double position, width, dispersal;  // the axle: mm, mm, rad
    std::vector<double> load_x;         // mm, where the five loads stand; empty: none
    double load_width;                  // mm
};

TEST(LiveLoadStep, FiveLoadsOverTheLoadedStretch)
{
    const LiveRow rows[] = {
        // No dispersal: the stretch is cut at the vertical lines through the axle's edges.
        {"strip without dispersal",
         {300, 0},
         {700, 0},
         500,
         200,
         0.0,
         {420, 460, 500, 540, 580},
         40},
        // 30 degrees reach the whole face: its fifths' middles.
        {"line load", {300, 0}, {700, 0}, 500, 0, 0.5236, {340, 420, 500, 580, 660}, 80},
        {"axle beyond reach", {300, 0}, {700, 0}, 5000, 200, 0.5236, {}, 0},
        // Decision: a face without horizontal extent gets no live load.
        {"vertical face", {500, 0}, {500, 200}, 500, 200, 0.5236, {}, 0},
    };
    for (const LiveRow& row : rows) {
        SCOPED_TRACE(row.name);
        AnalysisSession s;
        s.bridge_data.span_count = 1;
        s.bridge_data.span_lengths.redim({{0, 8}});
        s.bridge_data.span_lengths(1) = 1000.0;
        s.bridge_data.fill_depth = 1000.0;
        s.springing_corners.springing_inner_left_y.redim({{0, 2}, {0, 2}});
        s.block_model.span_ring_count.redim({{0, 8}});
        s.block_model.span_ring_count(1) = 1;
        s.material_properties.dispersal_type = 1.0;
        s.analysis_load_cases.load_case_count = 1;
        LoadItemTable& items = s.load_item_table;
        for (Table2<double>* t :
             {&items.load_item_positions, &items.load_item_spans, &items.load_item_widths,
              &items.load_item_intensities, &items.load_item_dispersal_angles,
              &items.load_item_spread_widths}) {
            t->redim({{0, 1}, {0, 120}});
        }
        items.case_load_item_counts(1) = 1.0;
        items.max_load_items = 1;
        items.load_item_spans(1, 1) = 1.0;
        items.load_item_positions(1, 1) = row.position;
        items.load_item_widths(1, 1) = row.width;
        items.load_item_intensities(1, 1) = 10.0;
        items.load_item_dispersal_angles(1, 1) = row.dispersal;
        PointLoadList& p = s.point_load_list;
        p.point_load_count.redim({{0, 1}});
        for (Table2<double>* t : {&p.point_load_span, &p.point_load_joint, &p.point_load_width}) {
            t->redim({{0, 1}, {0, 51}});
        }
        for (Table2<double>* t :
             {&p.point_load_magnitude, &p.point_load_offset_length, &p.point_load_offset_angle,
              &p.point_load_item, &s.working_context.point_load_x}) {
            t->redim({{0, 1}, {0, 6001}});
        }
        BlockLoop loop;
        loop.span = 1;
        loop.ring = 1;
        loop.block = 2;
        loop.ring_blocks = 3;
        loop.e1 = row.e1;
        loop.e2 = row.e2;
        s.working_context.top_face_width = std::fabs(row.e2.x - row.e1.x);

        place_block_point_loads(s, loop);
        ASSERT_EQ(p.point_load_count(1), static_cast<double>(row.load_x.size()));
        for (long n = 1; n <= static_cast<long>(row.load_x.size()); ++n) {
            const double x = row.load_x[n - 1];
            EXPECT_NEAR(s.working_context.point_load_x(1, n), x, 1e-9) << n;
            EXPECT_NEAR(p.point_load_width(1, n), row.load_width, 1e-9) << n;
            EXPECT_EQ(p.point_load_joint(1, n), 2.0);
            // From the face's middle at 500, along the level face.
            EXPECT_NEAR(p.point_load_offset_length(1, n), x - 500.0, 1e-9) << n;
        }
        if (row.width == 0.0 && !row.load_x.empty()) {
            // Line load 2 P z^3 / (z^2 + d^2)^2 at depth 1000: relative to the middle load,
            // 160 mm off (1E6 / (1E6 + 160^2))^2 and 80 mm off (1E6 / (1E6 + 80^2))^2.
            const double middle = p.point_load_magnitude(1, 3);
            EXPECT_NEAR(p.point_load_magnitude(1, 1) / middle, std::pow(1E6 / (1E6 + 25600.0), 2),
                        1e-12);
            EXPECT_NEAR(p.point_load_magnitude(1, 4) / middle, std::pow(1E6 / (1E6 + 6400.0), 2),
                        1e-12);
            finish_point_loads(s);
            double total = 0.0;
            for (long n = 1; n <= 5; ++n) total += p.point_load_magnitude(1, n);
            EXPECT_NEAR(total, 10.0, 1e-12);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// finish_point_loads on a hand-made list: one load per axle, so that scaling gives each load
// its axle's intensity (10 kN) whenever its clipped width is not 0.

struct PointLoadSession {
    explicit PointLoadSession(long items)
    {
        s.analysis_load_cases.load_case_count = 1;
        LoadItemTable& t = s.load_item_table;
        for (Table2<double>* table : {&t.load_item_positions, &t.load_item_spans,
                                      &t.load_item_intensities, &t.load_item_spread_widths}) {
            table->redim({{0, 1}, {0, 120}});
        }
        t.case_load_item_counts(1) = static_cast<double>(items);
        PointLoadList& p = s.point_load_list;
        p.point_load_count.redim({{0, 1}});
        p.point_load_count(1) = static_cast<double>(items);
        for (Table2<double>* table :
             {&p.point_load_span, &p.point_load_joint, &p.point_load_width, &p.point_load_magnitude,
              &p.point_load_offset_length, &p.point_load_offset_angle, &p.point_load_item,
              &s.working_context.point_load_x}) {
            table->redim({{0, 1}, {0, 6001}});
        }
        for (long u = 1; u <= items; ++u) {
            t.load_item_spans(1, u) = 1.0;
            t.load_item_intensities(1, u) = 10.0;
            p.point_load_item(1, u) = static_cast<double>(u);
        }
    }
    AnalysisSession s;
};

TEST(FinishPointLoads, UniformClippingKeepsThePartInsideTheSpreadZone)
{
    // Each load stands for 950..1050 mm (x 1000, width 100) on a face inclined at 0.3 rad.
    const double cos_theta = std::cos(0.3);
    const struct {
        const char* name;
        double zone_from, zone_to;  // the axle's spread zone, mm
        double x, width, shift;     // expected point, width and offset change (mm along the face)
        double magnitude;           // kN
    } rows[] = {
        {"covered", 500, 1500, 1000, 100, 0, 10},
        {"cut on the left", 990, 1500, 1020, 60, 20 / cos_theta, 10},
        {"cut on both sides", 980, 1020, 1000, 40, 0, 10},
        // The overlap's length 0 moves the point; only the stored width is raised.
        {"touching", 0, 950, 950, 0.01, -50 / cos_theta, 10},
        {"apart", 0, 900, 1000, 100, 0, 0},
    };
    const long items = static_cast<long>(std::size(rows));
    PointLoadSession h(items);
    AnalysisSession& s = h.s;
    s.material_properties.dispersal_type = 0.0;
    for (long u = 1; u <= items; ++u) {
        const auto& row = rows[u - 1];
        s.load_item_table.load_item_positions(1, u) = (row.zone_from + row.zone_to) / 2.0;
        s.load_item_table.load_item_spread_widths(1, u) = row.zone_to - row.zone_from;
        s.working_context.point_load_x(1, u) = 1000.0;
        s.point_load_list.point_load_width(1, u) = 100.0;
        s.point_load_list.point_load_offset_angle(1, u) = 0.3;
        s.point_load_list.point_load_offset_length(1, u) = 5.0;
    }
    finish_point_loads(s);
    for (long u = 1; u <= items; ++u) {
        const auto& row = rows[u - 1];
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(s.working_context.point_load_x(1, u), row.x, 1e-9);
        if (row.magnitude == 0.0) continue;
        EXPECT_NEAR(s.point_load_list.point_load_width(1, u), row.width, 1e-9);
        EXPECT_NEAR(s.point_load_list.point_load_offset_length(1, u), 5.0 + row.shift, 1e-9);
        EXPECT_NEAR(s.point_load_list.point_load_magnitude(1, u), row.magnitude, 1e-9);
    }
    EXPECT_EQ(s.point_load_list.point_load_magnitude(1, items), 0.0);
    // 10 kN over the 0.01 mm of the touching load.
    EXPECT_NEAR(s.point_load_list.largest_live_load_pressure, 1000.0, 1e-6);
}

// Regression: the per-axle totals held axles 0..99 only, so a case of 120 axles (the limit)
// stopped the build.
TEST(FinishPointLoads, ScalesEveryAxleOfAFullCase)
{
    PointLoadSession h(120);
    AnalysisSession& s = h.s;
    s.material_properties.dispersal_type = 1.0;
    for (long u = 1; u <= 120; ++u) {
        s.point_load_list.point_load_width(1, u) = 20.0;
        s.point_load_list.point_load_magnitude(1, u) = 0.001 * static_cast<double>(u);
    }
    finish_point_loads(s);
    for (long u = 1; u <= 120; ++u)
        EXPECT_NEAR(s.point_load_list.point_load_magnitude(1, u), 10.0, 1e-9);
    EXPECT_NEAR(s.point_load_list.largest_live_load_pressure, 0.5, 1e-12);
}

// Scaling runs whenever the list was rebuilt in this build (analysis_count 0), whatever the
// call's mode; a later build leaves the list as the first one left it.
TEST(FinishPointLoads, RunsOnlyInTheBuildThatRebuiltTheList)
{
    for (const std::int16_t count : {0, 1}) {
        SCOPED_TRACE(count);
        PointLoadSession h(1);
        AnalysisSession& s = h.s;
        s.material_properties.dispersal_type = 1.0;
        s.crushing_iteration_settings.analysis_count = count;
        s.point_load_list.point_load_width(1, 1) = 20.0;
        s.point_load_list.point_load_magnitude(1, 1) = 3.0;
        finish_point_loads(s);
        EXPECT_EQ(s.point_load_list.point_load_magnitude(1, 1), count == 0 ? 10.0 : 3.0);
    }
}

}  // namespace
}  // namespace tavo
