// Checks the Geometry pages run through the dialog: the warning before a change that resets the
// advanced block properties, and OK's geometry validation with the jump to the failing cell.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "editor/properties_form.h"
#include "editor/rules/advanced_warnings.h"
#include "editor/rules/geometry_rules.h"

namespace tavo {
namespace {

// Without a message host every question is answered as by a user who goes on.
class GoAheadMessages final : public MessageHost {
public:
    MessageAnswer show_message(const std::string&, MessageIcon, MessageButtons buttons,
                               const std::string&) override
    {
        // Any button set other than yes_no, an OK-only box included, is answered ok.
        return buttons == MessageButtons::yes_no ? MessageAnswer::yes : MessageAnswer::ok;
    }
};

constexpr int kFirstMarkColumn = 3;  // Block_con_grid columns "1", "2", "3", "R"
constexpr int kFirstValueColumn = 3;  // override flags of w, pv, ph

// The grids' marks and overrides, one entry per block row.
std::vector<AdvancedBlockRow> advanced_block_rows(Properties_form& form)
{
    std::vector<AdvancedBlockRow> rows;
    const FlexGrid* marks = form.Block_con_grid;
    const BlockOverrideFlags& flags = form.tables().block_override_flags;
    // Row 0 is the heading row, so block rows start at 1. The same row number r indexes the
    // block_override_flags table, so the grid and the flags must keep their rows in step.
    for (int r = 1; r < marks->Rows(); ++r) {
        AdvancedBlockRow row;
        // Four marks per row, read from columns kFirstMarkColumn to kFirstMarkColumn + 3, that is
        // 3, 4, 5 and 6. A cell counts as marked only when its text is exactly "Y".
        for (int c = 0; c < 4; ++c) {
            row.constraint_marked[c] = marks->TextMatrix(r, kFirstMarkColumn + c) == "Y";
        }
        for (int c = 0; c < 3; ++c) {
            // Flag columns 3, 4 and 5 of the row are read. Only a flag equal to 1 counts as an
            // override.
            row.overridden[c] = flags.at(static_cast<std::size_t>(r), kFirstValueColumn + c) == 1;
        }
        rows.push_back(row);
    }
    // Records held without a row are the project's advanced properties too.
    const HeldBlockRecords& held = form.held_block_records;
    for (const HeldBlockRecords::Glue& g : held.glue) {
        AdvancedBlockRow row;
        // A held glue record sets only the first three marks, from its flags. Its overrides stay
        // as AdvancedBlockRow initialises them.
        for (std::size_t c = 0; c < 3; ++c) row.constraint_marked[c] = g.flags[c] == 1;
        rows.push_back(row);
    }
    for (const HeldBlockRecords::Change& change : held.changes) {
        AdvancedBlockRow row;
        // A held change counts as overridden in column c only where it holds a value for that
        // column.
        for (std::size_t c = 0; c < 3; ++c) row.overridden[c] = change.values[c].has_value();
        rows.push_back(row);
    }
    for (std::size_t k = 0; k < held.fixed.size(); ++k) {
        AdvancedBlockRow row;
        // Each held fixed record adds one row with only its fourth mark set.
        row.constraint_marked[3] = true;
        rows.push_back(row);
    }
    // Rows come in this order: the grid's block rows, then glue, changes and fixed records.
    return rows;
}

GeometryRecord geometry_record(const Properties_form& f)
{
    GeometryRecord g;
    const int n = f.span_count();
    // Span slots are 1-based. The kSpanSlots bound stops a span count above the built slots from
    // indexing past them.
    for (int i = 1; i <= n && i < kSpanSlots; ++i) {
        GeometrySpanRecord span;
        span.user_defined = f.SpanShape[i]->currentText() == kUserDefinedShape;
        span.span_length = f.Spanspan[i]->value();
        span.rise = f.SpanRise[i]->value();
        // A user-defined span records kUserShapeAngle for both angles, whatever its angle fields
        // hold.
        span.angle_left = span.user_defined ? kUserShapeAngle : f.abutangtext1[i]->value();
        span.angle_right = span.user_defined ? kUserShapeAngle : f.abutangtext2[i]->value();
        if (span.user_defined) {
            // The point count is the list index plus kEditorMinShapePoints, so index 0 gives the
            // minimum. Points are read from grid rows 1 upward, with x in column 1 and y in column
            // 2.
            const int points = f.SpanNpoints[i]->currentIndex() + kEditorMinShapePoints;
            for (int p = 1; p <= points; ++p) {
                span.points.push_back({f.SpanUserShape[i]->TextMatrix(p, 1),
                                       f.SpanUserShape[i]->TextMatrix(p, 2)});
            }
        }
        // The ring count is the list index plus 1, so index -1 (no choice) gives no rings.
        const int rings = f.SpanNrings[i]->currentIndex() + 1;
        for (int r = 1; r <= rings; ++r) {
            span.rings.push_back({f.SpanRings[i]->TextMatrix(r, 1), f.SpanRings[i]->TextMatrix(r, 2)});
        }
        g.spans.push_back(std::move(span));
    }
    // Every support slot is recorded, whether it is in use or not.
    for (int k = 0; k < kSupportSlots; ++k) {
        g.supports[k].top = f.Pier_thick_top[k]->value();
        g.supports[k].base = f.Pier_thick_base[k]->value();
        g.supports[k].blocks = f.Pier_no_of_blocks[k]->value();
    }
    g.left_abutment_modelled = f.GlEndblock1->isChecked();
    g.right_abutment_modelled = f.GlEndblock2->isChecked();
    return g;
}

}  // namespace

// The rule's outcome is kept in advanced_check_outcome as well as returned. GlSpans_GotFocus takes
// 2 as a refusal, and GlEndblock_Click goes ahead only on 1.
std::int16_t Properties_form::check_advanced_properties_change(int reason)
{
    GoAheadMessages go_ahead;
    MessageHost& messages = context_.messages != nullptr ? *context_.messages : go_ahead;
    advanced_check_outcome = static_cast<std::int16_t>(
        tavo::check_advanced_properties_change(reason, advanced_block_rows(*this), messages));
    return advanced_check_outcome;
}

void Properties_form::validate_geometry_pages()
{
    GoAheadMessages go_ahead;
    MessageHost& messages = context_.messages != nullptr ? *context_.messages : go_ahead;
    // A block count below 2 is refused when its field is left, but a click on OK can follow
    // the refusal; the supports in use are checked again here.
    const int n = span_count();
    // For n spans, slot 0 is Abut 1, slots 1 to n-1 are piers and slot n+1 is Abut 2. For example,
    // with n = 3 the piers are 1 and 2 and Abut 2 is slot 4.
    for (int k = 0; k <= n + 1 && k < kSupportSlots; ++k) {
        const bool in_use = (k >= 1 && k < n) || (k == 0 && GlEndblock1->isChecked()) ||
                            (k == n + 1 && GlEndblock2->isChecked());
        // Unused supports and counts of 2 or more pass. Only the first failing support is
        // reported, after which the function returns.
        if (!in_use || Pier_no_of_blocks[k]->value() >= 2) continue;
        messages.show_message("Must have at least 2 blocks in the pier!", MessageIcon::exclamation,
                              MessageButtons::ok, "TAVO");
        validation_failed = 1;
        const std::string caption = k == 0       ? "Abut 1"
                                    : k == n + 1 ? "Abut 2"
                                                 : "Pier " + std::to_string(k);
        // The tab is found by its caption because tab positions depend on which abutments have
        // tabs.
        for (int t = 0; t < Geometry_tab->Tabs(); ++t) {
            if (Geometry_tab->TabCaption(t) == caption) show_page(Geometry_tab, t);
        }
        Pier_no_of_blocks[k]->txtValue()->setFocus();
        return;
    }
    GeometryRecord record = geometry_record(*this);
    const GeometryValidation result = tavo::validate_geometry(record, messages);
    // Base resets from the rules are written back even when validation fails.
    for (const auto& [support, base] : result.base_resets) Pier_thick_base[support]->setValue(base);
    if (!result.failed) return;
    validation_failed = 1;
    // A failure with no cell leaves the page and focus as they are.
    if (!result.cell) return;
    const GeometryCell& cell = *result.cell;
    check_span = static_cast<std::int16_t>(cell.span);
    // Kind 3 is a ring cell and keeps both row and column. Kinds 1 and 2 keep only the point row,
    // because go_to_offending_cell uses the kind itself as the grid column.
    if (cell.kind == 3) {
        check_ring = static_cast<std::int16_t>(cell.row);
        check_column = static_cast<std::int16_t>(cell.column);
    } else {
        check_point = static_cast<std::int16_t>(cell.row);
    }
    go_to_offending_cell(cell.kind);
}

void Properties_form::go_to_offending_cell(int kind)
{
    const int s = check_span;
    if (s >= 1 && s < kSpanSlots) {
        // The tab of span s depends on whether Abut 1 has its own tab.
        const int tab = span_tab_index(s, GlEndblock1->isChecked());
        if (tab < Geometry_tab->Tabs()) show_page(Geometry_tab, tab);
        if (kind == 1 || kind == 2) {
            FlexGrid* grid = SpanUserShape[s];
            // The point row is selected in column 1 (x) for kind 1 or column 2 (y) for kind 2.
            // Out-of-range rows are skipped.
            if (check_point >= 1 && check_point < grid->Rows()) grid->setCurrent(check_point, kind);
            set_object_name3(s);
            // The floating editor is shown, placed and focused only if set_object_name3 left this
            // grid as the current cell grid.
            if (current_cell_grid == grid) {
                enter_grid_cell();
                msfltext2[s]->show();
                positiontextbox();
                msfltext2[s]->txtValue()->setFocus();
            }
        } else if (kind == 3) {
            FlexGrid* grid = SpanRings[s];
            // The ring and column come from the failing cell. The row is checked against the
            // grid's rows before it is selected.
            if (check_ring >= 1 && check_ring < grid->Rows()) grid->setCurrent(check_ring, check_column);
            set_object_name2(s);
            enter_grid_cell();
            msfltext3[s]->txtValue()->setFocus();
        }
    }
    // Set here as well, so a direct call also marks validation as failed.
    validation_failed = 1;
}

}  // namespace tavo
