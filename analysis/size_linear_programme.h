// Sizing of the limit-analysis programme: its columns and rows from the counts the reader and
// the model builder accumulated, the row buffers the formulation fills and, for the internal
// simplex, the dense tableau.
#pragma once

#include <string>

#include "analysis/analysis_neighbours.h"
#include "analysis/session.h"
#include "platform/errors.h"
#include "project/limits.h"

namespace tavo {

// Most structural columns a programme may have on the table and external roads: their
// per-column result tables hold 0..7889. The engine keeps its own results, so on its road only
// the 16-bit column count bounds them.
inline constexpr long kMaxProgrammeColumns = kModelMaxColumns;
inline constexpr long kMaxEngineProgrammeColumns = 32767;
// Most rows of each kind, and in all: the counts are 16-bit integers.
inline constexpr long kMaxProgrammeRows = 32767;

// Bytes of the internal simplex's dense tableau of n rows and m columns (rows 0..n + 2, columns
// 0..n + m + 1, of 8 bytes) and of the narrow copies of the formulated programme (rows 0..n + 2,
// columns 0..m + 1) that the run keeps to start each load case and to check its optimum.
double simplex_tableau_bytes(double n, double m);

// The machine's physical memory in bytes; 0 when it cannot be found out.
double machine_memory_bytes();

// What bounds the memory of this process, in bytes; 0 where a figure is unknown or unlimited.
struct MemoryFigures {
    double physical = 0.0;       // the machine's memory
    double available = 0.0;      // the system's estimate of memory free for new work
    double group_limit = 0.0;    // the control group's memory limit (the tightest on its path)
    double group_usage = 0.0;    // memory the control group of that limit uses now
    double address_limit = 0.0;  // the process's address-space limit
    double address_used = 0.0;   // address space the process holds now
};

// The figures of this process, read from the system.
MemoryFigures read_memory_figures();

// Memory this process may still take: the least of the memory available, the control group's
// limit less its usage and the address-space limit less the space held; the physical memory
// when none of these is known; 0 when nothing is.
double usable_memory_bytes(const MemoryFigures& figures);

// Memory the tableau may take: the limit set below, else usable_memory_bytes of this process.
// Tests set a small limit (bytes; 0 restores the process's own).
double tableau_memory_limit();
void set_tableau_memory_limit(double bytes);

// The message of an allocation that failed: the memory ran out, with the programme's rows and
// columns when it has been sized (rows > 0) and the bytes of its simplex table when known (> 0).
std::string out_of_memory_text(double rows, double columns, double table_bytes = 0.0);

// A model whose programme does not fit the limits above, or whose counts are inconsistent (a
// negative number of rows). what() is the message shown to the user.
class ProgrammeSizeRefused : public TavoError {
public:
    explicit ProgrammeSizeRefused(const std::string& message)
        : TavoError(ErrorKind::overflow, message)
    {
    }
};

// Computes column_count (m), le_row_count, equality_row_count and row_count (n) into
// lp_dimensions, the per-call extra equality row count into working_context, and dimensions
// (so clears) the row buffers of lp_row_buffers and, for solver code 0 only, simplex_tableau
// (rows 0..n + 2, columns 0..n + m + 1). When model_file_stem is exactly "MODEL5",
// ring_bond_count is the bonded blocks read plus one and the computer beeps once. The counts
// start from what the reader read (ring_contact_row_count, ring_bonds_read), so a second call
// on the same read sizes the same programme.
// All or nothing: every count is checked (m against kMaxProgrammeColumns, or on the engine road
// kMaxEngineProgrammeColumns, each row count and
// every 16-bit intermediate against its range, none negative; for solver code 0 the tableau's
// simplex_tableau_bytes against tableau_memory_limit(), refused with a
// message naming both sizes) and every table is allocated
// before anything in the session changes. On a refusal, or when an allocation fails (the memory
// ran out: the message names the programme's rows and columns and the memory its tables need),
// raises ProgrammeSizeRefused; the session, its counts and its tables keep what they held.
void size_linear_programme(AnalysisSession& session, MainWindowServices& window);

}  // namespace tavo
