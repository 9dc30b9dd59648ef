// In-grid cell editors of the Properties dialog: each table's GridEditor, and the operations on
// the current pair of editor and grid that the pages and the geometry checks use.
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include "editor/cell_editor.h"
#include "editor/editor_widgets.h"
#include "editor/grid_editor.h"
#include "editor/properties_form.h"
#include "project/number_parsing.h"

namespace tavo {

GridEditor* grid_editor_of(const FlexGrid* grid)
{
    if (grid == nullptr) return nullptr;
    return grid->findChild<GridEditor*>(QString(), Qt::FindDirectChildrenOnly);
}

void Properties_form::positiontextbox()
{
    if (GridEditor* g = grid_editor_of(current_cell_grid)) g->load();
}

void Properties_form::enter_grid_cell()
{
    if (GridEditor* g = grid_editor_of(current_cell_grid)) g->load();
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
    if (GridEditor* g = grid_editor_of(current_cell_grid)) g->store();
}

void Properties_form::move_cell_editor_by_arrow(std::int16_t& key_code)
{
    GridEditor* g = grid_editor_of(current_cell_grid);
    if (g == nullptr || (key_code != kKeyDown && key_code != kKeyUp)) return;
    g->key(key_code == kKeyDown ? Qt::Key_Down : Qt::Key_Up, {});
    key_code = 0;
}

void Properties_form::move_cell_editor_on_enter(std::int16_t& key_ascii)
{
    GridEditor* g = grid_editor_of(current_cell_grid);
    if (g == nullptr || key_ascii != kCharEnter) return;
    g->key(Qt::Key_Return, {});
    key_ascii = 0;
}

void Properties_form::click_grid_cell()
{
    if (GridEditor* g = grid_editor_of(current_cell_grid)) g->open();
}

bool Properties_form::grid_editors_accepted()
{
    for (GridEditor* g : findChildren<GridEditor*>()) {
        if (!g->commit()) return false;
    }
    return true;
}

void Properties_form::set_object_name2(int span)
{
    current_cell_editor = msfltext3[span];
    current_cell_grid = SpanRings[span];
}

void Properties_form::set_object_name3(int span)
{
    current_cell_editor = msfltext2[span];
    current_cell_grid = SpanUserShape[span];
}

void Properties_form::set_object_name5()
{
    current_cell_editor = msfltext5;
    current_cell_grid = Block_char_grid;
}

// One table's editor: the grid's clicks and moves select the pair first, then the table's
// GridEditor does the rest.
void Properties_form::wire_cell_editor(QuilpField* editor, FlexGrid* grid,
                                       std::function<void()> select, GridSetup setup)
{
    connect(grid, &FlexGrid::Click, this, select);
    connect(grid, &FlexGrid::EnterCell, this, select);
    filter_event(editor->txtValue(), QEvent::FocusIn, [select](QEvent*) {
        select();
        return false;
    });
    if (!setup.limits) {
        setup.limits = [this, grid](int col) { return cell_value_range(grid, col); };
    }
    new GridEditor(grid, editor, validator, std::move(setup), grid);
}

}  // namespace tavo
