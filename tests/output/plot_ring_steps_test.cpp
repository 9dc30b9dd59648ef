// The table road's drawing of the rings: the chain steps on a hand-computed four-block ring,
// and the drawing of solved fixtures on the recording surface: hinge markers, joint lines,
// the thrust zone, complete script records, the crushing depths of a finite-strength solve,
// the displaced-geometry records, and the divisions that are guarded instead of failing.
#include "output/plot_ring_steps.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "analysis/run_analysis_step.h"
#include "formulation/formulate_lp.h"
#include "solvers/run_control.h"
#include "solvers/table_road.h"
#include "support/fakes.h"
#include "support/recording_surface.h"
#include "tests/support/test_files.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;
using testing::RecordingSurface;
using testing::SurfaceCall;
using Kind = SurfaceCall::Kind;

// ---- The chain on a hand model ----

// A straight ring of four blocks 1000 mm long and 500 mm deep on the x axis, walked from the
// joint at x = 0 with the pen on the centreline: joints with radius 250 and no lie-back, normals
// along +x, chords of 1000 along +x. Contact point 1 is the top of a joint, point 2 its bottom.
std::vector<ChainPoints> walk_four_blocks(const std::array<JointMovement, 4>& moves,
                                          double friction, double crush = 0.0)
{
    const ChainJoint joint{250.0, 0.0, 0.0};
    PlotPoint pen{0.0, 250.0};
    PlotPoint previous;
    double rotation = 0.0;
    std::vector<ChainPoints> blocks;
    for (const JointMovement& move : moves) {
        ChainPoints p;
        cross_joint(pen, previous, rotation, joint, move);
        slide_joint(pen, rotation, joint, move, friction);
        start_face_points(p, pen, rotation, joint, crush, 2 * crush);
        advance_block(pen, previous, rotation, 1000.0, 0.0);
        end_face_points(p, pen, rotation, joint, crush, 2 * crush);
        blocks.push_back(p);
    }
    return blocks;
}

PlotPoint turned(const PlotPoint& p, const PlotPoint& about, double angle)
{
    const double dx = p.x - about.x;
    const double dy = p.y - about.y;
    return {about.x + dx * std::cos(angle) - dy * std::sin(angle),
            about.y + dx * std::sin(angle) + dy * std::cos(angle)};
}

void expect_point(const PlotPoint& actual, const PlotPoint& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-9) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-9) << what;
}

TEST(RingChain, FourBlocksFollowTurnsAndSlidesOfTheirJoints)
{
    // Undisplaced: every block's corners on the grid, the far face meeting the next near face.
    const auto still = walk_four_blocks({}, 0.6);
    for (int b = 0; b < 4; ++b) {
        SCOPED_TRACE(b);
        expect_point(still[b].contact1, {1000.0 * b, 500}, "contact1");
        expect_point(still[b].contact2, {1000.0 * b, 0}, "contact2");
        expect_point(still[b].next_contact1, {1000.0 * (b + 1), 500}, "next_contact1");
        expect_point(still[b].next_contact2, {1000.0 * (b + 1), 0}, "next_contact2");
    }

    // A half-turn a about the top of joint 2 turns blocks 2 to 4 by 2a about (1000, 500).
    const double a = 0.01;
    const auto hinged = walk_four_blocks({{{}, {a, 0, 0, 0}, {}, {}}}, 0.6);
    expect_point(hinged[0].next_contact2, {1000, 0}, "block 1 stays");
    expect_point(hinged[1].contact1, {1000, 500}, "the hinge stays");
    expect_point(hinged[1].contact2, turned({1000, 0}, {1000, 500}, 2 * a), "joint 2 bottom");
    expect_point(hinged[3].next_contact1, turned({4000, 500}, {1000, 500}, 2 * a), "far top");
    expect_point(hinged[3].next_contact2, turned({4000, 0}, {1000, 500}, 2 * a), "far bottom");

    // A half-turn b about the bottom of joint 3 turns blocks 3 and 4 by -2b about (2000, 0).
    const double b = 0.02;
    const auto under = walk_four_blocks({{{}, {}, {0, 0, b, 0}, {}}}, 0.6);
    expect_point(under[2].contact2, {2000, 0}, "the hinge stays");
    expect_point(under[2].contact1, turned({2000, 500}, {2000, 0}, -2 * b), "joint 3 top");
    expect_point(under[3].next_contact1, turned({4000, 500}, {2000, 0}, -2 * b), "far top");

    // Slides of 3 mm and 1 mm at joint 2: 2 mm along the joint (up), and the dilatancy
    // 0.6 x 4 mm along its normal; blocks 2 to 4 move without turning.
    const auto slid = walk_four_blocks({{{}, {0, 0.003, 0, 0.001}, {}, {}}}, 0.6);
    expect_point(slid[0].next_contact1, {1000, 500}, "block 1 stays");
    expect_point(slid[1].contact1, {1000 + 2.4, 502}, "joint 2 top");
    expect_point(slid[3].next_contact2, {4000 + 2.4, 2}, "far bottom");

    // Crushing offsets move the crushed points out along the joint: point 1 by its offset,
    // point 2 by its own.
    const auto crushed = walk_four_blocks({}, 0.6, 10.0);
    expect_point(crushed[1].contact1_crushed, {1000, 510}, "crushed top");
    expect_point(crushed[1].contact2_crushed, {1000, -20}, "crushed bottom");
    expect_point(crushed[1].next_contact1_crushed, {2000, 510}, "crushed far top");
    expect_point(crushed[1].next_contact2_crushed, {2000, -20}, "crushed far bottom");
}

// ---- Solved fixtures on the recording surface ----

class SilentWindow final : public MainWindowServices {
public:
    void VisProps2() override {}
    void set_status_text(const std::string&) override {}
    void clear_picture() override {}
    bool save_picture(const std::string&) override { return false; }
    void beep() override {}
    void end_program() override {}
};

class IdleRunWindow final : public RunControlWindow {
public:
    bool hourglass_shown() const override { return false; }
    void show_hourglass() override {}
    void show_idle_pointers() override {}
    bool xpress_dos_checked() const override { return false; }
    bool xpress_windows_checked() const override { return false; }
    bool pcx_checked() const override { return false; }
    void initialise_parameters() override {}
    void set_summary_enabled(bool) override {}
    void set_analyse_enabled(bool) override {}
    void set_solver_menu_enabled(bool) override {}
};

// The table road's ring steps, noting each joint's column and points after its steps.
class ProbeSteps final : public PlotRingSteps {
public:
    struct Joint {
        std::int16_t k, r, j;
        long column;
        ChainPoints points;
    };
    TableRoadRingSteps steps;
    std::vector<Joint> joints;

    void ring_start(PlotContext& c) override
    {
        // The first ring of a call: only the latest drawing's joints are kept.
        if (c.loop.k == 1 && c.loop.r == 1) joints.clear();
        steps.ring_start(c);
    }
    void joint(PlotContext& c) override
    {
        const long column = c.loop.joint_column;
        steps.joint(c);
        joints.push_back({c.loop.k, c.loop.r, c.loop.j, column, c.loop.points});
    }
    bool writes_displaced_geometry() const override { return true; }
};

// A fixture copied into a scratch folder, loaded and analysed with one pass of the run control
// on the internal simplex, the plotter drawing on a recording surface.
// Text replacements made in a fixture before it is solved.
using Edits = std::vector<std::pair<std::string, std::string>>;

struct SolvedProject {
    explicit SolvedProject(const std::string& fixture, double gross = 0.0, const Edits& edits = {})
    {
        std::string text = testing::file_text(fs::path(TAVO_FIXTURES_DIR) / fixture);
        for (const auto& [from, to] : edits) text = testing::replaced(text, from, to);
        std::ofstream(scratch.folder() + "project.tvx", std::ios::binary) << text;
        s.solver_code = kSolverInternalSimplex;
        s.run_folders.working_folder = scratch.folder();
        s.run_folders.working_stem = "project";
        s.model_file_location.model_file_folder = scratch.folder();
        s.model_file_location.model_file_stem = "project";
        hosts.messages = &messages;
        std::int16_t mode = kModeLoadModel;
        run_analysis_step(s, hosts, neighbours, mode);
        EXPECT_FALSE(s.model_invalid) << fixture;
        messages.shown.clear();  // the warnings of the load are not drawing's
        s.gross_displacement_state.gross_displacement_option = gross;
        RunControl control(s, hosts, neighbours, window, solvers.case_store());
        control.start_analysis();
        control.run_lp_solver();
        control.post_process_solution();
        EXPECT_EQ(s.simplex_tableau.simplex_status, SimplexTableau::kSimplexSolved) << fixture;
    }

    // A redraw of the result (mode 2) on a fresh surface and script.
    void redraw(const DisplayFlags& flags = {})
    {
        surface = RecordingSurface{};
        script.str("");
        s.display_flags = flags;
        std::int16_t mode = kModeRedrawResult;
        plot_bridge(s, hosts, PlotTargets{&surface, nullptr, nullptr, &script, &probe}, mode,
                    s.view_state.zoom_factor);
    }

    testing::ScratchFolder scratch;
    AnalysisSession s;
    testing::FakeMessageHost messages;
    HostServices hosts;
    RecordingSurface surface;
    std::ostringstream script;
    ProbeSteps probe;
    Plotter plotter{PlotTargets{&surface, nullptr, nullptr, &script, &probe}};
    DefaultModelSteps model;
    LpFormulation formulation;
    TableRoadSolvers solvers;
    SilentWindow main_window;
    IdleRunWindow window;
    AnalysisNeighbours neighbours{&model, &formulation, &solvers, &plotter, &main_window};
};

std::vector<std::string> script_lines(const std::string& text)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        out.push_back(text.substr(start, end - start));
    }
    EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
    return out;
}

bool is_number(const std::string& text)
{
    if (text.empty()) return false;
    std::size_t used = 0;
    try {
        static_cast<void>(std::stod(text, &used));
    } catch (const std::exception&) {
        return false;
    }
    return used == text.size();
}

bool is_point(const std::string& text, PlotPoint* out = nullptr)
{
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos) return false;
    const std::string x = text.substr(0, comma);
    const std::string y = text.substr(comma + 1);
    if (!is_number(x) || !is_number(y)) return false;
    if (out != nullptr) *out = {std::stod(x), std::stod(y)};
    return true;
}

// One command of the script with its answers.
struct ScriptRecord {
    std::string command;
    std::vector<std::string> lines;  // the answers, without the command word
};

// Splits the script into its commands, failing the test at the first one that is not a
// complete form: header, line type, polylines (widths, width point, zero start width), donut,
// and "ltscale" last.
std::vector<ScriptRecord> parse_script(const std::vector<std::string>& l)
{
    std::vector<ScriptRecord> records;
    std::size_t i = 0;
    auto fail = [&](const std::string& why) {
        ADD_FAILURE() << "script line " << i << ": " << why;
        i = l.size();
    };
    auto take = [&](ScriptRecord& r, auto&& valid, const char* what) {
        if (i >= l.size() || !valid(l[i])) {
            fail(std::string("expected ") + what);
            return false;
        }
        r.lines.push_back(l[i++]);
        return true;
    };
    auto empty = [](const std::string& t) { return t.empty(); };
    auto point = [](const std::string& t) { return is_point(t); };
    auto number = [](const std::string& t) { return is_number(t); };
    while (i < l.size()) {
        ScriptRecord r{l[i++], {}};
        if (r.command == "linetype") {
            if (i < l.size() && l[i] == "load") {
                take(
                    r, [](const std::string& t) { return t == "load"; }, "load") &&
                    take(
                        r, [](const std::string& t) { return t == "dot"; }, "dot") &&
                    take(r, empty, "empty") && take(r, empty, "empty");
            } else {
                take(
                    r, [](const std::string& t) { return t == "set"; }, "set") &&
                    take(
                        r, [](const std::string& t) { return t == "dot" || t == "continuous"; },
                        "a line type") &&
                    take(r, empty, "empty");
            }
        } else if (r.command == "pline") {
            if (!take(r, point, "first point")) break;
            if (i < l.size() && l[i].rfind("w ", 0) == 0) {
                take(
                    r, [](const std::string& t) { return is_number(t.substr(2)); }, "w width") &&
                    take(r, number, "end width") && take(r, point, "a further point");
                while (i < l.size() && is_point(l[i])) r.lines.push_back(l[i++]);
                take(r, empty, "empty");
            } else if (i < l.size() && l[i] == "width") {
                r.lines.push_back(l[i++]);
                if (i < l.size() && l[i] == "0") r.lines.push_back(l[i++]);
                take(r, point, "width point") && take(r, empty, "empty");
            } else {
                fail("a polyline without widths");
            }
        } else if (r.command == "donut") {
            take(
                r, [](const std::string& t) { return t == "0"; }, "inner 0") &&
                take(r, number, "outer diameter") && take(r, point, "centre") &&
                take(r, empty, "empty");
        } else if (r.command == "ltscale") {
            take(r, number, "scale") && take(r, empty, "empty") && take(r, empty, "empty");
            if (i != l.size()) fail("ltscale is not last");
        } else {
            fail("unknown command '" + r.command + "'");
        }
        records.push_back(r);
    }
    return records;
}

bool near(const PlotPoint& p, double x, double y, double tolerance = 1e-6)
{
    return std::fabs(p.x - x) <= tolerance && std::fabs(p.y - y) <= tolerance;
}

int active_sum(const AnalysisSession& s, long first)
{
    int sum = 0;
    for (long i = first; i <= first + 3; ++i) sum += s.lp_solution.active_columns(i);
    return sum;
}

// Where a hinge marker is due: the contact point whose turn column alone is active, and the
// circle's radius.
struct DueHinge {
    PlotPoint at;
    double radius;
};

std::vector<DueHinge> due_hinges(const SolvedProject& p)
{
    const AnalysisSession& s = p.s;
    const LpSolution& sol = s.lp_solution;
    const double l1 = s.bridge_data.span_lengths(1);
    std::vector<DueHinge> due;
    for (const ProbeSteps::Joint& joint : p.probe.joints) {
        for (int side = 0; side < 2; ++side) {
            const long turn = joint.column + 2 * side;
            if (sol.active_columns(turn) != 1 || active_sum(s, joint.column) != 1) continue;
            const double share = sol.solution_values(turn) / sol.largest_solution_value;
            if (share <= 0.01 && !(sol.solution_values(turn) > 0.00001)) continue;
            due.push_back({side == 0 ? joint.points.contact1 : joint.points.contact2,
                           share > 0.01 ? l1 / 100 : l1 / 200});
        }
    }
    return due;
}

TEST(TableRoadDrawing, HingesJointLinesAndScriptOfSolvedFixtures)
{
    struct Row {
        const char* fixture;
        std::size_t hinges;  // 0: not fixed here
    };
    for (const Row& row : {Row{"template.tvx", 4}, Row{"two_span.tvx", 0}}) {
        SCOPED_TRACE(row.fixture);
        SolvedProject p(row.fixture);
        p.redraw();
        ASSERT_TRUE(p.messages.shown.empty()) << p.messages.shown[0].text;
        ASSERT_FALSE(p.probe.joints.empty());
        const AnalysisSession& s = p.s;

        // Circles exactly at the contact points whose turn column alone is active.
        const std::vector<DueHinge> due = due_hinges(p);
        const std::vector<SurfaceCall> circles = p.surface.of_kind(Kind::circle);
        if (row.hinges != 0) {
            EXPECT_EQ(due.size(), row.hinges);
        }
        ASSERT_EQ(circles.size(), due.size());
        for (std::size_t h = 0; h < due.size(); ++h) {
            EXPECT_NEAR(circles[h].values[0], due[h].at.x, 1e-9);
            EXPECT_NEAR(circles[h].values[1], due[h].at.y, 1e-9);
            EXPECT_EQ(circles[h].values[2], due[h].radius);
            EXPECT_FALSE(circles[h].colour);
        }

        // Every record of the script complete; a donut on every hinge, nowhere else.
        const std::vector<ScriptRecord> records = parse_script(script_lines(p.script.str()));
        std::vector<PlotPoint> donuts;
        for (const ScriptRecord& r : records) {
            if (r.command != "donut") continue;
            PlotPoint centre;
            ASSERT_TRUE(is_point(r.lines[2], &centre));
            donuts.push_back(centre);
        }
        ASSERT_EQ(donuts.size(), due.size());
        for (std::size_t h = 0; h < due.size(); ++h) {
            EXPECT_TRUE(near(donuts[h], due[h].at.x, due[h].at.y, 1e-6));
        }

        // A joint of the mechanism gets the line between its contact points; the others none.
        const std::vector<SurfaceCall> lines = p.surface.of_kind(Kind::line);
        auto has_line = [&](const PlotPoint& a, const PlotPoint& b) {
            for (const SurfaceCall& c : lines) {
                if (!c.colour && near({c.values[0], c.values[1]}, a.x, a.y) &&
                    near({c.values[2], c.values[3]}, b.x, b.y)) {
                    return true;
                }
            }
            return false;
        };
        int mechanism_joints = 0;
        for (const ProbeSteps::Joint& joint : p.probe.joints) {
            const double last = s.block_model.span_joint_offset(joint.k) +
                                s.block_model.ring_block_count(joint.k, joint.r);
            if (joint.j > last || joint.j == s.block_model.span_joint_offset(joint.k)) continue;
            const bool active = active_sum(s, joint.column) > 0;
            mechanism_joints += active ? 1 : 0;
            // A line in the joint also comes from the outline when the crushed points are the
            // plain ones; the test holds for the open contact line of the joint.
            if (active) {
                EXPECT_TRUE(has_line(joint.points.contact1, joint.points.contact2)) << joint.j;
            }
        }
        EXPECT_GE(mechanism_joints, static_cast<int>(due.size()) / 2);

        // Nothing at the origin by mistake.
        for (const SurfaceCall& c : lines) {
            EXPECT_FALSE(c.values[0] == 0 && c.values[1] == 0 && c.values[2] == 0 &&
                         c.values[3] == 0);
        }
    }
}

// The joint under a support's top block (its top at the springing level, or its base on the
// ground when the support is one block) crushes as every other joint does.
TEST(TableRoadDrawing, SupportJointsUnderTheTopBlockGetTheirCrushingDepths)
{
    const Edits one_block = {{"3000,1500,2000,10\r\n", "3000,1500,2000,1\r\n"},
                             {"3500,1000,1500,12\r\n", "3500,1000,1500,1\r\n"},
                             {"2500,1500,2000,8\r\n", "2500,1500,2000,1\r\n"}};
    for (const Edits& edits : {Edits{}, one_block}) {
        SolvedProject p("two_span.tvx", 0.0, edits);
        const AnalysisSession& s = p.s;
        const CrushingIterationSettings& crushing = s.crushing_iteration_settings;
        ASSERT_EQ(crushing.finite_strength_on, 1.0);
        const double zone_divisor = (crushing.iteration_method + 1) * s.bridge_data.bridge_width *
                                    crushing.crushing_strength;
        SCOPED_TRACE(s.block_model.span_joint_offset(1));
        for (long k = 1; k <= s.bridge_data.span_count + 1; ++k) {
            SCOPED_TRACE(k);
            const long top = s.block_model.span_joint_offset(k);
            ASSERT_GE(top, 1);
            const double n = s.thrust_results.thrust_normal_forces(k, 1, top);
            EXPECT_GT(n, 0.0);
            EXPECT_NEAR(s.crushing_depths.crushing_depth(k, 1, top),
                        crushing.convergence_beta * n * 1000 / zone_divisor, 1e-9);
        }
    }
}

TEST(TableRoadDrawing, ThrustZoneWidthsAndCrushingDepthsOfAFiniteStrengthSolve)
{
    SolvedProject p("two_span.tvx");
    const AnalysisSession& s = p.s;
    const CrushingIterationSettings& crushing = s.crushing_iteration_settings;
    ASSERT_EQ(crushing.finite_strength_on, 1.0);
    const double mu = crushing.iteration_method;
    const double b = s.bridge_data.bridge_width;
    const double sigma = crushing.crushing_strength;
    const ThrustResults& thrust = s.thrust_results;

    // The first result plot after the solve set every depth from the joint's normal force,
    // relaxed from 0, and lowered the crushing factor to 1 at most.
    const ThrustResults first = thrust;
    int depths_set = 0;
    for (const ProbeSteps::Joint& j : p.probe.joints) {
        if (j.j == s.block_model.span_joint_offset(j.k)) continue;
        const double raw =
            thrust.thrust_normal_forces(j.k, j.r, j.j) * 1000 / ((mu + 1) * b * sigma);
        EXPECT_NEAR(s.crushing_depths.crushing_depth(j.k, j.r, j.j),
                    crushing.convergence_beta * raw, 1e-9);
        EXPECT_EQ(s.crushing_depths.crushing_depth_previous(j.k, j.r, j.j),
                  s.crushing_depths.crushing_depth(j.k, j.r, j.j));
        depths_set += raw > 0 ? 1 : 0;
    }
    EXPECT_GT(depths_set, 0);
    EXPECT_LE(crushing.crushing_factor, 1.0);

    // A redraw shows the zone: its two light-blue lines lie N 1000 / (b sigma) apart along the
    // joint, and the script's tapered polyline is floor(z) wide with z = N 1000 / ((mu + 1) b
    // sigma); the depths stay as they were.
    const CrushingDepths depths = s.crushing_depths;
    DisplayFlags flags;
    flags.show_thrust_line = 1.0;
    p.redraw(flags);
    ASSERT_TRUE(p.messages.shown.empty());
    std::vector<SurfaceCall> blue;
    for (const SurfaceCall& c : p.surface.of_kind(Kind::line)) {
        if (c.colour && *c.colour == 9) blue.push_back(c);
    }
    const std::vector<ScriptRecord> records = parse_script(script_lines(p.script.str()));
    std::size_t zone = 0;
    for (const ProbeSteps::Joint& j : p.probe.joints) {
        const BlockModel& m = s.block_model;
        const double last = m.span_joint_offset(j.k) + m.ring_block_count(j.k, j.r);
        if (j.j == m.span_joint_offset(j.k) || j.j > last ||
            (j.j >= last + 1 && j.k >= s.bridge_data.span_count + 1) ||
            m.glued_joint_flags(j.k, j.r, j.j) != 0 ||
            m.glued_joint_flags(j.k, j.r, j.j + 1) != 0) {
            continue;
        }
        SCOPED_TRACE(std::to_string(j.k) + " " + std::to_string(j.r) + " " + std::to_string(j.j));
        ASSERT_LT(zone + 1, blue.size());
        const SurfaceCall& z1 = blue[zone++];
        const SurfaceCall& z2 = blue[zone++];
        const double n = thrust.thrust_normal_forces(j.k, j.r, j.j);
        EXPECT_EQ(n, first.thrust_normal_forces(j.k, j.r, j.j));
        const double apart = std::hypot(z1.values[0] - z2.values[0], z1.values[1] - z2.values[1]);
        EXPECT_NEAR(apart, std::fabs(n) * 1000 / (b * sigma), 1e-6 * (1 + apart));
        const double z = n * 1000 / ((mu + 1) * b * sigma);
        bool written = false;
        for (const ScriptRecord& r : records) {
            PlotPoint start;
            if (r.command != "pline" || !is_point(r.lines[0], &start) ||
                !near(start, z1.values[0], z1.values[1], 1e-6) || r.lines[1].rfind("w ", 0) != 0) {
                continue;
            }
            const double w = std::floor(z);
            written = std::stod(r.lines[1].substr(2)) == w ||
                      s.crushing_depths.crushing_depth(j.k, j.r, j.j) <= 0;
        }
        EXPECT_TRUE(written);
    }
    EXPECT_EQ(zone, blue.size());
    for (const ProbeSteps::Joint& j : p.probe.joints) {
        EXPECT_EQ(s.crushing_depths.crushing_depth(j.k, j.r, j.j),
                  depths.crushing_depth(j.k, j.r, j.j));
    }
}

TEST(TableRoadDrawing, GrossDisplacementWritesOneFiveNumberRecordPerJoint)
{
    SolvedProject p("template.tvx", 1.0);
    const AnalysisSession& s = p.s;
    EXPECT_EQ(s.gross_displacement_state.displaced_geometry_written, 1.0);
    const std::string text = testing::file_text(p.scratch.path() / "project.tv0");
    const std::vector<std::string> lines = script_lines(text);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], " 0  0 ");
    std::size_t expected = 0;
    for (std::int16_t r = 1; r <= s.block_model.span_ring_count(1); ++r) {
        expected += s.block_model.span_joint_offset(1) + s.block_model.ring_block_count(1, r) + 1;
    }
    ASSERT_EQ(lines.size(), expected + 1);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::istringstream fields(lines[i]);
        int count = 0;
        for (double v; fields >> v;) ++count;
        EXPECT_EQ(count, 5) << lines[i];
    }
    // The message reports the quarter point's displacement of this solution.
    ASSERT_FALSE(p.messages.shown.empty());
    EXPECT_NE(s.gross_displacement_state.gross_vertical_displacement, 0.0);
    EXPECT_EQ(p.messages.shown.back().text,
              gross_displacement_message(s.gross_displacement_state.gross_vertical_displacement,
                                         s.gross_displacement_state.gross_radial_displacement,
                                         s.gross_displacement_state.gross_closure_error));
}

TEST(TableRoadDrawing, DivisionsThatCannotBeMadeAreSkippedOrEndTheDrawing)
{
    SolvedProject p("template.tvx");
    // No live-load pressure to scale the boxes by: no box, the script's arrows all the same.
    p.s.point_load_list.largest_live_load_pressure = 0.0;
    DisplayFlags live;
    live.show_live_load_pressures = 1.0;
    p.redraw(live);
    EXPECT_TRUE(p.messages.shown.empty());
    std::size_t filled_boxes = 0;
    for (const SurfaceCall& c : p.surface.of_kind(Kind::box)) filled_boxes += c.filled ? 1 : 0;
    EXPECT_EQ(filled_boxes, 0u);
    EXPECT_NE(p.script.str().find("width\r\n0\r\n"), std::string::npos);

    // A joint without depth keeps the force it had; nothing that is not a number is stored.
    const ProbeSteps::Joint joint = p.probe.joints[3];
    p.s.thrust_results.thrust_normal_forces(joint.k, joint.r, joint.j) = 12.5;
    p.s.joint_geometry.joint_radius(joint.k, joint.r, joint.j) = 0.0;
    p.redraw();
    EXPECT_EQ(p.s.thrust_results.thrust_normal_forces(joint.k, joint.r, joint.j), 12.5);

    // A finite strength over no width ends the drawing through the plotter's error path.
    SolvedProject finite("two_span.tvx");
    finite.s.bridge_data.bridge_width = 0.0;
    finite.redraw();
    ASSERT_EQ(finite.messages.shown.size(), 1u);
    EXPECT_EQ(finite.messages.shown[0].text, kPlotErrorText);
    for (const ProbeSteps::Joint& j : finite.probe.joints) {
        EXPECT_TRUE(std::isfinite(finite.s.crushing_depths.crushing_depth(j.k, j.r, j.j)));
        EXPECT_TRUE(std::isfinite(finite.s.thrust_results.thrust_normal_forces(j.k, j.r, j.j)));
    }
}

TEST(TableRoadDrawing, FailedIterationResetsTheDepthsOncePerSolve)
{
    SolvedProject p("two_span.tvx");
    AnalysisSession& s = p.s;
    const ProbeSteps::Joint joint = p.probe.joints[5];
    const double rho = s.joint_geometry.joint_radius(joint.k, joint.r, joint.j);
    const double mu = s.crushing_iteration_settings.iteration_method;
    s.crushing_depths.crushing_depth(joint.k, joint.r, joint.j) = 40.0;
    // A failed solve: no load factor, one more programme than was plotted.
    s.analysis_result.load_factor = kNoSolutionLoadFactor;
    s.crushing_iteration_settings.analysis_count =
        to_int16(s.crushing_iteration_settings.analysis_count + 1.0);
    for (int redraw = 0; redraw < 2; ++redraw) {
        SCOPED_TRACE(redraw);
        p.surface = RecordingSurface{};
        std::int16_t mode = kModeRedrawInput;
        plot_bridge(s, p.hosts, PlotTargets{&p.surface, nullptr, nullptr, &p.script, &p.probe},
                    mode, s.view_state.zoom_factor);
        const double once = (40.0 + rho) / ((mu + 1) * 1.0001);
        EXPECT_DOUBLE_EQ(s.crushing_depths.crushing_depth(joint.k, joint.r, joint.j), once);
        EXPECT_DOUBLE_EQ(s.crushing_depths.crushing_depth_previous(joint.k, joint.r, joint.j),
                         once);
    }
}

}  // namespace
}  // namespace tavo
