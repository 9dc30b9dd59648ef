// The central procedure of the analysis: by its mode it resets the analysis state, reads the
// working copy of the project, completes the block model, sizes the programme, hands it to the
// formulation and the chosen solver, reads the solution back and has the bridge drawn.
#pragma once

#include <cstdint>
#include <string>

#include "analysis/analysis_neighbours.h"
#include "analysis/session.h"
#include "platform/host.h"

namespace tavo {

// Modes of run_analysis_step (AnalysisMode). Below -1 (other than -999) redraws the input;
// 4 and above end the program.
inline constexpr std::int16_t kModeResetOnly = -999;
inline constexpr std::int16_t kModeRedrawInput = -2;
inline constexpr std::int16_t kModeLoadModel = -1;
inline constexpr std::int16_t kModeAssemble = 0;
inline constexpr std::int16_t kModeReadSolution = 1;
inline constexpr std::int16_t kModeRedrawResult = 2;  // 3 too
inline constexpr std::int16_t kModeEndProgram = 4;

inline constexpr const char* kWarningTitle = "TAVO";
inline constexpr const char* kBackfillBelowArchWarning =
    "Warning: detected areas where top of backfill is lower than the arch rings!";
inline constexpr const char* kFiniteStrengthRingWarning =
    "Warning: the use of finite strength masonry with inter-ring constraints\r\n"
    "has not been tested. Unexpected results may be obtained!";
inline constexpr const char* kSolvingStatus = "Solving...";
// First line of the message of a step that failed for a cause other than a file (the cause
// follows on the next line).
inline constexpr const char* kModelNotBuiltText = "The model could not be built";
inline constexpr const char* kSolutionNotReadText = "The solution could not be read";
inline constexpr const char* kDrawingNotMadeText = "The drawing could not be made";
// Blanks that clear the status bar.
inline constexpr int kClearedStatusWidth = 34;

// "Required space for .TAB file=" and the size of a dense (row_count + 1) x (column_count + 1)
// table of 8-byte numbers in megabytes, truncated to one decimal, in its signed number text,
// then "Mb": 2,999 rows and 3,999 columns give "Required space for .TAB file= 91.5Mb".
std::string tab_file_space_status(double row_count, double column_count);

// Runs one step of the analysis for `mode` (in/out: modes 1 to 3 write -2 back when no solution
// exists, and the drawing then shows the input only). Every neighbour in `neighbours` must be
// set (std::invalid_argument otherwise, before anything is done); hosts.messages and
// hosts.view_menu may be null (no messages shown, display flags kept).
// Failures of the steps never leave this function:
// - the project file cannot be read: "Input file has invalid format", the main window into its
//   no-model state, model_invalid set, and the call returns (mode 0 also sets load_factor to
//   -99999);
// - the programme's size is refused: that message, model_invalid set;
// - a value the model cannot be built with (ValueRefused): "Input file has invalid format",
//   the project's path and the error's line naming the section, item and value;
// - a file that is missing or cannot be read: "No such file, or path incorrect" (with the file
//   and what the project reads from it where the error names one);
// - any other failure (a table outgrown, an overflow, a division by zero): what could not be
//   done ("The model could not be built", "The solution could not be read", "The drawing could
//   not be made") and the error's text on the next line.
// After any of the last three the call goes on with the next step. A failure while the model
// is completed or handed on, or the programme sized, formulated or written, sets
// model_invalid; a failure while a solution is read sets load_factor to -99999; a failure
// while drawing only costs the picture.
// At most one error message is shown per call. Saving the picture in mode 1 fails silently.
void run_analysis_step(AnalysisSession& session, HostServices& hosts,
                       AnalysisNeighbours& neighbours, std::int16_t& mode);

}  // namespace tavo
