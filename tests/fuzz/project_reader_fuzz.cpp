// Fuzz target of the analysis reader of the project file. Each input is written as the working
// copy of a project in a folder of this process and read twice: as a first read after loading,
// and as the rebuild of a gross-displacement repeat run, which takes its angles from a ".tv0"
// file. Input failures are the reader's TavoError; anything else (another exception, a
// sanitizer report, a broken promise about the limits) is a crash.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "analysis/project_reader.h"
#include "analysis/reset.h"
#include "fuzz/fuzz_folder.h"
#include "platform/errors.h"
#include "project/limits.h"
#include "support/fakes.h"

namespace {

using namespace tavo;

// The folder of this process with the files the reader may open besides the project: a
// per-span geometry file for every span a project may have and a displaced-geometry file.
struct ReaderFolder : testing::FuzzFolder {
    ReaderFolder() : FuzzFolder("tavo_reader_fuzz")
    {
        for (int span = 0; span <= kModelMaxSpans; ++span) {
            testing::write_fuzz_file(file(".tv" + std::to_string(span)), "0 0\r\n");
        }
    }
};

const ReaderFolder& fuzz_folder()
{
    static const ReaderFolder folder;
    return folder;
}

// A session right after the reset of a project's loading, made once and copied for each input.
const AnalysisSession& pristine_session()
{
    static const AnalysisSession pristine = [] {
        AnalysisSession s;
        s.model_file_location.model_file_folder = fuzz_folder().folder();
        s.model_file_location.model_file_stem = "fuzz";
        reset_analysis_state(s);
        return s;
    }();
    return pristine;
}

// What every accepted project keeps to.
void check_accepted(const AnalysisSession& s)
{
    const bool within = s.bridge_data.span_count >= 1 &&
                        s.bridge_data.span_count <= kModelMaxSpans &&
                        s.analysis_load_cases.load_case_count >= 0 &&
                        s.analysis_load_cases.load_case_count <= kModelMaxLoadCases &&
                        s.load_item_table.max_load_items <= kModelMaxAxleLoadsPerLoadCase &&
                        s.fill_profile.fill_profile_point_count >= 0 &&
                        s.fill_profile.fill_profile_point_count <= kModelMaxFillProfilePoints &&
                        s.reading_project_file == 0.0;
    if (!within) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    testing::write_fuzz_file(fuzz_folder().project(),
                             std::string_view(reinterpret_cast<const char*>(data), size));
    static AnalysisSession s;
    s = pristine_session();

    bool first_read = true;
    try {
        read_project_for_analysis(s);
        check_accepted(s);
    } catch (const TavoError&) {
        first_read = false;
    }

    // The rebuild of a repeat run: tables of the first read reused, angles from the ".tv0" file,
    // passive zones from the support rotations, the engine's semicircle rule; the failure
    // reported through the seam, once.
    s.crushing_iteration_settings.analysis_count = first_read ? 1 : 0;
    s.gross_displacement_state.gross_displacement_option = 1.0;
    s.gross_displacement_state.displaced_geometry_written = 1.0;
    s.gross_displacement_state.passive_support_flags(2) = 0.25;
    s.solver_code = kSolverEngine;
    reset_analysis_state(s);
    testing::FakeMessageHost messages;
    testing::FakeMainWindowHost main_window;
    HostServices hosts;
    hosts.messages = &messages;
    hosts.main_window = &main_window;
    if (read_project_for_analysis_reporting(s, hosts)) {
        if (!messages.shown.empty()) std::abort();
        check_accepted(s);
    } else if (messages.shown.size() != 1 || main_window.visprops2_calls != 1) {
        std::abort();
    }
    return 0;
}
