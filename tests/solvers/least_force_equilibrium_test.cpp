// The least-force choice among the optimal equilibria of a programme whose optimum leaves its
// duals open.
#include "solvers/least_force_equilibrium.h"

#include <gtest/gtest.h>

namespace tavo {
namespace {

// min x1 + x2 + 3 x3 with x1 <= 0.5, x1 + x2 + x3 = 1 and x1 - x2 = 0: the optimum 1 at
// x = (0.5, 0.5, 0) is degenerate, its duals y = (-2t, 1 + t, t) for every t in [0, 2], and x3's
// reduced cost 2 - t runs from 2 down to 0 along them. The multiplier of a <= row of a
// minimum is never positive: with the sign the other way only t = 0 would be left.
CaseProgramme degenerate_programme()
{
    CaseProgramme p;
    p.le_rows = 1;
    p.cost = {0.0, 1.0, 1.0, 3.0};
    p.rhs = {0.0, 0.5, 1.0, 0.0};
    p.rows = {{}, {{1, 1.0}}, {{1, 1.0}, {2, 1.0}, {3, 1.0}}, {{1, 1.0}, {2, -1.0}}};
    return p;
}

TEST(LeastForceEquilibrium, TakesTheOptimalDualOfLeastWeightedReducedCost)
{
    const std::vector<double> r =
        least_force_reduced_costs(degenerate_programme(), {0.0, 0.0, 0.0, 1.0});
    ASSERT_EQ(r.size(), 4u);
    EXPECT_NEAR(r[1], 0.0, 1e-9);
    EXPECT_NEAR(r[2], 0.0, 1e-9);
    EXPECT_NEAR(r[3], 0.0, 1e-9);
    // No feasible mechanism (the rows ask x1 + x2 + x3 = -1): no optimum, nothing to choose.
    CaseProgramme infeasible = degenerate_programme();
    infeasible.rhs[2] = -1.0;
    EXPECT_TRUE(least_force_reduced_costs(infeasible, {0.0, 0.0, 0.0, 1.0}).empty());
}

// A table laid out as the internal simplex's: <= rows first, three closure rows per ring, one
// row per load case, the objective two rows below the last; each case keeps its own row only.
TEST(LeastForceEquilibrium, EachCaseKeepsOnlyItsOwnLoadCaseRow)
{
    LpDimensions dims;
    dims.column_count = 2;
    dims.le_row_count = 1;
    dims.total_rings = 0.0;
    dims.row_count = 3.0;  // the <= row, then the rows of cases 1 and 2
    Table2<double> t{{0, 5}, {0, 3}};
    t(1, 1) = 1.0;
    t(1, 3) = 4.0;
    t(2, 1) = 1.0;
    t(2, 3) = 1000.0;
    t(3, 2) = 1.0;
    t(3, 3) = -100000.0;
    t(5, 1) = 2.0;
    t(5, 2) = 7.0;
    const KeptProgramme kept = keep_programme(t, dims, 2, 5, 3, 1);
    const CaseProgramme second = case_programme(kept, 2, 1000.0);
    EXPECT_EQ(second.le_rows, 1);
    EXPECT_EQ(second.cost, (std::vector<double>{0.0, 2.0, 7.0}));
    EXPECT_EQ(second.rhs, (std::vector<double>{0.0, 4.0, 0.0, 1000.0}));
    EXPECT_TRUE(second.rows[2].empty());
    EXPECT_EQ(second.rows[3], (std::vector<std::pair<long, double>>{{2, 1.0}}));
    const CaseProgramme first = case_programme(kept, 1);
    EXPECT_EQ(first.rhs, (std::vector<double>{0.0, 4.0, 1000.0, 0.0}));
    EXPECT_TRUE(first.rows[3].empty());
}

}  // namespace
}  // namespace tavo
