// Runs the built analyse_project on the example projects with --solver 0, the internal simplex.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/runner_output.h"

namespace {

namespace fs = std::filesystem;
using tavo::testing::expect_solved;
using tavo::testing::kExamples;
using tavo::testing::RunResult;
using tavo::testing::run_runner;
using tavo::testing::scale_vehicle_axles;

class AnalyseProjectSimplexTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fs::exists(tavo::testing::kRunner)) << tavo::testing::kRunner;
        char pattern[] = "/tmp/analyse_project_simplex_test.XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    fs::path dir_;
};

TEST_F(AnalyseProjectSimplexTest, EveryExampleSolvesEveryCaseAndTheLowestIsCritical)
{
    struct Example {
        const char* file;
        std::size_t cases;
    };
    for (const Example& e : {Example{"single_span.tvx", 1}, Example{"two_span.tvx", 2}}) {
        SCOPED_TRACE(e.file);
        const RunResult r = run_runner(dir_, "--solver 0 '" + kExamples + e.file + "'");
        expect_solved(r, e.cases);
        // A case the simplex could not finish is reported on stderr as "case <n>: <text>".
        EXPECT_EQ(r.err.find("case "), std::string::npos) << r.err;
        if (r.factors.size() != e.cases || r.critical < 1) continue;
        for (double f : r.factors) EXPECT_LE(r.factors[static_cast<std::size_t>(r.critical - 1)], f);
    }
}

TEST_F(AnalyseProjectSimplexTest, ScaledVehiclesScaleEveryFactor)
{
    // The live load enters the programme through the factor alone, so scaling every axle by s
    // divides every factor by s. At 0.37 the two-span programme's second case runs into a
    // long degenerate stall that once ended at the iteration limit.
    const std::string example = kExamples + "two_span.tvx";
    std::ifstream in(example, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const RunResult base = run_runner(dir_, "--solver 0 '" + example + "'");
    expect_solved(base, 2);
    for (const double scale : {0.37, 2.0}) {
        SCOPED_TRACE(scale);
        const fs::path copy = dir_ / "scaled.tvx";
        std::ofstream(copy, std::ios::binary) << scale_vehicle_axles(text, scale);
        const RunResult scaled = run_runner(dir_, "--solver 0 '" + copy.string() + "'");
        expect_solved(scaled, base.factors.size());
        if (scaled.factors.size() != base.factors.size()) continue;
        for (std::size_t c = 0; c < base.factors.size(); ++c) {
            // Both runs print 6 significant digits.
            EXPECT_NEAR(scaled.factors[c], base.factors[c] / scale, 2e-5 * scaled.factors[c])
                << "case " << c + 1;
        }
    }
}

}  // namespace
