// The vehicle library dialog: the project's vehicles, each with its axles (position and width in
// mm, intensity in kN), edited axle by axle through a numeric field laid over the axle grid;
// vehicles are added, deleted, renamed, imported from and exported to a vehicle file. Deletes
// and renames reach every load case of the Properties dialog that owns it.
#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "controls/numeric_field/quilp_field.h"
#include "editor/flex_grid.h"

class QComboBox;
class QPushButton;

namespace tavo {

class FieldValidator;
class GridEditor;
class Properties_form;
struct VehicleLibrary;

class Vehicle_form : public QDialog {
    Q_OBJECT

public:
    explicit Vehicle_form(Properties_form& owner);

    QComboBox* Vehicle_name_combo = nullptr;   // vehicle k is item k - 1
    QPushButton* Vehicle_change_name = nullptr;  // "Change name..."
    QComboBox* No_of_Axles = nullptr;          // "1".."20"
    FlexGrid* Vehicle_Axle_Grid = nullptr;     // row i = axle i: position, width (mm), intensity (kN)
    quilp::QuilpField* msfltext_axle = nullptr;  // -1000000..1000000, hidden until placed
    QPushButton* Create_New_Vehicle = nullptr;  // "Add Vehicle..."
    QPushButton* Delete_Vehicle = nullptr;      // "Delete Vehicle"
    QPushButton* Vehicle_from_File = nullptr;   // "Import Vehicle..."
    QPushButton* Vehicle_to_file = nullptr;     // "Export Vehicle..."
    QPushButton* Exit_button = nullptr;         // "OK"

    // The file chosen for an import (save false) or an export (save true); nothing on cancel.
    // A QFileDialog when empty.
    std::function<std::optional<std::string>(bool save)> choose_file;

    Properties_form& owner() { return owner_; }

    // Appends a vehicle without axles to the name list and the library and selects it.
    void add_vehicle(const QString& name);

    // The name list refilled from the library (the project was read again).
    void refill_names();

    // Library operations; vehicles count from 1, 0 does nothing.
    void show_vehicle_in_axle_grid(int vehicle);
    // Stores the grid as `vehicle`; `offending_row` (out) becomes the last axle whose intensity
    // is not above 0 and is left as it was when there is none.
    void store_vehicle_from_axle_grid(int vehicle, std::int16_t& offending_row);
    void zero_intensity_error(int row);
    // Places the editor over the grid's current cell and shows it.
    void positiontextbox();

    // Handlers.
    void Vehicle_name_combo_Click();
    void Vehicle_name_combo_GotFocus();
    void No_of_Axles_Click();
    void Vehicle_Axle_Grid_EnterCell();
    void Vehicle_Axle_Grid_Click();
    // The editor's edit written into its cell; false (message shown, editor kept) when refused.
    bool msfltext_axle_Validate();
    void Create_New_Vehicle_Click();
    void Delete_Vehicle_Click();
    void Vehicle_change_name_Click();
    void Vehicle_from_File_Click();
    void Vehicle_to_file_Click();
    void Exit_button_Click();

    // Only OK leaves the dialog: the close box does nothing and Esc presses OK.
    void reject() override;

    void Vehicle_Axle_Grid_Scroll();
    static constexpr int kPlacementOffsetTwips = 500;  // left and up of the screen's centre

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool placed_ = false;
    VehicleLibrary& library();
    int shown_vehicle() const;
    // An edit still in the editor goes into its cell first; false when it was refused.
    bool finish_axle_edit();
    void message(const std::string& text);

    Properties_form& owner_;
    FieldValidator* validator_ = nullptr;
    GridEditor* axle_editor_ = nullptr;
    bool zero_intensity_reported_ = false;  // the focus-in just reported a 0 kN axle
};

// Vehicle names are kept as the project file holds them, in its 8-bit code page (Windows-1252);
// controls and grid cells show them as text. A character the code page cannot hold becomes "?".
// An imported vehicle whose name the project file's readers would take for a section word.
inline constexpr const char* kImportedNameFileWordText =
    "Vehicle name is a word of the project file - please modify name in file";

QString vehicle_name_text(const std::string& name);
std::string vehicle_name_of(const QString& text);

// "Only 20 vehicles allowed in this version of TAVO".
std::string vehicle_limit_message();

}  // namespace tavo
