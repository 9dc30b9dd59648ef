// The assembly frame of the limit-analysis programme: sizes, column and row layout, the checked
// row store of the stages and the order in which formulate_lp runs them.
#include "formulation/formulate_lp.h"

#include <fstream>

#include "formulation/closure_rows.h"
#include "formulation/fill_element_rows.h"
#include "formulation/ring_compatibility_rows.h"
#include "formulation/spandrel_rows.h"
#include "formulation/work_equation.h"
#include "platform/errors.h"
#include "platform/vb_math.h"
#include "solvers/row_store.h"

namespace tavo {

// ---- ColumnLayout ----

ColumnLayout::ColumnLayout(const AnalysisSession& session) : s_(session)
{
    // Span by span, the running total adds four columns per support joint and four per joint of
    // each ring, a ring of b blocks having b + 1 joints. Example: span 1 with two support joints
    // and one ring of 10 blocks ends at 4 x 2 + 4 x 11 = 52, so span_base_[2] = 52.
    const BlockModel& model = session.block_model;
    const long spans = session.bridge_data.span_count;
    // Sized span_count + 2 so that index span_count + 1, the right abutment, is valid; index 0
    // stays 0 and is rejected by the accessors.
    span_base_.assign(static_cast<std::size_t>(spans) + 2, 0);
    spandrel_base_.assign(static_cast<std::size_t>(spans) + 2, 0);

    long base = 0;
    for (long k = 1; k <= spans; ++k) {
        span_base_[k] = base;
        base += 4L * model.span_joint_offset(k);
        for (long r = 1; r <= model.span_ring_count(k); ++r) {
            base += 4L * (model.ring_block_count(k, r) + 1L);
        }
    }
    // The right abutment's support joints start after every span's columns; the loop adds no
    // columns for them.
    span_base_[spans + 1] = base;

    const LpDimensions& dims = session.lp_dimensions;
    // The spandrel columns start after 4 x (total_blocks + total_rings + 1 - span_count) columns,
    // and each span then adds four per spandrel node. Entry span_count + 1 holds the end of all
    // spandrel columns. The total is kept as a double and rounded half to even at each step.
    double spandrel = 4.0 * (dims.total_blocks + dims.total_rings + 1.0 - spans);
    for (long k = 1; k <= spans + 1; ++k) {
        spandrel_base_[k] = static_cast<long>(round_half_even(spandrel));
        if (k <= spans) spandrel += 4.0 * session.bridge_data.span_spandrel_count(k);
    }
}

// Only indices 1..span_count + 1 are accepted; anything else raises ErrorKind::subscript instead
// of reading past the vector.
long ColumnLayout::span_base(long span) const
{
    if (span < 1 || span >= static_cast<long>(span_base_.size())) {
        raise_error(ErrorKind::subscript, "span outside the programme's column layout");
    }
    return span_base_[static_cast<std::size_t>(span)];
}

// Skips the span's support columns, then sums 4 x (blocks + 1) for every ring below `ring`.
// Example: two support joints and a first ring of 10 blocks give ring_base(k, 2) = B(k) + 8 + 44.
long ColumnLayout::ring_base(long span, long ring) const
{
    const BlockModel& model = s_.block_model;
    long base = span_base(span) + 4L * model.span_joint_offset(span);
    for (long r = 1; r < ring; ++r) base += 4L * (model.ring_block_count(span, r) + 1L);
    return base;
}

// Positions up to 4 off(k) fall on the support columns shared by all rings; later ones are shifted
// onto the ring's own columns. Example: off = 2 and position 9 give C(k, r) + 1.
long ColumnLayout::chain_column(long span, long ring, long position) const
{
    const long off = s_.block_model.span_joint_offset(span);
    if (position <= 4L * off) return span_base(span) + position;
    return ring_base(span, ring) + position - 4L * off;
}

// Joint J starts at 4J - 3 within its block of columns. Example: off = 2, ring 1, joint 3 gives
// ring_base + 1. Support joints ignore the ring argument.
long ColumnLayout::joint_column(long span, long ring, long joint) const
{
    const BlockModel& model = s_.block_model;
    const long off = model.span_joint_offset(span);
    if (joint < 1) return 0;
    if (joint <= off) return span_base(span) + 4L * joint - 3L;
    // The right abutment owns only its support joints.
    if (span > s_.bridge_data.span_count) return 0;
    // A ring or joint outside the model gives 0, which callers read as a joint without columns,
    // not an error.
    if (ring < 1 || ring > model.span_ring_count(span)) return 0;
    if (joint > off + model.ring_block_count(span, ring) + 1L) return 0;
    return ring_base(span, ring) + 4L * (joint - off) - 3L;
}

long ColumnLayout::spandrel_base(long span) const
{
    if (span < 1 || span >= static_cast<long>(spandrel_base_.size())) {
        raise_error(ErrorKind::subscript, "span outside the programme's spandrel columns");
    }
    return spandrel_base_[static_cast<std::size_t>(span)];
}

// Same split as chain_column, but past the support joints the positions count from the spandrel
// columns of `support`.
long ColumnLayout::spandrel_chain_column(long support, long position) const
{
    const long off = s_.block_model.span_joint_offset(support);
    if (position <= 4L * off) return span_base(support) + position;
    return spandrel_base(support) + position - 4L * off;
}

// ---- ProgrammeFrame ----

ProgrammeFrame::ProgrammeFrame(AnalysisSession& s, const HostServices& h)
    : session(s), hosts(h), layout(s)
{
    // Counts held as doubles in lp_dimensions are rounded half to even to whole rows.
    const LpDimensions& dims = s.lp_dimensions;
    m = dims.column_count;
    n = static_cast<long>(round_half_even(dims.row_count));
    load_cases = s.analysis_load_cases.load_case_count;
    le_rows = dims.le_row_count;
    boundary_rows = static_cast<long>(round_half_even(dims.boundary_row_count));
    rings = static_cast<long>(round_half_even(dims.total_rings));
    fill_elements = dims.fill_element_count;
    bond_rows = dims.bond_row_count;
    // One extra equality row exists when joints are glued or the system data asks for it.
    extra_rows = (s.block_model.glued_joints_present == 1.0 ||
                  s.bridge_data.systemdata_extra_row_flag == 1.0)
                     ? 1
                     : 0;
    // Two rows per top-ring or spandrel block for each sliding row plus one. Subtracting them and
    // the fill rows from L puts the spandrel rows directly before the fill-element rows.
    const double spandrel_rows = 2.0 * (dims.top_ring_block_count + dims.spandrel_block_count) *
                                 (dims.spandrel_sliding_rows + 1.0);
    spandrel_start = static_cast<long>(round_half_even(le_rows - fill_elements - spandrel_rows));

    // The row blocks must add up to n exactly, or rows(...) would place blocks past the sized
    // rows.
    if (n != le_rows + boundary_rows + 3L * rings + load_cases + bond_rows + extra_rows) {
        raise_error(ErrorKind::invalid_argument,
                    "the programme's row count does not match its row blocks");
    }
    if (m < 1 || fill_elements < 0 || fill_elements > m || fill_elements > le_rows) {
        raise_error(ErrorKind::invalid_argument, "the programme's sizes do not fit its columns");
    }
}

// Rows run in enum order: ring contacts, spandrel contacts, fill elements L - F + 1..L, boundary,
// three closure rows per ring, load cases, bonds, extra at n, objective at n + 1. Example: L = 100
// and F = 5 put the fill rows at 96..100.
RowRange ProgrammeFrame::rows(RowBlock block) const
{
    const bool spandrels = session.bridge_data.spandrel_model_on != 0.0;
    const long fill_first = le_rows - fill_elements + 1;
    const long closure_first = le_rows + boundary_rows + 1;
    const long cases_first = closure_first + 3L * rings;
    const long bonds_first = cases_first + load_cases;
    switch (block) {
        case RowBlock::ring_contacts:
            // Without the spandrel model the ring contacts take every inequality row before the
            // fill elements.
            return {1, spandrels ? spandrel_start : fill_first - 1};
        case RowBlock::spandrel_contacts:
            return spandrels ? RowRange{spandrel_start + 1, fill_first - 1} : RowRange{};
        case RowBlock::fill_elements:
            return {fill_first, le_rows};
        case RowBlock::boundary:
            return {le_rows + 1, le_rows + boundary_rows};
        case RowBlock::closure:
            return {closure_first, cases_first - 1};
        case RowBlock::load_cases:
            return {cases_first, bonds_first - 1};
        case RowBlock::bonds:
            return {bonds_first, bonds_first + bond_rows - 1};
        case RowBlock::extra:
            return extra_rows == 1 ? RowRange{n, n} : RowRange{};
        case RowBlock::objective:
            return {n + 1, n + 1};
    }
    // Never reached for a listed RowBlock; gives an empty range.
    return {};
}

// Ring q owns rows L + Bd + 3q - 2 .. L + Bd + 3q. Example: ring 2 with which = 2 is row L + Bd +
// 6.
long ProgrammeFrame::closure_row(long ring_number, int which) const
{
    return le_rows + boundary_rows + 3L * ring_number - 2L + which;
}

void ProgrammeFrame::show_status(const char* text) const
{
    session.status_text = text;
    if (hosts.status != nullptr) hosts.status->set_status_text(text);
}

void ProgrammeFrame::let_events_run() const
{
    if (hosts.events != nullptr) hosts.events->do_events();
}

void ProgrammeFrame::store(const Table1<double>& values, long row, RowBlock block) const
{
    const RowRange range = rows(block);
    // The range check comes before store_lp_row, so a rejected row leaves the tables untouched.
    if (row < range.first || row > range.last) {
        raise_error(ErrorKind::subscript, "a programme row falls outside the rows sized for it");
    }
    double target = static_cast<double>(row);
    store_lp_row(session, static_cast<std::int16_t>(m), static_cast<double>(n), values, target);
}

void ProgrammeFrame::store_load_rows(const Table2<double>& values) const
{
    const RowRange range = rows(RowBlock::load_cases);
    // With no load cases nothing is stored.
    if (range.last < range.first) return;
    double target = static_cast<double>(range.first);
    store_lp_row(session, static_cast<std::int16_t>(m), static_cast<double>(n), values, target);
}

long ProgrammeFrame::structural(long column) const
{
    if (column < 1 || column > m) {
        raise_error(ErrorKind::subscript, "a coefficient falls outside the programme's columns");
    }
    return column;
}

// The sliding column is checked first, so neither column is returned unless both lie in 1..m.
long ProgrammeFrame::column_pair(long column) const
{
    structural(column + 1);
    return structural(column);
}

// ---- formulate_lp ----

namespace {

void write_size_header(AnalysisSession& s)
{
    LpDimensions& dims = s.lp_dimensions;
    const ModelFileLocation& where = s.model_file_location;
    // After writing, the sizes are read back into lp_dimensions, so the session holds the values
    // as the header file stores them.
    const std::string path = where.scratch_folder + where.model_file_stem + kSizeHeaderExtension;
    write_programme_size_header(path,
                                {dims.row_count, dims.column_count, dims.inequality_row_total});
    const ProgrammeSizeHeader back = read_programme_size_header(path);
    dims.row_count = back.row_count;
    dims.column_count = back.column_count;
    dims.inequality_row_total = back.inequality_row_total;
}

// Leaves an empty result marker where the external solvers' readers look; an existing file
// keeps its content.
void touch_result_marker(const ModelFileLocation& where)
{
    const std::string path =
        where.model_file_folder + where.model_file_stem + kResultMarkerExtension;
    // Append mode creates a missing file and leaves an existing file's content unchanged; the
    // stream state is checked after close.
    std::ofstream marker(path, std::ios::app);
    marker.close();
    if (!marker) raise_error(ErrorKind::file, "cannot create " + path);
}

}  // namespace

void formulate_lp(AnalysisSession& session, const HostServices& hosts)
{
    LpDimensions& dims = session.lp_dimensions;
    LpRowBuffers& buffers = session.lp_row_buffers;
    // Codes above the internal simplex's code select the external tableau and files.
    const bool external = session.solver_code > kSolverInternalSimplex;

    // Checked before anything changes.
    ProgrammeFrame frame(session, hosts);

    // Set before the size header is written, because the header carries it.
    dims.inequality_row_total = dims.le_row_count + dims.boundary_row_count;
    // Only the external solvers read the matrix and its size header; the internal simplex has
    // its own tableau, and a second dense copy would only cost memory.
    if (external) {
        // Rows 0..n + 1 take the constraints and the objective; after the m structural columns
        // comes one right-hand-side column per load case.
        buffers.external_tableau.redim({{0, frame.n + 1}, {0, frame.m + frame.load_cases}});
        buffers.lp_row_stored.clear();
        write_size_header(session);
    } else {
        buffers.external_tableau.redim({{0, -1}, {0, -1}});
    }
    session.simplex_tableau.artificial_column_count = 0.0;
    // Every formulation starts from an empty map: a joint no chain reaches has no column.
    buffers.joint_column_map.redim(
        {{0, kColumnMapSpans}, {0, kColumnMapRings}, {0, kColumnMapJoints}});
    // ring_face_ends starts empty for each formulation, like the column map above.
    buffers.ring_face_ends.clear();

    build_closure_rows(frame);
    // The fill-element rows look up joint_column_map, which is emptied just above; a joint still
    // at 0 there adds no terms, so this stage sees only what build_closure_rows has entered.
    build_fill_element_rows(frame);
    build_ring_compatibility_rows(frame);
    build_spandrel_rows(frame);
    build_work_equation(frame);

    // The extra row is assembled in lp_row_y by the earlier stages and stored at row n; the buffer
    // is then cleared.
    if (frame.extra_rows == 1) {
        frame.store(buffers.lp_row_y, frame.n, RowBlock::extra);
        buffers.lp_row_y.clear();
    }

    if (external) {
        // Rows no stage stored (a bond sized without a row, a level fill block) are explicit
        // zero rows for the external solvers.
        buffers.lp_row_x.clear();
        // The loop includes the objective row n + 1; every row not marked in lp_row_stored gets
        // the cleared lp_row_x, so each row is written.
        for (long i = 1; i <= frame.n + 1; ++i) {
            if (buffers.lp_row_stored(i) != 0.0) continue;
            double row = static_cast<double>(i);
            store_lp_row(session, static_cast<std::int16_t>(frame.m), static_cast<double>(frame.n),
                         buffers.lp_row_x, row);
        }
        touch_result_marker(session.model_file_location);
    }
}

// Lets the central procedure reach the free function through FormulationServices.
void LpFormulation::formulate_lp(AnalysisSession& session, const HostServices& hosts)
{
    ::tavo::formulate_lp(session, hosts);
}

}  // namespace tavo
