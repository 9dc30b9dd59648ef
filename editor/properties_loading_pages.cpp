// Loading-case tab set: one tab per load case sharing the frame load_case_details, the store and
// fill of that frame from the load-case table, the vehicle list over the grid's vehicle column
// and the buttons that open the vehicle library and add or delete load cases.
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "editor/cell_editor.h"
#include "editor/editor_widgets.h"
#include "editor/loadcase_form.h"
#include "editor/properties_form.h"
#include "editor/rules/load_case_table.h"
#include "editor/vehicle_form.h"
#include "project/number_parsing.h"

namespace tavo {
namespace {

constexpr int kVehicleRowTwips = 315;  // the height of the vehicle list
constexpr int kCompactTabHeight = 200;  // twips, with more than 24 load cases
constexpr int kNormalTabHeight = 295;
constexpr int kMaxNormalTabs = 24;
constexpr int kNameColumn = 1;
constexpr int kPositionColumn = 2;

void show_missing_data(Properties_form& f)
{
    if (MessageHost* m = f.context().messages) {
        m->show_message("Data missing from vehicle list", MessageIcon::exclamation,
                        MessageButtons::ok, "TAVO");
    }
}

}  // namespace

void Properties_form::build_loading_pages()
{
    loading_cases_tab->setTabs(1);
    loading_cases_tab->setTabCaption(0, "LC 1");
    load_case_details = new QWidget(this);
    load_case_details->setObjectName(QStringLiteral("load_case_details"));
    auto* v = new QVBoxLayout(load_case_details);
    auto* count_row = new QHBoxLayout();
    count_row->addWidget(new QLabel(QStringLiteral("No. of vehicles in this load case:"),
                                    load_case_details));
    no_of_vehicles = make_list(load_case_details, "no_of_vehicles",
                               number_entries(1, kEditorMaxVehiclesPerLoadCase));
    count_row->addWidget(no_of_vehicles);
    v->addLayout(count_row);
    Load_Vehicle_grid = new FlexGrid(2, 3, 1, 1, load_case_details);
    Load_Vehicle_grid->setObjectName(QStringLiteral("Load_Vehicle_grid"));
    Load_Vehicle_grid->setTextMatrix(0, 0, std::string(10, ' '));
    Load_Vehicle_grid->setTextMatrix(0, 1, "Vehicle" + std::string(51, ' '));
    Load_Vehicle_grid->setTextMatrix(0, 2, "Position(mm)  ");
    Load_Vehicle_grid->resizeColumnsToContents();
    v->addWidget(Load_Vehicle_grid, 1);
    Vehicle_combo = make_list(Load_Vehicle_grid->viewport(), "Vehicle_combo", {}, -1);
    Vehicle_combo->hide();
    msfltext_veh = make_field(Load_Vehicle_grid->viewport(), "msfltext_veh", valid::vehicle_position, 0);
    msfltext_veh->setAppearance(0);
    msfltext_veh->setBlank(true);
    msfltext_veh->hide();
    auto* page_layout = new QVBoxLayout(loading_cases_tab->page(0));
    page_layout->addWidget(load_case_details);

    View_vehicle_lib = new QPushButton(QStringLiteral("Vehicle Library"), this);
    View_vehicle_lib->setObjectName(QStringLiteral("View_vehicle_lib"));
    Add_loadcase = new QPushButton(QStringLiteral("Add Load Case(s)"), this);
    Add_loadcase->setObjectName(QStringLiteral("Add_loadcase"));
    Delete_loadcase = new QPushButton(QStringLiteral("Delete Load Case"), this);
    Delete_loadcase->setObjectName(QStringLiteral("Delete_loadcase"));
    // Enter belongs to the position editor, never to these buttons.
    for (QPushButton* b : {View_vehicle_lib, Add_loadcase, Delete_loadcase}) b->setAutoDefault(false);

    connect(no_of_vehicles, &QComboBox::currentIndexChanged, this,
            [this] { no_of_vehicles_Click(); });
    connect(loading_cases_tab, &TabSet::Click, this,
            [this](int previous) { loading_cases_tab_Click(previous); });
    const auto copy_vehicle = [this] {
        if (Load_Vehicle_grid->Col() != kNameColumn || Vehicle_combo->isHidden()) return;
        Load_Vehicle_grid->setTextMatrix(Load_Vehicle_grid->Row(), kNameColumn,
                                         Vehicle_combo->currentText().toStdString());
    };
    connect(Vehicle_combo, &QComboBox::currentIndexChanged, this, copy_vehicle);
    // Leaving the vehicle list keeps its choice and hides it.
    validator->watch(Vehicle_combo, [this, copy_vehicle] {
        copy_vehicle();
        Vehicle_combo->hide();
        return true;
    });
    // The positions are edited as every table's cells; the vehicle column by its list.
    GridSetup vehicles;
    vehicles.list = Vehicle_combo;
    vehicles.list_col = kNameColumn;
    wire_cell_editor(msfltext_veh, Load_Vehicle_grid, [this] { set_object_name_veh(); },
                     std::move(vehicles));
    connect(View_vehicle_lib, &QPushButton::clicked, this, [this] { View_vehicle_lib_Click(); });
    connect(Add_loadcase, &QPushButton::clicked, this, [this] { Add_loadcase_Click(); });
    connect(Delete_loadcase, &QPushButton::clicked, this, [this] { Delete_loadcase_Click(); });
}

void Properties_form::run_sub_dialog(QDialog& dialog)
{
    // F1 in a sub-dialog opens its own section of the guide; one shortcut a dialog, made the
    // first time it is shown (a second one on the same key would leave F1 ambiguous).
    const QList<QShortcut*> shortcuts = dialog.findChildren<QShortcut*>();
    const bool has_f1 = std::any_of(shortcuts.begin(), shortcuts.end(), [](const QShortcut* s) {
        return s->key() == QKeySequence(Qt::Key_F1);
    });
    if (!has_f1) {
        const GuideSection section = guide::editor_dialog(dialog.objectName().toStdString());
        connect(new QShortcut(QKeySequence(Qt::Key_F1), &dialog), &QShortcut::activated, this,
                [this, section] {
                    if (context_.open_guide) context_.open_guide(section);
                });
    }
    if (show_sub_dialog) {
        show_sub_dialog(dialog);
    } else {
        dialog.exec();
    }
}

Vehicle_form& Properties_form::vehicle_library_dialog()
{
    if (vehicle_form_ == nullptr) vehicle_form_ = new Vehicle_form(*this);
    return *vehicle_form_;
}

void Properties_form::no_of_vehicles_Click()
{
    const int count = no_of_vehicles->currentIndex() + 1;
    Load_Vehicle_grid->setRows(count + 1);
    for (int r = 1; r <= count; ++r) {
        Load_Vehicle_grid->setTextMatrix(r, 0, std::to_string(r));
        Load_Vehicle_grid->setRowHeight(r, twips_to_pixels(kVehicleRowTwips));
    }
}

std::int16_t Properties_form::store_load_case_page(std::int16_t load_case)
{
    std::vector<std::pair<std::string, std::string>> rows;
    for (int s = 1; s <= no_of_vehicles->currentIndex() + 1; ++s) {
        rows.emplace_back(vehicle_name_of(Load_Vehicle_grid->text(s, kNameColumn)),
                          Load_Vehicle_grid->TextMatrix(s, kPositionColumn));
    }
    return static_cast<std::int16_t>(store_load_case_rows(tables().load_case_table, load_case, rows));
}

void Properties_form::fill_load_case_grid(std::int16_t load_case)
{
    const LoadCaseTable& table = tables().load_case_table;
    if (load_case < 0 || load_case > kEditorMaxLoadCases) return;
    const LoadCaseTable::Case& c = table.cases[static_cast<std::size_t>(load_case)];
    no_of_vehicles->setCurrentIndex(c.vehicle_count - 1);
    no_of_vehicles_Click();
    for (int s = 1; s <= c.vehicle_count && s <= kEditorMaxVehiclesPerLoadCase; ++s) {
        const LoadCaseVehicle& v = c.entries[static_cast<std::size_t>(s)];
        Load_Vehicle_grid->setTextMatrix(s, 1, vehicle_name_text(v.name).toStdString());
        Load_Vehicle_grid->setTextMatrix(s, 2, editor_number_text(parse_number_text(v.position)));
    }
    // The row count's change moves the current cell, whose enter-cell event opened the editor
    // on the text the page had before this case's: a page shows only its own values, and the
    // editor opens on a click or a move of the user's.
    msfltext_veh->hide();
    Vehicle_combo->hide();
}

// The tab switch: stores the page left (a page with missing data keeps its tab), then moves the
// shared frame onto the page shown and fills it for that case.
void Properties_form::loading_cases_tab_Click(int previous_tab)
{
    // The position editor belongs to the page it was opened on: a value it takes goes into that
    // page's cell before the page is stored, one it refuses is dropped; it never reaches the
    // next page.
    if (!msfltext_veh->isHidden() && Load_Vehicle_grid->Col() == kPositionColumn &&
        previous_tab != 999 && !reverting_load_case_tab && msfltext_veh->in_range()) {
        set_object_name_veh();
        store_cell_editor_value();
    }
    msfltext_veh->hide();
    Vehicle_combo->hide();
    if (reverting_load_case_tab) {
        reverting_load_case_tab = false;
        return;
    }
    if (previous_tab != 999 && previous_tab >= 0 && previous_tab < loading_cases_tab->Tabs()) {
        if (store_load_case_page(static_cast<std::int16_t>(previous_tab + 1)) == kLoadCaseDataMissing) {
            reverting_load_case_tab = true;
            loading_cases_tab->setTab(previous_tab);
            reverting_load_case_tab = false;
            show_missing_data(*this);
            return;
        }
    }
    const int tab = loading_cases_tab->Tab();
    const std::string caption = loading_cases_tab->TabCaption(tab);
    shown_load_case = static_cast<std::int16_t>(
        std::lround(parse_number_text(caption.size() >= 2 ? caption.substr(caption.size() - 2) : caption)));
    QWidget* page = loading_cases_tab->page(tab);
    if (page->layout() == nullptr) new QVBoxLayout(page);
    load_case_details->setParent(page);
    page->layout()->addWidget(load_case_details);
    load_case_details->show();
    fill_load_case_grid(shown_load_case);
    if (no_of_vehicles->currentIndex() < 0) no_of_vehicles->setCurrentIndex(0);
    refill_vehicle_combo();
    tell_unknown_vehicles(shown_load_case);
}

// A case naming a vehicle the library does not hold: that slot puts no load on the bridge, so
// the engineer is told rather than left to find a case that carries less than it shows.
void Properties_form::tell_unknown_vehicles(int load_case)
{
    const VehicleLibrary& lib = tables().vehicle_library;
    std::string unknown;
    for (int s = 1; s <= no_of_vehicles->currentIndex() + 1; ++s) {
        const std::string name = vehicle_name_of(Load_Vehicle_grid->text(s, kNameColumn));
        if (name.empty()) continue;
        const bool known = std::any_of(lib.vehicles.begin(), lib.vehicles.end(),
                                       [&](const LibraryVehicle& v) { return v.name == name; });
        if (!known) unknown += "\r" + Load_Vehicle_grid->TextMatrix(s, kNameColumn);
    }
    if (unknown.empty() || context_.messages == nullptr) return;
    context_.messages->show_message(
        "Load case " + std::to_string(load_case) +
            " names vehicles that are not in the vehicle library; they put no load on the "
            "bridge until a library vehicle is chosen:" + unknown,
        MessageIcon::exclamation, MessageButtons::ok, "TAVO");
}

void Properties_form::refill_vehicle_combo()
{
    const QSignalBlocker block(Vehicle_combo);
    const QString shown = Vehicle_combo->currentText();
    Vehicle_combo->clear();
    for (const LibraryVehicle& v : tables().vehicle_library.vehicles) {
        Vehicle_combo->addItem(vehicle_name_text(v.name));
    }
    Vehicle_combo->setCurrentIndex(Vehicle_combo->findText(shown));
}

void Properties_form::positioncombobox()
{
    const QRect cell = Load_Vehicle_grid->cellRect(Load_Vehicle_grid->Row(), Load_Vehicle_grid->Col());
    Vehicle_combo->setGeometry(cell.translated(-Load_Vehicle_grid->viewport()->pos()));
    const QSignalBlocker block(Vehicle_combo);
    Vehicle_combo->setCurrentIndex(Vehicle_combo->findText(QString::fromStdString(
        Load_Vehicle_grid->TextMatrix(Load_Vehicle_grid->Row(), kNameColumn))));
    Vehicle_combo->show();
    Vehicle_combo->raise();
}

void Properties_form::set_object_name_veh()
{
    current_cell_editor = msfltext_veh;
    current_cell_grid = Load_Vehicle_grid;
}

void Properties_form::Load_Vehicle_grid_EnterCell()
{
    set_object_name_veh();
    if (Load_Vehicle_grid->Col() == kNameColumn) {
        click_grid_cell();
    } else {
        enter_grid_cell();
    }
}

void Properties_form::Load_Vehicle_grid_Click()
{
    set_object_name_veh();
    click_grid_cell();
}

void Properties_form::append_load_case_tab()
{
    const int tabs = loading_cases_tab->Tabs() + 1;
    loading_cases_tab->setTabs(tabs);
    loading_cases_tab->setTabCaption(tabs - 1, "LC " + std::to_string(tabs));
    loading_cases_tab->setTabHeight(tabs > kMaxNormalTabs ? kCompactTabHeight : kNormalTabHeight);
}

void Properties_form::Add_loadcase_Click()
{
    if (store_load_case_page(static_cast<std::int16_t>(loading_cases_tab->Tab() + 1)) ==
        kLoadCaseDataMissing) {
        show_missing_data(*this);
        return;
    }
    if (loading_cases_tab->Tabs() >= kEditorMaxLoadCases) return;
    Loadcase_form dialog(*this);
    run_sub_dialog(dialog);
    loading_cases_tab->setTab(loading_cases_tab->Tabs() - 1);
}

void Properties_form::Delete_loadcase_Click()
{
    if (loading_cases_tab->Tabs() <= 1) return;
    const int a = loading_cases_tab->Tab();
    delete_load_case(tables().load_case_table, a + 1);
    // The page shows the case now at a + 1 (or nothing beyond the last); it is not stored.
    fill_load_case_grid(static_cast<std::int16_t>(a + 1));
    const int tabs = loading_cases_tab->Tabs() - 1;
    {
        const QSignalBlocker block(loading_cases_tab);
        loading_cases_tab->setTabs(tabs);
    }
    loading_cases_tab->setTabHeight(tabs > kMaxNormalTabs ? kCompactTabHeight : kNormalTabHeight);
    if (a == tabs) {
        // The last case went: its neighbour is shown, with nothing left to store.
        reverting_load_case_tab = false;
        const QSignalBlocker block(loading_cases_tab);
        loading_cases_tab->setTab(a - 1);
    }
    loading_cases_tab_Click(999);
}

void Properties_form::View_vehicle_lib_Click()
{
    Vehicle_form& library = vehicle_library_dialog();
    library.refill_names();
    QComboBox* names = library.Vehicle_name_combo;
    if (names->count() > 0 && names->currentIndex() < 0) names->setCurrentIndex(0);
    library.show_vehicle_in_axle_grid(names->currentIndex() + 1);
    if (names->currentText().isEmpty() && names->count() > 1) {
        names->setCurrentIndex(names->currentIndex() + 1);
    }
    run_sub_dialog(library);
}

void Properties_form::vehicle_deleted(const std::string& name)
{
    for (int r = 1; r < Load_Vehicle_grid->Rows(); ++r) {
        if (vehicle_name_of(Load_Vehicle_grid->text(r, kNameColumn)) == name) {
            Load_Vehicle_grid->setTextMatrix(r, kNameColumn, "");
        }
    }
    clear_vehicle_in_load_cases(tables().load_case_table, name);
    refill_vehicle_combo();
}

void Properties_form::vehicle_renamed(const std::string& old_name, const std::string& new_name)
{
    for (int r = 1; r < Load_Vehicle_grid->Rows(); ++r) {
        if (vehicle_name_of(Load_Vehicle_grid->text(r, kNameColumn)) == old_name) {
            Load_Vehicle_grid->setTextMatrix(r, kNameColumn, vehicle_name_text(new_name).toStdString());
        }
    }
    rename_vehicle_in_load_cases(tables().load_case_table, old_name, new_name);
}

}  // namespace tavo
