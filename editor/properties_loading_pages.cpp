// Loading-case tab set: one tab per load case sharing the frame load_case_details, and the
// filling of that frame from the load-case table.
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "editor/editor_widgets.h"
#include "editor/properties_form.h"
#include "project/number_parsing.h"

namespace tavo {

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
    msfltext_veh = make_field(Load_Vehicle_grid->viewport(), "msfltext_veh", -1000000, 1000000, 0);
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

    connect(no_of_vehicles, &QComboBox::currentIndexChanged, this,
            [this] { no_of_vehicles_Click(); });
    connect(loading_cases_tab, &TabSet::Click, this,
            [this](int previous) { loading_cases_tab_Click(previous); });
}

void Properties_form::no_of_vehicles_Click()
{
    const int count = no_of_vehicles->currentIndex() + 1;
    Load_Vehicle_grid->setRows(count + 1);
    for (int r = 1; r <= count; ++r) Load_Vehicle_grid->setTextMatrix(r, 0, std::to_string(r));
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
        Load_Vehicle_grid->setTextMatrix(s, 1, v.name);
        Load_Vehicle_grid->setTextMatrix(s, 2, editor_number_text(parse_number_text(v.position)));
    }
}

// The tab switch: moves the shared frame onto the page shown and fills it for that case. The
// store of the page left belongs to the load-case pages.
void Properties_form::loading_cases_tab_Click(int /*previous_tab*/)
{
    const int tab = loading_cases_tab->Tab();
    QWidget* page = loading_cases_tab->page(tab);
    if (page->layout() == nullptr) new QVBoxLayout(page);
    load_case_details->setParent(page);
    page->layout()->addWidget(load_case_details);
    load_case_details->show();
    fill_load_case_grid(static_cast<std::int16_t>(tab + 1));
}

}  // namespace tavo
