// Text grid adaptor over QTableWidget.
#include "editor/flex_grid.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <algorithm>

#include "platform/errors.h"

namespace tavo {

// row_/col_ track the current data cell apart from Qt's current index. EnterCell is emitted only
// when they change.
FlexGrid::FlexGrid(int rows, int cols, int fixed_rows, int fixed_cols, QWidget* parent)
    : QTableWidget(rows, cols, parent), fixed_rows_(fixed_rows), fixed_cols_(fixed_cols)
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(20);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Start on the first data cell, or on 0 when the grid has no data row or column.
    row_ = fixed_rows_ < rows ? fixed_rows_ : 0;
    col_ = fixed_cols_ < cols ? fixed_cols_ : 0;
    style_fixed();
    connect(this, &QTableWidget::currentCellChanged, this,
            [this](int row, int col, int, int) {
                if (row < 0 || col < 0) return;
                if (row < fixed_rows_ || col < fixed_cols_) return;  // a heading takes no edit
                if (row == row_ && col == col_) return;
                row_ = row;
                col_ = col;
                emit EnterCell();
            });
}

void FlexGrid::setRows(int rows)
{
    setRowCount(rows < 0 ? 0 : rows);
    style_fixed();
    // Clamps the current row after shrinking. With 1 fixed row and row_ 7, setRows(5) gives row_
    // 4, while setRows(1) gives 0.
    if (row_ >= rows) row_ = rows > fixed_rows_ ? rows - 1 : 0;
}

void FlexGrid::setCols(int cols)
{
    setColumnCount(cols < 0 ? 0 : cols);
    style_fixed();
    if (col_ >= cols) col_ = cols > fixed_cols_ ? cols - 1 : 0;
}

QTableWidgetItem* FlexGrid::item_at(int row, int col)
{
    // Items are made on first use. Heading cells get the button background and only the enabled
    // flag, so they cannot be selected.
    QTableWidgetItem* it = item(row, col);
    if (it == nullptr) {
        it = new QTableWidgetItem();
        if (row < fixed_rows_ || col < fixed_cols_) {
            it->setBackground(palette().button());
            it->setFlags(Qt::ItemIsEnabled);
        }
        setItem(row, col, it);
    }
    return it;
}

void FlexGrid::style_fixed()
{
    for (int r = 0; r < rowCount(); ++r) {
        for (int c = 0; c < columnCount(); ++c) {
            if (r < fixed_rows_ || c < fixed_cols_) item_at(r, c);
        }
    }
}

std::string FlexGrid::TextMatrix(int row, int col) const
{
    return text(row, col).toStdString();
}

QString FlexGrid::text(int row, int col) const
{
    // Reading outside the grid gives an empty text, while the setters below raise a subscript
    // error.
    if (row < 0 || col < 0 || row >= rowCount() || col >= columnCount()) return {};
    const QTableWidgetItem* it = item(row, col);
    return it != nullptr ? it->text() : QString();
}

void FlexGrid::setTextMatrix(int row, int col, const std::string& text)
{
    if (row < 0 || col < 0 || row >= rowCount() || col >= columnCount()) {
        raise_error(ErrorKind::subscript, "grid cell (" + std::to_string(row) + ", " +
                                              std::to_string(col) + ") outside the grid");
    }
    item_at(row, col)->setText(QString::fromStdString(text));
}

QColor FlexGrid::CellForeColor(int row, int col) const
{
    const QTableWidgetItem* it = item(row, col);
    // A cell with no foreground brush set (style NoBrush, zero) reads as black.
    if (it == nullptr || !it->foreground().style()) return QColor(Qt::black);
    return it->foreground().color();
}

void FlexGrid::setCellForeColor(int row, int col, const QColor& colour)
{
    if (row < 0 || col < 0 || row >= rowCount() || col >= columnCount()) {
        raise_error(ErrorKind::subscript, "grid cell outside the grid");
    }
    item_at(row, col)->setForeground(colour);
}

void FlexGrid::setRow(int row) { setCurrent(row, col_); }
void FlexGrid::setCol(int col) { setCurrent(row_, col); }

void FlexGrid::setCurrent(int row, int col)
{
    if (row < 0 || col < 0 || row >= rowCount() || col >= columnCount()) {
        raise_error(ErrorKind::subscript, "current cell outside the grid");
    }
    // The change test runs before row_/col_ are updated. EnterCell is emitted after the blocker is
    // released, when row_/col_ already hold the new cell.
    const bool changed = row != row_ || col != col_;
    row_ = row;
    col_ = col;
    {
        const QSignalBlocker block(this);
        setCurrentCell(row, col);
    }
    if (changed) emit EnterCell();
}

QRect FlexGrid::cellRect(int row, int col) const
{
    QRect r = visualRect(model()->index(row, col));
    // visualRect is in viewport coordinates. Shifting by the viewport's position gives coordinates
    // in the grid widget itself.
    return r.translated(viewport()->pos());
}

void FlexGrid::setColumnWidthTwips(int col, int twips)
{
    // Never narrower than the column's texts need in this font.
    if (col >= 0 && col < columnCount()) {
        // The wider of the requested width and the column's size hint wins.
        setColumnWidth(col, std::max(twips_to_pixels(twips), sizeHintForColumn(col)));
    }
}

// Steps from the current cell in reading order across data columns, wrapping rows, and returns
// false past the first or last data row. With 3 columns and 3 rows, 1 fixed of each, forward from
// (2,2) gives col 3, which wraps to (3,1), and 3 < 3 is false.
bool FlexGrid::nextDataCell(bool back, int& row, int& col) const
{
    row = row_;
    col = col_;
    if (rowCount() <= fixed_rows_ || columnCount() <= fixed_cols_) return false;
    if (back) {
        if (--col < fixed_cols_) {
            col = columnCount() - 1;
            --row;
        }
        return row >= fixed_rows_;
    }
    if (++col >= columnCount()) {
        col = fixed_cols_;
        ++row;
    }
    return row < rowCount();
}

bool FlexGrid::focusNextPrevChild(bool next)
{
    int row = 0;
    int col = 0;
    // Tab walks the data cells. At either end, or with tab navigation off, focus leaves the grid
    // as usual.
    if (!tabKeyNavigation() || !nextDataCell(!next, row, col)) {
        return QWidget::focusNextPrevChild(next);
    }
    setCurrent(row, col);
    return true;
}

QModelIndex FlexGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex to = QTableWidget::moveCursor(action, modifiers);
    if (!to.isValid() || rowCount() <= fixed_rows_ || columnCount() <= fixed_cols_) return to;
    // Keyboard moves that would land on a heading are pushed to the first data row or column.
    return model()->index(std::max(to.row(), fixed_rows_), std::max(to.column(), fixed_cols_));
}

void FlexGrid::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // The base handler is not called. A data-cell press goes through setCurrent (EnterCell if
    // moved) and then Click, and a heading press only emits HeadingClick with its cell.
    if (index.isValid() && index.row() >= fixed_rows_ && index.column() >= fixed_cols_) {
        setCurrent(index.row(), index.column());
        emit Click();
    } else if (index.isValid()) {
        emit HeadingClick(index.row(), index.column());
    }
    event->accept();
}

}  // namespace tavo
