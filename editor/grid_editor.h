// GridEditor: the one way a table's cells are edited, for every table of the editor. A numeric
// field lies over the current cell while it is edited; a table is configured (the limits of its
// columns, its locked cells, a column edited by a list, a further check of its values) and the
// key map is the same everywhere:
//   Enter          stores and moves down a row; from the column's last row to the top of the next
//                  column that takes values; on the last cell it stores and stays;
//   Tab, Shift+Tab store and move along the row, both ways, then out of the table;
//   Up, Down       store and move a row (at the top or the foot they store and stay);
//   Esc            puts the cell's own value back (it never cancels the dialog);
//   a click anywhere else (another cell, beside the cells, another page, OK) stores first.
// A value outside the limits, or refused by the table's check, is refused with one message and
// the editor stays on its cell with the value selected; so is a cell the user emptied, or one
// left empty in a row that holds other values. What is typed while the grid itself has the
// focus goes into its highlighted cell.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <string>

class QComboBox;
class QEvent;
class QKeyEvent;

namespace quilp {
class QuilpField;
}

class QLineEdit;

namespace tavo {

class FieldValidator;
class FlexGrid;
struct ValueRange;

struct GridSetup {
    // The limits and name of a column's values; null keeps the editor's own.
    std::function<const ValueRange*(int col)> limits;
    // A cell the editor never opens on (the user points' origin, a block's "- " cell).
    std::function<bool(int row, int col)> locked;
    // A column whose cells are chosen from a list (a load case's vehicles): the list lies over
    // the cell while it is current, and copies its choice into it itself.
    QComboBox* list = nullptr;
    int list_col = -1;
    // A further check of a value within the limits: the refusal's text, empty to accept.
    // was_empty: the cell held nothing before.
    std::function<std::string(int row, int col, double value, bool was_empty)> check;
    // A value refused by `check` is replaced by the cell's own in the editor (selected).
    bool check_shows_old_value = false;
    // Shows the text of a refusal by `check`.
    std::function<void(const std::string&)> tell;
    // The text a stored value is written as; the editor's general number format when empty.
    std::function<std::string(double)> text;
    // Runs before the editor is loaded (a page marks that the change is not the user's).
    std::function<void(bool loading)> loading;
    // Esc put the cell's own value back into the editor (a page undoes what typing marked).
    std::function<void(int row, int col)> reverted;
    // Runs when the table's own move has opened the editor on another cell.
    std::function<void()> selected;
    // The table scrolled by the user, after the editor's value went in.
    std::function<void()> scrolled;
};

class GridEditor : public QObject {
    Q_OBJECT

public:
    GridEditor(FlexGrid* grid, quilp::QuilpField* editor, FieldValidator* validator,
               GridSetup setup, QObject* parent);

    FlexGrid* grid() const { return grid_; }
    quilp::QuilpField* editor() const { return editor_; }

    // Opens the editor on the grid's current cell with its value selected and gives it the
    // focus (the list on a list cell; nothing on a locked cell).
    void open();
    // Loads the current cell into the editor and lays it over the cell, without the focus.
    void load();
    // Lays the editor over its cell and shows it.
    void place();
    // The editor's value into its cell, or its refusal (one message; the editor stays on the
    // cell, value selected). True when the cell may be left. within_row: the move stays in the
    // cell's row, so an empty cell of a started row may still be filled later.
    bool commit(bool within_row = false);
    // Writes the editor's value into its cell without any check (the cell's old text when the
    // editor is empty and the cell was).
    void store();
    // Hides the editor (and the list) without storing.
    void close();
    // Moves the editor by one of the key map's keys; false when the key is not one of them.
    bool key(int qt_key, Qt::KeyboardModifiers modifiers);
    // The cell the editor is open on; (-1, -1) when hidden.
    int open_row() const { return open_row_; }
    int open_col() const { return open_col_; }

    // The cells a key reaches from (row, col); false when there is none.
    bool enter_target(int row, int col, int& to_row, int& to_col) const;
    bool tab_target(bool back, int row, int col, int& to_row, int& to_col) const;
    bool row_target(bool up, int row, int col, int& to_row, int& to_col) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool takes_value(int row, int col) const;
    bool is_list(int col) const;
    bool reachable(int row, int col) const;
    bool row_started(int row, int except_col) const;
    void move_to(int row, int col);
    void leave_grid(bool back);
    void refuse(const std::string& text, bool show_old);
    void grid_typed(QKeyEvent* event);
    void user_scrolled();

    FlexGrid* grid_;
    quilp::QuilpField* editor_;
    // The field's text box, kept apart: its events reach the filter while the field is being
    // destroyed, when the field's own members may no longer be called.
    QLineEdit* value_box_;
    QPointer<FieldValidator> validator_;
    GridSetup setup_;
    int open_row_ = -1;
    int open_col_ = -1;
    std::string open_text_;  // the cell's text when the editor was loaded
    bool moving_ = false;
};

}  // namespace tavo
