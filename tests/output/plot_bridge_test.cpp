// The plotter's frame on the recording surface: the view fit, zoom and scroll bars, the drawing
// script's forms, the span passes of a two-span bridge with its pier, the load boxes, the road
// line and the error path. Expected figures are worked out by hand from the fixtures' geometry.
#include "tests/support/test_files.h"
#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <locale>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/block_model_builder.h"
#include "analysis/project_reader.h"
#include "analysis/reset.h"
#include "output/plot_bridge.h"
#include "support/fakes.h"
#include "support/recording_surface.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;
using testing::FakeMessageHost;
using testing::RecordingSurface;
using testing::SurfaceCall;
using Kind = SurfaceCall::Kind;

const std::string kFixtures = std::string(TAVO_FIXTURES_DIR) + "/";

void build_fixture(AnalysisSession& s, const std::string& stem)
{
    s.model_file_location.model_file_folder = kFixtures;
    s.model_file_location.model_file_stem = stem;
    reset_analysis_state(s);
    read_project_for_analysis(s);
    HostServices hosts;
    build_block_model(s, hosts);
}

// Scroll bars that note every change made while the redraw guard was down (each would have
// run a redraw from inside the plotter).
class FakeScrollBars final : public ScrollBarsHost {
public:
    struct Bar {
        std::int16_t min = 0;
        std::int16_t max = 0;
        std::int16_t value = 0;
    };
    explicit FakeScrollBars(const ViewState& view) : view_(view) {}

    std::map<ScrollBarId, Bar> bars;
    int unguarded_changes = 0;

    std::int16_t scroll_min(ScrollBarId id) const override { return bar(id).min; }
    std::int16_t scroll_max(ScrollBarId id) const override { return bar(id).max; }
    void set_scroll_min(ScrollBarId id, std::int16_t v) override { note(), bars[id].min = v; }
    void set_scroll_max(ScrollBarId id, std::int16_t v) override { note(), bars[id].max = v; }
    void set_scroll_value(ScrollBarId id, std::int16_t v) override { note(), bars[id].value = v; }

private:
    Bar bar(ScrollBarId id) const
    {
        auto it = bars.find(id);
        return it == bars.end() ? Bar{} : it->second;
    }
    void note()
    {
        if (view_.redraw_in_progress != 1) ++unguarded_changes;
    }
    const ViewState& view_;
};

// One plotter call with its own surface, scroll bars, script and message host.
struct Plot {
    AnalysisSession& s;
    RecordingSurface surface;
    FakeScrollBars bars{s.view_state};
    FakeMessageHost messages;
    std::ostringstream script;
    PlotRingSteps* steps = nullptr;

    explicit Plot(AnalysisSession& session) : s(session) {}

    void run(std::int16_t mode, double zoom, std::ostream* script_to = nullptr)
    {
        HostServices hosts;
        hosts.messages = &messages;
        PlotTargets t;
        t.surface = &surface;
        t.scroll_bars = &bars;
        t.script = script_to != nullptr ? script_to : &script;
        t.ring_steps = steps;
        s.view_state.zoom_factor = zoom;
        plot_bridge(s, hosts, t, mode, s.view_state.zoom_factor);
    }

    std::vector<std::string> script_lines() const
    {
        std::vector<std::string> out;
        std::string text = script.str();
        std::size_t start = 0;
        for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos;
             start = end + 2) {
            out.push_back(text.substr(start, end - start));
        }
        EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
        return out;
    }
    std::vector<SurfaceCall> uncoloured_lines() const
    {
        std::vector<SurfaceCall> out;
        for (const SurfaceCall& c : surface.of_kind(Kind::line))
            if (!c.colour) out.push_back(c);
        return out;
    }
};

// Polylines of the script as lists of points (x, y).
std::vector<std::vector<std::pair<double, double>>> script_polylines(
    const std::vector<std::string>& lines)
{
    std::vector<std::vector<std::pair<double, double>>> out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] != "pline") continue;
        std::vector<std::pair<double, double>> points;
        for (std::size_t j = i + 1; j < lines.size() && !lines[j].empty(); ++j) {
            const std::size_t comma = lines[j].find(',');
            if (comma == std::string::npos) continue;
            points.emplace_back(std::stod(lines[j].substr(0, comma)),
                                std::stod(lines[j].substr(comma + 1)));
        }
        out.push_back(points);
    }
    return out;
}

// ---- View ----

// Template: one 5000 mm span on free ends, intrados springings at (0, 1875) and (5000, 1875),
// fill surface 3875. Extent: x -1250 .. 6250 (L/4 either side less nothing for supports),
// y 1250 .. 4500 (L/8 below and above); centre (2500, 2900): 2875 / 50 = 57.5 rounds to 58.
// 3250 / 7500 is flatter than 600 / 800, so left and right are kept and the height follows:
// half width 3750 x 0.75 = 2812.5 about 2900.
TEST(PlotView, FitOfTheTemplateSetsWindowScrollBarsAndZoom)
{
    AnalysisSession s;
    build_fixture(s, "template");
    Plot p(s);
    p.run(-1, 0.0);

    const ViewState& v = s.view_state;
    EXPECT_DOUBLE_EQ(v.view_centre_x, 2500);
    EXPECT_DOUBLE_EQ(v.view_centre_y, 2900);
    EXPECT_DOUBLE_EQ(v.view_left, -1250);
    EXPECT_DOUBLE_EQ(v.view_right, 6250);
    EXPECT_DOUBLE_EQ(v.view_bottom, 87.5);
    EXPECT_DOUBLE_EQ(v.view_top, 5712.5);
    EXPECT_DOUBLE_EQ(v.zoom_factor, 2.0);
    EXPECT_EQ(v.redraw_in_progress, 0);

    const auto scales = p.surface.of_kind(Kind::scale);
    ASSERT_EQ(scales.size(), 1u);
    EXPECT_EQ(scales[0].values, (std::vector<double>{-1250, 5712.5, 6250, 87.5}));

    auto h = p.bars.bars[ScrollBarId::horizontal];
    auto vb = p.bars.bars[ScrollBarId::vertical];
    EXPECT_EQ(h.min, -25);
    EXPECT_EQ(h.max, 125);
    EXPECT_EQ(h.value, 50);
    EXPECT_EQ(vb.min, 114);  // 5712.5 / 50 = 114.25: the top
    EXPECT_EQ(vb.max, 2);    // 87.5 / 50 = 1.75: the bottom
    EXPECT_EQ(vb.value, 58);
    EXPECT_EQ(p.bars.unguarded_changes, 0);
    EXPECT_TRUE(p.messages.shown.empty());
}

// A picture flatter than the model keeps bottom and top and widens left and right:
// 800 x 100 has aspect 0.125, so the half width is 1600 / 0.125 = 12800 about 2500. The zoom
// step then centres the kept height 3250 on the rounded centre 2900.
TEST(PlotView, TallModelKeepsBottomAndTop)
{
    AnalysisSession s;
    build_fixture(s, "template");
    Plot p(s);
    p.surface.picture_height = 100;
    p.run(-1, 0.0);
    EXPECT_DOUBLE_EQ(s.view_state.view_left, 2500 - 12800);
    EXPECT_DOUBLE_EQ(s.view_state.view_right, 2500 + 12800);
    EXPECT_DOUBLE_EQ(s.view_state.view_bottom, 2900 - 1625);
    EXPECT_DOUBLE_EQ(s.view_state.view_top, 2900 + 1625);
}

TEST(PlotView, RedrawZoomsAboutTheCentre)
{
    AnalysisSession s;
    build_fixture(s, "template");
    Plot p(s);
    p.run(-1, 0.0);  // window 7500 x 5625 about (2500, 2900)

    struct Row {
        const char* name;
        std::int16_t mode;
        double zoom;
        double width;
    };
    // Each row starts from the window the row before left.
    const Row rows[] = {
        {"keep", 2, 2.0, 7500}, {"zoom in", -2, 1.0, 3750}, {"zoom out", 2, 4.0, 7500}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        s.view_state.view_centre_x = 3000;
        s.view_state.view_centre_y = 2000;
        p.run(row.mode, row.zoom);
        const ViewState& v = s.view_state;
        EXPECT_DOUBLE_EQ(v.view_right - v.view_left, row.width);
        EXPECT_DOUBLE_EQ(v.view_top - v.view_bottom, row.width * 0.75);
        EXPECT_DOUBLE_EQ((v.view_right + v.view_left) / 2, 3000);
        EXPECT_DOUBLE_EQ((v.view_top + v.view_bottom) / 2, 2000);
        EXPECT_DOUBLE_EQ(v.zoom_factor, row.zoom);
    }
}

TEST(PlotView, RedrawWidensScrollRangesToHoldTheCentreAndNeverNarrowsThem)
{
    AnalysisSession s;
    build_fixture(s, "template");
    Plot p(s);
    p.run(-1, 0.0);  // horizontal -25 .. 125, vertical 114 (top) .. 2 (bottom)
    s.view_state.view_centre_x = 20000;
    s.view_state.view_centre_y = -5000;
    p.run(2, 2.0);
    auto h = p.bars.bars[ScrollBarId::horizontal];
    auto v = p.bars.bars[ScrollBarId::vertical];
    EXPECT_EQ(h.max, 400);
    EXPECT_EQ(h.min, -25);
    EXPECT_EQ(v.max, -100);
    EXPECT_EQ(v.min, 114);
    EXPECT_EQ(v.value, -100);

    s.view_state.view_centre_x = 2500;
    s.view_state.view_centre_y = 2900;
    p.run(-2, 2.0);
    h = p.bars.bars[ScrollBarId::horizontal];
    v = p.bars.bars[ScrollBarId::vertical];
    EXPECT_EQ(h.max, 400);
    EXPECT_EQ(v.max, -100);
    EXPECT_EQ(h.value, 50);
    EXPECT_EQ(p.bars.unguarded_changes, 0);
}

// A picture without area, or a model without extent, leaves the view alone and draws nothing;
// the script is still written whole and no error is reported.
TEST(PlotView, NothingToFitSkipsTheViewAndTheDrawing)
{
    struct Row {
        const char* name;
        int width;
        int height;
        bool flat_model;
    };
    const Row rows[] = {{"no width", 0, 600, false},
                        {"no height", 800, 0, false},
                        {"model without extent", 800, 600, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AnalysisSession s;
        build_fixture(s, "template");
        if (row.flat_model) {
            // Extent in x: L / 2 + supports + L = 0.
            s.bridge_data.span_lengths(1) = 0;
        }
        s.view_state.view_left = 1;
        s.view_state.view_right = 2;
        Plot p(s);
        p.surface.picture_width = row.width;
        p.surface.picture_height = row.height;
        p.run(-1, 0.0);
        EXPECT_TRUE(p.surface.calls.empty());
        EXPECT_DOUBLE_EQ(s.view_state.view_left, 1);
        EXPECT_DOUBLE_EQ(s.view_state.view_right, 2);
        EXPECT_TRUE(p.messages.shown.empty());
        const auto lines = p.script_lines();
        ASSERT_GE(lines.size(), 9u);
        EXPECT_EQ(lines[lines.size() - 4], "ltscale");
    }
}

// ---- Drawing script ----

bool is_script_number(const std::string& text)
{
    static const std::regex form(R"(-?(0|[1-9][0-9]*(\.[0-9]*[1-9])?|\.[0-9]*[1-9])(E[+-][0-9]{2,3})?)");
    return std::regex_match(text, form);
}

// Every line is a command word, a prompt answer in its form, or empty.
void expect_script_forms(const std::vector<std::string>& lines)
{
    static const std::vector<std::string> words = {"linetype", "load",  "dot",    "set",
                                                   "continuous", "pline", "width", "donut",
                                                   "ltscale"};
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        if (line.empty() || std::find(words.begin(), words.end(), line) != words.end()) continue;
        if (line.rfind("w ", 0) == 0) {
            EXPECT_TRUE(is_script_number(line.substr(2)));
            continue;
        }
        const std::size_t comma = line.find(',');
        if (comma == std::string::npos) {
            EXPECT_TRUE(is_script_number(line));
        } else {
            EXPECT_TRUE(is_script_number(line.substr(0, comma)));
            EXPECT_TRUE(is_script_number(line.substr(comma + 1)));
        }
    }
}

TEST(PlotScript, NumberFormsOfTheChecker)
{
    for (const char* good : {"0", "5000", ".5", "-.25", "-172", "2004.5", "1E-05", "-2.5E+20"})
        EXPECT_TRUE(is_script_number(good)) << good;
    for (const char* bad : {"0.5", "-0.25", "1,5", "1.50", "+1", "1e-05", " 1", "nan", "inf"})
        EXPECT_FALSE(is_script_number(bad)) << bad;
}

// The template's input drawing: header; per ring the free left and right ends as four-point
// polylines (ticks of 5000 / 25 = 200 mm); the dotted road level at fill 2000 above the
// springing 1875, from the extrados corner -172 less 500 to 5172 plus 500; "ltscale" 5000 / 50.
TEST(PlotScript, TemplateInputDrawingBeginsAndEndsWithTheFixedLines)
{
    AnalysisSession s;
    build_fixture(s, "template");
    Plot p(s);
    p.run(-1, 0.0);
    const auto lines = p.script_lines();
    ASSERT_GE(lines.size(), 9u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 5),
              (std::vector<std::string>{"linetype", "load", "dot", "", ""}));
    EXPECT_EQ(std::vector<std::string>(lines.end() - 4, lines.end()),
              (std::vector<std::string>{"ltscale", "100", "", ""}));
    expect_script_forms(lines);

    const auto plines = script_polylines(lines);
    ASSERT_EQ(plines.size(), 3u);
    const double c1x = s.springing_corners.springing_outer_left_x(1, 1);
    const double c1y = s.springing_corners.springing_outer_left_y(1, 1);
    ASSERT_EQ(plines[0].size(), 4u);
    EXPECT_NEAR(plines[0][0].first, c1x - 200, 1e-9);
    EXPECT_NEAR(plines[0][0].second, c1y, 1e-9);
    EXPECT_EQ(plines[0][2], std::make_pair(0.0, 1875.0));
    EXPECT_EQ(plines[0][3], std::make_pair(0.0, 1675.0));
    ASSERT_EQ(plines[1].size(), 4u);
    EXPECT_NEAR(plines[1][0].first, 5000 - c1x + 200, 1e-9);  // symmetric span
    EXPECT_EQ(plines[1][3], std::make_pair(5000.0, 1675.0));
    ASSERT_EQ(plines[2].size(), 2u);
    EXPECT_NEAR(plines[2][0].first, c1x - 500, 1e-9);
    EXPECT_EQ(plines[2][0].second, 3875);
    EXPECT_NEAR(plines[2][1].first, 5500 - c1x, 1e-9);
    // pline_width: 1 x 5000 / 500.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "w 10"), lines.end());
    EXPECT_DOUBLE_EQ(s.crushing_iteration_settings.plotted_analysis_count,
                     s.crushing_iteration_settings.analysis_count);
}

// A decimal comma in the C++ and C locales must not reach the script.
TEST(PlotScript, CommaLocaleWritesTheSameScript)
{
    struct CommaPoint : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    AnalysisSession s;
    build_fixture(s, "template");
    Plot plain(s);
    plain.run(-1, 0.0);

    const std::locale saved_global;
    const std::string saved_c = std::setlocale(LC_ALL, nullptr);
    std::locale::global(std::locale(std::locale::classic(), new CommaPoint));
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");  // where installed
    Plot comma(s);
    comma.script.imbue(std::locale());
    comma.run(-1, 0.0);
    std::locale::global(saved_global);
    std::setlocale(LC_ALL, saved_c.c_str());

    EXPECT_EQ(comma.script.str(), plain.script.str());
}

// ---- Span passes ----

// Records the ring-start and joint hooks as "k r j column".
class RecordingRingSteps final : public PlotRingSteps {
public:
    std::vector<std::string> ring_starts;
    std::map<std::string, std::int16_t> columns;  // "k r j" -> joint_column
    void ring_start(PlotContext& c) override
    {
        ring_starts.push_back(std::to_string(c.loop.k) + " " + std::to_string(c.loop.r));
    }
    void joint(PlotContext& c) override
    {
        const auto& l = c.loop;
        columns[std::to_string(l.k) + " " + std::to_string(l.r) + " " + std::to_string(l.j)] =
            l.joint_column;
    }
};

// Two spans on abutments with a pier: span 1 8000 mm (springings at level 3000), span 2
// 6000 mm in its own frame (springings at 1600), supports with top and base thicknesses
// 1500/2000, 1000/1500 and 1500/2000 and heights 3000, 3500 and 2500.
// Span 2 moves right by 8000 + the pier's top 1000 and up by 3000 - 1600 = 1400; the right
// abutment's pass by 9000 + 6000 + its top 1500.
TEST(PlotSpans, TwoSpansLaidOutSpanAfterSpanWithThePierBetween)
{
    AnalysisSession s;
    build_fixture(s, "two_span");
    s.solver_code = kSolverInternalSimplex;
    RecordingRingSteps steps;
    Plot p(s);
    p.steps = &steps;
    p.run(-1, 0.0);
    ASSERT_TRUE(p.messages.shown.empty());

    // Base lines of the supports, each drawn once per ring of its span: the left abutment
    // (-2500 .. 1000 at 0), the pier (9000 - 1000 - 750 .. 9000 + 750 at 1600 - 3500 + 1400)
    // twice, the right abutment (16500 - 1500 - 1000 .. 16500 + 1000 at 1600 - 2500 + 1400).
    std::vector<std::vector<double>> base_lines;
    for (const SurfaceCall& c : p.uncoloured_lines()) {
        if (c.values[1] == c.values[3] && c.values[1] <= 500) base_lines.push_back(c.values);
    }
    EXPECT_EQ(base_lines, (std::vector<std::vector<double>>{{-2500, 0, 1000, 0},
                                                            {7250, -500, 9750, -500},
                                                            {7250, -500, 9750, -500},
                                                            {14000, 500, 17500, 500}}));
    // In the script each repeats its end points, right first.
    const auto plines = script_polylines(p.script_lines());
    ASSERT_GE(plines.size(), 2u);
    EXPECT_EQ(plines[0], (std::vector<std::pair<double, double>>{
                             {1000, 0}, {1000, 0}, {-2500, 0}, {-2500, 0}}));

    // One road level per pass, from span 1's extrados corner less 800 to the last span's outer
    // extrados corner (6379.4 in its frame) plus 800, moving right pass by pass.
    const double right_corner = s.springing_corners.springing_outer_right_x(2, 2) + 800;
    std::vector<double> road_ends;
    for (const auto& pl : plines) {
        if (pl.size() == 2 && pl[0].second == 5000 && pl[1].second == 5000) {
            road_ends.push_back(pl[1].first);
        }
    }
    ASSERT_EQ(road_ends.size(), 3u);
    EXPECT_NEAR(road_ends[0], right_corner, 1e-6);
    EXPECT_NEAR(road_ends[1], 9000 + right_corner, 1e-6);
    EXPECT_NEAR(road_ends[2], 16500 + right_corner, 1e-6);
    // "ltscale": (8000 / 2 + 16500 + 6000 / 2) / 50.
    const auto lines = p.script_lines();
    EXPECT_EQ(lines[lines.size() - 3], "470");
    expect_script_forms(lines);

    // Rings are started in order, each pass's rings after the previous pass's.
    EXPECT_EQ(steps.ring_starts, (std::vector<std::string>{"1 1", "2 1", "2 2", "3 1"}));
    // Joints 1 .. offset + blocks + 1 of every ring; column of the first joint 1, +4 a joint.
    EXPECT_EQ(steps.columns.at("1 1 1"), 1);
    EXPECT_EQ(steps.columns.at("1 1 51"), 1 + 4 * 50);
    // Ring 2 of span 2 (on a pier) reuses ring 1's support joints, then continues after
    // ring 1's own joints.
    for (int j = 1; j <= 12; ++j) {
        SCOPED_TRACE(j);
        EXPECT_EQ(steps.columns.at("2 2 " + std::to_string(j)),
                  steps.columns.at("2 1 " + std::to_string(j)));
    }
    EXPECT_EQ(steps.columns.at("2 2 13"), steps.columns.at("2 1 53") + 4);
    EXPECT_EQ(steps.columns.count("2 2 50"), 0u);  // ring 2 has 36 blocks: joints 1 .. 49
    EXPECT_EQ(steps.columns.count("2 2 49"), 1u);
    // Column count: (3 rings + 147 blocks + 1 - 2 spans) x 4, and one per fill element.
    EXPECT_EQ(s.lp_dimensions.column_count, 596 + s.lp_dimensions.fill_element_count);
}

// On the engine road the rings draw only their end outlines; no joint loop runs.
TEST(PlotSpans, EngineRoadSkipsTheJointLoop)
{
    AnalysisSession s;
    build_fixture(s, "two_span");
    s.solver_code = kSolverEngine;
    RecordingRingSteps steps;
    Plot p(s);
    p.steps = &steps;
    p.run(-1, 0.0);
    EXPECT_TRUE(steps.ring_starts.empty());
    EXPECT_TRUE(steps.columns.empty());
    EXPECT_EQ(script_polylines(p.script_lines()).size(), 4u + 3u);  // 4 base lines, 3 roads
}

// The fill surface of the two-span fixture follows its profile (0, 2000), (7500, 2600),
// (15000, 2200) above span 1's springing at 3000, extended beyond its ends; it is drawn in
// the last pass from 0 - 800 - 1500 to 16500 + 800 in steps of 196 mm.
TEST(PlotRoad, DrawnSurfaceFollowsTheFillProfile)
{
    AnalysisSession s;
    build_fixture(s, "two_span");
    Plot p(s);
    p.run(-1, 0.0);
    auto profile = [](double x) {
        return x <= 7500 ? 5000 + 600 * x / 7500 : 5600 - 400 * (x - 7500) / 7500;
    };
    std::vector<SurfaceCall> road;
    for (const SurfaceCall& c : p.uncoloured_lines()) {
        if (std::fabs(c.values[2] - c.values[0] - 196) < 1e-6) road.push_back(c);
    }
    ASSERT_GE(road.size(), 100u);
    ASSERT_LE(road.size(), 101u);
    EXPECT_NEAR(road.front().values[0], -2300, 1e-9);
    EXPECT_NEAR(road.front().values[1], profile(-2300), 1e-6);
    for (const SurfaceCall& c : road) {
        EXPECT_NEAR(c.values[1], profile(c.values[0]), 1e-6);
        EXPECT_NEAR(c.values[3], profile(c.values[2]), 1e-6);
    }
    EXPECT_NEAR(road.back().values[2], 17300, 196 + 1e-6);
}

TEST(PlotRoad, FlatFillAndNoFill)
{
    // Template: flat fill 2000 above 1875; ends -500 and 5500, steps of 60.
    AnalysisSession s;
    build_fixture(s, "template");
    Plot flat(s);
    flat.run(-1, 0.0);
    int segments = 0;
    for (const SurfaceCall& c : flat.uncoloured_lines()) {
        if (std::fabs(c.values[2] - c.values[0] - 60) < 1e-9 && c.values[1] == 3875 &&
            c.values[3] == 3875) {
            ++segments;
        }
    }
    EXPECT_GE(segments, 100);
    EXPECT_LE(segments, 101);

    // Without fill weight nothing of the road is drawn, and no load box; the script still
    // holds the road level.
    s.material_properties.fill_unit_weight = 0;
    Plot none(s);
    none.run(-1, 0.0);
    for (const SurfaceCall& c : none.uncoloured_lines()) EXPECT_NE(c.values[1], 3875);
    EXPECT_EQ(none.surface.count(Kind::box), 0u);
    EXPECT_EQ(none.surface.count(Kind::fill_style), 0u);
    EXPECT_EQ(script_polylines(none.script_lines()).size(), 3u);
}

// Regression: both ends of the road at one x gave a zero step and a loop without end.
TEST(PlotRoad, RoadWithBothEndsAtOneXEnds)
{
    AnalysisSession s;
    build_fixture(s, "template");
    // x0 = left springing - 500; x1 = right springing 5000 + 500.
    s.springing_corners.springing_inner_left_x(1, 1) = 6000;
    Plot p(s);
    p.run(-1, 0.0);
    EXPECT_TRUE(p.messages.shown.empty());
    for (const SurfaceCall& c : p.uncoloured_lines()) EXPECT_NE(c.values[1], 3875);
}

// Support rotations of a gross-displacement run (degrees): a rotation column that is the only
// one moving at its joint, near either end of a ring, turns that end's support. Span 1 of the
// two-span fixture starts on 10 abutment joints: joint 11 (columns 41 .. 44) is at its left
// end, joint 51 (201 .. 204) is its last.
TEST(PlotSpans, GrossDisplacementAccumulatesSupportRotations)
{
    for (const double option : {1.0, 0.0}) {
        SCOPED_TRACE(option);
        AnalysisSession s;
        build_fixture(s, "two_span");
        s.solver_code = kSolverInternalSimplex;
        s.gross_displacement_state.gross_displacement_option = option;
        LpSolution& sol = s.lp_solution;
        sol.active_columns(41) = 1;
        sol.solution_values(41) = 0.01;
        sol.active_columns(203) = 1;
        sol.solution_values(203) = 0.02;
        // Joint 12 turns about both points: neither counts.
        sol.active_columns(45) = sol.active_columns(47) = 1;
        sol.solution_values(45) = sol.solution_values(47) = 0.5;
        Plot p(s);
        p.run(1, 0.0);
        const Table1<double>& flags = s.gross_displacement_state.passive_support_flags;
        EXPECT_NEAR(flags(1), option * 0.01 * 180 / kPi, 1e-12);
        EXPECT_NEAR(flags(2), option * -0.02 * 180 / kPi, 1e-12);
        EXPECT_EQ(flags(3), 0.0);
    }
}

// ---- Load boxes ----

TEST(PlotLoads, BoxesStandOnTheFillOfTheirSpan)
{
    AnalysisSession s;
    build_fixture(s, "template");
    Plot p(s);
    p.run(-1, 0.0);
    // One axle of 300 mm at 1250 on fill level 3875, 5000 / 25 high, drawn transparent.
    const auto boxes = p.surface.of_kind(Kind::box);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].values, (std::vector<double>{1100, 3875, 1400, 4075}));
    EXPECT_EQ(boxes[0].style, FillStyle::transparent);
    EXPECT_FALSE(boxes[0].colour);
    EXPECT_EQ(p.surface.fill_style(), FillStyle::solid);

    // Case 2 of the two-span fixture: items at 2000 and 3500 on span 1, and one moved to span
    // 2, drawn in pass 2 at 9000 + 4000 on span 2's surface (its frame's datum 1600).
    AnalysisSession two;
    build_fixture(two, "two_span");
    two.current_load_case = 2;
    two.load_item_table.load_item_spans(2, 3) = 2;
    two.load_item_table.load_item_positions(2, 3) = 4000;
    Plot q(two);
    q.run(-1, 0.0);
    const auto two_boxes = q.surface.of_kind(Kind::box);
    ASSERT_EQ(two_boxes.size(), 3u);
    EXPECT_DOUBLE_EQ(two_boxes[0].values[0], 2000 - 125);
    EXPECT_DOUBLE_EQ(two_boxes[1].values[0], 3500 - 125);
    EXPECT_DOUBLE_EQ(two_boxes[2].values[0], 13000 - 150);
    // Span 2's level: the profile read at 13000 (5600 - 400 x 5500 / 7500 less 3000) on 1600.
    EXPECT_NEAR(two_boxes[2].values[1], 1600 + 2600 - 400 * 5500.0 / 7500, 1e-9);

    // An item of span 2 ahead of those of span 1 stops the walk in pass 1 and is drawn alone in
    // pass 2, the span-1 items after it never.
    two.load_item_table.load_item_spans(2, 1) = 2;
    Plot r(two);
    r.run(-1, 0.0);
    EXPECT_EQ(r.surface.count(Kind::box), 1u);
}

// ---- Error path and files ----

using tavo::testing::ScratchFolder;

using tavo::testing::file_text;

TEST(PlotErrors, AnyFailureShowsTheMessageOnceAndClearsTheRedrawGuard)
{
    struct Row {
        const char* name;
        void (*spoil)(AnalysisSession&);
    };
    const Row rows[] = {
        // 2,000,000 mm / 50 is beyond a 16-bit scroll value: raised while the bars are set.
        {"scroll value beyond 16 bits",
         [](AnalysisSession& s) { s.view_state.view_centre_x = 2.0e6; }},
        {"no ring table for a span", [](AnalysisSession& s) { s.block_model.span_ring_count.redim({{0, 0}}); }},
        {"not a number to draw",
         [](AnalysisSession& s) { s.load_item_table.load_item_widths(1, 1) = std::nan(""); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AnalysisSession s;
        build_fixture(s, "template");
        Plot p(s);
        p.run(-1, 0.0);
        row.spoil(s);
        s.crushing_iteration_settings.analysis_count = 3;
        p.messages.shown.clear();
        p.script.str("");
        p.run(-2, 2.0);
        ASSERT_EQ(p.messages.shown.size(), 1u);
        EXPECT_EQ(p.messages.shown[0].text, "An error was encountered whilst plotting the bridge!");
        EXPECT_EQ(p.messages.shown[0].icon, MessageIcon::exclamation);
        EXPECT_EQ(p.messages.shown[0].buttons, MessageButtons::ok);
        EXPECT_EQ(p.messages.shown[0].title, "TAVO");
        EXPECT_EQ(s.view_state.redraw_in_progress, 0);
        // The closing step did not run.
        EXPECT_EQ(p.script.str().find("ltscale"), std::string::npos);
        EXPECT_EQ(s.crushing_iteration_settings.plotted_analysis_count, 0);
    }
}

TEST(PlotFiles, ScriptIsWrittenBesideTheProjectAndAMissingFolderIsAnError)
{
    ScratchFolder scratch;
    AnalysisSession s;
    build_fixture(s, "template");
    s.model_file_location.model_file_folder = scratch.folder();
    s.model_file_location.model_file_stem = "temp";
    RecordingSurface surface;
    FakeMessageHost messages;
    HostServices hosts;
    hosts.messages = &messages;
    PlotTargets t;
    t.surface = &surface;  // no script stream: the file beside the project
    std::int16_t mode = -1;
    double zoom = 0;
    plot_bridge(s, hosts, t, mode, zoom);
    EXPECT_TRUE(messages.shown.empty());
    const std::string text = file_text(scratch.path() / "temp.scr");
    EXPECT_TRUE(text.starts_with("linetype\r\nload\r\ndot\r\n\r\n\r\n"));
    EXPECT_TRUE(text.ends_with("\r\n\r\nltscale\r\n100\r\n\r\n\r\n"));

    s.model_file_location.model_file_folder = scratch.folder() + "missing/";
    plot_bridge(s, hosts, t, mode, zoom);
    EXPECT_EQ(messages.shown.size(), 1u);
}

// The displaced-geometry file waits for its joint records: with the option on, the plotter
// neither writes ".tv0" nor sets displaced_geometry_written until the ring steps write them.
TEST(PlotFiles, DisplacedGeometryOnlyWithItsJointRecords)
{
    class WritingSteps final : public PlotRingSteps {
    public:
        bool writes_displaced_geometry() const override { return true; }
    };
    ScratchFolder scratch;
    AnalysisSession s;
    build_fixture(s, "template");
    s.solver_code = kSolverInternalSimplex;
    s.model_file_location.model_file_folder = scratch.folder();
    s.model_file_location.model_file_stem = "temp";
    s.gross_displacement_state.gross_displacement_option = 1.0;

    Plot without(s);
    without.run(1, 0.0);
    EXPECT_FALSE(fs::exists(scratch.path() / "temp.tv0"));
    EXPECT_EQ(s.gross_displacement_state.displaced_geometry_written, 0.0);

    WritingSteps steps;
    Plot with(s);
    with.steps = &steps;
    with.run(1, 0.0);
    EXPECT_EQ(file_text(scratch.path() / "temp.tv0"), " 0  0 \r\n");
    EXPECT_EQ(s.gross_displacement_state.displaced_geometry_written, 1.0);
}

}  // namespace
}  // namespace tavo
