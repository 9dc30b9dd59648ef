// The load and completion stages of the model build, called by the block loop in order.
#include "analysis/block_model_stages.h"

#include "analysis/model_fill_loads.h"
#include "analysis/model_live_loads.h"
#include "formulation/adv_char_changes.h"
#include "formulation/fill_element_table.h"
#include "formulation/fill_pressures.h"

namespace tavo {

void add_block_fill_loads(AnalysisSession& session, BlockLoop& loop)
{
    compute_block_fill_loads(session, loop);
}

void add_block_live_loads(AnalysisSession& session, BlockLoop& loop)
{
    place_block_point_loads(session, loop);
}

// The live loads finished, then the formulation's pre-processing in its fixed order: the
// overrides replace computed forces, the user's changes replace both, and the fill elements
// take their blocks from the final forces.
void complete_block_model(AnalysisSession& session, const HostServices& /*hosts*/)
{
    finish_point_loads(session);
    compute_fill_pressures(session);
    override_fill_pressures(session);
    apply_adv_char_changes(session, session.block_load_tables.adv_char_changes);
    build_fill_element_table(session);
}

}  // namespace tavo
