// Launcher set-ups of the Properties dialog.
#include "editor/properties_launchers.h"

#include <QComboBox>
#include <QPushButton>

#include "editor/editor_session.h"
#include "editor/properties_form.h"

namespace tavo {
namespace {

// Step H: only `shown` of the six tab sets visible, the loading buttons hidden.
void show_only(Properties_form& f, TabSet* shown)
{
    // Each of the six sets is compared with `shown`, so only the matching one stays visible; the
    // three loading-case buttons are hidden too, and only arrange_loading_cases_tab shows them
    // again.
    for (TabSet* set : {f.Geometry_tab, f.Materials_tab, f.loading_cases_tab, f.Advanced_tab,
                        f.Comments_tab, f.Analysis_options}) {
        set->setVisible(set == shown);
    }
    f.View_vehicle_lib->hide();
    f.Add_loadcase->hide();
    f.Delete_loadcase->hide();
}

// `shown` picks one of the two Advanced pages and hides the other, so it must be 0 or 1; for
// example, 1 hides page 0, shows and selects page 1 and hides reset1, which stays visible only on
// page 0.
void advanced_page(Properties_form& f, int shown)
{
    f.msfltext5->hide();
    f.Advanced_tab->setTabVisible(1 - shown, false);
    f.Advanced_tab->setTabVisible(shown, true);
    f.Advanced_tab->setTab(shown);
    f.reset1->setVisible(shown == 0);
}

}  // namespace

void arrange_geometry_tab(Properties_form& f)
{
    show_only(f, f.Geometry_tab);
    f.Geometry_tab->setTab(0);
    f.Geometry_tab_Click(0);
    f.reset1->hide();
}

void arrange_materials_tab(Properties_form& f)
{
    show_only(f, f.Materials_tab);
    f.reset1->hide();
}

void arrange_loading_cases_tab(Properties_form& f)
{
    // Index -1 means no entry is chosen; index 0 stands for one vehicle, because
    // no_of_vehicles_Click sizes the grid to index + 1 rows.
    if (f.no_of_vehicles->currentIndex() < 0) f.no_of_vehicles->setCurrentIndex(0);
    f.View_vehicle_lib->show();
    f.Add_loadcase->show();
    f.Delete_loadcase->show();
    for (TabSet* set : {f.Comments_tab, f.Materials_tab, f.Geometry_tab, f.Advanced_tab,
                        f.Analysis_options}) {
        set->hide();
    }
    f.reset1->hide();
    // Passing 999 as the previous tab makes loading_cases_tab_Click skip the position-editor
    // commit and the store of a page left, so it only moves the shared frame onto the current tab
    // and fills it.
    f.loading_cases_tab_Click(999);
}

namespace {

// Declared here so prepare_properties_launch can call it before its definition below.
bool prepare_launch(Properties_form& f, PropertiesLauncher launcher);

}  // namespace

void show_unplaced_records(Properties_form& f)
{
    // Returns silently when there is nothing to list or no message host to show it.
    if (f.unmatched_records.empty() || f.context().messages == nullptr) return;
    constexpr std::size_t kListed = 12;  // lines a message box shows comfortably
    std::string text = kUnplacedRecordsText;
    // At most kListed records go in the box, each on its own CRLF line; with 15 records, the first
    // 12 are listed and then "... and 3 more".
    for (std::size_t k = 0; k < f.unmatched_records.size() && k < kListed; ++k) {
        text += "\r\n" + f.unmatched_records[k];
    }
    if (f.unmatched_records.size() > kListed) {
        text += "\r\n... and " + std::to_string(f.unmatched_records.size() - kListed) + " more";
    }
    f.context().messages->show_message(text, MessageIcon::information, MessageButtons::ok,
                                       "TAVO");
}

bool prepare_properties_launch(Properties_form& f, PropertiesLauncher launcher)
{
    // The box of unplaced records is shown only after the launch succeeds; a refused fill returns
    // false before any listing.
    if (!prepare_launch(f, launcher)) return false;
    show_unplaced_records(f);
    return true;
}

namespace {

bool prepare_launch(Properties_form& f, PropertiesLauncher launcher)
{
    // Geometry and materials arrange their tabs before the fill. Loading fills first, because its
    // arrange step fills the shown case's grid from the load-case table through
    // loading_cases_tab_Click.
    switch (launcher) {
    case PropertiesLauncher::geometry:
        f.setWindowTitle(QStringLiteral("Properties - Geometry"));
        arrange_geometry_tab(f);
        return fill_properties_form(f);
    case PropertiesLauncher::materials:
        f.setWindowTitle(QStringLiteral("Properties - Materials"));
        arrange_materials_tab(f);
        return fill_properties_form(f);
    case PropertiesLauncher::loading:
        f.setWindowTitle(QStringLiteral("Properties - Loading Cases"));
        if (!fill_properties_form(f)) return false;
        arrange_loading_cases_tab(f);
        return true;
    case PropertiesLauncher::block_properties:
    case PropertiesLauncher::constraints:
        f.setWindowTitle(QString::fromLatin1(kAdvancedCaption));
        show_only(f, f.Advanced_tab);
        if (!fill_properties_form(f)) return false;
        // Block properties opens Advanced page 0 (with Reset shown) and constraints opens page 1.
        advanced_page(f, launcher == PropertiesLauncher::block_properties ? 0 : 1);
        return true;
    case PropertiesLauncher::comments:
        f.setWindowTitle(QStringLiteral("Properties - Project Details"));
        show_only(f, f.Comments_tab);
        f.Comments_tab->setTabVisible(1, false);
        if (!fill_properties_form(f)) return false;
        f.RevisionsGrid->setRows(1);
        f.RevisionsGrid->setRows(11);
        f.Comparison->setCurrentIndex(0);
        // The revert, change and comparison controls start disabled each time this launcher runs.
        f.Revert_button->setEnabled(false);
        f.Rev_changes_but->setEnabled(false);
        f.Comparison->setEnabled(false);
        // The revision listing is an optional callback and is called only when one is set.
        if (f.list_revisions) f.list_revisions(f);
        f.reset1->hide();
        return true;
    }
    // Reached only for a value outside the enum's six launchers.
    return false;
}

}  // namespace

bool prepare_new_bridge_wizard(Properties_form& f)
{
    f.setWindowTitle(QStringLiteral("New bridge wizard - Step 1 - Geometry"));
    arrange_geometry_tab(f);
    // Form_Load is called directly here; if it fails, the function returns before any wizard
    // button is shown or wizard_running is set.
    if (!f.Form_Load()) return false;
    f.show_backfill_rows();  // the Backfill page is reached without the span pages' set-up
    f.Back_button->show();
    f.Forward_button->show();
    f.Save_and_exit_button->setText(QStringLiteral("Finish"));
    f.Geometry_tab->setTab(0);
    // The second geometry page is disabled only when it exists, while the materials set is
    // addressed at page 1 without a check.
    if (f.Geometry_tab->Tabs() > 1) f.Geometry_tab->setTabEnabled(1, false);
    f.Materials_tab->setTab(0);
    f.Materials_tab->setTabEnabled(1, false);
    f.Back_button->setEnabled(false);
    f.Forward_button->setEnabled(true);
    f.Add_loadcase->setEnabled(false);
    f.Delete_loadcase->setEnabled(false);
    // wizard_running is set before start_wizard_steps and set_default_button run.
    f.wizard_running = 1;
    f.start_wizard_steps();
    f.set_default_button();
    return true;
}

void restore_after_wizard(Properties_form& f)
{
    f.wizard_running = 0;
    f.Add_loadcase->setEnabled(true);
    f.Delete_loadcase->setEnabled(true);
    f.Forward_button->hide();
    f.Back_button->hide();
    f.Save_and_exit_button->setText(QStringLiteral("OK"));
    f.set_default_button();
    // Every geometry and loading page and both materials pages are re-enabled, including any the
    // wizard never disabled.
    for (int i = 0; i < f.Geometry_tab->Tabs(); ++i) f.Geometry_tab->setTabEnabled(i, true);
    f.Materials_tab->setTabEnabled(0, true);
    f.Materials_tab->setTabEnabled(1, true);
    for (int i = 0; i < f.loading_cases_tab->Tabs(); ++i) f.loading_cases_tab->setTabEnabled(i, true);
}

ToolbarCommand toolbar_command(std::string_view key)
{
    struct Row {
        std::string_view key;
        ToolbarCommand command;
    };
    static constexpr Row rows[] = {{"Loadfile", ToolbarCommand::open},
                                   {"Savefile", ToolbarCommand::save},
                                   {"Geometry", ToolbarCommand::geometry},
                                   {"Materials", ToolbarCommand::materials},
                                   {"Loading", ToolbarCommand::loading},
                                   {"Analyse", ToolbarCommand::analyse},
                                   {"zoomin", ToolbarCommand::zoom_in},
                                   {"zoomout", ToolbarCommand::zoom_out}};
    // A linear search over eight rows; a key with no exact match, such as "ZoomIn", gives
    // ToolbarCommand::none.
    for (const Row& row : rows) {
        if (row.key == key) return row.command;
    }
    return ToolbarCommand::none;
}

}  // namespace tavo
