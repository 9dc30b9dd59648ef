// Block grid layout from the model and the dialog.
#include "editor/block_grid_layout.h"

#include <cfenv>
#include <cmath>
#include <cstdio>

#include "analysis/state_loads.h"
#include "analysis/state_model.h"
#include "platform/number_text.h"

namespace tavo {
namespace {

constexpr const char* kNotApplicable = "- ";

// Fills both grids in one run: counts size them, a label pass writes label, ring and block into
// columns 0 to 2, and a value pass reads those labels back, so labelling must come first.
class Layout {
public:
    Layout(const BlockModel& model, const BlockLoadTables& loads, const BridgeData& bridge,
           const BlockGridDialog& dialog, const BlockOverrideFlags& flags, BlockGridTexts& grids,
           const std::string& separator)
        : m_(model), l_(loads), b_(bridge), d_(dialog), flags_(flags), g_(grids), sep_(separator)
    {
    }

    void run()
    {
        const int S = b_.span_count;
        if (S < 1 || S > 6) return;  // the dialog's controls hold at most 6 spans
        const int A1 = m_.span_joint_offset(1);
        // NB counts block rows: every ring's blocks, the span_joint_offset of each later span, and
        // those of spans 1 and S+1 when the matching abutment value is exactly 1.0; NR counts
        // rings.
        long NB = 0;
        long NR = 0;
        for (int k = 1; k <= S; ++k) {
            for (int r = 1; r <= m_.span_ring_count(k); ++r) NB += m_.ring_block_count(k, r);
            if (k < S) NB += m_.span_joint_offset(k + 1);
            NR += m_.span_ring_count(k);
        }
        if (b_.lhs_abutment_present == 1.0) NB += A1;
        if (b_.rhs_abutment_present == 1.0) NB += m_.span_joint_offset(S + 1);
        // Each ring takes one row more than its blocks, and row 0 is the header: one span with one
        // 10-block ring and no abutments gives 10 + 1 + 1 = 12 rows.
        const long rows = NB + NR + 1;
        resize(g_.chars, rows, 6);
        resize(g_.cons, rows, 7);

        // Label pass over the model's spans.
        long R = b_.lhs_abutment_present == 1.0 ? A1 + 1 : 1;
        // R is the next row to label, starting past the abutment-1 rows when that abutment is
        // present.
        for (int i = 1; i <= S; ++i) {
            long X = 0;
            // X is the model's row count for span i, while the loop below writes the dialog's
            // units + 1 rows for each dialog ring.
            for (int r = 1; r <= m_.span_ring_count(i); ++r) X += m_.ring_block_count(i, r) + 1;
            for (int j = 1; j <= d_.ring_counts[static_cast<std::size_t>(i)]; ++j) {
                const long u = static_cast<long>(units(i, j));
                for (long k = 1; k <= u + 1; ++k) {
                    labels("Span " + std::to_string(i), std::to_string(j), std::to_string(k), R);
                    const int s = i == 1 ? 0 : i - 1;
                    if (i == 1) g_.support_first_row[0] = 1;
                    const long NS = i == 1 ? (d_.end_block_1 ? A1 : 0) : pier_blocks(s);
                    // When R reaches span i's last row, counted from the first row of the support
                    // before it, pier i's rows are reserved: with no abutment, X = 11 and 3 pier
                    // blocks, R = 11 puts pier 1 at row 12 and span 2 resumes at 15.
                    if (i < S && R == g_.support_first_row[static_cast<std::size_t>(s)] - 1 + NS + X) {
                        g_.support_first_row[static_cast<std::size_t>(i)] = static_cast<int>(R + 1);
                        R = R + pier_blocks(i) + 1;
                    } else {
                        R = R + 1;
                    }
                }
            }
        }
        // From here on a failing statement is skipped.
        for (int p = 1; p <= S - 1; ++p) {
            for (long b = 1; b <= pier_blocks(p); ++b) {
                labels("Pier " + std::to_string(p), kNotApplicable, std::to_string(b),
                       g_.support_first_row[static_cast<std::size_t>(p)] + b - 1);
            }
        }
        if (d_.end_block_1) {
            // These are the rows 1 to A1 that R started past.
            for (long b = 1; b <= A1; ++b) labels("Abut 1", kNotApplicable, std::to_string(b), b);
        }
        if (d_.end_block_2) {
            const long A2 = pier_blocks(S + 1);
            // Abutment 2 takes the last A2 rows, numbered 1 to A2: with NB + NR = 20 and A2 = 3,
            // rows 18 to 20.
            for (long t = NB + NR + 1 - A2; t <= NB + NR; ++t) {
                labels("Abut 2", kNotApplicable, std::to_string(t - (NB + NR) + A2), t);
            }
        }
        // Value pass.
        for (long i = 1; i <= NB + NR; ++i) {
            // A row with flags_.all set keeps its values and column 6; it still gets "N" in
            // columns 3 to 5 of cons.
            if (!flags_.all(static_cast<std::size_t>(i))) {
                const std::string label = cell(g_.chars, i, 0);
                // Returning here also skips the "Span" header cells written after the loop.
                if (label.empty()) return;  // an unlabelled row ends the pass
                values_of_row(label, i, S, A1);
                if (cell(g_.cons, i, 1) != kNotApplicable && cell(g_.cons, i, 2) != kNotApplicable) {
                    // The span is the label's last digit, "Span 3" giving 3; pier and abutment
                    // rows carry "- " as ring and block and skip this.
                    const int span = label.back() - '0';
                    const double ring = leading_number(cell(g_.cons, i, 1));
                    const double block = leading_number(cell(g_.cons, i, 2));
                    // Column 6 is "N" only for rings after the first: ring 2 with 10 units marks
                    // blocks 1 to 10, and block 11, the extra row, gets "- ".
                    const double u = span >= 1 && span <= 6 && ring >= 1 && ring <= 6
                                         ? units(span, static_cast<int>(ring))
                                         : 0.0;
                    set(g_.cons, i, 6, ring > 1 && block < u + 1 ? "N" : kNotApplicable);
                }
            }
            for (int c = 3; c <= 5; ++c) set(g_.cons, i, c, "N");
        }
        set(g_.chars, 0, 0, "Span");
        set(g_.cons, 0, 0, "Span");
    }

private:
    double units(int span, int ring) const
    {
        if (span < 1 || span > 6 || ring < 1 || ring > 6) return 0.0;
        return d_.units[static_cast<std::size_t>(span)][static_cast<std::size_t>(ring)];
    }
    long pier_blocks(int support) const
    {
        if (support < 0 || support > 7) return 0;
        return std::lround(d_.pier_blocks[static_cast<std::size_t>(support)]);
    }

    static void resize(GridTexts& g, long rows, std::size_t cols)
    {
        // Rows grow or shrink to the count; columns only grow, so longer rows keep their cells.
        g.resize(static_cast<std::size_t>(rows));
        for (auto& row : g) row.resize(std::max(row.size(), cols));
    }
    static std::string cell(const GridTexts& g, long row, std::size_t col)
    {
        if (row < 0 || static_cast<std::size_t>(row) >= g.size() || col >= g[row].size()) return {};
        return g[static_cast<std::size_t>(row)][col];
    }
    // False (nothing written) for a row beyond the grid, as a failing cell write.
    static bool set(GridTexts& g, long row, std::size_t col, const std::string& text)
    {
        if (row < 0 || static_cast<std::size_t>(row) >= g.size() || col >= g[row].size()) return false;
        g[static_cast<std::size_t>(row)][col] = text;
        return true;
    }
    void labels(const std::string& label, const std::string& ring, const std::string& block,
                long row)
    {
        for (GridTexts* g : {&g_.chars, &g_.cons}) {
            // A label row beyond the chars grid leaves the cons grid unwritten too.
            if (!set(*g, row, 0, label)) return;
            set(*g, row, 1, ring);
            set(*g, row, 2, block);
        }
    }

    void values_of_row(const std::string& label, long i, int S, int A1)
    {
        const long b = static_cast<long>(leading_number(cell(g_.chars, i, 2)));
        const int ring = static_cast<int>(leading_number(cell(g_.chars, i, 1)));
        try {
            if (label == "Abut 1") {
                values(1, 1, b, i);
            } else if (label == "Abut 2") {
                values(S + 1, 1, b, i);
            } else if (label.front() == 'S') {
                const int s = label.back() - '0';
                // Load tables number a span's blocks after those of the support before it: span 2
                // block 4 with 3 pier-1 blocks reads j = 7.
                const long j = s == 1 ? b + (d_.end_block_1 ? A1 : 0) : b + pier_blocks(s - 1);
                values(s, ring, j, i);
                blank_surplus(label, i);
            } else if (label.front() == 'P') {
                values(label.back() - '0' + 1, 1, b, i);
            }
        } catch (const std::exception&) {
            // A block the model does not have: its cells stay as they were.
        }
    }

    void values(int k, int r, long j, long row)
    {
        // A block past the joint offset plus the ring's blocks writes nothing.
        if (j > m_.span_joint_offset(k) + m_.ring_block_count(k, r)) return;
        set(g_.chars, row, 3, block_value_text(l_.block_weights(k, r, j), sep_));
        // Columns 4 and 5 hold values only for support blocks and the last ring, others get "- ";
        // the block at the joint offset reads its fill loads from the last ring.
        if (j <= m_.span_joint_offset(k) || r == m_.span_ring_count(k)) {
            if (j == m_.span_joint_offset(k)) r = m_.span_ring_count(k);
            const double va = l_.vertical_pressure_areas(k, j);
            set(g_.chars, row, 4,
                va != 0.0 ? block_value_text(l_.vertical_fill_loads(k, r, j) * (1.0 / va), sep_)
                          : "0");
            // Horizontal force per area is written with its sign flipped; a zero area writes "0"
            // rather than dividing.
            const double ha = l_.horizontal_pressure_areas(k, j);
            set(g_.chars, row, 5,
                ha != 0.0 ? block_value_text(l_.horizontal_fill_forces(k, r, j) * (-1.0 / ha), sep_)
                          : "0");
        } else {
            set(g_.chars, row, 4, kNotApplicable);
            set(g_.chars, row, 5, kNotApplicable);
        }
    }

    void blank_surplus(const std::string& label, long row)
    {
        const int s = label.back() - '0';
        const int r = static_cast<int>(leading_number(cell(g_.chars, row, 1)));
        const double block = leading_number(cell(g_.chars, row, 2));
        // Blocks past the dialog's units, as block 11 of a 10-unit ring, get "- " in columns 3 to
        // 5.
        if (units(s, r) < block) {
            for (int c = 3; c <= 5; ++c) set(g_.chars, row, c, kNotApplicable);
        }
    }

    const BlockModel& m_;
    const BlockLoadTables& l_;
    const BridgeData& b_;
    const BlockGridDialog& d_;
    const BlockOverrideFlags& flags_;
    BlockGridTexts& g_;
    const std::string& sep_;
};

}  // namespace

std::string block_value_text(double value, const std::string& separator)
{
    // Ties to even at the third decimal: nearbyint rounds half to even in the default mode.
    const double rounded = std::nearbyint(value * 1000.0) / 1000.0;
    // Also catches values that round to zero, so -0.0004 gives "0", not "-0".
    if (rounded == 0.0 || !std::isfinite(rounded)) return "0";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.3f", rounded);
    std::string text = buffer;
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    const std::size_t point = text.find('.');
    if (point != std::string::npos) text.replace(point, 1, separator);
    return text;
}

BlockGridTexts layout_block_grids(const BlockModel& model, const BlockLoadTables& loads,
                                  const BridgeData& bridge, const BlockGridDialog& dialog,
                                  const BlockOverrideFlags& flags, BlockGridTexts in,
                                  const std::string& separator)
{
    try {
        Layout(model, loads, bridge, dialog, flags, in, separator).run();
    } catch (const std::exception&) {
        // The counts of a model that is not built: the grids keep what was written.
    }
    return in;
}

}  // namespace tavo
