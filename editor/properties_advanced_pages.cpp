// Advanced tab set: the block characteristics grid with its cell editor and Reset, and the
// block constraints grid.
#include <QPushButton>
#include <QVBoxLayout>

#include "editor/editor_widgets.h"
#include "editor/properties_form.h"

namespace tavo {

void Properties_form::build_advanced_pages()
{
    Advanced_tab->setTabs(2);
    Advanced_tab->setTabCaption(0, "Weights/Pressures");
    Advanced_tab->setTabCaption(1, "Constraints");

    auto* chars = new QVBoxLayout(Advanced_tab->page(0));
    Block_char_grid = new FlexGrid(2, 6, 1, 3, Advanced_tab->page(0));
    Block_char_grid->setObjectName(QStringLiteral("Block_char_grid"));
    chars->addWidget(Block_char_grid, 1);
    msfltext5 = make_field(Block_char_grid->viewport(), "msfltext5", -100000, 100000, 0);
    msfltext5->setAppearance(0);
    msfltext5->hide();
    reset1 = new QPushButton(QStringLiteral("Reset "), Advanced_tab->page(0));
    reset1->setObjectName(QStringLiteral("reset1"));
    chars->addWidget(reset1, 0, Qt::AlignRight);

    auto* cons = new QVBoxLayout(Advanced_tab->page(1));
    Block_con_grid = new FlexGrid(2, 7, 1, 3, Advanced_tab->page(1));
    Block_con_grid->setObjectName(QStringLiteral("Block_con_grid"));
    cons->addWidget(Block_con_grid, 1);

    wire_cell_editor(msfltext5, Block_char_grid, [this] { set_object_name5(); });
}

}  // namespace tavo
