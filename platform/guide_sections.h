// Where F1 opens the user's guide (guide/ beside the program) for each window: a page of the
// guide and the id of its section there (empty: the page's top).
#pragma once

#include <string_view>

namespace tavo {

struct GuideSection {
    std::string_view page;    // "loading.html"
    std::string_view anchor;  // "vehicle-library"
};

namespace guide {
inline constexpr GuideSection main_window{"index.html", ""};
inline constexpr GuideSection properties{"properties.html", "properties-dialog"};
inline constexpr GuideSection wizard{"getting_started.html", "wizard"};
inline constexpr GuideSection vehicle_library{"loading.html", "vehicle-library"};
inline constexpr GuideSection iteration_history{"main_window.html", "history"};
inline constexpr GuideSection every_section[] = {main_window, properties, wizard, vehicle_library,
                                                 iteration_history};
}  // namespace guide

}  // namespace tavo
