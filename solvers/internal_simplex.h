// Dense two-phase primal simplex of solver code 0, run in place on the session's tableau.
// Layout (n rows, m structural columns, k leading <= rows): rows 1..n constraints, row n + 1
// the working objective, row n + 2 the work equation (never scaled or pivoted); columns 1..m
// structural, m + i the slack (i <= k) or artificial (i > k) of row i, m + n + 1 the
// right-hand side, which in row n + 1 holds minus the current objective value.
#pragma once

#include <cstddef>

#include "analysis/session.h"

namespace tavo {

// Status text of a numerical failure of the solver.
inline constexpr const char* kSimplexSolverErrorText = "Error! (in simplex solver module)";
// Status text of a programme without a finite optimum: a structure unstable under dead load.
inline constexpr const char* kSimplexUnboundedText =
    "UNBOUNDED SOLUTION ( structure unstable under dead load )";

// Rows arrive scaled by 1000 from the formulation; phase 1 brings rows 1..n + 1 to unit scale.
inline constexpr double kSimplexRowScale = 1000.0;
// Optimality and pivot tolerance at unit scale: reduced costs above -1E-5 count as optimal,
// and entries below 1E-5 are never pivoted on (keeps the division well away from zero).
inline constexpr double kSimplexTolerance = 0.00001;
// Starting value of the ratio test; no quotient of a sane programme comes near it.
inline constexpr double kSimplexNoRatio = 1E+25;
// Right-hand sides (unit scale) at most this far from zero are set to zero after each pivot:
// above the round-off of a pivot on these programmes (about 1E-16 x values near 1E+3), and far
// below the values of a mechanism: the rotations of a long multi-ring bridge lie near 1E-6, and
// a threshold of 1E-9 moved their load factors by up to 2E-5.
inline constexpr double kSimplexZeroRhs = 1E-11;
// Harris ratio test: a step may leave rows this far below zero (unit scale; the shift then
// holds them at zero until the end of the phase), so that the largest entry among the rows
// that nearly tie leaves, never a tiny one that only ties exactly.
inline constexpr double kSimplexHarrisTolerance = 1E-9;
// The same for the reduced costs in the dual steps of the repair: far inside the optimality
// tolerance, so the basis stays optimal, and wide enough to pass over entries a thousand
// times smaller than their neighbours.
inline constexpr double kSimplexDualHarrisTolerance = 1E-7;
// Basis-inverse entries (unit scale) closer than this count as equal in the lexicographic
// comparison; the rows of an inverse differ by far more.
inline constexpr double kSimplexLexicographicTie = 1E-9;
// In a degenerate step a row at zero is a pivot candidate only when its entry is at least
// this share of the largest candidate entry: a tiny pivot would inflate the tableau a
// hundredfold and more, and the two-span programmes then lose the 1E-6 agreement with an
// exact solver.
inline constexpr double kSimplexStablePivotShare = 0.01;
// A pivot entry below this share of the largest magnitude in its column would multiply the
// tableau's entries by more than its inverse; its column is passed over while another column
// can lower the cost.
inline constexpr double kSimplexPivotGrowthShare = 1E-9;
// Zero steps in a row after which the rows at zero get a shift (ends a stall; the stable
// lexicographic choice alone could walk among degenerate bases for long).
inline constexpr long kSimplexDegenerateRun = 50;
// Size of that shift at unit scale: far above kSimplexZeroRhs, so shifted rows no longer tie,
// and small beside the values of a mechanism, so a few dual steps repair what it hid.
inline constexpr double kSimplexShift = 1E-6;
// A value the repair cannot raise is set to zero only up to this size; a larger deficit is a
// numerical failure, never a solution. The right-hand side never holds the shift (it is a
// column of its own), so once the shift is dropped a deficit is the basis' true value: only
// round-off may be forgiven.
inline constexpr double kSimplexShiftResidue = 1E-8;
// The check of a phase's answer against the programme's own rows: a row's residual may reach
// this share of its size (1 plus the magnitudes of its right-hand side and of its terms), a
// recomputed reduced cost the optimality tolerance plus this share of its terms. Round-off of a
// sound tableau stays orders of magnitude below; a basis singular to round-off does not.
inline constexpr double kSimplexCheckShare = 1E-7;
// Rebuilds of the tableau for a failed check of a phase's answer after which the phase ends
// as a numerical failure.
inline constexpr long kSimplexCheckRebuilds = 3;
// Pivots in a row that lower the objective by no more than round-off after which Bland's rule
// picks the pivots until one makes progress: well beyond the shift's runs, so it only acts
// where they have not ended a stall.
inline constexpr long kSimplexBlandRun = 200;
// Progress of a pivot: the objective falls by more than this share of its size (at least 1).
inline constexpr double kSimplexProgress = 1E-12;
// Iteration limit of one phase = this x (rows + columns), columns counting slacks and
// artificials: far above what a run needs on these programmes; a guard against stalling.
inline constexpr long kSimplexIterationsPerDimension = 50;

// An elimination step of at least this many multiply-and-subtract operations (changed rows x
// non-zero columns of the pivot row) shares its rows among threads; smaller ones are not worth
// waking them.
inline constexpr std::size_t kSimplexParallelWork = 200000;
// Threads of one elimination by default (the calling thread included). Since the running
// tableau keeps only its non-basic columns, waking helpers for a step costs more than they
// save: the 6.55 m span of six rings took 11.2 s on one thread and 13.9 s wall (31.5 s of
// processor) on four (bench/roads/simplex_time_bench).
inline constexpr long kSimplexDefaultThreads = 1;
// Most threads of a deferred flush (see kSimplexDeferredBytes) by default, the calling thread
// included, fewer on a machine with fewer processors: there each row takes some 30 pivots at
// once, so a helper's share is worth waking it (bench/README.md).
inline constexpr long kSimplexFlushThreads = 4;

// A tableau of at least this many bytes (rows 1..n + 1 by their non-basic columns) defers the
// bulk of each elimination step and applies it by batches of pivots, row by row while the row
// is in cache (see PhaseRun::at); smaller ones fit the processor's cache and step at once.
// The result is the same to the bit either way. The two spans of five and six rings, 1,780
// rows by 1,156 columns (16 MB), took 185 processor s in place of 344 (bench/README.md).
inline constexpr double kSimplexDeferredBytes = 4.0 * 1024 * 1024;

// Limits of one phase; the defaults are the constants above. Tests lower or raise them.
struct SimplexLimits {
    long iteration_limit = 0;  // 0: kSimplexIterationsPerDimension x (n + m + n)
    // The lexicographic ratio test and the stall shift; off only to show a programme that
    // cycles without them.
    bool anti_cycling = true;
    // Zero steps in a row before the rows at zero are shifted, and the shift's size (unit
    // scale); tests lower the run and raise the shift to reach the shift and its repair.
    long degenerate_run = kSimplexDegenerateRun;
    double shift = kSimplexShift;
    // Pivots without progress before Bland's rule takes over; 0: never (the rules above alone).
    long bland_run = kSimplexBlandRun;
    // Threads of a large elimination step or deferred flush, the calling thread included; 0:
    // TAVO_SIMPLEX_THREADS when set, else kSimplexDefaultThreads for the steps and the
    // processors up to kSimplexFlushThreads for the flushes. The result is the same to the
    // bit for any count.
    long threads = 0;
    // Elimination steps of at least this much work share their rows; tests lower it.
    std::size_t parallel_work = kSimplexParallelWork;
    // Tableaux of at least this many bytes defer their elimination; 0: kSimplexDeferredBytes
    // (or TAVO_SIMPLEX_DEFERRED_BYTES).
    double deferred_bytes = 0.0;
};

// Runs one phase on session.simplex_tableau: phase 1.0 sets up the slack and artificial
// columns and finds a feasible basis; any other value runs phase 2, which minimises the work
// equation from that basis while leaving out the last artificial_column_count columns.
// Effects: the tableau, simplex_status, basic_columns, iteration_count and the status bar.
// Phase 2 returns at once, status and tableau unchanged, when phase 1 ended non-zero.
// n, m and k come from session.lp_dimensions; raises ErrorKind::invalid_argument when they
// are inconsistent or phase 2 runs without a phase 1, and ErrorKind::subscript when the
// tableau is smaller than (0..n + 2, 0..m + n + 1).
void run_simplex_phase(AnalysisSession& session, const HostServices& hosts, double phase,
                       const SimplexLimits& limits = {});

// Value of a structural or slack column in the tableau's current basic solution: the
// right-hand side of the row it is basic in, 0 when it is not basic or no phase has run.
double simplex_column_value(const AnalysisSession& session, long column);

}  // namespace tavo
