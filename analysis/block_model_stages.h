// Stages of the model build that the fill-load, live-load and spandrel passes provide: the
// builder calls them at their places in the block loop and after it.
#pragma once

#include "analysis/block_model_builder.h"

namespace tavo {

// Fill load and pressure areas of block `loop.block`, after its polar geometry; acts on the
// blocks of the top ring at the first build only.
void add_block_fill_loads(AnalysisSession& session, BlockLoop& loop);

// Live point loads of every load case on the block's top face, after its fill loads.
void add_block_live_loads(AnalysisSession& session, BlockLoop& loop);

// After the block loop: the live loads finished, the fill-pressure pre-processing and the
// spandrel courses.
void complete_block_model(AnalysisSession& session, const HostServices& hosts);

}  // namespace tavo
