// The internal simplex on textbook programmes, its status texts and abort path, and an
// independent check of its optimum against CLP on random programmes.
#include "solvers/internal_simplex.h"

#include <gtest/gtest.h>

#include <ClpSimplex.hpp>
#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "support/fakes.h"

namespace tavo {
namespace {

using Status = SimplexTableau::SimplexStatus;

// min cost.x subject to le rows (a.x <= b), then equality rows (a.x = b), x >= 0. Each row
// lists its coefficients followed by its right-hand side.
struct Programme {
    std::vector<std::vector<double>> le;
    std::vector<std::vector<double>> eq;
    std::vector<double> cost;
};

long columns_of(const Programme& p) { return static_cast<long>(p.cost.size()); }
long rows_of(const Programme& p) { return static_cast<long>(p.le.size() + p.eq.size()); }

// A fresh session whose tableau holds the programme as the row store leaves it: constraint
// rows scaled by 1000 in rows 1..n (the <= rows first), the work equation at unit scale in
// row n + 2.
std::unique_ptr<AnalysisSession> load(const Programme& p)
{
    auto s = std::make_unique<AnalysisSession>();
    const long m = columns_of(p), n = rows_of(p);
    s->solver_code = kSolverInternalSimplex;
    s->lp_dimensions.column_count = static_cast<std::int16_t>(m);
    s->lp_dimensions.row_count = static_cast<double>(n);
    s->lp_dimensions.le_row_count = static_cast<std::int16_t>(p.le.size());
    s->simplex_tableau.simplex_tableau.redim({{0, n + 2}, {0, m + n + 1}});
    Table2<double>& t = s->simplex_tableau.simplex_tableau;
    long i = 0;
    for (const auto* rows : {&p.le, &p.eq}) {
        for (const std::vector<double>& r : *rows) {
            ++i;
            for (long j = 1; j <= m + 1; ++j) t(i, j) = 1000.0 * r.at(static_cast<size_t>(j - 1));
        }
    }
    for (long j = 1; j <= m; ++j) t(n + 2, j) = p.cost[static_cast<size_t>(j - 1)];
    return s;
}

struct Outcome {
    std::int16_t status = -1;
    double objective = 0.0;
    std::vector<double> x;  // column values 1..m at index 0..m - 1
    std::vector<std::string> texts;
    double iterations = 0.0;
};

// Same to the bit (a zero's sign included).
bool same_tableau(const Table2<double>& a, const Table2<double>& b)
{
    if (a.ubound(0) != b.ubound(0) || a.ubound(1) != b.ubound(1)) return false;
    for (long r = 0; r <= a.ubound(0); ++r)
        for (long c = 0; c <= a.ubound(1); ++c)
            if (std::bit_cast<std::uint64_t>(a(r, c)) != std::bit_cast<std::uint64_t>(b(r, c)))
                return false;
    return true;
}

// Both phases as the run control calls them. Also checks that phase 2 leaves the status,
// texts and tableau alone after a failed phase 1.
Outcome solve(const Programme& p, const SimplexLimits& limits = {})
{
    auto s = load(p);
    testing::FakeStatusHost status;
    NullEventPump pump;
    HostServices hosts;
    hosts.status = &status;
    hosts.events = &pump;
    const long m = columns_of(p), n = rows_of(p);

    run_simplex_phase(*s, hosts, 1.0, limits);
    const std::int16_t phase_one_status = s->simplex_tableau.simplex_status;
    const size_t phase_one_texts = status.texts.size();
    const Table2<double> after_phase_one = s->simplex_tableau.simplex_tableau;
    s->simplex_tableau.artificial_column_count = static_cast<double>(p.eq.size());
    run_simplex_phase(*s, hosts, 2.0, limits);
    if (phase_one_status != Status::kSimplexSolved) {
        EXPECT_EQ(s->simplex_tableau.simplex_status, phase_one_status);
        EXPECT_EQ(status.texts.size(), phase_one_texts);
        EXPECT_TRUE(same_tableau(after_phase_one, s->simplex_tableau.simplex_tableau));
    }

    Outcome o;
    o.status = s->simplex_tableau.simplex_status;
    // Row n + 1, column m + n + 1 holds minus the objective value.
    o.objective = -s->simplex_tableau.simplex_tableau(n + 1, m + n + 1);
    for (long j = 1; j <= m; ++j) o.x.push_back(simplex_column_value(*s, j));
    o.texts = status.texts;
    o.iterations = s->simplex_tableau.iteration_count;
    return o;
}

// The largest violation of the constraints and bounds by x.
double violation(const Programme& p, const std::vector<double>& x)
{
    double worst = 0.0;
    for (double v : x) worst = std::max(worst, -v);
    auto lhs = [&](const std::vector<double>& r) {
        double sum = 0.0;
        for (size_t j = 0; j < x.size(); ++j) sum += r[j] * x[j];
        return sum;
    };
    for (const auto& r : p.le) worst = std::max(worst, lhs(r) - r.back());
    for (const auto& r : p.eq) worst = std::max(worst, std::fabs(lhs(r) - r.back()));
    return worst;
}

const std::string kSolved = "Solution found";
const std::string kInfeasible = "NO FEASIBLE SOLUTION  ( structure geometrically 'locked' )";
const std::string kUnbounded = "UNBOUNDED SOLUTION ( structure unstable under dead load )";
const std::string kError = "Error! (in simplex solver module)";

// Worked by hand (columns: x1 1, x2 2, slack 3, artificial 4, right-hand side 5):
//   min -x1 - 2 x2  s.t.  x1 + x2 <= 3 (row 1),  x1 = 1 (row 2).
//   Phase 1 at unit scale: row 3 = [-1 0 | 0 0 | -1]; x1 enters, row 2 leaves (1 < 3);
//   row 3 becomes [0 0 | 0 1 | 0]: feasible. Row 1 is now [0 1 | 1 -1 | 2].
//   Phase 2: row 3 = [-1 -2 | 0 0 | 0]; pricing out x1 (row 2) gives [0 -2 | 0 1 | 1];
//   x2 enters, row 1 leaves: [0 0 | 2 -1 | 5]. T(3, 5) = 5 = minus the optimum -5, with
//   x1 = 1 and x2 = 2.
const Programme kHandWorked{{{1, 1, 3}}, {{1, 0, 1}}, {-1, -2}};

// Beale's example: cycles under Dantzig's rule with lowest-row ties.
const Programme kBeale{{{0.25, -60, -0.04, 9, 0}, {0.5, -90, -0.02, 3, 0}, {0, 0, 1, 0, 1}},
                       {},
                       {-0.75, 150, -0.02, 6}};

struct Case {
    const char* name;
    Programme programme;
    std::int16_t status;
    double objective;        // checked when solved
    std::vector<double> x;   // checked when solved
    std::string last_text;
};

TEST(InternalSimplex, TextbookProgrammes)
{
    const double kNone = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Case> cases = {
        {"hand worked", kHandWorked, Status::kSimplexSolved, -5, {1, 2}, kSolved},
        {"inequalities only", {{{1, 0, 4}, {0, 2, 12}, {3, 2, 18}}, {}, {-3, -5}},
         Status::kSimplexSolved, -36, {2, 6}, kSolved},
        {"equalities only", {{}, {{1, 1, 1, 10}, {1, -1, 0, 2}}, {2, 3, 1}},
         Status::kSimplexSolved, 12, {2, 0, 8}, kSolved},
        // Regression: an unnegated row starts its artificial at -3 and phase 1 calls it feasible.
        {"negative right-hand side", {{{1, 0, 2}}, {{-1, -1, -3}}, {1, 2}},
         Status::kSimplexSolved, 4, {2, 1}, kSolved},
        {"Beale's cycling example", kBeale, Status::kSimplexSolved, -0.05, {0.04, 0, 1, 0}, kSolved},
        // Regression: the artificial of row 2 stays basic at zero with -1 under x2; left
        // there, phase 2 raises x2 to 1 and breaks x1 = 1.
        {"artificial basic at zero", {{}, {{1, 1, 1}, {1, 0, 1}}, {0, -1}},
         Status::kSimplexSolved, 0, {1, 0}, kSolved},
        {"redundant equality", {{}, {{1, 1, 2}, {2, 2, 4}}, {3, 1}},
         Status::kSimplexSolved, 2, {0, 2}, kSolved},
        // Regression: x2 is a unit column but not basic after phase 1; pricing it out as if
        // basic stops at the right objective with x1 = 2 still basic.
        {"non-basic unit column", {{}, {{1, 1, 2}}, {2, 1}}, Status::kSimplexSolved, 2, {0, 2},
         kSolved},
        {"infeasible", {{{1, 1, 1}}, {{1, 1, 3}}, {1, 1}}, Status::kSimplexInfeasible, kNone, {},
         kInfeasible},
        // Regression: phase 1 ends within its tolerance with the second artificial basic at
        // 5E-6 in a row with no other entry; dropping the row broke x1 + x2 = 1.000005.
        {"equalities 5E-6 apart", {{}, {{1, 1, 1}, {1, 1, 1.000005}}, {1, 1}},
         Status::kSimplexInfeasible, kNone, {}, kInfeasible},
        {"unbounded", {{}, {{1, -1, 1}}, {-1, 0}}, Status::kSimplexUnbounded, kNone, {},
         kUnbounded},
        // Every entry under the pivot tolerance while the phase-1 cost is below it.
        {"phase 1 without a leaving row",
         {{}, {{0.000009, 1}, {0.000009, 1}, {0.000009, 1}}, {1}},
         Status::kSimplexPhaseOneError, kNone, {}, kError},
        // Regression: once x4 = 1 has brought the artificials to zero, x3 still lowers the
        // phase-1 cost by 1.8E-5 with each entry under the pivot tolerance (as thin joints
        // leave it); that ended in the error though phase 1 had done its work.
        {"phase 1 at zero without a leaving row",
         {{{1, 1, 0, 0, 1}},
          {{1, -1, 0.000009, 0, 0}, {-1, 1, 0.000009, 0, 0}, {0, 0, 0, 1, 1}},
          {-1, -1, 0, 2}},
         Status::kSimplexSolved, 1, {0.5, 0.5, 0, 1}, kSolved},
        {"<= row with a negative right-hand side", {{{1, -1}}, {}, {1}},
         Status::kSimplexPhaseOneError, kNone, {}, kError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = solve(c.programme);
        EXPECT_EQ(o.status, c.status);
        ASSERT_FALSE(o.texts.empty());
        EXPECT_EQ(o.texts.back(), c.last_text);
        if (c.status != Status::kSimplexSolved) continue;
        EXPECT_NEAR(o.objective, c.objective, 1e-9);
        ASSERT_EQ(o.x.size(), c.x.size());
        for (size_t j = 0; j < c.x.size(); ++j) EXPECT_NEAR(o.x[j], c.x[j], 1e-9) << "column " << j + 1;
        EXPECT_LT(violation(c.programme, o.x), 1e-9);
    }
}

TEST(InternalSimplex, StatusTextsCountEliminationStepsOfEachPhase)
{
    // Phase 2's count includes the pricing-out step of x1.
    EXPECT_EQ(solve(kHandWorked).texts,
              (std::vector<std::string>{"Solving phase 1:  0 iterations", "Solving phase 2: ",
                                        "Solving phase 2:  1 iterations", kSolved}));
    // Without equality rows phase 1 ends at once and says nothing.
    const Outcome o = solve({{{1, 1, 4}}, {}, {-1, 0}});
    EXPECT_EQ(o.texts.front(), "Solving phase 2: ");
}

// Chvatal's example: max 10 x1 - 57 x2 - 9 x3 - 24 x4 under two rows at zero and x1 <= 1
// cycles under Dantzig's rule with lowest-row ties; its optimum is 1 at x1 = x3 = 1.
const Programme kChvatal{
    {{0.5, -5.5, -2.5, 9, 0}, {0.5, -1.5, -0.5, 1, 0}, {1, 0, 0, 0, 1}}, {}, {-10, 57, 9, 24}};

TEST(InternalSimplex, TextbookCyclingProgrammesEndUnderEachAntiCyclingRule)
{
    struct Cycling {
        const char* name;
        Programme programme;
        double objective;
        std::vector<double> x;
    };
    const Cycling programmes[] = {{"Beale", kBeale, -0.05, {0.04, 0, 1, 0}},
                                  {"Chvatal", kChvatal, -1.0, {1, 0, 1, 0}}};
    for (const Cycling& c : programmes) {
        SCOPED_TRACE(c.name);
        const Outcome solved = solve(c.programme);
        EXPECT_EQ(solved.status, Status::kSimplexSolved);
        EXPECT_LT(solved.iterations, 10.0);

        // Dantzig's rule with lowest-row ties alone cycles until the limit: 50 x (3 rows + 4 +
        // 3 columns).
        SimplexLimits lowest_row;
        lowest_row.anti_cycling = false;
        lowest_row.bland_run = 0;
        const Outcome cycled = solve(c.programme, lowest_row);
        EXPECT_EQ(cycled.status, Status::kSimplexIterationLimit);
        EXPECT_EQ(cycled.texts.back(),
                  "NO SOLUTION  ( iteration limit reached after 500 iterations )");

        // Bland's rule after a run of pivots without progress ends the cycle by itself, both
        // after the default run and after a short one.
        for (const long run : {kSimplexBlandRun, 3L}) {
            SCOPED_TRACE(run);
            SimplexLimits bland = lowest_row;
            bland.bland_run = run;
            const Outcome ended = solve(c.programme, bland);
            EXPECT_EQ(ended.status, Status::kSimplexSolved);
            EXPECT_NEAR(ended.objective, c.objective, 1e-9);
            for (std::size_t j = 0; j < c.x.size(); ++j) EXPECT_NEAR(ended.x[j], c.x[j], 1e-9);
            EXPECT_LT(ended.iterations, static_cast<double>(run + 20));
        }
    }
}

// Sets the abort flag at its n-th call.
class AbortingPump final : public EventPump {
public:
    AbortingPump(AnalysisSession& session, int abort_at) : session_(session), abort_at_(abort_at) {}
    void do_events() override
    {
        if (++calls == abort_at_) session_.abort_requested = 1;
    }
    int calls = 0;

private:
    AnalysisSession& session_;
    int abort_at_;
};

TEST(InternalSimplex, AbortFlagEndsTheSolveAtTheNextYield)
{
    struct AbortCase {
        const char* name;
        Programme programme;
        int abort_at;
    };
    const std::vector<AbortCase> cases = {
        {"in phase 1", kHandWorked, 1},
        {"in phase 2", {{{1, 0, 4}, {0, 2, 12}, {3, 2, 18}}, {}, {-3, -5}}, 3},
    };
    for (const AbortCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = load(c.programme);
        testing::FakeStatusHost status;
        AbortingPump pump(*s, c.abort_at);
        HostServices hosts;
        hosts.status = &status;
        hosts.events = &pump;
        run_simplex_phase(*s, hosts, 1.0);
        s->simplex_tableau.artificial_column_count = static_cast<double>(c.programme.eq.size());
        run_simplex_phase(*s, hosts, 2.0);
        EXPECT_EQ(s->simplex_tableau.simplex_status, Status::kSimplexAborted);
        EXPECT_EQ(pump.calls, c.abort_at);
        EXPECT_NE(status.last(), kSolved);
    }
}

// min c.x of a random feasible bounded programme: the <= rows hold at a random point x0 >= 0
// with some zero entries (degenerate vertices), the equality rows pass through it (either
// sign of right-hand side), and a final row bounds the sum of the columns.
Programme random_programme(std::mt19937& rng)
{
    std::uniform_int_distribution<int> columns(2, 8), le_rows(1, 5), eq_rows(0, 3), coeff(-10, 10);
    std::uniform_real_distribution<double> point(0.0, 3.0), slack(0.0, 2.0), cost(-5.0, 5.0);
    std::bernoulli_distribution zero(0.3);
    Programme p;
    const int m = columns(rng);
    std::vector<double> x0(static_cast<size_t>(m));
    double total = 0.0;
    for (double& v : x0) {
        v = zero(rng) ? 0.0 : point(rng);
        total += v;
    }
    auto random_row = [&] {
        std::vector<double> r;
        double at_x0 = 0.0;
        for (int j = 0; j < m; ++j) {
            r.push_back(coeff(rng) / 2.0);
            at_x0 += r.back() * x0[static_cast<size_t>(j)];
        }
        r.push_back(at_x0);
        return r;
    };
    for (int i = le_rows(rng); i > 0; --i) {
        std::vector<double> r = random_row();
        r.back() = std::max(0.0, r.back() + (zero(rng) ? 0.0 : slack(rng)));
        p.le.push_back(r);
    }
    std::vector<double> bound(static_cast<size_t>(m), 1.0);
    bound.push_back(total + 5.0);
    p.le.push_back(bound);
    for (int i = eq_rows(rng); i > 0; --i) p.eq.push_back(random_row());
    for (int j = 0; j < m; ++j) p.cost.push_back(cost(rng));
    return p;
}

// CLP's verdict on a programme: its status, optimum and column values.
struct ClpResult {
    bool optimal = false;
    bool infeasible = false;
    bool unbounded = false;
    double objective = 0.0;
    std::vector<double> x;
};

ClpResult clp_solve(const Programme& p)
{
    const int m = static_cast<int>(p.cost.size());
    std::vector<const std::vector<double>*> rows;
    for (const auto& r : p.le) rows.push_back(&r);
    for (const auto& r : p.eq) rows.push_back(&r);
    std::vector<CoinBigIndex> starts{0};
    std::vector<int> index;
    std::vector<double> value;
    for (int j = 0; j < m; ++j) {
        for (size_t i = 0; i < rows.size(); ++i) {
            const double a = (*rows[i])[static_cast<size_t>(j)];
            if (a == 0.0) continue;
            index.push_back(static_cast<int>(i));
            value.push_back(a);
        }
        starts.push_back(static_cast<CoinBigIndex>(index.size()));
    }
    std::vector<double> row_lower, row_upper;
    for (const auto& r : p.le) {
        row_lower.push_back(-COIN_DBL_MAX);
        row_upper.push_back(r.back());
    }
    for (const auto& r : p.eq) {
        row_lower.push_back(r.back());
        row_upper.push_back(r.back());
    }
    ClpSimplex model;
    model.setLogLevel(0);
    model.loadProblem(m, static_cast<int>(rows.size()), starts.data(), index.data(), value.data(),
                      nullptr, nullptr, p.cost.data(), row_lower.data(), row_upper.data());
    model.initialSolve();
    ClpResult r;
    r.optimal = model.isProvenOptimal();
    r.infeasible = model.isProvenPrimalInfeasible();
    r.unbounded = model.isProvenDualInfeasible();
    r.objective = model.objectiveValue();
    r.x.assign(model.primalColumnSolution(), model.primalColumnSolution() + m);
    return r;
}

// CLP's optimum of the same programme; NaN when CLP finds none.
double clp_optimum(const Programme& p)
{
    const ClpResult r = clp_solve(p);
    return r.optimal ? r.objective : std::numeric_limits<double>::quiet_NaN();
}

TEST(InternalSimplex, MatchesClpOnRandomProgrammes)
{
    std::mt19937 rng(20240611);
    for (int trial = 0; trial < 200; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        const Programme p = random_programme(rng);
        const double expected = clp_optimum(p);
        ASSERT_FALSE(std::isnan(expected));
        const Outcome o = solve(p);
        ASSERT_EQ(o.status, Status::kSimplexSolved);
        EXPECT_NEAR(o.objective, expected, 1e-6 * std::max(1.0, std::fabs(expected)));
        EXPECT_LT(violation(p, o.x), 1e-7);
    }
}

// Limits that shift the rows at zero after every zero step, with a shift near the values of
// integer data, so that dropping it leaves values well below zero for the dual repair.
SimplexLimits early_shift()
{
    SimplexLimits limits;
    limits.degenerate_run = 1;
    limits.shift = 0.5;
    return limits;
}

// A programme large enough that its elimination steps share their rows among threads: 240
// columns, 201 <= rows (a quarter of them tight at the point they pass through) and 20
// equality rows.
// A random programme of `m` columns, `le_rows` <= rows (every `tight_every`th one holding at a
// random point x0 tightly: degenerate), a row bounding the sum of the columns and `eq_rows`
// equality rows through x0. An entry is 0 with probability `zero_share`; with `odd_scales` 3 %
// of entries are a million times larger and 5 % about 30,000 times smaller than the others.
Programme random_programme(unsigned seed, int m, int le_rows, int eq_rows, double zero_share,
                           int tight_every, bool odd_scales)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> coeff(-10, 10);
    std::uniform_real_distribution<double> point(0.0, 3.0), cost(-5.0, 5.0), odd(0.0, 1.0);
    std::bernoulli_distribution zero(zero_share);
    Programme p;
    std::vector<double> x0(static_cast<size_t>(m));
    for (double& v : x0) v = zero(rng) ? 0.0 : point(rng);
    auto random_row = [&](bool tight, bool equality) {
        std::vector<double> r;
        double at_x0 = 0.0;
        for (int j = 0; j < m; ++j) {
            double a = zero(rng) ? 0.0 : coeff(rng) / 2.0;
            if (odd_scales) {
                const double u = odd(rng);
                if (u < 0.03) a *= 1e6;
                else if (u < 0.08) a *= 3e-5;
            }
            r.push_back(a);
            at_x0 += a * x0[static_cast<size_t>(j)];
        }
        r.push_back(equality ? at_x0 : std::max(0.0, at_x0) + (tight ? 0.0 : 1.0));
        return r;
    };
    for (int i = 0; i < le_rows; ++i) p.le.push_back(random_row(i % tight_every == 0, false));
    p.le.push_back(std::vector<double>(static_cast<size_t>(m) + 1, 1.0));
    p.le.back().back() = 1000.0;
    for (int i = 0; i < eq_rows; ++i) p.eq.push_back(random_row(true, true));
    for (int j = 0; j < m; ++j) p.cost.push_back(cost(rng));
    return p;
}

// A programme large enough for the steps to be shared among threads.
Programme threaded_programme() { return random_programme(7, 240, 200, 20, 0.3, 4, false); }

// The tableau after both phases is the same to the bit with one thread, with several, and
// with every elimination deferred, its flushes on one thread or shared among several; the
// optimum is CLP's.
TEST(InternalSimplex, RowsSharedAmongThreadsOrDeferredGiveTheSameTableau)
{
    const Programme p = threaded_programme();
    const long m = columns_of(p);
    struct Run {
        const char* name;
        long threads;
        bool deferred;
    };
    const Run runs[] = {{"one thread", 1, false},
                        {"four threads", 4, false},
                        {"deferred, one thread", 1, true},
                        {"deferred, four threads", 4, true},
                        {"deferred, three threads", 3, true}};
    std::vector<std::unique_ptr<AnalysisSession>> sessions;
    for (const Run& run : runs) {
        SimplexLimits limits;
        limits.threads = run.threads;
        limits.parallel_work = 1000;
        limits.deferred_bytes = run.deferred ? 1.0 : 1e30;
        auto s = load(p);
        NullEventPump pump;
        HostServices hosts;
        hosts.events = &pump;
        run_simplex_phase(*s, hosts, 1.0, limits);
        s->simplex_tableau.artificial_column_count = static_cast<double>(p.eq.size());
        run_simplex_phase(*s, hosts, 2.0, limits);
        ASSERT_EQ(s->simplex_tableau.simplex_status, Status::kSimplexSolved) << run.name;
        sessions.push_back(std::move(s));
    }
    const SimplexTableau& one = sessions[0]->simplex_tableau;
    EXPECT_GT(one.iteration_count, 100.0);
    for (std::size_t i = 1; i < sessions.size(); ++i) {
        SCOPED_TRACE(runs[i].name);
        const SimplexTableau& other = sessions[i]->simplex_tableau;
        EXPECT_EQ(one.iteration_count, other.iteration_count);
        EXPECT_TRUE(same_tableau(one.simplex_tableau, other.simplex_tableau));
    }
    const long n = rows_of(p);
    const double expected = clp_optimum(p);
    EXPECT_NEAR(-one.simplex_tableau(n + 1, m + n + 1), expected,
                1e-6 * std::max(1.0, std::fabs(expected)));
}

// A random programme whose columns mix entries a million times larger and a thousand times
// smaller than their neighbours: their ratio tests pass columns over (a pivot that would
// inflate the tableau), and with the early shift the end of each phase repairs values below
// zero by dual steps.
Programme badly_scaled_programme(unsigned seed)
{
    return random_programme(seed, 60, 50, 8, 0.4, 3, true);
}

// Deferred eliminations through passed-over columns and the repair's dual steps leave the
// tableau, the status and the count of steps of immediate ones, to the bit.
TEST(InternalSimplex, DeferredStepsThroughPassedOverColumnsAndTheRepairGiveTheSameTableau)
{
    auto run = [](const Programme& p, SimplexLimits limits, double deferred_bytes) {
        limits.deferred_bytes = deferred_bytes;
        auto s = load(p);
        NullEventPump pump;
        HostServices hosts;
        hosts.events = &pump;
        run_simplex_phase(*s, hosts, 1.0, limits);
        s->simplex_tableau.artificial_column_count = static_cast<double>(p.eq.size());
        run_simplex_phase(*s, hosts, 2.0, limits);
        return s;
    };
    for (unsigned seed = 1; seed <= 12; ++seed) {
        const Programme p = badly_scaled_programme(seed);
        for (const SimplexLimits& limits : {SimplexLimits{}, early_shift()}) {
            SCOPED_TRACE("seed " + std::to_string(seed) + " shift " + std::to_string(limits.shift));
            const auto at_once = run(p, limits, 1e30);
            const auto deferred = run(p, limits, 1.0);
            const SimplexTableau& a = at_once->simplex_tableau;
            const SimplexTableau& d = deferred->simplex_tableau;
            EXPECT_EQ(a.simplex_status, d.simplex_status);
            EXPECT_EQ(a.iteration_count, d.iteration_count);
            EXPECT_TRUE(same_tableau(a.simplex_tableau, d.simplex_tableau));
        }
    }
}

TEST(InternalSimplex, StallShiftAndItsRepairKeepTheOptimumAndEveryConstraint)
{
    // Beale's example stalls at the degenerate origin; a duplicated zero row and an equality
    // keep the second one degenerate in phase 1 too.
    const Programme degenerate{
        {{0.25, -60, -0.04, 9, 0}, {0.5, -90, -0.02, 3, 0}, {0.5, -90, -0.02, 3, 0}, {0, 0, 1, 0, 1}},
        {{1, -1, 0, 1, 0.04}},
        {-0.75, 150, -0.02, 6}};
    // With the early shift, a step leaves on a small positive row (the shift of a row at zero
    // is larger), so dropping the shift leaves that row at -0.15: the dual repair must raise
    // it and keep the optimum.
    const Programme repaired{{{-4, 3, 0, 2, 3, -1, 43},
                              {0, 0, 0, 2, 0, 0, 16},
                              {0, 3, -1, 0, 2, -1, 18},
                              {0, 0, -2, -4, 2, 4, 0},
                              {4, 0, -3, 0, 0, 2, 0},
                              {0, 3, -1, 0, 2, -1, 18},
                              {1, 1, 1, 1, 1, 1, 40}},
                             {{1, 0, -2, -4, 1, 0, -23}, {0, 0, -4, 0, 0, -4, 0}, {4, 3, -4, 4, -3, -3, 6}},
                             {-3.0289238742550446, -4.5364464884213591, 3.5588573902992042,
                              -0.91908783135398231, -3.6113228454820767, -2.4970319486520847}};
    SimplexLimits small_shift = early_shift();  // the default size, after every zero step
    small_shift.shift = kSimplexShift;
    for (const auto& [name, programme] :
         {std::pair{"Beale", kBeale}, std::pair{"degenerate", degenerate}, std::pair{"repaired", repaired}}) {
        SCOPED_TRACE(name);
        const ClpResult clp = clp_solve(programme);
        ASSERT_TRUE(clp.optimal);
        for (const SimplexLimits& limits : {SimplexLimits{}, small_shift, early_shift()}) {
            SCOPED_TRACE("shift " + std::to_string(limits.shift));
            const Outcome o = solve(programme, limits);
            ASSERT_EQ(o.status, Status::kSimplexSolved);
            EXPECT_NEAR(o.objective, clp.objective, 1e-9 * std::max(1.0, std::fabs(clp.objective)));
            for (size_t j = 0; j < clp.x.size(); ++j) EXPECT_NEAR(o.x[j], clp.x[j], 1e-7) << "column " << j + 1;
            EXPECT_LT(violation(programme, o.x), 1e-9);
        }
    }
}

TEST(InternalSimplex, ANegativeValueTheRepairCannotRaiseIsAFailureNotASolution)
{
    // Entries of 3E-6 sit under the pivot tolerance: the ratio tests pass over them, so their
    // rows' values fall below zero unseen, and no entry of those rows is large enough for the
    // repair to pivot on. Once reported as a solution that broke a row by 4.5E-5.
    const Programme p{{{-1, 2, 0, 0, 0},
                       {0, -1, -4, -4, 0},
                       {0, 0, 0, -3E-6, 0},
                       {0, 0, -3, -1, 0},
                       {1, 1, 1, 1, 40}},
                      {{-3E-6, -1, -3E-6, 0, -9E-6}, {1, 0, 4, 3, 30}, {-3E-6, -1, -3E-6, 0, -9E-6}},
                      {2.8584566896485075, 3.0888319259531087, -3.9616050943141676, -3.1572632940504795}};
    const Outcome o = solve(p);
    EXPECT_EQ(o.status, Status::kSimplexPhaseOneError);
    ASSERT_FALSE(o.texts.empty());
    EXPECT_EQ(o.texts.back(), kError);
}

// A small programme with degenerate vertices everywhere: the <= rows are tight at a point
// x0 with many zero entries (so most right-hand sides are zero), equality rows pass through
// it, some rows repeat (as they are or doubled), and some programmes lose their bounding row
// (may be unbounded) or get an equality moved off x0 (may be infeasible).
Programme random_degenerate_programme(std::mt19937& rng)
{
    std::uniform_int_distribution<int> columns(2, 6), le_rows(1, 5), eq_rows(0, 3), coeff(-4, 4);
    std::uniform_real_distribution<double> cost(-5.0, 5.0), unit(0.0, 1.0);
    Programme p;
    const int m = columns(rng);
    std::vector<double> x0(static_cast<size_t>(m));
    for (double& v : x0) v = unit(rng) < 0.6 ? 0.0 : static_cast<double>(coeff(rng) + 5);
    auto random_row = [&] {
        std::vector<double> r;
        double at_x0 = 0.0;
        for (int j = 0; j < m; ++j) {
            r.push_back(unit(rng) < 0.3 ? 0.0 : coeff(rng));
            at_x0 += r.back() * x0[static_cast<size_t>(j)];
        }
        r.push_back(at_x0);
        return r;
    };
    auto repeat = [&](std::vector<std::vector<double>>& rows) {
        if (rows.empty() || unit(rng) > 0.4) return;
        std::vector<double> r = rows[static_cast<size_t>(rng() % rows.size())];
        if (unit(rng) < 0.5)
            for (double& v : r) v *= 2.0;
        rows.push_back(r);
    };
    for (int i = le_rows(rng); i > 0; --i) {
        std::vector<double> r = random_row();
        r.back() = std::max(0.0, r.back());
        p.le.push_back(r);
    }
    repeat(p.le);
    if (unit(rng) < 0.85) {
        std::vector<double> bound(static_cast<size_t>(m), 1.0);
        bound.push_back(40.0);
        p.le.push_back(bound);
    }
    for (int i = eq_rows(rng); i > 0; --i) p.eq.push_back(random_row());
    repeat(p.eq);
    if (!p.eq.empty() && unit(rng) < 0.1) p.eq.back().back() += 1.0;
    for (int j = 0; j < m; ++j) p.cost.push_back(cost(rng));
    return p;
}

TEST(InternalSimplex, DegenerateProgrammesAgreeWithClpWithAndWithoutTheShift)
{
    SimplexLimits small_shift = early_shift();
    small_shift.shift = kSimplexShift;
    int solved = 0;
    for (const SimplexLimits& limits : {SimplexLimits{}, small_shift, early_shift()}) {
        std::mt19937 rng(7001);
        for (int trial = 0; trial < 200; ++trial) {
            SCOPED_TRACE("trial " + std::to_string(trial) + " shift " + std::to_string(limits.shift));
            const Programme p = random_degenerate_programme(rng);
            const ClpResult clp = clp_solve(p);
            const Outcome o = solve(p, limits);
            switch (o.status) {
            case Status::kSimplexSolved:
                ++solved;
                ASSERT_TRUE(clp.optimal);
                EXPECT_NEAR(o.objective, clp.objective, 1e-6 * std::max(1.0, std::fabs(clp.objective)));
                EXPECT_LT(violation(p, o.x), 1e-7);
                break;
            case Status::kSimplexInfeasible:
                EXPECT_TRUE(clp.infeasible);
                break;
            case Status::kSimplexUnbounded: {
                // CLP may call an unbounded programme infeasible; its feasibility is then
                // checked without the costs.
                Programme feasibility = p;
                std::fill(feasibility.cost.begin(), feasibility.cost.end(), 0.0);
                EXPECT_TRUE(clp.unbounded || (!clp.optimal && clp_solve(feasibility).optimal));
                break;
            }
            case Status::kSimplexIterationLimit:
                break;
            default:
                ADD_FAILURE() << "status " << o.status;
            }
        }
    }
    EXPECT_GT(solved, 450);  // most programmes of the mix have an optimum
}

// Checks that the tableau t, as a phase left it, is the basis inverse times the programme p:
// each constraint row's columns 1..m and right-hand side are its slack and artificial entries
// (the basis inverse) times the rows as phase 1 set them up (unit scale, an equality row with
// a negative right-hand side negated), every basic column is a unit column, and the objective
// row is the one it started as (`start`, the work equation or phase 1's sum of the
// artificials) less its prices (minus its slack and artificial entries) times those rows.
void expect_basis_inverse_times_programme(const Programme& p, const SimplexTableau& st,
                                          const std::vector<double>& start)
{
    const Table2<double>& t = st.simplex_tableau;
    const long m = columns_of(p), n = rows_of(p), k = static_cast<long>(p.le.size()),
               rhs = m + n + 1;
    std::vector<std::vector<double>> rows;  // rows 1..n as set up, columns 1..m and right-hand side
    for (const auto* group : {&p.le, &p.eq}) {
        for (const std::vector<double>& r : *group) {
            const double sign = static_cast<long>(rows.size()) >= k && r.back() < 0.0 ? -1.0 : 1.0;
            rows.emplace_back();
            for (const double v : r) rows.back().push_back(sign * v);
        }
    }
    auto expect_combination = [&](long r, const std::vector<double>& base) {
        for (long j = 1; j <= m + 1; ++j) {
            const long column = j <= m ? j : rhs;
            double sum = base[static_cast<size_t>(j - 1)], size = std::fabs(sum);
            for (long i = 1; i <= n; ++i) {
                const double term =
                    t(r, m + i) * rows[static_cast<size_t>(i - 1)][static_cast<size_t>(j - 1)];
                sum += term;
                size += std::fabs(term);
            }
            ASSERT_NEAR(t(r, column), sum, 1e-9 * std::max(1.0, size))
                << "row " << r << " column " << column;
        }
    };
    for (long r = 1; r <= n; ++r)
        expect_combination(r, std::vector<double>(static_cast<size_t>(m + 1), 0.0));
    expect_combination(n + 1, start);
    for (long i = 1; i <= n; ++i) {
        const long b = st.basic_columns(i);
        if (b == 0) continue;
        for (long r = 1; r <= n + 1; ++r)
            ASSERT_EQ(t(r, b), r == i ? 1.0 : 0.0) << "basic column " << b;
    }
}

// So every column keeps its place through the pivots of both phases, under each pivot rule,
// and the table's cells outside the programme (row 0, column 0, the work equation, a row and
// columns past the programme) keep what they held.
TEST(InternalSimplex, EachPhaseLeavesTheBasisInverseTimesTheProgrammeAndTheRestOfTheTable)
{
    std::vector<std::pair<std::string, Programme>> programmes = {
        {"threaded", threaded_programme()},
        {"hand worked", kHandWorked},
        {"redundant equality", {{}, {{1, 1, 2}, {2, 2, 4}}, {3, 1}}}};
    std::mt19937 rng(99);
    for (int i = 0; i < 30; ++i)
        programmes.emplace_back("random " + std::to_string(i), random_programme(rng));
    for (int i = 0; i < 30; ++i)
        programmes.emplace_back("degenerate " + std::to_string(i),
                                random_degenerate_programme(rng));
    SimplexLimits bland;
    bland.bland_run = 1;
    SimplexLimits threads;
    threads.threads = 3;
    threads.parallel_work = 1;
    SimplexLimits deferred = early_shift();
    deferred.deferred_bytes = 1.0;
    SimplexLimits deferred_bland = bland;
    deferred_bland.deferred_bytes = 1.0;
    int solved = 0;
    for (const auto& [name, p] : programmes) {
        for (const auto& [rule, limits] :
             {std::pair{"default", SimplexLimits{}}, std::pair{"shift", early_shift()},
              std::pair{"Bland", bland}, std::pair{"threads", threads},
              std::pair{"deferred, shift", deferred},
              std::pair{"deferred, Bland", deferred_bland}}) {
            SCOPED_TRACE(name + " " + rule);
            auto s = load(p);
            const long m = columns_of(p), n = rows_of(p);
            // A table one row and two columns larger than the programme, marked outside it.
            Table2<double>& t = s->simplex_tableau.simplex_tableau;
            Table2<double> wide({{0, n + 3}, {0, m + n + 3}});
            auto mark = [&](long r, long c) {
                return 1000.0 * static_cast<double>(r) + static_cast<double>(c) + 0.5;
            };
            for (long r = 0; r <= n + 3; ++r) {
                for (long c = 0; c <= m + n + 3; ++c) {
                    const bool outside = r == 0 || c == 0 || r > n + 2 || c > m + n + 1;
                    wide(r, c) = outside ? mark(r, c) : t(r, c);
                }
            }
            t = wide;
            NullEventPump pump;
            HostServices hosts;
            hosts.events = &pump;
            std::vector<double> phase_one_start(static_cast<size_t>(m + 1), 0.0);
            for (long i = static_cast<long>(p.le.size()); i < n; ++i) {
                const std::vector<double>& r = p.eq[static_cast<size_t>(i) - p.le.size()];
                const double sign = r.back() < 0.0 ? -1.0 : 1.0;
                for (long j = 0; j <= m; ++j)
                    phase_one_start[static_cast<size_t>(j)] -= sign * r[static_cast<size_t>(j)];
            }
            run_simplex_phase(*s, hosts, 1.0, limits);
            {
                SCOPED_TRACE("phase 1");
                expect_basis_inverse_times_programme(p, s->simplex_tableau, phase_one_start);
            }
            s->simplex_tableau.artificial_column_count = static_cast<double>(p.eq.size());
            const bool phase_two = s->simplex_tableau.simplex_status == Status::kSimplexSolved;
            run_simplex_phase(*s, hosts, 2.0, limits);
            if (phase_two) {
                SCOPED_TRACE("phase 2");
                std::vector<double> work = p.cost;
                work.push_back(0.0);
                expect_basis_inverse_times_programme(p, s->simplex_tableau, work);
                solved += s->simplex_tableau.simplex_status == Status::kSimplexSolved;
            }
            for (long r = 0; r <= n + 3; ++r) {
                for (long c = 0; c <= m + n + 3; ++c) {
                    if (r == 0 || c == 0 || r > n + 2 || c > m + n + 1)
                        ASSERT_EQ(t(r, c), mark(r, c)) << "row " << r << " column " << c;
                    else if (r == n + 2)
                        ASSERT_EQ(t(r, c), wide(r, c)) << "work equation column " << c;
                }
            }
        }
    }
    EXPECT_GT(solved, 200);
}

// A "no leaving row" verdict is checked against the programme: a tableau whose column reads
// as a ray while the programme's rows bound it (round-off grown over many pivots, here put in
// on purpose between the phases) is rebuilt for its basis and the solve goes on; a true ray
// still ends unbounded.
TEST(InternalSimplex, ARayTheProgrammeDoesNotBearOutIsRefusedAndTheSolveGoesOn)
{
    struct Row {
        const char* name;
        Programme programme;
        long spoilt;  // structural column whose phase-2 entries are set to -1; 0: none
        std::int16_t status;
        double objective;  // checked when solved
        std::vector<double> x;
    };
    const std::vector<Row> rows = {
        {"inequalities, column 2 spoilt", {{{1, 1, 4}, {1, 2, 6}}, {}, {-1, -1}}, 2,
         Status::kSimplexSolved, -4, {4, 0}},
        {"hand worked, column 2 spoilt", kHandWorked, 2, Status::kSimplexSolved, -5, {1, 2}},
        {"true ray", {{{1, -1, 1}}, {}, {-1, 0}}, 0, Status::kSimplexUnbounded, 0, {}},
        {"true ray beside a dropped row", {{}, {{1, 1, 0, 2}, {2, 2, 0, 4}}, {3, 1, -1}}, 0,
         Status::kSimplexUnbounded, 0, {}},
    };
    for (const Row& c : rows) {
        SCOPED_TRACE(c.name);
        auto s = load(c.programme);
        testing::FakeStatusHost status;
        NullEventPump pump;
        HostServices hosts;
        hosts.status = &status;
        hosts.events = &pump;
        const long m = columns_of(c.programme), n = rows_of(c.programme);
        run_simplex_phase(*s, hosts, 1.0);
        ASSERT_EQ(s->simplex_tableau.simplex_status, Status::kSimplexSolved);
        Table2<double>& t = s->simplex_tableau.simplex_tableau;
        if (c.spoilt != 0) {
            for (long r = 1; r <= n; ++r) {
                ASSERT_NE(s->simplex_tableau.basic_columns(r), c.spoilt);
                t(r, c.spoilt) = -1.0;
            }
        }
        s->simplex_tableau.artificial_column_count = static_cast<double>(c.programme.eq.size());
        run_simplex_phase(*s, hosts, 2.0);
        EXPECT_EQ(s->simplex_tableau.simplex_status, c.status);
        ASSERT_FALSE(status.texts.empty());
        EXPECT_EQ(status.texts.back(), c.status == Status::kSimplexSolved ? kSolved : kUnbounded);
        if (c.status != Status::kSimplexSolved) continue;
        EXPECT_NEAR(-t(n + 1, m + n + 1), c.objective, 1e-9);
        for (long j = 1; j <= m; ++j)
            EXPECT_NEAR(simplex_column_value(*s, j), c.x[static_cast<size_t>(j - 1)], 1e-9)
                << "column " << j;
    }
}

// Each phase's answer is checked against the programme before it stands: a tableau whose
// round-off (put in on purpose between the phases) makes phase 2 stop short at a wrong optimum
// is rebuilt for its basis and the solve goes on to the true one. Spoilt: x2's entry in x1's
// row, so that pricing out reads x2 as not worth entering (stopping at -1, a minimum too
// high); or a right-hand side, so that the basic values break a row (stopping at -6, below
// the minimum).
TEST(InternalSimplex, AnOptimumTheProgrammeDoesNotBearOutIsRefusedAndTheSolveGoesOn)
{
    struct Row {
        const char* name;
        Programme programme;
        long row, column;  // the entry spoilt after phase 1, and its new value
        double value;
        double objective;
    };
    const std::vector<Row> rows = {
        {"hand worked, an entry of x2 spoilt", kHandWorked, 2, 2, 3.0, -5},
        {"inequalities, a right-hand side spoilt", {{{1, 1, 4}, {1, 2, 6}}, {}, {-1, -1}}, 1, 5,
         40.0, -4},
    };
    for (const Row& c : rows) {
        SCOPED_TRACE(c.name);
        auto s = load(c.programme);
        testing::FakeStatusHost status;
        NullEventPump pump;
        HostServices hosts;
        hosts.status = &status;
        hosts.events = &pump;
        const long m = columns_of(c.programme), n = rows_of(c.programme);
        run_simplex_phase(*s, hosts, 1.0);
        ASSERT_EQ(s->simplex_tableau.simplex_status, Status::kSimplexSolved);
        Table2<double>& t = s->simplex_tableau.simplex_tableau;
        t(c.row, c.column) = c.value;
        s->simplex_tableau.artificial_column_count = static_cast<double>(c.programme.eq.size());
        run_simplex_phase(*s, hosts, 2.0);
        EXPECT_EQ(s->simplex_tableau.simplex_status, Status::kSimplexSolved);
        ASSERT_FALSE(status.texts.empty());
        EXPECT_EQ(status.texts.back(), kSolved);
        EXPECT_NEAR(-t(n + 1, m + n + 1), c.objective, 1e-9);
        // The values read out keep every row of the programme.
        std::vector<double> x;
        for (long j = 1; j <= m; ++j) x.push_back(simplex_column_value(*s, j));
        double cost = 0.0;
        for (long j = 0; j < m; ++j) {
            EXPECT_GE(x[static_cast<size_t>(j)], -1e-12);
            cost += c.programme.cost[static_cast<size_t>(j)] * x[static_cast<size_t>(j)];
        }
        EXPECT_NEAR(cost, c.objective, 1e-9);
        for (const std::vector<double>& r : c.programme.le) {
            double lhs = 0.0;
            for (long j = 0; j < m; ++j) lhs += r[static_cast<size_t>(j)] * x[static_cast<size_t>(j)];
            EXPECT_LE(lhs, r.back() + 1e-9);
        }
        for (const std::vector<double>& r : c.programme.eq) {
            double lhs = 0.0;
            for (long j = 0; j < m; ++j) lhs += r[static_cast<size_t>(j)] * x[static_cast<size_t>(j)];
            EXPECT_NEAR(lhs, r.back(), 1e-9);
        }
    }
}

// Regression: the second crushing pass's dead-load check of road0_slow_finite_strength.tvx
// (case 1's programme with its load-case row at -1000). A pivot of 4.3E-4 against column and
// row entries of 2E+4 and 7E+4 late in phase 1 grew the tableau to 1E+13 and left a basis
// singular to round-off; phase 2 then read column 174 as a ray (entries at most 5E-8, reduced
// cost -7E+6) where the programme gives entries up to 72 and a reduced cost of +6E+6, and the
// bridge was called unstable under dead load. The minimum is positive (0.9388): the dead load
// stands. GLPK's floating-point runs here end between 0.88 and 0.96 by its options, each on
// values its own KKT report calls infeasible (rows broken by up to 6.9).
TEST(InternalSimplex, AFalseRayOfABadlyScaledDeadLoadCheckIsRefused)
{
    std::ifstream in(std::string(TAVO_FIXTURES_DIR) + "/solvers/dead_load_check_false_ray.txt");
    ASSERT_TRUE(in.good());
    std::string line;
    while (in.peek() == '#') std::getline(in, line);
    long n = 0, m = 0, k = 0;
    in >> n >> m >> k;
    ASSERT_TRUE(n > k && k > 0 && m > 0);
    // Entries exactly as the row store leaves them: rows 1..n scaled by 1000 (the first k
    // are <= rows, the right-hand side in column m + 1), the work equation in row n + 2.
    auto s = std::make_unique<AnalysisSession>();
    s->solver_code = kSolverInternalSimplex;
    s->lp_dimensions.column_count = static_cast<std::int16_t>(m);
    s->lp_dimensions.row_count = static_cast<double>(n);
    s->lp_dimensions.le_row_count = static_cast<std::int16_t>(k);
    Table2<double>& t = s->simplex_tableau.simplex_tableau;
    t.redim({{0, n + 2}, {0, m + n + 1}});
    struct Entry {
        long i, j;
        double v;
    };
    std::vector<Entry> entries;
    long i = 0, j = 0;
    double v = 0.0;
    while (in >> i >> j >> v) {
        ASSERT_TRUE((i >= 1 && i <= n && j >= 1 && j <= m + 1) || (i == n + 2 && j >= 1 && j <= m));
        t(i, j) = v;
        entries.push_back({i, j, v});
    }
    testing::FakeStatusHost status;
    NullEventPump pump;
    HostServices hosts;
    hosts.status = &status;
    hosts.events = &pump;
    run_simplex_phase(*s, hosts, 1.0);
    ASSERT_EQ(s->simplex_tableau.simplex_status, Status::kSimplexSolved);
    s->simplex_tableau.artificial_column_count = static_cast<double>(n - k);
    run_simplex_phase(*s, hosts, 2.0);
    Outcome o;
    o.status = s->simplex_tableau.simplex_status;
    o.objective = -t(n + 1, m + n + 1);
    o.texts = status.texts;
    EXPECT_EQ(o.status, Status::kSimplexSolved);
    ASSERT_FALSE(o.texts.empty());
    EXPECT_EQ(o.texts.back(), kSolved);
    EXPECT_GT(o.objective, 0.9);
    EXPECT_LT(o.objective, 1.0);
    // The answer is the programme's own: its values keep every row (to round-off of the row's
    // size) and price to the objective read out. The tableau both phases ended on before, its
    // basis singular to round-off, read 0.9388 from values that broke 83 rows by more.
    std::vector<double> x(static_cast<std::size_t>(m + 1), 0.0);
    for (long c = 1; c <= m; ++c) {
        x[static_cast<std::size_t>(c)] = simplex_column_value(*s, c);
        EXPECT_GE(x[static_cast<std::size_t>(c)], -1e-8) << "column " << c;
    }
    std::vector<double> lhs(static_cast<std::size_t>(n + 1), 0.0), rhs(lhs), size(lhs);
    double cost = 0.0, cost_size = 1.0;
    for (const Entry& e : entries) {
        if (e.i == n + 2) {
            cost += e.v * x[static_cast<std::size_t>(e.j)];
            cost_size += std::fabs(e.v * x[static_cast<std::size_t>(e.j)]);
        } else if (e.j == m + 1) {
            rhs[static_cast<std::size_t>(e.i)] = e.v;
        } else {
            lhs[static_cast<std::size_t>(e.i)] += e.v * x[static_cast<std::size_t>(e.j)];
            size[static_cast<std::size_t>(e.i)] += std::fabs(e.v * x[static_cast<std::size_t>(e.j)]);
        }
    }
    for (long r = 1; r <= n; ++r) {
        const auto ri = static_cast<std::size_t>(r);
        const double slack = 1e-6 * (1.0 + std::fabs(rhs[ri]) + size[ri]);
        if (r <= k)
            EXPECT_LE(lhs[ri], rhs[ri] + slack) << "row " << r;
        else
            EXPECT_NEAR(lhs[ri], rhs[ri], slack) << "row " << r;
    }
    EXPECT_NEAR(cost, o.objective, 1e-6 * cost_size);
}

TEST(InternalSimplex, RefusesATableauSmallerThanTheProgramme)
{
    auto s = load(kHandWorked);
    s->lp_dimensions.column_count = 3;
    NullEventPump pump;
    HostServices hosts;
    hosts.events = &pump;
    EXPECT_THROW(run_simplex_phase(*s, hosts, 1.0), TavoError);
}

}  // namespace
}  // namespace tavo
