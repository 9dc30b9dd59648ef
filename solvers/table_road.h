// The solver services of the internal simplex road (solver code 0): the per-case optima that
// the run control keeps, and the read-out of the case shown. The engine calls are not served.
#pragma once

#include <vector>

#include "analysis/analysis_neighbours.h"
#include "platform/host.h"
#include "solvers/simplex_readout.h"

namespace tavo {

// The optima of one analysis run, load case c at index c - 1.
struct SimplexCaseStore {
    std::vector<SimplexCaseSolution> cases;

    // The case's optimum, or null when the run kept none for it.
    const SimplexCaseSolution* find(double load_case) const;
};

class TableRoadSolvers final : public SolverServices {
public:
    // `totals` may be null: the totals file beside the model is used then.
    explicit TableRoadSolvers(GrossTotalsStore* totals = nullptr);

    SimplexCaseStore& case_store() { return store_; }
    const SimplexCaseStore& case_store() const { return store_; }

    // Reads the kept optimum of current_load_case; without one (a tableau solved outside the run
    // control) the tableau's own basis is read.
    void read_simplex_solution(AnalysisSession& session, const HostServices& hosts, double& flag,
                               SolutionRead read) override;

    // Not on this road: each raises TavoError(ErrorKind::invalid_argument).
    void send_model_to_engine(AnalysisSession& session, const HostServices& hosts) override;
    void start_engine_solve(AnalysisSession& session, const HostServices& hosts) override;
    void show_engine_load_factor(AnalysisSession& session, const HostServices& hosts,
                                 double& load_case) override;
    void write_mps_file(AnalysisSession& session, const HostServices& hosts) override;
    void read_external_solution_xpress(AnalysisSession& session, const HostServices& hosts,
                                       SolutionRead read) override;
    void read_external_solution_pcx(AnalysisSession& session, const HostServices& hosts,
                                    SolutionRead read) override;

private:
    SimplexCaseStore store_;
    GrossTotalsStore* totals_;
};

}  // namespace tavo
