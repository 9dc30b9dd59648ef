// The programme of the template bridge as the central procedure would formulate it: its sizes
// and row order, what its rows mean physically on the built geometry (rigid-body closure,
// live-load and dead-load work), an independent solve with CLP, the size header and result
// marker, and the joint limit of the column map.
#include "formulation/formulate_lp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "analysis/block_model_builder.h"
#include "analysis/project_reader.h"
#include "analysis/reset.h"
#include "formulation_fixture.h"
#include "solvers/row_store.h"

namespace tavo {
namespace {

using testing::formulate_fixture;
using testing::ScratchFolder;
using testing::table_row;

// The template: one span of 40 blocks, no support blocks, fill elements on; one load case of
// one 100 kN axle at 1250 mm.
const char* const kTemplate = "formulation/template_axle_100.tvx";
const std::vector<std::pair<std::string, std::string>> kDoubleAxle = {{"0,300,100", "0,300,200"}};

struct Sizes {
    long m, n, le, closure_first;
};

Sizes sizes_of(const AnalysisSession& s)
{
    const LpDimensions& d = s.lp_dimensions;
    const long le = d.le_row_count;
    return {d.column_count, static_cast<long>(d.row_count), le,
            le + static_cast<long>(d.boundary_row_count) + 1};
}

TEST(FormulateLp, TemplateProgrammeHasTheSizedRowsInTheirOrder)
{
    ScratchFolder scratch;
    auto s = formulate_fixture(scratch, kTemplate, kSolverPcx);
    const LpDimensions& d = s->lp_dimensions;
    const long f = d.fill_element_count;
    // Four columns per joint of the 41, one per fill element; one fill row each, three closure
    // rows, one load-case row.
    ASSERT_GT(f, 0);
    EXPECT_EQ(d.column_count, 4 * 41 + f);
    EXPECT_EQ(d.le_row_count, f);
    EXPECT_EQ(d.row_count, f + 3 + 1);
    EXPECT_EQ(d.inequality_row_total, f);

    const auto [m, n, le, closure] = sizes_of(*s);
    const Table2<double>& t = s->lp_row_buffers.external_tableau;
    ASSERT_EQ(t.ubound(0), n + 1);
    ASSERT_EQ(t.ubound(1), m + 1);
    for (long i = 1; i <= n + 1; ++i) EXPECT_EQ(s->lp_row_buffers.lp_row_stored(i), 1.0) << i;
    // Fill-element rows first: element e has -1 in its column m - f + e.
    for (long e = 1; e <= f; ++e) EXPECT_EQ(t(e, m - f + e), -1.0) << e;
    // Then X, Y and the rotation row M (+-1000 on hinge columns), the load-case row normalised
    // to 1000, and the objective, which holds the fill elements' forces.
    EXPECT_EQ(t(closure + 2, 1), 1000.0);
    EXPECT_EQ(t(closure + 2, 3), -1000.0);
    EXPECT_EQ(t(closure + 2, 2), 0.0);
    EXPECT_EQ(t(n, m + 1), 1000.0);
    EXPECT_GT(t(n + 1, m), 0.0);
    for (long i = 1; i < n; ++i) EXPECT_EQ(t(i, m + 1), 0.0) << i;
}

TEST(FormulateLp, StagesReportInOrder)
{
    ScratchFolder scratch;
    auto s = testing::four_block_arch(kSolverPcx, scratch.folder());
    testing::FakeStatusHost status;
    testing::size_and_formulate(*s, &status);
    EXPECT_EQ(status.texts,
              (std::vector<std::string>{kClosureRowsStatus, kFillElementRowsStatus,
                                        kCompatibilityRowsStatus, kWorkEquationStatus}));
    EXPECT_EQ(s->status_text, kWorkEquationStatus);
}

// Contact points of joint J of a one-span ring without support blocks, from the block corners:
// a joint's first contact point is its extrados end, its second its intrados end.
struct ContactPoints {
    double ex, ey, ix, iy;
};

ContactPoints contact_points(const AnalysisSession& s, long joint, long blocks)
{
    const BlockModel& b = s.block_model;
    const long block = joint <= blocks ? joint : blocks;
    const int extrados = joint <= blocks ? 2 : 3;
    const int intrados = joint <= blocks ? 1 : 4;
    return {b.block_corner_x(1, 1, block, extrados), b.block_corner_y(1, 1, block, extrados),
            b.block_corner_x(1, 1, block, intrados), b.block_corner_y(1, 1, block, intrados)};
}

// The built template read and built with a single load, ready to be sized; the load-case row
// then moves with block 10 alone.
std::unique_ptr<AnalysisSession> template_with_one_point_load(const ScratchFolder& scratch)
{
    std::filesystem::copy_file(std::filesystem::path(TAVO_FIXTURES_DIR) / kTemplate,
                               scratch.path() / "project.tvx");
    auto s = std::make_unique<AnalysisSession>();
    s->solver_code = kSolverPcx;
    s->model_file_location.model_file_folder = scratch.folder();
    s->model_file_location.model_file_stem = "project";
    reset_analysis_state(*s);
    read_project_for_analysis(*s);
    build_block_model(*s, HostServices{});
    PointLoadList& p = s->point_load_list;
    p.point_load_count(1) = 1;
    p.point_load_span(1, 1) = 1;
    p.point_load_joint(1, 1) = 10;
    p.point_load_magnitude(1, 1) = 50.0;
    p.point_load_offset_length(1, 1) = 0.0;
    return s;
}

TEST(FormulateLp, ClosureRowsAreRigidBodyClosureOfTheBuiltRing)
{
    // A rotation w about contact point P moves the ring's end by w (-(E - P)y, (E - P)x); with
    // the rotations summing to zero (row M) the closure rows X and Y say sum w P = 0. So a hinge
    // column's X entry is 2 s (x0 - Px) and its Y entry 2 s (Py - y0) for one point (x0, y0) of
    // the whole ring, and a sliding column moves the end by 1000 (s t + mu n), t the unit
    // vector along the joint from intrados to extrados and n its normal into the next block.
    ScratchFolder scratch;
    auto s = template_with_one_point_load(scratch);
    testing::size_and_formulate(*s);
    const auto [m, n, le, closure] = sizes_of(*s);
    const Table2<double>& t = s->lp_row_buffers.external_tableau;
    const double mu = s->material_properties.radial_friction;

    const ContactPoints first = contact_points(*s, 1, 40);
    const double x0 = t(closure, 1) / 2.0 + first.ex;
    const double y0 = first.ey - t(closure + 1, 1) / 2.0;
    for (long joint = 1; joint <= 41; ++joint) {
        SCOPED_TRACE(joint);
        const ContactPoints p = contact_points(*s, joint, 40);
        const long c = 4 * joint - 3;
        // Lengths in mm; the corners and the polar geometry agree to rounding.
        EXPECT_NEAR(t(closure, c), 2.0 * (x0 - p.ex), 1e-6);
        EXPECT_NEAR(t(closure + 1, c), 2.0 * (p.ey - y0), 1e-6);
        EXPECT_NEAR(t(closure, c + 2), -2.0 * (x0 - p.ix), 1e-6);
        EXPECT_NEAR(t(closure + 1, c + 2), -2.0 * (p.iy - y0), 1e-6);

        const double length = std::hypot(p.ex - p.ix, p.ey - p.iy);
        const double tx = (p.ex - p.ix) / length, ty = (p.ey - p.iy) / length;
        for (double sign : {1.0, -1.0}) {
            const long slide = sign == 1.0 ? c + 1 : c + 3;
            EXPECT_NEAR(t(closure, slide), 1000.0 * (sign * ty + mu * -tx), 1e-9);
            EXPECT_NEAR(t(closure + 1, slide), 1000.0 * (sign * tx + mu * ty), 1e-9);
        }
    }
}

TEST(FormulateLp, LoadCaseRowIsTheLiveLoadsWork)
{
    // A downward load P at x_L does work -P dy = -P w (x_L - x_P) for a rotation w about P:
    // every hinge column of the joints up to the loaded block carries -2 s P (x_L - x_P) for
    // one x_L, which lies on the block's upper face; later joints do not move the load.
    ScratchFolder scratch;
    auto s = template_with_one_point_load(scratch);
    testing::size_and_formulate(*s);
    const auto [m, n, le, closure] = sizes_of(*s);
    const Table2<double>& t = s->lp_row_buffers.external_tableau;
    const long row = closure + 3;
    const double load = 50.0;

    const double x_load = t(row, 1) / (-2.0 * load) + contact_points(*s, 1, 40).ex;
    for (long joint = 1; joint <= 10; ++joint) {
        SCOPED_TRACE(joint);
        const ContactPoints p = contact_points(*s, joint, 40);
        EXPECT_NEAR(t(row, 4 * joint - 3), -2.0 * load * (x_load - p.ex), 1e-6);
        EXPECT_NEAR(t(row, 4 * joint - 1), 2.0 * load * (x_load - p.ix), 1e-6);
    }
    const double face_left = contact_points(*s, 10, 40).ex;
    const double face_right = contact_points(*s, 11, 40).ex;
    EXPECT_GT(x_load, face_left);
    EXPECT_LT(x_load, face_right);
    EXPECT_EQ(table_row(t, row, 4 * 11 - 3, m), std::vector<double>(m - 40, 0.0));
}

// Centroid of the quadrilateral block j from its corners (mm).
double centroid_x(const AnalysisSession& s, long block)
{
    const BlockModel& b = s.block_model;
    double area = 0.0, cx = 0.0;
    for (int k = 1; k <= 4; ++k) {
        const int next = k % 4 + 1;
        const double x1 = b.block_corner_x(1, 1, block, k), y1 = b.block_corner_y(1, 1, block, k);
        const double x2 = b.block_corner_x(1, 1, block, next),
                     y2 = b.block_corner_y(1, 1, block, next);
        const double cross = x1 * y2 - x2 * y1;
        area += cross;
        cx += (x1 + x2) * cross;
    }
    return cx / (3.0 * area);
}

TEST(FormulateLp, WorkEquationIsTheLiftOfTheBlocksWeights)
{
    // Without fill loads the objective's hinge entry of joint J is the work of lifting every
    // later block's weight: sum over blocks j >= J of 2 s W_j (x_Gj - x_P) / 1000, x_Gj the
    // block's centroid.
    ScratchFolder scratch;
    auto s = template_with_one_point_load(scratch);
    BlockLoadTables& loads = s->block_load_tables;
    loads.vertical_fill_loads.clear();
    loads.horizontal_fill_forces.clear();
    loads.fill_element_table.clear();
    s->lp_dimensions.fill_element_count = 0;
    testing::size_and_formulate(*s);
    const auto [m, n, le, closure] = sizes_of(*s);
    ASSERT_EQ(m, 4 * 41);
    const Table2<double>& t = s->lp_row_buffers.external_tableau;
    for (long joint = 1; joint <= 40; joint += 13) {
        SCOPED_TRACE(joint);
        const ContactPoints p = contact_points(*s, joint, 40);
        double extrados = 0.0, intrados = 0.0;
        for (long j = joint; j <= 40; ++j) {
            const double w = loads.block_weights(1, 1, j);
            extrados += 2.0 * w * (centroid_x(*s, j) - p.ex) / 1000.0;
            intrados -= 2.0 * w * (centroid_x(*s, j) - p.ix) / 1000.0;
        }
        EXPECT_NEAR(t(n + 1, 4 * joint - 3), extrados, 1e-6);
        EXPECT_NEAR(t(n + 1, 4 * joint - 1), intrados, 1e-6);
    }
}

TEST(FormulateLp, ClpFindsTheCollapseLoadAndDoublingTheAxleHalvesIt)
{
    ScratchFolder single;
    auto s = formulate_fixture(single, kTemplate, kSolverPcx);
    const testing::ClpOutcome base = testing::solve_external_with_clp(*s, 1);
    ASSERT_EQ(base.status, 0);
    EXPECT_TRUE(std::isfinite(base.objective));
    EXPECT_GT(base.objective, 0.0);

    ScratchFolder doubled;
    auto s2 = formulate_fixture(doubled, kTemplate, kSolverPcx, kDoubleAxle);
    const testing::ClpOutcome half = testing::solve_external_with_clp(*s2, 1);
    ASSERT_EQ(half.status, 0);
    EXPECT_NEAR(half.objective, base.objective / 2.0, 1e-6 * base.objective);
}

TEST(FormulateLp, InternalTableauHoldsTheSameProgramme)
{
    ScratchFolder external_folder, internal_folder;
    auto external = formulate_fixture(external_folder, kTemplate, kSolverPcx);
    auto internal = formulate_fixture(internal_folder, kTemplate, kSolverInternalSimplex);
    const auto [m, n, le, closure] = sizes_of(*external);
    const Table2<double>& e = external->lp_row_buffers.external_tableau;
    const Table2<double>& i = internal->simplex_tableau.simplex_tableau;
    for (long row = 1; row <= n; ++row) {
        EXPECT_EQ(table_row(i, row, 1, m + 1), table_row(e, row, 1, m + 1)) << row;
    }
    EXPECT_EQ(table_row(i, n + 2, 1, m), table_row(e, n + 1, 1, m));
    EXPECT_EQ(table_row(i, n + 1, 1, m + n + 1), std::vector<double>(m + n + 1, 0.0));
    // The internal road needs neither the external matrix nor the header file.
    EXPECT_TRUE(internal->lp_row_buffers.external_tableau.empty());
    EXPECT_FALSE(std::filesystem::exists(internal_folder.path() / "project.TAB"));
}

TEST(FormulateLp, SizeHeaderAndResultMarkerForTheExternalSolvers)
{
    ScratchFolder scratch;
    std::ofstream(scratch.path() / "project.out") << "kept";
    auto s = formulate_fixture(scratch, kTemplate, kSolverXpressBatch);
    const LpDimensions& d = s->lp_dimensions;
    const ProgrammeSizeHeader header =
        read_programme_size_header((scratch.path() / "project.TAB").string());
    EXPECT_EQ(header.row_count, d.row_count);
    EXPECT_EQ(header.column_count, d.column_count);
    EXPECT_EQ(header.inequality_row_total, d.le_row_count + d.boundary_row_count);
    std::ifstream marker(scratch.path() / "project.out");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(marker), {}), "kept");
}

TEST(FormulateLp, ResultMarkerIsCreatedEmpty)
{
    ScratchFolder scratch;
    formulate_fixture(scratch, kTemplate, kSolverPcx);
    ASSERT_TRUE(std::filesystem::exists(scratch.path() / "project.out"));
    EXPECT_EQ(std::filesystem::file_size(scratch.path() / "project.out"), 0u);
}

TEST(FormulateLp, RingOfTheReadersJointLimitIsMapped)
{
    // The largest ring the reader accepts, 159 blocks without a support: its last joint is mapped.
    ScratchFolder scratch;
    auto s = formulate_fixture(scratch, kTemplate, kSolverPcx, {{"1,1,40,215", "1,1,159,215"}});
    EXPECT_EQ(s->lp_row_buffers.joint_column_map(1, 1, 160), 4.0 * 160 - 3.0);
}

TEST(FormulateLp, RowCountThatDoesNotMatchItsBlocksIsRefused)
{
    ScratchFolder scratch;
    auto s = testing::four_block_arch(kSolverPcx, scratch.folder());
    testing::size_and_formulate(*s);
    s->lp_dimensions.row_count += 1.0;
    s->lp_row_buffers.lp_row_stored.redim({{0, 7}});
    try {
        formulate_lp(*s, HostServices{});
        ADD_FAILURE() << "no error";
    } catch (const TavoError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::invalid_argument);
    }
}

}  // namespace
}  // namespace tavo

namespace tavo {
namespace {

// The two-span walls fixture with every kind of row: fill elements, a boundary flag on span 1's
// joint 20 (left of the crown), a bonded block in span 2's second ring and a glued joint (the extra
// row).
const std::vector<std::pair<std::string, std::string>> kEveryRowKind = {
    {"OPTIONAL PARAMETERS\r\n",
     "OPTIONAL PARAMETERS\r\nBACKFILL_OPTIONS\r\n1, 1, 0.524, 1\r\nEND_BACKFILL_OPTIONS\r\n"
     "GLUE_BLOCK_DETAILS\r\n1,1,15,1,0,0\r\nEND_OF_GLUE_BLOCK_DETAILS\r\n"},
    {"40,300,999\r\n999", "40,300,999\r\n10,999"},
    {"24,150,999", "24,150,3,999"},
};

bool all_zero(const std::vector<double>& v)
{
    for (double x : v) {
        if (x != 0.0) return false;
    }
    return true;
}

TEST(FormulateLp, EveryRowBlockInItsPlace)
{
    ScratchFolder scratch;
    auto s = formulate_fixture(scratch, "spandrel/two_span_walls.tvx", kSolverPcx, kEveryRowKind);
    const LpDimensions& d = s->lp_dimensions;
    const long m = d.column_count, n = static_cast<long>(d.row_count);
    const long f = d.fill_element_count, le = d.le_row_count;
    const long bd = static_cast<long>(d.boundary_row_count), rings = 3;
    ASSERT_GT(f, 0);
    ASSERT_EQ(bd, 1);
    ASSERT_EQ(s->block_model.ring_bond_count, 1);
    // The bonded block (3 of ring 2's 24) rests on two of ring 1's 30: three equalities hold it
    // to one of them, and one holds the joint between the two shut.
    ASSERT_EQ(d.bond_row_count, 4);
    ASSERT_EQ(n, le + bd + 3 * rings + 1 + 4 + 1);
    const Table2<double>& t = s->lp_row_buffers.external_tableau;
    const auto row = [&](long i) { return table_row(t, i, 1, m); };

    // Ring contacts of span 2 (two rows each, less the four contact points of the bonded
    // block's two faces), then the spandrel contacts, which end where the fill elements begin.
    const long ring_rows = 2 * 2 * (30 + 24) - 8;
    for (long i = 1; i <= ring_rows; ++i) EXPECT_FALSE(all_zero(row(i))) << "ring contact " << i;
    const long spandrel_rows =
        2 * 2 * static_cast<long>(d.top_ring_block_count + d.spandrel_block_count);
    EXPECT_EQ(ring_rows + spandrel_rows, le - f);
    for (long e = 1; e <= f; ++e) EXPECT_EQ(t(le - f + e, m - f + e), -1.0) << "fill element " << e;
    EXPECT_FALSE(all_zero(row(le + 1)));  // the boundary row
    for (long q = 1; q <= rings; ++q) {
        const std::vector<double> moment = row(le + bd + 3 * q);
        long hinges = 0;
        for (double x : moment) {
            EXPECT_TRUE(x == 0.0 || x == 1000.0 || x == -1000.0) << x;
            hinges += x != 0.0;
        }
        EXPECT_GT(hinges, 0) << "rotation row of ring " << q;
    }
    const long load_row = le + bd + 3 * rings + 1;
    EXPECT_EQ(t(load_row, m + 1), 1000.0);
    for (long b = 1; b <= 3; ++b) EXPECT_FALSE(all_zero(row(load_row + b))) << "bond row " << b;
    // The shut joint's row: 1000 in the four columns of one joint of span 2's first ring.
    const std::vector<double> shut = row(load_row + 4);
    const auto first = std::find_if(shut.begin(), shut.end(), [](double x) { return x != 0.0; });
    ASSERT_NE(first, shut.end());
    const long column = 1 + static_cast<long>(first - shut.begin());
    const ColumnLayout layout(*s);
    const long off = s->block_model.span_joint_offset(2);
    bool inner_joint = false;
    for (long j = off + 2; j <= off + 30; ++j)
        inner_joint |= layout.joint_column(2, 1, j) == column;
    EXPECT_TRUE(inner_joint) << column;
    for (long c = 1; c <= m; ++c) {
        EXPECT_EQ(shut[c - 1], c >= column && c < column + 4 ? 1000.0 : 0.0) << c;
    }
    // The extra row holds 1000 in the glued joint's first column (flag 1) and nothing else but
    // zeros and the spandrel nodes' 1000s.
    const long glued = ColumnLayout(*s).joint_column(1, 1, 15);
    EXPECT_EQ(t(n, glued), 1000.0);
    EXPECT_EQ(t(n, glued + 1), 0.0);
    EXPECT_FALSE(all_zero(row(n + 1)));
    for (long i = 1; i <= n; ++i) {
        if (i != load_row) {
            EXPECT_EQ(t(i, m + 1), 0.0) << i;
        }
    }

    const testing::ClpOutcome outcome = testing::solve_external_with_clp(*s, 1);
    EXPECT_EQ(outcome.status, 0);
}

}  // namespace
}  // namespace tavo
