// Reset of the analysis state before a project is read: defaults, cleared counters and the
// fixed table bounds that are the limits of the model.
#pragma once

#include "analysis/session.h"

namespace tavo {

// Texts the project details hold until the project supplies its own: "not entered" padded to
// the field's width.
inline constexpr const char* kNotEntered20 = "not entered         ";
inline constexpr const char* kNotEntered12 = "not entered ";

// Puts the analysis state into its empty form. Tables named here are re-dimensioned with lower
// bound 0 and cleared; the pressure areas, block corners, crushing factor and iteration load
// factors only while analysis_count is 0, so they survive the passes of an iterative analysis.
// scratch_folder takes model_file_folder as it is at the call. Everything else is kept:
// results, solver code, load case, flags, materials, load tables, view and display flags.
void reset_analysis_state(AnalysisSession& session);

}  // namespace tavo
