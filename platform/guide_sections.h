// Where F1 opens the user's guide (guide/ beside the program) for each window: a page of the
// guide and the id of its section there (empty: the page's top).
#pragma once

#include <string_view>

namespace tavo {

// Both fields are string_views built from string literals, so a section can be a constexpr
// constant, and copying one copies no text.
struct GuideSection {
    std::string_view page;    // "loading.html"
    std::string_view anchor;  // "vehicle-library"
};

namespace guide {
// An empty anchor, as here, opens index.html at its top rather than at a section.
inline constexpr GuideSection main_window{"index.html", ""};
inline constexpr GuideSection properties{"properties.html", "properties-dialog"};
inline constexpr GuideSection wizard{"getting_started.html", "wizard"};
inline constexpr GuideSection welcome{"getting_started.html", "welcome"};
inline constexpr GuideSection vehicle_library{"loading.html", "vehicle-library"};
inline constexpr GuideSection vehicle_name{"loading.html", "vehicle-name"};
inline constexpr GuideSection iteration_history{"main_window.html", "history"};
// The Properties dialog's pages and sub-dialogs.
inline constexpr GuideSection geometry_global{"geometry.html", "global"};
inline constexpr GuideSection geometry_span{"geometry.html", "span"};
inline constexpr GuideSection geometry_pier{"geometry.html", "pier"};
inline constexpr GuideSection geometry_abutment{"geometry.html", "abut"};
inline constexpr GuideSection spandrel_zone{"geometry.html", "spandrel-zone"};
inline constexpr GuideSection materials_masonry{"materials.html", "masonry"};
inline constexpr GuideSection materials_backfill{"materials.html", "backfill"};
inline constexpr GuideSection crushing_settings{"materials.html", "crushing-settings"};
inline constexpr GuideSection load_case{"loading.html", "load-case"};
inline constexpr GuideSection add_load_case{"loading.html", "add-load-case"};
inline constexpr GuideSection advanced_weights{"advanced.html", "weights"};
inline constexpr GuideSection advanced_constraints{"advanced.html", "constraints"};
inline constexpr GuideSection bridge_details{"details.html", "bridge-details"};
inline constexpr GuideSection revisions{"details.html", "revisions"};
inline constexpr GuideSection options{"details.html", "options"};
// Holds all 22 constants declared above, in the order they are declared. A section added above
// appears here only if it is also added to this list.
inline constexpr GuideSection every_section[] = {main_window,
                                                 properties,
                                                 wizard,
                                                 welcome,
                                                 vehicle_library,
                                                 vehicle_name,
                                                 iteration_history,
                                                 geometry_global,
                                                 geometry_span,
                                                 geometry_pier,
                                                 geometry_abutment,
                                                 spandrel_zone,
                                                 materials_masonry,
                                                 materials_backfill,
                                                 crushing_settings,
                                                 load_case,
                                                 add_load_case,
                                                 advanced_weights,
                                                 advanced_constraints,
                                                 bridge_details,
                                                 revisions,
                                                 options};

// The section of a page of the Properties dialog by its tab's caption ("Span 2"); the
// dialog's own section for a caption it does not know.
constexpr GuideSection properties_page(std::string_view caption)
{
    // Pairs the start of a tab caption with the section that tab opens, so "Span 1", "Span 2" and
    // so on all reach geometry_span.
    struct Page {
        std::string_view caption_start;
        GuideSection section;
    };
    // The trailing blanks in "Span ", "Pier ", "Abut " and "LC " make a caption match only when a
    // number or word follows, so "Spandrel" does not match "Span ". The first matching entry wins,
    // but no prefix here starts another, so the order does not matter for now. "Client details"
    // shares bridge_details.
    constexpr Page pages[] = {
        {"Global", geometry_global},
        {"Span ", geometry_span},
        {"Pier ", geometry_pier},
        {"Abut ", geometry_abutment},
        {"Masonry", materials_masonry},
        {"Backfill", materials_backfill},
        {"LC ", load_case},
        {"Weights", advanced_weights},
        {"Constraints", advanced_constraints},
        {"Bridge details", bridge_details},
        {"Client details", bridge_details},
        {"Revisions", revisions},
        {"Options", options},
    };
    for (const Page& page : pages) {
        // substr(0, n) on a caption shorter than n gives the whole caption and does not throw. So
        // "LC" (2 bytes) compared with "LC " is "LC" against "LC ", which is no match. An empty
        // caption matches no entry.
        if (caption.substr(0, page.caption_start.size()) == page.caption_start) {
            return page.section;
        }
    }
    // Reached for any caption no entry starts, including the empty one.
    return properties;
}

// The section of a dialog of the editor by its object name; the Properties dialog's own
// section for a dialog it does not know.
constexpr GuideSection editor_dialog(std::string_view object_name)
{
    // Comparisons are exact and case-sensitive. "Vehicle_form" and "vehicle_dialog" are different
    // names that lead to different sections.
    if (object_name == "SpandrelFrm") return spandrel_zone;
    if (object_name == "Loadcase_form") return add_load_case;
    if (object_name == "Adv_masonry_crushing_form") return crushing_settings;
    if (object_name == "Vehicle_form") return vehicle_library;
    // Both object names lead to the same vehicle-name section.
    if (object_name == "vehicle_dialog" || object_name == "vehicle_dialog2") return vehicle_name;
    return properties;
}
}  // namespace guide

}  // namespace tavo
