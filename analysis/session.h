// One analysis session: every record of the analysis state plus the module-level scalars. The
// main window owns one and passes it by reference; a test makes a fresh one. There is no
// global state. The host services are reached through HostServices, which owns nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "analysis/state.h"
#include "platform/host.h"
#include "project/project_format.h"  // kNoSolutionLoadFactor, a load factor meaning "no solution"

namespace tavo {

struct CrushingBoundProgramme;  // solvers/crushing_bound.h

// Solver codes held in AnalysisSession::solver_code; any value above 9 takes the engine road.
inline constexpr std::int16_t kSolverInternalSimplex = 0;
inline constexpr std::int16_t kSolverXpressBatch = 1;
inline constexpr std::int16_t kSolverXpressWindows = 2;
inline constexpr std::int16_t kSolverPcx = 3;
inline constexpr std::int16_t kSolverEngine = 10;

struct AnalysisSession {
    RunFolders run_folders;
    ModelFileLocation model_file_location;
    SavedProjectLocation saved_project_location;

    MaterialProperties material_properties;
    BridgeData bridge_data;
    BlockModel block_model;
    JointGeometry joint_geometry;
    SpringingCorners springing_corners;
    SpringingAngles springing_angles;
    RingInterfaceMatch ring_interface_match;
    ModelBuilderTables model_builder_tables;
    FillProfile fill_profile;
    SpandrelJointGeometry spandrel_joint_geometry;
    SpandrelLineHits spandrel_line_hits;

    BlockLoadTables block_load_tables;
    PointLoadList point_load_list;
    LoadItemTable load_item_table;
    AnalysisVehicleLibrary analysis_vehicle_library;
    AnalysisLoadCases analysis_load_cases;
    UnitTestLoad unit_test_load;
    UserShapeInput user_shape_input;

    LpDimensions lp_dimensions;
    LpRowBuffers lp_row_buffers;
    LpSolution lp_solution;
    SimplexTableau simplex_tableau;
    AnalysisResult analysis_result;
    LoadCaseResults load_case_results;
    CrushingDepths crushing_depths;
    ThrustResults thrust_results;
    CrushingIterationSettings crushing_iteration_settings;
    GrossDisplacementState gross_displacement_state;
    GrossDisplacementTracker gross_displacement_tracker;

    JobDetails job_details;
    DisplayFlags display_flags;
    ViewState view_state;
    EngineTransferState engine_transfer_state;

    // Per-call values of run_analysis_step; the call clears it at its start.
    AnalysisWorkingContext working_context;

    std::int16_t solver_code = kSolverEngine;  // SolverCode
    std::int16_t abort_requested = 0;          // 1 after Esc or Abort; tested by long loops
    double current_load_case = 1.0;            // the case shown, drawn and reported
    double iteration_load_case = 0.0;          // the case the crushing iterations run on
    // A further crushing run of the table roads, after the one on the first pass's critical
    // case: the case each of its passes solves alone (0 in the first run).
    std::int16_t lone_crushing_case = 0;
    std::string status_text;                   // shared message text of the error boxes
    double reading_project_file = 0.0;         // 1.0 while the project file is being read
    // 0.0 from the start of a solve until an external reader has waited for the solver's
    // files, 1.0 after: later reads of the same results neither wait nor choose the case again.
    double solver_results_ready = 0.0;
    // True once reading, building or handing on the model (or sizing or formulating its
    // programme) failed: what the session holds is no complete model. run_analysis_step's mode
    // 0 then sizes, formulates and solves nothing and sets load_factor to -99999, and the run
    // control and the Analyse command end the analysis at once as "no solution". The next
    // rebuild that runs through without a failure clears it.
    bool model_invalid = false;
    // A finite-strength analysis on a table road: the first pass's programme (no crushing
    // terms), kept by the road that formulated it, which bounds what the crushed joints carry.
    std::shared_ptr<const CrushingBoundProgramme> rigid_programme;
};

// The host services the analysis reaches the window and the operating system through. Any of
// them may be null where a caller needs none; nothing here is owned.
struct HostServices {
    MessageHost* messages = nullptr;
    StatusHost* status = nullptr;
    ViewMenuHost* view_menu = nullptr;
    FolderHost* folders = nullptr;
    EventPump* events = nullptr;
    MainWindowHost* main_window = nullptr;
};

}  // namespace tavo
