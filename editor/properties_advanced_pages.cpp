// Advanced tab set: the block characteristics grid with its cell editor and Reset, and the
// block constraints grid.
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <memory>
#include <utility>

#include "editor/cell_editor.h"
#include "editor/editor_widgets.h"
#include "editor/properties_form.h"
#include "project/number_parsing.h"
#include "platform/number_text.h"

namespace tavo {
namespace {

constexpr const char* kNotApplicable = "- ";
const QColor kOverrideColour(255, 0, 0);
const QColor kComputedColour(0, 0, 0);
constexpr int kFirstValueColumn = 3;  // w, pv, ph: columns 3..5
constexpr int kLastValueColumn = 5;
constexpr int kFirstConstraintColumn = 3;  // "1", "2", "3", "R": columns 3..6
constexpr int kLastConstraintColumn = 6;

const char* const kResetQuestion =
    "This will permanently reset all the Advanced Properties.\r"
    "Clicking Cancel will not restore the old values.\r"
    "Do you want to continue with Reset?";

QLabel* key_label(QWidget* parent, const char* text)
{
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    return label;
}

}  // namespace

void Properties_form::build_advanced_pages()
{
    Advanced_tab->setTabs(2);
    Advanced_tab->setTabCaption(0, "Weights/Pressures");
    Advanced_tab->setTabCaption(1, "Constraints");

    auto* chars = new QVBoxLayout(Advanced_tab->page(0));
    Block_char_grid = new FlexGrid(2, 6, 1, 3, Advanced_tab->page(0));
    Block_char_grid->setObjectName(QStringLiteral("Block_char_grid"));
    chars->addWidget(Block_char_grid, 1);
    msfltext5 = make_field(Block_char_grid->viewport(), "msfltext5", valid::block_value, 0);
    msfltext5->setAppearance(0);
    msfltext5->hide();
    chars->addWidget(key_label(Advanced_tab->page(0),
                               "Key: w = block weight      pv = vertical fill pres     ph= horiz "
                               "fill pres"));
    reset1 = new QPushButton(QStringLiteral("Reset "), Advanced_tab->page(0));
    reset1->setObjectName(QStringLiteral("reset1"));
    chars->addWidget(reset1, 0, Qt::AlignHCenter);

    auto* cons = new QVBoxLayout(Advanced_tab->page(1));
    cons->addWidget(key_label(Advanced_tab->page(1), "Fix blocks to adjacent blocks:"));
    Block_con_grid = new FlexGrid(2, 7, 1, 3, Advanced_tab->page(1));
    Block_con_grid->setObjectName(QStringLiteral("Block_con_grid"));
    cons->addWidget(Block_con_grid, 1);
    cons->addWidget(key_label(Advanced_tab->page(1),
                              "Key: 1 = block constrained from rotation at extrados"));
    for (const char* line : {"2 = block constrained from rotation at intrados",
                             "3 = block constrained from sliding", "R = block fixed to lower ring"}) {
        QLabel* label = key_label(Advanced_tab->page(1), line);
        label->setIndent(24);
        cons->addWidget(label);
    }

    // The block grid's "- " cells take no value, and loading a cell into the editor is no change
    // of the user's.
    GridSetup blocks;
    blocks.locked = [this](int row, int col) {
        return Block_char_grid->TextMatrix(row, col) == kNotApplicable;
    };
    // Esc gives the cell back its mark as well as its value: typing marked it as the user's.
    auto mark_before = std::make_shared<std::pair<std::int16_t, QColor>>();
    blocks.loading = [this, mark_before](bool loading) {
        suppress_override_marking = loading ? 1 : 0;
        if (!loading) return;
        const int row = Block_char_grid->Row();
        const int col = Block_char_grid->Col();
        *mark_before = {tables().block_override_flags.at(static_cast<std::size_t>(row), col),
                        Block_char_grid->CellForeColor(row, col)};
    };
    blocks.reverted = [this, mark_before](int row, int col) {
        tables().block_override_flags.set(static_cast<std::size_t>(row), col, mark_before->first);
        Block_char_grid->setCellForeColor(row, col, mark_before->second);
    };
    wire_cell_editor(msfltext5, Block_char_grid, [this] { set_object_name5(); }, std::move(blocks));
    connect(msfltext5, &QuilpField::Change, this, [this] { msfltext5_Change(); });
    connect(Block_con_grid, &FlexGrid::Click, this, [this] { Block_con_grid_Click(); });
    connect(reset1, &QPushButton::clicked, this, [this] { reset1_Click(); });
    connect(Advanced_tab, &TabSet::Click, this, [this](int) { Advanced_tab_Click(); });
}

bool Properties_form::char_cell_not_applicable() const
{
    return Block_char_grid->TextMatrix(Block_char_grid->Row(), Block_char_grid->Col()) ==
           kNotApplicable;
}

// The block grid's cell editor on the current cell (a "- " cell takes none).
void Properties_form::Block_char_grid_EnterCell()
{
    set_object_name5();
    enter_grid_cell();
}

void Properties_form::Block_char_grid_Click()
{
    set_object_name5();
    click_grid_cell();
}

// A scrolled grid: the editor's value goes in and the editor hides (its cell moved away).
void Properties_form::Block_char_grid_Scroll()
{
    GridEditor* g = grid_editor_of(Block_char_grid);
    if (g != nullptr && g->commit()) g->close();
}

// The first keystroke that changes the editor's value marks its cell as the user's, even when
// the value typed is the model's own.
void Properties_form::msfltext5_Change()
{
    if (suppress_override_marking != 0 || char_cell_not_applicable()) return;
    const int row = Block_char_grid->Row();
    const int col = Block_char_grid->Col();
    if (col < kFirstValueColumn || col > kLastValueColumn) return;
    Block_char_grid->setCellForeColor(row, col, kOverrideColour);
    tables().block_override_flags.set(static_cast<std::size_t>(row), col, 1);
}

void Properties_form::Block_con_grid_Click()
{
    const int row = Block_con_grid->Row();
    const int col = Block_con_grid->Col();
    if (col < kFirstConstraintColumn || col > kLastConstraintColumn) return;
    const std::string text = Block_con_grid->TextMatrix(row, col);
    if (text == "N") Block_con_grid->setTextMatrix(row, col, "Y");
    else if (text == "Y") Block_con_grid->setTextMatrix(row, col, "N");
}

void Properties_form::reset1_Click()
{
    const MessageAnswer answer =
        context_.messages == nullptr
            ? MessageAnswer::yes
            : context_.messages->show_message(kResetQuestion, MessageIcon::exclamation,
                                              MessageButtons::yes_no, "TAVO");
    last_answer = answer == MessageAnswer::yes ? 6 : 7;
    if (answer != MessageAnswer::yes) return;
    BlockOverrideFlags& flags = tables().block_override_flags;
    for (int row = 1; row < Block_char_grid->Rows(); ++row) {
        for (int col = kFirstValueColumn; col <= kLastValueColumn; ++col) {
            if (flags.at(static_cast<std::size_t>(row), col) != 1) continue;
            flags.set(static_cast<std::size_t>(row), col, 0);
            Block_char_grid->setCellForeColor(row, col, kComputedColour);
        }
    }
    // Overrides held without a row (no block model) are reset alike.
    held_block_records.changes.clear();
    Save_and_exit_button_Click();
    // The main window opens the dialog again on this page once this one has closed.
    if (closed) reopen_block_properties = true;
}

void Properties_form::Advanced_tab_Click()
{
    reset1->setVisible(Advanced_tab->Tab() != 1);
}

}  // namespace tavo
