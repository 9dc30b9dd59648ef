// The programme row store: where single and per-case rows land in the internal tableau and in
// the external matrix, the objective's move to the tableau's last row, refusals that write
// nothing, and the byte layout of the programme size header.
#include "solvers/row_store.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/errors.h"

namespace tavo {
namespace {

constexpr long kM = 3;  // structural columns
constexpr long kN = 4;  // constraint rows

// A session with a programme of kN rows and kM columns sized as the sizing step leaves it.
std::unique_ptr<AnalysisSession> sized_session(std::int16_t solver_code, std::int16_t cases)
{
    auto s = std::make_unique<AnalysisSession>();
    s->solver_code = solver_code;
    s->analysis_load_cases.load_case_count = cases;
    // One stored flag per row, indexed 0 to kN + 1, so the objective row kN + 1 can also be
    // flagged.
    s->lp_row_buffers.lp_row_stored.redim({{0, kN + 1}});
    if (solver_code == kSolverInternalSimplex) {
        // The internal tableau has two rows past the constraints, kN + 1 and kN + 2, because the
        // objective test below expects the stored objective in kN + 2. It is kN + kM + 1 = 8
        // columns wide, and the tests read column kM + 1 as the right-hand side.
        s->simplex_tableau.simplex_tableau.redim({{0, kN + 2}, {0, kN + kM + 1}});
    } else {
        // The external matrix has kN + 1 rows, the constraints plus the objective, and kM + cases
        // columns, so each load case gets its own right-hand-side column after the structural
        // ones.
        s->lp_row_buffers.external_tableau.redim({{0, kN + 1}, {0, kM + cases}});
    }
    return s;
}

// Row values 1..m + 1: 10 + i in column i, `rhs` in m + 1.
Table1<double> single_row(double rhs)
{
    // Index 0 is left unused, so the values run from 1 to kM + 1 = 4 and the last one is the
    // right-hand side.
    Table1<double> row({{0, kM + 1}});
    for (long i = 1; i <= kM; ++i) row(i) = 10.0 + i;
    row(kM + 1) = rhs;
    return row;
}

// Copies columns first to last of one row, both ends included, so a whole row can be compared with
// a single vector.
std::vector<double> tableau_row(const Table2<double>& t, long row, long first, long last)
{
    std::vector<double> out;
    for (long i = first; i <= last; ++i) out.push_back(t(row, i));
    return out;
}

TEST(RowStore, ObjectiveGoesBelowTheWorkingObjectiveInTheInternalTableau)
{
    auto s = sized_session(kSolverInternalSimplex, 1);
    // Row kN + 1 = 5 is the objective row, and store_lp_row takes this row number by reference, so
    // it can change the caller's value.
    double row = kN + 1;
    // With the internal simplex, the objective moves from row 5 to row 6, and the new row number
    // is written back.
    store_lp_row(*s, kM, kN, single_row(7.0), row);
    EXPECT_EQ(row, kN + 2.0);  // written back to the caller
    const Table2<double>& t = s->simplex_tableau.simplex_tableau;
    EXPECT_EQ(tableau_row(t, kN + 2, 1, kM + 1), (std::vector<double>{11, 12, 13, 7}));
    // Row kN + 1 is left all zeros.
    EXPECT_EQ(tableau_row(t, kN + 1, 1, kM + 1), (std::vector<double>{0, 0, 0, 0}));
}

TEST(RowStore, ExternalObjectiveStaysInItsRowAndIsMarked)
{
    auto s = sized_session(kSolverPcx, 1);
    double row = kN + 1;
    // External solvers keep the objective in row 5, leave the row number unchanged, and set the
    // row's stored flag instead.
    store_lp_row(*s, kM, kN, single_row(0.0), row);
    EXPECT_EQ(row, kN + 1.0);
    EXPECT_EQ(s->lp_row_buffers.lp_row_stored(kN + 1), 1.0);
    EXPECT_EQ(tableau_row(s->lp_row_buffers.external_tableau, kN + 1, 1, kM),
              (std::vector<double>{11, 12, 13}));
}

TEST(RowStore, SingleRowRightHandSideReachesOnlyTheFirstCase)
{
    auto s = sized_session(kSolverXpressBatch, 3);
    double row = 2.0;
    // With three cases, a single row's right-hand side of 1000 goes only into column kM + 1. The
    // other cases' columns kM + 2 and kM + 3 stay 0.
    store_lp_row(*s, kM, kN, single_row(1000.0), row);
    EXPECT_EQ(tableau_row(s->lp_row_buffers.external_tableau, 2, kM + 1, kM + 3),
              (std::vector<double>{1000, 0, 0}));
    EXPECT_EQ(s->lp_row_buffers.lp_row_stored(2), 1.0);
    // Only the target row is flagged as stored, and row 1 stays untouched.
    EXPECT_EQ(s->lp_row_buffers.lp_row_stored(1), 0.0);
}

// Per-case rows: case c holds 100 c + i in column i, and its right-hand sides in m + 1..m + lc.
Table2<double> per_case_rows(long cases)
{
    // Case c's row has 1000 in its own right-hand-side column kM + c and -100000 in every other
    // case's column.
    Table2<double> rows({{0, cases}, {0, kM + cases}});
    for (long c = 1; c <= cases; ++c) {
        for (long i = 1; i <= kM; ++i) rows(c, i) = 100.0 * c + i;
        for (long other = 1; other <= cases; ++other) rows(c, kM + other) = -100000.0;
        rows(c, kM + c) = 1000.0;
    }
    return rows;
}

TEST(RowStore, PerCaseRowsKeepOnlyTheFirstRightHandSideInTheInternalTableau)
{
    auto s = sized_session(kSolverInternalSimplex, 2);
    double row = 2.0;
    // Starting at row 2, case c lands in row 1 + c.
    store_lp_row(*s, kM, kN, per_case_rows(2), row);
    const Table2<double>& t = s->simplex_tableau.simplex_tableau;
    EXPECT_EQ(tableau_row(t, 2, 1, kM + 1), (std::vector<double>{101, 102, 103, 1000}));
    // Case 2's row keeps column kM + 1, which holds case 1's right-hand side of -100000, not its
    // own 1000.
    EXPECT_EQ(tableau_row(t, 3, 1, kM + 1), (std::vector<double>{201, 202, 203, -100000}));
    // Column m + 2 is a slack column of the tableau, not a right-hand side.
    EXPECT_EQ(t(2, kM + 2), 0.0);
}

TEST(RowStore, PerCaseRowsCarryEveryRightHandSideInTheExternalMatrix)
{
    auto s = sized_session(kSolverXpressWindows, 3);
    double row = 2.0;
    // Three cases starting at row 2 fill rows 2 to 4, and each row keeps all three right-hand-side
    // columns.
    store_lp_row(*s, kM, kN, per_case_rows(3), row);
    const Table2<double>& t = s->lp_row_buffers.external_tableau;
    EXPECT_EQ(tableau_row(t, 2, kM + 1, kM + 3), (std::vector<double>{1000, -100000, -100000}));
    EXPECT_EQ(tableau_row(t, 3, kM + 1, kM + 3), (std::vector<double>{-100000, 1000, -100000}));
    EXPECT_EQ(tableau_row(t, 4, kM + 1, kM + 3), (std::vector<double>{-100000, -100000, 1000}));
    EXPECT_EQ(tableau_row(t, 4, 1, kM), (std::vector<double>{301, 302, 303}));
    for (long r : {2, 3, 4}) EXPECT_EQ(s->lp_row_buffers.lp_row_stored(r), 1.0) << r;
}

TEST(RowStore, NegativeSolverCodeStoresNothing)
{
    auto s = sized_session(kSolverXpressBatch, 1);
    // The solver code is set negative after sizing, and both the single-row and the per-case
    // overloads then store nothing.
    s->solver_code = -1;
    double row = 1.0;
    store_lp_row(*s, kM, kN, single_row(5.0), row);
    store_lp_row(*s, kM, kN, per_case_rows(1), row);
    EXPECT_EQ(s->lp_row_buffers.lp_row_stored(1), 0.0);
    EXPECT_EQ(s->lp_row_buffers.external_tableau(1, 1), 0.0);
}

TEST(RowStore, RowsOutsideTheTableRaiseAndWriteNothing)
{
    struct Case {
        const char* name;
        std::int16_t code;
        double row;
        long value_columns;  // last index of the row values
    };
    // Each case is refused with a subscript error. In the last case the values end at kM, so there
    // is no right-hand side at kM + 1.
    const Case cases[] = {
        {"external row beyond n + 1", kSolverPcx, kN + 2, kM + 1},
        {"external row below 0", kSolverPcx, -1, kM + 1},
        {"internal row beyond n + 2", kSolverInternalSimplex, kN + 3, kM + 1},
        {"values without a right-hand side", kSolverPcx, 1, kM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = sized_session(c.code, 1);
        Table1<double> values({{0, c.value_columns}});
        values.fill(1.0);
        double row = c.row;
        try {
            store_lp_row(*s, kM, kN, values, row);
            ADD_FAILURE() << "no error";
        } catch (const TavoError& e) {
            EXPECT_EQ(e.kind(), ErrorKind::subscript);
        }
        // Even the case aimed at row 1 leaves its flag at 0, so the refusal happens before
        // anything is written.
        EXPECT_EQ(s->lp_row_buffers.lp_row_stored(1), 0.0);
    }
}

TEST(RowStore, PerCaseRowsPastTheLastRowWriteNoCase)
{
    auto s = sized_session(kSolverPcx, 3);
    // Rows 4, 5 and 6 would be needed, against a limit of kN + 1 = 5. Case 1, which fits in row 4,
    // is not written either, so the whole call is refused at once.
    double row = kN;  // cases 2 and 3 would fall beyond n + 1
    EXPECT_THROW(store_lp_row(*s, kM, kN, per_case_rows(3), row), TavoError);
    EXPECT_EQ(s->lp_row_buffers.lp_row_stored(kN), 0.0);
    EXPECT_EQ(s->lp_row_buffers.external_tableau(kN, 1), 0.0);
}

TEST(RowStore, RowNumbersRoundHalfToEven)
{
    auto s = sized_session(kSolverPcx, 1);
    double row = 2.5;  // row 2
    store_lp_row(*s, kM, kN, single_row(0.0), row);
    // Row 2 is flagged and row 3 is not, so 2.5 did not round up.
    EXPECT_EQ(s->lp_row_buffers.lp_row_stored(2), 1.0);
    EXPECT_EQ(s->lp_row_buffers.lp_row_stored(3), 0.0);
}

TEST(ProgrammeSizeHeader, ThreeEightByteRecordsRoundTrip)
{
    // The process id in the file name keeps parallel test runs from sharing the file.
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("tavo_header_" + std::to_string(::getpid()) + ".TAB");
    // The fields are row_count as a double, column_count as int16 and inequality_row_total as a
    // double.
    write_programme_size_header(path.string(), {2999.0, 3999, 123.0});

    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                           std::istreambuf_iterator<char>());
    // The file holds three records of kSizeHeaderRecordBytes each, and the slices below take that
    // to be 8 bytes.
    ASSERT_EQ(bytes.size(), 3 * kSizeHeaderRecordBytes);
    // Record 2: 3999 = 0x0F9F little-endian in its first two bytes, then zeros.
    const std::vector<unsigned char> record2(bytes.begin() + 8, bytes.begin() + 16);
    // The int16 column count fills only the first two bytes of its record, and the rest are zeros.
    EXPECT_EQ(record2, (std::vector<unsigned char>{0x9F, 0x0F, 0, 0, 0, 0, 0, 0}));
    // Record 1: 2999.0 as an IEEE double, little-endian (0x40A76E0000000000).
    const std::vector<unsigned char> record1(bytes.begin(), bytes.begin() + 8);
    EXPECT_EQ(record1, (std::vector<unsigned char>{0, 0, 0, 0, 0, 0x6E, 0xA7, 0x40}));

    // Reading the file back returns each field with its written value and type.
    const ProgrammeSizeHeader back = read_programme_size_header(path.string());
    EXPECT_EQ(back.row_count, 2999.0);
    EXPECT_EQ(back.column_count, 3999);
    EXPECT_EQ(back.inequality_row_total, 123.0);
    std::filesystem::remove(path);
}

TEST(ProgrammeSizeHeader, MissingOrShortFileIsAFileError)
{
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("tavo_short_" + std::to_string(::getpid()) + ".TAB");
    // The file holds only 8 bytes, one record of the three the header needs.
    std::ofstream(path, std::ios::binary) << "12345678";
    // A short file and a missing file are both expected to raise an error of kind file.
    for (const std::string& p : {path.string(), path.string() + ".missing"}) {
        try {
            read_programme_size_header(p);
            ADD_FAILURE() << p;
        } catch (const TavoError& e) {
            EXPECT_EQ(e.kind(), ErrorKind::file) << p;
        }
    }
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace tavo
