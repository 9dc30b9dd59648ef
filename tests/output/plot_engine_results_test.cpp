// The engine solution drawn from the recording engine fake: the template's input drawing and a
// result through plot_bridge, then the contacts (faces, constraint marks, thrust line, hinges,
// stored forces) and the loads (live boxes, fill-pressure arrows, marked bars) with scripted
// answers. The fake answers the input geometry, so displaced points equal the points sent.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/block_model_builder.h"
#include "analysis/project_reader.h"
#include "analysis/reset.h"
#include "output/plot_bridge.h"
#include "output/plot_engine_results.h"
#include "support/fakes.h"
#include "support/recording_engine.h"
#include "support/recording_surface.h"

namespace tavo {
namespace {

using testing::FakeMessageHost;
using testing::RecordingEngine;
using testing::RecordingSurface;
using testing::SurfaceCall;
using Kind = SurfaceCall::Kind;

constexpr int kMagenta = 5;
constexpr int kLightBlue = 9;
constexpr int kLightGreen = 10;
constexpr int kRed = 4;
constexpr int kDarkGrey = 8;
constexpr double kDatum = 1875;  // the template's intrados springing level, mm

void build_template(AnalysisSession& s)
{
    s.model_file_location.model_file_folder = std::string(TAVO_FIXTURES_DIR) + "/";
    s.model_file_location.model_file_stem = "template";
    reset_analysis_state(s);
    read_project_for_analysis(s);
    HostServices hosts;
    build_block_model(s, hosts);
}

struct Metres {
    double x;
    double y;
};

Metres corner(const AnalysisSession& s, int block, int c)
{
    return {s.block_model.block_corner_x(1, 1, block, c) / 1000,
            s.block_model.block_corner_y(1, 1, block, c) / 1000};
}

// The template's single ring handed to the fake as the transfer numbers it: a fixed start
// block, blocks 1 .. 40 as engine blocks 2 .. 41, a fixed finish block; a vertical fill load
// (kind 2) on the upper face of every block with a fill load or force, a bar element on every
// block with a horizontal force, and a contact on every face (the first a springing contact).
void hand_over(AnalysisSession& s, RecordingEngine& e)
{
    EngineTransferState& t = s.engine_transfer_state;
    t = EngineTransferState{};
    e.TAVO_open_bridge(1, 10.0, 2, 0.0, 0, 0.6, 2, 2, 0.6, 0.5, 1.0);
    auto add_block = [&](Metres p1, Metres p4, Metres p3, Metres p2, int kind) {
        ++t.engine_block_count;
        e.TAVO_add_block(p1.x, p1.y, 1, p4.x, p4.y, 1, p3.x, p3.y, 2, p2.x, p2.y, 2, 1, kind,
                         t.engine_block_count);
        t.engine_block_free_flags(t.engine_block_count) = kind == 1 ? -1 : 0;
        return t.engine_block_count;
    };
    auto add_load = [&](Metres at, Metres centroid, double angle, double magnitude, int kind,
                        std::int16_t recorded_kind) {
        e.TAVO_add_load(1, at.x - centroid.x, at.y - centroid.y, angle, magnitude, kind);
        ++t.engine_load_counts(1);
        t.engine_load_kinds(1, t.engine_load_counts(1)) = recorded_kind;
    };
    auto add_contact = [&](int a, int b, Metres e1, Metres e2, std::int16_t marker) {
        e.TAVO_add_contact_by_block_no(a, b, e1.x, e1.y, e2.x, e2.y, 0.6);
        ++t.engine_contact_count;
        t.engine_contact_markers(t.engine_contact_count) = marker;
    };

    const Metres p1 = corner(s, 1, 1), p2 = corner(s, 1, 2), p3 = corner(s, 1, 3),
                 p4 = corner(s, 1, 4);
    const int start = add_block({p1.x - 2 * (p4.x - p1.x), p1.y - 2 * (p4.y - p1.y)}, p1, p2,
                                {p2.x - 2 * (p3.x - p2.x), p2.y - 2 * (p3.y - p2.y)}, 2);
    t.engine_block_numbers(1, 1, 0) = static_cast<std::int16_t>(start);
    int previous = start;
    const BlockLoadTables& loads = s.block_load_tables;
    for (int j = 1; j <= 40; ++j) {
        const Metres c1 = corner(s, j, 1), c2 = corner(s, j, 2), c3 = corner(s, j, 3),
                     c4 = corner(s, j, 4);
        const int n = add_block(c1, c4, c3, c2, 1);
        t.engine_block_numbers(1, 1, j) = static_cast<std::int16_t>(n);
        const auto& v = e.blocks.back().xy;
        const auto g = engine::quadrilateral_centroid(v[0], v[1], v[2], v[3], v[4], v[5], v[6],
                                                      v[7]);
        add_load({g.x, g.y}, {g.x, g.y}, 90, 1.0, 1, 0);
        const double vertical = loads.vertical_fill_loads(1, 1, j);
        const double horizontal = loads.horizontal_fill_forces(1, 1, j);
        const Metres top = {(c2.x + c3.x) / 2, (c2.y + c3.y) / 2};
        if (vertical != 0 || horizontal != 0) add_load(top, {g.x, g.y}, 90, vertical, 1, 2);
        if (horizontal != 0) {
            e.TAVO_add_bar_element_by_block_nos(top.x, top.y, n, top.x + 1, top.y, start, 1, 0);
            ++t.engine_bar_element_count;
        }
        add_contact(n, previous, c2, c1, j == 1 ? -999 : 0);
        previous = n;
    }
    const Metres c4 = corner(s, 40, 4), c3 = corner(s, 40, 3);
    const int finish = add_block(c4, {c4.x + 1, c4.y}, {c3.x + 1, c3.y}, c3, 2);
    t.engine_block_numbers(1, 1, 41) = static_cast<std::int16_t>(finish);
    add_contact(finish, previous, c3, c4, 0);
    t.engine_ring_contact_count = t.engine_contact_count;
}

// The recording fake with contact answers taken from a script where one is given.
class ScriptedEngine final : public EngineLibrary {
public:
    struct Contact {
        std::int32_t result = 0;
        double face = 1, force = 0, lambda = 0.5;
        std::int32_t state = 0;
        Metres a1{0, 0}, a2{0, 0}, b1{0, 0}, b2{0, 0};
    };
    RecordingEngine base;
    std::map<std::int32_t, Contact> contacts;

    bool available() override { return base.available(); }
    std::int32_t TAVO_close_bridge() override { return base.TAVO_close_bridge(); }
    std::int32_t TAVO_open_bridge(std::int32_t a, double b, std::int32_t c, double d,
                                  std::int32_t e, double f, std::int32_t g, std::int32_t h,
                                  double i, double j, double k) override
    {
        return base.TAVO_open_bridge(a, b, c, d, e, f, g, h, i, j, k);
    }
    std::int32_t TAVO_add_block(double a, double b, double c, double d, double e, double f,
                                double g, double h, double i, double j, double k, double l,
                                std::int32_t m, std::int32_t n, std::int32_t o) override
    {
        return base.TAVO_add_block(a, b, c, d, e, f, g, h, i, j, k, l, m, n, o);
    }
    std::int32_t TAVO_add_load(std::int32_t a, double b, double c, double d, double e,
                               std::int32_t f) override
    {
        return base.TAVO_add_load(a, b, c, d, e, f);
    }
    std::int32_t TAVO_add_bar_element(double a, double b, std::int32_t c, double d, double e,
                                      std::int32_t f, double g, double h) override
    {
        return base.TAVO_add_bar_element(a, b, c, d, e, f, g, h);
    }
    std::int32_t TAVO_add_bar_element_by_block_nos(double a, double b, std::int32_t c, double d,
                                                   double e, std::int32_t f, double g,
                                                   double h) override
    {
        return base.TAVO_add_bar_element_by_block_nos(a, b, c, d, e, f, g, h);
    }
    std::int32_t TAVO_add_contact_by_block_no(std::int32_t a, std::int32_t b, double c, double d,
                                              double e, double f, double g) override
    {
        return base.TAVO_add_contact_by_block_no(a, b, c, d, e, f, g);
    }
    std::int32_t TAVO_add_constraint_by_block_no(std::int32_t a, std::int32_t b,
                                                 std::int32_t c) override
    {
        return base.TAVO_add_constraint_by_block_no(a, b, c);
    }
    std::int32_t TAVO_search_for_contacts() override { return base.TAVO_search_for_contacts(); }
    std::int32_t TAVO_solve() override { return base.TAVO_solve(); }
    std::int32_t TAVO_get_status(std::int32_t* a, std::int32_t* b, std::int32_t* c) override
    {
        return base.TAVO_get_status(a, b, c);
    }
    std::int32_t TAVO_kill_analysis() override { return base.TAVO_kill_analysis(); }
    double TAVO_get_load_factor(std::int32_t a) override { return base.TAVO_get_load_factor(a); }
    std::int32_t TAVO_get_analysis_details(std::int32_t* a, std::int32_t* b, double* c,
                                           std::int32_t* d) override
    {
        return base.TAVO_get_analysis_details(a, b, c, d);
    }
    double TAVO_get_max_block_displacement(std::int32_t a) override
    {
        return base.TAVO_get_max_block_displacement(a);
    }
    std::int32_t TAVO_get_displaced_block(std::int32_t a, std::int32_t b, double c, double* d,
                                          double* e, double* f, double* g, double* h, double* i,
                                          double* j, double* k) override
    {
        return base.TAVO_get_displaced_block(a, b, c, d, e, f, g, h, i, j, k);
    }
    std::int32_t TAVO_get_contact_details_by_contact_no(
        std::int32_t load_case, std::int32_t contact, double scale, double* unused,
        double* face_length, double* normal_force, double* resultant_position,
        std::int32_t* state, double* a1x, double* a1y, double* a2x, double* a2y, double* b1x,
        double* b1y, double* b2x, double* b2y) override
    {
        auto it = contacts.find(contact);
        if (it == contacts.end()) {
            return base.TAVO_get_contact_details_by_contact_no(
                load_case, contact, scale, unused, face_length, normal_force, resultant_position,
                state, a1x, a1y, a2x, a2y, b1x, b1y, b2x, b2y);
        }
        const Contact& c = it->second;
        *unused = 0;
        *face_length = c.face;
        *normal_force = c.force;
        *resultant_position = c.lambda;
        *state = c.state;
        *a1x = c.a1.x, *a1y = c.a1.y, *a2x = c.a2.x, *a2y = c.a2.y;
        *b1x = c.b1.x, *b1y = c.b1.y, *b2x = c.b2.x, *b2y = c.b2.y;
        return c.result;
    }
    std::int32_t TAVO_get_displaced_load(std::int32_t a, std::int32_t b, double c,
                                         std::int32_t* d, double* e, double* f) override
    {
        return base.TAVO_get_displaced_load(a, b, c, d, e, f);
    }
    std::int32_t TAVO_get_bar_element_status(std::int32_t a, std::int32_t b, std::int32_t* c,
                                             std::int32_t* d) override
    {
        return base.TAVO_get_bar_element_status(a, b, c, d);
    }
};

void show_everything(DisplayFlags& f)
{
    f.show_contacts = f.show_constraints = f.show_thrust_line = f.show_hinges = 1.0;
    f.show_live_load_pressures = f.show_dead_load_pressures = 1.0;
}

std::vector<SurfaceCall> lines_in(const RecordingSurface& surface, OptionalColour colour)
{
    std::vector<SurfaceCall> out;
    for (const SurfaceCall& c : surface.of_kind(Kind::line))
        if (c.colour == colour) out.push_back(c);
    return out;
}

// ---- Through the plotter ----

struct EnginePlot {
    AnalysisSession s;
    ScriptedEngine engine;
    RecordingSurface surface;
    FakeMessageHost messages;
    std::ostringstream script;

    EnginePlot()
    {
        build_template(s);
        s.solver_code = kSolverEngine;
        hand_over(s, engine.base);
        show_everything(s.display_flags);
    }
    void run(std::int16_t mode, double zoom)
    {
        HostServices hosts;
        hosts.messages = &messages;
        PlotTargets t;
        t.surface = &surface;
        t.engine = &engine;
        t.script = &script;
        plot_bridge(s, hosts, t, mode, zoom);
    }
    std::vector<double> block_scales() const
    {
        std::vector<double> out;
        for (const auto& c : engine.base.calls)
            if (c.name == "TAVO_get_displaced_block") out.push_back(c.args[2]);
        return out;
    }
};

// The template's input: every ordinary block at scale 0 outlined in the foreground colour, the
// end blocks asked for but not drawn, every contact face light green; nothing of a result.
TEST(EngineDrawing, TemplateInputDrawing)
{
    EnginePlot p;
    p.s.engine_transfer_state.engine_contact_forces(3) = 7.0;
    p.run(-1, 0.0);
    ASSERT_TRUE(p.messages.shown.empty());
    EXPECT_EQ(p.block_scales(), std::vector<double>(42, 0.0));
    EXPECT_EQ(p.engine.base.count("TAVO_get_max_block_displacement"), 0u);
    EXPECT_EQ(lines_in(p.surface, kLightGreen).size(), 2u * 41);
    EXPECT_TRUE(lines_in(p.surface, kLightBlue).empty());
    EXPECT_EQ(p.surface.count(Kind::circle), 0u);
    EXPECT_EQ(p.s.engine_transfer_state.engine_contact_forces(3), 7.0);

    // Block 20 (engine 21): its first side from corner 1 to corner 4, lifted by the datum.
    const Metres c1 = corner(p.s, 20, 1), c4 = corner(p.s, 20, 4);
    const std::vector<double> side = {static_cast<float>(1000 * c1.x),
                                      static_cast<float>(1000 * c1.y + kDatum),
                                      static_cast<float>(1000 * c4.x),
                                      static_cast<float>(1000 * c4.y + kDatum)};
    int found = 0;
    for (const SurfaceCall& c : lines_in(p.surface, {})) found += c.values == side ? 1 : 0;
    EXPECT_EQ(found, 1);
    // 40 blocks x 4 sides, 2 x 3 end-outline lines, 1 road of 100 or 101 segments.
    const std::size_t plain = lines_in(p.surface, {}).size();
    EXPECT_GE(plain, 160u + 6 + 100);
    EXPECT_LE(plain, 160u + 6 + 101);
}

// A result: magnification 30; the largest displacement 4000 mm (4 m, the unit the library moves
// its points in) scaled by the ring's 215 mm: scale = sqrt(30) / 100 x 215 / (4 x 50). Hinges where the resultant reaches a face end, a
// thrust line segment across every contact but the springing one, every force stored.
TEST(EngineDrawing, ResultDrawing)
{
    EnginePlot p;
    p.engine.base.max_displacements[1] = 4000.0;
    ScriptedEngine::Contact hinge_first;
    hinge_first.lambda = 1.0;
    hinge_first.force = 12.5;
    hinge_first.a1 = hinge_first.b1 = {1.0, 1.0};
    hinge_first.a2 = hinge_first.b2 = {1.0, 0.8};
    ScriptedEngine::Contact hinge_second = hinge_first;
    hinge_second.lambda = 0.0;
    p.engine.contacts[5] = hinge_first;
    p.engine.contacts[30] = hinge_second;
    p.run(1, 0.0);
    ASSERT_TRUE(p.messages.shown.empty());

    EXPECT_EQ(p.s.view_state.displacement_magnification, 30.0);
    const double scale = std::sqrt(30.0) / 100 * 215 / (4 * 50);
    for (double used : p.block_scales()) EXPECT_DOUBLE_EQ(used, scale);
    const auto circles = p.surface.of_kind(Kind::circle);
    ASSERT_EQ(circles.size(), 2u);
    EXPECT_EQ(circles[0].values, (std::vector<double>{1000, 1000 + kDatum, 5000.0 / 150}));
    EXPECT_EQ(circles[1].values, (std::vector<double>{1000, 800 + kDatum, 5000.0 / 150}));
    EXPECT_EQ(circles[0].style, FillStyle::solid);  // a disc
    EXPECT_EQ(lines_in(p.surface, kLightBlue).size(), 40u);
    EXPECT_EQ(p.s.engine_transfer_state.engine_contact_forces(5), 12.5);
    EXPECT_EQ(p.s.engine_transfer_state.engine_contact_positions(5), 500.0);
    EXPECT_EQ(p.s.engine_transfer_state.engine_contact_positions(30), -500.0);
}

TEST(EngineDrawing, NoEngineOrNoDisplacement)
{
    // Without a library the engine solution is left out; the rest is drawn.
    EnginePlot p;
    HostServices hosts;
    PlotTargets t;
    t.surface = &p.surface;
    t.script = &p.script;
    std::int16_t mode = 1;
    double zoom = 0;
    plot_bridge(p.s, hosts, t, mode, zoom);
    EXPECT_TRUE(lines_in(p.surface, kLightGreen).empty());
    EXPECT_TRUE(p.script.str().ends_with("ltscale\r\n100\r\n\r\n\r\n"));

    // A mechanism without displacement is drawn at scale 0.
    EnginePlot q;
    q.run(1, 0.0);
    EXPECT_EQ(q.block_scales(), std::vector<double>(42, 0.0));
}

// ---- Contacts ----

// Five scripted contacts with vertical faces at x = 1 .. 5 m from y = 0 to 1 m; the fifth lies
// between rings (beyond the block sweep's contacts).
struct ContactRun {
    AnalysisSession s;
    ScriptedEngine engine;
    RecordingSurface surface;

    explicit ContactRun(std::vector<std::int16_t> markers, std::vector<double> lambdas)
    {
        build_template(s);
        show_everything(s.display_flags);
        EngineTransferState& t = s.engine_transfer_state;
        t.engine_contact_count = static_cast<std::int16_t>(markers.size());
        t.engine_ring_contact_count = static_cast<std::int16_t>(markers.size() - 1);
        for (std::size_t i = 0; i < markers.size(); ++i) {
            const auto c = static_cast<std::int32_t>(i + 1);
            t.engine_contact_markers(c) = markers[i];
            t.engine_contact_forces(c) = 99.0;
            ScriptedEngine::Contact d;
            d.force = 10.0 * c;
            d.lambda = lambdas[i];
            d.a1 = d.b1 = {double(c), 1.0};
            d.a2 = d.b2 = {double(c), 0.0};
            d.state = c == 3 || c == 5 ? 11 : 0;
            engine.contacts[c] = d;
        }
    }
    void draw(std::int16_t mode)
    {
        PlotCanvas canvas(surface);
        draw_engine_contacts(s, engine, canvas, 1, 0.0, mode);
    }
};

std::vector<double> drawn(double x1, double y1, double x2, double y2)
{
    return {1000 * x1, 1000 * y1 + kDatum, 1000 * x2, 1000 * y2 + kDatum};
}

TEST(EngineContacts, FacesMarksThrustHingesAndForces)
{
    ContactRun run({-999, 0, 1, -1, 0}, {0.0, 0.5, 1.0, 0.25, 0.75});
    run.draw(1);
    EXPECT_EQ(lines_in(run.surface, kLightGreen).size(), 10u);

    // Constraint marks round the middle of face A of contacts 3 and 5: T = 215 mm.
    const auto boxes = run.surface.of_kind(Kind::box);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].values,
              (std::vector<double>{3000 - 21.5, 500 + kDatum - 21.5, 3000 + 43, 500 + kDatum + 43}));
    EXPECT_EQ(boxes[0].colour, kMagenta);
    EXPECT_TRUE(boxes[0].filled);

    // Thrust: none from the springing contact; 2 runs back to 1's point (1, 0); 3 stores its
    // point (3, 1) for ring 1 and runs back to (2, .5); 4 (a pier's top against ring 1) runs to
    // the stored point.
    std::vector<std::vector<double>> thrust;
    for (const SurfaceCall& c : lines_in(run.surface, kLightBlue)) thrust.push_back(c.values);
    EXPECT_EQ(thrust, (std::vector<std::vector<double>>{
                          drawn(2, .5, 1, 0), drawn(3, 1, 2, .5), drawn(4, .25, 3, 1)}));

    std::vector<std::vector<double>> hinges;
    for (const SurfaceCall& c : run.surface.of_kind(Kind::circle)) hinges.push_back(c.values);
    const double radius = 5000.0 / 150;
    EXPECT_EQ(hinges, (std::vector<std::vector<double>>{{1000, kDatum, radius},
                                                        {3000, 1000 + kDatum, radius}}));

    const EngineTransferState& t = run.s.engine_transfer_state;
    const double forces[] = {10, 20, 30, 40, 99};
    const double positions[] = {-500, 0, 500, -250, 0};
    for (int c = 1; c <= 5; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(t.engine_contact_forces(c), forces[c - 1]);
        EXPECT_EQ(t.engine_contact_positions(c), positions[c - 1]);
    }
}

TEST(EngineContacts, BeforeAnAnalysisOnlyFacesAndMarks)
{
    ContactRun run({-999, 0, 1, -1, 0}, {0.0, 0.5, 1.0, 0.25, 0.75});
    run.draw(-1);
    EXPECT_EQ(lines_in(run.surface, kLightGreen).size(), 10u);
    EXPECT_EQ(run.surface.count(Kind::box), 2u);
    EXPECT_TRUE(lines_in(run.surface, kLightBlue).empty());
    EXPECT_EQ(run.surface.count(Kind::circle), 0u);
    EXPECT_EQ(run.s.engine_transfer_state.engine_contact_forces(1), 99.0);
}

// Regression: the thrust line ran to the origin from a contact with no point before it, and
// from a pier's top to a ring whose point was never stored.
TEST(EngineContacts, ThrustLineNeverRunsToAPointNotStored)
{
    ContactRun run({0, -1, 0, 0}, {0.5, 0.5, 0.5, 0.5});
    run.draw(1);
    // Only contact 3 has a point before it (contact 2's own, (2, .5)).
    std::vector<std::vector<double>> thrust;
    for (const SurfaceCall& c : lines_in(run.surface, kLightBlue)) thrust.push_back(c.values);
    EXPECT_EQ(thrust, (std::vector<std::vector<double>>{drawn(3, .5, 2, .5)}));
}

// A contact the library refuses or answers with a value that is not a number is left out.
TEST(EngineContacts, InvalidAnswersAreSkipped)
{
    ContactRun run({-999, 0, 0, 0}, {0.5, 0.5, 0.5, 0.5});
    run.engine.contacts[2].result = 1;
    run.engine.contacts[3].force = std::nan("");
    run.draw(1);
    EXPECT_EQ(lines_in(run.surface, kLightGreen).size(), 4u);  // contacts 1 and 4
    EXPECT_EQ(run.s.engine_transfer_state.engine_contact_forces(3), 99.0);
}

// ---- Loads and fill pressures ----

struct LoadRun {
    AnalysisSession s;
    RecordingEngine engine;
    RecordingSurface surface;

    LoadRun()
    {
        build_template(s);
        show_everything(s.display_flags);
        BlockLoadTables& l = s.block_load_tables;
        l.vertical_fill_loads.clear();
        l.horizontal_fill_forces.clear();
        // Block 10: 6 kN on 2 m2 (3 kN/m2, 45 mm), 4 kN across 1 m2 (4 kN/m2, 60 mm).
        // Block 20: the same downwards, 2000 kN across 1 m2, over a backing-zone element.
        for (int j : {10, 20}) {
            l.vertical_fill_loads(1, 1, j) = 6;
            l.vertical_pressure_areas(1, j) = 2;
            l.horizontal_pressure_areas(1, j) = 1;
        }
        l.horizontal_fill_forces(1, 1, 10) = 4;
        l.horizontal_fill_forces(1, 1, 20) = 2000;
        l.fill_element_table.redim({{0, 8}, {0, 7}, {0, 160}, {0, 8}});
        l.fill_element_table(1, 1, 20, 1) = 1;
        l.fill_element_table(1, 1, 20, 8) = 500;
        s.material_properties.backing_depth = 800;
        s.lp_dimensions.fill_element_count = 2;
        hand_over(s, engine);
    }
    void draw(std::int16_t mode)
    {
        PlotCanvas canvas(surface);
        draw_engine_loads_and_bars(s, engine, canvas, 1, 0.0, mode);
    }
    // Head of block j's arrow: the middle of its upper face, mm, in single precision.
    std::pair<double, double> head(int j) const
    {
        const Metres c2 = corner(s, j, 2), c3 = corner(s, j, 3);
        return {1000.0 * static_cast<float>((c2.x + c3.x) / 2),
                1000.0 * static_cast<float>((c2.y + c3.y) / 2) + kDatum};
    }
};

TEST(EngineLoads, PressureArrowsShowTheHorizontalPartOnlyWhereTheBarIsMarked)
{
    struct Row {
        const char* name;
        std::int16_t mode;
        bool mark_block_20;
        double dx20;  // horizontal part of block 20's arrow, mm
    };
    const Row rows[] = {{"result, bar of block 20 marked", 1, true, 15 * 2000.0},
                        {"result, nothing marked", 1, false, 0},
                        {"input: never marked", -1, true, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LoadRun run;
        if (row.mark_block_20) run.engine.mobilised_bars.insert({1, 2});
        run.draw(row.mode);
        const auto red = lines_in(run.surface, kRed);
        ASSERT_EQ(red.size(), 6u);  // shaft and two barbs per loaded block

        const auto [x10, y10] = run.head(10);
        EXPECT_NEAR(red[0].values[0], x10, 1e-3);
        EXPECT_NEAR(red[0].values[1], y10, 1e-3);
        EXPECT_NEAR(red[0].values[2], x10, 1e-3);  // unmarked ring block: vertical only
        EXPECT_NEAR(red[0].values[3], y10 + 45, 1e-3);
        // Barbs of a vertical arrow at pi / 2 +- 0.3, (5000 / 15) x 0.2 long.
        const double barb = static_cast<float>(5000.0 / 15) * 0.2;
        EXPECT_NEAR(red[1].values[2], x10 + barb * std::cos(kPi / 2 - 0.3), 1e-3);
        EXPECT_NEAR(red[2].values[3], y10 + barb * std::sin(kPi / 2 + 0.3), 1e-3);

        const auto [x20, y20] = run.head(20);
        EXPECT_NEAR(red[3].values[2], x20 + row.dx20, 1e-3);
        EXPECT_NEAR(red[3].values[3], y20 + 45, 1e-3);
        // 2000 kN/m2 exceeds 999: the backing-zone element, 500 mm to the right.
        const auto grey = lines_in(run.surface, kDarkGrey);
        ASSERT_EQ(grey.size(), 1u);
        EXPECT_NEAR(grey[0].values[2] - grey[0].values[0], 500, 1e-9);
        EXPECT_EQ(run.s.engine_transfer_state.engine_marked_bar_blocks(21),
                  row.mark_block_20 && row.mode > 0 ? -1 : 0);
    }
}

// Regression: fill-load points were kept from earlier drawings, so a block without a fill load
// in this drawing got a stale (or, never stored, an origin) arrow head.
TEST(EngineLoads, ArrowHeadsComeOnlyFromThisDrawing)
{
    LoadRun run;
    run.draw(1);
    EXPECT_EQ(lines_in(run.surface, kRed).size(), 6u);
    run.s.engine_transfer_state.engine_load_counts(1) = 0;
    run.surface.calls.clear();
    run.draw(1);
    EXPECT_TRUE(lines_in(run.surface, kRed).empty());
}

// Live boxes: height L x (P / w) / largest intensity / 30, the load's width wide, filled in the
// foreground colour; a load without width or a model without intensity draws none.
TEST(EngineLoads, LiveLoadBoxes)
{
    struct Row {
        const char* name;
        double width;
        double largest;
        bool box;
    };
    const Row rows[] = {{"box", 300, 0.4, true},
                        {"no width", 0, 0.4, false},
                        {"no largest intensity", 300, 0, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LoadRun run;
        EngineTransferState& t = run.s.engine_transfer_state;
        const auto& block = run.engine.blocks[20];  // engine block 21, template block 20
        const auto g = engine::quadrilateral_centroid(block.xy[0], block.xy[1], block.xy[2],
                                                      block.xy[3], block.xy[4], block.xy[5],
                                                      block.xy[6], block.xy[7]);
        // The fake puts a load on the last block sent; the point is absolute, so it moves
        // onto engine block 21's centroid once shifted there.
        run.engine.TAVO_add_load(1, 0, 0, 90, 60, 2);
        run.engine.loads[1].back().block = 21;
        run.engine.loads[1].back().x = g.x;
        run.engine.loads[1].back().y = g.y;
        const std::int16_t m = ++t.engine_load_counts(1);
        t.engine_load_kinds(1, m) = 3;
        t.engine_live_load_widths(1, m) = row.width;
        t.engine_live_load_magnitudes(1, m) = 60;
        run.s.point_load_list.largest_live_load_pressure = row.largest;
        run.draw(1);
        const auto boxes = run.surface.of_kind(Kind::box);
        ASSERT_EQ(boxes.size(), row.box ? 1u : 0u);
        if (!row.box) continue;
        const double h = 5000 * (60.0 / 300) / 0.4 / 30;
        const double x = static_cast<float>(1000 * g.x);
        const double y = static_cast<float>(1000 * g.y + kDatum);
        EXPECT_NEAR(boxes[0].values[0], x - 150, 1e-9);
        EXPECT_NEAR(boxes[0].values[1], y + h, 1e-9);
        EXPECT_NEAR(boxes[0].values[2], x + 150, 1e-9);
        EXPECT_NEAR(boxes[0].values[3], y, 1e-9);
        EXPECT_TRUE(boxes[0].filled);
        EXPECT_FALSE(boxes[0].colour);
    }
}

}  // namespace
}  // namespace tavo
