// The two small name dialogs of the vehicle library: "Add Vehicle to Library" appends a vehicle
// of one axle under a new name, "Edit vehicle name" renames the vehicle shown. Both work on the
// library dialog's name list, axle count and axle grid.
#pragma once

#include <QDialog>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tavo {

class Vehicle_form;

class VehicleNameDialog : public QDialog {
    Q_OBJECT

public:
    enum class Mode { add, rename };
    VehicleNameDialog(Vehicle_form& library, Mode mode);

    QLabel* Label1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QPushButton* Command1 = nullptr;  // "OK"
    QPushButton* Command2 = nullptr;  // "Cancel"

    // OK (also Enter in the text box): an empty name does nothing; a name with a double quote,
    // one the project file cannot hold as typed (the message names the characters), a word of
    // the file, or one that another vehicle has (blanks at either end aside) is refused with a
    // message; the dialog stays open in every such case.
    void Command1_Click();

private:
    bool name_taken(const std::string& name) const;

    Vehicle_form& library_;
    Mode mode_;
};

inline constexpr const char* kVehicleNameTakenText =
    "Vehicle name already exists - please choose a new name";
inline constexpr const char* kVehicleNameFileWordText =
    "Vehicle name is a word of the project file - please choose a new name";
inline constexpr const char* kVehicleNameQuoteText =
    "Vehicle names cannot contain a double quote - please choose a new name";

}  // namespace tavo
