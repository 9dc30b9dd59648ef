// Records of the run around the model: folders and file names, project details for the
// report, the display flags and view, what was handed to the engine library, and the
// per-call working context of run_analysis_step. Every folder held as text ends with "/".
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "analysis/table_bounds.h"
#include "platform/checked_table.h"
#include "platform/item_reader.h"

namespace tavo {

struct RunFolders {
    std::string working_folder;       // this run's random working folder in the temp folder
    std::string settings_folder;      // per-user application-data folder (settings files)
    std::string working_stem = "temp";  // base name of the working copy and scratch files
    std::string start_up_directory;   // current directory at start-up, without a trailing "/"
};

// The project copy that the analysis reads.
struct ModelFileLocation {
    std::string model_file_folder;
    std::string model_file_stem;      // also the programme's problem name
    std::string scratch_folder;       // copy of model_file_folder made at each reset
};

// The user's project file.
struct SavedProjectLocation {
    std::string saved_project_name;
    std::string saved_project_folder;
};

// Project details printed in the report; fixed-width texts, "not entered" until the project
// supplies them.
struct JobDetails {
    std::string bridge_name;
    std::string bridge_elr;
    std::string bridge_number;
    std::string bridge_mileage;
    std::string bridge_stations;
    std::string assessor_name;
    std::string assessing_organisation;
    std::string bridge_type;
    std::string job_comments;         // rich text, lines ended CR LF
};

// The View menu's check marks, 1.0 / 0.0, copied before each drawing.
struct DisplayFlags {
    double show_ring_constraints = 0.0;
    double show_arch_centreline = 0.0;
    double show_dead_load_pressures = 0.0;
    double show_thrust_line = 0.0;
    double show_hinges = 0.0;
    double show_live_load_pressures = 0.0;
    double show_contacts = 0.0;
    double show_constraints = 0.0;
};

struct ViewState {
    double view_centre_x = 0.0;       // mm, a multiple of 50
    double view_centre_y = 0.0;       // mm, a multiple of 50
    double view_left = 0.0;           // mm, the drawing window; the plotter's own
    double view_right = 0.0;
    double view_bottom = 0.0;
    double view_top = 0.0;
    double zoom_factor = 0.0;         // 0 fit, 1 zoom in, 2 keep, 4 zoom out
    double zoom_level = 0.0;          // 1 = whole model, +-1 per zoom click
    double displacement_magnification = 0.0;
    std::int16_t redraw_in_progress = 0;  // 1 while a redraw runs; re-entry is refused
    // Pointer of the drawing: 0 arrow, 2 crosshair, 11 hourglass, 99 zoom tool armed or the
    // copy feedback. The view's commands read it here, never from the cursor shown.
    std::int16_t picture_pointer = 0;
};

// Numbers under which blocks, contacts, loads and bar elements went to the engine library.
struct EngineTransferState {
    std::int16_t engine_block_count = 0;         // number of the last block sent
    std::int16_t engine_contact_count = 0;       // number of the last contact sent
    std::int16_t engine_ring_contact_count = 0;  // contact count when the block sweep ended
    std::int16_t engine_bar_element_count = 0;
    Table1<std::int16_t> engine_load_counts{{0, bounds::kLoadCase}};  // loads sent per case
    // (span 0..7, ring 0..7, block 0..170) engine number of each block and of the contact on
    // its start face.
    Table3<std::int16_t> engine_block_numbers{
        {0, bounds::kEngineSpan}, {0, bounds::kEngineRing}, {0, bounds::kEngineBlock}};
    Table3<std::int16_t> engine_contact_numbers{
        {0, bounds::kEngineSpan}, {0, bounds::kEngineRing}, {0, bounds::kEngineBlock}};
    Table1<std::int16_t> engine_block_free_flags{{0, bounds::kEngineItem}};  // -1 ordinary, 0 end block
    Table1<std::int16_t> engine_contact_markers{{0, bounds::kEngineItem}};
    // (case 0..20, load 0..10000): 0 self weight, 1 horizontal fill, 2 vertical fill, 3 live.
    Table2<std::int16_t> engine_load_kinds{{0, bounds::kLoadCase}, {0, bounds::kEngineItem}};
    Table2<double> engine_live_load_widths{{0, bounds::kLoadCase}, {0, bounds::kEngineItem}};      // mm
    Table2<double> engine_live_load_magnitudes{{0, bounds::kLoadCase}, {0, bounds::kEngineItem}};  // kN
    Table2<float> engine_fill_load_points_x;     // (case, block) m; sized by the drawing
    Table2<float> engine_fill_load_points_y;
    Table1<std::int16_t> engine_marked_bar_blocks;  // made anew by each drawing
    Table1<double> engine_contact_forces{{0, bounds::kEngineItem}};     // kN
    Table1<double> engine_contact_positions{{0, bounds::kEngineItem}};  // mm from the face's middle
    std::int16_t engine_progress = 0;            // first engine iteration not yet listed
    std::int16_t engine_iteration_limit_hit = 0; // -1 once a case ended unconverged
    // True once a call found the engine library missing or incomplete: the engine road is
    // closed for the rest of the run (no transfer, no solve, no timer).
    bool engine_unavailable = false;
};

// Values the steps of one run_analysis_step call pass to each other. The call starts from a
// default-constructed context and discards it on return.
struct AnalysisWorkingContext {
    double spandrel_unit_weight = 0.0;     // kN/m3
    double spandrel_wall_width = 0.0;      // mm
    double fill_load_width = 0.0;          // mm
    double spandrel_header_value = 0.0;
    double spandrel_left_a = 0.0;
    double spandrel_left_b = 0.0;
    double spandrel_left_c = 0.0;
    double spandrel_left_d = 0.0;
    double spandrel_right_a = 0.0;
    double spandrel_right_b = 0.0;
    double spandrel_right_c = 0.0;
    double spandrel_right_d = 0.0;
    Table1<double> span_ring_block_total;  // (span 0..span_count + 1) blocks of all rings
    Table2<double> point_load_x;           // (case, load) mm along the bridge
    double extra_equality_row_count = 0.0; // 1.0 with glued joints or the SYSTEMDATA flag
    double top_face_inclination = 0.0;     // rad, of the block in hand
    double top_face_width = 0.0;           // mm, of the block in hand
    // The top support block's face S1-S2 runs backwards (S2 left of S1): the rings are wider
    // than the support's top and their extrados springings cross above it.
    bool top_face_backwards = false;
    // Enlargements of the growing point-load columns in this build (the live-load pass's g).
    std::int16_t point_load_growth = 0;
    // The span reader of the joint geometry pass. In a displaced-geometry rebuild the project
    // reader opens the ".tv0" file on it and leaves it standing after its two leading numbers,
    // at the first joint line; empty otherwise.
    std::optional<ItemReader> span_reader;
};

}  // namespace tavo
