// The programme row store and the programme size header.
#include "solvers/row_store.h"

#include <array>
#include <bit>
#include <cstring>
#include <fstream>

#include "platform/errors.h"
#include "platform/vb_math.h"

namespace tavo {
namespace {

// A row number as the store uses it: rounded half to even.
long row_index(double row)
{
    // round_half_even first, so the cast truncates a value that is already whole: 2.5 gives 2, 3.5
    // gives 4, 7.0 gives 7.
    return static_cast<long>(round_half_even(row));
}

// The tableau row a row number lands in for the internal simplex: the objective (n + 1) is kept
// in row n + 2, below the simplex's working objective row.
long internal_row(double& row, double row_count)
{
    // Both sides are compared rounded, so with row_count 10 a row of 11 or 10.6 counts as the
    // objective and `row` becomes 12.0; any other row is left as it came.
    if (round_half_even(row) == round_half_even(row_count) + 1.0) row = row_count + 2.0;
    return row_index(row);
}

// Only the row's first and last columns are tested, both before any cell is written, so a raise
// leaves the table unchanged.
void require_row(const Table2<double>& table, long row, long last_column)
{
    if (!table.contains(row, 1L) || !table.contains(row, last_column)) {
        raise_error(ErrorKind::subscript, "programme row outside the solver's table");
    }
}

void require_values(bool fits)
{
    if (!fits) raise_error(ErrorKind::subscript, "programme row values shorter than the row");
}

}  // namespace

void store_lp_row(AnalysisSession& session, std::int16_t column_count, double row_count,
                  const Table1<double>& values, double& row)
{
    const long m = column_count;
    const std::int16_t code = session.solver_code;
    // Checked before the length of `values`, so a negative code returns even when `values` is too
    // short.
    if (code < kSolverInternalSimplex) return;
    require_values(values.contains(1L) && values.contains(m + 1));

    if (code == kSolverInternalSimplex) {
        // Mapped on a copy: `row` is given the objective's new number only after every cell is
        // written, and stays as it was when a check raises.
        double target = row;
        const long r = internal_row(target, row_count);
        Table2<double>& tableau = session.simplex_tableau.simplex_tableau;
        require_row(tableau, r, m + 1);
        for (long i = 1; i <= m + 1; ++i) tableau(r, i) = values(i);
        row = target;
        return;
    }

    const long r = row_index(row);
    Table2<double>& tableau = session.lp_row_buffers.external_tableau;
    Table1<double>& stored = session.lp_row_buffers.lp_row_stored;
    require_row(tableau, r, m + 1);
    // Tested before the marker and the cells are written, so either both change or neither does.
    if (!stored.contains(r)) raise_error(ErrorKind::subscript, "programme row outside the table");
    stored(r) = 1.0;
    for (long i = 1; i <= m + 1; ++i) tableau(r, i) = values(i);
}

void store_lp_row(AnalysisSession& session, std::int16_t column_count, double row_count,
                  const Table2<double>& values, double& row)
{
    const long m = column_count;
    const long cases = session.analysis_load_cases.load_case_count;
    const std::int16_t code = session.solver_code;
    // No load cases means no rows to store, for either solver.
    if (code < kSolverInternalSimplex || cases < 1) return;

    if (code == kSolverInternalSimplex) {
        require_values(values.contains(cases, m + 1) && values.contains(1L, 1L));
        double target = row;
        // Only the first row goes through the objective rule; the block then runs on from it, so
        // row 20 with 3 cases fills rows 20, 21 and 22.
        const long first = internal_row(target, row_count);
        Table2<double>& tableau = session.simplex_tableau.simplex_tableau;
        require_row(tableau, first, m + 1);
        // Both ends of the block are checked before the loop, so no row is written when the block
        // overruns the tableau.
        require_row(tableau, first + cases - 1, m + 1);
        for (long c = 1; c <= cases; ++c) {
            for (long i = 1; i <= m + 1; ++i) tableau(first + c - 1, i) = values(c, i);
        }
        row = target;
        return;
    }

    const long last_column = m + cases;
    require_values(values.contains(cases, last_column) && values.contains(1L, 1L));
    const long first = row_index(row);
    Table2<double>& tableau = session.lp_row_buffers.external_tableau;
    Table1<double>& stored = session.lp_row_buffers.lp_row_stored;
    require_row(tableau, first, last_column);
    require_row(tableau, first + cases - 1, last_column);
    // The marker's range is checked at both ends too, before any marker or cell changes.
    if (!stored.contains(first) || !stored.contains(first + cases - 1)) {
        raise_error(ErrorKind::subscript, "programme row outside the table");
    }
    for (long c = 1; c <= cases; ++c) {
        stored(first + c - 1) = 1.0;
        for (long i = 1; i <= last_column; ++i) tableau(first + c - 1, i) = values(c, i);
    }
}

namespace {

using Record = std::array<unsigned char, kSizeHeaderRecordBytes>;

// Little-endian bytes of a value, whatever the machine's order.
template <typename T>
void put_little_endian(Record& record, T value)
{
    // The value is copied into bytes rather than cast, and reversed on big-endian hosts, so
    // record[0] always holds the least significant byte.
    std::array<unsigned char, sizeof(T)> bytes{};
    std::memcpy(bytes.data(), &value, sizeof(T));
    if constexpr (std::endian::native == std::endian::big) {
        for (std::size_t i = 0; i < sizeof(T); ++i) record[i] = bytes[sizeof(T) - 1 - i];
    } else {
        for (std::size_t i = 0; i < sizeof(T); ++i) record[i] = bytes[i];
    }
}

template <typename T>
T get_little_endian(const Record& record)
{
    // Undoes put_little_endian: bytes past sizeof(T) in the record are not read, so the six
    // padding bytes after the column count never affect it.
    std::array<unsigned char, sizeof(T)> bytes{};
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        bytes[i] = std::endian::native == std::endian::big ? record[sizeof(T) - 1 - i] : record[i];
    }
    T value{};
    std::memcpy(&value, bytes.data(), sizeof(T));
    return value;
}

}  // namespace

void write_programme_size_header(const std::string& path, const ProgrammeSizeHeader& header)
{
    std::array<Record, 3> records{};
    put_little_endian(records[0], header.row_count);
    put_little_endian(records[1], header.column_count);  // bytes 2..7 stay 0
    put_little_endian(records[2], header.inequality_row_total);

    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const Record& record : records) {
        out.write(reinterpret_cast<const char*>(record.data()),
                  static_cast<std::streamsize>(record.size()));
    }
    // Closed before the check, so a failure to open, write or flush all show up as the stream's
    // failed state.
    out.close();
    if (!out) raise_error(ErrorKind::file, "cannot write the programme size header " + path);
}

ProgrammeSizeHeader read_programme_size_header(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::array<Record, 3> records{};
    for (Record& record : records) {
        in.read(reinterpret_cast<char*>(record.data()),
                static_cast<std::streamsize>(record.size()));
        // A missing file or a read of fewer than 8 bytes sets the stream's failed state, so each
        // record is checked as it is read.
        if (!in) raise_error(ErrorKind::file, "cannot read the programme size header " + path);
    }
    ProgrammeSizeHeader header;
    header.row_count = get_little_endian<double>(records[0]);
    // Only the record's first two bytes are read; the 16-bit value is taken as written, with no
    // range check.
    header.column_count = get_little_endian<std::int16_t>(records[1]);
    header.inequality_row_total = get_little_endian<double>(records[2]);
    return header;
}

}  // namespace tavo
