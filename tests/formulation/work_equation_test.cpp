// The work equation of the hand-made four-block arch: dead-load work worked out block by block
// (every block's loads moved by the rotations and slidings of the joints before it), the
// crushing terms of Crisfield's method, and the extra row of glued joints.
#include <gtest/gtest.h>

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

constexpr long kM = 20;
constexpr long kObjectiveRow = 6;  // n + 1 of the base arch

// W = 10 + j, V = 5, H = 2 - j / 2 kN on block j; divided by 1000 at the end, so the sliding
// columns read at face value: joint 1's first sliding column is 0.6 x 70 - 3 = 39 kN.
// Expected rows, one joint per line: hinge +, sliding +, hinge -, sliding -.
// clang-format off
const std::vector<double> kWork = {
    75.09783997, 39, -33.09783997, 45,
    43.1901766, 60.66976183, -22.79817449, -13.5764502,
    11.07690817, 37.3, -10.77690817, -36.7,
    -2.430841819, 5.374011537, -5.630175486, -21.49604615,
    0, 0, 0, 0,
};
// clang-format on

TEST(WorkEquation, DeadLoadWorkOfTheFourBlockArch)
{
    for (std::int16_t code : {kSolverPcx, kSolverInternalSimplex}) {
        SCOPED_TRACE(code);
        ScratchFolder scratch;
        auto s = four_block_arch(code, scratch.folder());
        size_and_formulate(*s);
        // The internal simplex keeps the objective below its working objective row.
        const Table2<double>& t = code == kSolverInternalSimplex
                                      ? s->simplex_tableau.simplex_tableau
                                      : s->lp_row_buffers.external_tableau;
        const long row = code == kSolverInternalSimplex ? kObjectiveRow + 1 : kObjectiveRow;
        expect_row_near(table_row(t, row, 1, kM), kWork);
        EXPECT_EQ(t(row, kM + 1), 0.0);
    }
}

TEST(WorkEquation, CrushingTermsOnlyWithCrisfieldsMethod)
{
    // K(d) = (f d)^2 (strength x width / f) 0.001 with f = 0.5, 10 N/mm2, 1000 mm: K(4) = 80,
    // K(2) = 20, K(6) = 180, each divided by 1000 with the row. The previous depth acts at a
    // joint's first column, the current one at its third; the ring's end joint 5 takes them too.
    // A joint whose zone passed half its depth takes the chord from the zone a = 1 instead:
    // (f a)(f (2 d - a)) (strength x width / f) 0.001, 35 and 15.
    struct Case {
        const char* name;
        double method;
        double chord_low;                            // at joint 2
        std::vector<std::pair<long, double>> added;  // column, increase
    };
    const Case cases[] = {
        {"Crisfield", 0.0, 0.0, {{5, 0.08}, {7, 0.02}, {17, 0.18}}},
        {"Crisfield chord", 0.0, 1.0, {{5, 0.035}, {7, 0.015}, {17, 0.18}}},
        {"Livesley", 1.0, 0.0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder scratch;
        auto s = four_block_arch(kSolverPcx, scratch.folder());
        CrushingIterationSettings& crushing = s->crushing_iteration_settings;
        crushing.crushing_factor = 0.5;
        crushing.crushing_strength = 10.0;
        crushing.iteration_method = c.method;
        s->crushing_depths.crushing_depth_previous(1, 1, 2) = 4.0;
        s->crushing_depths.crushing_depth(1, 1, 2) = 2.0;
        s->crushing_depths.crushing_depth_previous(1, 1, 5) = 6.0;
        s->crushing_depths.crushing_chord_low(1, 1, 2) = c.chord_low;
        size_and_formulate(*s);
        std::vector<double> expected = kWork;
        for (const auto& [column, increase] : c.added) expected[column - 1] += increase;
        expect_row_near(table_row(s->lp_row_buffers.external_tableau, kObjectiveRow, 1, kM),
                        expected);
    }
}

TEST(WorkEquation, GluedJointsFillTheExtraRow)
{
    ScratchFolder scratch;
    auto s = four_block_arch(kSolverPcx, scratch.folder());
    s->block_model.glued_joints_present = 1.0;
    s->block_model.glued_joint_flags(1, 1, 2) = 5.0;   // both rotations held
    s->block_model.glued_joint_flags(1, 1, 5) = 10.0;  // sliding held at the ring's end joint
    size_and_formulate(*s);
    const long n = 6;  // one row more than the base arch
    ASSERT_EQ(s->lp_dimensions.row_count, n);
    const Table2<double>& t = s->lp_row_buffers.external_tableau;
    std::vector<double> extra(kM + 1, 0.0);
    extra[4] = extra[6] = 1000.0;    // joint 2: columns 5 and 7
    extra[17] = extra[19] = 1000.0;  // joint 5: columns 18 and 20
    EXPECT_EQ(table_row(t, n, 1, kM + 1), extra);
    expect_row_near(table_row(t, n + 1, 1, kM), kWork);
}

TEST(WorkEquation, GlueFlagsWithoutTheExtraRowAreIgnored)
{
    ScratchFolder scratch;
    auto s = four_block_arch(kSolverPcx, scratch.folder());
    s->block_model.glued_joint_flags(1, 1, 2) = 15.0;
    size_and_formulate(*s);
    ASSERT_EQ(s->lp_dimensions.row_count, 5.0);
    // Row 5 is still the load-case row, untouched by the flags.
    EXPECT_EQ(s->lp_row_buffers.external_tableau(5, kM + 1), 1000.0);
    EXPECT_NE(s->lp_row_buffers.external_tableau(5, 5), 1000.0);
}

}  // namespace
}  // namespace tavo
