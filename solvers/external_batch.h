// The external solvers' run scripts and the PCx option files: POSIX shell scripts with the
// steps of the original batch files, every path quoted for the shell and the solver called by
// its absolute path. The program's own current directory is never changed.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "analysis/session.h"
#include "platform/script_host.h"

namespace tavo {

inline constexpr const char* kPcxScriptName = "PCXRUN.bat";
inline constexpr const char* kXpressScriptName = "batch.bat";
inline constexpr const char* kXpressCommandScriptName = "batch.xlp";
inline constexpr const char* kXpressProgramName = "mp-opt";
inline constexpr const char* kPcxProgramName = "pcx";
// Folder of the XPRESS stand-in beside the program.
inline constexpr const char* kXpressFolderName = "xpressmp/";
inline constexpr const char* kOptionExtension = ".spc";
inline constexpr const char* kPcxSolutionExtension = ".out";
inline constexpr const char* kPcxReportExtension = ".log";
inline constexpr const char* kXpressSolutionExtension = ".ASC";
inline constexpr const char* kExternalErrorTitle = "TAVO Error!";

// Where the external solvers are found.
struct ExternalSolverSettings {
    std::string pcx_program;    // absolute path of the PCx program
    std::string xpress_folder;  // ending "/": the XPRESS program, its command script, batch.bat
};

// PCx beside the program, the XPRESS folder "xpressmp/" beside it. program_folder ends "/".
ExternalSolverSettings external_solvers_beside(const std::string& program_folder);

// True in a later pass of an iterative crushing analysis, and in every pass of a further
// crushing run (lone_crushing_case): only current_load_case is solved again. The run script
// and the PCx reader both go by it.
bool later_pass_runs_current_case_only(const AnalysisSession& session);

// model_file_folder + model_file_stem [+ load case] + extension.
std::string model_file(const AnalysisSession& session, const char* extension);
std::string model_case_file(const AnalysisSession& session, long load_case, const char* extension);

// The four lines of load case k's option file, CR LF ended.
std::string pcx_option_text(long load_case);

// The PCx run script for `cases`, in order. Per case: its option file copied to the common
// one, the common solution and report removed, the case's own removed when `exists` finds
// them, PCx run on the ".MPS" file, the results copied to the case's names, and last the
// case's option file removed: the sign for the reader that the case has finished. LF ended.
std::string pcx_script_text(const AnalysisSession& session, const std::vector<long>& cases,
                            const std::string& pcx_program,
                            const std::function<bool(const std::string&)>& exists);

// The XPRESS run script: into the XPRESS folder, the optimiser on the ".MAT" problem with the
// folder's command script, then the script removes itself, the sign that the solve has ended.
std::string xpress_script_text(const AnalysisSession& session,
                               const ExternalSolverSettings& settings);

// Writes the option file of every case of the run and the PCx script beside the model and
// starts the script. The cases are 1..load_case_count, or current_load_case alone in a later
// pass (iteration_load_case then names it). A file that cannot be written or a script that
// cannot be started is shown ("TAVO Error!") and sets abort_requested.
void start_pcx_batch(AnalysisSession& session, const HostServices& hosts,
                     const ExternalSolverSettings& settings, ScriptHost& scripts);

// Removes the previous ".ASC", writes the XPRESS script into the XPRESS folder and starts it;
// failures as for PCx.
void start_xpress_batch(AnalysisSession& session, const HostServices& hosts,
                        const ExternalSolverSettings& settings, ScriptHost& scripts);

}  // namespace tavo
