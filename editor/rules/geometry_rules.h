// Rules of the Geometry pages that need no widget: the automatic springing angle, the edit marks
// the advanced-property warnings read, the tab index of a page, and the geometry validation run
// on OK over a plain record of the pages' values. Lengths mm, angles rad.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/host.h"
#include "project/limits.h"
#include "project/project_format.h"

namespace tavo {

// Springing angle of a circular segment of span L and rise h: the inclination of the radius at
// the springing above the horizontal, rounded to 3 decimals. Empty when L or h is not positive.
std::optional<double> automatic_springing_angle(double span_length, double rise);

// Angle fields' sentinels in the project file (kAutomaticAngle: project_format.h).
inline constexpr double kUserShapeAngle = kUserDefinedSpanAngle;

// Kinds of edits since the dialog loaded (pending_change_kind): 0 none, 1 structural, 3 geometry,
// otherwise a sum of 4 (block weights), 8 (vertical fill pressure) and 16 (horizontal pressure).
// A kind bit (4, 8 or 16) is added only to 0 or a sum of the other two bits.
inline constexpr std::int16_t kWeightsChanged = 4;
inline constexpr std::int16_t kVerticalPressureChanged = 8;
inline constexpr std::int16_t kHorizontalPressureChanged = 16;
std::int16_t set_structural(std::int16_t pending_change_kind);
std::int16_t mark_geometry(std::int16_t pending_change_kind);
std::int16_t mark_change_kind(std::int16_t pending_change_kind, std::int16_t bit);
inline std::int16_t mark_weights(std::int16_t pending_change_kind)
{
    return mark_change_kind(pending_change_kind, kWeightsChanged);
}

// Tab index of span n in the Geometry tab set: 2n - 1, or 2n when the "Abut 1" page exists.
int span_tab_index(int span, bool left_abutment_page);

// What a Geometry tab caption names: its first letter (G, A, S or P) and the number in its last
// character (0 for "Global").
struct GeometryPageRef {
    char kind = 'G';
    int number = 0;
};
GeometryPageRef geometry_page_of_caption(const std::string& caption);

// The pages' values as the validation reads them. Grid cells keep their text, since an empty
// cell is a failure of its own.
struct GeometrySpanRecord {
    bool user_defined = false;
    double span_length = 5000.0;  // mm
    double rise = 1250.0;         // mm
    double angle_left = 0.0;      // rad, or kUserShapeAngle
    double angle_right = 0.0;     // rad, or kUserShapeAngle
    struct Point {
        std::string x;
        std::string y;
    };
    std::vector<Point> points;  // point 1 first (the origin)
    struct Ring {
        std::string blocks;
        std::string thickness;
    };
    std::vector<Ring> rings;  // ring 1 first
};

struct GeometrySupportRecord {
    double top = 1000.0;    // mm
    double base = 1000.0;   // mm
    double blocks = 10.0;   // blocks of the support
};

struct GeometryRecord {
    std::vector<GeometrySpanRecord> spans;  // span 1 first
    // Index 0 the left abutment, 1..N-1 the piers, N+1 the right abutment.
    std::array<GeometrySupportRecord, kEditorMaxSpans + 2> supports{};
    bool left_abutment_modelled = false;   // GlEndblock1
    bool right_abutment_modelled = false;  // GlEndblock2
};

// The grid cell the cursor is taken to after a failure: kind 1 or 2 is the x or y column of the
// points grid (row = point), kind 3 the rings grid (row = ring, column 1 blocks, 2 thickness).
struct GeometryCell {
    int span = 0;
    int kind = 0;
    int row = 0;
    int column = 0;
};

struct GeometryValidation {
    bool failed = false;
    std::optional<GeometryCell> cell;  // set when the failure goes to a cell
    // Piers whose base was raised to their top (a message each): (support index, new base mm).
    std::vector<std::pair<int, double>> base_resets;
};

// Texts of the validation's messages (codes 1, 3, 4, 5, 8, 9) and questions (1, 3, 4, 5); CR is a
// lone carriage return and numbers have no leading blank.
std::string geometry_message_text(int code, int span, int point_or_ring);
std::string geometry_question_text(int code, int pier_or_span);
std::string unbuildable_span_message(int span);

// Runs the checks of OK in order: every point and ring cell filled and sensible, then the limit
// checks on piers, end abutments and blocks per ring. Messages and questions go to `messages`
// (title "TAVO", exclamation); the first hard failure, or a No, ends the run with failed set.
// `geometry` is updated for message 9 (a pier's base raised to its top), which stands even when
// a later question is answered No.
GeometryValidation validate_geometry(GeometryRecord& geometry, MessageHost& messages);

}  // namespace tavo
