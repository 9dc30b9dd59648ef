// Advanced tab set: the block characteristics grid with its cell editor and Reset, and the
// block constraints grid.
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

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

    connect(Block_char_grid, &FlexGrid::EnterCell, this, [this] { Block_char_grid_EnterCell(); });
    connect(Block_char_grid, &FlexGrid::Click, this, [this] { Block_char_grid_Click(); });
    for (QScrollBar* bar : {Block_char_grid->verticalScrollBar(),
                            Block_char_grid->horizontalScrollBar()}) {
        connect(bar, &QScrollBar::valueChanged, this, [this] { Block_char_grid_Scroll(); });
    }
    connect(msfltext5, &QuilpField::Change, this, [this] { msfltext5_Change(); });
    connect(msfltext5, &QuilpField::KeyDown, this, [this](qint16& key_code, qint16&) {
        set_object_name5();
        move_cell_editor_by_arrow(key_code);
    });
    connect(msfltext5, &QuilpField::KeyPress, this, [this](qint16& key_ascii) {
        set_object_name5();
        move_cell_editor_on_enter(key_ascii);
        if (key_ascii == kCharEnter) key_ascii = 0;  // Enter moves the editor, not the dialog
    });
    validator->watch(msfltext5, [this] {
        if (!msfltext5->isHidden() && !char_cell_not_applicable()) {
            set_object_name5();
            store_cell_editor_value();
        }
        msfltext5->hide();
        return true;
    });
    connect(Block_con_grid, &FlexGrid::Click, this, [this] { Block_con_grid_Click(); });
    connect(reset1, &QPushButton::clicked, this, [this] { reset1_Click(); });
    connect(Advanced_tab, &TabSet::Click, this, [this](int) { Advanced_tab_Click(); });
}

bool Properties_form::char_cell_not_applicable() const
{
    return Block_char_grid->TextMatrix(Block_char_grid->Row(), Block_char_grid->Col()) ==
           kNotApplicable;
}

// A "- " cell takes no value: the editor leaves the grid rather than stay over another cell,
// where a keystroke would be taken for this one.
void Properties_form::Block_char_grid_EnterCell()
{
    if (char_cell_not_applicable()) {
        msfltext5->hide();
        return;
    }
    suppress_override_marking = 1;
    set_object_name5();
    enter_grid_cell();
    suppress_override_marking = 0;
}

void Properties_form::Block_char_grid_Click()
{
    if (char_cell_not_applicable()) return;
    set_object_name5();
    suppress_override_marking = 1;
    click_grid_cell();
    suppress_override_marking = 0;
}

void Properties_form::Block_char_grid_Scroll()
{
    if (char_cell_not_applicable() || msfltext5->isHidden()) return;
    const int row = Block_char_grid->Row();
    const int col = Block_char_grid->Col();
    if (msfltext5->value() != parse_number_text(Block_char_grid->TextMatrix(row, col))) {
        Block_char_grid->setTextMatrix(row, col, file_number_text(msfltext5->value()));
        Block_char_grid_EnterCell();
    }
    msfltext5->hide();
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
    Save_and_exit_button_Click();
    // The main window opens the dialog again on this page once this one has closed.
    if (closed) reopen_block_properties = true;
}

void Properties_form::Advanced_tab_Click()
{
    reset1->setVisible(Advanced_tab->Tab() != 1);
}

}  // namespace tavo
