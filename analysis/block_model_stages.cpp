// The load and completion stages of the model build. They are empty until the fill-load,
// live-load and spandrel passes are built; the block loop already calls them in order.
#include "analysis/block_model_stages.h"

namespace tavo {

void add_block_fill_loads(AnalysisSession& /*session*/, BlockLoop& /*loop*/) {}

void add_block_live_loads(AnalysisSession& /*session*/, BlockLoop& /*loop*/) {}

void complete_block_model(AnalysisSession& /*session*/, const HostServices& /*hosts*/) {}

}  // namespace tavo
