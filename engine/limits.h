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

// Largest programme (rows, as programme_size counts them) solved inside the solve call rather
// than on a thread: beyond it a thread's start (about 0.4 ms) is lost in the solve.
// Measurements: bench/README.md, kSmallProgrammeRows.
inline constexpr long kSmallProgrammeRows = 400;

// Primal and dual tolerances beyond kSmallProgrammeRows (CLP's default 1e-7): the force unit is
// the whole dead weight, so on a long bridge the default moves the load factor by up to 1e-4.
// Measurements: bench/README.md, kLargeProgrammeTolerance.
inline constexpr double kLargeProgrammeTolerance = 1e-9;

// A cold rigid solve runs the barrier (presolve, crossover, clean-up) on a programme of at least
// kBarrierLeastRows rows (as built) with kBarrierColumnsPerRow columns a row or more (spans of
// several rings) whose forces travel kBarrierLeastDepth contacts or more to the ground
// (support_depth), else the dual simplex: there the dual simplex's pivots carry forces along
// long chains of blocks and the barrier is 1.2 to 3.7 times faster, elsewhere the dual simplex
// is as fast or up to 1.9 times faster. Measurements: bench/README.md, kBarrierColumnsPerRow.
inline constexpr double kBarrierColumnsPerRow = 2.75;
inline constexpr long kBarrierLeastRows = 800;
inline constexpr int kBarrierLeastDepth = 40;

// Dead-load proofs of a crushing analysis run the dual simplex up to kBarrierProofRows rows as
// built, the barrier beyond up to kBarrierProofLargestRows (rigid iteration) or
// kBarrierCrushingProofLargestRows (crushing rows on), and the dual simplex above those: where
// the barrier is faster, and not beyond where it failed to end.
// Measurements: bench/README.md, kBarrierProofRows, kBarrierProofLargestRows,
// kBarrierCrushingProofLargestRows.
inline constexpr long kBarrierProofRows = 2000;
inline constexpr long kBarrierProofLargestRows = 60000;
inline constexpr long kBarrierCrushingProofLargestRows = 30000;

// Beyond this many rows a crushing analysis solves its rigid iteration in the rigid form and its
// first crushing programme by the barrier on the bounded form (kInteriorProofOptions): the dual
// simplex from the rigid iteration's basis needs about a pivot per row to take the crushing rows
// in, and the barrier's route is faster from 6 spans of 6 rings of 20 blocks (15,156 rows) on.
// Measurements: bench/README.md, kRigidApartRows and kInteriorProofOptions.
inline constexpr long kRigidApartRows = 15000;

// CLP's barrier options (ClpSolve special option 4): 8, the barrier scales the programme for
// itself; unscaled it stopped far off the optimum on the largest bridge.
// Measurements: bench/README.md, kBarrierOptions.
inline constexpr int kBarrierOptions = 8;

// The first crushing programme of a crushing analysis beyond kRigidApartRows rows runs the
// barrier on a copy whose crushing joints' columns are bounded by what their rows imply: the
// dead-load proof without presolve, crossover or scaling (kInteriorProofOptions), the factor with
// presolve and crossover on the copy scaled by CLP's mode kInteriorFactorScaling, its load
// factor's column in units of its largest entry; the primal simplex then finishes on the
// programme itself. Measurements: bench/README.md, kInteriorProofOptions.
inline constexpr int kInteriorProofOptions = 0;
inline constexpr int kInteriorFactorScaling = 3;

// Primal and dual tolerances of a barrier solve, crossover included: at 1e-9 crossover stops
// 1e-7 of the factor short of the dual simplex's on the largest bridge.
// Measurements: bench/README.md, kBarrierTolerance.
inline constexpr double kBarrierTolerance = 1e-10;
// Primal and dual tolerances of the barrier and its crossover on the scaled copy of a large
// bridge's first crushing programme (kInteriorProofOptions): the engine's primal simplex
// finishes on the programme itself at kLargeProgrammeTolerance and the unscaled check stays, so
// the crossover may stop at a looser basis: at kBarrierTolerance the step took 1.3 to 1.5 times
// as long, at 1e-7 the finish took longer again.
// Measurements: bench/README.md, kInteriorFactorTolerance.
inline constexpr double kInteriorFactorTolerance = 1e-8;

// Environment variable that forces the method of cold solves in the benches' method-choice build
// of the library (never the shipped one): "dual" or "barrier", or "interior": every crushing
// analysis takes the large bridges' route (kInteriorProofOptions); unset, the engine's choice.
inline constexpr const char* kMethodVariable = "TAVO_ENGINE_METHOD";

// Crushing: the breakpoints every crushable contact starts with, as fractions of the force that
// crushes its whole face: a chord's gap to the zone is (b - a)^2 / 8 of that force at most, so a
// lightly loaded hinge stays within 0.05 % of its face and none more than 1.6 % further in.
// Measurements: bench/README.md, kCrushingBreakpoints.
inline constexpr double kCrushingBreakpoints[] = {0.001, 0.01, 0.04, 0.1, 0.2, 0.35, 0.5, 0.7, 1.0};
// Chords per joint, evenly spaced, of the refinements tried before a bridge is called unstable
// under its own weight: on the fixed breakpoints a joint its dead load nearly crushes can lack
// the equilibrium the zones allow; 64 chords keep every resultant within 3e-5 of its zone.
// Measurements: bench/README.md, kStandingChords.
inline constexpr int kStandingChords[] = {16, 64};
// A contact's normal force becomes a new breakpoint unless it lies within this fraction of the
// face's crushing force of one it has (there a chord is exact to 1e-13 of that force), or the
// chords it has keep the resultant at that force no more than kBreakpointGap of the face further
// in than its zone needs.
inline constexpr double kBreakpointSpacing = 1e-6;
inline constexpr double kBreakpointGap = 1e-6;

// Crushing iterations end when the factor moves by less than this fraction of itself, or the
// project's tolerance when tighter: an answer that stops earlier depends on the solver's path.
// Measurements: bench/README.md, kCrushingTolerance.
inline constexpr double kCrushingTolerance = 1e-7;

// A simplex run may take kIterationsPerSize iterations per row and column, plus
// kIterationAllowance (sound solves take at most 0.8 a row and column); on that bound it starts
// again from scratch with CLP's perturbation forced on (kForcedPerturbation,
// platform/pivot_loop.h), then with the other method. Measurements: bench/README.md,
// kIterationsPerSize, kIterationAllowance, kForcedPerturbation.
inline constexpr long kIterationsPerSize = 5;
inline constexpr long kIterationAllowance = 2000;
// A run whose pivots go round a loop (platform/pivot_loop.h) starts again as on the iteration
// bound.

// A load factor below this, found by the primal simplex from the dead loads' equilibrium, lies
// where the dead loads may stand only within the tolerances: it stands as found when its point
// meets every row and bound within kTightTolerance, else the dual simplex decides at that
// tolerance from the basis found (the cold dual simplex when that decides neither way).
// Measurements: bench/README.md, kEdgeFactor.
inline constexpr double kEdgeFactor = 1e-7;

// An infeasibility ray proves a programme has no equilibrium when its bound gap exceeds kRayMargin
// of its multipliers' sizes times one plus their bounds: ten times what rows and bounds broken
// by kTightTolerance, as the confirming solve allows, could close. Columns whose ray sum has the
// wrong sign for a missing bound only by rounding (kRayRounding of its absolute terms) may close
// the gap only with forces beyond kRayForceBound force units (the bridge's dead load).
inline constexpr double kRayMargin = 1e-9;
inline constexpr double kRayRounding = 1e-12;
inline constexpr double kRayForceBound = 1e9;

// A crushing analysis whose rigid dead-load equilibrium overloads a joint first tries to prove
// the dead loads cannot stand within any zone (Programme::dead_load_beyond_zones), the zones
// bounded from outside by tangents of each joint's parabola at these fractions of its crushing
// force (and at the whole force, as bounds): on a weak 6-span bridge they take the share of the
// dead loads that stands from 1 (the rigid form's rays bounded alone) to 0.32.
// Measurements: bench/README.md, kZoneTangents.
inline constexpr double kZoneTangents[] = {0.25, 0.5, 0.75};
// The proof holds when less than this share of the dead loads stands within the tangents: far
// beyond the tolerances, so no chords the iterations could reach hold them within those.
inline constexpr double kZoneShareMargin = 1e-4;
// A programme of more rows than this is tried in kZoneSlices slices by its blocks' x, the first
// that proves ending the search, a smaller one whole: a whole large bridge costs a minute, a
// slice half a second, and narrower slices prove less.
// Measurements: bench/README.md, kZoneWholeRows, kZoneSlices.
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
