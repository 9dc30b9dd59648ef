// Hands the rigid-block model to the engine library: the wait for an idle library, the new
// bridge with the analysis settings, then spans, rings and blocks once with their end blocks,
// loads, bar elements and contacts, then the contacts between rings and the constraints. The
// numbers everything went under are left in EngineTransferState for the drawing and the report.
#pragma once

#include <string>

#include "analysis/session.h"
#include "platform/host.h"
#include "solvers/engine_library.h"

namespace tavo {

// Title of the refusal message.
inline constexpr char kEngineTransferTitle[] = "TAVO";

// The first line of the message that refuses a model beyond the transfer tables; the reason
// follows on the next line.
inline constexpr char kEngineTransferRefusedText[] =
    "The bridge is too large to be handed to the analysis engine, and nothing was handed over:";

// Hands the model in `session` to `engine` (coordinates m, forces kN, angles degrees).
// First closes the library's previous model through close_engine_bridge, calling it again while
// it answers 1 (a solve still stopping), with the wait window cycling its bar 1..99, 0, 1.. and
// pending events let run once per pass; the window is shown only when there is a wait.
// Returns false, having sent nothing more, when:
// - the engine road is unavailable after the wait (the missing-library path has run);
// - the model is beyond the transfer tables (7 span entries, 7 rings, block index 169 of a
//   ring, 20 load cases, 10,000 blocks, contacts or loads of a case): the refusal message is
//   shown (when hosts.messages is set) and model_invalid is set, so no solve starts.
// Every transfer starts the numbering tables afresh, so nothing of an earlier model survives.
// The whole list of calls is worked out before the first is made: any other failure (a table
// subscript, an overflow) raises TavoError before TAVO_open_bridge, leaving the library empty
// and EngineTransferState cleared. Returns true once the model has been handed over.
// Sets span_ring_count of the right-abutment entry to 1.
bool send_model_to_engine(AnalysisSession& session, const HostServices& hosts,
                          EngineLibrary& engine, EngineExitHost& exit_host,
                          ProgressWindowHost* progress = nullptr);

// Why the model is beyond the engine transfer tables; empty when it fits. Looks only at the
// sizes (spans, rings, blocks per ring, load cases), not at the loads.
std::string engine_transfer_limit_reason(const AnalysisSession& session);

// Centroid of the quadrilateral P1, P4, P3, P2 (any unit): the area-weighted mean of the
// triangles (P1, P4, P3) and (P1, P2, P3); their plain mean when both areas are 0. The same
// bits as the engine's own rule.
void compute_quadrilateral_centroid(double& cx, double& cy, double x1, double y1, double x4,
                                    double y4, double x3, double y3, double x2, double y2);

}  // namespace tavo
