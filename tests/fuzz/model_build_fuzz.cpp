// Fuzz target of the whole model build: the reader, the block builder with the geometry files
// it opens, the ring interfaces, the spandrel geometry and the overrides (the central
// procedure's mode -1), then the sizing of the programme. An input is a project file followed by
// any companion files, each after a line "@@" and its extension (".tv1" .. ".tv8", ".adl",
// ".adr"); they are written beside the project under its stem. Input failures are shown by the
// procedure's own handler; an exception that escapes it, a sanitizer report or a model that
// breaks the builder's promises is a crash.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "analysis/analysis_neighbours.h"
#include "analysis/run_analysis_step.h"
#include "analysis/size_linear_programme.h"
#include "fuzz/fuzz_folder.h"
#include "project/limits.h"
#include "support/fake_neighbours.h"
#include "support/fakes.h"

namespace {

namespace fs = std::filesystem;
using namespace tavo;

constexpr std::array<std::string_view, 10> kCompanions = {".tv1", ".tv2", ".tv3", ".tv4", ".tv5",
                                                          ".tv6", ".tv7", ".tv8", ".adl", ".adr"};
constexpr std::string_view kMarker = "\n@@";

const testing::FuzzFolder& fuzz_folder()
{
    static const testing::FuzzFolder folder("tavo_build_fuzz");
    return folder;
}

// Splits the input into the project and its companions; a companion with an unknown
// extension is left out.
void write_inputs(std::string_view input)
{
    const testing::FuzzFolder& folder = fuzz_folder();
    std::error_code ignored;
    for (std::string_view extension : kCompanions) fs::remove(folder.file(extension), ignored);
    std::size_t marker = input.find(kMarker);
    testing::write_fuzz_file(folder.file(".tvx"), input.substr(0, marker));
    while (marker != std::string_view::npos) {
        const std::size_t start = marker + kMarker.size();
        const std::size_t line_end = input.find('\n', start);
        const std::string_view extension = input.substr(
            start, line_end == std::string_view::npos ? input.size() - start : line_end - start);
        marker = line_end == std::string_view::npos ? line_end : input.find(kMarker, line_end);
        if (line_end == std::string_view::npos) break;
        const std::string_view body =
            input.substr(line_end + 1, marker == std::string_view::npos ? std::string_view::npos
                                                                        : marker - line_end - 1);
        for (std::string_view known : kCompanions) {
            if (extension == known ||
                (extension.size() == known.size() + 1 &&
                 extension.substr(0, known.size()) == known && extension.back() == '\r')) {
                testing::write_fuzz_file(folder.file(known), body);
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    write_inputs(std::string_view(reinterpret_cast<const char*>(data), size));

    AnalysisSession s;
    s.solver_code = kSolverEngine;
    s.model_file_location.model_file_folder = fuzz_folder().folder();
    s.model_file_location.model_file_stem = "fuzz";
    testing::FakeMessageHost messages;
    testing::FakeNeighbours fakes;
    DefaultModelSteps model;
    AnalysisNeighbours neighbours{&model, &fakes.formulation, &fakes.solvers, &fakes.plotter,
                                  &fakes.main_window};
    HostServices hosts;
    hosts.messages = &messages;
    hosts.main_window = &fakes.main_window;

    std::int16_t mode = kModeLoadModel;
    run_analysis_step(s, hosts, neighbours, mode);
    // The handler shows at most one message per call.
    if (messages.shown.size() > 1) std::abort();
    if (s.model_invalid) return 0;
    if (s.bridge_data.span_count < 1 || s.bridge_data.span_count > kModelMaxSpans) std::abort();
    // A built model is sized the same way every time, or refused as too large.
    try {
        size_linear_programme(s, fakes.main_window);
        const LpDimensions first = s.lp_dimensions;
        size_linear_programme(s, fakes.main_window);
        if (s.lp_dimensions.row_count != first.row_count ||
            s.lp_dimensions.column_count != first.column_count) {
            std::abort();
        }
    } catch (const ProgrammeSizeRefused&) {
    }
    return 0;
}
