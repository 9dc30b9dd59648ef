// The add-vehicle and rename-vehicle dialogs.
#include "editor/vehicle_name_dialogs.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "editor/properties_form.h"
#include "editor/rules/vehicle_rules.h"
#include "editor/vehicle_form.h"
#include "project/editor_tables.h"

namespace tavo {

// The library dialog is the parent and the dialog is modal; `mode` picks the title, label text and
// object name, and the rest of the layout is the same for both modes.
VehicleNameDialog::VehicleNameDialog(Vehicle_form& library, Mode mode)
    : QDialog(&library), library_(library), mode_(mode)
{
    const bool add = mode == Mode::add;
    setObjectName(add ? QStringLiteral("vehicle_dialog") : QStringLiteral("vehicle_dialog2"));
    setWindowTitle(add ? QStringLiteral("Add Vehicle to Library")
                       : QStringLiteral("Edit vehicle name"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
    auto* layout = new QGridLayout(this);
    Label1 = new QLabel(add ? QStringLiteral("Enter name of vehicle to be added")
                            : QStringLiteral("Enter new name of vehicle "),
                        this);
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Command1 = new QPushButton(QStringLiteral("OK"), this);
    // Neither button becomes the default, so Enter in Text1 reaches Command1_Click only through
    // returnPressed.
    Command1->setAutoDefault(false);
    Command2 = new QPushButton(QStringLiteral("Cancel"), this);
    Command2->setAutoDefault(false);
    layout->addWidget(Label1, 0, 0, 1, 2);
    layout->addWidget(Text1, 0, 2, 1, 2);
    layout->addWidget(Command1, 1, 2);
    layout->addWidget(Command2, 1, 3);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Text1, &QLineEdit::returnPressed, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { reject(); });
}

// Compares against every name in the library dialog's list. When renaming, the vehicle being
// renamed is skipped, so keeping its own name (for example "Lorry" to "Lorry") is not counted as
// taken.
bool VehicleNameDialog::name_taken(const std::string& name) const
{
    const QComboBox* names = library_.Vehicle_name_combo;
    for (int i = 0; i < names->count(); ++i) {
        if (mode_ == Mode::rename && i == names->currentIndex()) continue;
        if (same_vehicle_name(names->itemText(i).toStdString(), name)) return true;
    }
    return false;
}

void VehicleNameDialog::Command1_Click()
{
    const std::string name = Text1->text().toStdString();
    const VehicleNameCheck check = check_vehicle_name(name);
    // An ignored name (the header says an empty one) closes nothing and shows no message.
    if (check == VehicleNameCheck::ignored) return;
    // The checks run in order and the first failure gives the message. The duplicate check runs
    // only after the three content checks pass. An empty string means the name is accepted.
    const std::string refusal =
        check == VehicleNameCheck::refused_quote        ? std::string(kVehicleNameQuoteText)
        : check == VehicleNameCheck::refused_characters ? unwritable_name_text(name, false)
        : check == VehicleNameCheck::refused_file_word  ? std::string(kVehicleNameFileWordText)
        : name_taken(name)                              ? std::string(kVehicleNameTakenText)
                                                        : std::string();
    if (!refusal.empty()) {
        // Without a message host the refusal is silent, but the dialog still stays open.
        if (MessageHost* m = library_.owner().context().messages) {
            m->show_message(refusal, MessageIcon::exclamation, MessageButtons::ok, "TAVO");
        }
        return;
    }
    // Blanks and tabs at the ends are no part of the name, as the file's readers trim them.
    const QString stored = QString::fromStdString(trim_blanks(name));
    QComboBox* names = library_.Vehicle_name_combo;
    if (mode_ == Mode::rename) {
        // Only the list item's text changes here.
        names->setItemText(names->currentIndex(), stored);
        accept();
        return;
    }
    // The new vehicle: one axle at position 0, its width and intensity still to be typed.
    library_.add_vehicle(stored);
    // Index 0 is the "1" entry; No_of_Axles_Click then applies that single-axle count to the grid.
    library_.No_of_Axles->setCurrentIndex(0);
    library_.No_of_Axles_Click();
    FlexGrid* grid = library_.Vehicle_Axle_Grid;
    grid->setTextMatrix(1, 1, editor_number_text(0));
    grid->setTextMatrix(1, 2, "");
    grid->setTextMatrix(1, 3, "");
    // Row 1, column 2 is the first axle's width, so typing starts there.
    grid->setCurrent(1, 2);
    accept();
}

}  // namespace tavo
