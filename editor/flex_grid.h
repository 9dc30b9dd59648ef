// FlexGrid: the editor's text grid over QTableWidget. Every cell holds text; the first
// FixedRows rows and FixedCols columns are headings (grey, not selectable). The current cell is
// Row/Col, and EnterCell is raised on every change of it, also when code changes it; the user's
// moves keep it on data cells.
#pragma once

#include <QColor>
#include <QTableWidget>
#include <string>

namespace tavo {

class FlexGrid : public QTableWidget {
    Q_OBJECT

public:
    explicit FlexGrid(int rows, int cols, int fixed_rows = 1, int fixed_cols = 1,
                      QWidget* parent = nullptr);

    int Rows() const { return rowCount(); }
    int Cols() const { return columnCount(); }
    // New row or column count; the text of the cells that remain is kept, new cells are empty.
    void setRows(int rows);
    void setCols(int cols);
    int FixedRows() const { return fixed_rows_; }
    int FixedCols() const { return fixed_cols_; }

    // Cell text; "" outside the grid. Writing outside the grid raises ErrorKind::subscript.
    std::string TextMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const std::string& text);
    QString text(int row, int col) const;

    // Text colour of one cell (black by default).
    QColor CellForeColor(int row, int col) const;
    void setCellForeColor(int row, int col, const QColor& colour);

    // The current cell; setting either moves it (within the grid) and raises EnterCell.
    int Row() const { return row_; }
    int Col() const { return col_; }
    void setRow(int row);
    void setCol(int col);
    void setCurrent(int row, int col);
    // The data cell after (back: before) the current one, row by row; false past the last (back:
    // before the first) data cell. Out: row, col.
    bool nextDataCell(bool back, int& row, int& col) const;
    // Rectangle of a cell in the grid's own coordinates (the viewport's offset added).
    QRect cellRect(int row, int col) const;

    // Column width in twips, widened to fit the column's present texts.
    void setColumnWidthTwips(int col, int twips);

    // No grid searches its cells for what is typed: a key typed on a grid never moves its
    // current cell (what is typed belongs to the highlighted cell).
    void keyboardSearch(const QString&) override {}

signals:
    void EnterCell();
    // A click on a data cell, which becomes the current cell.
    void Click();
    // A click on a heading cell; the current cell stays.
    void HeadingClick(int row, int col);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    // Tab walks the data cells and leaves the grid after the last one (Shift+Tab: before the
    // first); the keyboard's other moves never land on a heading.
    bool focusNextPrevChild(bool next) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

private:
    QTableWidgetItem* item_at(int row, int col);
    void style_fixed();

    int fixed_rows_ = 1;
    int fixed_cols_ = 1;
    int row_ = 1;
    int col_ = 1;
};

// Twips to pixels at 96 dpi (1440 twips per inch).
inline int twips_to_pixels(int twips) { return twips * 96 / 1440; }

}  // namespace tavo
