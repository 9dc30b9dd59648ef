/*
 * Converts between the editor's 21-point fill profile with its backing depth and the spandrel
 * dialog's values, and builds the summary line text for the Global page. load_spandrel_values
 * reads the profile as either one horizontal fill height or a list of user points, and
 * store_spandrel_values writes the dialog back, either from that height or from the 20 grid rows'
 * text. is_origin drives both the horizontal test and the place where the list of user points
 * ends.
 */
#include "editor/rules/spandrel_values.h"

#include "project/number_parsing.h"

namespace tavo {

namespace {

// Only coordinates 1 and 2 are compared, so coordinate 0 of a point never affects the test.
bool is_origin(const std::array<float, 3>& point)
{
    return point[1] == 0.0f && point[2] == 0.0f;
}

}  // namespace

bool fill_profile_is_horizontal(const FillProfilePoints& profile)
{
    // A horizontal store zeroes every point but point 1, so a profile with any second point
    // entered reads as user-defined.
    return is_origin(profile[2]);
}

SpandrelDialogValues load_spandrel_values(const FillProfilePoints& profile, float backing_depth)
{
    SpandrelDialogValues values;
    values.horizontal = fill_profile_is_horizontal(profile);
    if (values.horizontal) {
        // The horizontal fill height is kept in point 1's height, where store_spandrel_values puts
        // it.
        values.backfill_depth = profile[1][2];
    } else {
        // Point 0 is never read; with points 1 to 3 set and point 4 at (0, 0), three rows are
        // listed, and a profile with no zero point gives all 20.
        for (std::size_t p = 1; p <= 20 && !is_origin(profile[p]); ++p) {
            values.points.emplace_back(profile[p][1], profile[p][2]);
        }
    }
    values.with_backing = backing_depth > 0.0f;
    // A zero or negative depth gives with_backing false and a height of 0.
    values.backing_height = values.with_backing ? backing_depth : 0.0;
    return values;
}

void store_spandrel_values(const SpandrelDialogValues& values,
                           const std::array<std::pair<std::string, std::string>, 20>& grid_rows,
                           FillProfilePoints& profile, float& backing_depth)
{
    if (values.horizontal) {
        // Every point is cleared first, so old user points cannot survive and point 2 ends at (0,
        // 0), which marks the profile horizontal when it is read again.
        for (std::size_t p = 1; p <= 20; ++p) profile[p][1] = profile[p][2] = 0.0f;
        profile[1][2] = static_cast<float>(values.backfill_depth);
    } else {
        for (std::size_t p = 1; p <= 20; ++p) {
            // Grid row p - 1 feeds point p, so the first grid row becomes point 1.
            profile[p][1] = static_cast<float>(parse_number_text(grid_rows[p - 1].first));
            profile[p][2] = static_cast<float>(parse_number_text(grid_rows[p - 1].second));
        }
    }
    backing_depth = values.with_backing ? static_cast<float>(values.backing_height) : 0.0f;
}

std::string spandrel_summary_text(float backing_depth, bool horizontal,
                                  const std::string& depth_text)
{
    std::string text = backing_depth != 0.0f ? "Spandrel void: Backfill and backing\r\n"
                                             : "Spandrel void: Backfill only\r\n";
    if (horizontal) {
        text += "Backfill profile: Horizontal\r\n";
        text += "Height of fill (above span 1 springer, mm): " + depth_text + "\r\n";
    } else {
        text += "Fill profile: User-defined\r\n";
    }
    return text;
}

}  // namespace tavo
