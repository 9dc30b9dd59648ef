#include "solvers/dead_load_proof.h"

#include <algorithm>
#include <cmath>

namespace tavo {

bool dead_load_check_proves_fall(double lowest_factor, double highest_factor, double tolerance)
{
    const double scale =
        std::isfinite(highest_factor) ? std::max(1.0, std::fabs(highest_factor)) : 1.0;
    return lowest_factor > tolerance * scale;
}

}  // namespace tavo
