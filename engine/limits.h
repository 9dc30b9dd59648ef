// Named limits and tolerances of the analysis engine, in one place.
#pragma once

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

// A bar's far end joins the nearest block when it lies within this fraction of the model size
// of it (the program places bar ends on block faces, so only rounding separates them); farther
// away it reacts against the ground.
inline constexpr double kBarEndSearchFraction = 0.01;

// Feasibility check of a reported optimum, in normalised units (forces divided by the total
// dead weight): ten times CLP's primal tolerance, so a sound optimum never trips it, yet a
// millionth of the dead weight, far below anything that moves a load factor.
inline constexpr double kResidualTolerance = 1e-6;

// Tolerances of the re-solve of a scaled optimum that is infeasible unscaled.
inline constexpr double kTightTolerance = 1e-10;

// A mechanism whose live-load work is below this fraction of the sum of its absolute work terms
// is numerical noise: no mechanism is reported.
inline constexpr double kMechanismWorkFraction = 1e-9;

// A bar counts as mobilised when its ends move relative to each other by more than this fraction
// of the mechanism's largest displacement.
inline constexpr double kMobilisedFraction = 1e-6;

}  // namespace tavo::engine
