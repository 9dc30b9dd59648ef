// The joint file source the program builds with: the readers of the per-span geometry files,
// the abutment profiles and the displaced geometry.
#include <memory>

#include "analysis/block_model_builder.h"
#include "analysis/model_geometry_files.h"

namespace tavo {

std::unique_ptr<JointFileSource> make_joint_file_source()
{
    return make_geometry_file_source();
}

}  // namespace tavo
