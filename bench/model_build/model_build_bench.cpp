// Times the block model build of the largest bridge the project editor allows: 6 spans of 6
// rings, every ring as many blocks as the editor allows beside its support (a ring's blocks and
// its support's stay below 160), both abutments and the piers of 20 blocks each, masonry of
// finite strength. Prints the time of a
// first build (tables cleared and filled), of a rebuild as in a crushing iteration, and of the
// read that precedes each.
// Usage: model_build_bench [repetitions]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "analysis/block_model_builder.h"
#include "analysis/project_reader.h"
#include "analysis/reset.h"
#include "bench/common/bridge_projects.h"
#include "project/limits.h"

namespace {

using Clock = std::chrono::steady_clock;

// The bridge, in the layout the editor writes.
std::string largest_project()
{
    return tavo::bench::bridge_project({});
}

double milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

int main(int argc, char** argv)
{
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    namespace fs = std::filesystem;
    const fs::path folder =
        fs::temp_directory_path() / ("tavo_model_build_bench_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / "bridge.tvx", std::ios::binary) << largest_project();

    tavo::AnalysisSession session;
    session.model_file_location.model_file_folder = folder.string() + "/";
    session.model_file_location.model_file_stem = "bridge";
    const tavo::HostServices hosts;

    auto run = [&](short analysis_count, double& read_ms, double& build_ms) {
        read_ms = 0.0;
        build_ms = 0.0;
        for (int i = 0; i < repetitions; ++i) {
            session.crushing_iteration_settings.analysis_count = analysis_count;
            const auto t0 = Clock::now();
            tavo::reset_analysis_state(session);
            tavo::read_project_for_analysis(session);
            const auto t1 = Clock::now();
            tavo::build_block_model(session, hosts);
            const auto t2 = Clock::now();
            read_ms += milliseconds(t1 - t0);
            build_ms += milliseconds(t2 - t1);
        }
        read_ms /= repetitions;
        build_ms /= repetitions;
    };

    int status = 0;
    try {
        double read_first = 0.0, build_first = 0.0, read_again = 0.0, build_again = 0.0;
        run(0, read_first, build_first);
        run(1, read_again, build_again);
        // Every ring's support blocks, voussoirs and span end block; the right abutment's pass
        // has its support blocks only.
        const int passes = session.bridge_data.span_count + 1;
        long blocks = 0;
        for (int k = 1; k <= passes; ++k) {
            for (int r = 1; r <= session.block_model.span_ring_count(k); ++r) {
                blocks += session.block_model.span_joint_offset(k) +
                          session.block_model.ring_block_count(k, r) + (k < passes ? 1 : 0);
            }
        }
        std::printf("model_build: %d spans x %d rings, %d blocks per ring, %ld blocks built\n",
                    tavo::kEditorMaxSpans, tavo::kEditorMaxRingsPerSpan, tavo::bench::BridgeShape{}.ring_blocks, blocks);
        std::printf("first build   read %.3f ms  build %.3f ms  (mean of %d)\n", read_first,
                    build_first, repetitions);
        std::printf("rebuild       read %.3f ms  build %.3f ms  (mean of %d)\n", read_again,
                    build_again, repetitions);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "model_build: %s\n", e.what());
        status = 1;
    }
    fs::remove_all(folder);
    return status;
}
