// The spandrel zone dialog's values without its widgets: what it shows for a fill profile and a
// backing height, what it stores back, and the summary the Global page shows.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace tavo {

// The editor's fill profile: points 0..20 by coordinate 0..2 (1 x, 2 height; mm).
using FillProfilePoints = std::array<std::array<float, 3>, 21>;

inline constexpr double kDefaultBackingHeight = 500.0;  // mm, when backing is first chosen

struct SpandrelDialogValues {
    bool horizontal = true;
    double backfill_depth = 0.0;  // mm, the horizontal fill's height
    // The user-defined profile's points (x, height) in mm, up to the first (0, 0) point.
    std::vector<std::pair<double, double>> points;
    bool with_backing = false;
    double backing_height = 0.0;  // mm
};

// A profile is horizontal exactly when its point 2 is (0, 0).
bool fill_profile_is_horizontal(const FillProfilePoints& profile);

SpandrelDialogValues load_spandrel_values(const FillProfilePoints& profile, float backing_depth);

// Stores the dialog: a horizontal profile becomes point 1 = (0, depth) and every other point 0;
// otherwise the 20 grid rows, each (x, height) as typed ("" is 0), are stored as they stand.
// backing_depth becomes the backing height (0 for fill only).
void store_spandrel_values(const SpandrelDialogValues& values,
                           const std::array<std::pair<std::string, std::string>, 20>& grid_rows,
                           FillProfilePoints& profile, float& backing_depth);

// The Global page's summary, each line ended by CR LF; `depth_text` is the fill height as the
// user's number text.
std::string spandrel_summary_text(float backing_depth, bool horizontal,
                                  const std::string& depth_text);

}  // namespace tavo
