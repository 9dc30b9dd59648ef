/*
 * Serves the solver calls of the internal simplex road. Reading a solution uses the optimum kept
 * for the current load case in the case store, or a fresh capture of the session's tableau when
 * none is kept. Totals go to the injected store, or to a file-backed one made per call. Every
 * engine-side call raises an invalid_argument error through one helper.
 */
#include "solvers/table_road.h"

#include "platform/errors.h"
#include "platform/vb_math.h"

namespace tavo {

namespace {

// Marked noreturn because raise_error is expected to throw, so the engine stubs below need no
// return path.
[[noreturn]] void not_on_this_road(const char* what)
{
    raise_error(ErrorKind::invalid_argument,
                std::string(what) + " is not available on the internal simplex road");
}

}  // namespace

const SimplexCaseSolution* SimplexCaseStore::find(double load_case) const
{
    // With three kept optima, case 3 reads cases[2]; case 0, a negative case or case 4 gives null.
    const long c = to_int32(load_case);
    if (c < 1 || c > static_cast<long>(cases.size())) return nullptr;
    return &cases[static_cast<std::size_t>(c - 1)];
}

TableRoadSolvers::TableRoadSolvers(GrossTotalsStore* totals) : totals_(totals) {}

void TableRoadSolvers::read_simplex_solution(AnalysisSession& session, const HostServices& hosts,
                                             double&, SolutionRead read)
{
    // Built on every call, even when totals_ is set, so the fallback pointer stays valid until the
    // read-out returns.
    GrossTotalsFile file(session);
    GrossTotalsStore* totals = totals_ != nullptr ? totals_ : &file;
    if (const SimplexCaseSolution* kept = store_.find(session.current_load_case)) {
        tavo::read_simplex_solution(session, hosts, *kept, read, totals);
        return;
    }
    // The captured solution is a temporary that lives until the read-out returns.
    tavo::read_simplex_solution(session, hosts, capture_simplex_solution(session), read, totals);
}

void TableRoadSolvers::send_model_to_engine(AnalysisSession&, const HostServices&)
{
    not_on_this_road("send_model_to_engine");
}

void TableRoadSolvers::start_engine_solve(AnalysisSession&, const HostServices&)
{
    not_on_this_road("start_engine_solve");
}

void TableRoadSolvers::show_engine_load_factor(AnalysisSession&, const HostServices&, double&)
{
    not_on_this_road("show_engine_load_factor");
}

void TableRoadSolvers::write_mps_file(AnalysisSession&, const HostServices&)
{
    not_on_this_road("write_mps_file");
}

void TableRoadSolvers::read_external_solution_xpress(AnalysisSession&, const HostServices&,
                                                     SolutionRead)
{
    not_on_this_road("read_external_solution_xpress");
}

void TableRoadSolvers::read_external_solution_pcx(AnalysisSession&, const HostServices&,
                                                  SolutionRead)
{
    not_on_this_road("read_external_solution_pcx");
}

}  // namespace tavo
