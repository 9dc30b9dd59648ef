/*
 * Keeps the new-bridge wizard's place as the visible tab set plus a current page in each set, and
 * moves it with Next and Back through the geometry pages, then the materials pages, then the
 * loading-case pages. A move within a set enables only the target page, while crossing into
 * another set leaves that set's pages as they stand. step rises on each Next that moves and falls
 * on each accepted Back; caption() prints it, and wizard_step_of_caption reads it back from fixed
 * character positions. start_wizard must run first so that each set has at least one page.
 */
#include "editor/rules/wizard_steps.h"

#include <cctype>

namespace tavo {

namespace {

// wizard_step_of_caption counts on this head being exactly 24 characters long.
constexpr const char* kCaptionHead = "New bridge wizard - Step";

const char* suffix_of(WizardTabSet set)
{
    switch (set) {
        case WizardTabSet::geometry: return " - Geometry";
        case WizardTabSet::materials: return " - Materials";
        case WizardTabSet::loading_cases: return " - Loading Cases";
    }
    return "";
}

std::vector<bool>& pages(WizardState& state, WizardTabSet set)
{
    return state.enabled[static_cast<int>(set)];
}

int& current(WizardState& state, WizardTabSet set)
{
    return state.current[static_cast<int>(set)];
}

// Disables the current page of the set, enables the one `by` pages on and makes it current.
void move_in_set(WizardState& state, WizardTabSet set, int by)
{
    int& page = current(state, set);
    const int target = page + by;
    // A move outside the set changes neither the current page nor any enabled flag.
    if (target < 0 || target >= state.page_count(set)) return;
    pages(state, set)[static_cast<std::size_t>(page)] = false;
    pages(state, set)[static_cast<std::size_t>(target)] = true;
    page = target;
}

bool on_last_page(const WizardState& state, WizardTabSet set)
{
    // A set with one page is always on its last page.
    return state.current[static_cast<int>(set)] >= state.page_count(set) - 1;
}

}  // namespace

std::string WizardState::caption() const
{
    return std::string(kCaptionHead) + " " + std::to_string(step) + suffix_of(visible);
}

WizardState start_wizard(int geometry_pages, int materials_pages, int loading_case_pages)
{
    WizardState state;
    const std::array<int, 3> counts{geometry_pages, materials_pages, loading_case_pages};
    for (std::size_t s = 0; s < counts.size(); ++s) {
        // A count of zero or less still makes one page, so index 0 always exists.
        state.enabled[s].assign(static_cast<std::size_t>(std::max(counts[s], 1)), false);
        state.enabled[s][0] = true;
    }
    return state;
}

int wizard_step_of_caption(const std::string& caption)
{
    // The head is 24 characters and a blank comes before the number: characters 26 and 27.
    if (caption.size() < 26) return 0;
    // For "...Step 7 - Geometry" the two characters are "7 ", and the blank stops the loop, giving
    // 7; for "Step 12" both are digits, giving 12.
    const std::string digits = caption.substr(25, 2);
    int step = 0;
    for (const char c : digits) {
        if (!std::isdigit(static_cast<unsigned char>(c))) break;
        step = step * 10 + (c - '0');
    }
    return step;
}

void wizard_next(WizardState& state)
{
    switch (state.visible) {
        case WizardTabSet::geometry:
            // Any Next from a geometry page leaves Back enabled.
            state.back_enabled = true;
            if (!on_last_page(state, WizardTabSet::geometry)) {
                move_in_set(state, WizardTabSet::geometry, 1);
            } else {
                // At the last geometry page the materials set is shown at whatever page is current
                // in it, which is page 0 on a first pass.
                state.visible = WizardTabSet::materials;
            }
            break;
        case WizardTabSet::materials:
            if (!on_last_page(state, WizardTabSet::materials)) {
                move_in_set(state, WizardTabSet::materials, 1);
            } else {
                state.visible = WizardTabSet::loading_cases;
                // When the loading cases have a single page, Next is disabled as soon as they are
                // shown.
                if (state.page_count(WizardTabSet::loading_cases) <= 1) state.next_enabled = false;
            }
            break;
        case WizardTabSet::loading_cases:
            // Returning here skips the step increment, so a Next on the final page does not count
            // as a step.
            if (on_last_page(state, WizardTabSet::loading_cases)) return;
            move_in_set(state, WizardTabSet::loading_cases, 1);
            if (on_last_page(state, WizardTabSet::loading_cases)) state.next_enabled = false;
            break;
    }
    ++state.step;
}

bool wizard_back(WizardState& state, bool first_case_complete)
{
    switch (state.visible) {
        case WizardTabSet::geometry:
            // Back on the first geometry page changes nothing, yet it still reports success.
            if (current(state, WizardTabSet::geometry) == 0) return true;
            move_in_set(state, WizardTabSet::geometry, -1);
            if (current(state, WizardTabSet::geometry) == 0) state.back_enabled = false;
            break;
        case WizardTabSet::materials:
            if (current(state, WizardTabSet::materials) == 0) {
                state.visible = WizardTabSet::geometry;  // back on its last page, still enabled
            } else {
                move_in_set(state, WizardTabSet::materials, -1);
            }
            break;
        case WizardTabSet::loading_cases:
            // Next is enabled again on every Back from a loading-case page.
            state.next_enabled = true;
            if (current(state, WizardTabSet::loading_cases) == 0) {
                // A refused Back returns before the step decrement, so the step count stays as it
                // was.
                if (!first_case_complete) return false;
                state.visible = WizardTabSet::materials;
            } else {
                move_in_set(state, WizardTabSet::loading_cases, -1);
            }
            break;
    }
    --state.step;
    return true;
}

void wizard_geometry_pages_rebuilt(WizardState& state, int geometry_pages)
{
    std::vector<bool>& geometry = pages(state, WizardTabSet::geometry);
    // Only the geometry set is reset; the visible set, step and button flags are kept as they
    // were.
    geometry.assign(static_cast<std::size_t>(std::max(geometry_pages, 1)), false);
    geometry[0] = true;
    current(state, WizardTabSet::geometry) = 0;
}

}  // namespace tavo
