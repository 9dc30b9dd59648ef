// Supports of no blocks (a block count of 0, which the readers accept) in every position, through
// the built runner: the engine's factors are the internal simplex's and its mirror image's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "tools/runner_output.h"

namespace {

namespace fs = std::filesystem;
using tavo::testing::RunResult;

// A bridge of segmental spans (each "span,rise,rings...,999" with its ring lines) with flat fill
// 2000 mm above the springings, Boussinesq dispersal, Kp 1 and passive zones, and one 100 kN
// axle 300 mm wide in each case at the positions given (mm from span 1's left springing).
// supports[i]: support i's PIERDATA line, empty where it is not modelled.
struct Bridge {
    std::vector<std::string> supports;
    std::vector<std::string> spans;
    std::vector<double> cases;
};

// The project file of `b`.
std::string project_text(const Bridge& b)
{
    const std::string nl = "\r\n";
    std::string t = "SYSTEMDATA" + nl + "0,0,0" + nl + "MATERIALS" + nl + "20,20,18,20" + nl +
                    ".6,.5,.6" + nl + "0" + nl + "LOADDATA" + nl + "1, 0, 0, 0,.5,0" + nl +
                    "BRIDGEDATA" + nl + std::to_string(b.spans.size()) + nl + "2000" + nl +
                    "1000,0,1000,0" + nl;
    auto support = [&](std::size_t i) {
        if (!b.supports[i].empty())
            t += "PIERDATA_" + std::to_string(i) + nl + b.supports[i] + nl;
    };
    for (std::size_t k = 0; k < b.spans.size(); ++k) {
        support(k);
        t += "SPANDATA_" + std::to_string(k + 1) + nl + b.spans[k] + nl + "999" + nl;
    }
    support(b.spans.size());
    t += "OPTIONAL PARAMETERS" + nl + "BACKFILL_OPTIONS" + nl + "1" + nl + "1" + nl + ".524" + nl +
         "1" + nl + "END_BACKFILL_OPTIONS" + nl + "GLUE_BLOCK_DETAILS" + nl +
         "END_OF_GLUE_BLOCK_DETAILS" + nl + "CHANGES_IN_ADV_CHARS" + nl +
         "END_CHANGES_IN_ADV_CHARS" + nl + "VEHICLES" + nl + "1" + nl + "Axle" + nl + "1" + nl +
         "0,300,100" + nl + "END_VEHICLES" + nl + "JOB_DETAILS" + nl + ",,,,,,,,," + nl +
         "END_JOB_DETAILS" + nl + "LOADCASE_DATA" + nl + std::to_string(b.cases.size()) + nl;
    for (std::size_t c = 0; c < b.cases.size(); ++c) {
        t += "LOADCASE_" + std::to_string(c + 1) + nl + "1" + nl + "Axle," +
             std::to_string(static_cast<int>(b.cases[c])) + nl;
    }
    return t + "END_LOADCASE_DATA" + nl + "END" + nl;
}

// Spans and supports in reverse order, the axles placed from the other end; `length`: the
// bridge's length from span 1's left springing to the last span's right one (mm).
Bridge mirrored(const Bridge& b, double length)
{
    Bridge m = b;
    std::reverse(m.spans.begin(), m.spans.end());
    std::reverse(m.supports.begin(), m.supports.end());
    for (double& p : m.cases) p = length - p;
    return m;
}

const std::string kOneRing = "5000,1250,1,998,998,1,1,20,300,999";
const std::string kTwoRings = "5000,1250,2,998,998,1,1,20,200,999\r\n24,150,999";
const std::string kWide = "6000,1500,1,998,998,1,1,20,300,999";
const std::string kNoBlocks = "2000,1000,1000,0";  // top 1000 mm

class EmptySupport : public tavo::testing::RunnerTest {};

// The engine was given no block for the rings of a span to bear on where a pier or the right
// abutment had no blocks, and called every case unstable under its own weight (road 0 and the
// mirror image: 1.26005913 on the two one-ring spans).
TEST_F(EmptySupport, EnginesFactorsAreTheSimplexsAndTheMirrorImagesInEveryPosition)
{
    struct Row {
        const char* name;
        Bridge bridge;
        double length;
    };
    const std::vector<Row> rows = {
        {"left abutment", {{kNoBlocks, ""}, {kOneRing}, {1250}}, 5000},
        {"right abutment", {{"", kNoBlocks}, {kOneRing}, {1250, 3750}}, 5000},
        {"pier", {{"", kNoBlocks, ""}, {kOneRing, kOneRing}, {1250, 7250}}, 11000},
        {"pier and right abutment, rings 2 and 1",
         {{"", kNoBlocks, kNoBlocks}, {kTwoRings, kWide}, {1250, 7250, 9000}},
         12000},
    };
    std::vector<std::string> runs;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::string stem = (dir_ / ("bridge_" + std::to_string(r))).string();
        std::ofstream(stem + ".tvx", std::ios::binary) << project_text(rows[r].bridge);
        std::ofstream(stem + "_mirror.tvx", std::ios::binary)
            << project_text(mirrored(rows[r].bridge, rows[r].length));
        for (const char* road : {"10", "0"})
            runs.push_back(std::string("--digits 12 --solver ") + road + " '" + stem + ".tvx'");
        runs.push_back("--digits 12 --solver 10 '" + stem + "_mirror.tvx'");
    }
    const std::vector<RunResult> results = tavo::testing::run_runners(dir_ / "runs", runs);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        SCOPED_TRACE(rows[r].name);
        const RunResult& engine = results[3 * r];
        const RunResult& simplex = results[3 * r + 1];
        const RunResult& mirror = results[3 * r + 2];
        const std::size_t cases = rows[r].bridge.cases.size();
        ASSERT_EQ(engine.factors.size(), cases) << engine.err;
        ASSERT_EQ(simplex.factors.size(), cases) << simplex.err;
        ASSERT_EQ(mirror.factors.size(), cases) << mirror.err;
        for (std::size_t c = 0; c < cases; ++c) {
            SCOPED_TRACE("case " + std::to_string(c + 1));
            ASSERT_GT(simplex.factors[c], 0.0);
            const double scale = simplex.factors[c];
            EXPECT_NEAR(engine.factors[c], simplex.factors[c], 1e-6 * scale);
            EXPECT_NEAR(engine.factors[c], mirror.factors[c], 1e-6 * scale);
        }
    }
}

}  // namespace
