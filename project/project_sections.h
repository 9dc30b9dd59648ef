// The project file's sections as plain values, and their texts in the writer's line layout.
// The project file writer of the editor gathers a ProjectFileSections from the dialog's
// controls and tables and hands it to write_project_sections; nothing here sees a control.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "project/block_numbering.h"
#include "project/editor_tables.h"

namespace tavo {

struct MaterialsSection {
    double masonry_unit_weight = 20;  // kN/m3, items 1, 2 and 4
    double fill_unit_weight = 18;     // kN/m3
    double friction_radial = 0.6;     // items 5 and 7
    double friction_tangential = 0.5;
    double uniform_pressure = 0;      // kN/m2; written negated as item 8
};

// One support line: height, top and base thickness (mm) and number of blocks.
struct SupportSection {
    double height = 1000;
    double thickness_top = 1000;
    double thickness_base = 1000;
    double block_count = 10;
};

struct RingSection {
    double block_count = 0;
    double thickness = 0;              // mm
    std::vector<int> fixed_blocks;     // blocks fixed to the ring below (never for ring 1)
};

struct SpanSection {
    double span = 5000;  // mm
    double rise = 1250;  // mm
    double left_angle = 998;   // rad; 999 user-defined shape, 998 automatic
    double right_angle = 998;
    int backfill_left = 1;     // 1 / 0
    int backfill_right = 1;
    std::vector<RingSection> rings;  // ring 1 first
    // The support at the left end, written before the span: always for spans 2 and up, for
    // span 1 only when the left abutment is modelled as blocks.
    std::optional<SupportSection> left_support;
};

struct MasonryStrengthSection {
    double strength = 10;  // N/mm2
    int method = -1;       // 1 Livesley, 0 Crisfield, -1 automatic
    double packed_iterations = 21;  // iterations + beta
    double tolerance = 0.5;         // %
};

struct UserShapeSection {
    int span = 1;
    std::vector<std::array<double, 2>> points;  // (x, y) mm
};

struct BackfillOptionsSection {
    int boussinesq = 1;       // 1 Boussinesq, 0 uniform dispersion
    double kp = 0;            // earth pressure coefficient; non-zero selects classical pressure
    double fill_barrel_friction = 1;  // rad
    int automatic_passive_zones = 1;
};

struct GlueRecord {
    FileBlock block;
    std::array<int, 3> flags{};  // rotation at extrados, at intrados, sliding
};

// A changed characteristic: the number, or nothing for "n" (not changed).
struct ChangeRecord {
    FileBlock block;
    std::array<std::optional<double>, 3> values;  // w (kN), pv, ph (kN/m2)
};

struct ProjectFileSections {
    MaterialsSection materials;
    double dispersal_angle = 0.7;  // rad, LOADDATA
    double bridge_width = 4000;    // mm
    double spandrel_wall_width = 0;
    float fill_height = 2000;      // mm, point 1 of the fill profile
    std::vector<SpanSection> spans;  // 1..6
    std::optional<SupportSection> right_support;
    std::optional<MasonryStrengthSection> masonry_strength;
    std::vector<UserShapeSection> user_shapes;  // ascending span numbers
    bool gross_displacement = false;
    BackfillOptionsSection backfill;
    float backing_depth = 0;
    std::vector<std::array<float, 2>> fill_profile;  // written when it has 2 points or more
    std::vector<GlueRecord> glue;
    std::vector<ChangeRecord> changes;
    std::vector<LibraryVehicle> vehicles;
    std::array<std::string, 10> job_details;
    // Per case, its vehicles: name and position (mm).
    std::vector<std::vector<std::pair<std::string, double>>> load_cases;
    // Written when not empty. A view, not a copy, of a comment that may be many megabytes: the
    // text must outlive the sections.
    std::string_view comments_rtf;
    CarriedFileValues carried;  // values no control shows, written back as read
};

// Writes the whole project file, "SYSTEMDATA" to "END", every line ending CR LF. Text items go
// through file_text_item. Raises ErrorKind::invalid_argument for a number that is not finite
// (no file may hold one).
void write_project_sections(std::ostream& out, const ProjectFileSections& sections);

// The packed iteration value of the crushing settings as the writer stores it.
double packed_iteration_value(const CrushingSettings& crushing);

}  // namespace tavo
