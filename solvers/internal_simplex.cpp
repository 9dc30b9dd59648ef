// Dense two-phase primal simplex of solver code 0, run in place on the session's tableau.
#include "solvers/internal_simplex.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/errors.h"
#include "platform/number_text.h"
#include "platform/vb_math.h"

namespace tavo {
namespace {

using Status = SimplexTableau::SimplexStatus;

constexpr const char* kPhaseOnePrefix = "Solving phase 1: ";
constexpr const char* kPhaseTwoPrefix = "Solving phase 2: ";
constexpr const char* kIterationsSuffix = " iterations";
constexpr const char* kSolutionFoundText = "Solution found";
constexpr const char* kInfeasibleText =
    "NO FEASIBLE SOLUTION  ( structure geometrically 'locked' )";
constexpr const char* kIterationLimitText = "NO SOLUTION  ( iteration limit reached after";
constexpr const char* kIterationLimitSuffix = " iterations )";

// Sizes of the programme as the tableau holds it.
struct Shape {
    long m = 0;    // structural columns
    long n = 0;    // constraint rows
    long k = 0;    // leading <= rows
    long rhs = 0;  // right-hand-side column, m + n + 1
    long obj = 0;  // working objective row, n + 1
};

Shape shape_of(const AnalysisSession& session)
{
    const LpDimensions& d = session.lp_dimensions;
    Shape s;
    s.m = d.column_count;
    s.n = to_int32(d.row_count);
    s.k = static_cast<long>(d.le_row_count) + to_int32(d.boundary_row_count);
    if (s.m < 0 || s.n < 0 || s.k < 0 || s.k > s.n)
        raise_error(ErrorKind::invalid_argument, "simplex: inconsistent programme sizes");
    s.rhs = s.m + s.n + 1;
    s.obj = s.n + 1;
    return s;
}

// x[0..count) -= f * p[0..count): one multiply and one subtract per element, in any order
// and any vector width the same result (no fused multiply-add: contraction is off, since the
// AVX-512 clone could otherwise fuse them).
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
[[gnu::target_clones("avx512f", "avx2", "default"),
  gnu::optimize("tree-vectorize", "fp-contract=off")]]
#endif
void subtract_multiple(double* __restrict x, const double* __restrict p, double f,
                       std::size_t count)
{
    for (std::size_t k = 0; k < count; ++k) x[k] -= f * p[k];
}

// out[r] -= m[r] x e for every r in [0, count) whose multiplier m[r] is not 0 (the rows that
// owe the pivot); the others are left as they are, bit for bit.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
[[gnu::target_clones("avx512f", "avx2", "default"),
  gnu::optimize("tree-vectorize", "fp-contract=off")]]
#endif
void subtract_owed(double* __restrict out, const double* __restrict m, double e,
                   std::size_t count)
{
    for (std::size_t r = 0; r < count; ++r) out[r] = m[r] != 0.0 ? out[r] - m[r] * e : out[r];
}

// A pivot that a row owes under the deferred elimination: the pivot row, the row's
// multiplier, and by blocks of kOwedBlock columns the columns the pivot changes (bit j of
// word b: column b x kOwedBlock + j; the runs of the immediate step).
struct OwedPivot {
    const double* p;
    const std::uint32_t* mask;
    double f;
};
constexpr std::size_t kOwedBlock = 32;
constexpr std::uint32_t kWholeBlock = 0xFFFFFFFFU;

// Block b of x[0..count) (its kOwedBlock columns, or the rest of the row) takes the row's owed
// pivots, each element all of them in turn, x -= f x p on the columns each one changes: the
// same operations in the same order as the pivots' immediate steps, with each element held in
// registers through the pivots in place of being loaded and stored once a pivot. Contraction
// off, as in subtract_multiple.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
[[gnu::target_clones("avx512f", "avx2", "default"),
  gnu::optimize("tree-vectorize", "fp-contract=off")]]
#endif
void apply_owed(double* __restrict x, std::size_t b, std::size_t count,
                const OwedPivot* __restrict owed, std::size_t owed_count)
{
    // Four vectors of 8 named one by one, so that they stay in registers.
    using Lanes = double __attribute__((vector_size(64)));
    constexpr std::size_t kLanes = 8;
    static_assert(kOwedBlock == 4 * kLanes);
    constexpr std::size_t kBytes = sizeof(Lanes);
    const std::size_t first = b * kOwedBlock;
    double* xb = x + first;
    if (first + kOwedBlock > count) {
        for (std::size_t j = first; j < count; ++j) {
            const std::size_t bit = j - first;
            for (std::size_t i = 0; i < owed_count; ++i)
                if (((owed[i].mask[b] >> bit) & 1U) != 0) x[j] -= owed[i].f * owed[i].p[j];
        }
        return;
    }
    Lanes a0, a1, a2, a3;
    __builtin_memcpy(&a0, xb, kBytes);
    __builtin_memcpy(&a1, xb + kLanes, kBytes);
    __builtin_memcpy(&a2, xb + 2 * kLanes, kBytes);
    __builtin_memcpy(&a3, xb + 3 * kLanes, kBytes);
    for (std::size_t i = 0; i < owed_count; ++i) {
        const std::uint32_t m = owed[i].mask[b];
        if (m == 0) continue;
        const double* q = owed[i].p + first;
        const double f = owed[i].f;
        if (m == kWholeBlock) {
            Lanes v0, v1, v2, v3;
            __builtin_memcpy(&v0, q, kBytes);
            __builtin_memcpy(&v1, q + kLanes, kBytes);
            __builtin_memcpy(&v2, q + 2 * kLanes, kBytes);
            __builtin_memcpy(&v3, q + 3 * kLanes, kBytes);
            a0 -= f * v0;
            a1 -= f * v1;
            a2 -= f * v2;
            a3 -= f * v3;
        } else {
            __builtin_memcpy(xb, &a0, kBytes);
            __builtin_memcpy(xb + kLanes, &a1, kBytes);
            __builtin_memcpy(xb + 2 * kLanes, &a2, kBytes);
            __builtin_memcpy(xb + 3 * kLanes, &a3, kBytes);
            for (std::size_t j = 0; j < kOwedBlock; ++j)
                if (((m >> j) & 1U) != 0) xb[j] -= f * q[j];
            __builtin_memcpy(&a0, xb, kBytes);
            __builtin_memcpy(&a1, xb + kLanes, kBytes);
            __builtin_memcpy(&a2, xb + 2 * kLanes, kBytes);
            __builtin_memcpy(&a3, xb + 3 * kLanes, kBytes);
        }
    }
    __builtin_memcpy(xb, &a0, kBytes);
    __builtin_memcpy(xb + kLanes, &a1, kBytes);
    __builtin_memcpy(xb + 2 * kLanes, &a2, kBytes);
    __builtin_memcpy(xb + 3 * kLanes, &a3, kBytes);
}

// Helper threads that share out the rows of one elimination step with the calling thread.
// The caller hands out ranges of rows from a shared counter and takes ranges itself, so a
// helper the system holds back only delays the ranges it took.
class RowPool {
public:
    explicit RowPool(long helpers)
    {
        for (long i = 0; i < helpers; ++i) threads_.emplace_back([this] { serve(); });
    }
    RowPool(const RowPool&) = delete;
    RowPool& operator=(const RowPool&) = delete;
    ~RowPool()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
            ++generation_;
        }
        wake_.notify_all();
        for (std::thread& t : threads_) t.join();
    }

    // Calls task(first, last) over ranges that cover 0..count once each; returns when all
    // are done.
    void run(std::size_t count, const std::function<void(std::size_t, std::size_t)>& task)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            task_ = &task;
            count_ = count;
            next_.store(0);
            busy_ = threads_.size();
            ++generation_;
        }
        wake_.notify_all();
        take(task, count);
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [this] { return busy_ == 0; });
        task_ = nullptr;
    }

private:
    static constexpr std::size_t kRange = 8;  // rows per range

    void take(const std::function<void(std::size_t, std::size_t)>& task, std::size_t count)
    {
        for (;;) {
            const std::size_t first = next_.fetch_add(kRange);
            if (first >= count) return;
            task(first, std::min(count, first + kRange));
        }
    }

    void serve()
    {
        std::uint64_t seen = 0;
        for (;;) {
            const std::function<void(std::size_t, std::size_t)>* task = nullptr;
            std::size_t count = 0;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [&] { return generation_ != seen; });
                seen = generation_;
                if (stopping_) return;
                task = task_;
                count = count_;
            }
            take(*task, count);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (--busy_ == 0) done_.notify_one();
            }
        }
    }

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::uint64_t generation_ = 0;
    bool stopping_ = false;
    const std::function<void(std::size_t, std::size_t)>* task_ = nullptr;
    std::size_t count_ = 0;
    std::size_t busy_ = 0;
    std::atomic<std::size_t> next_{0};
};

// TAVO_SIMPLEX_THREADS=N sets the count of threads of both the immediate steps and the
// deferred flushes, for measurements and tests; 0 when not set.
long forced_thread_count()
{
    if (const char* forced = std::getenv("TAVO_SIMPLEX_THREADS")) {
        const long n = std::strtol(forced, nullptr, 10);
        if (n >= 1) return std::min(n, 64L);
    }
    return 0;
}

// Threads of a deferred flush by default: the processors, at most kSimplexFlushThreads.
long default_flush_threads()
{
    const auto processors = static_cast<long>(std::thread::hardware_concurrency());
    return std::clamp(processors, 1L, kSimplexFlushThreads);
}

// TAVO_SIMPLEX_DEFERRED_BYTES=N sets the size from which eliminations are deferred, for
// measurements and tests only (a huge size steps every tableau at once).
double default_deferred_bytes()
{
    if (const char* forced = std::getenv("TAVO_SIMPLEX_DEFERRED_BYTES")) {
        const double n = std::strtod(forced, nullptr);
        if (n >= 1.0) return n;
    }
    return kSimplexDeferredBytes;
}

extern "C" {
// LAPACK: LU factors with partial pivoting of a column-major matrix, and solves with them.
void dgetrf_(const int* m, const int* n, double* a, const int* lda, int* ipiv, int* info);
void dgetrs_(const char* trans, const int* n, const int* nrhs, const double* a, const int* lda,
             const int* ipiv, double* b, const int* ldb, int* info, std::size_t trans_length);
}

// The basis of a tableau factorized afresh from the programme's own columns (as the phase-1
// set-up left them), so that a column solved with it carries none of the round-off the
// tableau's pivots have gathered. A dropped row (no basic column) takes its artificial's unit
// column, which keeps the basis square; its entries mean nothing and are never read.
class BasisFactors {
public:
    // False when the basis is singular (or the programme was not kept).
    bool factor(const SimplexTableau& st, long m, long n)
    {
        m_ = m;
        n_ = n;
        if (st.programme_columns.size() != static_cast<std::size_t>(m + 1)) return false;
        lu_.assign(static_cast<std::size_t>(n * n), 0.0);
        for (long r = 1; r <= n; ++r) {
            const long j = st.basic_columns(r);
            double* column = lu_.data() + (r - 1) * n;
            if (j >= 1 && j <= m)
                put_column(st, j, column);
            else
                column[(j > m ? j - m : r) - 1] = 1.0;
        }
        pivots_.assign(static_cast<std::size_t>(n), 0);
        const int size = static_cast<int>(n);
        int info = 0;
        dgetrf_(&size, &size, lu_.data(), &size, pivots_.data(), &info);
        return info == 0;
    }

    // Column j (1..m structural, m + i the unit column of row i) of the programme into
    // column[0..n), which is zero on entry.
    void put_column(const SimplexTableau& st, long j, double* column) const
    {
        if (j > m_) {
            column[j - m_ - 1] = 1.0;
            return;
        }
        for (const auto& [i, v] : st.programme_columns[static_cast<std::size_t>(j)])
            column[i - 1] = v;
    }

    // Solves B x = a in place for `count` columns of n entries each, one after the other.
    void solve(double* columns, long count) const
    {
        const int size = static_cast<int>(n_), right = static_cast<int>(count);
        int info = 0;
        dgetrs_("N", &size, &right, lu_.data(), &size, pivots_.data(), columns, &size, &info, 1);
    }

private:
    long m_ = 0;
    long n_ = 0;
    std::vector<double> lu_;  // n x n, column-major: the factors
    std::vector<int> pivots_;
};

// The tableau while a phase runs, compacted in place within the session's table. A basic
// column is a unit column (1 in its row, 0 in the others) and takes no part in the arithmetic,
// so each row 1..n + 1 keeps only its non-basic columns, in slots 0..width - 1 (in no order),
// and its right-hand side in slot width: on the bridges' programmes two fifths of a full row,
// and the elimination streams through nearly every row at every pivot. The rows lie one after
// the other from the start of the table's storage, each padded to whole cache lines where the
// table has room (a compacted row never reaches past the start of the full row it came from,
// so compacting goes up the rows and restoring down them). Row 0, column 0 and any column past
// the right-hand side are kept aside; rows n + 2 on stay where they are. A column that enters
// the basis gives its slot to the column that leaves.
class CompactTableau {
public:
    CompactTableau(Table2<double>& t, const Shape& s, Table1<std::int32_t>& basic)
        : t_(t), s_(s), basic_(basic)
    {
    }
    CompactTableau(const CompactTableau&) = delete;
    CompactTableau& operator=(const CompactTableau&) = delete;
    ~CompactTableau() { restore(); }

    // Compacts rows 1..n + 1 around the basis in basic_columns (0: a dropped row, which has no
    // basic column). The objective row's entries in the basic columns (not yet priced out in
    // phase 2, else zero) are kept as pending(row).
    void compact()
    {
        const long n = s_.n, columns = s_.m + s_.n;
        full_ = t_.ubound(1) + 1;
        base_ = &t_(0L, 0L);
        basic_row_.assign(static_cast<std::size_t>(columns + 1), 0);
        for (long i = 1; i <= n; ++i) {
            const long j = basic_(i);
            if (j >= 1 && j <= columns) basic_row_[static_cast<std::size_t>(j)] = i;
        }
        slot_of_.assign(static_cast<std::size_t>(columns + 1), -1);
        column_of_.clear();
        for (long j = 1; j <= columns; ++j) {
            if (basic_row_[static_cast<std::size_t>(j)] != 0) continue;
            slot_of_[static_cast<std::size_t>(j)] = static_cast<long>(column_of_.size());
            column_of_.push_back(j);
        }
        width_ = static_cast<long>(column_of_.size());
        constexpr long kLine = 8;  // doubles per cache line
        stride_ = (width_ + 1 + kLine - 1) / kLine * kLine;
        if (stride_ > full_) stride_ = width_ + 1;

        const long tail = full_ - s_.rhs - 1;
        row_zero_.assign(base_, base_ + full_);
        column_zero_.assign(static_cast<std::size_t>(s_.obj + 1), 0.0);
        tail_.assign(static_cast<std::size_t>((s_.obj + 1) * tail), 0.0);
        pending_.assign(static_cast<std::size_t>(n + 1), 0.0);
        const double* o = base_ + s_.obj * full_;
        for (long i = 1; i <= n; ++i) {
            if (basic_(i) >= 1) pending_[static_cast<std::size_t>(i)] = o[basic_(i)];
        }
        for (long r = 1; r <= s_.obj; ++r) {
            const double* from = base_ + r * full_;
            column_zero_[static_cast<std::size_t>(r)] = from[0];
            std::copy(from + s_.rhs + 1, from + full_,
                      tail_.begin() + static_cast<std::ptrdiff_t>(r * tail));
        }
        for (long r = 1; r <= s_.obj; ++r) {
            const double* from = base_ + r * full_;
            double* to = row(r);
            for (long k = 0; k < width_; ++k) to[k] = from[column_of_[static_cast<std::size_t>(k)]];
            to[width_] = from[s_.rhs];
            std::fill(to + width_ + 1, to + stride_, 0.0);
        }
        compacted_ = true;
    }

    // Puts the full table back: the non-basic columns from their slots, the basic columns as
    // unit columns (in the objective row the pending entries), a dropped row's column as zeros.
    void restore() noexcept
    {
        if (!compacted_) return;
        compacted_ = false;
        const long columns = s_.m + s_.n;
        const long tail = full_ - s_.rhs - 1;
        for (long r = s_.obj; r >= 1; --r) {
            const double* from = row(r);
            double* to = base_ + r * full_;
            to[0] = column_zero_[static_cast<std::size_t>(r)];
            for (long j = 1; j <= columns; ++j) {
                const long k = slot_of_[static_cast<std::size_t>(j)];
                if (k >= 0) {
                    to[j] = from[k];
                    continue;
                }
                const long i = basic_row_[static_cast<std::size_t>(j)];
                if (i == 0)
                    to[j] = 0.0;
                else if (r == s_.obj)
                    to[j] = pending_[static_cast<std::size_t>(i)];
                else
                    to[j] = i == r ? 1.0 : 0.0;
            }
            to[s_.rhs] = from[width_];
            std::copy_n(tail_.begin() + static_cast<std::ptrdiff_t>(r * tail), tail,
                        to + s_.rhs + 1);
        }
        std::copy(row_zero_.begin(), row_zero_.end(), base_);
    }

    double* row(long r) { return base_ + (r - 1) * stride_; }  // rows 1..n + 1
    long width() const { return width_; }                      // slot of the right-hand side
    long slot(long j) const { return slot_of_[static_cast<std::size_t>(j)]; }  // -1: none
    long column(long k) const { return column_of_[static_cast<std::size_t>(k)]; }
    double& pending(long i) { return pending_[static_cast<std::size_t>(i)]; }

    // Entry of any column 1..m + n in row r (not the objective row).
    double value(long r, long j)
    {
        const long k = slot(j);
        if (k >= 0) return row(r)[k];
        return basic_row_[static_cast<std::size_t>(j)] == r ? 1.0 : 0.0;
    }

    // Column e takes the basis in row l; the column that leaves takes e's slot.
    void enter(long e, long l)
    {
        const long k = slot(e);
        const long leaving = basic_(l);
        slot_of_[static_cast<std::size_t>(e)] = -1;
        basic_row_[static_cast<std::size_t>(e)] = l;
        slot_of_[static_cast<std::size_t>(leaving)] = k;
        basic_row_[static_cast<std::size_t>(leaving)] = 0;
        column_of_[static_cast<std::size_t>(k)] = leaving;
        basic_(l) = static_cast<std::int32_t>(e);
        pending(l) = 0.0;
    }

    // Row l is dropped: all zeros, its basic column with it, which stays a zero column.
    void drop_row(long l)
    {
        std::fill(row(l), row(l) + width_ + 1, 0.0);
        basic_row_[static_cast<std::size_t>(basic_(l))] = 0;
        basic_(l) = 0;
        pending(l) = 0.0;
    }

private:
    Table2<double>& t_;
    Shape s_;
    Table1<std::int32_t>& basic_;
    bool compacted_ = false;
    double* base_ = nullptr;
    long full_ = 0;                 // elements of a full row
    long width_ = 0;                // non-basic columns
    long stride_ = 0;               // elements from one compacted row to the next
    std::vector<long> slot_of_;     // by column: its slot, -1 when basic or dropped
    std::vector<long> column_of_;   // by slot: its column
    std::vector<long> basic_row_;   // by column: the row it is basic in, 0 when none
    std::vector<double> pending_;   // by row: the objective's entry in its basic column
    std::vector<double> row_zero_;  // row 0, which the compacted rows overwrite
    std::vector<double> column_zero_;
    std::vector<double> tail_;  // columns past the right-hand side, by row
};

// One call of run_simplex_phase. Every step that lets events run reports an abort by
// returning false after setting the aborted status; the caller then returns at once.
class PhaseRun {
public:
    PhaseRun(AnalysisSession& session, const HostServices& hosts, const SimplexLimits& limits)
        : session_(session),
          hosts_(hosts),
          st_(session.simplex_tableau),
          t_(session.simplex_tableau.simplex_tableau),
          s_(shape_of(session)),
          tab_(t_, s_, st_.basic_columns)
    {
        const Table2<double>& t = t_;
        if (t.empty() || t.lbound(0) != 0 || t.lbound(1) != 0 || t.ubound(0) < s_.n + 2 ||
            t.ubound(1) < s_.rhs)
            raise_error(ErrorKind::subscript, "simplex: tableau smaller than the programme");
        iteration_limit_ = limits.iteration_limit > 0
                               ? limits.iteration_limit
                               : kSimplexIterationsPerDimension * (s_.n + s_.m + s_.n);
        anti_cycling_ = limits.anti_cycling;
        degenerate_run_limit_ = std::max(1L, limits.degenerate_run);
        shift_size_ = limits.shift;
        bland_run_ = limits.bland_run;
        ties_.reserve(static_cast<std::size_t>(s_.n));
        runs_.reserve(static_cast<std::size_t>(s_.rhs));
        changed_rows_.reserve(static_cast<std::size_t>(s_.obj));
        const long forced = limits.threads > 0 ? limits.threads : forced_thread_count();
        threads_ = forced > 0 ? forced : kSimplexDefaultThreads;
        flush_threads_ = forced > 0 ? forced : default_flush_threads();
        parallel_work_ = limits.parallel_work;
        deferred_bytes_ = limits.deferred_bytes > 0.0 ? limits.deferred_bytes : default_deferred_bytes();
        shift_.assign(static_cast<std::size_t>(s_.n + 1), 0.0);
        passed_flags_.assign(static_cast<std::size_t>(s_.rhs + 1), 0);
    }

    void phase_one()
    {
        phase_one_ = true;
        prefix_ = kPhaseOnePrefix;
        st_.simplex_status = Status::kSimplexSolved;
        st_.iteration_count = 0.0;
        if (!set_up_phase_one()) return;
        tab_.compact();
        start_deferral();
        iterate(s_.m + s_.n);
        flush();
        tab_.restore();
    }

    void phase_two()
    {
        phase_one_ = false;
        // Phase 2 from an infeasible or failed phase 1 would report a solution that is none.
        if (st_.simplex_status != Status::kSimplexSolved) return;
        if (st_.basic_columns.empty() || st_.basic_columns.ubound() != s_.n)
            raise_error(ErrorKind::invalid_argument, "simplex: phase 2 without phase 1");
        const long a = to_int32(st_.artificial_column_count);
        if (a < 0 || a > s_.n)
            raise_error(ErrorKind::invalid_argument,
                        "simplex: artificial column count out of range");

        prefix_ = kPhaseTwoPrefix;
        st_.iteration_count = 0.0;
        show(prefix_);

        // The work equation becomes the objective row, then the basic columns are priced out
        // of it. The basis comes from the kept list, not from spotting unit columns: a
        // non-basic column that happens to be a unit column must not be priced out.
        const double* work = &t_(s_.n + 2, 0L);
        double* o = &t_(s_.obj, 0L);
        for (long j = 1; j <= s_.rhs; ++j) o[j] = work[j];
        costs_.assign(work, work + s_.rhs + 1);
        tab_.compact();
        start_deferral();
        if (price_out()) iterate(s_.m + s_.n - a);
        flush();
        tab_.restore();
    }

private:
    double* row(long r) { return tab_.row(r); }  // a compacted row as stored (may lag: see at)
    double& rhs_of(long r) { return at(r, tab_.width()); }

    // Deferred elimination (tableaux of deferred_bytes_ and more). Memory, not arithmetic,
    // bounds a dense step there: every changed row is read and written whole at every pivot.
    // So a pivot updates at once only what the next choices read: the objective row (held up
    // to date), the pivot row, and a few columns (the right-hand side and each entering
    // column), kept for the other rows in a narrow side table. The other rows owe their
    // pivots (pivot and multiplier); a row takes them when it is read whole (a pivot row, a
    // row the lexicographic rule compares), and every row at a flush, all its pivots in turn
    // while it sits in cache. Every element takes the same operations in the same order as in
    // an immediate step, so the tableau is the same to the bit.
    static constexpr std::size_t kDeferredPivots = 32;  // pivots between flushes
    static constexpr std::size_t kDeferredColumns = 48;  // columns of the side table

    // Element (r, slot), up to date (a reference into the row or the side table).
    double& at(long r, long slot)
    {
        const auto ri = static_cast<std::size_t>(r);
        if (deferring_ && current_[ri] == 0) {
            const long c = column_index_[static_cast<std::size_t>(slot)];
            if (c >= 0) return side_[ri * kDeferredColumns + static_cast<std::size_t>(c)];
            if (owes_[ri] != 0) make_current(r);
        }
        return row(r)[slot];
    }

    // Row r up to date in its storage (its side-table entries stay the ones that count: the
    // right-hand-side care writes there).
    double* make_current(long r)
    {
        const auto ri = static_cast<std::size_t>(r);
        if (deferring_ && current_[ri] == 0) catch_up(r);
        return row(r);
    }

    // The objective row, read whole at every pivot: held up to date in its storage until the
    // next flush.
    double* objective_row()
    {
        const auto ri = static_cast<std::size_t>(s_.obj);
        if (deferring_ && current_[ri] == 0) {
            catch_up(s_.obj);
            current_[ri] = 1;
            held_rows_.push_back(s_.obj);
        }
        return row(s_.obj);
    }

    // The pivots row r owes, then the side table's entries back into the row. Each pivot row
    // is applied by blocks of columns, every pivot to a block in turn (apply_owed). The side
    // table's columns take the pivots too, for nothing: their entries are replaced after, and
    // skipping them would cut the blocks. Touches nothing but row r and its list of owed
    // pivots, so that several threads may catch up rows of their own at once.
    // A flush keeps the row's multipliers (the next pivots overwrite them); a catch-up
    // between flushes clears them, so that the row owes nothing of these pivots any more.
    void catch_up(long r, bool flushing = false)
    {
        const auto ri = static_cast<std::size_t>(r);
        double* x = row(r);
        std::array<OwedPivot, kDeferredPivots> owed;
        std::size_t count = 0;
        if (owes_[ri] != 0) {
            for (std::size_t t = 0; t < pivots_; ++t) {
                double& f = multiplier(t, r);
                if (f == 0.0) continue;
                owed[count++] = {pivot_row(t), pivot_mask(t), f};
                if (!flushing) f = 0.0;
            }
            owes_[ri] = 0;
        }
        const auto width = static_cast<std::size_t>(tab_.width() + 1);
        if (count != 0)
            for (std::size_t b = 0; b * kOwedBlock < width; ++b)
                apply_owed(x, b, width, owed.data(), count);
        const double* side = &side_[ri * kDeferredColumns];
        for (std::size_t c = 0; c < side_slots_.size(); ++c) x[side_slots_[c]] = side[c];
    }

    static bool in_runs(const std::vector<std::pair<long, long>>& runs, long slot)
    {
        auto it = std::upper_bound(runs.begin(), runs.end(), slot,
                                   [](long v, const std::pair<long, long>& run) {
                                       return v < run.first;
                                   });
        return it != runs.begin() && slot <= std::prev(it)->second;
    }

    // Column `slot` up to date for every row, in the side table for the rows not held.
    void ensure_column(long slot)
    {
        if (column_index_[static_cast<std::size_t>(slot)] >= 0) return;
        const auto c = side_slots_.size();
        // The entering column was gathered by its ratio test, and the tableau has not changed
        // since: rows 1..n take the values gathered, by the same operations, and only the
        // objective row is gathered here.
        const bool gathered = slot == gathered_slot_;
        gather_into(slot, gathered ? s_.obj : 1, s_.obj, slot_column_);
        side_slots_.push_back(slot);
        column_index_[static_cast<std::size_t>(slot)] = static_cast<long>(c);
        for (long r = 1; r <= s_.obj; ++r) {
            const auto ri = static_cast<std::size_t>(r);
            if (current_[ri] != 0) continue;
            side_[ri * kDeferredColumns + c] =
                gathered && r <= s_.n ? column_[ri] : slot_column_[ri];
        }
    }

    // out[first..last]: slot k of those rows up to date, by the operations a row's catch-up
    // would apply (each owed pivot in turn), without catching a row up. The rows' elements
    // lie a row apart and are fetched ahead, since no stride predictor reaches that far; the
    // pivots then go over the rows one by one.
    void gather_into(long k, long first, long last, std::vector<double>& out)
    {
        out.resize(static_cast<std::size_t>(last + 1));
        constexpr long kAhead = 16;
        for (long r = first; r <= last; ++r) {
            if (r + kAhead <= last) __builtin_prefetch(row(r + kAhead) + k);
            out[static_cast<std::size_t>(r)] = row(r)[k];
        }
        for (std::size_t t = 0; t < pivots_; ++t) {
            if (!in_runs(pivot_runs_[t], k)) continue;
            subtract_owed(out.data() + first, &multiplier(t, first), pivot_row(t)[k],
                          static_cast<std::size_t>(last - first + 1));
        }
    }

    // Room for a pivot: the right-hand side and column slot k in the side table; flushes first
    // when the side table, the held rows or the pivot list are full.
    void reserve_pivot(long k)
    {
        if (!deferring_) return;
        if (side_slots_.size() + 2 > kDeferredColumns || pivots_ >= kDeferredPivots)
            flush();
        ensure_column(tab_.width());
        if (k >= 0) ensure_column(k);
    }

    // Every row up to date in its storage; nothing owed, nothing held.
    void flush()
    {
        if (pivots_ == 0 && side_slots_.empty() && held_rows_.empty()) return;
        if (pivots_ != 0) {
            auto bring = [&](std::size_t first, std::size_t last) {
                for (std::size_t i = first; i < last; ++i) {
                    const long r = static_cast<long>(i) + 1;
                    if (current_[i + 1] == 0) catch_up(r, true);
                }
            };
            const auto rows = static_cast<std::size_t>(s_.obj);
            if (flush_threads_ > 1 &&
                rows * static_cast<std::size_t>(tab_.width()) >= parallel_work_) {
                if (!pool_) pool_ = std::make_unique<RowPool>(flush_threads_ - 1);
                pool_->run(rows, bring);
            } else {
                bring(0, rows);
            }
        } else {
            for (long r = 1; r <= s_.obj; ++r)
                if (current_[static_cast<std::size_t>(r)] == 0) catch_up(r);
        }
        for (const long r : held_rows_) current_[static_cast<std::size_t>(r)] = 0;
        held_rows_.clear();
        for (const long slot : side_slots_) column_index_[static_cast<std::size_t>(slot)] = -1;
        side_slots_.clear();
        pivots_ = 0;
    }

    void start_deferral()
    {
        const auto rows = static_cast<std::size_t>(s_.obj + 1);
        deferring_ = static_cast<double>(rows) * static_cast<double>(tab_.width() + 1) *
                         sizeof(double) >= deferred_bytes_;
        current_.assign(rows, 0);
        owes_.assign(rows, 0);
        multipliers_.assign(kDeferredPivots * rows, 0.0);
        side_.assign(rows * kDeferredColumns, 0.0);
        column_index_.assign(static_cast<std::size_t>(tab_.width() + 1), -1);
        held_rows_.clear();
        side_slots_.clear();
        pivot_store_.assign(kDeferredPivots * static_cast<std::size_t>(tab_.width() + 1), 0.0);
        pivot_runs_.resize(kDeferredPivots);
        mask_words_ = static_cast<std::size_t>(tab_.width() + 1) / kOwedBlock + 1;
        pivot_masks_.assign(kDeferredPivots * mask_words_, 0);
        pivots_ = 0;
    }

    double* pivot_row(std::size_t t)
    {
        return pivot_store_.data() + t * static_cast<std::size_t>(tab_.width() + 1);
    }
    std::uint32_t* pivot_mask(std::size_t t) { return pivot_masks_.data() + t * mask_words_; }
    // Row r's multiplier of pending pivot t; 0 when the row owes nothing of it.
    double& multiplier(std::size_t t, long r)
    {
        return multipliers_[t * static_cast<std::size_t>(s_.obj + 1) + static_cast<std::size_t>(r)];
    }

    void show(const std::string& text)
    {
        if (hosts_.status != nullptr) hosts_.status->set_status_text(text);
    }

    void fail(Status status, const std::string& text)
    {
        st_.simplex_status = status;
        show(text);
    }

    // Lets pending events run; false, with the aborted status, when an abort was asked for.
    bool yield()
    {
        if (hosts_.events != nullptr) hosts_.events->do_events();
        if (session_.abort_requested != 0) {
            st_.simplex_status = Status::kSimplexAborted;
            return false;
        }
        return true;
    }

    // Slack and artificial columns, right-hand side to the last column, unit scale and the
    // phase-1 objective (the sum of the artificials). False when the programme cannot start.
    bool set_up_phase_one()
    {
        const long m = s_.m, n = s_.n, k = s_.k, rhs = s_.rhs;
        // A <= row with a negative right-hand side would start its slack negative, and the
        // layout has no artificial column for it; refuse rather than pivot from an
        // infeasible start. The formulation writes these rows with a zero right-hand side.
        for (long i = 1; i <= k; ++i) {
            if (t_(i, m + 1) < 0.0) {
                fail(Status::kSimplexPhaseOneError, kSimplexSolverErrorText);
                return false;
            }
        }
        st_.basic_columns.redim({{0, n}});
        double* o = &t_(s_.obj, 0L);
        for (long j = 1; j <= rhs; ++j) o[j] = 0.0;
        for (long i = 1; i <= n; ++i) {
            double* r = &t_(i, 0L);
            for (long j = m + 2; j <= rhs; ++j) r[j] = 0.0;
            // An equality row with a negative right-hand side is negated so that its
            // artificial starts non-negative and every quotient of the ratio test is too.
            if (i > k && r[m + 1] < 0.0) {
                for (long j = 1; j <= m + 1; ++j) r[j] = -r[j];
            }
            r[rhs] = r[m + 1];
            r[m + 1] = 0.0;
            r[m + i] = kSimplexRowScale;
            st_.basic_columns(i) = static_cast<std::int32_t>(m + i);
            if (i > k) {
                for (long j = 1; j <= m; ++j) o[j] -= r[j];
            }
        }
        for (long i = 1; i <= s_.obj; ++i) {
            double* r = &t_(i, 0L);
            for (long j = 1; j <= rhs; ++j) r[j] /= kSimplexRowScale;
        }
        double artificial_sum = 0.0;
        for (long i = k + 1; i <= n; ++i) artificial_sum += t_(i, rhs);
        o[rhs] = -artificial_sum;
        keep_programme();
        costs_.assign(static_cast<std::size_t>(rhs + 1), 0.0);
        for (long j = m + k + 1; j <= m + n; ++j) costs_[static_cast<std::size_t>(j)] = 1.0;
        return true;
    }

    // The constraint rows as set up, for the checks of the tableau against them.
    void keep_programme()
    {
        const long m = s_.m, n = s_.n;
        st_.programme_columns.assign(static_cast<std::size_t>(m + 1), {});
        st_.programme_rhs.assign(static_cast<std::size_t>(n + 1), 0.0);
        for (long i = 1; i <= n; ++i) {
            const double* r = &t_(i, 0L);
            for (long j = 1; j <= m; ++j)
                if (r[j] != 0.0)
                    st_.programme_columns[static_cast<std::size_t>(j)].push_back(
                        {static_cast<std::int32_t>(i), r[j]});
            st_.programme_rhs[static_cast<std::size_t>(i)] = r[s_.rhs];
        }
    }

    // One elimination step with pivot row l. After a pivot, k is the slot of the column that
    // entered, which now holds the column that left (row l holds its entry, 1 / pivot): every
    // other row with a non-zero entry in slot k takes that entry times row l away, starting
    // from 0 in slot k (the leaving column was a unit column). When pricing out (k < 0) only
    // the objective row changes, by its pending entry in row l's basic column. Row n + 2 never
    // takes part. Each row's update is its own, element by element, so the rows may be shared
    // out among threads with the same result to the bit.
    bool eliminate(long l, long k)
    {
        gathered_slot_ = -1;
        st_.iteration_count += 1.0;
        const double* p = row(l);
        // Only the pivot row's non-zero slots change the other rows. The slots go by runs of
        // non-zeros; a gap of a few zeros joins its neighbours, since subtracting f x 0 leaves
        // a value as it is.
        runs_.clear();
        long width = 0;
        for (long j = 0; j <= tab_.width(); ++j) {
            if (p[j] == 0.0) continue;
            if (!runs_.empty() && j - runs_.back().second <= kJoinedGap + 1) {
                width += j - runs_.back().second;
                runs_.back().second = j;
            } else {
                runs_.push_back({j, j});
                width += 1;
            }
        }
        if (k >= 0 && deferring_) return eliminate_deferred(l, k);
        changed_rows_.clear();
        for (long r = 1; r <= s_.obj; ++r) {
            if (!yield()) return false;
            if (r == l) continue;
            double* x = row(r);  // the threads get the rows' addresses, never the table
            const double f = k >= 0 ? x[k] : (r == s_.obj ? tab_.pending(l) : 0.0);
            if (f != 0.0) changed_rows_.push_back({x, f, r});
        }
        const double shift = shift_[l];
        const std::size_t work = changed_rows_.size() * static_cast<std::size_t>(width);
        auto update = [&](std::size_t first, std::size_t last) {
            for (std::size_t i = first; i < last; ++i) {
                const auto [x, f, r] = changed_rows_[i];
                if (k >= 0) x[k] = 0.0;
                for (const auto& [a, b] : runs_)
                    subtract_multiple(x + a, p + a, f, static_cast<std::size_t>(b - a + 1));
                if (r <= s_.n) shift_[static_cast<std::size_t>(r)] -= f * shift;
            }
        };
        if (work >= parallel_work_ && threads_ > 1) {
            if (!pool_) pool_ = std::make_unique<RowPool>(threads_ - 1);
            pool_->run(changed_rows_.size(), update);
        } else {
            update(0, changed_rows_.size());
        }
        if (k < 0) tab_.pending(l) = 0.0;
        return true;
    }

    // The elimination of a pivot (row l current, slot k and the right-hand side in the side
    // table): the rows held current change whole, the others only in the side table's columns
    // and owe the rest (see at).
    bool eliminate_deferred(long l, long k)
    {
        const double* p = row(l);
        const long ck = column_index_[static_cast<std::size_t>(k)];
        changed_rows_.clear();
        deferred_rows_.clear();
        for (long r = 1; r <= s_.obj; ++r) {
            if (!yield()) return false;
            if (r == l) continue;
            const auto ri = static_cast<std::size_t>(r);
            if (current_[ri] != 0) {
                double* x = row(r);
                if (x[k] != 0.0) changed_rows_.push_back({x, x[k], r});
            } else {
                double* side = &side_[ri * kDeferredColumns];
                if (side[ck] != 0.0) deferred_rows_.push_back({side, side[ck], r});
            }
        }
        const std::size_t t = pivots_++;
        std::copy(p, p + tab_.width() + 1, pivot_row(t));
        pivot_runs_[t] = runs_;
        std::uint32_t* mask = pivot_mask(t);
        std::fill(mask, mask + mask_words_, 0U);
        for (const auto& [a, b] : runs_)
            for (long j = a; j <= b; ++j)
                mask[static_cast<std::size_t>(j) / kOwedBlock] |=
                    1U << (static_cast<std::size_t>(j) % kOwedBlock);
        side_entries_.clear();
        side_values_.resize(side_slots_.size());
        for (std::size_t c = 0; c < side_slots_.size(); ++c) {
            const long slot = side_slots_[c];
            side_values_[c] = p[slot];
            if (in_runs(runs_, slot)) side_entries_.push_back({c, p[slot]});
        }
        // Every side-table column changes: one multiply-and-subtract over the row's entries.
        const bool whole = side_entries_.size() == side_slots_.size();
        double* multipliers = &multiplier(t, 0);
        std::fill(multipliers, multipliers + s_.obj + 1, 0.0);
        const double shift = shift_[l];
        for (const auto& [x, f, r] : changed_rows_) {
            x[k] = 0.0;
            for (const auto& [a, b] : runs_)
                subtract_multiple(x + a, p + a, f, static_cast<std::size_t>(b - a + 1));
            if (r <= s_.n) shift_[static_cast<std::size_t>(r)] -= f * shift;
        }
        for (const auto& [side, f, r] : deferred_rows_) {
            side[ck] = 0.0;
            if (whole)
                subtract_multiple(side, side_values_.data(), f, side_values_.size());
            else
                for (const auto& [c, v] : side_entries_) side[c] -= f * v;
            multipliers[r] = f;
            owes_[static_cast<std::size_t>(r)] = 1;
            if (r <= s_.n) shift_[static_cast<std::size_t>(r)] -= f * shift;
        }
        return true;
    }

    // Column e enters the basis in row l: row l is divided by its entry in e, whose slot
    // passes to the leaving column, and e is cleared from the other rows.
    bool pivot(long l, long e)
    {
        const long k = tab_.slot(e);
        reserve_pivot(k);
        double* p = make_current(l);
        const double pivot_value = p[k];
        p[k] = 1.0;  // the leaving column's unit entry
        for (long j = 0; j <= tab_.width(); ++j) p[j] /= pivot_value;
        double* side = &side_[static_cast<std::size_t>(l) * kDeferredColumns];
        for (std::size_t c = 0; c < side_slots_.size(); ++c) side[c] = p[side_slots_[c]];
        shift_[l] /= pivot_value;
        tab_.enter(e, l);
        rebuilt_ = false;
        return eliminate(l, k);
    }

    // Phase 2's start: each basic column's entry in the objective row (the work equation's) is
    // priced out by its row. False on abort.
    bool price_out()
    {
        for (long i = 1; i <= s_.n; ++i) {
            if (!yield()) return false;
            if (st_.basic_columns(i) != 0 && tab_.pending(i) != 0.0 && !eliminate(i, -1))
                return false;
        }
        return true;
    }

    // Entering column among 1..last by Dantzig's rule: the most negative reduced cost, the
    // lowest column on ties. 0 when none is below the tolerance.
    long entering_column(long last)
    {
        const double* o = objective_row();
        long e = 0;
        if (bland_) {
            // Bland's rule: the lowest column that lowers the objective.
            for (long k = 0; k < tab_.width(); ++k) {
                const long j = tab_.column(k);
                if (j <= last && !passed_over(j) && o[k] < -kSimplexTolerance && (e == 0 || j < e))
                    e = j;
            }
            return e;
        }
        double best = 0.0;
        for (long k = 0; k < tab_.width(); ++k) {
            const long j = tab_.column(k);
            if (j > last || passed_over(j)) continue;
            if (o[k] < best || (o[k] == best && e != 0 && j < e)) {
                best = o[k];
                e = j;
            }
        }
        return best < -kSimplexTolerance ? e : 0;
    }

    // Leaving row for entering column e, over the entries of at least the pivot tolerance; 0
    // when none. A negative right-hand side (round-off, or a skipped entry under the pivot
    // tolerance) counts as zero, so no step is ever negative. `step` is the chosen row's ratio;
    // ties_ lists the candidate rows, those whose ratio lies within Harris' bound (the longest
    // step that leaves no row more than kSimplexHarrisTolerance below zero).
    //  - The exact minimum alone is a trap on these programmes: a row at zero with an entry of
    //    2E-5 beats a row at 1E-7 with an entry of 4E+3, and pivoting on it inflates the
    //    tableau a billionfold (thin multi-ring spans then ended with constraints broken by
    //    40 %). Among the candidates the largest entry wins, for accuracy.
    //  - When candidates sit at zero the step is zero, where cycling lives: the lexicographic
    //    rule picks, among those with an entry of at least kSimplexStablePivotShare of the
    //    largest, the one whose row of the basis inverse (the slack and artificial columns, an
    //    identity at the start), divided by its entry in e, is smallest. A long degenerate run
    //    is ended by the shift (shift_degenerate_rows).
    long leaving_row(long e, double& step)
    {
        const long k = tab_.slot(e), v = tab_.width();
        reserve_pivot(-1);
        // The column and the right-hand side, gathered once. The column goes into the side
        // table only when it enters (pivot): a column passed over would fill it for nothing.
        gather_column(k);
        values_.resize(static_cast<std::size_t>(s_.n + 1));
        for (long r = 1; r <= s_.n; ++r) values_[static_cast<std::size_t>(r)] = at(r, v);
        const auto xk = [this](long r) { return column_[static_cast<std::size_t>(r)]; };
        const auto xv = [this](long r) { return values_[static_cast<std::size_t>(r)]; };
        ties_.clear();
        step = kSimplexNoRatio;
        // Pass 1: the longest step that keeps every row above minus the Harris tolerance.
        double bound = kSimplexNoRatio;
        column_peak_ = 0.0;
        for (long r = 1; r <= s_.n; ++r) {
            column_peak_ = std::max(column_peak_, std::fabs(xk(r)));
            if (xk(r) < kSimplexTolerance) continue;
            const double q = (std::max(0.0, xv(r) + shift_[r]) + kSimplexHarrisTolerance) / xk(r);
            if (q < bound) bound = q;
        }
        if (bound == kSimplexNoRatio) return 0;
        if (bland_) return bland_leaving_row(e, bound, step);
        if (!anti_cycling_) {
            long l = 0;
            for (long r = 1; r <= s_.n; ++r) {
                if (xk(r) < kSimplexTolerance) continue;
                const double q = std::max(0.0, xv(r) + shift_[r]) / xk(r);
                if (q < step) {
                    step = q;
                    l = r;
                }
            }
            return l;
        }
        // Pass 2: the rows whose own ratio lies within that step.
        double biggest = 0.0;
        bool degenerate = false;
        for (long r = 1; r <= s_.n; ++r) {
            if (xk(r) < kSimplexTolerance) continue;
            const double value = std::max(0.0, xv(r) + shift_[r]);
            if (value / xk(r) > bound) continue;
            ties_.push_back(r);
            biggest = std::max(biggest, xk(r));
            if (value == 0.0) degenerate = true;
        }
        long l = 0;
        if (passes_over(biggest)) return ties_.front();
        if (degenerate) {
            for (const long r : ties_) {
                if (std::max(0.0, xv(r) + shift_[r]) != 0.0) continue;
                if (xk(r) < kSimplexStablePivotShare * biggest) continue;
                if (l == 0 || lexicographically_smaller(r, l, e)) l = r;
            }
        }
        if (l == 0) {
            for (const long r : ties_)
                if (l == 0 || xk(r) > xk(l)) l = r;
        }
        step = std::max(0.0, xv(l) + shift_[l]) / xk(l);
        return l;
    }

    // The column of the ratio test is passed over (see iterate) whichever tied row the rules
    // would pick, since each picks among the ties and none has an entry above the largest.
    bool passes_over(double biggest) const
    {
        return !take_any_pivot_ && biggest < kSimplexPivotGrowthShare * column_peak_;
    }

    // column_[1..n]: slot k of rows 1..n up to date, by the operations a row's catch-up would
    // apply, without catching a row up or taking a place in the side table.
    void gather_column(long k)
    {
        column_.resize(static_cast<std::size_t>(s_.n + 1));
        gathered_slot_ = k;
        if (!deferring_ || column_index_[static_cast<std::size_t>(k)] >= 0) {
            for (long r = 1; r <= s_.n; ++r) column_[static_cast<std::size_t>(r)] = at(r, k);
            return;
        }
        gather_into(k, 1, s_.n, column_);
    }

    // Bland's rule for the leaving row: among the rows within Harris' bound whose entry is at
    // least kSimplexStablePivotShare of the largest there, the one whose basic column is the
    // lowest. With the lowest entering column this cannot cycle.
    long bland_leaving_row(long e, double bound, double& step)
    {
        (void)e;
        const auto xk = [this](long r) { return column_[static_cast<std::size_t>(r)]; };
        const auto xv = [this](long r) { return values_[static_cast<std::size_t>(r)]; };
        double biggest = 0.0;
        for (long r = 1; r <= s_.n; ++r) {
            if (xk(r) < kSimplexTolerance) continue;
            if (std::max(0.0, xv(r) + shift_[r]) / xk(r) > bound) continue;
            ties_.push_back(r);
            biggest = std::max(biggest, xk(r));
        }
        long l = 0;
        if (passes_over(biggest)) return ties_.front();
        for (const long r : ties_) {
            if (xk(r) < kSimplexStablePivotShare * biggest) continue;
            if (l == 0 || st_.basic_columns(r) < st_.basic_columns(l)) l = r;
        }
        step = std::max(0.0, xv(l) + shift_[l]) / xk(l);
        return l;
    }

    // Row a before row b in the lexicographic order: their basis-inverse rows divided by their
    // entries in column e, compared column by column.
    bool lexicographically_smaller(long a, long b, long e)
    {
        const long k = tab_.slot(e);
        make_current(a);
        make_current(b);
        const double xe = at(a, k);
        const double ye = at(b, k);
        for (long j = s_.m + 1; j <= s_.m + s_.n; ++j) {
            const double u = tab_.value(a, j) / xe;
            const double v = tab_.value(b, j) / ye;
            if (std::fabs(u - v) > kSimplexLexicographicTie) return u < v;
        }
        return false;
    }

    // One pivot of the main loop with its right-hand-side care. The ratio test sees the
    // right-hand side plus the shift, and the care acts on the shift, so the right-hand side
    // keeps the basis' own values: the leaving row starts from zero if round-off left it
    // below, the other tied rows end at exactly zero (they reach zero together with it), and
    // values within kSimplexZeroRhs of zero become zero, so degenerate rows tie exactly in the
    // next ratio test. The end of the phase drops the shift and repairs what it hid.
    bool pivot_and_clean(long l, long e, double step)
    {
        const double leaving = rhs_of(l) + shift_[l];
        if (leaving < 0.0) shift_[l] -= leaving;
        if (!pivot(l, e)) return false;
        for (const long r : ties_)
            if (r != l && rhs_of(r) + shift_[r] < 0.0) shift_[r] = -rhs_of(r);
        for (long r = 1; r <= s_.n; ++r) {
            double& v = rhs_of(r);
            if (std::fabs(v) <= kSimplexZeroRhs) v = 0.0;
            if (std::fabs(v + shift_[r]) <= kSimplexZeroRhs) shift_[r] = -v;
        }
        if (step == 0.0) {
            if (++degenerate_run_ % degenerate_run_limit_ == 0 && anti_cycling_)
                shift_degenerate_rows();
        } else {
            degenerate_run_ = 0;
        }
        return true;
    }

    // A long degenerate run is stalling (the lexicographic rule forbids a cycle, not a long
    // walk among degenerate bases): every row at zero gets a small distinct positive shift,
    // so the next steps are positive and strictly lower the objective. The shift is a column
    // of its own (shift_), carried through the pivots, so the right-hand side stays the
    // programme's own; dropping the shift leaves the final basis' values for the programme.
    void shift_degenerate_rows()
    {
        for (long r = 1; r <= s_.n; ++r) {
            if (rhs_of(r) + shift_[r] > kSimplexZeroRhs) continue;
            // A fixed sequence (Knuth's multiplicative hash) gives distinct shifts in
            // [1, 2) x the shift size, reproducible from run to run.
            const std::uint32_t h = static_cast<std::uint32_t>(r) * 2654435761U;
            const double u = static_cast<double>(h) / 4294967296.0;
            shift_[r] = -rhs_of(r) + shift_size_ * (1.0 + u);
        }
    }

    bool shifted() const
    {
        return std::any_of(shift_.begin(), shift_.end(), [](double v) { return v != 0.0; });
    }

    // Dual simplex steps from a basis whose reduced costs are optimal but some values are
    // below zero (left by dropping the shift, or by an entry under the pivot tolerance that a
    // ratio test passed over): the most negative row leaves, the eligible
    // column with the smallest reduced cost per unit of its negative entry enters, so the
    // reduced costs stay optimal. False on abort or at the iteration limit.
    bool restore_feasibility(long last_eligible)
    {
        for (;;) {
            reserve_pivot(-1);
            const double* o = objective_row();
            long l = 0;
            double worst = -kSimplexZeroRhs;
            for (long r = 1; r <= s_.n; ++r) {
                if (rhs_of(r) < worst) {
                    worst = rhs_of(r);
                    l = r;
                }
            }
            if (l == 0) return true;
            const double* x = make_current(l);
            // Harris' rule on the reduced costs: the longest dual step that keeps every
            // reduced cost above minus the dual tolerance, then the largest entry within it.
            double bound = kSimplexNoRatio;
            for (long k = 0; k < tab_.width(); ++k) {
                if (x[k] > -kSimplexTolerance || tab_.column(k) > last_eligible) continue;
                const double q = (std::max(0.0, o[k]) + kSimplexDualHarrisTolerance) / -x[k];
                if (q < bound) bound = q;
            }
            // The most negative entry, the lowest column on ties.
            long e = 0;
            double most = 0.0;
            for (long k = 0; k < tab_.width(); ++k) {
                const long j = tab_.column(k);
                if (x[k] > -kSimplexTolerance || j > last_eligible) continue;
                if (std::max(0.0, o[k]) / -x[k] > bound) continue;
                if (e == 0 || x[k] < most || (x[k] == most && j < e)) {
                    e = j;
                    most = x[k];
                }
            }
            if (e == 0) {
                // No eligible entry can raise the row. Only a round-off deficit may be zeroed;
                // anything larger would be read as a mechanism that breaks its constraints.
                if (-rhs_of(l) > kSimplexShiftResidue) {
                    fail(Status::kSimplexPhaseOneError, kSimplexSolverErrorText);
                    return false;
                }
                rhs_of(l) = 0.0;
                continue;
            }
            if (st_.iteration_count >= static_cast<double>(iteration_limit_)) {
                fail(Status::kSimplexIterationLimit, kIterationLimitText +
                                                         signed_number_text(st_.iteration_count) +
                                                         kIterationLimitSuffix);
                return false;
            }
            show(prefix_ + signed_number_text(st_.iteration_count) + kIterationsSuffix);
            if (!pivot(l, e)) return false;
            for (long r = 1; r <= s_.n; ++r) {
                double& v = rhs_of(r);
                if (std::fabs(v) <= kSimplexZeroRhs) v = 0.0;
            }
        }
    }

    // Dantzig's entering rule and the ratio test above until the phase ends, fails or reaches
    // the iteration limit.
    void iterate(long last_eligible)
    {
        degenerate_run_ = 0;
        stalled_ = 0;
        bland_ = false;
        clear_passed_over();
        take_any_pivot_ = false;
        for (;;) {
            const long e = entering_column(last_eligible);
            if (e == 0 && !passed_over_.empty()) {
                // Every column left lowers the cost only through a pivot that would inflate
                // the tableau: take the best of them after all.
                clear_passed_over();
                take_any_pivot_ = true;
                continue;
            }
            double step = 0.0;
            const long l = e == 0 ? 0 : leaving_row(e, step);
            if (l != 0 && !take_any_pivot_ &&
                column_[static_cast<std::size_t>(l)] < kSimplexPivotGrowthShare * column_peak_) {
                // More columns are likely to follow it: their gathers are cheapest from rows
                // that owe nothing.
                if (passed_over_.empty()) flush();
                passed_over_.push_back(e);
                passed_flag(e) = 1;
                continue;
            }
            // Phase 1 is bounded below by zero, so a column that lowers its cost with no row to
            // leave has its positive entries under the pivot tolerance. Once the artificials
            // are at zero that cost is round-off against those entries (a ray cannot lower a
            // sum already at zero): phase 1 has done its work and ends as at optimal costs.
            // Thin ring-interface joints and bond rows leave such columns behind.
            const bool done = e == 0 || (l == 0 && phase_one_ && artificials_at_zero());
            if (done) {
                // Optimal reduced costs: drop the shift and restore the values below zero, the
                // shift's and those of rows whose entry was under the pivot tolerance in a
                // ratio test (they dropped unseen); the phase ends only on a feasible basis.
                const bool had_shift = shifted();
                std::fill(shift_.begin(), shift_.end(), 0.0);
                const double before = st_.iteration_count;
                if (!restore_feasibility(last_eligible)) return;
                if (had_shift || st_.iteration_count != before) continue;
                const AnswerVerdict answer = check_answer(last_eligible);
                if (answer == AnswerVerdict::rebuilt) {
                    clear_passed_over();
                    take_any_pivot_ = false;
                    continue;
                }
                if (answer == AnswerVerdict::broken) {
                    fail(Status::kSimplexPhaseOneError, kSimplexSolverErrorText);
                    return;
                }
                end_of_phase();
                return;
            }
            if (l == 0) {
                const RayVerdict ray = check_ray(e);
                if (ray == RayVerdict::rebuilt) {
                    clear_passed_over();
                    take_any_pivot_ = false;
                    continue;
                }
                // In phase 1 every candidate entry is under the pivot tolerance while the
                // artificials are still above zero: a numerical failure, not infeasibility.
                // A basis the programme's own columns cannot factorize is one too.
                if (phase_one_ || ray == RayVerdict::broken)
                    fail(Status::kSimplexPhaseOneError, kSimplexSolverErrorText);
                else
                    fail(Status::kSimplexUnbounded, kSimplexUnboundedText);
                return;
            }
            if (st_.iteration_count >= static_cast<double>(iteration_limit_)) {
                fail(Status::kSimplexIterationLimit, kIterationLimitText +
                                                         signed_number_text(st_.iteration_count) +
                                                         kIterationLimitSuffix);
                return;
            }
            show(prefix_ + signed_number_text(st_.iteration_count) + kIterationsSuffix);
            const double before = rhs_of(s_.obj);
            if (!pivot_and_clean(l, e, step)) return;
            clear_passed_over();
            take_any_pivot_ = false;
            note_progress(before);
        }
    }

    enum class RayVerdict {
        holds,    // the programme bears the ray out: the verdict stands
        rebuilt,  // it does not: the tableau was rebuilt for the same basis
        broken,   // the basis is singular in the programme's own columns
    };

    // An entering column without a row to leave is a ray only if the programme bears it out:
    // the column solved afresh from the programme's rows for the current basis has no entry the
    // ratio test would take, and its cost, priced from those rows, still falls. The tableau's
    // copy of the column carries the round-off of every pivot so far; on a badly scaled
    // programme, after thousands of pivots, it can lose the entries that bound the step. Then
    // the tableau is rebuilt for the same basis from the programme's rows and the phase goes
    // on by the same rules. Without a kept programme the tableau's word is taken.
    RayVerdict check_ray(long e)
    {
        const long m = s_.m, n = s_.n;
        if (rebuilt_ || st_.programme_columns.size() != static_cast<std::size_t>(m + 1))
            return RayVerdict::holds;
        flush();
        BasisFactors factors;
        if (!factors.factor(st_, m, n)) return RayVerdict::broken;
        std::vector<double> d(static_cast<std::size_t>(n), 0.0);
        factors.put_column(st_, e, d.data());
        factors.solve(d.data(), 1);
        double largest = 0.0, reduced = cost(e);
        for (long r = 1; r <= n; ++r) {
            const long j = st_.basic_columns(r);
            if (j == 0) continue;
            largest = std::max(largest, d[static_cast<std::size_t>(r - 1)]);
            reduced -= cost(j) * d[static_cast<std::size_t>(r - 1)];
        }
        if (largest < kSimplexTolerance && reduced < -kSimplexTolerance) return RayVerdict::holds;
        rebuild(factors);
        return RayVerdict::rebuilt;
    }

    enum class AnswerVerdict {
        holds,    // the answer stands (or the phase ends infeasible, which names no factor)
        rebuilt,  // it does not: the tableau was rebuilt for the same basis
        broken,   // no rebuild gives an answer the programme bears out
    };

    // A phase ends (phase 1 feasible, phase 2 at optimal costs) only on an answer the
    // programme bears out, since the tableau's round-off can grow, on a badly scaled programme
    // after thousands of pivots, until its basis is singular to round-off and the values and
    // costs it reads are another programme's. The basic values are put into the programme's
    // rows (every residual within kSimplexCheckShare of the row's size, none below zero), the
    // objective is priced from them, and in phase 2 each eligible structural column's reduced
    // cost is recomputed from the duals the objective row gives (the slack and artificial
    // columns' entries) and the programme's column. All of it is one pass over the programme's
    // entries. When the check fails the tableau is rebuilt for the same basis from the
    // programme's rows and the phase goes on by the same rules; a basis the programme's columns
    // cannot factorize, a failed check straight after a rebuild, or kSimplexCheckRebuilds
    // rebuilds, end it as a numerical failure.
    AnswerVerdict check_answer(long last_eligible)
    {
        const long m = s_.m, n = s_.n;
        if (st_.programme_columns.size() != static_cast<std::size_t>(m + 1))
            return AnswerVerdict::holds;
        if (phase_one_ && !artificials_at_zero()) return AnswerVerdict::holds;
        flush();
        if (answer_borne_out(last_eligible)) return AnswerVerdict::holds;
        if (rebuilt_ || check_rebuilds_ >= kSimplexCheckRebuilds) return AnswerVerdict::broken;
        BasisFactors factors;
        if (!factors.factor(st_, m, n)) return AnswerVerdict::broken;
        rebuild(factors);
        ++check_rebuilds_;
        return AnswerVerdict::rebuilt;
    }

    bool answer_borne_out(long last_eligible)
    {
        const long m = s_.m, n = s_.n, w = tab_.width();
        const auto at_index = [](std::vector<double>& v, long i) -> double& {
            return v[static_cast<std::size_t>(i)];
        };
        std::vector<double> x(static_cast<std::size_t>(m + n + 1), 0.0);
        for (long r = 1; r <= n; ++r) {
            const long j = st_.basic_columns(r);
            if (j == 0) continue;
            const double v = rhs_of(r);
            if (!(v >= -kSimplexShiftResidue)) return false;  // NaN fails too
            at_index(x, j) = v;
        }
        // Residuals of rows 1..n: b - A x - (slack or artificial).
        std::vector<double> residual(static_cast<std::size_t>(n + 1), 0.0);
        std::vector<double> size(static_cast<std::size_t>(n + 1), 0.0);
        for (long i = 1; i <= n; ++i) {
            const double b = st_.programme_rhs[static_cast<std::size_t>(i)];
            const double own = at_index(x, m + i);
            at_index(residual, i) = b - own;
            at_index(size, i) = 1.0 + std::fabs(b) + std::fabs(own);
        }
        double objective = 0.0, objective_size = 1.0;
        for (long j = 1; j <= m + n; ++j) {
            const double v = at_index(x, j);
            if (v == 0.0) continue;
            objective += cost(j) * v;
            objective_size += std::fabs(cost(j) * v);
            if (j > m) continue;
            for (const auto& [i, a] : st_.programme_columns[static_cast<std::size_t>(j)]) {
                at_index(residual, i) -= a * v;
                at_index(size, i) += std::fabs(a * v);
            }
        }
        for (long i = 1; i <= n; ++i)
            if (!(std::fabs(at_index(residual, i)) <= kSimplexCheckShare * at_index(size, i)))
                return false;
        // The objective row's right-hand side is minus the phase's objective (plus its start).
        const double* o = objective_row();
        const double read = cost(s_.rhs) - o[w];
        if (!(std::fabs(read - objective) <= kSimplexCheckShare * objective_size)) return false;
        if (phase_one_) return true;
        // Duals: the reduced cost of row i's unit column is its cost less y_i (0 when basic or
        // dropped).
        std::vector<double> y(static_cast<std::size_t>(n + 1), 0.0);
        for (long i = 1; i <= n; ++i) {
            const long k = tab_.slot(m + i);
            at_index(y, i) = cost(m + i) - (k >= 0 ? o[k] : 0.0);
        }
        for (long j = 1; j <= std::min(m, last_eligible); ++j) {
            if (tab_.slot(j) < 0) continue;  // basic: its reduced cost is 0 by construction
            double d = cost(j), terms = std::fabs(d);
            for (const auto& [i, a] : st_.programme_columns[static_cast<std::size_t>(j)]) {
                d -= at_index(y, i) * a;
                terms += std::fabs(at_index(y, i) * a);
            }
            if (!(d >= -(kSimplexTolerance + kSimplexCheckShare * terms))) return false;
        }
        return true;
    }

    // Cost of column j (1..m + n) in this phase's objective: the artificials' sum in phase 1,
    // the work equation in phase 2.
    double cost(long j) const { return costs_[static_cast<std::size_t>(j)]; }

    // The tableau of the current basis from the programme's rows: every non-basic column and
    // the right-hand side solved with the basis' factors, the objective row priced from the
    // phase's costs. A dropped row stays zero. The shift is the current basis' own and stays.
    void rebuild(const BasisFactors& factors)
    {
        const long n = s_.n, w = tab_.width();
        const auto cell = [n](long k, long r) { return static_cast<std::size_t>(k * n + r - 1); };
        std::vector<double> x(static_cast<std::size_t>(n * (w + 1)), 0.0);
        for (long k = 0; k < w; ++k) factors.put_column(st_, tab_.column(k), &x[cell(k, 1)]);
        for (long r = 1; r <= n; ++r)
            x[cell(w, r)] = st_.programme_rhs[static_cast<std::size_t>(r)];
        factors.solve(x.data(), w + 1);
        std::vector<double> basic_cost(static_cast<std::size_t>(n + 1), 0.0);
        for (long r = 1; r <= n; ++r) {
            const long j = st_.basic_columns(r);
            if (j != 0) basic_cost[static_cast<std::size_t>(r)] = cost(j);
            double* to = row(r);
            for (long k = 0; k <= w; ++k) to[k] = j == 0 ? 0.0 : x[cell(k, r)];
            if (std::fabs(to[w]) <= kSimplexZeroRhs) to[w] = 0.0;
        }
        double* o = row(s_.obj);
        for (long k = 0; k <= w; ++k) {
            double v = k < w ? cost(tab_.column(k)) : costs_[static_cast<std::size_t>(s_.rhs)];
            for (long r = 1; r <= n; ++r)
                v -= basic_cost[static_cast<std::size_t>(r)] * x[cell(k, r)];
            o[k] = v;
        }
        gathered_slot_ = -1;
        rebuilt_ = true;
    }

    bool passed_over(long j) const { return passed_flags_[static_cast<std::size_t>(j)] != 0; }
    char& passed_flag(long j) { return passed_flags_[static_cast<std::size_t>(j)]; }
    void clear_passed_over()
    {
        for (const long j : passed_over_) passed_flag(j) = 0;
        passed_over_.clear();
    }

    // A pivot that lowers the objective by no more than round-off makes no progress, however
    // long its step looks (tiny positive steps reset the shift's count of zero steps but can
    // cycle as well). After bland_run_ such pivots in a row Bland's rule picks both the entering
    // column and the leaving row until a pivot makes progress again.
    void note_progress(double before)
    {
        const double after = rhs_of(s_.obj);  // minus the objective: rises as it falls
        if (after - before > kSimplexProgress * std::max(1.0, std::fabs(before))) {
            stalled_ = 0;
            bland_ = false;
        } else if (bland_run_ > 0 && ++stalled_ >= bland_run_) {
            bland_ = true;
        }
    }

    // The phase-1 cost (the sum of the artificials) is zero within the tolerance that ends
    // phase 1 as feasible.
    bool artificials_at_zero() { return rhs_of(s_.obj) > -kSimplexTolerance; }

    void end_of_phase()
    {
        if (!phase_one_) {
            show(kSolutionFoundText);
            yield();
            return;
        }
        if (artificials_at_zero()) {
            if (!drive_out_artificials()) return;
            yield();
            return;
        }
        fail(Status::kSimplexInfeasible, kInfeasibleText);
    }

    // After a feasible phase 1 an artificial may still be basic (at zero). Phase 2 leaves the
    // artificial columns out of pricing, so such a row could take any value and break its
    // equality: pivot the artificial out on the largest structural or slack entry of its row,
    // or, when the row has none, the row is redundant and is dropped (zeroed).
    bool drive_out_artificials()
    {
        const long last_real = s_.m + s_.k;
        for (long i = 1; i <= s_.n; ++i) {
            if (st_.basic_columns(i) <= last_real) continue;
            flush();
            const double* x = row(i);
            // The largest entry, the lowest column on ties.
            long e = 0;
            double biggest = 0.0;
            for (long k = 0; k < tab_.width(); ++k) {
                const long j = tab_.column(k);
                const double v = std::fabs(x[k]);
                if (j > last_real || v < kSimplexTolerance) continue;
                if (v > biggest || (v == biggest && j < e)) {
                    biggest = v;
                    e = j;
                }
            }
            if (e != 0) {
                if (!pivot(i, e)) return false;
            } else {
                // The row reads artificial = value: dropping it with a value beyond round-off
                // would report a solution that breaks its equality by that much.
                if (rhs_of(i) > kSimplexShiftResidue) {
                    fail(Status::kSimplexInfeasible, kInfeasibleText);
                    return false;
                }
                flush();
                tab_.drop_row(i);
                gathered_slot_ = -1;
            }
        }
        return true;
    }

    AnalysisSession& session_;
    const HostServices& hosts_;
    SimplexTableau& st_;
    Table2<double>& t_;
    Shape s_;
    CompactTableau tab_;
    long iteration_limit_ = 0;
    bool anti_cycling_ = true;
    long degenerate_run_ = 0;  // zero steps in a row
    long stalled_ = 0;         // pivots without progress in a row
    long bland_run_ = kSimplexBlandRun;
    bool bland_ = false;  // Bland's rule picks the pivots
    long degenerate_run_limit_ = kSimplexDegenerateRun;
    double shift_size_ = kSimplexShift;
    // Zeros of the pivot row within which its runs of non-zero columns are joined.
    static constexpr long kJoinedGap = 3;
    std::vector<std::pair<long, long>> runs_;  // first and last column of each run; reserved
    struct ChangedRow {
        double* x;  // the row's elements, by column
        double f;   // its multiplier: its entry in the entering column
        long r;
    };
    std::vector<ChangedRow> changed_rows_;  // reserved for n + 1 rows
    std::vector<ChangedRow> deferred_rows_;  // x: the row's side-table entries
    std::vector<std::pair<std::size_t, double>> side_entries_;  // side column, pivot-row entry
    // Deferred elimination (see at).
    std::vector<char> current_;                            // by row: held current
    std::vector<long> held_rows_;                          // the rows held current
    std::vector<char> owes_;             // by row: owes some of the pending pivots
    std::vector<double> multipliers_;    // by pending pivot, then row (see multiplier)
    std::vector<double> side_values_;    // the pivot row's entries in the side table's columns
    std::vector<double> slot_column_;    // ensure_column's gather
    std::vector<double> side_;        // by row: kDeferredColumns entries of the side table
    std::vector<long> column_index_;  // by slot: its side-table column, -1 when none
    std::vector<long> side_slots_;    // by side-table column: its slot
    std::vector<double> pivot_store_;  // the pivot rows since the last flush
    std::vector<std::vector<std::pair<long, long>>> pivot_runs_;  // and their runs
    std::vector<std::uint32_t> pivot_masks_;  // and the columns they change (see OwedPivot)
    std::size_t mask_words_ = 0;              // words of a pivot's mask
    std::size_t pivots_ = 0;
    bool deferring_ = false;
    double deferred_bytes_ = kSimplexDeferredBytes;
    long threads_ = 1;        // of an immediate step
    long flush_threads_ = 1;  // of a deferred flush
    std::size_t parallel_work_ = kSimplexParallelWork;
    std::unique_ptr<RowPool> pool_;  // helpers of a large elimination, started on first use
    std::vector<long> ties_;         // rows tied in the last ratio test; reserved for n rows
    std::vector<double> column_;     // by row: the last ratio test's column
    long gathered_slot_ = -1;        // its slot while the tableau is unchanged since, else -1
    std::vector<double> values_;     // by row: its right-hand side
    std::vector<double> shift_;      // rows 0..n: the right-hand-side shift, 0 until a stall
    bool phase_one_ = true;
    std::string prefix_;
    double column_peak_ = 0.0;        // largest magnitude in the last ratio test's column
    std::vector<long> passed_over_;   // columns passed over since the last pivot
    std::vector<char> passed_flags_;  // by column: 1 when passed over
    bool take_any_pivot_ = false;     // every column was passed over: the next pivot stands
    std::vector<double> costs_;       // by column 1..m + n: the phase's costs; m + n + 1: the
                                      // objective row's starting right-hand side
    bool rebuilt_ = false;            // the tableau was rebuilt and no pivot has followed
    long check_rebuilds_ = 0;         // rebuilds for a failed check of the phase's answer
};

}  // namespace

void run_simplex_phase(AnalysisSession& session, const HostServices& hosts, double phase,
                       const SimplexLimits& limits)
{
    PhaseRun run(session, hosts, limits);
    if (phase == 1.0)
        run.phase_one();
    else
        run.phase_two();
}

double simplex_column_value(const AnalysisSession& session, long column)
{
    const SimplexTableau& st = session.simplex_tableau;
    if (st.basic_columns.empty()) return 0.0;
    const long n = st.basic_columns.ubound();
    const long rhs = static_cast<long>(session.lp_dimensions.column_count) + n + 1;
    for (long i = 1; i <= n; ++i)
        if (st.basic_columns(i) == column) return st.simplex_tableau(i, rhs);
    return 0.0;
}

}  // namespace tavo
