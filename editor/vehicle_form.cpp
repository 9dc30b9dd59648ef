// Vehicle library dialog, its library operations and the vehicle file's import and export.
#include "editor/vehicle_form.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QPushButton>
#include <QShortcut>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <filesystem>

#include "editor/cell_editor.h"
#include "editor/editor_widgets.h"
#include "editor/grid_editor.h"
#include "editor/properties_form.h"
#include "editor/rules/load_case_table.h"
#include "editor/rules/vehicle_rules.h"
#include "editor/validating_field.h"
#include "editor/vehicle_name_dialogs.h"
#include "platform/errors.h"
#include "platform/file_replace.h"
#include "project/number_parsing.h"
#include "project/vehicle_file.h"

namespace tavo {
namespace {

// Row height in twips given to each axle row when No_of_Axles_Click resizes the grid.
constexpr int kAxleRowTwips = 315;

}  // namespace

// Library names are held as encoded bytes and decoded for display. vehicle_name_of turns the
// combo's text back into that form before it is stored or compared with the library.
QString vehicle_name_text(const std::string& name)
{
    return QString::fromStdString(decode_windows_1252(name));
}

std::string vehicle_name_of(const QString& text) { return encode_vehicle_file_text(text.toStdString()); }

// Shown by Add and Import when the combo already holds kEditorMaxVehicles names.
std::string vehicle_limit_message()
{
    return "Only " + std::to_string(kEditorMaxVehicles) +
           " vehicles allowed in this version of TAVO";
}

// The widgets are built first, then the axle GridEditor, the buttons' connections and the F1
// guide. refill_names runs last, so the combo is filled with the library's names before the dialog
// is shown.
Vehicle_form::Vehicle_form(Properties_form& owner) : QDialog(&owner), owner_(owner)
{
    setObjectName(QStringLiteral("Vehicle_form"));
    setWindowTitle(QStringLiteral("Vehicle Library"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint);
    setModal(true);

    auto* layout = new QGridLayout(this);
    auto* label1 = new QLabel(QStringLiteral("Library entry for:"), this);
    layout->addWidget(label1, 0, 0, 1, 3);
    Vehicle_name_combo = make_list(this, "Vehicle_name_combo", {}, -1);
    Vehicle_name_combo->setMinimumWidth(twips_to_pixels(2055));
    layout->addWidget(Vehicle_name_combo, 1, 0, 1, 2);
    Vehicle_change_name = new QPushButton(QStringLiteral("Change name..."), this);
    Vehicle_change_name->setObjectName(QStringLiteral("Vehicle_change_name"));
    Vehicle_change_name->setAutoDefault(false);  // Enter belongs to the axle editor
    layout->addWidget(Vehicle_change_name, 1, 2);

    auto* frame = new QGroupBox(this);
    auto* frame_layout = new QGridLayout(frame);
    frame_layout->addWidget(new QLabel(QStringLiteral("No. of axles:"), frame), 0, 0);
    // Entry i stands for i+1 axles, which is why every reader takes currentIndex() + 1.
    No_of_Axles = make_list(frame, "No_of_Axles", number_entries(1, kModelMaxAxlesPerVehicle), -1);
    frame_layout->addWidget(No_of_Axles, 1, 0, Qt::AlignTop);
    frame_layout->setRowStretch(2, 1);
    Vehicle_Axle_Grid = new FlexGrid(2, 4, 1, 1, frame);
    Vehicle_Axle_Grid->setObjectName(QStringLiteral("Vehicle_Axle_Grid"));
    const char* heads[] = {"Axle", "Position (mm)", "Width (mm)", "Intensity (kN)"};
    // Row 0 holds the headings. Column 0 numbers the axles, and columns 1 to 3 are the values the
    // store reads back.
    for (int c = 0; c < 4; ++c) Vehicle_Axle_Grid->setTextMatrix(0, c, heads[c]);
    Vehicle_Axle_Grid->resizeColumnsToContents();
    Vehicle_Axle_Grid->setMinimumSize(twips_to_pixels(4215), twips_to_pixels(2415));
    frame_layout->addWidget(Vehicle_Axle_Grid, 0, 1, 3, 1);
    // The single cell editor lives on the grid's viewport and stays hidden until the GridEditor
    // places it over a cell.
    msfltext_axle = make_field(Vehicle_Axle_Grid->viewport(), "msfltext_axle", valid::axle_position, 0);
    msfltext_axle->setAppearance(0);
    msfltext_axle->setBlank(true);
    msfltext_axle->hide();
    layout->addWidget(frame, 2, 0, 1, 4);

    auto make_button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    Create_New_Vehicle = make_button("Create_New_Vehicle", "Add Vehicle...");
    Delete_Vehicle = make_button("Delete_Vehicle", "Delete Vehicle");
    Vehicle_from_File = make_button("Vehicle_from_File", "Import Vehicle...");
    Vehicle_to_file = make_button("Vehicle_to_file", "Export Vehicle...");
    Exit_button = make_button("Exit_button", "OK");
    layout->addWidget(Create_New_Vehicle, 3, 0);
    layout->addWidget(Delete_Vehicle, 3, 1);
    layout->addWidget(Vehicle_from_File, 3, 2);
    layout->addWidget(Vehicle_to_file, 3, 3);
    layout->addWidget(Exit_button, 4, 3);

    connect(Vehicle_name_combo, &QComboBox::currentIndexChanged, this,
            [this] { Vehicle_name_combo_Click(); });
    // The filter sees the combo's focus-in, presses, keys and wheel turns before the combo acts on
    // them, so a vehicle with a bad axle can hold the list closed.
    Vehicle_name_combo->installEventFilter(this);
    connect(No_of_Axles, &QComboBox::currentIndexChanged, this, [this] { No_of_Axles_Click(); });
    validator_ = new FieldValidator(this);
    // Refusals from the validator and from the grid editor both go through message(), so they
    // appear in the owner's message host like the dialog's other messages.
    validator_->set_teller([this](const QString& text) { message(text.toStdString()); });
    // The axles are edited as every table's cells: each column with the limits of its value,
    // a width below 0 or an intensity of 0 or less refused with the cell's own value shown
    // again, and a scroll taking the editor's value in and the grid back to the position column.
    GridSetup axles;
    // Column 1 is the position, 2 the width, and any other column (3) takes the intensity limits.
    axles.limits = [](int col) {
        return col == 1 ? &valid::axle_position : col == 2 ? &valid::axle_width : &valid::axle_intensity;
    };
    // An empty string accepts the cell. Any other string is the refusal text that the grid editor
    // shows.
    axles.check = [](int, int col, double value, bool was_empty) {
        return axle_edit_refused(col, value, was_empty) ? std::string("Invalid value - please re-enter")
                                                        : std::string();
    };
    axles.check_shows_old_value = true;
    axles.tell = [this](const std::string& text) { message(text); };
    // The same steps as Vehicle_Axle_Grid_Scroll, run by the grid editor once its value is in. The
    // signals are blocked so the move to column 1 does not reload the editor.
    axles.scrolled = [this] {
        const QSignalBlocker quiet(Vehicle_Axle_Grid);
        Vehicle_Axle_Grid->setCol(1);
        Vehicle_Axle_Grid->setFocus();
    };
    axle_editor_ = new GridEditor(Vehicle_Axle_Grid, msfltext_axle, validator_, std::move(axles),
                                  Vehicle_Axle_Grid);
    connect(Vehicle_change_name, &QPushButton::clicked, this, [this] { Vehicle_change_name_Click(); });
    connect(Create_New_Vehicle, &QPushButton::clicked, this, [this] { Create_New_Vehicle_Click(); });
    connect(Delete_Vehicle, &QPushButton::clicked, this, [this] { Delete_Vehicle_Click(); });
    connect(Vehicle_from_File, &QPushButton::clicked, this, [this] { Vehicle_from_File_Click(); });
    connect(Vehicle_to_file, &QPushButton::clicked, this, [this] { Vehicle_to_file_Click(); });
    connect(Exit_button, &QPushButton::clicked, this, [this] { Exit_button_Click(); });
    // OK is the only way out, so Enter (outside the axle editor) and Esc both press it.
    Exit_button->setDefault(true);
    connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this, [this] {
        if (owner_.context().open_guide) owner_.context().open_guide(guide::vehicle_library);
    });
    refill_names();
}

void Vehicle_form::reject()
{
    Exit_button_Click();
}

VehicleLibrary& Vehicle_form::library() { return owner_.tables().vehicle_library; }

// The combo counts from 0 and the library from 1. No selection (-1) gives 0, which both the show
// and the store ignore.
int Vehicle_form::shown_vehicle() const { return Vehicle_name_combo->currentIndex() + 1; }

void Vehicle_form::message(const std::string& text)
{
    // Without a message host, the text is simply not shown.
    if (MessageHost* m = owner_.context().messages) {
        m->show_message(text, MessageIcon::exclamation, MessageButtons::ok, "TAVO");
    }
}

// The close box or a system close never ends the dialog; only Exit_button_Click does.
void Vehicle_form::closeEvent(QCloseEvent* event) { event->ignore(); }

bool Vehicle_form::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != Vehicle_name_combo) return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        Vehicle_name_combo_GotFocus();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::Wheel: {
        // Neither the list opens nor another vehicle is picked while the shown one has an axle
        // without intensity: the store reports it once (the focus-in may just have done so).
        std::int16_t row = 0;
        // Every press, key or wheel turn on the combo writes the grid into the shown vehicle
        // first. row stays 0 when every intensity is above zero.
        store_vehicle_from_axle_grid(shown_vehicle(), row);
        if (row == 0) break;
        // The focus-in handler may already have reported the same row for this click. In that case
        // the flag is only cleared here, so the message does not appear twice.
        if (!zero_intensity_reported_) zero_intensity_error(row);
        zero_intensity_reported_ = false;
        // Returning true swallows the event: the list does not open and the selection does not
        // change.
        return true;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void Vehicle_form::refill_names()
{
    // The old index is kept if it is still in range after refilling, otherwise the selection is
    // cleared. The signals are blocked so no vehicle is loaded into the grid here.
    const int keep = Vehicle_name_combo->currentIndex();
    const QSignalBlocker block(Vehicle_name_combo);
    Vehicle_name_combo->clear();
    for (const LibraryVehicle& v : library().vehicles) Vehicle_name_combo->addItem(vehicle_name_text(v.name));
    Vehicle_name_combo->setCurrentIndex(keep < Vehicle_name_combo->count() ? keep : -1);
}

void Vehicle_form::add_vehicle(const QString& name)
{
    // The new vehicle starts with no axles. setCurrentIndex then runs Vehicle_name_combo_Click,
    // which shows it: No_of_Axles goes to index -1, giving 0 axles and a grid of the heading row
    // only.
    library().vehicles.push_back(LibraryVehicle{vehicle_name_of(name), {}});
    Vehicle_name_combo->addItem(name);
    Vehicle_name_combo->setCurrentIndex(Vehicle_name_combo->count() - 1);
}

void Vehicle_form::show_vehicle_in_axle_grid(int vehicle)
{
    if (vehicle < 1 || vehicle > library().library_vehicle_count()) return;
    const LibraryVehicle& v = library().vehicles[static_cast<std::size_t>(vehicle - 1)];
    // Axles beyond kModelMaxAxlesPerVehicle are not shown, and the next store writes back only the
    // shown ones. For example, 3 axles give index 2 and a grid of 4 rows.
    const int axles = std::min<int>(static_cast<int>(v.axles.size()), kModelMaxAxlesPerVehicle);
    No_of_Axles->setCurrentIndex(axles - 1);
    No_of_Axles_Click();
    for (int a = 1; a <= axles; ++a) {
        const LibraryAxle& axle = v.axles[static_cast<std::size_t>(a - 1)];
        Vehicle_Axle_Grid->setTextMatrix(a, 1, editor_number_text(axle.position));
        Vehicle_Axle_Grid->setTextMatrix(a, 2, editor_number_text(axle.width));
        Vehicle_Axle_Grid->setTextMatrix(a, 3, editor_number_text(axle.intensity));
    }
}

// The caller sets offending_row to 0 first. The row is left alone when every intensity is above
// zero; otherwise it ends at the last axle whose intensity is not above zero (a value that fails
// to parse as a number counts too).
void Vehicle_form::store_vehicle_from_axle_grid(int vehicle, std::int16_t& offending_row)
{
    VehicleLibrary& lib = library();
    if (vehicle < 1 || vehicle > lib.library_vehicle_count()) return;
    LibraryVehicle& v = lib.vehicles[static_cast<std::size_t>(vehicle - 1)];
    const int axles = No_of_Axles->currentIndex() + 1;
    // library_max_axles only grows. It is kept at least one above the largest axle count stored,
    // so 4 axles make it at least 5.
    lib.library_max_axles = static_cast<std::int16_t>(std::max<int>(lib.library_max_axles, axles + 1));
    // The name comes from the combo's current text, so a rename already shown in the combo reaches
    // the library with the next store.
    v.name = vehicle_name_of(Vehicle_name_combo->currentText());
    // The axle list is rebuilt at the chosen count, so axles beyond a lowered count are dropped
    // from the library.
    v.axles.assign(static_cast<std::size_t>(axles), LibraryAxle{});
    for (int a = 1; a <= axles; ++a) {
        LibraryAxle& axle = v.axles[static_cast<std::size_t>(a - 1)];
        axle.position = parse_number_text(Vehicle_Axle_Grid->TextMatrix(a, 1));
        axle.width = parse_number_text(Vehicle_Axle_Grid->TextMatrix(a, 2));
        axle.intensity = parse_number_text(Vehicle_Axle_Grid->TextMatrix(a, 3));
        if (!(axle.intensity > 0.0)) offending_row = static_cast<std::int16_t>(a);
    }
}

// Makes the intensity cell of the bad row current, places the editor on it and gives it the focus,
// so the user lands on the value to correct.
void Vehicle_form::zero_intensity_error(int row)
{
    message("Load intensity must be nonzero");
    Vehicle_Axle_Grid->setCurrent(row, 3);
    positiontextbox();
    msfltext_axle->txtValue()->setFocus();
}

void Vehicle_form::positiontextbox() { axle_editor_->load(); }

void Vehicle_form::Vehicle_name_combo_Click() { show_vehicle_in_axle_grid(shown_vehicle()); }

// Stores the shown vehicle as the focus arrives. A bad row is reported here, and the flag silences
// the report of the press that follows.
void Vehicle_form::Vehicle_name_combo_GotFocus()
{
    std::int16_t row = 0;
    store_vehicle_from_axle_grid(shown_vehicle(), row);
    if (row > 0) {
        zero_intensity_error(row);
        // The press that brought the focus follows at once; it reports nothing more.
        zero_intensity_reported_ = true;
        // Cleared once the pending events are handled, so a later press reports again.
        QTimer::singleShot(0, this, [this] { zero_intensity_reported_ = false; });
    }
}

void Vehicle_form::No_of_Axles_Click()
{
    const int axles = No_of_Axles->currentIndex() + 1;
    // Rows beyond the new count go. Only the axle numbers and row heights are set here; the value
    // cells are filled by the callers.
    Vehicle_Axle_Grid->setRows(axles + 1);
    for (int a = 1; a <= axles; ++a) {
        Vehicle_Axle_Grid->setTextMatrix(a, 0, std::to_string(a));
        Vehicle_Axle_Grid->setRowHeight(a, twips_to_pixels(kAxleRowTwips));
    }
}

void Vehicle_form::Vehicle_Axle_Grid_EnterCell() { axle_editor_->load(); }

// A scrolled grid leaves the editor behind: its edit goes in (unless refused, when the editor
// stays), then the position column becomes current and the grid takes the focus.
void Vehicle_form::Vehicle_Axle_Grid_Scroll()
{
    // A refused edit keeps the editor open where it is. Only an accepted one closes it and moves
    // the grid to the position column.
    if (!axle_editor_->commit()) return;
    axle_editor_->close();
    const QSignalBlocker quiet(Vehicle_Axle_Grid);
    Vehicle_Axle_Grid->setCol(1);
    Vehicle_Axle_Grid->setFocus();
}

void Vehicle_form::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Placed on the first show only, so a later show keeps wherever the user moved the dialog.
    if (placed_) return;
    placed_ = true;
    // Loaded once: centred on the screen, then 500 twips left and up.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const int offset = twips_to_pixels(kPlacementOffsetTwips);
        move(screen->availableGeometry().center() - rect().center() - QPoint(offset, offset));
    }
}

void Vehicle_form::Vehicle_Axle_Grid_Click() { axle_editor_->open(); }

bool Vehicle_form::msfltext_axle_Validate()
{
    const int row = Vehicle_Axle_Grid->Row();
    // With the heading row or no row current, there is no cell to check, so the edit is accepted.
    if (row < 1 || row >= Vehicle_Axle_Grid->Rows()) return true;
    return axle_editor_->commit();
}

bool Vehicle_form::finish_axle_edit()
{
    // A hidden editor holds no pending value. Otherwise the edit must commit before the editor
    // closes, and false leaves it open for correction.
    if (msfltext_axle->isHidden()) return true;
    if (!axle_editor_->commit()) return false;
    axle_editor_->close();
    return true;
}

void Vehicle_form::Create_New_Vehicle_Click()
{
    if (!finish_axle_edit()) return;
    if (Vehicle_name_combo->count() >= kEditorMaxVehicles) {
        message(vehicle_limit_message());
        return;
    }
    std::int16_t row = 0;
    // The shown vehicle is stored before the name dialog adds another one. An axle without
    // intensity stops the add at that axle's cell.
    store_vehicle_from_axle_grid(shown_vehicle(), row);
    if (row > 0) {
        zero_intensity_error(row);
        return;
    }
    VehicleNameDialog dialog(*this, VehicleNameDialog::Mode::add);
    owner_.run_sub_dialog(dialog);
    // After the name dialog, the editor is placed again on the current cell of the vehicle now
    // shown.
    positiontextbox();
    msfltext_axle->txtValue()->setFocus();
}

void Vehicle_form::Delete_Vehicle_Click()
{
    if (!finish_axle_edit()) return;
    if (Vehicle_name_combo->count() < 2) {
        message("Must have at least one loading vehicle!");
        return;
    }
    // With no selection, the first vehicle is the one deleted.
    const int k = std::max(Vehicle_name_combo->currentIndex(), 0);
    const std::string name = vehicle_name_of(Vehicle_name_combo->itemText(k));
    // The first vehicle left after the deletion is shown.
    Vehicle_name_combo->setCurrentIndex(k > 0 ? 0 : 1);
    {
        const QSignalBlocker block(Vehicle_name_combo);
        // Blocked so the removal does not load the grid a second time.
        Vehicle_name_combo->removeItem(k);
    }
    VehicleLibrary& lib = library();
    lib.vehicles.erase(lib.vehicles.begin() + k);
    // The owner gets the deleted vehicle's name in library form.
    owner_.vehicle_deleted(name);
}

void Vehicle_form::Vehicle_change_name_Click()
{
    if (Vehicle_name_combo->currentIndex() < 0) return;
    if (!finish_axle_edit()) return;
    const std::string old_name = vehicle_name_of(Vehicle_name_combo->currentText());
    VehicleNameDialog dialog(*this, VehicleNameDialog::Mode::rename);
    owner_.run_sub_dialog(dialog);
    // The name dialog works on the combo's text. The owner is told of a rename only when that text
    // really changed.
    const std::string new_name = vehicle_name_of(Vehicle_name_combo->currentText());
    if (new_name != old_name) owner_.vehicle_renamed(old_name, new_name);
}

void Vehicle_form::Vehicle_to_file_Click()
{
    if (Vehicle_name_combo->currentIndex() < 0) return;
    if (!finish_axle_edit()) return;
    // A set choose_file hook replaces the file dialog: true asks for a file to save, false for a
    // file to open.
    const std::optional<std::string> chosen = choose_file
        ? choose_file(true)
        : [this]() -> std::optional<std::string> {
              QFileDialog d(this, QString(), QString(), QStringLiteral("Vehicle files (*.csv)"));
              d.setAcceptMode(QFileDialog::AcceptSave);
              // The overwrite question is asked below through the message host instead. Without a
              // host, an existing file is overwritten without asking.
              d.setOption(QFileDialog::DontConfirmOverwrite);
              d.selectFile(QStringLiteral("*.csv"));
              if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return std::nullopt;
              return d.selectedFiles().front().toStdString();
          }();
    if (!chosen || chosen->empty()) return;
    const std::filesystem::path path(*chosen);
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        MessageHost* m = owner_.context().messages;
        if (m != nullptr && m->show_message("Overwrite existing file?", MessageIcon::none,
                                            MessageButtons::ok_cancel, "TAVO") != MessageAnswer::ok) {
            return;
        }
    }
    VehicleFileContent content;
    // The export writes the grid's cell texts and the combo's text as they stand. The whole text
    // is encoded once when it is written.
    content.name = Vehicle_name_combo->currentText().toStdString();
    for (int a = 1; a <= No_of_Axles->currentIndex() + 1; ++a) {
        content.axles.push_back({Vehicle_Axle_Grid->TextMatrix(a, 1), Vehicle_Axle_Grid->TextMatrix(a, 2),
                                 Vehicle_Axle_Grid->TextMatrix(a, 3)});
    }
    try {
        // A scratch file renamed over the old one: a failed write leaves the old file whole.
        replace_file_contents(path, encode_vehicle_file_text(vehicle_file_text(content)));
    } catch (const std::exception&) {
        // The \r breaks the message into two lines.
        message("Error saving vehicle file - check file not in use!\rThe file on disk was not changed.");
    }
}

void Vehicle_form::Vehicle_from_File_Click()
{
    if (!finish_axle_edit()) return;
    if (Vehicle_name_combo->count() >= kEditorMaxVehicles) {
        message(vehicle_limit_message());
        return;
    }
    // The vehicle being edited is kept before another one is shown.
    std::int16_t row = 0;
    store_vehicle_from_axle_grid(shown_vehicle(), row);
    if (row > 0) {
        zero_intensity_error(row);
        return;
    }
    const std::optional<std::string> chosen = choose_file
        ? choose_file(false)
        : [this]() -> std::optional<std::string> {
              const QString file = QFileDialog::getOpenFileName(
                  this, QString(), QString(), QStringLiteral("Vehicle files (*.csv)"));
              if (file.isEmpty()) return std::nullopt;
              return file.toStdString();
          }();
    if (!chosen || chosen->empty()) return;
    VehicleFileRead read;
    try {
        // Any failure to read or decode the file makes it invalid, so it ends in the
        // invalid-format message.
        read = read_vehicle_file_text(decode_vehicle_file_bytes(read_whole_file(*chosen)));
    } catch (const std::exception&) {
        read.valid = false;
    }
    // Only a wholly valid file adds a vehicle.
    const VehicleNameCheck name_check =
        read.valid ? check_vehicle_name(read.content.name) : VehicleNameCheck::ignored;
    if (name_check == VehicleNameCheck::refused_file_word) {
        message(kImportedNameFileWordText);
        return;
    }
    if (name_check == VehicleNameCheck::refused_characters) {
        message(unwritable_name_text(read.content.name, true));
        return;
    }
    if (name_check != VehicleNameCheck::ok) {
        message("Vehicle file has invalid format!");
        return;
    }
    for (int i = 0; i < Vehicle_name_combo->count(); ++i) {
        // The new name is compared with every name in the combo by same_vehicle_name, and a match
        // refuses the import.
        if (same_vehicle_name(Vehicle_name_combo->itemText(i).toStdString(), read.content.name)) {
            message("Vehicle name already exists - please modify name in file");
            return;
        }
    }
    add_vehicle(QString::fromStdString(read.content.name));
    // Axles beyond kVehicleFileMaxAxles in the file are not taken. The grid is filled from the
    // file's cell texts after add_vehicle has shown the new, empty vehicle.
    const int axles = std::min<int>(static_cast<int>(read.content.axles.size()), kVehicleFileMaxAxles);
    No_of_Axles->setCurrentIndex(axles - 1);
    No_of_Axles_Click();
    for (int a = 1; a <= axles; ++a) {
        for (int c = 1; c <= 3; ++c) {
            Vehicle_Axle_Grid->setTextMatrix(a, c, read.content.axles[static_cast<std::size_t>(a - 1)][static_cast<std::size_t>(c - 1)]);
        }
    }
    row = 0;
    // Stored at once so the library holds the imported axles. A zero intensity is reported, but
    // the vehicle stays added.
    store_vehicle_from_axle_grid(shown_vehicle(), row);
    if (row > 0) zero_intensity_error(row);
}

void Vehicle_form::Exit_button_Click()
{
    if (!finish_axle_edit()) return;
    std::int16_t row = 0;
    // Leaving needs the shown vehicle stored with every intensity above zero. Otherwise the dialog
    // stays open on the bad cell.
    store_vehicle_from_axle_grid(shown_vehicle(), row);
    if (row > 0) {
        zero_intensity_error(row);
        return;
    }
    // The owner's vehicle combo is refilled from the library after the final store, so it shows
    // the names as edited here.
    owner_.refill_vehicle_combo();
    hide();
    done(QDialog::Accepted);
}

}  // namespace tavo
