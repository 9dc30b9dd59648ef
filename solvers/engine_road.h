// The solver services of the engine road: the model handed to the engine library, its
// background solve started and one case's failure load factor read back. The table roads
// (internal simplex, MPS file, external readers) are not served here.
#pragma once

#include "analysis/analysis_neighbours.h"
#include "platform/host.h"
#include "solvers/engine_library.h"

namespace tavo {

// Borrows the library and the window's exit and timer hosts; owns nothing. `progress` may be
// null (no wait window).
class EngineRoadSolvers final : public SolverServices {
public:
    EngineRoadSolvers(EngineLibrary& engine, EngineExitHost& exit_host, EngineTimerHost& timer,
                      ProgressWindowHost* progress = nullptr);

    void send_model_to_engine(AnalysisSession& session, const HostServices& hosts) override;
    // When the solve could not be started (the road is unavailable) load_factor becomes the
    // no-solution value; the caller tests engine_unavailable before waiting for a solve.
    void start_engine_solve(AnalysisSession& session, const HostServices& hosts) override;
    void show_engine_load_factor(AnalysisSession& session, const HostServices& hosts,
                                 double& load_case) override;

    // Not on this road: each raises TavoError(ErrorKind::invalid_argument).
    void read_simplex_solution(AnalysisSession& session, const HostServices& hosts,
                               double& flag, SolutionRead read) override;
    void write_mps_file(AnalysisSession& session, const HostServices& hosts) override;
    void read_external_solution_xpress(AnalysisSession& session, const HostServices& hosts,
                                       SolutionRead read) override;
    void read_external_solution_pcx(AnalysisSession& session, const HostServices& hosts,
                                    SolutionRead read) override;

private:
    EngineLibrary& engine_;
    EngineExitHost& exit_host_;
    EngineTimerHost& timer_;
    ProgressWindowHost* progress_;
};

}  // namespace tavo
