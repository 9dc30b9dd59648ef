// The table roads' one rule for whether a check of the dead load alone proves it has no
// equilibrium: the same programme as a case's, its live-load work normalised to minus its
// value, gives the lowest load factor with an equilibrium; above 0, only a vehicle holds the
// bridge up. Within the solver's tolerance of 0 it proves nothing.
#pragma once

namespace tavo {

// The relative tolerance the table roads' solvers meet: the stand-ins are told it in their
// option files, and the internal simplex's optimum is checked to it.
inline constexpr double kTableSolverTolerance = 1E-06;

// Whether `lowest_factor` (the lowest factor with an equilibrium) lies beyond the solver's
// noise: above `tolerance` times the scale of the programme's factors, the larger of 1 and
// the case's own optimum `highest_factor` (its forces, and so its round-off, grow with it);
// a `highest_factor` that is no factor (not above 0, or not finite) scales by 1.
bool dead_load_check_proves_fall(double lowest_factor, double highest_factor, double tolerance);

}  // namespace tavo
