// The new-bridge wizard's page walk over the Properties dialog: "Next >" and "< Back" step
// through the geometry, materials and loading-case pages with only the current page enabled,
// and the caption counts the steps. The steps themselves are the state machine of
// rules/wizard_steps.h; here they are mirrored onto the tab sets.
#include <QComboBox>
#include <QPushButton>

#include "editor/properties_form.h"
#include "editor/properties_launchers.h"
#include "editor/rules/load_case_table.h"

namespace tavo {
namespace {

constexpr int kGeometry = static_cast<int>(WizardTabSet::geometry);
constexpr int kMaterials = static_cast<int>(WizardTabSet::materials);
constexpr int kLoading = static_cast<int>(WizardTabSet::loading_cases);

}  // namespace

void Properties_form::start_wizard_steps()
{
    wizard = start_wizard(Geometry_tab->Tabs(), Materials_tab->Tabs(), loading_cases_tab->Tabs());
    for (TabSet* set : {Geometry_tab, Materials_tab, loading_cases_tab}) {
        const QSignalBlocker block(set);
        set->setTab(0);
    }
    apply_wizard_state();
}

void Properties_form::disable_geometry_pages_after_first()
{
    wizard_geometry_pages_rebuilt(wizard, Geometry_tab->Tabs());
    apply_wizard_state();
}

// The tab sets' enabled pages, the buttons and the caption as the state has them. The selected
// page of each set is the state's current one.
void Properties_form::apply_wizard_state()
{
    TabSet* sets[3] = {Geometry_tab, Materials_tab, loading_cases_tab};
    for (int s = 0; s < 3; ++s) {
        const std::vector<bool>& enabled = wizard.enabled[static_cast<std::size_t>(s)];
        for (int p = 0; p < sets[s]->Tabs() && p < static_cast<int>(enabled.size()); ++p) {
            sets[s]->setTabEnabled(p, enabled[static_cast<std::size_t>(p)]);
        }
    }
    Back_button->setEnabled(wizard.back_enabled);
    Forward_button->setEnabled(wizard.next_enabled);
    setWindowTitle(QString::fromStdString(wizard.caption()));
    set_default_button();
}

void Properties_form::Forward_button_Click()
{
    if (!validator->focused_field_accepted()) return;
    // Pages added or removed since the last step (the number of spans or the end abutment
    // blocks changed on the first page) start the geometry walk again from there.
    if (Geometry_tab->Tabs() != wizard.page_count(WizardTabSet::geometry)) {
        wizard_geometry_pages_rebuilt(wizard, Geometry_tab->Tabs());
    }
    if (loading_cases_tab->Tabs() != wizard.page_count(WizardTabSet::loading_cases)) {
        wizard.enabled[kLoading].resize(static_cast<std::size_t>(loading_cases_tab->Tabs()), false);
    }
    const WizardState before = wizard;
    wizard_next(wizard);
    switch (before.visible) {
    case WizardTabSet::geometry:
        if (wizard.visible == WizardTabSet::geometry) {
            Geometry_tab->setTab(wizard.current[kGeometry]);
            apply_wizard_state();
        } else {
            hide_geometry_frames();
            arrange_materials_tab(*this);
            apply_wizard_state();
        }
        break;
    case WizardTabSet::materials:
        if (wizard.visible == WizardTabSet::materials) {
            Materials_tab->setTab(wizard.current[kMaterials]);
            apply_wizard_state();
        } else {
            loading_cases_tab->show();
            arrange_loading_cases_tab(*this);
            apply_wizard_state();
        }
        break;
    case WizardTabSet::loading_cases:
        if (wizard.step == before.step) return;  // already on the last case
        // The page switch may refuse the case left (a vehicle entry missing): the walk stays.
        loading_cases_tab->setTab(wizard.current[kLoading]);
        if (loading_cases_tab->Tab() != wizard.current[kLoading]) wizard = before;
        apply_wizard_state();
        break;
    }
}

void Properties_form::Back_button_Click()
{
    const WizardState before = wizard;
    switch (before.visible) {
    case WizardTabSet::geometry:
        if (!wizard_back(wizard, true)) return;
        Geometry_tab->setTab(wizard.current[kGeometry]);
        apply_wizard_state();
        break;
    case WizardTabSet::materials:
        wizard_back(wizard, true);
        if (wizard.visible == WizardTabSet::geometry) {
            arrange_geometry_tab(*this);
            Geometry_tab->setTab(wizard.current[kGeometry]);
            apply_wizard_state();
        } else {
            Materials_tab->setTab(wizard.current[kMaterials]);
            apply_wizard_state();
        }
        break;
    case WizardTabSet::loading_cases: {
        const bool first = before.current[kLoading] == 0;
        const bool complete =
            !first || store_load_case_page(1) != kLoadCaseDataMissing;
        if (!wizard_back(wizard, complete)) {
            apply_wizard_state();
            if (MessageHost* m = context_.messages) {
                m->show_message("Data missing from vehicle list", MessageIcon::exclamation,
                                MessageButtons::ok, "TAVO");
            }
            return;
        }
        if (wizard.visible == WizardTabSet::materials) {
            msfltext_veh->hide();
            Vehicle_combo->hide();
            loading_cases_tab->hide();
            arrange_materials_tab(*this);
            apply_wizard_state();
        } else {
            loading_cases_tab->setTab(wizard.current[kLoading]);
            if (loading_cases_tab->Tab() != wizard.current[kLoading]) wizard = before;
            apply_wizard_state();
        }
        break;
    }
    }
}

void Properties_form::show_page(TabSet* set, int tab)
{
    const bool walked = set == Geometry_tab || set == Materials_tab || set == loading_cases_tab;
    if (wizard_running == 0 || !walked) {
        set->setTab(tab);
        return;
    }
    // The wizard's state on that page is the one its walk from the start reaches there: the
    // step in the caption, the pages enabled and the order of Next all follow the page shown.
    const WizardTabSet target = set == Geometry_tab    ? WizardTabSet::geometry
                                : set == Materials_tab ? WizardTabSet::materials
                                                       : WizardTabSet::loading_cases;
    WizardState walk =
        start_wizard(Geometry_tab->Tabs(), Materials_tab->Tabs(), loading_cases_tab->Tabs());
    while (walk.visible != target || walk.current[static_cast<int>(target)] != tab) {
        const int step = walk.step;
        wizard_next(walk);
        if (walk.step == step) {  // not a page of the walk
            set->setTab(tab);
            return;
        }
    }
    if (walk.visible != wizard.visible) {
        if (wizard.visible == WizardTabSet::loading_cases) {
            msfltext_veh->hide();
            Vehicle_combo->hide();
            loading_cases_tab->hide();
        }
        if (wizard.visible == WizardTabSet::geometry) hide_geometry_frames();
        switch (target) {
            case WizardTabSet::geometry:
                arrange_geometry_tab(*this);
                break;
            case WizardTabSet::materials:
                arrange_materials_tab(*this);
                break;
            case WizardTabSet::loading_cases:
                loading_cases_tab->show();
                arrange_loading_cases_tab(*this);
                break;
        }
    }
    wizard = walk;
    set->setTab(tab);
    apply_wizard_state();
}

}  // namespace tavo
