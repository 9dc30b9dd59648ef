// The joint file source of the program until the geometry-file readers are built: a project
// that needs a per-span geometry file, an abutment profile or the displaced geometry fails
// with a file error, which the central procedure reports as a missing file.
#include <memory>
#include <string>

#include "analysis/block_model_builder.h"
#include "platform/errors.h"

namespace tavo {
namespace {

[[noreturn]] void not_read(const char* what)
{
    raise_error(ErrorKind::file, std::string("geometry file not read: ") + what);
}

class GeometryFilesNotRead final : public JointFileSource {
public:
    void read_user_span_corners(AnalysisSession&, BlockLoop&) override
    {
        not_read("per-span geometry file");
    }
    void begin_span_pass(AnalysisSession& session, BlockLoop&) override
    {
        const BridgeData& bridge = session.bridge_data;
        if (bridge.lhs_abutment_profile_on == 1.0 || bridge.rhs_abutment_profile_on == 1.0) {
            not_read("abutment profile");
        }
    }
    void read_support_joint(AnalysisSession&, BlockLoop&) override { not_read("support joint"); }
    void read_voussoir_joint(AnalysisSession&, BlockLoop&) override { not_read("ring joint"); }
    void read_span_end_block(AnalysisSession&, BlockLoop&) override { not_read("span end block"); }
    void end_ring(AnalysisSession&, BlockLoop&) override {}
    void end_span(AnalysisSession&, BlockLoop&) override {}
};

}  // namespace

std::unique_ptr<JointFileSource> make_joint_file_source()
{
    return std::make_unique<GeometryFilesNotRead>();
}

}  // namespace tavo
