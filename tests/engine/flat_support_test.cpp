// Supports 0 mm high of one block under dipping springings, and their mirror images, through
// the built runner: the engine's factor is its mirror's and the internal simplex's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/test_files.h"
#include "tools/runner_output.h"

namespace {

namespace fs = std::filesystem;
using tavo::testing::replaced;

const std::string kFixture =
    std::string(TAVO_FIXTURES_DIR) + "/engine/dipping_springing_on_flat_support.tvx";

// The fixture's span (5 m, one axle 1.25 m from its left end) with springing angles `left` and
// `right` (rad) and its left support 0 mm high of one block; mirrored: the support on the right,
// the angles swapped and the axle 1.25 m from the right end.
std::string bridge(const std::string& left, const std::string& right, bool mirrored)
{
    const std::string text = tavo::testing::file_text(kFixture);
    const std::string support = "PIERDATA_0\r\n0,1000,1000,1\r\n";
    const std::string span = "SPANDATA_1\r\n5000,1250,1,-.05,.6435,1,1,20,300,999\r\n999\r\n";
    if (!mirrored) {
        return replaced(
            text, span,
            "SPANDATA_1\r\n5000,1250,1," + left + "," + right + ",1,1,20,300,999\r\n" + "999\r\n");
    }
    std::string m = replaced(text, support + span,
                             "SPANDATA_1\r\n5000,1250,1," + right + "," + left +
                                 ",1,1,20,300,999\r\n999\r\nPIERDATA_1\r\n0,1000,1000,1\r\n");
    return replaced(m, "1,1,1250,300,0.524,100", "1,1,3750,300,0.524,100");
}

class FlatSupport : public tavo::testing::RunnerTest {
protected:
    double factor(const std::string& text, int road)
    {
        const fs::path project = dir_ / "bridge.tvx";
        std::ofstream(project, std::ios::binary | std::ios::trunc) << text;
        const tavo::testing::RunResult r = tavo::testing::run_runner(
            dir_, "--digits 12 --solver " + std::to_string(road) + " '" + project.string() + "'");
        EXPECT_EQ(r.factors.size(), 1u) << r.err;
        return r.factors.empty() ? -1.0 : r.factors[0];
    }
};

// The support's block has no area, and the fixed block beside it, drawn from the dipping
// springing, reached over the face between them: the engine read that face's side from it, held
// the support up by a pull from below and called the bridge unstable under its own weight (the
// internal simplex and the mirror image: 0.2262).
TEST_F(FlatSupport, DippingSpringingsGiveTheMirrorsAndTheSimplexsFactor)
{
    struct Row {
        const char* left;
        const char* right;
    };
    const Row rows[] = {
        {"-.05", ".6435"}, {"-.05", "-.05"}, {"-.05", "0"}, {"0", ".6435"}, {".1", ".6435"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.left) + ", " + row.right);
        const double engine = factor(bridge(row.left, row.right, false), 10);
        const double mirror = factor(bridge(row.left, row.right, true), 10);
        const double simplex = factor(bridge(row.left, row.right, false), 0);
        ASSERT_GT(simplex, 0.0);
        ASSERT_LT(simplex, 1e6);
        const double scale = std::max(1.0, simplex);
        EXPECT_NEAR(engine, mirror, 1e-6 * scale);
        EXPECT_NEAR(engine, simplex, 1e-5 * scale);
    }
}

}  // namespace
