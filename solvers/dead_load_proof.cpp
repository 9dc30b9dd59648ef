#include "solvers/dead_load_proof.h"

#include <algorithm>
#include <cmath>

namespace tavo {

bool dead_load_check_proves_fall(double lowest_factor, double highest_factor, double tolerance)
{
    // Only a factor found scales the noise: a marker of no factor (-99999) or a negative
    // optimum is none, and must not widen the band in which a fall passes for round-off.
    const double scale =
        std::isfinite(highest_factor) && highest_factor > 0.0 ? std::max(1.0, highest_factor) : 1.0;
    return lowest_factor > tolerance * scale;
}

}  // namespace tavo
