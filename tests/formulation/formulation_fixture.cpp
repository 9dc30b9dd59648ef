// Shared set-up of the formulation tests.
#include "formulation_fixture.h"

#include <ClpSimplex.hpp>
#include <cmath>
#include <fstream>
#include <iterator>

#include "analysis/size_linear_programme.h"
#include "formulation/formulate_lp.h"
#include "platform/vb_math.h"
#include "support/built_project.h"
#include "support/fake_neighbours.h"

namespace tavo::testing {

namespace fs = std::filesystem;

// Each folder's name is built from the temp directory, the process id, the current suite and test
// names and a per-process count. For example, the second folder made in process 4711 by test
// RingCompatibilityRows.X is tavo_lp_4711_RingCompatibilityRows_X_2.
ScratchFolder::ScratchFolder()
{
    // Several folders of one test each get a number of their own.
    static int made = 0;
    // Construct only while a test is running, because the folder name is read from the current
    // test's info.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = fs::temp_directory_path() /
            ("tavo_lp_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" +
             info->name() + "_" + std::to_string(++made));
    // Any leftover folder with the same name is wiped first, so files from an earlier run never
    // reach this test.
    fs::remove_all(path_);
    fs::create_directories(path_);
}

ScratchFolder::~ScratchFolder()
{
    // Removes the folder with everything the test wrote into it.
    fs::remove_all(path_);
}

namespace {

// Bounds of the hand-made arch's geometry and load tables.
const Bounds kSpans{0, 2};
const Bounds kRings{0, 2};
const Bounds kJoints{0, 10};

// One joint's values, in the column order of the table below.
struct JointRow {
    double rho1, a1, phi, rho2, a2;
};

}  // namespace

// Fills the session by hand rather than reading a project, setting only span 1, ring 1 and load
// case 1.
std::unique_ptr<AnalysisSession> four_block_arch(std::int16_t solver_code,
                                                 const std::string& folder)
{
    auto s = std::make_unique<AnalysisSession>();
    s->solver_code = solver_code;
    s->model_file_location.model_file_folder = folder;
    s->model_file_location.scratch_folder = folder;
    s->model_file_location.model_file_stem = "arch";

    BridgeData& bridge = s->bridge_data;
    bridge.span_count = 1;
    bridge.bridge_width = 1000.0;
    bridge.span_spandrel_count.redim({{0, 8}});

    BlockModel& model = s->block_model;
    model.span_ring_count.redim({{0, 8}});
    model.span_ring_count(1) = 1;
    model.ring_block_count.redim({{0, 8}, {0, 7}});
    model.ring_block_count(1, 1) = kArchBlocks;
    model.span_joint_offset.redim({{0, 2}});
    model.boundary_joint_flags.redim({{0, 8}, {0, 161}});
    // The single boundary flag, on joint 4 of span 1.
    model.boundary_joint_flags(1, 4) = 1;
    model.glued_joint_flags.redim({{0, 8}, {0, 7}, {0, 161}});
    model.ring_bond_flags.redim({{0, 2}, {0, 7}, {0, 160}});

    // rho1, alpha1, phi of joint J; rho2, alpha2 the chord from joint J to joint J + 1.
    const JointRow joints[] = {
        {0, 0, 0, 0, 0},
        {150, 0, kPi / 2, 300, kPi / 3},
        {150, kPi / 6, kPi / 4, 250, kPi / 6},
        {150, 0, 0, 250, -kPi / 6},
        {150, 0, -kPi / 4, 300, -kPi / 3},
        {150, 0, -kPi / 2, 0, 0},
    };
    JointGeometry& g = s->joint_geometry;
    for (Table3<double>* t :
         {&g.joint_radius, &g.joint_position_angle, &g.joint_angle, &g.joint_second_radius,
          &g.joint_second_angle, &g.joint_third_radius, &g.joint_third_angle,
          &g.joint_fourth_radius, &g.joint_fourth_angle}) {
        // All nine geometry tables get the same bounds; the first five are filled per joint, the
        // other four per block below.
        t->redim({kSpans, kRings, kJoints});
    }
    // Four blocks have five joints, and entry 0 of joints pads the table so that joints[j] is
    // joint j. Joint 5 has zero chord values because no joint follows it.
    for (long j = 1; j <= 5; ++j) {
        const JointRow& r = joints[j];
        g.joint_radius(1, 1, j) = r.rho1;
        g.joint_position_angle(1, 1, j) = r.a1;
        g.joint_angle(1, 1, j) = r.phi;
        g.joint_second_radius(1, 1, j) = r.rho2;
        g.joint_second_angle(1, 1, j) = r.a2;
    }
    // Entry 0 is padding, so block j reads load_point_angle[j]; block 1's load point lies at pi/2
    // + 0.2.
    const double load_point_angle[] = {0, kPi / 2 + 0.2, kPi / 2 + 0.1, kPi / 2, kPi / 2 - 0.1};
    BlockLoadTables& loads = s->block_load_tables;
    for (Table3<double>* t :
         {&loads.block_weights, &loads.vertical_fill_loads, &loads.horizontal_fill_forces}) {
        t->redim({kSpans, kRings, kJoints});
    }
    // For blocks j = 1..4 the weights are 11, 12, 13 and 14 and the horizontal fill forces are
    // 1.5, 1.0, 0.5 and 0.
    for (long j = 1; j <= kArchBlocks; ++j) {
        g.joint_third_radius(1, 1, j) = 100.0;
        g.joint_third_angle(1, 1, j) = kPi / 3;
        g.joint_fourth_radius(1, 1, j) = 200.0;
        g.joint_fourth_angle(1, 1, j) = load_point_angle[j];
        loads.block_weights(1, 1, j) = 10.0 + j;
        loads.vertical_fill_loads(1, 1, j) = 5.0;
        loads.horizontal_fill_forces(1, 1, j) = 2.0 - 0.5 * j;
    }
    // The crushing tables are only given bounds here; nothing is written into them.
    s->crushing_depths.crushing_depth.redim({kSpans, kRings, kJoints});
    s->crushing_depths.crushing_depth_previous.redim({kSpans, kRings, kJoints});
    s->crushing_depths.crushing_chord_low.redim({kSpans, kRings, kJoints});
    s->material_properties.radial_friction = kArchFriction;

    // Counts the sizing step reads; this arch has one ring and one boundary row.
    LpDimensions& dims = s->lp_dimensions;
    dims.total_blocks = kArchBlocks;
    dims.total_rings = 1.0;
    dims.boundary_row_count = 1.0;

    s->analysis_load_cases.load_case_count = 1;
    PointLoadList& p = s->point_load_list;
    // Bounds for up to three load cases of four loads each; only case 1's first load is set.
    p.point_load_count.redim({{0, 3}});
    for (Table2<double>* t : {&p.point_load_span, &p.point_load_joint, &p.point_load_magnitude,
                              &p.point_load_offset_length, &p.point_load_offset_angle}) {
        t->redim({{0, 3}, {0, 4}});
    }
    p.point_load_count(1) = 1;
    p.point_load_span(1, 1) = 1;
    p.point_load_joint(1, 1) = 2;
    p.point_load_magnitude(1, 1) = 10.0;
    p.point_load_offset_length(1, 1) = 30.0;
    p.point_load_offset_angle(1, 1) = kPi / 3;
    return s;
}

// Sizing must come first, since the formulation is laid out from the sized row and column counts.
// The fakes supply the main window that the sizing call takes.
void size_and_formulate(AnalysisSession& s, FakeStatusHost* status)
{
    FakeNeighbours fakes;
    size_linear_programme(s, fakes.main_window);
    HostServices hosts;
    hosts.status = status;
    formulate_lp(s, hosts);
}

std::unique_ptr<AnalysisSession> formulate_fixture(
    const ScratchFolder& scratch, const std::string& fixture, std::int16_t solver_code,
    const std::vector<std::pair<std::string, std::string>>& replace)
{
    // The fixture is read in binary so its text reaches the replacements unchanged.
    std::ifstream in(fs::path(TAVO_FIXTURES_DIR) / fixture, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Each pair replaces only the first occurrence of its pattern. A pattern that is not found
    // records a test failure, but the remaining pairs are still applied.
    for (const auto& [from, to] : replace) {
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
    }
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the project is read under the same stem.
    std::ofstream(scratch.path() / "project.tvx", std::ios::binary) << text;

    auto s = std::make_unique<AnalysisSession>();
    s->solver_code = solver_code;
    read_and_build_project(*s, scratch.folder(), "project");
    size_and_formulate(*s);
    return s;
}

// Both ends are inclusive and use the table's own indices; a first greater than last gives an
// empty vector.
std::vector<double> table_row(const Table2<double>& t, long row, long first, long last)
{
    std::vector<double> out;
    for (long i = first; i <= last; ++i) out.push_back(t(row, i));
    return out;
}

// The tolerance grows with the expected value: for 250 it is 2.51e-4, and for 0 it is 1e-6.
void expect_row_near(const std::vector<double>& actual, const std::vector<double>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i], expected[i], 1e-6 * (1.0 + std::abs(expected[i])))
            << "column " << i + 1;
    }
}

// In external_tableau, rows 1..n are constraints and row n + 1 is the objective; columns 1..m are
// variables and column m + k holds load case k's right-hand sides.
ClpOutcome solve_external_with_clp(const AnalysisSession& s, long load_case)
{
    const long m = s.lp_dimensions.column_count;
    const long n = static_cast<long>(s.lp_dimensions.row_count);
    const long inequalities = static_cast<long>(s.lp_dimensions.inequality_row_total);
    // Three closure rows per ring follow the inequalities, then one row per load case. With 118
    // inequalities, 3 rings and 1 case, the closure rows are 119..127 and the load-case row is
    // 128.
    const long closure_last = inequalities + 3 * static_cast<long>(s.lp_dimensions.total_rings);
    const long cases_last = closure_last + s.analysis_load_cases.load_case_count;
    const Table2<double>& t = s.lp_row_buffers.external_tableau;

    // Builds column-major sparse storage: start[j] is where column j + 1's entries begin, zero
    // entries are skipped and row indices become 0-based.
    std::vector<CoinBigIndex> start{0};
    std::vector<int> index;
    std::vector<double> value;
    for (long j = 1; j <= m; ++j) {
        for (long i = 1; i <= n; ++i) {
            if (t(i, j) == 0.0) continue;
            index.push_back(static_cast<int>(i - 1));
            value.push_back(t(i, j));
        }
        start.push_back(static_cast<CoinBigIndex>(index.size()));
    }
    const double inf = COIN_DBL_MAX;
    std::vector<double> column_lower(static_cast<std::size_t>(m), 0.0);
    std::vector<double> column_upper(static_cast<std::size_t>(m), inf);
    std::vector<double> cost(static_cast<std::size_t>(m));
    std::vector<double> row_lower(static_cast<std::size_t>(n));
    std::vector<double> row_upper(static_cast<std::size_t>(n));
    for (long j = 1; j <= m; ++j) cost[static_cast<std::size_t>(j - 1)] = t(n + 1, j);
    for (long i = 1; i <= n; ++i) {
        const double rhs = t(i, m + load_case);
        const auto k = static_cast<std::size_t>(i - 1);
        // An inequality row gets the range -inf..rhs and a load-case row rhs..inf; every other row
        // is held to rhs exactly.
        row_lower[k] = i <= inequalities ? -inf : rhs;
        row_upper[k] = (i > closure_last && i <= cases_last) ? inf : rhs;
    }
    ClpSimplex model;
    model.setLogLevel(0);
    model.loadProblem(static_cast<int>(m), static_cast<int>(n), start.data(), index.data(),
                      value.data(), column_lower.data(), column_upper.data(), cost.data(),
                      row_lower.data(), row_upper.data());
    // Runs the primal simplex; a status of 0 means the optimum was found.
    model.primal();
    return {model.status(), model.objectiveValue()};
}

}  // namespace tavo::testing
