// The simplex read-out on a hand-made final tableau: the capacity text, which columns count as
// basic and active, the drawing scale, and the gross-displacement totals kept once per run.
#include "solvers/simplex_readout.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "solvers/table_road.h"
#include "support/fakes.h"

namespace tavo {
namespace {

constexpr long kM = 4;  // structural columns
constexpr long kN = 3;  // rows; columns 5..7 their slacks, 8 the right-hand side

// Final tableau: column 1 basic in row 1 at 8, slack 5 basic in row 2 at 3, column 4 basic in
// row 3 at 1E-9 (round-off), column 3 a unit entry in row 1 but a reduced cost in the objective
// row, column 2 empty. Objective row 4 holds minus the load factor 12.375.
std::unique_ptr<AnalysisSession> final_tableau()
{
    auto s = std::make_unique<AnalysisSession>();
    s->solver_code = kSolverInternalSimplex;
    s->lp_dimensions.column_count = kM;
    s->lp_dimensions.row_count = kN;
    s->lp_dimensions.le_row_count = kN;
    Table2<double>& t = s->simplex_tableau.simplex_tableau;
    t.redim({{0, kN + 2}, {0, kM + kN + 1}});
    const long rhs = kM + kN + 1;
    t(1, 1) = 1.0;
    t(1, rhs) = 8.0;
    t(2, 5) = 1.0;
    t(2, rhs) = 3.0;
    t(3, 4) = 1.0;
    t(3, rhs) = 1E-9;
    t(1, 3) = 1.0;
    t(4, 3) = 0.5;
    t(4, rhs) = -12.375;
    LpSolution& lp = s->lp_solution;
    lp.solution_values.redim({{0, 7889}});
    lp.active_columns.redim({{0, 7889}});
    lp.previous_solution_values.redim({{0, 7889}});
    lp.previous_active_columns.redim({{0, 7889}});
    s->view_state.displacement_magnification = 0.25;
    return s;
}

// Totals kept in memory; counts the reads.
class MemoryTotals final : public GrossTotalsStore {
public:
    std::vector<std::int16_t> flags;
    std::vector<double> values;
    int reads = 0;
    int writes = 0;
    void read(long count, std::vector<std::int16_t>& f, std::vector<double>& v) override
    {
        ++reads;
        f = flags;
        v = values;
        f.resize(static_cast<size_t>(count + 1));
        v.resize(static_cast<size_t>(count + 1));
    }
    void write(long, const std::vector<std::int16_t>& f, const std::vector<double>& v) override
    {
        ++writes;
        flags = f;
        values = v;
    }
};

TEST(SimplexReadout, CapacityTextRoundsToHundredths)
{
    const std::vector<std::pair<double, std::string>> cases = {
        {12.375, " 12.38"}, {0.004, " 0"}, {0.006, " .01"}, {-0.125, "-.12"}};
    for (const auto& [factor, number] : cases) {
        EXPECT_EQ(capacity_status_text(factor),
                  std::string("  BRIDGE CARRYING CAPACITY = ") + number + " kN")
            << factor;
    }
}

// The check of a solved case against its own rows: x1 + x2 <= 4 (scaled by 1000 as the
// formulation writes rows), x1 - x2 = 1, work 3 x1 + x2; optimum x = (1, 0) at 3. Each
// corruption a faulty solve could leave must be refused.
TEST(SimplexReadout, SolutionCheckRefusesAnOptimumThatBreaksItsProgramme)
{
    LpDimensions dims;
    dims.column_count = 2;
    dims.le_row_count = 1;
    dims.row_count = 2;
    Table2<double> start;
    start.redim({{0, 4}, {0, 5}});
    start(1, 1) = 1000;
    start(1, 2) = 1000;
    start(1, 3) = 4000;
    start(2, 1) = 1000;
    start(2, 2) = -1000;
    start(2, 3) = 1000;
    start(4, 1) = 3;
    start(4, 2) = 1;

    struct Case {
        const char* what;
        double x1, x2, factor;
        bool ok;
    };
    const double nan = std::nan("");
    for (const Case& c : {Case{"the optimum", 1, 0, 3, true},
                          Case{"round-off within the tolerance", 1 + 1e-9, 1e-10, 3, true},
                          Case{"a negative value", 1.5, -0.5, 4, false},
                          Case{"a broken <= row", 3, 2, 11, false},
                          Case{"a broken equality", 1.01, 0, 3.03, false},
                          Case{"a factor the values do not give", 1, 0, 2.9, false},
                          Case{"a value that is not a number", nan, 0, 3, false}}) {
        SCOPED_TRACE(c.what);
        SimplexCaseSolution solution;
        solution.load_factor = c.factor;
        solution.values = {0.0, c.x1, c.x2, 0.0, 0.0};
        EXPECT_EQ(simplex_solution_satisfies(start, dims, solution), c.ok);
    }
}

TEST(SimplexReadout, ReadsFactorActiveStructuralColumnsAndDrawingScale)
{
    auto s = final_tableau();
    testing::FakeStatusHost status;
    HostServices hosts;
    hosts.status = &status;
    s->analysis_result.load_factor = 3.5;
    LpSolution& lp = s->lp_solution;
    lp.solution_values(2) = 99.0;  // left by an earlier case: must not survive the read
    lp.active_columns(2) = 1;

    const SimplexCaseSolution sol = capture_simplex_solution(*s);
    read_simplex_solution(*s, hosts, sol, SolutionRead::analysis, nullptr);

    EXPECT_DOUBLE_EQ(s->analysis_result.load_factor, 12.375);
    EXPECT_DOUBLE_EQ(s->analysis_result.previous_load_factor, 3.5);
    EXPECT_EQ(status.last(), "  BRIDGE CARRYING CAPACITY =  12.38 kN");
    // Column 1 active at 0.25 x 8 / 1000; the others not (empty, reduced cost, round-off,
    // a slack).
    const std::vector<std::int16_t> active = {1, 0, 0, 0, 0, 0, 0};
    const std::vector<double> values = {0.002, 0, 0, 0, 0, 0, 0};
    for (long j = 1; j <= kM + kN; ++j) {
        EXPECT_EQ(lp.active_columns(j), active[static_cast<size_t>(j - 1)]) << j;
        EXPECT_DOUBLE_EQ(lp.solution_values(j), values[static_cast<size_t>(j - 1)]) << j;
    }
    EXPECT_DOUBLE_EQ(lp.largest_solution_value, 0.002);
    EXPECT_EQ(sol.basic[5], 1);  // the slack is basic, only never active
    EXPECT_DOUBLE_EQ(sol.values[5], 3.0);

    // A redraw gives the same result and keeps previous_load_factor.
    read_simplex_solution(*s, hosts, sol, SolutionRead::redraw, nullptr);
    EXPECT_DOUBLE_EQ(s->analysis_result.previous_load_factor, 3.5);
    EXPECT_DOUBLE_EQ(lp.solution_values(1), 0.002);
    EXPECT_DOUBLE_EQ(lp.largest_solution_value, 0.002);
}

TEST(SimplexReadout, RepeatGrossRunAddsThePreviousTotalsOncePerRun)
{
    auto s = final_tableau();
    s->gross_displacement_state.gross_displacement_option = 1.0;
    s->gross_displacement_state.gross_displacement_run = 2.0;
    MemoryTotals totals;
    totals.flags = {0, 0, 1, 0, 0, 0, 0, 0};
    totals.values = {0, 0.001, 0.5, 0, 0, 0.25, 0, 0};
    HostServices hosts;
    const SimplexCaseSolution sol = capture_simplex_solution(*s);
    const LpSolution& lp = s->lp_solution;

    for (SolutionRead read : {SolutionRead::analysis, SolutionRead::redraw, SolutionRead::redraw}) {
        read_simplex_solution(*s, hosts, sol, read, &totals);
        EXPECT_EQ(totals.reads, 1);
        EXPECT_EQ(totals.writes, 1);
        EXPECT_DOUBLE_EQ(lp.solution_values(1), 0.003);
        EXPECT_EQ(lp.active_columns(2), 1);  // active in the previous run only
        EXPECT_DOUBLE_EQ(lp.solution_values(2), 0.5);
        EXPECT_EQ(lp.active_columns(5), 0);  // a slack's total is kept, never active
        EXPECT_DOUBLE_EQ(lp.solution_values(5), 0.25);
        EXPECT_DOUBLE_EQ(lp.largest_solution_value, 0.002);  // before the totals are added
    }
    EXPECT_DOUBLE_EQ(totals.values[1], 0.003);
    EXPECT_EQ(totals.flags[2], 1);
}

TEST(SimplexReadout, TotalsFileRoundTripAndMissingFile)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "readout.XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    AnalysisSession s;
    s.model_file_location.model_file_folder = pattern + "/";
    s.model_file_location.model_file_stem = "bridge";
    GrossTotalsFile file(s);
    std::vector<std::int16_t> flags;
    std::vector<double> values;
    EXPECT_THROW(
        {
            try {
                file.read(3, flags, values);
            } catch (const TavoError& e) {
                EXPECT_EQ(e.kind(), ErrorKind::file);
                throw;
            }
        },
        TavoError);

    file.write(3, {0, 1, 0, 1}, {0, -0.125, 12.5, 1E-12});
    file.read(3, flags, values);
    EXPECT_EQ(flags, (std::vector<std::int16_t>{0, 1, 0, 1}));
    EXPECT_EQ(values, (std::vector<double>{0, -0.125, 12.5, 1E-12}));
    EXPECT_THROW(file.read(4, flags, values), TavoError);  // a short file
    std::filesystem::remove_all(pattern);
}

TEST(SimplexReadout, TableRoadReadsTheShownCaseAndRefusesEngineCalls)
{
    auto s = final_tableau();
    TableRoadSolvers road;
    SimplexCaseSolution second = capture_simplex_solution(*s);
    second.load_factor = 7.0;
    second.values[1] = 4.0;
    road.case_store().cases = {capture_simplex_solution(*s), second};
    HostServices hosts;
    double flag = 1.0;
    s->current_load_case = 2.0;
    road.read_simplex_solution(*s, hosts, flag, SolutionRead::redraw);
    EXPECT_DOUBLE_EQ(s->analysis_result.load_factor, 7.0);
    EXPECT_DOUBLE_EQ(s->lp_solution.solution_values(1), 0.001);
    s->current_load_case = 1.0;
    road.read_simplex_solution(*s, hosts, flag, SolutionRead::redraw);
    EXPECT_DOUBLE_EQ(s->analysis_result.load_factor, 12.375);
    EXPECT_DOUBLE_EQ(s->lp_solution.solution_values(1), 0.002);

    double load_case = 1.0;
    EXPECT_THROW(road.show_engine_load_factor(*s, hosts, load_case), TavoError);
    EXPECT_THROW(road.write_mps_file(*s, hosts), TavoError);
}

}  // namespace
}  // namespace tavo
