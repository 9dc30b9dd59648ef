// The programme row store: the single door through which the formulation puts a finished row
// of the limit-analysis programme into the table of the chosen solver, and the programme size
// header that the external solvers' file writer reads back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "analysis/session.h"
#include "platform/checked_table.h"

namespace tavo {

// Stores one row. values(1..m) are the structural coefficients, values(m + 1) the right-hand
// side (m = column_count, n = row_count).
// - Solver code 0: simplex_tableau(row, 1..m + 1). A row addressed to n + 1 (the objective) goes
//   to the tableau's row n + 2, and `row` (in/out) then holds n + 2.
// - Codes above 0: external_tableau(row, 1..m + 1), so the right-hand side reaches load case 1's
//   column only, and lp_row_stored(row) := 1.0.
// - A negative code stores nothing.
// The row number is rounded half to even. Raises ErrorKind::subscript when the row or a column
// lies outside the target table or `values` is shorter than m + 1; nothing is written then.
void store_lp_row(AnalysisSession& session, std::int16_t column_count, double row_count,
                  const Table1<double>& values, double& row);

// Stores one row per load case: values(c, ...) goes to row + c - 1, c = 1..load_case_count.
// Code 0 keeps columns 1..m + 1 of each (its first right-hand side only; the objective rule of
// the single row applies); codes above 0 keep 1..m + load_case_count, every right-hand side, and
// mark every row stored. Failures as for the single row.
void store_lp_row(AnalysisSession& session, std::int16_t column_count, double row_count,
                  const Table2<double>& values, double& row);

// The programme's sizes as the size header holds them.
struct ProgrammeSizeHeader {
    double row_count = 0.0;             // n
    std::int16_t column_count = 0;      // m
    double inequality_row_total = 0.0;  // the <= rows, contacts and boundary rows
};

// Size of one record of the header file, bytes.
inline constexpr std::size_t kSizeHeaderRecordBytes = 8;

// Writes the header file at `path`: three 8-byte records, little-endian: n as a double, m as a
// 16-bit integer in the record's first two bytes (the other six are 0), the inequality row
// total as a double. Replaces an existing file. Raises ErrorKind::file when it cannot be written.
void write_programme_size_header(const std::string& path, const ProgrammeSizeHeader& header);

// Reads the three records back. Raises ErrorKind::file when the file is missing or shorter than
// three records.
ProgrammeSizeHeader read_programme_size_header(const std::string& path);

}  // namespace tavo
