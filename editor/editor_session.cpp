// Headless model build and the fill step of the launchers.
#include "editor/editor_session.h"

#include "analysis/analysis_neighbours.h"
#include "analysis/project_reader.h"
#include "analysis/reset.h"
#include "analysis/session.h"

namespace tavo {

bool build_model_for_editor(AnalysisSession& session, const std::string& folder,
                            const std::string& stem)
{
    session.model_file_location.model_file_folder = folder;
    session.model_file_location.model_file_stem = stem;
    try {
        reset_analysis_state(session);
        // The dialog's model: without the records on a ring a span has lost, which the dialog
        // lists and leaves out.
        read_project_for_analysis(session, ProjectComment::passed_over,
                                  LostRingRecords::left_out);
        HostServices hosts;
        DefaultModelSteps steps;
        steps.build_block_model(session, hosts);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

bool fill_properties_form(Properties_form& form)
{
    if (!form.Form_Load()) return false;
    form.set_up_span_pages();
    return form.Form_Load();
}

}  // namespace tavo
