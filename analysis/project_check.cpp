// Dry run of the analysis reader and the model builder on a project file.
#include "analysis/project_check.h"

#include <exception>
#include <memory>

#include "analysis/analysis_neighbours.h"
#include "analysis/project_reader.h"
#include "analysis/reset.h"
#include "analysis/session.h"
#include "platform/host.h"

namespace tavo {

std::optional<std::string> analysis_refusal(const std::string& folder, const std::string& stem)
{
    try {
        // The session is its own, filled after the reset only from this folder and stem.
        auto session = std::make_unique<AnalysisSession>();
        session->model_file_location.model_file_folder = folder;
        session->model_file_location.model_file_stem = stem;
        reset_analysis_state(*session);
        // With passed_over, the reader scans the job comments but does not keep their text.
        read_project_for_analysis(*session, ProjectComment::passed_over);
        HostServices hosts;
        DefaultModelSteps steps;
        steps.build_block_model(*session, hosts);
    } catch (const std::exception& e) {
        const std::string what = e.what();
        // An exception with an empty message still yields a reason, so a refusal is never an empty
        // string.
        return what.empty() ? std::string("the model cannot be built") : what;
    }
    return std::nullopt;
}

}  // namespace tavo
