// In-grid cell editor: a numeric field laid over the current cell of its grid.
#include "editor/cell_editor.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QLineEdit>

#include "editor/editor_widgets.h"
#include "editor/properties_form.h"
#include "project/number_parsing.h"

namespace tavo {

CellMove cell_editor_move(int row, int col, int rows, int cols, CellKey key)
{
    switch (key) {
    case CellKey::down_arrow:
        if (row >= rows - 1) return {false, row, col};
        return {true, row + 1, col};
    case CellKey::up_arrow:
        if (row <= 1) return {false, row, col};
        return {true, row - 1, col};
    case CellKey::enter:
        if (row >= rows - 1) {
            if (col >= cols - 1) return {false, row, col};
            return {true, 1, col + 1};
        }
        return {true, row + 1, col};
    case CellKey::other:
        break;
    }
    return {false, row, col};
}

void Properties_form::positiontextbox()
{
    if (current_cell_editor == nullptr || current_cell_grid == nullptr) return;
    const QRect cell =
        current_cell_grid->cellRect(current_cell_grid->Row(), current_cell_grid->Col());
    // The editor is a child of the grid's viewport, so the cell's own rectangle places it.
    current_cell_editor->setGeometry(cell.translated(-current_cell_grid->viewport()->pos()));
    current_cell_editor->setVisible(true);
    current_cell_editor->raise();
}

void Properties_form::enter_grid_cell()
{
    if (current_cell_editor == nullptr || current_cell_grid == nullptr) return;
    if (const ValueRange* range = cell_value_range(current_cell_grid, current_cell_grid->Col())) {
        set_field_range(current_cell_editor, *range);
    }
    const std::string text =
        current_cell_grid->TextMatrix(current_cell_grid->Row(), current_cell_grid->Col());
    if (!text.empty()) {
        current_cell_editor->setValue(parse_number_text(text));
        current_cell_editor->setBlank(false);
    } else {
        current_cell_editor->setBlank(true);
    }
    positiontextbox();
    // Typing into the cell replaces its value, as in any grid.
    select_cell_text(current_cell_editor);
}

// The valid-value table's entry for a column of a grid whose editor holds more than one kind of
// value; null for a grid with one kind, whose editor keeps the limits it was made with.
const ValueRange* Properties_form::cell_value_range(const FlexGrid* grid, int col) const
{
    for (int k = 1; k < kSpanSlots; ++k) {
        if (grid == SpanRings[k]) return col == 1 ? &valid::ring_blocks : &valid::ring_thickness;
        if (grid == SpanUserShape[k]) return col == 1 ? &valid::user_shape_x : &valid::user_shape_y;
    }
    return nullptr;
}

void Properties_form::store_cell_editor_value()
{
    if (current_cell_editor == nullptr || current_cell_grid == nullptr) return;
    current_cell_grid->setTextMatrix(current_cell_grid->Row(), current_cell_grid->Col(),
                                     editor_number_text(current_cell_editor->value()));
}

namespace {

void apply_move(Properties_form& form, const CellMove& move)
{
    FlexGrid* grid = form.current_cell_grid;
    QuilpField* editor = form.current_cell_editor;
    if (!form.validator->field_accepted(editor)) return;  // the editor stays on its cell
    form.store_cell_editor_value();
    grid->setCurrent(move.row, move.col);  // its enter-cell event loads the new cell
    editor->txtValue()->setFocus();
}

}  // namespace

void Properties_form::move_cell_editor_by_arrow(std::int16_t& key_code)
{
    if (current_cell_grid == nullptr) return;
    const CellKey key = key_code == kKeyDown ? CellKey::down_arrow
                        : key_code == kKeyUp ? CellKey::up_arrow
                                             : CellKey::other;
    const CellMove move = cell_editor_move(current_cell_grid->Row(), current_cell_grid->Col(),
                                           current_cell_grid->Rows(), current_cell_grid->Cols(), key);
    if (move.store) apply_move(*this, move);
    // The arrow is used up here: passed on, the grid would move its current cell once more.
    if (key != CellKey::other) key_code = 0;
}

void Properties_form::move_cell_editor_on_enter(std::int16_t& key_ascii)
{
    if (current_cell_grid == nullptr) return;
    const CellKey key = key_ascii == kCharEnter ? CellKey::enter : CellKey::other;
    const CellMove move = cell_editor_move(current_cell_grid->Row(), current_cell_grid->Col(),
                                           current_cell_grid->Rows(), current_cell_grid->Cols(), key);
    if (move.store) apply_move(*this, move);
}

void Properties_form::click_grid_cell()
{
    if (current_cell_editor == nullptr) return;
    current_cell_editor->setVisible(true);
    positiontextbox();
    enter_grid_cell();
    current_cell_editor->txtValue()->setFocus();
}

void Properties_form::set_object_name2(int span)
{
    current_cell_editor = msfltext3[span];
    current_cell_grid = SpanRings[span];
}

void Properties_form::set_object_name3(int span)
{
    if (SpanUserShape[span]->Row() == 1) return;
    current_cell_editor = msfltext2[span];
    current_cell_grid = SpanUserShape[span];
}

void Properties_form::set_object_name5()
{
    current_cell_editor = msfltext5;
    current_cell_grid = Block_char_grid;
}

// The page wiring of one editor and its grid: the grid's enter-cell and click load the editor,
// its key-down and key-press move it, leaving it for another control stores its value, and
// losing the focus hides it.
void Properties_form::wire_cell_editor(QuilpField* editor, FlexGrid* grid,
                                       std::function<void()> select,
                                       std::function<bool()> may_edit)
{
    auto editable = [may_edit] { return !may_edit || may_edit(); };
    // A double click in the editor selects the whole value, so typing replaces it.
    watch_event(editor->txtValue(), QEvent::MouseButtonDblClick, true,
                [editor] { editor->txtValue()->selectAll(); });
    connect(grid, &FlexGrid::EnterCell, this, [this, select, editable, editor, grid] {
        if (!editable()) {
            editor->hide();
            return;
        }
        select();
        enter_grid_cell();
        // Moved by the keyboard on the grid itself: typing goes into the cell.
        if (grid->hasFocus()) editor->txtValue()->setFocus();
    });
    // Reached by Tab, the grid opens the editor on its current cell (not by Shift+Tab, which
    // comes back from the editor itself on its way out).
    filter_event(grid, QEvent::FocusIn, [this, select, editable, grid](QEvent* e) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
        if (reason != Qt::TabFocusReason) return false;
        QTimer::singleShot(0, grid, [this, select, editable, grid] {
            if (!grid->hasFocus() || !editable()) return;
            select();
            click_grid_cell();
        });
        return false;
    });
    // Tab in the editor walks on to the next data cell and leaves the grid after the last one
    // (Shift+Tab: before the first); a value the editor refuses keeps it where it is.
    filter_event(editor->txtValue(), QEvent::KeyPress, [this, select, editor, grid](QEvent* e) {
        const auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) return false;
        const bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
        int row = 0;
        int col = 0;
        if (!grid->nextDataCell(back, row, col)) return false;
        select();
        if (!validator->field_accepted(editor)) return true;
        store_cell_editor_value();
        grid->setCurrent(row, col);
        if (editor->isHidden()) {
            grid->setFocus(Qt::TabFocusReason);
        } else {
            editor->txtValue()->setFocus(Qt::TabFocusReason);
        }
        return true;
    });
    connect(grid, &FlexGrid::Click, this, [this, select, editable] {
        if (!editable()) return;
        select();
        click_grid_cell();
    });
    connect(editor, &QuilpField::KeyDown, this, [this, select](qint16& key_code, qint16&) {
        select();
        move_cell_editor_by_arrow(key_code);
    });
    connect(editor, &QuilpField::KeyPress, this, [this, select](qint16& key_ascii) {
        select();
        move_cell_editor_on_enter(key_ascii);
        if (key_ascii == kCharEnter) key_ascii = 0;  // Enter moves the editor, not the dialog
    });
    validator->watch(editor, [this, select, editable, editor] {
        if (!editor->isHidden() && editable()) {
            select();
            store_cell_editor_value();
        }
        editor->hide();
        return true;
    });
}

}  // namespace tavo
