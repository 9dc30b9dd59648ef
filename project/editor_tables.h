// The project editor's own tables: the vehicle library, the load cases, the fill profile, the
// backing depth, the per-block override flags and the masonry crushing settings. The reader
// into the editor fills them and the writer writes them; the editor session owns them, so two
// sessions never share one. No control is involved here.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "project/limits.h"

namespace tavo {

// One axle of a library vehicle: position from the vehicle's reference point (mm), width over
// which the load spreads (mm), load (kN).
struct LibraryAxle {
    double position = 0.0;
    double width = 0.0;
    double intensity = 0.0;
};

struct LibraryVehicle {
    std::string name;
    std::vector<LibraryAxle> axles;  // 1..kModelMaxAxlesPerVehicle once stored
};

// `VehicleLibrary`: vehicles in library order; vehicle k is vehicles[k - 1]. The vehicle list
// of the vehicle library dialog shows the names in this order.
struct VehicleLibrary {
    std::vector<LibraryVehicle> vehicles;
    std::int16_t library_max_axles = 1;  // largest axle count + 1, at least 1
    std::int16_t library_vehicle_count() const { return static_cast<std::int16_t>(vehicles.size()); }
};

// One vehicle slot of a load case: the vehicle's name (a key into the library) and its position
// on the bridge as the text of a number (file notation as read, the user's notation as typed).
struct LoadCaseVehicle {
    std::string name;
    std::string position;
};

// `LoadCaseTable`: cases 0..20 with slots 0..6 (case 0 and slot 0 unused). Only the counts are
// authoritative; slots beyond a case's count may keep old entries.
struct LoadCaseTable {
    struct Case {
        std::int16_t vehicle_count = 0;
        std::array<LoadCaseVehicle, kEditorMaxVehiclesPerLoadCase + 1> entries{};
    };
    std::int16_t editor_load_case_count = 0;
    std::array<Case, kEditorMaxLoadCases + 1> cases{};
};

// `editor_fill_profile`: points 0..20 by coordinate 0..2 (1 horizontal, 2 height; mm, single
// precision). A flat fill has only point 1 = (0, height).
struct EditorFillProfile {
    std::array<std::array<float, 3>, kEditorMaxFillProfilePoints + 1> points{};
    float height() const { return points[1][2]; }
    // The points the file carries: 1 and 2, then each further point up to the first one after
    // point 2 at 0, 0 (an empty row of the dialog); at most 20. 1 when point 2 is at 0, 0
    // (flat), as the dialog reads it. A point at x = 0 and another height is carried.
    int written_point_count() const;
};

// `block_override_flags`: per block-grid row (0 = heading) and column 3..5, 1 when the user
// set that value. Rows beyond the vector's size have no flags.
struct BlockOverrideFlags {
    std::vector<std::array<std::int16_t, 6>> rows;
    std::int16_t at(std::size_t row, int column) const;
    void set(std::size_t row, int column, std::int16_t value);  // grows the table as needed
    bool any(std::size_t row) const;   // one of columns 3..5 set
    bool all(std::size_t row) const;   // all three set
};

// Solution method of a finite-strength analysis as the crushing dialog selects it.
enum class CrushingMethod : std::int16_t { none = -2, automatic = -1, crisfield = 0, livesley = 1 };

// Values of the advanced masonry crushing dialog (its defaults).
struct CrushingSettings {
    CrushingMethod method = CrushingMethod::automatic;
    double max_iterations = 20;          // 1..99
    double convergence_beta = 1.0;       // 0.1..1
    double tolerance_percent = 0.5;      // 0.0001..10
};

// What the editor keeps besides its dialog's controls.
// Values of the project file that the analysis reads but no control of the dialog shows; read
// with the file and written back as read, so a round trip through the dialog changes nothing.
// An empty optional follows the field the writer would use (item 2 of MATERIALS follows the
// masonry unit weight).
struct CarriedFileValues {
    std::optional<double> spandrel_unit_weight;  // MATERIALS item 2, kN/m3
    std::optional<double> materials_item_4;      // MATERIALS item 4, kN/m3 (not analysed)
    std::optional<double> spandrel_friction;     // MATERIALS item 7
    std::optional<double> fill_load_width;       // BRIDGEDATA item 4, mm
    // MATERIALS item 8's magnitude (kN/m2) beside a Kp other than 0, which the dialog's
    // pressure options do not hold together.
    std::optional<double> uniform_pressure;
    // BRIDGEDATA's fill depth (mm) where the fill profile's first point gives another height:
    // written back while that point keeps the height it was read with.
    std::optional<float> fill_depth;
    float fill_profile_first_height = 0.0f;
    // BRIDGEDATA's spandrel model flag 1 and the spandrel block after the spans: its marker
    // and its numbers as read (header, then per end and span the counts and offsets). Written
    // only while the dialog has the number of spans it was read with.
    int spandrel_model_spans = 0;
    // End supports whose outline comes from the abutment profile files (".adl", ".adr"):
    // headers "P999DATA_" k instead of "PIERDATA_" k.
    bool left_profile = false;
    bool right_profile = false;
    std::string spandrel_marker;
    std::vector<std::string> spandrel_block;
    // Per user-defined span, a per-span geometry file the span's points do not fit to (made by
    // hand, or stored without points): its text, kept while the span's rings and points stay
    // as they were read (`inputs`, the dialog's texts of them).
    struct StoredSpanGeometry {
        std::string text;
        std::vector<std::string> inputs;
    };
    std::map<int, StoredSpanGeometry> stored_span_geometry;
};

struct EditorTables {
    CarriedFileValues carried;
    VehicleLibrary vehicle_library;
    LoadCaseTable load_case_table;
    EditorFillProfile editor_fill_profile;
    float backing_depth = 0.0f;  // mm above the extrados springers; 0 = fill only
    BlockOverrideFlags block_override_flags;
    CrushingSettings crushing;
};

// A text item as the file can carry it: commas, CR and LF become blanks, blanks and tabs at
// both ends are trimmed, and a leading double quote (which would start a quoted item) becomes a
// blank too. Names used as keys go through the same function, so a load case still finds its
// vehicle.
std::string file_text_item(std::string_view text);

// Blanks and tabs trimmed from both ends, as both readers of the project file trim an item.
std::string trim_blanks(std::string_view text);

}  // namespace tavo
