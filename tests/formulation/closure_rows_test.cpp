// Closure, load-case and boundary rows of a hand-made four-block arch against coefficients
// worked out column by column from the compact chain form: a hinge column of sign s adds
// 2 rho1 (s sin a1 e + cos a1 e_perp), a sliding column 1000 (s e + mu e_perp), and every later
// joint J' adds s (4 rho1' sin a1' e' + 2 rho2 f(a2)) to a hinge column (e = (cos phi,
// -sin phi), e_perp = (sin phi, cos phi), f(a) = (cos a, -sin a)). The load-case and boundary
// rows take the chain as it stands when the loaded or flagged joint is done.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formulation/formulate_lp.h"
#include "formulation_fixture.h"

namespace tavo {
namespace {

using testing::expect_row_near;
using testing::four_block_arch;
using testing::ScratchFolder;
using testing::size_and_formulate;
using testing::table_row;

// Rows of the arch (L = 0, Bd = 1, one ring, one case): boundary 1, X 2, Y 3, M 4, case 5,
// objective 6; columns 1..20 (joints 1..5), right-hand side 21.
constexpr long kM = 20;
constexpr long kBoundaryRow = 1;
constexpr long kXRow = 2;
constexpr long kYRow = 3;
constexpr long kMomentRow = 4;
constexpr long kCaseRow = 5;

// Expected rows, one joint per line: hinge +, sliding +, hinge -, sliding -.
// clang-format off
const std::vector<double> kX = {
    1978.157438, 600, -1378.157438, 600,
    1455.803152, 1131.37085, -1088.37969, -282.8427125,
    733.0127019, 1000, -733.0127019, -1000,
    87.86796564, 282.8427125, -512.1320344, -1131.37085,
    -300, -600, -300, -600,
};
const std::vector<double> kY = {
    -212.1320344, -1000, 212.1320344, 1000,
    597.2609558, -282.8427125, -229.8374944, 1131.37085,
    1069.615242, 600, -469.6152423, 600,
    731.7472766, 1131.37085, -307.4832079, -282.8427125,
    0, 1000, 0, -1000,
};
const std::vector<double> kMoment = {
    1000, 0, -1000, 0,
    1000, 0, -1000, 0,
    1000, 0, -1000, 0,
    1000, 0, -1000, 0,
    1000, 0, -1000, 0,
};
// P = 10 kN on block 2: -P times X as it stands after joint 2, minus 2 s P (rho4 cos a4 +
// l cos beta) on the hinge columns of joints 1 and 2.
const std::vector<double> kCase = {
    -8021.986677, -6000, 2021.986677, -6000,
    -2798.443812, -11313.7085, -875.7908019, 2828.427125,
    0, 0, 0, 0,
    0, 0, 0, 0,
    0, 0, 0, 0,
};
// Joint 4 flagged, right of the middle (sigma +1): Y as it stands after joint 4, minus
// 2 s rho4 sin a4 on the hinge columns of joints 1..4.
const std::vector<double> kBoundary = {
    -1129.748943, -1000, 1129.748943, 1000,
    -320.3559526, -282.8427125, 687.779414, 1131.37085,
    151.9983339, 600, 448.0016661, 600,
    -185.8696318, 1131.37085, 610.1337005, -282.8427125,
    0, 0, 0, 0,
};
// clang-format on

TEST(ClosureRows, FourBlockArchRowsMatchTheChainFormulas)
{
    struct Case {
        const char* name;
        long row;
        const std::vector<double>* coefficients;
        double rhs;
    };
    const Case rows[] = {
        {"closure X", kXRow, &kX, 0.0},
        {"closure Y", kYRow, &kY, 0.0},
        {"rotation M", kMomentRow, &kMoment, 0.0},
        {"load case", kCaseRow, &kCase, 1000.0},
        {"boundary", kBoundaryRow, &kBoundary, 0.0},
    };
    for (std::int16_t code : {kSolverPcx, kSolverInternalSimplex}) {
        ScratchFolder scratch;
        auto s = four_block_arch(code, scratch.folder());
        size_and_formulate(*s);
        const Table2<double>& t = code == kSolverInternalSimplex
                                      ? s->simplex_tableau.simplex_tableau
                                      : s->lp_row_buffers.external_tableau;
        for (const Case& c : rows) {
            SCOPED_TRACE(std::string(c.name) + (code == 0 ? " internal" : " external"));
            expect_row_near(table_row(t, c.row, 1, kM), *c.coefficients);
            EXPECT_EQ(t(c.row, kM + 1), c.rhs);
        }
    }
}

TEST(ClosureRows, ColumnMapHoldsEachJointsFirstColumn)
{
    ScratchFolder scratch;
    auto s = four_block_arch(kSolverPcx, scratch.folder());
    size_and_formulate(*s);
    const Table3<double>& map = s->lp_row_buffers.joint_column_map;
    // Without support joints the first joint's map entry is base + 1.
    for (long j = 1; j <= 5; ++j) EXPECT_EQ(map(1, 1, j), 4.0 * j - 3.0) << j;
    EXPECT_EQ(map(1, 1, 6), 0.0);
}

TEST(ClosureRows, BoundarySignFollowsTheSideOfTheRingsMiddle)
{
    struct Case {
        long joint;
        double sigma;  // expected sign: -1 left of the middle, 0 at it, +1 right of it
    };
    for (const Case& c : {Case{1, -1.0}, Case{2, 0.0}, Case{4, 1.0}}) {
        SCOPED_TRACE(c.joint);
        ScratchFolder scratch;
        auto s = four_block_arch(kSolverPcx, scratch.folder());
        s->block_model.boundary_joint_flags(1, 4) = 0;
        s->block_model.boundary_joint_flags(1, c.joint) = 1;
        size_and_formulate(*s);
        const Table2<double>& t = s->lp_row_buffers.external_tableau;
        // The sliding column of the joint's second pair carries sigma times Y's entry there.
        const long slide = 4 * c.joint;
        EXPECT_DOUBLE_EQ(t(kBoundaryRow, slide), c.sigma * t(kYRow, slide));
        if (c.sigma == 0.0) {
            EXPECT_EQ(table_row(t, kBoundaryRow, 1, kM + 1), std::vector<double>(kM + 1, 0.0));
        }
    }
}

TEST(ClosureRows, LoadCaseRightHandSidesNormaliseEachCaseAlone)
{
    ScratchFolder scratch;
    auto s = four_block_arch(kSolverPcx, scratch.folder());
    s->analysis_load_cases.load_case_count = 3;
    PointLoadList& p = s->point_load_list;
    // Case 2 loads block 3, case 3 has no load on the bridge.
    p.point_load_count(2) = 1;
    p.point_load_span(2, 1) = 1;
    p.point_load_joint(2, 1) = 3;
    p.point_load_magnitude(2, 1) = 5.0;
    p.point_load_count(3) = 1;
    p.point_load_span(3, 1) = 1;
    p.point_load_joint(3, 1) = 0;  // a share beyond the bridge's end matches no joint
    p.point_load_magnitude(3, 1) = 5.0;
    size_and_formulate(*s);

    const Table2<double>& t = s->lp_row_buffers.external_tableau;
    EXPECT_EQ(table_row(t, kCaseRow, kM + 1, kM + 3),
              (std::vector<double>{1000, -100000, -100000}));
    EXPECT_EQ(table_row(t, kCaseRow + 1, kM + 1, kM + 3),
              (std::vector<double>{-100000, 1000, -100000}));
    EXPECT_EQ(table_row(t, kCaseRow + 2, 1, kM + 3), std::vector<double>(kM + 3, 0.0));
    // Case 1 is still the single load of the base arch.
    expect_row_near(table_row(t, kCaseRow, 1, kM), kCase);
}

TEST(ClosureRows, InternalTableauKeepsOnlyTheFirstCaseNormalised)
{
    auto s = four_block_arch(kSolverInternalSimplex, "");
    s->analysis_load_cases.load_case_count = 2;
    s->point_load_list.point_load_count(2) = 1;
    s->point_load_list.point_load_span(2, 1) = 1;
    s->point_load_list.point_load_joint(2, 1) = 3;
    s->point_load_list.point_load_magnitude(2, 1) = 5.0;
    size_and_formulate(*s);
    const Table2<double>& t = s->simplex_tableau.simplex_tableau;
    EXPECT_EQ(t(kCaseRow, kM + 1), 1000.0);
    EXPECT_EQ(t(kCaseRow + 1, kM + 1), -100000.0);
}

TEST(ClosureRows, UnitTestLoadReplacesTheLiveLoads)
{
    struct Case {
        double code;
        long row;  // closure row that carries the test load
        double rhs;
    };
    for (const Case& c : {Case{1, kXRow, -1000}, Case{2, kXRow, 1000}, Case{3, kYRow, -1000},
                          Case{4, kYRow, 1000}}) {
        SCOPED_TRACE(c.code);
        ScratchFolder scratch;
        auto s = four_block_arch(kSolverPcx, scratch.folder());
        s->unit_test_load = {1.0, 1.0, c.code};
        size_and_formulate(*s);
        const Table2<double>& t = s->lp_row_buffers.external_tableau;
        EXPECT_EQ(t(c.row, kM + 1), c.rhs);
        EXPECT_EQ(t(c.row == kXRow ? kYRow : kXRow, kM + 1), 0.0);
        EXPECT_EQ(table_row(t, kCaseRow, 1, kM + 1), std::vector<double>(kM + 1, 0.0));
        // The closure coefficients themselves are unchanged.
        expect_row_near(table_row(t, kXRow, 1, kM), kX);
    }
}

TEST(ClosureRows, UnitTestLoadOnAnotherSpanOnlyClearsTheLiveLoads)
{
    ScratchFolder scratch;
    auto s = four_block_arch(kSolverPcx, scratch.folder());
    s->unit_test_load = {1.0, 2.0, 1.0};
    size_and_formulate(*s);
    const Table2<double>& t = s->lp_row_buffers.external_tableau;
    EXPECT_EQ(t(kXRow, kM + 1), 0.0);
    EXPECT_EQ(table_row(t, kCaseRow, 1, kM + 1), std::vector<double>(kM + 1, 0.0));
}

TEST(ClosureRows, SelfWeightPointStemIgnoresTheLoadOffset)
{
    // kCase's hinge entries less the load-point and offset terms, plus -2 s P rho3 cos a3 of
    // block 2 (rho3 100 mm at pi/3: -2 s 10 x 50 = -1000 s).
    const double load_point =
        2.0 * 10.0 * (200.0 * std::cos(kPi / 2 + 0.1) + 30.0 * std::cos(kPi / 3));
    struct Case {
        const char* stem;
        bool self_weight_point;
    };
    for (const Case& c :
         {Case{"dezevez_test", true}, Case{"DEZEVEZ", true}, Case{"dezeve", false}}) {
        SCOPED_TRACE(c.stem);
        ScratchFolder scratch;
        auto s = four_block_arch(kSolverPcx, scratch.folder());
        s->model_file_location.model_file_stem = c.stem;
        size_and_formulate(*s);
        const double hinge = s->lp_row_buffers.external_tableau(kCaseRow, 1);  // s = +1
        const double expected = c.self_weight_point ? kCase[0] + load_point - 1000.0 : kCase[0];
        EXPECT_NEAR(hinge, expected, 1e-6);
    }
}

}  // namespace
}  // namespace tavo
