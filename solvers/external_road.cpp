#include "solvers/external_road.h"

#include <utility>

#include "solvers/mps_writer.h"

namespace tavo {

ExternalRoadSolvers::ExternalRoadSolvers(TableRoadSolvers& table, ExternalSolverSettings settings,
                                         ScriptHost& scripts, LoadCaseSpinnerHost* spinner,
                                         GrossTotalsStore* totals)
    : settings(std::move(settings)),
      table_(table),
      scripts_(scripts),
      spinner_(spinner),
      totals_(totals)
{
}

ExternalReadHosts ExternalRoadSolvers::read_hosts()
{
    ExternalReadHosts hosts;
    hosts.scripts = &scripts_;
    hosts.spinner = spinner_;
    hosts.totals = totals_;
    hosts.wait_limit_ms = wait_limit_ms;
    hosts.pcx_program = settings.pcx_program;
    return hosts;
}

void ExternalRoadSolvers::read_simplex_solution(AnalysisSession& session,
                                                const HostServices& hosts, double& flag,
                                                SolutionRead read)
{
    table_.read_simplex_solution(session, hosts, flag, read);
}

void ExternalRoadSolvers::write_mps_file(AnalysisSession& session, const HostServices& hosts)
{
    tavo::write_mps_file(session, hosts);
}

void ExternalRoadSolvers::read_external_solution_xpress(AnalysisSession& session,
                                                        const HostServices& hosts,
                                                        SolutionRead read)
{
    ExternalReadHosts r = read_hosts();
    tavo::read_external_solution_xpress(session, hosts, settings, r, read);
}

void ExternalRoadSolvers::read_external_solution_pcx(AnalysisSession& session,
                                                     const HostServices& hosts, SolutionRead read)
{
    ExternalReadHosts r = read_hosts();
    tavo::read_external_solution_pcx(session, hosts, r, read);
}

void ExternalRoadSolvers::send_model_to_engine(AnalysisSession& session, const HostServices& hosts)
{
    table_.send_model_to_engine(session, hosts);
}

void ExternalRoadSolvers::start_engine_solve(AnalysisSession& session, const HostServices& hosts)
{
    table_.start_engine_solve(session, hosts);
}

void ExternalRoadSolvers::show_engine_load_factor(AnalysisSession& session,
                                                  const HostServices& hosts, double& load_case)
{
    table_.show_engine_load_factor(session, hosts, load_case);
}

void ExternalRoadSolvers::start_xpress_batch(AnalysisSession& session, const HostServices& hosts)
{
    tavo::start_xpress_batch(session, hosts, settings, scripts_);
}

void ExternalRoadSolvers::start_pcx_batch(AnalysisSession& session, const HostServices& hosts)
{
    tavo::start_pcx_batch(session, hosts, settings, scripts_);
}

}  // namespace tavo
