// A project file read and its model completed as the central procedure's mode -1 does: block
// model, ring interfaces, spandrel geometry and the changes of block characteristics. For tests
// that start from a project file and look at the model or what is made of it.
#pragma once

#include <string>

#include "analysis/analysis_neighbours.h"
#include "analysis/project_reader.h"
#include "analysis/reset.h"
#include "analysis/session.h"

namespace tavo::testing {

// Resets `s`, reads `folder``stem`.tvx into it (`folder` ends in a separator) and completes the
// model. Other settings of `s` (the solver code) stay as the caller set them.
inline void read_and_build_project(AnalysisSession& s, const std::string& folder,
                                   const std::string& stem)
{
    s.model_file_location.model_file_folder = folder;
    s.model_file_location.model_file_stem = stem;
    reset_analysis_state(s);
    read_project_for_analysis(s);
    HostServices hosts;
    DefaultModelSteps steps;
    steps.build_block_model(s, hosts);
    steps.match_ring_interfaces(s);
    AnalysisWorkingContext& ctx = s.working_context;
    steps.prepare_spandrel_geometry(s, ctx.spandrel_left_a, ctx.spandrel_left_b,
                                    ctx.spandrel_right_c, ctx.spandrel_right_d);
    steps.apply_adv_char_changes(s, s.block_load_tables.adv_char_changes);
}

}  // namespace tavo::testing
