/*
 * ExternalRoadSolvers passes the internal simplex and engine calls straight to TableRoadSolvers,
 * and adds the external solvers: writing the MPS file, starting the XPRESS and PCx run scripts,
 * and reading their results. For a finite-strength analysis, write_mps_file keeps the formulated
 * programme before the writer changes it. When rigid_crushing_depths holds, it also builds the
 * rigid bound programme from that kept copy. After a PCx analysis read, choose_equilibrium uses
 * the kept programme to replace the reduced costs with those of the least-force equilibrium. The
 * readers get their hosts from read_hosts, which builds them afresh on every call.
 */
#include "solvers/external_road.h"

#include <utility>

#include "platform/vb_math.h"
#include "solvers/crushing_bound.h"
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
    // Built on each read from the members, so a settings or wait_limit_ms changed between analyses
    // takes effect at the next read.
    ExternalReadHosts hosts;
    hosts.scripts = &scripts_;
    hosts.spinner = spinner_;
    hosts.totals = totals_;
    hosts.wait_limit_ms = wait_limit_ms;
    hosts.pcx_program = settings.pcx_program;
    return hosts;
}

void ExternalRoadSolvers::read_simplex_solution(AnalysisSession& session, const HostServices& hosts,
                                                double& flag, SolutionRead read)
{
    table_.read_simplex_solution(session, hosts, flag, read);
}

void ExternalRoadSolvers::write_mps_file(AnalysisSession& session, const HostServices& hosts)
{
    // Reset first, so an analysis without finite strength cannot leave an earlier analysis's
    // programme for choose_equilibrium.
    kept_.reset();
    if (session.crushing_iteration_settings.finite_strength_on == 1.0) {
        // Kept before the writer rescales its rows and releases the table.
        const LpDimensions& dims = session.lp_dimensions;
        const long cases = session.analysis_load_cases.load_case_count;
        const long m = dims.column_count;
        kept_ = keep_programme(session.lp_row_buffers.external_tableau, dims, cases,
                               to_int32(dims.row_count) + 1, m + 1, cases);
        // The first pass of a crushing run formulates the rigid programme, which bounds the
        // crushed factors of its later passes.
        if (rigid_crushing_depths(session)) {
            session.rigid_programme = std::make_shared<const CrushingBoundProgramme>(
                crushing_bound_programme(session, *kept_));
        }
    }
    tavo::write_mps_file(session, hosts);
}

void ExternalRoadSolvers::choose_equilibrium(AnalysisSession& session, SolutionRead read)
{
    // Only an analysis read of a finite-strength run with a kept programme, a found factor and no
    // abort chooses; a redraw read or a failed solve keeps the reduced costs as read.
    if (read != SolutionRead::analysis || !kept_ ||
        session.crushing_iteration_settings.finite_strength_on != 1.0 ||
        session.analysis_result.load_factor == kNoSolutionLoadFactor ||
        session.abort_requested != 0)
        return;
    Table1<double>& reduced = session.lp_solution.reduced_costs;
    const long m = session.lp_dimensions.column_count;
    // Slots 0 and m must both exist; costs[0] stays 0 and 1..m are copied, so costs has m + 1
    // entries in the same indexing.
    if (!reduced.contains(0L) || !reduced.contains(m)) return;
    std::vector<double> costs(static_cast<std::size_t>(m + 1), 0.0);
    for (long j = 1; j <= m; ++j) costs[static_cast<std::size_t>(j)] = reduced(j);
    // The case the reader made current, so the equilibrium is chosen for the critical case's own
    // programme.
    const long c = to_int32(session.current_load_case);
    const CaseProgramme programme = case_programme(*kept_, c);
    // On failure the reduced costs stay as read; they are written back only when the choice
    // succeeded.
    if (!choose_least_force_equilibrium(session, programme, costs)) return;
    for (long j = 1; j <= m; ++j) reduced(j) = costs[static_cast<std::size_t>(j)];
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
    // Runs after the reader has set current_load_case and the load factor that choose_equilibrium
    // checks; the XPRESS reader has no such step.
    choose_equilibrium(session, read);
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
