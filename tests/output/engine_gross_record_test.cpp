// The engine road's gross-displacement record: the joint records it takes from the library's
// blocks lie where the table road's ring chain puts them, and a solved pass's records build the
// displaced bridge again.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "analysis/analysis_neighbours.h"
#include "analysis/project_reader.h"
#include "analysis/reset.h"
#include "analysis/run_analysis_step.h"
#include "output/plot_bridge.h"
#include "output/plot_engine_results.h"
#include "output/plot_ring_steps.h"
#include "solvers/engine_library.h"
#include "solvers/engine_transfer.h"
#include "support/fakes.h"
#include "support/recording_engine.h"
#include "support/recording_surface.h"
#include "tests/support/test_files.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

using Record = std::vector<double>;

constexpr const char* kGrossSection =
    "OPTIONAL PARAMETERS\r\nGROSS_DISPLACEMENT_OPTIONS\r\n 1 \r\nEND_GROSS_DISPLACEMENT_OPTIONS";

// A fixture with the gross-displacement option on, as scratch/project.tvx, built as mode -1
// builds it.
struct GrossProject {
    testing::ScratchFolder scratch;
    AnalysisSession s;
    HostServices hosts;

    explicit GrossProject(const std::string& fixture)
    {
        std::string text = testing::file_text(fs::path(TAVO_FIXTURES_DIR) / fixture);
        if (text.find("GROSS_DISPLACEMENT_OPTIONS") == std::string::npos) {
            text = testing::replaced(text, "OPTIONAL PARAMETERS", kGrossSection);
        }
        std::ofstream(scratch.path() / "project.tvx", std::ios::binary) << text;
        s.model_file_location.model_file_folder = scratch.folder();
        s.model_file_location.model_file_stem = "project";
        build();
        EXPECT_EQ(s.gross_displacement_state.gross_displacement_option, 1.0);
    }
    void build()
    {
        reset_analysis_state(s);
        read_project_for_analysis(s);
        DefaultModelSteps model;
        model.build_block_model(s, hosts);
        model.match_ring_interfaces(s);
    }
    // Draws with `targets` in `mode`; the drawing must not fail.
    void plot(PlotTargets targets, std::int16_t mode)
    {
        testing::RecordingSurface surface;
        std::ostringstream script;
        testing::FakeMessageHost messages;
        HostServices with_messages;
        with_messages.messages = &messages;
        targets.surface = &surface;
        targets.script = &script;
        double zoom = 0.0;
        plot_bridge(s, with_messages, targets, mode, zoom);
        EXPECT_TRUE(messages.shown.empty()) << messages.shown.front().text;
    }
    // The joint records of the displaced-geometry file, its header line left out.
    std::vector<Record> records() const
    {
        std::istringstream in(testing::file_text(scratch.path() / "project.tv0"));
        std::string line;
        std::getline(in, line);
        EXPECT_EQ(line, " 0  0 \r");
        std::vector<Record> out;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            Record r;
            for (double v; fields >> v;) r.push_back(v);
            out.push_back(r);
        }
        return out;
    }
};

std::vector<Record> table_road_records(const std::string& fixture)
{
    GrossProject p(fixture);
    p.s.solver_code = kSolverInternalSimplex;
    TableRoadRingSteps steps;
    p.plot(PlotTargets{nullptr, nullptr, nullptr, nullptr, &steps}, kModeLoadModel);
    return p.records();
}

// On the bridge as built (the input drawing, nothing displaced) both roads record the same
// joints: same count, same ends, same directions, span by span and ring by ring.
TEST(EngineGrossRecord, InputRecordsMatchTheTableRoads)
{
    for (const std::string fixture : {"gross/single_span_gross.tvx", "two_span.tvx"}) {
        SCOPED_TRACE(fixture);
        const std::vector<Record> table = table_road_records(fixture);

        GrossProject p(fixture);
        p.s.solver_code = kSolverEngine;
        testing::RecordingEngine engine;
        testing::FakeEngineExitHost exit_host;
        ASSERT_TRUE(send_model_to_engine(p.s, p.hosts, engine, exit_host));
        p.plot(PlotTargets{nullptr, nullptr, &engine, nullptr, nullptr}, kModeLoadModel);
        EXPECT_EQ(p.s.gross_displacement_state.displaced_geometry_written, 1.0);
        const std::vector<Record> drawn = p.records();

        ASSERT_EQ(drawn.size(), table.size());
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            SCOPED_TRACE(i + 1);
            ASSERT_EQ(drawn[i].size(), 5u);
            ASSERT_EQ(table[i].size(), 5u);
            for (int f = 0; f < 4; ++f) EXPECT_NEAR(drawn[i][f], table[i][f], 1e-3) << f;
            EXPECT_NEAR(drawn[i][4], table[i][4], 1e-6);
        }
    }
}

// A solved pass on the real library: the records move with the mechanism, the quarter point
// reports its movement, and the next build reads the records back into the displaced blocks.
TEST(EngineGrossRecord, SolvedPassBuildsTheDisplacedBridgeAgain)
{
    GrossProject p("gross/single_span_gross.tvx");
    p.s.solver_code = kSolverEngine;
    DynamicEngineLibrary engine(std::string(TAVO_BINARY_DIR) + "/bin/");
    ASSERT_TRUE(engine.available());
    testing::FakeEngineExitHost exit_host;
    ASSERT_TRUE(send_model_to_engine(p.s, p.hosts, engine, exit_host));
    const PlotTargets targets{nullptr, nullptr, &engine, nullptr, nullptr};
    p.plot(targets, kModeLoadModel);  // arms the quarter point on the bridge as built
    const std::vector<Record> built = p.records();

    ASSERT_EQ(engine.TAVO_solve(), 0);
    std::int32_t finished = 0, current = 0, iterations = 0;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (finished == 0 && std::chrono::steady_clock::now() < give_up) {
        engine.TAVO_get_status(&finished, &current, &iterations);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_NE(finished, 0);
    p.s.current_load_case = 1;
    p.plot(targets, kModeReadSolution);
    const std::vector<Record> moved = p.records();
    ASSERT_EQ(moved.size(), built.size());
    double largest = 0.0;
    for (std::size_t i = 0; i < moved.size(); ++i) {
        largest = std::max(largest, std::hypot(moved[i][2] - built[i][2], moved[i][3] - built[i][3]));
    }
    EXPECT_GT(largest, 10.0);  // mm: the drawn mechanism, about a ring depth at its largest
    const GrossDisplacementState& gross = p.s.gross_displacement_state;
    EXPECT_NE(gross.gross_vertical_displacement, 0.0);
    EXPECT_LT(std::fabs(gross.gross_vertical_displacement), 2 * largest);
    EXPECT_TRUE(std::isfinite(gross.gross_closure_error));

    // Displaced blocks of ring 1 before the rebuild, in metres.
    const EngineTransferState& t = p.s.engine_transfer_state;
    const double scale = engine_displacement_scale(
        p.s.view_state.displacement_magnification, p.s.block_model.ring_thickness(1, 1),
        get_engine_max_displacement(engine, 1));
    const long blocks = p.s.block_model.ring_block_count(1, 1);
    std::vector<std::array<double, 8>> displaced(static_cast<std::size_t>(blocks) + 1);
    for (long j = 1; j <= blocks; ++j) {
        auto& v = displaced[static_cast<std::size_t>(j)];
        ASSERT_EQ(engine.TAVO_get_displaced_block(1, t.engine_block_numbers(1, 1, j), scale, &v[0],
                                                  &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]),
                  0);
    }
    engine.TAVO_close_bridge();

    ASSERT_EQ(gross.displaced_geometry_written, 1.0);
    ASSERT_NO_THROW(p.build());
    // Each rebuilt block starts at its displaced first face (corners 1 and 2, I1 and E1, the
    // library's P1 and P2); the last one ends at its displaced far face (corners 4 and 3, P4 and
    // P3). Heights from block 1's I1, as the rebuilt frame has its own springing level.
    const BlockModel& m = p.s.block_model;
    const double x0 = m.block_corner_x(1, 1, 1, 1);
    const double y0 = m.block_corner_y(1, 1, 1, 1);
    const auto& first = displaced[1];
    auto expect_corner = [&](long j, int corner, double x, double y) {
        EXPECT_NEAR(m.block_corner_x(1, 1, j, corner) - x0, 1000 * (x - first[0]), 1e-3);
        EXPECT_NEAR(m.block_corner_y(1, 1, j, corner) - y0, 1000 * (y - first[1]), 1e-3);
    };
    for (long j = 1; j <= blocks; ++j) {
        SCOPED_TRACE(j);
        const auto& v = displaced[static_cast<std::size_t>(j)];
        expect_corner(j, 1, v[0], v[1]);
        expect_corner(j, 2, v[6], v[7]);
        if (j == blocks) {
            expect_corner(j, 4, v[2], v[3]);
            expect_corner(j, 3, v[4], v[5]);
        }
    }
}

}  // namespace
}  // namespace tavo
