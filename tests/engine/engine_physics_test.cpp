// Physical checks of the engine, driven only through its C functions: a block on a base tips or
// slides at the hand-computed factor, crushing shortens the lever arm, constraints and bars act
// as their meanings say, and the factors respond to friction and live load as they must.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tests/engine/engine_library.h"

namespace tavo::testing {
namespace {

EngineLibrary& engine()
{
    return EngineLibrary::shared();
}

enum class Collapse { tips, slides };

struct BlockRow {
    const char* name;
    BlockOnBase block;
    double expected;
    Collapse mode;
};

// Hand checks, for a block B wide and H high of weight W with P at the top pushing +x:
//   tipping about the right toe: W B / 2 = lambda P H       -> lambda = W B / (2 P H)
//   sliding on the base:         mu W = lambda P            -> lambda = mu W / P
// the lower one governs.
TEST(EnginePhysics, BlockOnBaseTipsAboutItsToeOrSlides)
{
    const BlockRow rows[] = {
        // W B / (2 P H) = 10 * 1 / (2 * 1 * 2) = 2.5 < mu W / P = 6
        {"tall block tips", {1.0, 2.0, 10.0, 1.0, 0.6}, 2.5, Collapse::tips},
        // 40 * 1.5 / (2 * 4 * 3) = 2.5 < 0.8 * 40 / 4 = 8
        {"heavy block tips", {1.5, 3.0, 40.0, 4.0, 0.8}, 2.5, Collapse::tips},
        // 10 * 2 / (2 * 1 * 1) = 10 > 0.3 * 10 / 1 = 3
        {"squat block slides", {2.0, 1.0, 10.0, 1.0, 0.3}, 3.0, Collapse::slides},
    };
    // The same blocks with the contact sent as (base, block): the normal flips, nothing else.
    std::vector<BlockRow> all(std::begin(rows), std::end(rows));
    for (const BlockRow& row : rows) {
        all.push_back(row);
        all.back().block.reversed = true;
    }
    const auto& e = engine();
    for (const BlockRow& row : all) {
        SCOPED_TRACE(::testing::Message() << row.name << (row.block.reversed ? ", reversed" : ""));
        const BlockOnBase& b = row.block;
        ASSERT_NEAR(b.solve(e), row.expected, 1e-7 * row.expected);
        EXPECT_EQ(e.wait_finished(), 1);

        // Contact 1: the base face. Its face moves with the block on the A side only.
        const auto c = e.contact(1, 1, 1.0);
        ASSERT_EQ(c.code, 0);
        EXPECT_NEAR(c.force, b.W, 1e-6 * b.W);
        EXPECT_DOUBLE_EQ(c.length, b.B);
        EXPECT_EQ(c.state, 0);
        const double base_x1 = b.reversed ? c.a1x : c.b1x, base_x2 = b.reversed ? c.a2x : c.b2x;
        // The face's ends as moved with the block.
        const double block_x1 = b.reversed ? c.b1x : c.a1x, block_y2 = b.reversed ? c.b2y : c.a2y;
        EXPECT_DOUBLE_EQ(base_x1, 0.0);  // the base does not move
        EXPECT_DOUBLE_EQ(base_x2, b.B);

        const double largest_mm = e.TAVO_get_max_block_displacement(1);
        ASSERT_GT(largest_mm, 0.0);
        const auto still = e.block(1, 2, 0.0);
        const auto moved = e.block(1, 2, 1.0);
        ASSERT_EQ(moved.code, 0);
        double dx[4], dy[4];
        for (int i = 0; i < 4; ++i) {
            dx[i] = moved.x[i] - still.x[i];
            dy[i] = moved.y[i] - still.y[i];
        }
        const double tiny = 1e-9 * largest_mm / 1000.0;
        if (row.mode == Collapse::tips) {
            // The resultant sits at the toe E2 (position 0); the toe (vertex 2) is the hinge.
            EXPECT_NEAR(c.position, 0.0, 1e-9);
            EXPECT_NEAR(dx[1], 0.0, tiny);
            EXPECT_NEAR(dy[1], 0.0, tiny);
            EXPECT_GT(dx[3], 0.0);  // the top left corner swings towards +x
            EXPECT_GT(dy[0], 0.0);  // the heel lifts
            EXPECT_NEAR(std::hypot(dx[3], dy[3]), largest_mm / 1000.0, tiny);
        } else {
            // A slide without rotation: every corner moves by one step, which, by the normality
            // of the friction cone (associated flow), rises at mu per unit of slip.
            for (int i = 0; i < 4; ++i) {
                EXPECT_NEAR(dx[i], dx[0], tiny);
                EXPECT_NEAR(dy[i], dy[0], tiny);
            }
            EXPECT_GT(dx[0], 0.0);
            EXPECT_NEAR(dy[0], b.mu * dx[0], tiny);
            EXPECT_NEAR(std::hypot(dx[0], dy[0]), largest_mm / 1000.0, tiny);
        }
        // The live load's point moves with the block; the base face end on A with it too.
        int32_t block = 0;
        double lx = 0, ly = 0;
        ASSERT_EQ(e.TAVO_get_displaced_load(1, 2, 1.0, &block, &lx, &ly), 0);
        EXPECT_EQ(block, 2);
        EXPECT_NEAR(block_x1 - 0.0, dx[0], tiny);
        EXPECT_NEAR(block_y2 - 0.0, dy[1], tiny);
    }
}

struct CrushingRow {
    const char* name;
    double strength;  // kN/m2
    double width;     // m
    double expected;
};

// With crushing strength sigma and width d the hinge is a compressed zone z = W / (sigma d)
// with the resultant at z / 2 from the toe: W (B - z) / 2 = lambda P H. For B = 1, H = 2,
// W = 10, P = 1:
TEST(EnginePhysics, CrushingStrengthMovesTheHingeInByHalfTheCompressedZone)
{
    const CrushingRow rows[] = {
        {"z = 0.1", 100.0, 1.0, 10.0 * (1.0 - 0.1) / 4.0},  // 2.25
        {"z = 0.1, wider", 50.0, 2.0, 10.0 * (1.0 - 0.1) / 4.0},
        {"z = 0.5", 20.0, 1.0, 10.0 * (1.0 - 0.5) / 4.0},  // 1.25
    };
    const auto& e = engine();
    const BlockOnBase b{1.0, 2.0, 10.0, 1.0, 0.6};
    for (const CrushingRow& row : rows) {
        SCOPED_TRACE(row.name);
        e.close_and_wait();
        e.TAVO_open_bridge(2, row.strength, 1, 1e-9, 200, 0.6, 2, 2, 0.6, 0.6, row.width);
        b.send(e, 2);
        e.TAVO_solve();
        ASSERT_NE(e.wait_finished(), 0);
        for (int32_t lc = 1; lc <= 2; ++lc) {
            EXPECT_NEAR(e.TAVO_get_load_factor(lc), row.expected, 1e-6) << lc;
            const auto c = e.contact(lc, 1, 0.0);
            const double z = b.W / (row.strength * row.width);
            EXPECT_NEAR(c.position, z / 2.0 / b.B, 1e-6);  // the resultant z / 2 from the toe
        }

        // The log: each case opens with the rigid iteration (2.5) and crushes in at least one
        // more, numbers run on over both cases, and only each case's last iteration has status 1.
        int32_t finished = 0, current = 0, count = 0;
        e.TAVO_get_status(&finished, &current, &count);
        ASSERT_GE(count, 4);
        int32_t previous_case = 0, previous_status = 1;
        for (int32_t i = 1; i <= count; ++i) {
            int32_t it = i, lc = 0, status = -1;
            double f = 0;
            ASSERT_EQ(e.TAVO_get_analysis_details(&it, &lc, &f, &status), 0);
            EXPECT_EQ(it, i);
            if (lc != previous_case) {
                EXPECT_EQ(lc, previous_case + 1);
                EXPECT_EQ(previous_status, 1);  // the case before ended converged
                EXPECT_NEAR(f, 2.5, 1e-7);
            }
            if (status == 1) {
                EXPECT_EQ(f, e.TAVO_get_load_factor(lc));
            }
            previous_case = lc;
            previous_status = status;
        }
        EXPECT_EQ(previous_case, 2);
        EXPECT_EQ(previous_status, 1);
        int32_t beyond = count + 1, lc = 0, status = 0;
        double f = 0;
        EXPECT_NE(e.TAVO_get_analysis_details(&beyond, &lc, &f, &status), 0);
        EXPECT_EQ(beyond, count + 1);
    }
}

// The same block with its base sent twice, once from each side (as the faces between two rings
// are): the two contacts are one joint and crush as one, at the same zone and factor.
TEST(EnginePhysics, AJointSentAsTwoContactsCrushesAsOne)
{
    const auto& e = engine();
    const BlockOnBase b{1.0, 2.0, 10.0, 1.0, 0.6};
    for (const double strength : {100.0, 20.0}) {
        SCOPED_TRACE(strength);
        e.close_and_wait();
        e.TAVO_open_bridge(1, strength, 1, 1e-9, 200, 0.6, 2, 2, 0.6, 0.6, 1.0);
        b.send(e);
        e.TAVO_add_contact_by_block_no(1, 2, 0.0, 0.0, b.B, 0.0, b.mu);
        e.TAVO_solve();
        ASSERT_NE(e.wait_finished(), 0);
        const double z = b.W / strength;
        EXPECT_NEAR(e.TAVO_get_load_factor(1), b.W * (b.B - z) / (2.0 * b.H), 1e-6);
    }
}

// A block of width B and height H (weight W) held only by friction between two fixed walls, its
// vertical faces the contacts, a live load P down on its top. As rigid blocks it is locked: the
// walls may press on it as hard as need be. Masonry of strength sigma and width d carries at
// most sigma d H on each face, so it slips at lambda = (2 mu sigma d H - W) / P, reached by the
// crushing iterations from a first pass with every face's force so bounded.
TEST(EnginePhysics, LockedBlockOfFiniteStrengthHasItsFiniteCapacity)
{
    const double B = 1.0, H = 1.0, W = 10.0, P = 1.0, mu = 0.5, d = 1.0;
    const auto& e = engine();
    auto solve = [&](int32_t type, double strength) {
        e.close_and_wait();
        e.TAVO_open_bridge(1, strength, type, 1e-6, 20, 0.6, 2, 2, mu, mu, d);
        e.add_rect(-1.0, 0.0, 0.0, H, 2, 1);
        e.add_rect(B, 0.0, B + 1.0, H, 2, 2);
        e.add_rect(0.0, 0.0, B, H, 1, 3);
        e.TAVO_add_load(1, 0.0, 0.0, 90.0, W, 1);
        e.TAVO_add_load(1, 0.0, H / 2.0, 90.0, P, 2);
        e.TAVO_add_contact_by_block_no(3, 1, 0.0, H, 0.0, 0.0, mu);
        e.TAVO_add_contact_by_block_no(3, 2, B, 0.0, B, H, mu);
        e.TAVO_solve();
        EXPECT_NE(e.wait_finished(), 0);
        return e.TAVO_get_load_factor(1);
    };
    EXPECT_EQ(solve(2, 10.0), kNone) << "rigid: locked";
    double previous = kNone;
    for (const double sigma : {100.0, 50.0, 20.0}) {
        SCOPED_TRACE(sigma);
        const double f = solve(1, sigma);
        EXPECT_NEAR(f, (2.0 * mu * sigma * d * H - W) / P, 1e-6);
        EXPECT_LT(f, previous);
        previous = f;
        // The log opens with the rigid pass, which has no load factor.
        int32_t it = 1, lc = 0, status = -1;
        double first = 0.0;
        ASSERT_EQ(e.TAVO_get_analysis_details(&it, &lc, &first, &status), 0);
        EXPECT_EQ(first, kNone);
        EXPECT_EQ(status, 0);
    }
    // Too weak to carry even its own weight: no solution.
    EXPECT_EQ(solve(1, 5.0), kNone);
}

// The crushed zone of the block on its base, z = 10 / 23 of the base, is no fixed breakpoint:
// the first crushing iteration's chords keep the hinge a little further in than the zone needs
// (a safe factor just below the exact one); the next, with the base's force as a breakpoint,
// reaches it, and the one after finds nothing to refine. An iteration limit of 2 ends the case
// on the first, unconverged, on the safe factor.
TEST(EnginePhysics, CrushingIterationsRiseToTheExactZoneAndTheLimitKeepsTheSafeFactor)
{
    const auto& e = engine();
    const double exact = 10.0 * (1.0 - 10.0 / 23.0) / 4.0;
    for (const int32_t limit : {2, 4}) {
        SCOPED_TRACE(limit);
        e.close_and_wait();
        e.TAVO_open_bridge(1, 23.0, 1, 1e-6, limit, 0.6, 2, 2, 0.6, 0.6, 1.0);
        BlockOnBase{1.0, 2.0, 10.0, 1.0, 0.6}.send(e);
        e.TAVO_solve();
        ASSERT_EQ(e.wait_finished(), 1);
        int32_t finished = 0, current = 0, count = 0;
        e.TAVO_get_status(&finished, &current, &count);
        ASSERT_EQ(count, limit);
        int32_t it = limit, lc = 0, status = -1;
        double f = 0;
        ASSERT_EQ(e.TAVO_get_analysis_details(&it, &lc, &f, &status), 0);
        EXPECT_EQ(f, e.TAVO_get_load_factor(1));
        if (limit == 2) {
            EXPECT_EQ(status, 0);
            EXPECT_LT(f, exact - 1e-6);
            EXPECT_GT(f, 0.97 * exact);
        } else {
            EXPECT_EQ(status, 1);
            EXPECT_NEAR(f, exact, 1e-7);
        }
    }
}

struct ConstraintRow {
    std::vector<int32_t> codes;
    double expected;  // kNone: locked
    int32_t state;
};

// The tall block (tips at 2.5 about its toe E2, slides at 6). Code 1 locks rotation about E1
// (the heel), which this mechanism does not use; code 4 locks the toe hinge, leaving the slide;
// 10 stops sliding, leaving the tip; 4 + 10 leave nothing (rotating about the heel would push the
// toe into the base): locked.
TEST(EnginePhysics, ConstraintCodesLockTheirHingeOrSliding)
{
    const ConstraintRow rows[] = {
        {{}, 2.5, 0},         {{1}, 2.5, 1},    {{4}, 6.0, 4},     {{5}, 6.0, 5},
        {{10}, 2.5, 10},      {{11}, 2.5, 11},  {{14}, kNone, 14}, {{15}, kNone, 15},
        {{4, 10}, kNone, 14}, {{1, 4}, 6.0, 5}, {{4, 4}, 6.0, 4},
    };
    const auto& e = engine();
    for (const ConstraintRow& row : rows) {
        std::string name = "codes";
        for (int32_t c : row.codes) name += " " + std::to_string(c);
        SCOPED_TRACE(name);
        e.close_and_wait();
        e.open_rigid(1);
        BlockOnBase{1.0, 2.0, 10.0, 1.0, 0.6}.send(e);
        for (int32_t c : row.codes) EXPECT_EQ(e.TAVO_add_constraint_by_block_no(1, 2, c), 0);
        e.TAVO_solve();
        e.wait_finished();
        const double f = e.TAVO_get_load_factor(1);
        if (row.expected == kNone) {
            EXPECT_EQ(f, kNone);
        } else {
            EXPECT_NEAR(f, row.expected, 1e-7);
        }
        EXPECT_EQ(e.contact(1, 1, 0.0).state, row.state);
        EXPECT_EQ(e.TAVO_get_case_state(1),
                  row.expected == kNone ? TAVO_CASE_LOCKED : TAVO_CASE_SOLVED);
    }
}

// No solution: a block whose centroid (x = 0.5) lies beyond the end of its base face (x = 0.3)
// cannot stand, and the live load pushing the same way cannot help; a case without live load
// has nothing to collapse under.
TEST(EnginePhysics, UnstableOrUnloadedCasesHaveNoLoadFactor)
{
    const auto& e = engine();
    BlockOnBase overhang{1.0, 1.0, 10.0, 1.0, 0.6};
    overhang.contact_end = 0.3;
    EXPECT_EQ(overhang.solve(e), kNone);
    EXPECT_EQ(e.TAVO_get_case_state(1), TAVO_CASE_UNSTABLE);
    EXPECT_EQ(e.TAVO_get_max_block_displacement(1), 0.0);
    const auto c = e.contact(1, 1, 5.0);
    ASSERT_EQ(c.code, 0);  // contacts stay drawable, unmoved and without force
    EXPECT_EQ(c.force, 0.0);
    EXPECT_EQ(c.position, 0.5);
    EXPECT_EQ(c.a2x, 0.3);

    // Case 2 has only the dead load; case 3 a doubled live load, so it is critical.
    e.close_and_wait();
    e.open_rigid(3);
    e.add_rect(-1.0, -1.0, 2.0, 0.0, 2, 1);
    e.add_rect(0.0, 0.0, 1.0, 2.0, 1, 2);
    for (int32_t lc = 1; lc <= 3; ++lc) e.TAVO_add_load(lc, 0.0, 0.0, 90.0, 10.0, 1);
    e.TAVO_add_load(1, 0.0, 1.0, 180.0, 1.0, 2);
    e.TAVO_add_load(3, 0.0, 1.0, 180.0, 2.0, 2);
    e.TAVO_add_contact_by_block_no(2, 1, 0.0, 0.0, 1.0, 0.0, 0.6);
    e.TAVO_solve();
    EXPECT_EQ(e.wait_finished(), 3);
    EXPECT_NEAR(e.TAVO_get_load_factor(1), 2.5, 1e-7);
    EXPECT_EQ(e.TAVO_get_load_factor(2), kNone);
    EXPECT_NEAR(e.TAVO_get_load_factor(3), 1.25, 1e-7);
    EXPECT_EQ(e.TAVO_get_case_state(1), TAVO_CASE_SOLVED);
    EXPECT_EQ(e.TAVO_get_case_state(2), TAVO_CASE_NO_LIVE_LOAD);
    EXPECT_EQ(e.TAVO_get_case_state(4), TAVO_CASE_FAILED);
}

// Every case carries the same dead load, so a case that no load factor keeps standing decides
// the answer: the overhanging block tips under its own weight, and case 1's live load pushes
// the same way. Case 2's pushes back and holds it from 2 until it tips the other way at
// W 0.5 / P = 5, yet without that push the block falls: no factor either.
TEST(EnginePhysics, CaseUnstableUnderItsOwnWeightIsCriticalBeforeAnyFactor)
{
    const auto& e = engine();
    e.close_and_wait();
    e.open_rigid(2);
    e.add_rect(-1.0, -1.0, 2.0, 0.0, 2, 1);
    e.add_rect(0.0, 0.0, 1.0, 1.0, 1, 2);
    for (int32_t lc = 1; lc <= 2; ++lc) e.TAVO_add_load(lc, 0.0, 0.0, 90.0, 10.0, 1);
    e.TAVO_add_load(1, 0.0, 0.5, 180.0, 1.0, 2);
    e.TAVO_add_load(2, 0.0, 0.5, 0.0, 1.0, 2);
    e.TAVO_add_contact_by_block_no(2, 1, 0.0, 0.0, 0.3, 0.0, 0.6);
    e.TAVO_solve();
    EXPECT_EQ(e.wait_finished(), 1);
    EXPECT_EQ(e.TAVO_get_load_factor(1), kNone);
    EXPECT_EQ(e.TAVO_get_case_state(1), TAVO_CASE_UNSTABLE);
    EXPECT_EQ(e.TAVO_get_load_factor(2), kNone);
    EXPECT_EQ(e.TAVO_get_case_state(2), TAVO_CASE_UNSTABLE);
}

// A contact's normal points into block A whatever A's shape. Block 3 (1 kN, a parallelogram
// from (0, 0)-(0.5, 0.1) up to y + 1) stands on the sloping face (0, 0)-(0.5, 0.1) of a heavy
// wedge (0, 0), (2, 0), (2, 1), (0.5, 0.1) whose centroid (1.42, 0.33) lies above that face's
// line, like a pier's top block under a springing of several rings. A push P = 1 at block 3's
// top (y 1.05) tips it about its toe (0.5, 0.1): 1 * 0.25 = lambda * 0.95. Sent with the wedge
// as block A, the face once took the wedge's centroid for its side and could only pull.
TEST(EnginePhysics, ContactNormalPointsIntoBlockAWhereItsCentroidLiesBeyondTheFace)
{
    const auto& e = engine();
    for (const bool wedge_first : {true, false}) {
        SCOPED_TRACE(wedge_first ? "sent as (wedge, block)" : "sent as (block, wedge)");
        e.close_and_wait();
        e.open_rigid(1);
        e.add_rect(-1.0, -1.0, 3.0, 0.0, 2, 1);
        e.TAVO_add_block(0.0, 0.0, 1, 2.0, 0.0, 1, 2.0, 1.0, 2, 0.5, 0.1, 2, 1, 1, 2);
        e.TAVO_add_load(1, 0.0, 0.0, 90.0, 50.0, 1);
        e.TAVO_add_block(0.0, 0.0, 1, 0.5, 0.1, 1, 0.5, 1.1, 2, 0.0, 1.0, 2, 1, 1, 3);
        e.TAVO_add_load(1, 0.0, 0.0, 90.0, 1.0, 1);
        e.TAVO_add_load(1, 0.0, 0.5, 180.0, 1.0, 2);
        e.TAVO_add_contact_by_block_no(2, 1, 0.0, 0.0, 2.0, 0.0, 0.6);
        if (wedge_first) {
            e.TAVO_add_contact_by_block_no(2, 3, 0.5, 0.1, 0.0, 0.0, 0.6);
        } else {
            e.TAVO_add_contact_by_block_no(3, 2, 0.0, 0.0, 0.5, 0.1, 0.6);
        }
        e.TAVO_solve();
        EXPECT_EQ(e.wait_finished(), 1);
        EXPECT_EQ(e.TAVO_get_case_state(1), TAVO_CASE_SOLVED);
        EXPECT_NEAR(e.TAVO_get_load_factor(1), 0.25 / 0.95, 1e-7);
        const auto c = e.contact(1, 2, 0.0);
        ASSERT_EQ(c.code, 0);
        // The face carries all of block 3's load, (lambda P, -W), along its normal.
        const double lambda = 0.25 / 0.95;
        EXPECT_NEAR(c.force, (0.1 * lambda + 0.5 * 1.0) / std::hypot(0.5, 0.1), 1e-6);
    }
}

// Where the outlines of blocks A and B overlap across a face, both on one side of it, the face's
// order tells which side A lies on: to the left of its first point -> its second. Block 3 (1 kN) is
// a sliver sent upside down, its outline from y 1 down to 0.9, on the level top (0, 1)-(1, 1) of a
// heavy block 2: both outlines lie below that face, as a support's top block lies under a springing
// joint that falls below the support's top. Sent left to right, the face holds block 3 up, and a
// push of 1 slides it at mu W: lambda = 0.6. The side once came from block 3's centroid, below the
// face, so the face could only pull it down and the case was unstable under its own weight.
TEST(EnginePhysics, ContactNormalFollowsTheFaceOrderWhereTheOutlinesOverlapAcrossIt)
{
    const auto& e = engine();
    e.close_and_wait();
    e.open_rigid(1);
    e.add_rect(-1.0, -1.0, 2.0, 0.0, 2, 1);
    e.add_rect(0.0, 0.0, 1.0, 1.0, 1, 2);
    e.TAVO_add_load(1, 0.0, 0.0, 90.0, 50.0, 1);
    e.TAVO_add_block(0.0, 1.0, 2, 1.0, 1.0, 2, 1.0, 0.9, 1, 0.0, 0.9, 1, 1, 1, 3);
    e.TAVO_add_load(1, 0.0, 0.0, 90.0, 1.0, 1);
    e.TAVO_add_load(1, 0.0, 0.0, 180.0, 1.0, 2);
    e.TAVO_add_contact_by_block_no(2, 1, 0.0, 0.0, 1.0, 0.0, 0.6);
    e.TAVO_add_contact_by_block_no(3, 2, 0.0, 1.0, 1.0, 1.0, 0.6);
    e.TAVO_solve();
    EXPECT_EQ(e.wait_finished(), 1);
    ASSERT_EQ(e.TAVO_get_case_state(1), TAVO_CASE_SOLVED);
    EXPECT_NEAR(e.TAVO_get_load_factor(1), 0.6, 1e-7);
}

// Where the joints of two rings do not meet, an interface face runs from a corner of the upper
// block to a corner of the lower one: it lies inside the upper block, a sagitta off its lower
// side, and just off the face that block is on both sides. Block 2 is such a block, long and
// sloping like a voussoir of an arch: lower side (0, 0)-(2, -0.8), centroid (1, -0.25), below
// the line of the face (0, 0)-(0.2, 0) it stands on, 0.04 inside it at the face's middle. Its
// weight (1 kN) and a push P = 1 at (0.1, 0.5) act over the face's middle: it tips about the
// toe (0.2, 0) at 1 * 0.1 = lambda * 0.5. The face once took the centroid for block 2's side and
// could only pull, so block 2 hung from the ground block.
TEST(EnginePhysics, ContactNormalPointsIntoBlockAWhereTheFaceLiesInsideIt)
{
    const auto& e = engine();
    for (const bool upper_first : {true, false}) {
        SCOPED_TRACE(upper_first ? "sent as (upper, ground)" : "sent as (ground, upper)");
        e.close_and_wait();
        e.open_rigid(1);
        e.add_rect(-1.0, -1.0, 0.2, -0.1, 2, 1);
        e.TAVO_add_block(0.0, 0.0, 1, 2.0, -0.8, 1, 2.0, -0.5, 2, 0.0, 0.3, 2, 2, 1, 2);
        e.TAVO_add_load(1, -0.9, 0.25, 90.0, 1.0, 1);
        e.TAVO_add_load(1, -0.9, 0.75, 180.0, 1.0, 2);
        if (upper_first) {
            e.TAVO_add_contact_by_block_no(2, 1, 0.0, 0.0, 0.2, 0.0, 0.6);
        } else {
            e.TAVO_add_contact_by_block_no(1, 2, 0.2, 0.0, 0.0, 0.0, 0.6);
        }
        e.TAVO_solve();
        EXPECT_EQ(e.wait_finished(), 1);
        EXPECT_EQ(e.TAVO_get_case_state(1), TAVO_CASE_SOLVED);
        EXPECT_NEAR(e.TAVO_get_load_factor(1), 0.2, 1e-7);
    }
}

struct BarRow {
    const char* name;
    double pull, push;  // capacity1 (+x on the block), capacity2 (-x)
    double expected;
    int32_t status;
};

// The squat block slides at mu W / P = 3 (tipping at 10). A bar to the ground that can push the
// block towards -x with C adds C to the sliding resistance: (mu W + C) / P; one that can only
// push towards +x does nothing against this slide.
TEST(EnginePhysics, BarElementAddsItsCapacityToTheSlidingResistance)
{
    const BarRow rows[] = {
        {"resists the slide", 0.0, 5.0, 8.0, 1},
        {"wrong way", 5.0, 0.0, 3.0, 0},
        {"both ways", 2.0, 1.0, 4.0, 1},
    };
    const auto& e = engine();
    using End = BlockOnBase::BarEnd;
    for (End end : {End::ground, End::point_in_base, End::block_numbers}) {
        for (const BarRow& row : rows) {
            SCOPED_TRACE(::testing::Message() << row.name << ", end 2 kind " << int(end));
            BlockOnBase b{2.0, 1.0, 10.0, 1.0, 0.3};
            b.bar_pull = row.pull;
            b.bar_push = row.push;
            b.bar_end = end;
            EXPECT_NEAR(b.solve(e), row.expected, 1e-7);
            int32_t status = -1, block = -1;
            ASSERT_EQ(e.TAVO_get_bar_element_status(1, 1, &status, &block), 0);
            EXPECT_EQ(status, row.status);
            EXPECT_EQ(block, 2);
        }
    }
}

// Regression: a bar may name a block that is added after it (the program hands the fill
// element to the right abutment over before that abutment's top block). The 2 m x 1 m block of
// 10 kN with friction 0.3 and a 5 kN bar resisting the slide slides at (0.3 x 10 + 5) / 1 = 8,
// below its tipping factor 10 x 2 / (2 x 1 x 1) = 10.
TEST(EnginePhysics, BarNamingABlockAddedLaterTakesPart)
{
    const auto& e = engine();
    e.close_and_wait();
    e.open_rigid(1);
    e.add_rect(0.0, 0.0, 2.0, 1.0, 1, 1);  // block 1: the free block
    e.TAVO_add_load(1, 0.0, 0.0, 90.0, 10.0, 1);
    e.TAVO_add_load(1, 0.0, 0.5, 180.0, 1.0, 2);
    EXPECT_EQ(e.TAVO_add_bar_element_by_block_nos(1.0, 0.0, 1, -0.5, 0.0, 2, 0.0, 5.0), 0);
    e.add_rect(-1.0, -1.0, 3.0, 0.0, 2, 2);  // block 2: the fixed base, added after the bar
    e.TAVO_add_contact_by_block_no(1, 2, 0.0, 0.0, 2.0, 0.0, 0.3);
    e.TAVO_solve();
    ASSERT_EQ(e.wait_finished(), 1);
    EXPECT_NEAR(e.TAVO_get_load_factor(1), 8.0, 1e-7);
    int32_t status = -1, block = -1;
    ASSERT_EQ(e.TAVO_get_bar_element_status(1, 1, &status, &block), 0);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(block, 1);
}

// Factors must respond monotonically to friction and inversely to the live load, for the
// blocks and for an arch whose mechanism is found by the programme.
TEST(EnginePhysics, HalvingFrictionNeverRaisesAndDoublingLiveLoadsHalves)
{
    const auto& e = engine();
    struct Case {
        const char* name;
        std::vector<double> frictions;  // each half the one before, while the structure stands
        std::function<double(double mu, double scale)> solve;
    };
    const Case cases[] = {
        {"tall block",
         {0.8, 0.4, 0.2, 0.1, 0.05},
         [&](double mu, double s) {
             return BlockOnBase{1.0, 2.0, 10.0, s, mu}.solve(e);
         }},
        {"squat block",
         {0.8, 0.4, 0.2, 0.1, 0.05},
         [&](double mu, double s) {
             return BlockOnBase{2.0, 1.0, 10.0, s, mu}.solve(e);
         }},
        // Below mu = 0.2 this arch's joints near the springings slip under its own weight.
        {"arch",
         {0.8, 0.4},
         [&](double mu, double s) {
             Arch a;
             a.mu = mu;
             a.P = 10.0 * s;
             a.open_and_send(e);
             e.TAVO_solve();
             e.wait_finished();
             return e.TAVO_get_load_factor(1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double previous = kNone;
        for (double mu : c.frictions) {
            const double f = c.solve(mu, 1.0);
            ASSERT_NE(f, kNone) << "mu " << mu;
            EXPECT_LE(f, previous * (1.0 + 1e-9)) << "mu " << mu;
            previous = f;
        }
        const double single = c.solve(0.6, 1.0);
        EXPECT_NEAR(c.solve(0.6, 2.0), single / 2.0, 1e-7 * single);
    }
}

// The arch collapses under a point load by a mechanism of (at least) four hinges, each at a
// face end, with positive work of the live load.
TEST(EnginePhysics, ArchCollapsesThroughFourHinges)
{
    const auto& e = engine();
    Arch a;
    a.open_and_send(e);
    e.TAVO_solve();
    ASSERT_EQ(e.wait_finished(), 1);
    const double f = e.TAVO_get_load_factor(1);
    ASSERT_NE(f, kNone);
    EXPECT_GT(f, 0.0);
    // Relative rotation across each contact of the mechanism: a hinge where faces turn apart.
    const double largest = e.TAVO_get_max_block_displacement(1) / 1000.0;
    ASSERT_GT(largest, 0.0);
    int hinges = 0;
    for (int32_t k = 1; k <= a.voussoirs + 1; ++k) {
        const auto c = e.contact(1, k, 1.0);
        ASSERT_EQ(c.code, 0);
        const double gap1 = std::hypot(c.a1x - c.b1x, c.a1y - c.b1y);
        const double gap2 = std::hypot(c.a2x - c.b2x, c.a2y - c.b2y);
        if (std::max(gap1, gap2) > 1e-6 * largest) {
            ++hinges;
            // The face opens about one end: the resultant sits at the end that stays shut.
            EXPECT_TRUE(gap1 < 1e-6 * largest || gap2 < 1e-6 * largest) << "contact " << k;
            EXPECT_NEAR(c.position, gap1 < gap2 ? 1.0 : 0.0, 1e-6) << "contact " << k;
        }
    }
    EXPECT_GE(hinges, 4);
}

// The barrier (the engine's method for large programmes, forced here on small ones through the
// measurement variable of the benches' method-choice build) gives the dual simplex's factors,
// mechanisms and verdicts: hand-checked blocks, a block with no equilibrium (the dual simplex
// confirms what the barrier cannot prove), an arch with its hinges, and load cases warm-started
// from the barrier's basis.
TEST(EnginePhysics, TheBarrierGivesTheDualSimplexAnswers)
{
#ifndef TAVO_METHOD_CHOICE_DIR
    GTEST_SKIP() << "needs the benches' method-choice build (TAVO_BUILD_BENCH)";
#else
    const EngineLibrary e = EngineLibrary::open_fresh(TAVO_METHOD_CHOICE_DIR "/libtavo_1_5.so");
    struct Results {
        std::vector<double> factors;
        double displacement = 0.0;
    };
    auto run = [&](const char* method) {
        ::setenv("TAVO_ENGINE_METHOD", method, 1);
        Results r;
        r.factors.push_back(BlockOnBase{1.0, 2.0, 10.0, 1.0, 0.6}.solve(e));
        r.factors.push_back(BlockOnBase{2.0, 1.0, 10.0, 1.0, 0.3}.solve(e));
        BlockOnBase overhang{1.0, 1.0, 10.0, 1.0, 0.6};
        overhang.contact_end = 0.3;
        r.factors.push_back(overhang.solve(e));
        e.close_and_wait();
        Arch a;
        a.voussoirs = 40;
        a.cases = 6;
        a.open_and_send(e);
        e.TAVO_solve();
        EXPECT_GE(e.wait_finished(), 1);
        for (int32_t c = 1; c <= a.cases; ++c) r.factors.push_back(e.TAVO_get_load_factor(c));
        r.displacement = e.TAVO_get_max_block_displacement(1);
        e.close_and_wait();
        ::unsetenv("TAVO_ENGINE_METHOD");
        return r;
    };
    const Results dual = run("dual");
    const Results barrier = run("barrier");
    ASSERT_EQ(dual.factors.size(), barrier.factors.size());
    EXPECT_NEAR(dual.factors[0], 2.5, 1e-7);
    EXPECT_NEAR(dual.factors[1], 3.0, 1e-7);
    EXPECT_EQ(dual.factors[2], kNone);
    for (std::size_t i = 0; i < dual.factors.size(); ++i) {
        SCOPED_TRACE(i);
        if (dual.factors[i] == kNone) {
            EXPECT_EQ(barrier.factors[i], kNone);
        } else {
            EXPECT_NEAR(barrier.factors[i], dual.factors[i], 1e-7 * dual.factors[i]);
        }
    }
    EXPECT_GT(dual.displacement, 0.0);
    EXPECT_NEAR(barrier.displacement, dual.displacement, 1e-6 * dual.displacement);
#endif
}

// The first crushing programme of a large bridge runs the barrier on a bounded copy with the
// load factor's column rescaled, then the primal simplex on the programme itself; forced here on
// an arch at finite strength (through the method-choice build), it gives the simplex route's
// factors and verdicts: dead loads that crush the ring, a ring the crushing weakens, a strong one,
// each over several load cases (the later ones warm-started from the route's basis).
TEST(EnginePhysics, TheLargeBridgesCrushingRouteGivesTheSimplexRoutesFactors)
{
#ifndef TAVO_METHOD_CHOICE_DIR
    GTEST_SKIP() << "needs the benches' method-choice build (TAVO_BUILD_BENCH)";
#else
    const EngineLibrary e = EngineLibrary::open_fresh(TAVO_METHOD_CHOICE_DIR "/libtavo_1_5.so");
    Arch a;
    a.voussoirs = 24;
    a.cases = 3;
    a.P = 40.0;
    auto run = [&](const char* method, double strength) {
        if (method != nullptr) ::setenv("TAVO_ENGINE_METHOD", method, 1);
        e.close_and_wait();
        e.TAVO_open_bridge(a.cases, strength, 1, 1e-7, 20, 0.6, 2, 2, 0.6, 0.6, 1.0);
        a.send(e);
        e.TAVO_solve();
        EXPECT_GE(e.wait_finished(), 1);
        std::vector<double> factors;
        for (int32_t c = 1; c <= a.cases; ++c) factors.push_back(e.TAVO_get_load_factor(c));
        e.close_and_wait();
        ::unsetenv("TAVO_ENGINE_METHOD");
        return factors;
    };
    a.open_and_send(e);
    e.TAVO_solve();
    ASSERT_GE(e.wait_finished(), 1);
    const double rigid = e.TAVO_get_load_factor(1);
    bool crushed = false, weakened = false;
    for (const double strength : {150.0, 700.0, 20000.0}) {
        SCOPED_TRACE(strength);
        const std::vector<double> simplex = run(nullptr, strength);
        const std::vector<double> route = run("interior", strength);
        ASSERT_EQ(simplex.size(), route.size());
        for (std::size_t i = 0; i < simplex.size(); ++i) {
            SCOPED_TRACE(i + 1);
            if (simplex[i] == kNone) {
                EXPECT_EQ(route[i], kNone);
                crushed = true;
            } else {
                EXPECT_NEAR(route[i], simplex[i], 1e-7 * simplex[i]);
                weakened = weakened || simplex[i] < 0.99 * rigid;
            }
        }
    }
    EXPECT_TRUE(crushed);
    EXPECT_TRUE(weakened);
#endif
}

}  // namespace
}  // namespace tavo::testing
