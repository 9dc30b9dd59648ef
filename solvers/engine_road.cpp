#include "solvers/engine_road.h"

#include <string>

#include "platform/errors.h"
#include "solvers/engine_driver.h"
#include "solvers/engine_transfer.h"

namespace tavo {

namespace {

[[noreturn]] void not_on_this_road(const char* what)
{
    raise_error(ErrorKind::invalid_argument,
                std::string(what) + " is not available on this road");
}

}  // namespace

EngineRoadSolvers::EngineRoadSolvers(EngineLibrary& engine, EngineExitHost& exit_host,
                                     EngineTimerHost& timer, ProgressWindowHost* progress)
    : engine_(engine), exit_host_(exit_host), timer_(timer), progress_(progress)
{
}

void EngineRoadSolvers::send_model_to_engine(AnalysisSession& session, const HostServices& hosts)
{
    // A refusal has already been shown and marked the model invalid (or the missing-library
    // path has run); nothing more to do here.
    static_cast<void>(tavo::send_model_to_engine(session, hosts, engine_, exit_host_, progress_));
}

void EngineRoadSolvers::start_engine_solve(AnalysisSession& session, const HostServices& hosts)
{
    // Not started: the missing-library message has been shown already, so no second error;
    // no factor of an earlier solve may stand.
    if (!tavo::start_engine_solve(session, hosts, engine_, timer_)) {
        session.analysis_result.load_factor = kNoSolutionLoadFactor;
    }
}

void EngineRoadSolvers::show_engine_load_factor(AnalysisSession& session,
                                                const HostServices& hosts, double& load_case)
{
    tavo::show_engine_load_factor(session, hosts, engine_, load_case);
}

void EngineRoadSolvers::read_simplex_solution(AnalysisSession&, const HostServices&, double&,
                                              SolutionRead)
{
    not_on_this_road("read_simplex_solution");
}

void EngineRoadSolvers::write_mps_file(AnalysisSession&, const HostServices&)
{
    not_on_this_road("write_mps_file");
}

void EngineRoadSolvers::read_external_solution_xpress(AnalysisSession&, const HostServices&,
                                                      SolutionRead)
{
    not_on_this_road("read_external_solution_xpress");
}

void EngineRoadSolvers::read_external_solution_pcx(AnalysisSession&, const HostServices&,
                                                   SolutionRead)
{
    not_on_this_road("read_external_solution_pcx");
}

}  // namespace tavo
