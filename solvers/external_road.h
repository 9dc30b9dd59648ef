// The table road with the external solvers: the internal simplex's read-out from the table
// road, and for solver codes 1 to 3 the MPS file, the run scripts and the two result readers.
#pragma once

#include <optional>

#include "analysis/analysis_neighbours.h"
#include "platform/script_host.h"
#include "solvers/external_batch.h"
#include "solvers/external_readers.h"
#include "solvers/least_force_equilibrium.h"
#include "solvers/run_control.h"
#include "solvers/table_road.h"

namespace tavo {

class ExternalRoadSolvers final : public SolverServices, public ExternalSolverBatches {
public:
    // Nothing is owned; `spinner` and `totals` may be null.
    ExternalRoadSolvers(TableRoadSolvers& table, ExternalSolverSettings settings,
                        ScriptHost& scripts, LoadCaseSpinnerHost* spinner = nullptr,
                        GrossTotalsStore* totals = nullptr);

    // Where the solvers are found; may be changed between analyses.
    ExternalSolverSettings settings;
    // Longest wait for a solver, ms.
    long wait_limit_ms = kExternalWaitLimitMs;

    void read_simplex_solution(AnalysisSession& session, const HostServices& hosts, double& flag,
                               SolutionRead read) override;
    void write_mps_file(AnalysisSession& session, const HostServices& hosts) override;
    void read_external_solution_xpress(AnalysisSession& session, const HostServices& hosts,
                                       SolutionRead read) override;
    void read_external_solution_pcx(AnalysisSession& session, const HostServices& hosts,
                                    SolutionRead read) override;
    // Not on this road: each raises TavoError(ErrorKind::invalid_argument).
    void send_model_to_engine(AnalysisSession& session, const HostServices& hosts) override;
    void start_engine_solve(AnalysisSession& session, const HostServices& hosts) override;
    void show_engine_load_factor(AnalysisSession& session, const HostServices& hosts,
                                 double& load_case) override;

    void start_xpress_batch(AnalysisSession& session, const HostServices& hosts) override;
    void start_pcx_batch(AnalysisSession& session, const HostServices& hosts) override;

private:
    ExternalReadHosts read_hosts();
    // After a crushing pass's read: the zones are sized from the least-force equilibrium.
    void choose_equilibrium(AnalysisSession& session, SolutionRead read);

    // The programme of the last MPS file of a finite-strength analysis, as formulated.
    std::optional<KeptProgramme> kept_;

    TableRoadSolvers& table_;
    ScriptHost& scripts_;
    LoadCaseSpinnerHost* spinner_;
    GrossTotalsStore* totals_;
};

}  // namespace tavo
