// Assembly of the limit-analysis (mechanism) programme of the block model for the table-based
// solvers: the column and row layout every stage shares, the frame that stores the rows, and
// formulate_lp, which runs the stages in order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/analysis_neighbours.h"
#include "analysis/session.h"
#include "platform/checked_table.h"

namespace tavo {

// Status texts of the stages.
inline constexpr const char* kClosureRowsStatus = "Setting up boundary constraints...";
inline constexpr const char* kFillElementRowsStatus = "Setting up fill elements...";
inline constexpr const char* kCompatibilityRowsStatus =
    "Setting up geometric compatibility constraints...";
inline constexpr const char* kSpandrelRowsStatus =
    "Setting up spandrel constraints (skipping spandrel node check)...";
inline constexpr const char* kWorkEquationStatus = "Setting up work equation...";

// Scale of the programme. Sliding columns carry 1000 x their unit vectors and hinge columns
// +-1000 in the rotation closure row; the objective is divided by 1000 at the end, so its
// sliding terms end at face value.
inline constexpr double kProgrammeScale = 1000.0;
// Right-hand sides of a load-case row: its own case normalises the live-load work to 1000; in
// every other case's right-hand-side column the row holds -100000, which marks it as released
// there: the internal simplex drops the row and the MPS writer gives it no bound (-100000 alone
// can bind when another case's vehicle does a hundred times the work of the case's own).
inline constexpr double kLoadCaseOwnRhs = 1000.0;
inline constexpr double kLoadCaseOtherRhs = -100000.0;

// Bounds of joint_column_map: every span including the right abutment after the last one,
// every ring, every joint a ring may have (support joints included).
inline constexpr long kColumnMapSpans = 9;
inline constexpr long kColumnMapRings = 7;
inline constexpr long kColumnMapJoints = 161;

// Extension of the programme size header, written to scratch_folder + model_file_stem.
inline constexpr const char* kSizeHeaderExtension = ".TAB";
// The external solvers' result marker, created empty in model_file_folder when missing.
inline constexpr const char* kResultMarkerExtension = ".out";

// Sign of the column pair at an odd chain position: +1 for a joint's first pair (rotation about
// its first contact point), -1 for its second.
inline double pair_sign(long position)
{
    return ((position + 1) / 2) % 2 == 1 ? 1.0 : -1.0;
}
// Joint of an odd chain position (positions 4J - 3 and 4J - 1 belong to joint J).
inline long chain_joint(long position)
{
    return (position + 3) / 4;
}

// Column numbering. Every joint owns four consecutive columns c..c + 3 (rotation about the first
// contact point, sliding, rotation about the second contact point, opposite sliding). Span by
// span: the support joints at the span's left end (shared by all its rings), then ring by ring
// the ring's own joints; after the last span the right abutment's joints; then four columns per
// spandrel node; then one per fill element. Columns count from 1.
class ColumnLayout {
public:
    explicit ColumnLayout(const AnalysisSession& session);

    // B(k): the columns before span k's support joints, k = 1..span_count + 1 (span_count + 1
    // is the right abutment, or the end of the joint columns without one).
    long span_base(long span) const;
    // C(k, r): the columns before ring r's first own joint off(k) + 1.
    long ring_base(long span, long ring) const;
    // Column of odd chain position p of ring r of span k: B(k) + p within the support joints,
    // C(k, r) + p - 4 off(k) after them.
    long chain_column(long span, long ring, long position) const;
    // First column of joint J of ring r of span k; 0 for a joint that owns no columns (beyond
    // the ring's last joint, or above the right abutment's support joints).
    long joint_column(long span, long ring, long joint) const;
    // W(k): the columns before span k's spandrel nodes, k = 1..span_count + 1.
    long spandrel_base(long span) const;
    // Column of odd spandrel chain position p on support u: B(u) + p within the support joints,
    // W(u) + p - 4 off(u) after them.
    long spandrel_chain_column(long support, long position) const;

private:
    const AnalysisSession& s_;
    std::vector<long> span_base_;      // index k = 1..N + 1
    std::vector<long> spandrel_base_;  // index k = 1..N + 1
};

// The row blocks of the programme in row order.
enum class RowBlock {
    ring_contacts,      // inter-ring contact inequalities
    spandrel_contacts,  // spandrel contact inequalities
    fill_elements,      // one inequality per fill element
    boundary,           // one inequality per flagged top-ring joint
    closure,            // three equalities per ring
    load_cases,         // one >= row per load case
    bonds,              // equalities holding bonded blocks (plan_bond_rows)
    extra,              // the extra equality row of glued joints
    objective,          // the work equation
};

struct RowRange {
    long first = 1;
    long last = 0;  // last < first: an empty block
};

// What every stage shares: the session, the hosts, the sizes, the layout and the row store.
class ProgrammeFrame {
public:
    // Reads the sizes from lp_dimensions and the model. Raises ErrorKind::invalid_argument when
    // row_count does not equal the rows the blocks add up to (the sizing and the formulation
    // would place rows differently).
    ProgrammeFrame(AnalysisSession& session, const HostServices& hosts);

    AnalysisSession& session;
    const HostServices& hosts;
    const ColumnLayout layout;

    long m = 0;               // structural columns
    long n = 0;               // constraint rows; the objective is n + 1
    long load_cases = 0;      // lc
    long le_rows = 0;         // L: contact, spandrel and fill-element inequalities
    long boundary_rows = 0;   // Bd
    long rings = 0;           // T, over all spans
    long fill_elements = 0;   // F
    long bond_rows = 0;       // equalities of bonded blocks
    long extra_rows = 0;      // E, 0 or 1
    long spandrel_start = 0;  // R0: the row before the first spandrel contact row

    RowRange rows(RowBlock block) const;
    // Closure row of ring q (1..T over all spans): 0 X, 1 Y, 2 the rotation row M.
    long closure_row(long ring_number, int which) const;

    // Puts `text` into status_text and the status bar.
    void show_status(const char* text) const;
    // Lets pending window events run.
    void let_events_run() const;

    // Stores `values` as row `row`. Raises ErrorKind::subscript, storing nothing, when the row
    // lies outside its block: a stage that met more rows than the sizing counted would
    // otherwise overwrite the rows of another stage.
    void store(const Table1<double>& values, long row, RowBlock block) const;
    // Stores the load-case rows, case c in the block's row c.
    void store_load_rows(const Table2<double>& values) const;
    // `column` checked to be a structural column (1..m); ErrorKind::subscript otherwise, where
    // an entry would otherwise land in a right-hand side.
    long structural(long column) const;
    // `column` and `column + 1` (a hinge column and its sliding column) checked likewise.
    long column_pair(long column) const;
};

// Assembles the programme of the built and sized model (lp_dimensions, lp_row_buffers and,
// for solver code 0, simplex_tableau as size_linear_programme left them) for the solver that
// solver_code names: code 0 into simplex_tableau, codes 1 to 3 into external_tableau with one
// right-hand-side column per load case, the size header scratch_folder + model_file_stem +
// ".TAB" and an empty model_file_folder + model_file_stem + ".out" marker when none exists.
// Fills joint_column_map afresh and sets inequality_row_total. Raises TavoError on sizes that
// do not fit the model (ErrorKind::invalid_argument or subscript) or a file that cannot be
// written (ErrorKind::file); the tables then hold what was stored until then.
void formulate_lp(AnalysisSession& session, const HostServices& hosts);

// The formulation as the central procedure reaches it.
class LpFormulation final : public FormulationServices {
public:
    void formulate_lp(AnalysisSession& session, const HostServices& hosts) override;
};

}  // namespace tavo
