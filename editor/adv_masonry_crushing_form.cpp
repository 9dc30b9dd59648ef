// The advanced masonry crushing dialog.
#include "editor/adv_masonry_crushing_form.h"
#include "editor/validating_field.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

#include "editor/editor_widgets.h"

namespace tavo {

// Builds the visible rows, then the hidden method area, connects the handlers and finally loads
// the stored method; settings_ keeps a reference, so OK overwrites the caller's object.
Adv_masonry_crushing_form::Adv_masonry_crushing_form(CrushingSettings& settings, QWidget* parent)
    : QDialog(parent), settings_(settings)
{
    setObjectName(QStringLiteral("Adv_masonry_crushing_form"));
    setWindowTitle(QStringLiteral("Advanced masonry crushing settings"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout();
    solution_convergence_parameter =
        make_field(this, "solution_convergence_parameter", valid::crushing_tolerance,
                   settings.tolerance_percent);
    form->addRow(QStringLiteral("Solution convergence tolerance (%)"),
                 solution_convergence_parameter);
    Max_num_iterations = make_field(this, "Max_num_iterations", valid::crushing_iterations,
                                    settings.max_iterations);
    form->addRow(QStringLiteral("Maximum number of iterations"), Max_num_iterations);
    layout->addLayout(form);
    // OK is added to the layout before method_area, so the hidden method controls sit below it.
    Command2 = new QPushButton(QStringLiteral("OK"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    layout->addWidget(Command2, 0, Qt::AlignRight);

    method_area = new QWidget(this);
    auto* methods = new QVBoxLayout(method_area);
    // The button group keeps the three options exclusive; none is checked until the stored method
    // is loaded.
    auto* group = new QButtonGroup(method_area);
    Auto_Option = new QRadioButton(
        QStringLiteral("Automatic selection of solution method + convergence parameter"),
        method_area);
    Auto_Option->setObjectName(QStringLiteral("Auto_Option"));
    Livesley_Option = new QRadioButton(QStringLiteral("Livesley method"), method_area);
    Livesley_Option->setObjectName(QStringLiteral("Livesley_Option"));
    Crisfield_Option = new QRadioButton(QStringLiteral("Crisfield method"), method_area);
    Crisfield_Option->setObjectName(QStringLiteral("Crisfield_Option"));
    for (QRadioButton* b : {Auto_Option, Livesley_Option, Crisfield_Option}) {
        group->addButton(b);
        methods->addWidget(b);
    }
    Frame1 = new QGroupBox(QStringLiteral("Convergence parameter"), method_area);
    auto* beta = new QFormLayout(Frame1);
    Label1 = new QLabel(QStringLiteral("Beta"), Frame1);
    Crisfield_convergence_parameter =
        make_field(Frame1, "Crisfield_convergence_parameter", valid::convergence_beta, 1);
    beta->addRow(Label1, Crisfield_convergence_parameter);
    methods->addWidget(Frame1);
    layout->addWidget(method_area);
    method_area->hide();

    // The handlers run on clicked, which setChecked does not emit, so loading below calls them
    // itself.
    connect(Auto_Option, &QRadioButton::clicked, this, [this] { Auto_Option_Click(); });
    connect(Livesley_Option, &QRadioButton::clicked, this, [this] { Livesley_Option_Click(); });
    connect(Crisfield_Option, &QRadioButton::clicked, this, [this] { Crisfield_Option_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    // Parented to the dialog, so Command2_Click finds it again through findChild.
    new FieldValidator(this);  // a value outside a field's limits is refused on leaving it

    // As the reader sets it: the option first (its handler), then the stored numbers.
    switch (settings.method) {
    case CrushingMethod::livesley:
        Livesley_Option->setChecked(true);
        Livesley_Option_Click();
        break;
    case CrushingMethod::crisfield:
        Crisfield_Option->setChecked(true);
        Crisfield_Option_Click();
        break;
    case CrushingMethod::automatic:
        Auto_Option->setChecked(true);
        Auto_Option_Click();
        break;
    case CrushingMethod::none:
        // No option is checked for none, so shown_settings reports none again while the hidden
        // controls stay unchanged.
        set_beta_enabled(false);
        break;
    }
    // Must follow the switch: the Livesley and Crisfield handlers write 0.6 and 0.9, so method
    // livesley with a stored beta of 0.75 still shows 0.75.
    Crisfield_convergence_parameter->setValue(settings.convergence_beta);
}

// Livesley and Crisfield turn beta on; automatic and none turn it off.
void Adv_masonry_crushing_form::set_beta_enabled(bool enabled)
{
    Frame1->setEnabled(enabled);
    Label1->setEnabled(enabled);
    Crisfield_convergence_parameter->setFieldEnabled(enabled);
}

void Adv_masonry_crushing_form::Auto_Option_Click()
{
    set_beta_enabled(false);
}

void Adv_masonry_crushing_form::Livesley_Option_Click()
{
    Crisfield_convergence_parameter->setValue(kLivesleyBeta);
    set_beta_enabled(true);
}

void Adv_masonry_crushing_form::Crisfield_Option_Click()
{
    set_beta_enabled(true);
    Crisfield_convergence_parameter->setValue(kCrisfieldBeta);
}

CrushingSettings Adv_masonry_crushing_form::shown_settings() const
{
    CrushingSettings s;
    // The first checked option in this order wins; with none checked the method is none.
    s.method = Livesley_Option->isChecked()    ? CrushingMethod::livesley
               : Crisfield_Option->isChecked() ? CrushingMethod::crisfield
               : Auto_Option->isChecked()      ? CrushingMethod::automatic
                                               : CrushingMethod::none;
    // Whole iterations: the file packs them with beta into one number.
    s.max_iterations = std::round(Max_num_iterations->value());
    s.convergence_beta = Crisfield_convergence_parameter->value();
    s.tolerance_percent = solution_convergence_parameter->value();
    return s;
}

void Adv_masonry_crushing_form::Command2_Click()
{
    // A focused field whose value the FieldValidator refuses keeps the dialog open and settings_
    // unchanged.
    if (!findChild<FieldValidator*>()->focused_field_accepted()) return;
    settings_ = shown_settings();
    // Clearing the flag lets the close box and Esc work again if the dialog is shown later.
    crushing_dialog_from_properties = 0;
    accept();
}

void Adv_masonry_crushing_form::reject()
{
    // Esc reaches here through QDialog; while the flag is 1 the dialog stays open, leaving OK as
    // the only way out.
    if (crushing_dialog_from_properties == 1) return;
    QDialog::reject();
}

void Adv_masonry_crushing_form::closeEvent(QCloseEvent* event)
{
    // The title bar close box comes here; ignoring the event keeps the dialog open, while any
    // other close discards edits, since only OK writes settings_.
    if (crushing_dialog_from_properties == 1) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

}  // namespace tavo
