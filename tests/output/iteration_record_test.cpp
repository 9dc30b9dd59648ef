// The iteration record: one line per solve, the header before the second record only, numbers
// in print form.
#include "output/iteration_record.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/test_files.h"

namespace tavo {
namespace {

TEST(IterationRecord, HeaderBeforeTheSecondRecordOnly)
{
    testing::ScratchFolder scratch;
    auto s = std::make_unique<AnalysisSession>();
    s->model_file_location.model_file_folder = scratch.folder();
    s->model_file_location.model_file_stem = "bridge";
    for (std::int16_t count = 1; count <= 3; ++count) {
        s->crushing_iteration_settings.analysis_count = count;
        append_iteration_record(*s, 0.5 * count);
    }
    EXPECT_EQ(testing::file_text(scratch.folder() + "bridge.rtf"),
              " 0 ,  .5 ,  0 \r\n"
              "Iteration, Load(kN), Radial Disp(mm)\r\n"
              " 1 ,  1 ,  0 \r\n"
              " 2 ,  1.5 ,  0 \r\n");
}

}  // namespace
}  // namespace tavo
