// The one cell editor and key map of the editor's tables.
#include "editor/grid_editor.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>

#include "controls/numeric_field/quilp_field.h"
#include "editor/editor_widgets.h"
#include "editor/flex_grid.h"
#include "editor/properties_form.h"
#include "editor/validating_field.h"
#include "project/number_parsing.h"

namespace tavo {

// Wires the editor to the grid. Filters on the value box, the grid and the list send their events
// to eventFilter. The grid's Click and EnterCell open or reload the editor. A user's scroll
// commits and closes it. The validator's watch lets the focus leave only after a successful
// commit.
GridEditor::GridEditor(FlexGrid* grid, quilp::QuilpField* editor, FieldValidator* validator,
                       GridSetup setup, QObject* parent)
    : QObject(parent), grid_(grid), editor_(editor), value_box_(editor->txtValue()),
      validator_(validator), setup_(std::move(setup))
{
    // Installed after the field's own filter, so the key map sees its keys first.
    editor_->txtValue()->installEventFilter(this);
    // The grid's filter catches number keys and Enter typed on the grid, and the focus arriving by
    // Tab.
    grid_->installEventFilter(this);
    if (setup_.list != nullptr) setup_.list->installEventFilter(this);
    connect(grid_, &FlexGrid::Click, this, [this] { open(); });
    connect(grid_, &FlexGrid::EnterCell, this, [this] {
        // moving_ is set only around setCurrent in move_to and in the list's Tab handling, which
        // call open themselves afterwards; the EnterCell raised there is ignored so the editor is
        // not opened twice.
        if (moving_) return;
        // A cell change while the grid or the editor has the focus opens the editor with the
        // focus; otherwise a visible editor only follows the new cell, and a hidden one stays
        // hidden.
        if (grid_->hasFocus() || editor_->txtValue()->hasFocus()) {
            open();
        } else if (!editor_->isHidden()) {
            load();
        }
    });
    // A user's scroll moves the cell out from under the editor; the scrollTo done while moving_ is
    // set is skipped.
    for (QScrollBar* bar : {grid_->verticalScrollBar(), grid_->horizontalScrollBar()}) {
        connect(bar, &QScrollBar::valueChanged, this, [this] {
            if (!moving_ && !editor_->isHidden()) user_scrolled();
        });
    }
    // Leaving the cell for any other control stores it first, or is refused.
    if (validator_ != nullptr) {
        // The watch returns whether the focus may leave. A hidden editor has nothing to store. A
        // refused commit keeps the focus in the cell. Otherwise the editor is marked closed
        // (open_row_ = -1) and hidden.
        validator_->watch(editor_, [this] {
            if (editor_->isHidden()) return true;
            if (!commit()) return false;
            open_row_ = -1;
            editor_->hide();
            return true;
        });
    }
}

bool GridEditor::is_list(int col) const { return setup_.list != nullptr && col == setup_.list_col; }

// Only data cells outside the list column and not locked take a value; with one fixed row and
// column, (0, 3) and (2, 0) are headings and give false.
bool GridEditor::takes_value(int row, int col) const
{
    if (row < grid_->FixedRows() || col < grid_->FixedCols() || row >= grid_->Rows() ||
        col >= grid_->Cols() || is_list(col)) {
        return false;
    }
    return !setup_.locked || !setup_.locked(row, col);
}

// Cells Tab and the arrows may land on: value cells plus list cells in data rows; locked cells are
// skipped.
bool GridEditor::reachable(int row, int col) const
{
    return takes_value(row, col) ||
           (is_list(col) && row >= grid_->FixedRows() && row < grid_->Rows());
}

// Whether any other reachable cell of the row holds non-blank text; except_col keeps the cell
// being committed from counting itself.
bool GridEditor::row_started(int row, int except_col) const
{
    for (int c = grid_->FixedCols(); c < grid_->Cols(); ++c) {
        if (c == except_col || !reachable(row, c)) continue;
        if (!grid_->text(row, c).trimmed().isEmpty()) return true;
    }
    return false;
}

// Enter goes down the same column first, then to the topmost value cell of each later column in
// turn; list and locked cells are never targets.
bool GridEditor::enter_target(int row, int col, int& to_row, int& to_col) const
{
    for (int r = row + 1; r < grid_->Rows(); ++r) {
        if (takes_value(r, col)) {
            to_row = r;
            to_col = col;
            return true;
        }
    }
    for (int c = col + 1; c < grid_->Cols(); ++c) {
        for (int r = grid_->FixedRows(); r < grid_->Rows(); ++r) {
            if (takes_value(r, c)) {
                to_row = r;
                to_col = c;
                return true;
            }
        }
    }
    return false;
}

bool GridEditor::tab_target(bool back, int row, int col, int& to_row, int& to_col) const
{
    // Data cells are numbered row by row. With FixedRows 1, FixedCols 1 and 4 columns, width is 3,
    // so (2, 3) is at 1*3+2 = 5, and the next step, 6, is (3, 1).
    const int first = grid_->FixedCols();
    const int width = grid_->Cols() - first;
    // No data columns: width 0 would divide by zero below.
    if (width <= 0) return false;
    int at = (row - grid_->FixedRows()) * width + (col - first);
    const int cells = (grid_->Rows() - grid_->FixedRows()) * width;
    // Stepping past either end returns false, and the Tab key then leaves the grid.
    for (at += back ? -1 : 1; at >= 0 && at < cells; at += back ? -1 : 1) {
        const int r = grid_->FixedRows() + at / width;
        const int c = first + at % width;
        if (reachable(r, c)) {
            to_row = r;
            to_col = c;
            return true;
        }
    }
    return false;
}

bool GridEditor::row_target(bool up, int row, int col, int& to_row, int& to_col) const
{
    // Only the same column is walked, one row at a time, skipping cells that are neither value nor
    // list cells.
    for (int r = up ? row - 1 : row + 1; r >= grid_->FixedRows() && r < grid_->Rows();
         r += up ? -1 : 1) {
        if (reachable(r, col)) {
            to_row = r;
            to_col = col;
            return true;
        }
    }
    return false;
}

void GridEditor::load()
{
    const int row = grid_->Row();
    const int col = grid_->Col();
    // The list stays up only while its own column is current.
    if (setup_.list != nullptr && !is_list(col)) setup_.list->hide();
    if (!takes_value(row, col)) {
        close();
        return;
    }
    // The column's range goes into the field before the value; a null range leaves the field's
    // range as it was.
    if (setup_.limits) {
        if (const ValueRange* range = setup_.limits(col)) set_field_range(editor_, *range);
    }
    // The loading callback brackets the value's setting so a page can tell that these changes are
    // not the user's.
    if (setup_.loading) setup_.loading(true);
    const std::string text = grid_->TextMatrix(row, col);
    // A blank cell loads as a blank field, never as 0.
    if (!QString::fromStdString(text).trimmed().isEmpty()) {
        editor_->setValue(parse_number_text(text));
        editor_->setBlank(false);
    } else {
        editor_->setBlank(true);
    }
    if (setup_.loading) setup_.loading(false);
    // open_text_ is what commit compares to find an emptied cell, what Esc restores and what a
    // refusal may show.
    open_row_ = row;
    open_col_ = col;
    open_text_ = text;
    place();
    // Typing into the cell replaces its value, as in any grid.
    select_cell_text(editor_);
}

void GridEditor::place()
{
    // The grid may have shrunk since the cell was loaded; the editor is then left where it is.
    if (open_row_ < 0 || open_row_ >= grid_->Rows() || open_col_ >= grid_->Cols()) return;
    const QRect cell = grid_->cellRect(open_row_, open_col_);
    // The editor is a child of the grid's viewport, so the cell's own rectangle places it.
    editor_->setGeometry(cell.translated(-grid_->viewport()->pos()));
    editor_->setVisible(true);
    editor_->raise();
}

void GridEditor::open()
{
    const int row = grid_->Row();
    const int col = grid_->Col();
    // A heading cell leaves the editor and the list as they are.
    if (row < grid_->FixedRows() || col < grid_->FixedCols()) return;
    // On a list cell open_row_ = -1 marks the editor closed, so commit, store and key do nothing
    // for it.
    if (is_list(col) && row < grid_->Rows()) {
        open_row_ = -1;
        QComboBox* list = setup_.list;
        const QRect cell = grid_->cellRect(row, col);
        list->setGeometry(cell.translated(-grid_->viewport()->pos()));
        {
            // Signals are blocked so that showing the cell's text in the list is not taken as a
            // new choice; findText gives -1 for text not in the list.
            const QSignalBlocker block(list);
            list->setCurrentIndex(list->findText(grid_->text(row, col)));
        }
        list->show();
        list->raise();
        // The focus first: a focused editor that hides hands the focus on along the grid.
        list->setFocus(Qt::OtherFocusReason);
        editor_->hide();
        return;
    }
    if (!takes_value(row, col)) {
        close();
        return;
    }
    load();
    editor_->txtValue()->setFocus(Qt::OtherFocusReason);
    select_cell_text(editor_);
}

void GridEditor::close()
{
    open_row_ = -1;
    // The focus goes back to the grid before hiding, since a focused editor that hides hands the
    // focus on along the chain.
    if (editor_->txtValue()->hasFocus()) grid_->setFocus(Qt::OtherFocusReason);
    editor_->hide();
}

void GridEditor::refuse(const std::string& text, bool show_old)
{
    // setup_.tell is preferred; without it the validator shows the message; with neither nothing
    // is shown.
    if (setup_.tell) {
        setup_.tell(text);
    } else if (validator_ != nullptr) {
        validator_->tell(QString::fromStdString(text));
    }
    if (show_old) {
        if (!QString::fromStdString(open_text_).trimmed().isEmpty()) {
            editor_->setValue(parse_number_text(open_text_));
            editor_->setBlank(false);
        } else {
            editor_->setBlank(true);
        }
    }
    place();
    editor_->txtValue()->selectAll();
    editor_->txtValue()->setFocus(Qt::OtherFocusReason);
}

bool GridEditor::commit(bool within_row)
{
    // Nothing open, or a list cell: the cell may be left.
    if (editor_->isHidden() || open_row_ < 0) return true;
    // The cell no longer exists after the grid shrank; it is forgotten and may be left.
    if (open_row_ >= grid_->Rows() || open_col_ >= grid_->Cols()) {
        open_row_ = -1;
        return true;
    }
    const bool empty = editor_->txtValue()->text().trimmed().isEmpty();
    if (empty) {
        // An empty cell is never stored as 0: one the user emptied, or one left empty in a row
        // that holds other values, is refused; an untouched empty row stays empty.
        const bool emptied = !QString::fromStdString(open_text_).trimmed().isEmpty();
        // Cell "12" now blank: emptied, refused. Cell blank and still blank: accepted when the
        // move stays in its row or no other reachable cell of the row has text; otherwise refused.
        if (!emptied && (within_row || !row_started(open_row_, open_col_))) return true;
        if (validator_ != nullptr) validator_->refuse_empty(editor_);
        place();
        editor_->txtValue()->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // The validator checks the limits and the number itself.
    if (validator_ != nullptr && !validator_->field_accepted(editor_)) {
        place();
        editor_->txtValue()->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (setup_.check) {
        // The table's check runs only on values that passed the validator.
        const std::string refusal = setup_.check(open_row_, open_col_, editor_->value(),
                                                 QString::fromStdString(open_text_).trimmed().isEmpty());
        if (!refusal.empty()) {
            refuse(refusal, setup_.check_shows_old_value);
            return false;
        }
    }
    store();
    return true;
}

void GridEditor::store()
{
    if (editor_->isHidden() || open_row_ < 0 || open_row_ >= grid_->Rows() ||
        open_col_ >= grid_->Cols()) {
        return;
    }
    // A blank editor leaves the cell's text untouched.
    if (editor_->txtValue()->text().trimmed().isEmpty()) return;
    const double value = editor_->value();
    const std::string old = grid_->TextMatrix(open_row_, open_col_);
    // A value the cell holds already keeps its text (the file's own form of the number).
    if (QString::fromStdString(old).trimmed().isEmpty() || parse_number_text(old) != value) {
        grid_->setTextMatrix(open_row_, open_col_,
                             setup_.text ? setup_.text(value) : editor_number_text(value));
    }
    // open_text_ follows the stored text, so a later Esc restores the stored value rather than the
    // one loaded.
    open_text_ = grid_->TextMatrix(open_row_, open_col_);
}

void GridEditor::move_to(int row, int col)
{
    // within_row is true when the target lies on the open cell's row; a refused commit keeps the
    // editor where it is.
    if (!commit(row == open_row_)) return;
    // moving_ silences the EnterCell and scroll handlers while the move is made; open follows
    // explicitly.
    moving_ = true;
    grid_->setCurrent(row, col);
    grid_->scrollTo(grid_->model()->index(row, col));
    moving_ = false;
    open();
    if (setup_.selected) setup_.selected();
}

void GridEditor::leave_grid(bool back)
{
    if (!commit()) return;
    QWidget* to = grid_;
    // Walks the focus chain from the grid, skipping the grid's own children (editor, list) and
    // widgets that take no Tab focus, are disabled or hidden, or have a focus proxy; a walk back
    // to the grid moves nothing.
    for (;;) {
        to = back ? to->previousInFocusChain() : to->nextInFocusChain();
        if (to == nullptr || to == grid_) return;
        if (grid_->isAncestorOf(to) || !(to->focusPolicy() & Qt::TabFocus) || !to->isEnabled() ||
            !to->isVisible() || to->focusProxy() != nullptr) {
            continue;
        }
        break;
    }
    // The focus moves first and the editor hides after it, so the hiding editor has no focus to
    // hand on.
    open_row_ = -1;
    to->setFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    editor_->hide();
}

bool GridEditor::key(int qt_key, Qt::KeyboardModifiers modifiers)
{
    // Keys act only while the editor is open on a value cell.
    if (editor_->isHidden() || open_row_ < 0) return false;
    const int row = open_row_;
    const int col = open_col_;
    int to_row = 0;
    int to_col = 0;
    switch (qt_key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // On the last cell Enter stores the value and stays.
        if (enter_target(row, col, to_row, to_col)) {
            move_to(to_row, to_col);
        } else if (commit()) {
            editor_->txtValue()->selectAll();
        }
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        // Shift+Tab may arrive as Backtab or as Tab with Shift; both go back.
        const bool back = qt_key == Qt::Key_Backtab || (modifiers & Qt::ShiftModifier);
        if (tab_target(back, row, col, to_row, to_col)) {
            move_to(to_row, to_col);
        } else {
            leave_grid(back);
        }
        return true;
    }
    case Qt::Key_Up:
    case Qt::Key_Down:
        // At the top or the foot the arrow stores the value and stays.
        if (row_target(qt_key == Qt::Key_Up, row, col, to_row, to_col)) {
            move_to(to_row, to_col);
        } else if (commit()) {
            editor_->txtValue()->selectAll();
        }
        return true;
    case Qt::Key_Escape: {
        // The cell's own value back. Never the dialog's Cancel from inside a cell: an Esc
        // meant for the cell would drop every other change made in the dialog.
        const std::string typed = editor_->txtValue()->text().toStdString();
        const bool blank = QString::fromStdString(open_text_).trimmed().isEmpty();
        // Nothing to revert when both are blank or the typed text parses to the cell's number
        // ("1.0" against "1"); the value is just selected.
        if (blank ? typed.empty()
                  : (!typed.empty() && parse_number_text(typed) == parse_number_text(open_text_))) {
            editor_->txtValue()->selectAll();
            return true;
        }
        // The field's signals are blocked while the old value goes back in.
        const QSignalBlocker keep_marks(editor_);
        if (blank) {
            editor_->setBlank(true);
        } else {
            editor_->setValue(parse_number_text(open_text_));
            editor_->setBlank(false);
        }
        editor_->txtValue()->selectAll();
        if (setup_.reverted) setup_.reverted(row, col);
        return true;
    }
    default:
        return false;
    }
}

// Opens the editor on the highlighted cell and replays the key into its value box, so the first
// character typed is kept; if no editor opened, the key is dropped.
void GridEditor::grid_typed(QKeyEvent* event)
{
    open();
    if (editor_->isHidden()) return;
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text());
    QApplication::sendEvent(editor_->txtValue(), &copy);
}

void GridEditor::user_scrolled()
{
    // The editor's value goes in before its cell moves away; a refused one keeps it there.
    if (!commit()) return;
    close();
    // setup_.scrolled runs only after the value went in and the editor closed.
    if (setup_.scrolled) setup_.scrolled();
}

bool GridEditor::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == value_box_ && type == QEvent::MouseButtonDblClick) {
        // A double click selects the whole value, so typing replaces it.
        value_box_->selectAll();
        return true;
    }
    if (watched == value_box_ && type == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(event);
        // Keys outside the key map return false and reach the field itself.
        return key(k->key(), k->modifiers());
    }
    if (watched == grid_ && type == QEvent::KeyPress) {
        // Typing on the grid goes into its highlighted cell, never a search for a matching one.
        auto* k = static_cast<QKeyEvent*>(event);
        const QString text = k->text();
        // Example: "5" on a value cell opens the editor and types 5 into it; "a", or Ctrl+5, falls
        // through to the grid.
        const bool number_key = text.size() == 1 && !(k->modifiers() & Qt::ControlModifier) &&
                                (text[0].isDigit() || text == "-" || text == "." || text == ",");
        if (number_key && takes_value(grid_->Row(), grid_->Col())) {
            grid_typed(k);
            return true;
        }
        // Enter on the grid opens the editor on the current cell without moving.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            open();
            return true;
        }
        return false;
    }
    if (watched == grid_ && type == QEvent::FocusIn) {
        // Reached by Tab, the grid opens the editor on its current cell.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
            // Deferred until the focus change is over; the grid must still have the focus then.
            QTimer::singleShot(0, grid_, [this] {
                if (grid_->hasFocus()) open();
            });
        }
        // False: the grid still handles its own focus event.
        return false;
    }
    if (setup_.list != nullptr && watched == setup_.list && type == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() != Qt::Key_Tab && k->key() != Qt::Key_Backtab) return false;
        const bool back = k->key() == Qt::Key_Backtab || (k->modifiers() & Qt::ShiftModifier);
        int to_row = 0;
        int to_col = 0;
        // With no target on the list's Tab the key goes on to the list.
        if (!tab_target(back, grid_->Row(), setup_.list_col, to_row, to_col)) return false;
        // No commit: on a list cell open_row_ is -1, so there is no editor value to store.
        moving_ = true;
        grid_->setCurrent(to_row, to_col);
        grid_->scrollTo(grid_->model()->index(to_row, to_col));
        moving_ = false;
        open();
        if (setup_.selected) setup_.selected();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace tavo
