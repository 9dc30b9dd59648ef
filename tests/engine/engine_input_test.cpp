// Input the engine must refuse or survive: bad block numbers never become indices, refused
// items keep the caller's numbering, unusable values give no solution rather than a wrong one,
// and geometry answers before any solve.
#include <gtest/gtest.h>

#include <limits>

#include "tests/engine/engine_library.h"

namespace tavo::testing {
namespace {

EngineLibrary& engine()
{
    return EngineLibrary::shared();
}

TEST(EngineInput, GeometryAnswersBeforeAnySolve)
{
    const auto& e = engine();
    e.close_and_wait();
    e.open_rigid(2);
    BlockOnBase{1.0, 2.0, 10.0, 1.0, 0.6}.send(e, 2);
    for (double scale : {0.0, 7.0}) {
        SCOPED_TRACE(scale);
        const auto b = e.block(2, 2, scale);
        ASSERT_EQ(b.code, 0);
        const double x[4] = {0, 1, 1, 0}, y[4] = {0, 0, 2, 2};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(b.x[i], x[i]);
            EXPECT_EQ(b.y[i], y[i]);
        }
        const auto c = e.contact(1, 1, scale);
        ASSERT_EQ(c.code, 0);
        EXPECT_EQ(c.force, 0.0);
        EXPECT_EQ(c.position, 0.5);
        EXPECT_EQ(c.length, 1.0);
        EXPECT_EQ(c.a1x, 0.0);
        EXPECT_EQ(c.a2x, 1.0);
        EXPECT_EQ(c.b2x, 1.0);
        int32_t block = 0;
        double lx = 0, ly = 0;
        ASSERT_EQ(e.TAVO_get_displaced_load(2, 2, scale, &block, &lx, &ly), 0);
        EXPECT_EQ(block, 2);
        EXPECT_EQ(lx, 0.5);
        EXPECT_EQ(ly, 2.0);
    }
    EXPECT_EQ(e.TAVO_get_max_block_displacement(1), 0.0);
    EXPECT_EQ(e.TAVO_get_load_factor(1), kNone);
}

TEST(EngineInput, BadBlockNumbersAreIgnoredAndNumberingIsKept)
{
    const auto& e = engine();
    e.close_and_wait();
    e.open_rigid(1);
    BlockOnBase b{1.0, 2.0, 10.0, 1.0, 0.6};
    b.send(e);  // contact 1 is the base face
    const int32_t bad[][2] = {{0, 1}, {2, 3}, {2, 2}, {-1, 2}, {2, 1000000}};
    for (const auto& pair : bad) {
        SCOPED_TRACE(::testing::Message() << pair[0] << " " << pair[1]);
        EXPECT_EQ(e.TAVO_add_contact_by_block_no(pair[0], pair[1], 0, 2, 1, 2, 0.6), 1);
        EXPECT_EQ(e.TAVO_add_constraint_by_block_no(pair[0], pair[1], 15), 1);
        // A bar may name a block not yet added; it is checked when the programme is built.
        const bool later_block = pair[0] >= 1 && pair[1] > 2 && pair[0] != pair[1];
        EXPECT_EQ(
            e.TAVO_add_bar_element_by_block_nos(0.5, 1, pair[0], 0.5, 1, pair[1], 100.0, 100.0),
            later_block ? 0 : 1);
    }
    EXPECT_EQ(e.TAVO_add_constraint_by_block_no(2, 1, 3), 1);  // not a sum of 1, 4 and 10
    EXPECT_EQ(e.TAVO_add_constraint_by_block_no(2, 1, 20), 1);
    // A sound contact after the refused ones gets the caller's number 7 (a second copy of the
    // base face, which changes nothing).
    EXPECT_EQ(e.TAVO_add_contact_by_block_no(2, 1, 0, 0, 1, 0, 0.6), 0);
    for (int32_t k = 2; k <= 6; ++k) EXPECT_NE(e.contact(1, k, 0.0).code, 0) << k;
    EXPECT_EQ(e.contact(1, 7, 0.0).code, 0);
    EXPECT_NE(e.contact(1, 8, 0.0).code, 0);
    int32_t status = -1, block = -1;
    EXPECT_EQ(e.TAVO_get_bar_element_status(1, 5, &status, &block), 0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(block, 0);
    EXPECT_NE(e.TAVO_get_bar_element_status(1, 6, &status, &block), 0);

    // None of it changed the analysis.
    e.TAVO_solve();
    ASSERT_EQ(e.wait_finished(), 1);
    EXPECT_NEAR(e.TAVO_get_load_factor(1), 2.5, 1e-7);
}

TEST(EngineInput, UnknownCasesItemsAndNullPointersAreRefusedWithOutputsUntouched)
{
    const auto& e = engine();
    BlockOnBase b;
    ASSERT_NEAR(b.solve(e), 2.5, 1e-7);
    for (int32_t c : {0, 2, -5}) {
        SCOPED_TRACE(c);
        EXPECT_EQ(e.TAVO_get_load_factor(c), kNone);
        EXPECT_EQ(e.TAVO_get_max_block_displacement(c), 0.0);
        EXPECT_NE(e.contact(c, 1, 0.0).code, 0);
        EXPECT_NE(e.block(c, 1, 0.0).code, 0);
    }
    auto untouched = e.block(1, 3, 1.0);
    EXPECT_NE(untouched.code, 0);
    EXPECT_EQ(untouched.x[0], 0.0);
    EXPECT_NE(e.block(1, 0, 1.0).code, 0);
    EXPECT_NE(e.block(1, 2, std::numeric_limits<double>::quiet_NaN()).code, 0);
    double x = 9, y = 9;
    int32_t n = 9;
    EXPECT_NE(e.TAVO_get_displaced_load(1, 3, 1.0, &n, &x, &y), 0);
    EXPECT_EQ(n, 9);
    EXPECT_NE(e.TAVO_get_displaced_load(1, 1, 1.0, nullptr, &x, &y), 0);
    EXPECT_NE(e.TAVO_get_displaced_block(1, 2, 1.0, nullptr, &x, &x, &x, &x, &x, &x, &x), 0);
    EXPECT_NE(e.TAVO_get_bar_element_status(1, 1, nullptr, &n), 0);
    int32_t it = 1;
    EXPECT_NE(e.TAVO_get_analysis_details(&it, nullptr, &x, &n), 0);
    EXPECT_EQ(e.TAVO_get_status(nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(e.TAVO_search_for_contacts(), 1);
}

struct PoisonRow {
    const char* name;
    void (*spoil)(const EngineLibrary&);
};

// An input that cannot be used (a NaN, a load on no block, an unknown kind, a missing crushing
// strength) gives every case no solution instead of a factor computed without it.
TEST(EngineInput, UnusableValuesGiveNoSolutionNotAWrongOne)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    const PoisonRow rows[] = {
        {"NaN vertex", [](const EngineLibrary& e) { e.add_rect(5, 5, nan, 6, 1, 3); }},
        {"NaN load", [](const EngineLibrary& e) { e.TAVO_add_load(1, 0, 0, 90, nan, 2); }},
        {"unknown load kind", [](const EngineLibrary& e) { e.TAVO_add_load(1, 0, 0, 90, 1, 3); }},
        {"unknown block kind", [](const EngineLibrary& e) { e.add_rect(5, 5, 6, 6, 3, 3); }},
        {"negative friction",
         [](const EngineLibrary& e) { e.TAVO_add_contact_by_block_no(2, 1, 0, 0, 1, 0, -0.1); }},
        {"negative bar capacity",
         [](const EngineLibrary& e) { e.TAVO_add_bar_element(0.5, 1, 1, 0, 1, 0, -1.0, 0.0); }},
    };
    const auto& e = engine();
    for (const PoisonRow& row : rows) {
        SCOPED_TRACE(row.name);
        e.close_and_wait();
        e.open_rigid(1);
        BlockOnBase{}.send(e);
        row.spoil(e);
        e.TAVO_solve();
        ASSERT_EQ(e.wait_finished(), 1);
        EXPECT_EQ(e.TAVO_get_load_factor(1), kNone);
    }

    // A load sent before any block acts nowhere; refused, and the model reports no solution.
    e.close_and_wait();
    e.open_rigid(1);
    EXPECT_EQ(e.TAVO_add_load(1, 0, 0, 90, 1, 1), 1);
    BlockOnBase{}.send(e);
    EXPECT_EQ(e.TAVO_add_load(2, 0, 0, 90, 1, 1), 1);  // no case 2: refused, nothing else
    e.TAVO_solve();
    e.wait_finished();
    EXPECT_EQ(e.TAVO_get_load_factor(1), kNone);

    // A crushing analysis without a strength, or without a case.
    for (auto [cases, strength] : {std::pair{1, 0.0}, std::pair{0, 10.0}}) {
        e.close_and_wait();
        EXPECT_EQ(e.TAVO_open_bridge(cases, strength, 1, 0.01, 20, 0.6, 2, 2, 0.6, 0.6, 1.0), 1);
        BlockOnBase{}.send(e);
        e.TAVO_solve();
        ASSERT_EQ(e.wait_finished(), 1);
        EXPECT_EQ(e.TAVO_get_load_factor(1), kNone);
    }
}

}  // namespace
}  // namespace tavo::testing
