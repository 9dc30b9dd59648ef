// The watch on a simplex run's pivots that both the engine and the solver stand-ins keep: a run
// whose pivots go round a loop otherwise goes on until CLP's own loop detection gives up, a
// million iterations or more.
#pragma once

#include <array>
#include <cstddef>

namespace tavo {

// A run cycles when its entering and leaving variables repeat with a period of at most
// kLongestPeriod iterations, kRepeats times over and for at least kShortest iterations: long
// enough that no run making progress is ended, short enough to end a 17-pivot loop within a few
// hundred iterations.
class PivotLoop {
public:
    static constexpr std::size_t kLongestPeriod = 64;
    static constexpr std::size_t kRepeats = 20;
    static constexpr std::size_t kShortest = 200;

    // Records one pivot; true once the pivots go round a loop.
    bool step(int entering, int leaving)
    {
        const long pivot = static_cast<long>(entering) * 0x100000L + leaving;
        for (std::size_t p = 1; p <= kLongestPeriod; ++p) {
            const bool same = count_ >= p && history_[(count_ - p) % kHistory] == pivot;
            run_[p] = same ? run_[p] + 1 : 0;
            if (run_[p] >= kRepeats * p && run_[p] >= kShortest) return true;
        }
        history_[count_ % kHistory] = pivot;
        ++count_;
        return false;
    }
    // Starts watching a new run.
    void reset()
    {
        count_ = 0;
        run_.fill(0);
    }

private:
    static constexpr std::size_t kHistory = kLongestPeriod + 1;
    std::array<long, kHistory> history_{};
    std::array<std::size_t, kLongestPeriod + 1> run_{};
    std::size_t count_ = 0;
};

// CLP's perturbation (50: always on) for the run that starts again from scratch after a loop or
// at the iteration bound: a perturbed programme has no degenerate vertex to go round.
inline constexpr int kForcedPerturbation = 50;

}  // namespace tavo
