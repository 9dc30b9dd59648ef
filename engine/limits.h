// Named limits and tolerances of the analysis engine, in one place.
#pragma once

#include <cstddef>

namespace tavo::engine {

// Load factor that stands for "none": no equilibrium, no collapse, or no result.
inline constexpr double kNoSolution = 999999999.0;

// Largest model the engine accepts; beyond these an input is refused (guards memory against a
// corrupt caller, far above the program's own bounds of 20 cases and 10000 items).
inline constexpr int kMaxLoadCases = 100;
inline constexpr int kMaxItems = 1000000;

// A contact face shorter than this (m) has no direction; the program never sends faces below
// 1E-5 m.
inline constexpr double kMinFaceLength = 1e-9;

// A contact's normal points into block A: the side is found at the points this fraction of the
// face's length either side of the face's middle, by which of the two blocks holds each (a
// millimetre off a 10 m face, far inside any real block and far beyond rounding).
inline constexpr double kFaceSideStepFraction = 1e-4;

// A bar's far end joins the nearest block when it lies within this fraction of the model size
// of it (the program places bar ends on block faces, so only rounding separates them); farther
// away it reacts against the ground.
inline constexpr double kBarEndSearchFraction = 0.01;

// Feasibility check of a reported optimum, in normalised units (forces divided by the total
// dead weight): ten times CLP's primal tolerance, so a sound optimum never trips it, yet a
// millionth of the dead weight, far below anything that moves a load factor.
inline constexpr double kResidualTolerance = 1e-6;

// Largest programme (rows, as programme_size counts them, friction rows included) solved inside
// the solve call rather than on a new thread, at CLP's default tolerances. Measured with
// bench/engine on arches of 4 rigid cases, when large programmes were still scaled (processor
// ms scaled / unscaled): 42 rows 0.63 / 0.59, 122 rows 2.5 / 1.8, 202 rows 5.3 / 3.0, 302 rows
// 7.9 / 6.6; from about 400 rows on the two are level within the noise (402 rows 15 / 20, 802
// rows 52 / 49, 1602 rows 131 / 132). Starting a thread costs about 0.4 ms an analysis, a fifth
// of a small solve and nothing beside a programme beyond this size. No programme is scaled now:
// with the friction cone's rays the 6-span, 6-ring, 40-block bridge solves unscaled (at
// kLargeProgrammeTolerance) in 3.3 s against 3.5 s scaled and re-solved.
inline constexpr long kSmallProgrammeRows = 400;

// Primal and dual tolerances of a programme beyond kSmallProgrammeRows (CLP's default 1e-7). The
// force unit is the structure's whole dead weight, so on a long bridge under one axle a row's
// residual at the default tolerance moves the load factor by up to 1e-4: the largest bridge the
// editor allows (6 spans of 6 rings of 139 blocks, 15,432 rows) gives 116.558 at 1e-7, 116.54435
// at 1e-9 and 1e-10 (and the barrier and primal solvers agree); the 6-span, 6-ring, 40-block
// bridge 161.10283 at 1e-7, 161.0994695 at 1e-9. Measured cold dual solves, unscaled (processor
// s): largest bridge 83 at 1e-7, 37 at 1e-9, 101 at 1e-10; 40-block bridge 4.4, 4.1, 3.9.
inline constexpr double kLargeProgrammeTolerance = 1e-9;

// Largest programme (rows as built) whose cold solve runs the dual simplex; beyond it CLP's
// barrier with presolve and crossover, then CLP's clean-up (the check of the unscaled rows stays,
// and a barrier that ends without an optimum is confirmed by the dual simplex from scratch).
// Measured on the 6-span, 6-ring bridges of the roads bench (rigid, 150 mm rings, 4.5 m fill),
// one case solved cold, processor s of the whole runner (analyse_project) on a machine at load
// 20, dual at 1e-9 / barrier (kBarrierOptions, kBarrierTolerance): 10-block rings (1,500 rows)
// 0.46 / 0.30, 20 (2,580) 1.3 / 0.53, 40 (4,740) 4.0 / 0.77, 80 (9,060) 21 / 3.0, 139, the
// largest bridge (15,432 rows, 54,081 columns), 79 (55,597 iterations) / 6.7-7.9 (wall 13-22 s
// at that load; the barrier before, unscaled at 1e-9, 35 processor s). Every factor agrees with
// the dual simplex's to 12 digits. The largest bridge's barrier solve, CLP's processor s:
// presolve 0.2, barrier 1.5 (43 iterations), crossover and clean-up 4.6-5.5; building the
// programme 0.4-0.9 s, the unscaled check and the read-out 1 ms each, the rest of the runner
// about 0.5 s. The barrier is now the faster from 1,500 rows on; below 2,000 rows the dual
// simplex stays, as it keeps warm starts (later load cases always start from the previous
// basis) and the examples keep their factors. A crushing analysis solves its factors by the
// simplex at any size (only its proofs may run the barrier, see kBarrierProofRows): the 6-span,
// 6-ring, 40-block bridge at 15 N/mm2 took 70 s with the barrier's cold solves and 30 s with
// the dual simplex's (same factor to 1e-8, busy machine).
inline constexpr long kBarrierProgrammeRows = 2000;

// A crushing analysis's programme holds four crushing rows per joint (free while its first, rigid
// iteration solves), several times the rigid one's rows (6 spans of 6 rings of 40 blocks: 28,836
// against 4,740). Its proofs that the dead loads stand (the factor held at 0, no objective) run
// the dual simplex up to kBarrierProofRows rows as built; beyond, CLP's barrier as in a rigid
// cold solve, up to kBarrierProofLargestRows for the rigid iteration and
// kBarrierCrushingProofLargestRows once the crushing rows are on, and the dual simplex again
// above those. From the barrier's point the factor follows by the primal simplex with CLP's
// values pass (without it, from the crossover's basis, 2 to 5 times the iterations). A barrier
// that finds no equilibrium hands over to the dual simplex, which the analysis then keeps: on a
// bridge that crushes under its own weight (2 spans of 4 rings of 20 blocks at 0.5 N/mm2) a
// barrier on each refinement of the chords took 19.6 s against the dual simplex's 5.1, one
// barrier 5.8; a rigid bridge unstable under its own weight costs one barrier more (0.35 ->
// 0.7 s on 2 spans of 4 rings of 8 mm). Measured on
// the roads bench's 6-span, 6-ring bridges with 4 m of fill at 15 N/mm2, processor s of the whole
// runner, dual / barrier proofs: 10-block rings (8,316 rows) 2.2 / 1.0, 20 (15,156) 7.6 / 2.7, 40
// (28,836) 31 / 10 (the rigid iteration's proof and factor 4.6 / 1.8, the first crushing
// iteration's 24 / 6), every factor the same but the 40-block one's, 129.6335807 / 129.6335885
// (6e-8 of it, within the iterations' tolerance). 80 (56,196 rows): the rigid iteration's proof
// 27 / 4.3, but with the crushing rows on the dual simplex took 231 s and the barrier had not
// ended after 4 minutes; the largest bridge (139, 96,552 rows): the rigid iteration's proof 96
// / 117 s (the barrier stops at its iteration limit off the optimum and the clean-up takes 73,000
// iterations), with the crushing rows on 336 s / no answer in 10 minutes.
inline constexpr long kBarrierProofRows = 2000;
inline constexpr long kBarrierProofLargestRows = 60000;
inline constexpr long kBarrierCrushingProofLargestRows = 30000;

// A crushing analysis of more rows than this (as built), whose proofs with the crushing rows on
// run the dual simplex, solves its first, rigid iteration in the rigid form (by the barrier) and
// starts its first crushing proof from the dead loads' rigid equilibrium, by the primal simplex
// with CLP's values pass: the dual simplex from the rigid iteration's basis needs about one
// pivot per row to take the crushing rows in. 6 spans of 6 rings at 15 N/mm2, processor s of
// the whole runner, before / now: 42-block rings (30,204 rows) 29 / 6 (126.6489261 /
// 126.6489332, 6e-8 of it, within the iterations' tolerance), 80 (56,196 rows) 134 / 28 (both
// 110.8675446), the largest bridge (139, 96,552 rows) no answer within 10 minutes / 106
// (101.1414274; the proof 49,000 pivots, 45 s, its factor 20,000, 37 s).
inline constexpr long kRigidApartRows = kBarrierCrushingProofLargestRows;

// CLP's barrier options (ClpSolve special option 4): 8, the barrier scales the programme for
// itself. The engine's programme is unscaled for the simplex, and its right-hand sides (parts of
// the dead weight, 1e-20 to 0.014) lie far below the barrier's starting point (100): unscaled,
// the barrier on the largest bridge stopped after 200 iterations 20 times off the optimum and
// its crossover took 24,000 simplex iterations (22 of 27 processor s); scaled, 51 iterations
// and a crossover of 164 (6 s in all, at 1e-9). Tried beside it, no better: crossover on the
// presolved programme (+256), the Cholesky's speed settings (+2048, +4096), bolder steps (+32),
// the right-hand sides multiplied by 100 or 1000 (44-56 s), the barrier without crossover
// (CLP then cleans up from the interior point: 33 s), the dual simplex after presolve.
inline constexpr int kBarrierOptions = 8;

// Primal and dual tolerances of a barrier solve, crossover included. Crossover stops at the
// first basis within its tolerances, and on a long bridge under one axle the load factor is
// sensitive to the primal one: the largest bridge gives 116.544334761 at 1e-9 (1.1e-7 below the
// dual simplex's 116.544347291), 116.544345816 at primal 1e-9 and dual 1e-10, and 116.544347291
// at 1e-10 for both (or primal 1e-10 alone), for 2.5 times the processor time of 1e-9.
inline constexpr double kBarrierTolerance = 1e-10;

// Environment variable that forces the method of cold solves for measurements: "dual" or
// "barrier"; unset (or anything else), the choice by kBarrierProgrammeRows.
inline constexpr const char* kMethodVariable = "TAVO_ENGINE_METHOD";

// Crushing: the breakpoints every crushable contact starts with, as fractions of the force that
// crushes its whole face. Chords between them bound the resultant's inset from below; the gap
// between a chord and the exact zone is (b - a)^2 / 8 of the face's crushing force at most, so
// the first breakpoint keeps a lightly loaded joint's hinge within 0.05 % of the face of its end,
// and no hinge lies more than 1.6 % of the face further in than its zone needs before the
// iterations refine the chords around the forces found. The 6-span, 6-ring, 40-block bridge of
// the roads bench at 15 N/mm2 takes 49 s (one run, busy machine; 22 s with the earlier relaxed
// iterations, whose factor was 0.3 % higher and not safe).
inline constexpr double kCrushingBreakpoints[] = {0.001, 0.01, 0.04, 0.1, 0.2, 0.35, 0.5, 0.7, 1.0};
// Chords per joint, evenly spaced, of the refinements a crushing iteration tries before it
// calls a bridge unstable under its own weight: on the fixed breakpoints a joint that its dead
// load nearly crushes can lack an equilibrium the zones allow. 64 chords keep every resultant
// within 1 / (8 x 64^2) = 3e-5 of its face's crushing force of its zone. A generated three-span
// bridge at 6 N/mm2 was called unstable on the fixed breakpoints and on 16 chords, and stands
// at 0.822 on 64 (0.840 at 7 N/mm2).
inline constexpr int kStandingChords[] = {16, 64};
// A contact's normal force becomes a new breakpoint unless it lies within this fraction of the
// face's crushing force of one it has (there a chord is exact to 1e-13 of that force), or the
// chords it has keep the resultant at that force no more than kBreakpointGap of the face further
// in than its zone needs.
inline constexpr double kBreakpointSpacing = 1e-6;
inline constexpr double kBreakpointGap = 1e-6;

// Crushing iterations end when the factor moves by less than this fraction of itself, or the
// project's tolerance when that is tighter. On the two-span example at 15 N/mm2 the factor of a
// 1 % tolerance (2.00755303) lies 3e-6 below the settled one (2.007559145), reached in two more
// iterations; a run that stops that early depends on the path the solver took to it.
inline constexpr double kCrushingTolerance = 1e-7;

// A simplex run may take kIterationsPerSize iterations per row and column of its programme, plus
// kIterationAllowance; on that bound it starts again from scratch with CLP's perturbation forced
// on (kForcedPerturbation), then with the other method. The solves of the examples and fixtures
// take at most 0.75 iterations per row and column, the largest bridge's cold dual solve 0.8
// (55,597 on 69,513). The two-span fixture at 0.2 N/mm2: a primal check from scratch at
// kTightTolerance went round a loop of 17 pivots a million times (548 s) before CLP broke off.
inline constexpr long kIterationsPerSize = 5;
inline constexpr long kIterationAllowance = 2000;
inline constexpr int kForcedPerturbation = 50;
// A run whose entering and leaving variables repeat with a period of at most kCycleLongestPeriod
// iterations, kCycleRepeats times over and for at least kCycleShortest iterations, cycles; it
// starts again as on the iteration bound.
inline constexpr std::size_t kCycleLongestPeriod = 64;
inline constexpr std::size_t kCycleRepeats = 20;
inline constexpr std::size_t kCycleShortest = 200;

// A load factor below this, found by the primal simplex from the dead loads' equilibrium, lies at
// the edge where the dead loads may stand only within the tolerances. A factor above 0 whose
// point meets every row and bound within kTightTolerance stands as found; any other is solved
// again cold by the dual simplex. A 10 m arch whose ring is within 1e-5 mm of the thinnest that
// stands got 0 from the primal simplex where the dual simplex proves no factor of 0 or more.
// On a 40-ring bisection of that arch's thickness 18 rings come here: the 6 that stand within
// kTightTolerance (factors 1e-9 to 6e-8, the cold dual simplex's to 1e-15) no longer pay for the
// cold solve (22 M instructions per runner process instead of 32 M); the other 12 get the cold
// dual simplex's verdict, no factor, as before.
inline constexpr double kEdgeFactor = 1e-7;

// An infeasibility ray proves a programme has no equilibrium when its bound gap exceeds kRayMargin
// of its multipliers' sizes times one plus their bounds: ten times what rows and bounds broken
// by kTightTolerance, as the confirming solve allows, could close. Columns whose ray sum has the
// wrong sign for a missing bound only by rounding (kRayRounding of its absolute terms) may close
// the gap only with forces beyond kRayForceBound force units (the bridge's dead load).
inline constexpr double kRayMargin = 1e-9;
inline constexpr double kRayRounding = 1e-12;
inline constexpr double kRayForceBound = 1e9;

// A crushing analysis whose rigid dead-load equilibrium puts more than its capacity on a joint
// first tries to prove that the dead loads cannot stand within any zone (see
// Programme::dead_load_beyond_zones). The zones are bounded from outside by tangents of each
// joint's parabola at these fractions of the force that crushes its face (and at the whole force,
// as bounds): on 6 spans of 6 rings of 42 blocks at 0.5 N/mm2 the share of the dead loads that
// stands within them is 1 on the bounds alone, 0.49 with the tangent at 0.5 and 0.32 with these.
inline constexpr double kZoneTangents[] = {0.25, 0.5, 0.75};
// The proof holds when less than this share of the dead loads stands within the tangents: far
// beyond the tolerances, so no chords the iterations could reach hold them within those.
inline constexpr double kZoneShareMargin = 1e-4;
// A programme of more rows than this is tried in kZoneSlices slices by the x of its blocks'
// centroids, the first that proves ending the search; a smaller one whole. 6 spans of 6 rings at
// 0.5 N/mm2, processor s of the whole runner, before / now: 42-block rings (30,204 rows; whole:
// 48 s, share 0.32) no answer in 600 / 2.0 (first slice, share 0.35), 80 (56,196 rows) no answer
// in 600 / 3.6-5.3. Narrower slices prove less: 28 slices on the 80-block rings proved nothing,
// 17 proved at 0.70 and 12 at 0.43. A slice that proves nothing costs about 0.5 s there.
inline constexpr long kZoneWholeRows = 10000;
inline constexpr int kZoneSlices = 8;

// Tolerances of the re-solve of an optimum that is infeasible unscaled, of the confirming solves,
// and of the check of a factor at the edge of 0 (kEdgeFactor).
inline constexpr double kTightTolerance = 1e-10;

// A mechanism whose live-load work is below this fraction of the sum of its absolute work terms
// is numerical noise: no mechanism is reported.
inline constexpr double kMechanismWorkFraction = 1e-9;

// A bar counts as mobilised when its ends move relative to each other by more than this fraction
// of the mechanism's largest displacement.
inline constexpr double kMobilisedFraction = 1e-6;

}  // namespace tavo::engine
