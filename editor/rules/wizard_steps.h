// The new-bridge wizard's walk through the Properties dialog's pages as a state machine:
// geometry pages, then materials pages, then loading-case pages, one step each, only the current
// page enabled. The dialog mirrors the state onto its tab sets, buttons and caption.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace tavo {

enum class WizardTabSet { geometry = 0, materials = 1, loading_cases = 2 };

struct WizardState {
    WizardTabSet visible = WizardTabSet::geometry;
    std::array<int, 3> current{};                // current page of each tab set, from 0
    std::array<std::vector<bool>, 3> enabled{};  // per tab set, per page
    int step = 1;
    bool back_enabled = false;
    bool next_enabled = true;

    int page_count(WizardTabSet set) const
    {
        return static_cast<int>(enabled[static_cast<int>(set)].size());
    }
    // "New bridge wizard - Step 1 - Geometry", " - Materials" or " - Loading Cases".
    std::string caption() const;
};

// The launcher's state: step 1 on the first geometry page, only the first page of each set
// enabled, "< Back" disabled.
WizardState start_wizard(int geometry_pages, int materials_pages, int loading_case_pages);

// The step number read back from a caption: the number in its characters 26 and 27.
int wizard_step_of_caption(const std::string& caption);

// "Next >" on the visible set.
void wizard_next(WizardState& state);

// "< Back" on the visible set. Leaving the loading cases from their first page needs the page's
// vehicle rows complete (`first_case_complete`); otherwise it is refused and false returned, and
// the dialog shows "Data missing from vehicle list".
bool wizard_back(WizardState& state, bool first_case_complete);

// The geometry set rebuilt while the wizard runs (spans or end abutments changed): its pages
// after the first disabled and the first current.
void wizard_geometry_pages_rebuilt(WizardState& state, int geometry_pages);

}  // namespace tavo
