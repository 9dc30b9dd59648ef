// The shared quadrilateral centroid rule, and that the engine places loads by it.
#include "engine/block_centroid.h"

#include <gtest/gtest.h>

#include "tests/engine/engine_library.h"

namespace tavo::testing {
namespace {

struct CentroidRow {
    const char* name;
    double v[8];  // x1, y1, ... x4, y4
    double cx, cy;
};

TEST(BlockCentroid, SplitsAlongTheFirstDiagonalAndWeightsByArea)
{
    const CentroidRow rows[] = {
        {"unit square", {0, 0, 1, 0, 1, 1, 0, 1}, 0.5, 0.5},
        {"clockwise square", {0, 0, 0, 1, 1, 1, 1, 0}, 0.5, 0.5},
        // Triangles (0,0),(4,0),(4,2) area 4, centroid (8/3, 2/3); (0,0),(0,2),(4,2) area 4,
        // centroid (4/3, 4/3): mean (2, 1).
        {"rectangle 4 x 2", {0, 0, 4, 0, 4, 2, 0, 2}, 2.0, 1.0},
        // (0,0),(2,0),(2,2) area 2 centroid (4/3, 2/3); (0,0),(0,1),(2,2) area 1 centroid
        // (2/3, 1): ((8/3 + 2/3) / 3, (4/3 + 1) / 3) = (10/9, 7/9).
        {"trapezoid", {0, 0, 2, 0, 2, 2, 0, 1}, 10.0 / 9.0, 7.0 / 9.0},
        // Not convex, the diagonal v1-v3 outside: (0,0),(1,1),(0,3) of signed area 1.5 and
        // centroid (1/3, 4/3), (0,0),(0,3),(3,1) of signed area -4.5 and centroid (1, 4/3):
        // the block of area 3 centred at (4/3, 4/3), as the inside diagonal v2-v4 gives.
        {"not convex", {0, 0, 1, 1, 0, 3, 3, 1}, 4.0 / 3.0, 4.0 / 3.0},
        // All four on a line: both areas 0, so the plain mean of the triangle centroids.
        {"degenerate", {0, 0, 1, 0, 3, 0, 2, 0}, (4.0 / 3.0 + 5.0 / 3.0) / 2.0, 0.0},
    };
    for (const CentroidRow& r : rows) {
        SCOPED_TRACE(r.name);
        const engine::Centroid c = engine::quadrilateral_centroid(r.v[0], r.v[1], r.v[2], r.v[3],
                                                                  r.v[4], r.v[5], r.v[6], r.v[7]);
        EXPECT_NEAR(c.x, r.cx, 1e-15);
        EXPECT_NEAR(c.y, r.cy, 1e-15);
    }
}

TEST(BlockCentroid, EnginePlacesLoadsFromTheSameBits)
{
    const auto& e = EngineLibrary::shared();
    e.close_and_wait();
    e.open_rigid(1);
    const double v[8] = {0.1, 0.2, 3.7, -0.4, 2.9, 1.9, 0.3, 2.3};
    e.TAVO_add_block(v[0], v[1], 1, v[2], v[3], 1, v[4], v[5], 2, v[6], v[7], 2, 1, 1, 1);
    e.TAVO_add_load(1, 0.0, 0.0, 90.0, 5.0, 1);
    e.TAVO_add_load(1, 0.25, -0.5, 90.0, 5.0, 2);
    const engine::Centroid c =
        engine::quadrilateral_centroid(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    int32_t block = 0;
    double x = 0, y = 0;
    ASSERT_EQ(e.TAVO_get_displaced_load(1, 1, 0.0, &block, &x, &y), 0);
    EXPECT_EQ(block, 1);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
    ASSERT_EQ(e.TAVO_get_displaced_load(1, 2, 0.0, &block, &x, &y), 0);
    EXPECT_EQ(x, c.x + 0.25);
    EXPECT_EQ(y, c.y - 0.5);
}

}  // namespace
}  // namespace tavo::testing
