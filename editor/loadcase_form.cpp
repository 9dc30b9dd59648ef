// The add-load-case dialog.
#include "editor/loadcase_form.h"
#include "editor/validating_field.h"

#include <QHBoxLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <cmath>

#include "editor/editor_widgets.h"
#include "editor/properties_form.h"
#include "editor/rules/load_case_table.h"

namespace tavo {
namespace {

// The increment length is limited to this on either side of zero, in mm.
constexpr double kIncrementLimit = 100000;  // mm
constexpr double kDefaultIncrement = 300;   // mm
// The dialog is shown this far up and left of the centre of the screen's free area.
constexpr int kOffsetTwips = 500;           // up and left of the screen's centre

// Spin boxes run from 1 to kEditorMaxLoadCases here; Form_Activate lowers their maximums. 330
// twips at 96 dpi is 22 px.
QSpinBox* make_updown(QWidget* parent, const char* name)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(1, kEditorMaxLoadCases);
    s->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    s->setFixedWidth(twips_to_pixels(330));
    // Only the arrows are used: the value is typed into the field beside it.
    s->setFocusPolicy(Qt::NoFocus);
    return s;
}

}  // namespace

// Builds both choices: option A adds an empty load case; option B's sentence fields drive
// Increment_Loadcase_button_Click. The spin arrows write into the fields, and a FieldValidator
// checks a field as it is left.
Loadcase_form::Loadcase_form(Properties_form& owner) : QDialog(&owner), owner_(owner)
{
    setObjectName(QStringLiteral("Loadcase_form"));
    setWindowTitle(QStringLiteral("Add new loadcase(s)"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("What do you want to do?"), this));

    auto* frame_a = new QGroupBox(QStringLiteral("A."), this);
    auto* a = new QHBoxLayout(frame_a);
    a->addWidget(new QLabel(QStringLiteral("Set up an entirely new load case."), frame_a), 1);
    Loadcase_from_scratch = new QPushButton(QStringLiteral("Proceed"), frame_a);
    Loadcase_from_scratch->setObjectName(QStringLiteral("Loadcase_from_scratch"));
    a->addWidget(Loadcase_from_scratch);
    layout->addWidget(frame_a);

    auto* frame_b = new QGroupBox(QStringLiteral("B."), this);
    auto* b = new QVBoxLayout(frame_b);
    b->addWidget(new QLabel(QStringLiteral("Create new load case(s) by incrementing positions of loads in"),
                            frame_b));
    // The controls read as one sentence: load case [n] .  Use [k] increment(s) of [d] mm.
    auto* sentence = new QHBoxLayout();
    // 900 twips is 60 px at 96 dpi.
    const int field_width = twips_to_pixels(900);
    sentence->addWidget(new QLabel(QStringLiteral("load case"), frame_b));
    increment_loadcaseno_text = make_field(frame_b, "increment_loadcaseno_text", 1, 99, 1);
    increment_loadcaseno_text->setFixedWidth(field_width);
    sentence->addWidget(increment_loadcaseno_text);
    increment_loadcaseno_updown = make_updown(frame_b, "increment_loadcaseno_updown");
    sentence->addWidget(increment_loadcaseno_updown);
    sentence->addWidget(new QLabel(QStringLiteral(".  Use"), frame_b));
    no_increments_text = make_field(frame_b, "no_increments_text", 1, 20, 1);
    no_increments_text->setFixedWidth(field_width);
    // A case number and a number of copies are counts: 2.5 copies is refused, not made 3.
    set_whole_numbers(increment_loadcaseno_text);
    set_whole_numbers(no_increments_text);
    sentence->addWidget(no_increments_text);
    no_increments_updown = make_updown(frame_b, "no_increments_updown");
    sentence->addWidget(no_increments_updown);
    sentence->addWidget(new QLabel(QStringLiteral("increment(s) of"), frame_b));
    // The increment may be negative: its range runs from -kIncrementLimit to kIncrementLimit.
    Increment_Length = make_field(frame_b, "Increment_Length", -kIncrementLimit, kIncrementLimit,
                                  kDefaultIncrement);
    Increment_Length->setFixedWidth(field_width);
    sentence->addWidget(Increment_Length);
    sentence->addWidget(new QLabel(QStringLiteral("mm."), frame_b));
    sentence->addStretch(1);
    b->addLayout(sentence);
    Increment_Loadcase_button = new QPushButton(QStringLiteral("Proceed"), frame_b);
    Increment_Loadcase_button->setObjectName(QStringLiteral("Increment_Loadcase_button"));
    b->addWidget(Increment_Loadcase_button, 0, Qt::AlignRight);
    layout->addWidget(frame_b);

    Cancel_button = new QPushButton(QStringLiteral("Cancel"), this);
    Cancel_button->setObjectName(QStringLiteral("Cancel_button"));
    layout->addWidget(Cancel_button, 0, Qt::AlignRight);
    // With autoDefault off, Enter typed in a field presses none of the buttons.
    for (QPushButton* button : {Loadcase_from_scratch, Increment_Loadcase_button, Cancel_button}) {
        button->setAutoDefault(false);
    }

    // Only the arrows feed the fields; a value typed into a field is never copied back to its spin
    // box.
    connect(increment_loadcaseno_updown, &QSpinBox::valueChanged, this,
            [this](int v) { increment_loadcaseno_text->setValue(v); });
    connect(no_increments_updown, &QSpinBox::valueChanged, this,
            [this](int v) { no_increments_text->setValue(v); });
    connect(Loadcase_from_scratch, &QPushButton::clicked, this, [this] { Loadcase_from_scratch_Click(); });
    connect(Increment_Loadcase_button, &QPushButton::clicked, this,
            [this] { Increment_Loadcase_button_Click(); });
    connect(Cancel_button, &QPushButton::clicked, this, [this] { reject(); });
    // A value outside a field's limits is refused on leaving it, except for Cancel.
    validator_ = new FieldValidator(this);
    // Cancel is exempt, so the dialog can be cancelled while a field holds a refused value.
    validator_->exempt(Cancel_button);
    validator_->set_teller([this](const QString& text) {
        // Without a message host the refusal's text is not shown.
        if (MessageHost* m = owner_.context().messages) {
            m->show_message(text.toStdString(), MessageIcon::exclamation, MessageButtons::ok,
                            "TAVO");
        }
    });
    // Run at construction too, so the limits hold before the first show.
    Form_Activate();
}

void Loadcase_form::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        const int offset = twips_to_pixels(kOffsetTwips);
        // 500 twips is 33 px at 96 dpi, taken off both coordinates of the centred position.
        move(area.center() - rect().center() - QPoint(offset, offset));
    }
    Form_Activate();
}

bool Loadcase_form::event(QEvent* event)
{
    // Every activation, not only the first show, takes the case shown afresh.
    if (event->type() == QEvent::WindowActivate) Form_Activate();
    return QDialog::event(event);
}

void Loadcase_form::Form_Activate()
{
    const int cases = owner_.loading_cases_tab->Tabs();
    // The room left for new cases, never below 1, so the copies field's range never becomes empty.
    const int free_places = std::max(kEditorMaxLoadCases - cases, 1);
    increment_loadcaseno_updown->setMaximum(cases);
    increment_loadcaseno_text->setMaxValue(cases);
    no_increments_updown->setMaximum(free_places);
    no_increments_text->setMaxValue(free_places);
    // A count above the present room is lowered to it.
    if (no_increments_text->value() > free_places) no_increments_text->setValue(free_places);
    // Tab() counts from 0; case numbers count from 1.
    const int shown = owner_.loading_cases_tab->Tab() + 1;
    increment_loadcaseno_text->setValue(shown);
    // The spin box's change signal is blocked: the field already holds this value.
    const QSignalBlocker block(increment_loadcaseno_updown);
    increment_loadcaseno_updown->setValue(shown);
}

void Loadcase_form::Loadcase_from_scratch_Click()
{
    // A refused value in the focused field stops the action.
    if (!validator_->focused_field_accepted()) return;
    owner_.append_load_case_tab();
    // One tab and one counted case are added together.
    ++owner_.tables().load_case_table.editor_load_case_count;
    accept();
}

void Loadcase_form::Increment_Loadcase_button_Click()
{
    if (!validator_->focused_field_accepted()) return;
    // Every field of the sentence, focused or not: a count with a fraction is refused here too.
    for (quilp::QuilpField* field : {increment_loadcaseno_text, no_increments_text, Increment_Length}) {
        if (!validator_->field_accepted(field)) {
            field->txtValue()->setFocus();
            return;
        }
    }
    const int cases = owner_.loading_cases_tab->Tabs();
    // The fields hold whole numbers, so lround only turns the double into an int.
    const int source = static_cast<int>(std::lround(increment_loadcaseno_text->value()));
    const int copies = static_cast<int>(std::lround(no_increments_text->value()));
    LoadCaseTable& table = owner_.tables().load_case_table;
    // The returned count is the number of cases after the copies; each one past the old count gets
    // its tab.
    const int after = create_incremented_load_cases(table, cases, source, copies, Increment_Length->value());
    // The table counted the copies; the tabs follow.
    for (int t = cases + 1; t <= after; ++t) owner_.append_load_case_tab();
    // The grid is refilled for the tab shown, as a 1-based case number.
    owner_.fill_load_case_grid(static_cast<std::int16_t>(owner_.loading_cases_tab->Tab() + 1));
    accept();
}

}  // namespace tavo
