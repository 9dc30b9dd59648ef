// The units of the engine's displacement as the result drawing uses them, checked against the
// real library: its largest displacement is in mm while it moves its points in metres.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include "output/plot_engine_results.h"
#include "solvers/engine_library.h"

namespace tavo {
namespace {

constexpr double kRingDepth = 300.0;  // mm
constexpr double kMagnification = 30.0;

// A block B wide and H high (m) of weight 10 kN on a fixed base, pushed at mid-height by a
// 1 kN live load towards +x: it tips about its right toe, so its top left corner moves most.
// Returns the largest corner movement drawn (mm) at the result drawing's scale.
double largest_drawn_movement(EngineLibrary& e, double b, double h)
{
    EXPECT_EQ(e.TAVO_close_bridge(), 0);
    EXPECT_EQ(e.TAVO_open_bridge(1, 10.0, 2, 0.01, 20, 0.6, 2, 2, 0.6, 0.6, 1.0), 0);
    e.TAVO_add_block(0, -1, 1, b, -1, 1, b, 0, 2, 0, 0, 2, 1, 2, 1);
    e.TAVO_add_block(0, 0, 1, b, 0, 1, b, h, 2, 0, h, 2, 1, 1, 2);
    e.TAVO_add_load(1, 0, 0, 90, 10, 1);
    e.TAVO_add_load(1, 0, h / 2, 180, 1, 2);
    e.TAVO_add_contact_by_block_no(2, 1, 0, 0, b, 0, 0.6);
    EXPECT_EQ(e.TAVO_solve(), 0);
    std::int32_t finished = 0, current = 0, iterations = 0;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (finished == 0 && std::chrono::steady_clock::now() < give_up) {
        e.TAVO_get_status(&finished, &current, &iterations);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(finished, 1);
    EXPECT_NEAR(e.TAVO_get_load_factor(1), 10 * b / (2 * h), 1e-6);

    const double scale = engine_displacement_scale(kMagnification, kRingDepth,
                                                   get_engine_max_displacement(e, 1));
    double at_rest[8] = {};
    double moved[8] = {};
    e.TAVO_get_displaced_block(1, 2, 0.0, &at_rest[0], &at_rest[1], &at_rest[2], &at_rest[3],
                               &at_rest[4], &at_rest[5], &at_rest[6], &at_rest[7]);
    e.TAVO_get_displaced_block(1, 2, scale, &moved[0], &moved[1], &moved[2], &moved[3], &moved[4],
                               &moved[5], &moved[6], &moved[7]);
    double largest = 0.0;
    for (int i = 0; i < 8; i += 2) {
        // Drawing mm from library metres.
        largest = std::max(largest, 1000 * std::hypot(moved[i] - at_rest[i],
                                                      moved[i + 1] - at_rest[i + 1]));
    }
    return largest;
}

// Whatever the size of the mechanism, its largest movement is drawn as ring depth x sqrt(30) / 5
// (about 1.1 ring depths): a scale off by the mm-to-metre factor would draw it 1000 times too
// large or too small.
TEST(EngineDisplacementUnits, TheLargestMovementIsDrawnAtTheRingDepthRule)
{
    DynamicEngineLibrary engine(std::string(TAVO_BINARY_DIR) + "/bin/");
    ASSERT_TRUE(engine.available());
    const double expected = kRingDepth * std::sqrt(kMagnification) / 5;
    for (const auto& [b, h] : {std::pair{1.0, 2.0}, std::pair{0.5, 3.0}}) {
        SCOPED_TRACE(h);
        EXPECT_NEAR(largest_drawn_movement(engine, b, h), expected, 1e-6 * expected);
    }
    engine.TAVO_close_bridge();
}

// No movement, or a largest displacement that is not a number, leaves the blocks in place.
TEST(EngineDisplacementUnits, NoMovementGivesScaleZero)
{
    const double inf = std::numeric_limits<double>::infinity();
    for (double largest : {0.0, inf, -inf, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(largest);
        EXPECT_EQ(engine_displacement_scale(kMagnification, kRingDepth, largest), 0.0);
    }
    // 4000 mm of library displacement is 4 m of its point movement.
    EXPECT_DOUBLE_EQ(engine_displacement_scale(kMagnification, kRingDepth, 4000.0),
                     std::sqrt(30.0) / 100 * kRingDepth / (4 * 50));
}

}  // namespace
}  // namespace tavo
