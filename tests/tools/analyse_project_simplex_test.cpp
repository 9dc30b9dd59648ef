// Runs the built analyse_project on the example projects with --solver 0, the internal simplex.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tools/runner_output.h"

namespace {

namespace fs = std::filesystem;
using tavo::testing::expect_solved;
using tavo::testing::kExamples;
using tavo::testing::RunResult;
using tavo::testing::run_runner;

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

}  // namespace
