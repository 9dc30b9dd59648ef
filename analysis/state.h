// The analysis module's state as plain records, one struct per record. The members keep the
// names the procedures use; AnalysisSession (analysis/session.h) holds one of each.
#pragma once

#include "analysis/state_loads.h"    // IWYU pragma: export
#include "analysis/state_model.h"    // IWYU pragma: export
#include "analysis/state_results.h"  // IWYU pragma: export
#include "analysis/state_run.h"      // IWYU pragma: export
