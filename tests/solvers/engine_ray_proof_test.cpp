// The engine takes the dual simplex's infeasibility ray as the proof that a bridge has no
// equilibrium under its dead loads only when the ray checks out against the programme's rows and
// bounds; a ray that proves nothing sends the verdict to the confirming solve from scratch.
#include <gtest/gtest.h>

#include <ClpSimplex.hpp>
#include <array>
#include <limits>
#include <memory>
#include <vector>

#include "engine/programme.h"

namespace tavo {
namespace {

constexpr double kFree = std::numeric_limits<double>::infinity();

// Two equality rows x1 - x3 = b and x2 + x3 = b over x1, x2 >= 0 and a free x3: their sum
// x1 + x2 = 2b has no point for b < 0.
std::unique_ptr<ClpSimplex> two_rows(double b)
{
    auto model = std::make_unique<ClpSimplex>();
    model->setLogLevel(0);
    const std::array<CoinBigIndex, 4> starts{0, 1, 2, 4};
    const std::array<int, 4> rows{0, 1, 0, 1};
    const std::array<double, 4> values{1.0, 1.0, -1.0, 1.0};
    const std::array<double, 3> column_lower{0.0, 0.0, -kFree};
    const std::array<double, 3> column_upper{kFree, kFree, kFree};
    const std::array<double, 3> objective{0.0, 0.0, 0.0};
    const std::array<double, 2> rhs{b, b};
    model->loadProblem(3, 2, starts.data(), rows.data(), values.data(), column_lower.data(),
                       column_upper.data(), objective.data(), rhs.data(), rhs.data());
    return model;
}

// One row x1 + x2 <= 1 over x1 in [lower, 5] and x2 in [0.5, 3]: no point for lower > 0.5.
std::unique_ptr<ClpSimplex> one_sided_row(double lower)
{
    auto model = std::make_unique<ClpSimplex>();
    model->setLogLevel(0);
    const std::array<CoinBigIndex, 3> starts{0, 1, 2};
    const std::array<int, 2> rows{0, 0};
    const std::array<double, 2> values{1.0, 1.0};
    const std::array<double, 2> column_lower{lower, 0.5};
    const std::array<double, 2> column_upper{5.0, 3.0};
    const std::array<double, 2> objective{0.0, 0.0};
    const std::array<double, 1> row_lower{-kFree};
    const std::array<double, 1> row_upper{1.0};
    model->loadProblem(2, 1, starts.data(), rows.data(), values.data(), column_lower.data(),
                       column_upper.data(), objective.data(), row_lower.data(), row_upper.data());
    return model;
}

TEST(EngineRayProof, ARayCountsOnlyWhenItProvesThereIsNoEquilibrium)
{
    struct Case {
        const char* what;
        std::unique_ptr<ClpSimplex> model;
        std::vector<double> ray;
        bool proves;
    };
    Case cases[] = {
        {"exact ray", two_rows(-1.0), {1.0, 1.0}, true},
        {"either sign", two_rows(-1.0), {-1.0, -1.0}, true},
        {"rounding on the free column", two_rows(-1.0), {1.0, 1.0 + 1e-14}, true},
        {"more than rounding on the free column", two_rows(-1.0), {1.0, 1.0 + 1e-9}, false},
        {"rounding against a gap a finite force closes",
         two_rows(-1e-6),
         {1.0, 1.0 + 1e-14},
         false},
        {"a programme with a point", two_rows(1.0), {1.0, 1.0}, false},
        {"the same, other sign", two_rows(1.0), {-1.0, -1.0}, false},
        {"no ray", two_rows(-1.0), {0.0, 0.0}, false},
        {"one-sided row and bounded columns", one_sided_row(1.0), {1.0}, true},
        {"the same with a point", one_sided_row(0.2), {1.0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(engine::ray_proves_infeasible(*c.model, c.ray.data()), c.proves);
    }
    EXPECT_FALSE(engine::ray_proves_infeasible(*two_rows(-1.0), nullptr));
}

// The ray CLP's dual simplex leaves on a programme without a point is such a proof.
TEST(EngineRayProof, TheDualSimplexRayOfAnInfeasibleProgrammeProvesIt)
{
    std::unique_ptr<ClpSimplex> models[] = {two_rows(-1.0), one_sided_row(1.0)};
    for (auto& model : models) {
        model->dual();
        ASSERT_EQ(model->status(), 1);
        const std::unique_ptr<double[]> ray(model->infeasibilityRay());
        EXPECT_TRUE(engine::ray_proves_infeasible(*model, ray.get()));
    }
}

}  // namespace
}  // namespace tavo
