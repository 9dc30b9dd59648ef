// Materials tab set: masonry and backfill pages, and the horizontal-pressure option handlers.
#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "editor/adv_masonry_crushing_form.h"
#include "editor/editor_widgets.h"
#include "editor/properties_form.h"
#include "editor/rules/geometry_rules.h"
#include "editor/rules/materials_rules.h"

namespace tavo {
namespace {

// Makes a radio button owned by parent, with an object name it can be found by, and adds it to
// group; the group's default exclusive mode unchecks the group's other buttons when this one is
// checked.
QRadioButton* option(QWidget* parent, const char* name, const char* caption, QButtonGroup* group)
{
    auto* button = new QRadioButton(QString::fromUtf8(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    group->addButton(button);
    return button;
}

}  // namespace

void Properties_form::build_materials_pages()
{
    // The captions matter: validate_values finds the page to show for a refused value by comparing
    // TabCaption with "Masonry" or "Backfill".
    Materials_tab->setTabs(2);
    Materials_tab->setTabCaption(0, "Masonry");
    Materials_tab->setTabCaption(1, "Backfill");

    QWidget* masonry = Materials_tab->page(0);
    auto* m = new QFormLayout(masonry);
    // Each field gets the same valid:: range that validate_values later checks it against, plus a
    // starting value (here 20).
    Mas_unitwt = make_field(masonry, "Mas_unitwt", valid::masonry_unit_weight, 20);
    m->addRow(QStringLiteral("Unit weight (kN/m3)"), Mas_unitwt);
    Fric_rad = make_field(masonry, "Fric_rad", valid::radial_friction, 0.6);
    m->addRow(QStringLiteral("Coefficient of friction (radial)"), Fric_rad);
    Fric_tan = make_field(masonry, "Fric_tan", valid::tangential_friction, 0.6);
    m->addRow(QStringLiteral("Coefficient of friction (tangential)"), Fric_tan);
    auto* crushing = new QGroupBox(QStringLiteral("Crushing strength"), masonry);
    auto* c = new QFormLayout(crushing);
    auto* strength_group = new QButtonGroup(crushing);
    Infinite_crushing_strength = option(crushing, "Infinite_crushing_strength", "Infinite",
                                        strength_group);
    Finite_crushing_strength = option(crushing, "Finite_crushing_strength", "User specified:",
                                      strength_group);
    // Infinite is the starting choice. The toggled connection below is made afterwards and Finite
    // never changes state here, so the finite-only controls are disabled by hand on the lines that
    // follow.
    Infinite_crushing_strength->setChecked(true);
    c->addRow(Infinite_crushing_strength);
    c->addRow(Finite_crushing_strength);
    masonry_crush_label = new QLabel(QStringLiteral("Crushing strength (N/mm²)"), crushing);
    masonry_crush_label->setEnabled(false);
    crushing_strength = make_field(crushing, "crushing_strength", valid::crushing_strength, 10);
    crushing_strength->setToolTip(QStringLiteral("Must be greater than 0.1"));
    crushing_strength->setFieldEnabled(false);
    c->addRow(masonry_crush_label, crushing_strength);
    Advanced_masonry_button = new QPushButton(QStringLiteral("Advanced options"), crushing);
    Advanced_masonry_button->setObjectName(QStringLiteral("Advanced_masonry_button"));
    Advanced_masonry_button->setEnabled(false);
    c->addRow(Advanced_masonry_button);
    m->addRow(crushing);
    // toggled fires when Finite is checked and again when picking Infinite unchecks it, so the
    // label, field and Advanced button follow Finite. validate_values likewise checks
    // crushing_strength only while Finite is checked.
    connect(Finite_crushing_strength, &QRadioButton::toggled, this, [this](bool finite) {
        masonry_crush_label->setEnabled(finite);
        Advanced_masonry_button->setEnabled(finite);
        crushing_strength->setFieldEnabled(finite);
    });

    QWidget* backfill = Materials_tab->page(1);
    auto* b = new QFormLayout(backfill);
    fill_unitwt = make_field(backfill, "fill_unitwt", valid::fill_unit_weight, 18);
    b->addRow(QStringLiteral("Unit weight (kN/m3)"), fill_unitwt);
    fill_barrel_fric = make_field(backfill, "fill_barrel_fric", valid::fill_barrel_friction, 1);
    b->addRow(QStringLiteral("Limiting fill/barrel angle of friction (rads)"), fill_barrel_fric);
    auto* dispersion = new QGroupBox(QStringLiteral("Load dispersion"), backfill);
    auto* d = new QFormLayout(dispersion);
    auto* dispersion_group = new QButtonGroup(dispersion);
    uniform_dispersion_option = option(dispersion, "uniform_dispersion_option", "Uniform",
                                       dispersion_group);
    boussinesq_dispersion_option = option(dispersion, "boussinesq_dispersion_option",
                                          "Boussinesq", dispersion_group);
    uniform_dispersion_option->setChecked(true);
    d->addRow(uniform_dispersion_option);
    d->addRow(boussinesq_dispersion_option);
    Fill_dispangle = make_field(dispersion, "Fill_dispangle", valid::dispersal_angle, 0.7);
    d->addRow(QStringLiteral("Limiting angle (rads)"), Fill_dispangle);
    b->addRow(dispersion);

    auto* pressure = new QGroupBox(QStringLiteral("Horizontal pressure type"), backfill);
    pressure->setObjectName(QStringLiteral("Backfill_frame"));
    auto* p = new QFormLayout(pressure);
    auto* pressure_group = new QButtonGroup(pressure);
    no_pressure_option = option(pressure, "no_pressure_option", "None", pressure_group);
    Uniform_pressure_option = option(pressure, "Uniform_pressure_option", "Uniform:",
                                     pressure_group);
    Hydrostatic_pressure_option = option(pressure, "Hydrostatic_pressure_option", "Classical:",
                                         pressure_group);
    // None starts selected. The enabled state of the magnitude, Kp, check box and grid is set
    // later by no_pressure_option_Click, once each of those controls exists.
    no_pressure_option->setChecked(true);
    p->addRow(no_pressure_option);
    p->addRow(Uniform_pressure_option);
    p->addRow(Hydrostatic_pressure_option);
    soil_pressure_label = new QLabel(QStringLiteral("Magnitude (kN/m2)"), pressure);
    soil_pressure = make_field(pressure, "soil_pressure", valid::uniform_pressure, 0);
    p->addRow(soil_pressure_label, soil_pressure);
    soil_kp_label = new QLabel(QStringLiteral("Earth pressure coefficient"), pressure);
    Soil_kp = make_field(pressure, "Soil_kp", valid::earth_pressure_coefficient, 0);
    p->addRow(soil_kp_label, Soil_kp);
    manual_pressure_check = new QCheckBox(
        QStringLiteral("Automatic identification of 'passive' pressure zones ?"), pressure);
    manual_pressure_check->setObjectName(QStringLiteral("manual_pressure_check"));
    manual_pressure_check->setChecked(true);
    p->addRow(manual_pressure_check);
    Backfill_Grid = new FlexGrid(3, 2, 1, 1, pressure);
    Backfill_Grid->setObjectName(QStringLiteral("Backfill_Grid"));
    // Row 0 holds the column captions, so support rows start at row 1, which is where
    // manual_pressure_check_Click begins writing "Yes".
    Backfill_Grid->setTextMatrix(0, 0, "Position          ");
    Backfill_Grid->setTextMatrix(0, 1, "Present?");
    p->addRow(Backfill_Grid);
    b->addRow(pressure);
    // Gives the pressure controls their first state. It comes after all of them are built because
    // apply_pressure_option uses each one. It also comes before the Change connections below, so
    // nothing this setup changes is marked in pending_change_kind.
    no_pressure_option_Click();

    // mark(bit) builds a slot that folds bit into pending_change_kind through mark_change_kind, so
    // edits to different fields add up to one record of the kinds of change pending.
    auto mark = [this](std::int16_t bit) {
        return [this, bit] { pending_change_kind = mark_change_kind(pending_change_kind, bit); };
    };
    // Masonry unit weight counts as a weights change, fill unit weight as a vertical-pressure
    // change, and magnitude or Kp as a horizontal-pressure change.
    connect(Mas_unitwt, &QuilpField::Change, this, mark(kWeightsChanged));
    connect(fill_unitwt, &QuilpField::Change, this, mark(kVerticalPressureChanged));
    connect(Soil_kp, &QuilpField::Change, this, mark(kHorizontalPressureChanged));
    connect(soil_pressure, &QuilpField::Change, this, mark(kHorizontalPressureChanged));
    connect(Backfill_Grid, &FlexGrid::Click, this, [this] { Backfill_Grid_Click(); });
    // Leaving the supports grid marks the horizontal pressure as changed.
    watch_event(Backfill_Grid, QEvent::FocusOut, false, mark(kHorizontalPressureChanged));
    // clicked comes from the reader's click and not from setChecked, so writing "Yes" into the
    // grid and marking the change happen only for such a click.
    connect(manual_pressure_check, &QCheckBox::clicked, this, [this] { manual_pressure_check_Click(); });
    // A tick set by the reader leaves the supports' values alone; the grid follows it.
    connect(manual_pressure_check, &QCheckBox::toggled, this, [this](bool ticked) {
        // While the box is disabled its tick leaves the grid alone, so the grid's state stays as
        // apply_pressure_option left it.
        if (manual_pressure_check->isEnabled()) Backfill_Grid->setEnabled(!ticked);
    });
    // The Global page's "Change..." button, built with the geometry pages.
    connect(Modify_spandrel_button, &QPushButton::clicked, this,
            [this] { Modify_spandrel_button_Click(); });
    connect(Advanced_masonry_button, &QPushButton::clicked, this,
            [this] { Advanced_masonry_button_Click(); });

    // The three options are wired to clicked, which setChecked does not raise, so each _Click
    // method can check its own button without running itself again.
    connect(no_pressure_option, &QRadioButton::clicked, this, [this] { no_pressure_option_Click(); });
    connect(Uniform_pressure_option, &QRadioButton::clicked, this,
            [this] { Uniform_pressure_option_Click(); });
    connect(Hydrostatic_pressure_option, &QRadioButton::clicked, this,
            [this] { Hydrostatic_pressure_option_Click(); });
}

// The three horizontal-pressure options: which of magnitude, Kp, the passive-zone box and the
// support grid take input. Each is complete by itself and gives the same state when run twice,
// since the reader runs them directly.
void Properties_form::apply_pressure_option(int option)
{
    // The rules function decides, from the option and the current tick, which controls take input;
    // this method only applies that answer to the widgets.
    const PressureControls c =
        pressure_option_controls(static_cast<PressureOption>(option), manual_pressure_check->isChecked());
    // validate_values checks soil_pressure and Soil_kp whichever option is chosen, so a value
    // zeroed here is the one it then tests.
    if (c.zero_soil_pressure) soil_pressure->setValue(0);
    soil_pressure->setFieldEnabled(c.soil_pressure_enabled);
    soil_pressure_label->setEnabled(c.soil_pressure_enabled);
    if (c.zero_soil_kp) Soil_kp->setValue(0);
    Soil_kp->setFieldEnabled(c.soil_kp_enabled);
    soil_kp_label->setEnabled(c.soil_kp_enabled);
    manual_pressure_check->setEnabled(c.automatic_zones_enabled);
    // supports_grid_enabled may be empty; the grid then keeps whatever enabled state it had, such
    // as the one the tick handler set.
    if (c.supports_grid_enabled) Backfill_Grid->setEnabled(*c.supports_grid_enabled);
}

void Properties_form::no_pressure_option_Click()
{
    // Checking the button here lets the method be called directly, as build_materials_pages does,
    // and still leave the radio buttons matching the controls.
    no_pressure_option->setChecked(true);
    apply_pressure_option(static_cast<int>(PressureOption::none));
}

void Properties_form::Uniform_pressure_option_Click()
{
    Uniform_pressure_option->setChecked(true);
    apply_pressure_option(static_cast<int>(PressureOption::uniform));
}

void Properties_form::Hydrostatic_pressure_option_Click()
{
    Hydrostatic_pressure_option->setChecked(true);
    apply_pressure_option(static_cast<int>(PressureOption::classical));
}

void Properties_form::manual_pressure_check_Click()
{
    // A tick means automatic passive-zone identification. The grid is locked, and rows 1 through
    // span_count()+1 get "Yes", stopping early at the grid's last row; with 2 spans and a 5-row
    // grid, rows 1 to 3 are set.
    if (manual_pressure_check->isChecked()) {
        Backfill_Grid->setEnabled(false);
        for (int r = 1; r <= span_count() + 1 && r < Backfill_Grid->Rows(); ++r) {
            Backfill_Grid->setTextMatrix(r, 1, "Yes");
        }
    } else {
        Backfill_Grid->setEnabled(true);
    }
    // The horizontal pressure counts as changed on both branches, as it also does when the grid
    // loses focus.
    pending_change_kind = mark_change_kind(pending_change_kind, kHorizontalPressureChanged);
}

void Properties_form::Backfill_Grid_Click()
{
    const int row = Backfill_Grid->Row();
    const int col = Backfill_Grid->Col();
    Backfill_Grid->setTextMatrix(row, col, toggled_support_cell(Backfill_Grid->TextMatrix(row, col)));
}

void Properties_form::Advanced_masonry_button_Click()
{
    // The dialog lives on the stack, so it is destroyed when this method returns. It is given the
    // crushing table from tables(), and its flag is set before it runs.
    Adv_masonry_crushing_form dialog(tables().crushing, this);
    dialog.crushing_dialog_from_properties = 1;
    run_sub_dialog(dialog);
}

}  // namespace tavo
