// The engine driver's frame of an engine analysis: closing the library's model (where a
// missing library is found and the program is led out), starting the background solve with
// the window's polling timer, and showing one load case's failure load factor.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "analysis/session.h"
#include "platform/host.h"
#include "solvers/engine_library.h"

namespace tavo {

// Title of the program's message boxes.
inline constexpr std::string_view kEngineMessageTitle = "TAVO";
inline constexpr std::string_view kMissingEngineLibraryText =
    "The analysis engine library tavo_1_5 is missing from the program's main directory or "
    "cannot be loaded. Please restore it and restart the program.";
inline constexpr std::string_view kEngineNoSolutionText =
    "Solution could not be found (structure may be 'geometrically locked' or unstable under "
    "self weight alone)";
// The reasons the library gives for a case without a factor.
inline constexpr std::string_view kEngineLockedText =
    "Solution could not be found (structure geometrically 'locked')";
// A case the engine gave up on (no sound solution found), before the note that the bridge's
// factor is not decided (undecided_case.h).
inline constexpr std::string_view kEngineGaveUpText =
    "Solution could not be found (the engine found no sound solution)";
inline constexpr std::string_view kEngineUnstableText =
    "Solution could not be found (structure unstable under self weight alone)";
inline constexpr std::string_view kFailureLoadFactorPrefix = "Failure load factor = ";

// The window polls the library this often while it solves, ms.
inline constexpr std::int32_t kEnginePollInterval = 100;
// Mouse pointer shown while an analysis runs.
inline constexpr std::int16_t kHourglassPointer = 11;
// Answers of the save prompt that let the exit go on.
inline constexpr std::int16_t kSavePromptYes = 2;
inline constexpr std::int16_t kSavePromptNo = 3;

// Discards the library's model. Returns the library's answer (1 while a solve is still
// running; 0 once discarded) and, on success, zeroes the block, contact and bar-element
// counters and the load counts of cases 1..20 (entry 0 is left).
// When the library cannot be called: marks the engine road unavailable
// (engine_unavailable), shows the missing-library message once, and takes the exit path: with
// a dirty project the save prompt, where any answer but yes (2) or no (3) returns 0 and leaves
// the program running; then the start-up directory, the working folder noted for deletion,
// and the end of the program. Returns 0 on that path too, so callers test
// engine_unavailable before any further call. Errors other than a missing library propagate.
std::int32_t close_engine_bridge(AnalysisSession& session, const HostServices& hosts,
                                 EngineLibrary& engine, EngineExitHost& exit_host);

// Starts the background solve of the model handed over: hourglass pointers, engine_progress 1,
// engine_iteration_limit_hit 0, TAVO_solve, then the polling timer at kEnginePollInterval.
// Returns true once started. With the engine road unavailable (known from an earlier call, or
// the library cannot be bound now) it shows the missing-library message and returns false
// having touched nothing else: no pointers, no solve, no timer.
bool start_engine_solve(AnalysisSession& session, const HostServices& hosts,
                        EngineLibrary& engine, EngineTimerHost& timer);

// Reads the failure load factor of load_case (rounded half to even to a 32-bit integer) into
// analysis_result.load_factor and shows it in the status bar. 999999999.0 (compared exactly),
// a factor that is not finite and a negative one store -99999 with the reason's text (see
// engine_no_solution_text), which also becomes the case's solver_messages_by_case entry
// (cleared for a solved case; an unsized table is left).
// Raises TavoError(ErrorKind::file) when the library cannot be called, ErrorKind::overflow
// for a case number outside the 32-bit range.
void show_engine_load_factor(AnalysisSession& session, const HostServices& hosts,
                             EngineLibrary& engine, double& load_case);

// Why load_case has no factor: no live load reached the bridge, a negative factor or the
// library's state (unstable under its own weight, locked, no live load), else the plain
// no-solution text.
std::string engine_no_solution_text(const AnalysisSession& session, EngineLibrary& engine,
                                    long load_case, double factor);

// "Failure load factor = " and Int(f x 100 + 0.5) / 100 in its shortest form ("1.24", "3",
// ".75", "-.5"). f must be finite.
std::string engine_load_factor_status(double f);

}  // namespace tavo
