// The solver stand-ins' solve: a programme it cannot finish within its iteration limit ends
// with no solution instead of running on, and one CLP cannot take is refused, not solved.
#include "external_solvers/standin_lp.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tavo::standin {
namespace {

// Maximise x + y + z under three rows that bind together at (1, 1, 1): several pivots.
MpsProgramme three_rows()
{
    std::istringstream in(
        "NAME          SMALL\n"
        "ROWS\n"
        " N  WORK\n"
        " L  M1\n"
        " L  M2\n"
        " L  M3\n"
        "COLUMNS\n"
        "    COL1      WORK      -1.0        M1        1.0\n"
        "    COL1      M2        2.0         M3        1.0\n"
        "    COL2      WORK      -1.0        M1        2.0\n"
        "    COL2      M2        1.0         M3        1.0\n"
        "    COL3      WORK      -1.0        M1        1.0\n"
        "    COL3      M2        1.0         M3        2.0\n"
        "RHS\n"
        "    RHS00001  M1        4.0         M2        4.0\n"
        "    RHS00001  M3        4.0\n"
        "ENDATA\n");
    return read_mps(in);
}

TEST(StandInSolve, EndsWithoutASolutionAtItsIterationLimit)
{
    const MpsProgramme p = three_rows();
    const LpResult solved = solve(p, "RHS00001", Tolerances{});
    ASSERT_EQ(solved.outcome, Outcome::optimal);
    EXPECT_NEAR(solved.objective, -3.0, 1e-9);

    Tolerances cut_short;
    cut_short.iteration_limit = 1;
    const LpResult unfinished = solve(p, "RHS00001", cut_short);
    EXPECT_EQ(unfinished.outcome, Outcome::unfinished);
    EXPECT_EQ(unfinished.iterations, 1);
    EXPECT_TRUE(unfinished.column_values.empty());
}

// Entries CLP cannot take are refused unsolved: the PCx stand-in died on CLP's assertion
// "fabs(obj[i]) < 1.0e25" on a runaway crushing pass's programme and left no solution file. A
// right-hand side of 1E+30 is an infinite bound and still solved.
TEST(StandInSolve, RefusesEntriesClpCannotTake)
{
    struct Row {
        const char* what;
        double objective;
        double element;
        double rhs;
        Outcome outcome;
    };
    const Row rows[] = {
        {"in range", -1.0, 1.0, 4.0, Outcome::optimal},
        {"objective entry 3E+25", -3e25, 1.0, 4.0, Outcome::out_of_range},
        {"element 1E+21", -1.0, 1e21, 4.0, Outcome::out_of_range},
        {"right-hand side 1E+22", -1.0, 1.0, 1e22, Outcome::out_of_range},
        {"infinite right-hand side", -1.0, 1.0, 1e30, Outcome::optimal},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        MpsProgramme p = three_rows();
        p.objective[0] = r.objective;
        p.columns[0][0].second = r.element;
        p.rhs_sets["RHS00001"][1] = r.rhs;
        const LpResult solved = solve(p, "RHS00001", Tolerances{});
        EXPECT_EQ(solved.outcome, r.outcome);
        if (r.outcome == Outcome::out_of_range) {
            EXPECT_TRUE(solved.column_values.empty());
        }
    }
}

}  // namespace
}  // namespace tavo::standin
