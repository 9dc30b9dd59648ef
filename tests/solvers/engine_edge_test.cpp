// At the edge of standing under its own weight (a ring within a micrometre of the thinnest that
// stands) a load factor is a matter of the solver's tolerances. There the engine keeps the plain
// cold dual simplex's verdict: stands with the same factor, or no factor.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "engine/analysis.h"
#include "engine/model.h"
#include "support/engine_replay.h"
#include "support/test_files.h"

namespace tavo {
namespace {

namespace eng = tavo::engine;

class LastFactor final : public eng::AnalysisSink {
public:
    std::vector<double> factors;
    std::vector<int> pivots;  // by case
    void case_started(int) override {}
    void solve_measured(int, int p) override { pivots.push_back(p); }
    void iteration_done(const eng::IterationRecord&) override {}
    void case_finished(const eng::IterationRecord& last, eng::CaseResult) override
    {
        factors.push_back(last.load_factor);
    }
};

// A 10 m rigid arch of 40 voussoirs and a ring of `thickness` mm under 500 mm of fill at the
// crown, a 100 kN axle at the quarter span (and with `two_cases`, a second case with it at
// mid-span).
std::string arch_project(const char* thickness, bool two_cases = false)
{
    const int fill = 2500 + std::stoi(thickness) + 500;
    const std::string cases =
        two_cases
            ? "VEHICLES\r\n1\r\nAxle\r\n1\r\n0,300,100\r\nEND_VEHICLES\r\nLOADCASE_DATA\r\n2\r\n"
              "LOADCASE_1\r\n1\r\nAxle,2500\r\nLOADCASE_2\r\n1\r\nAxle,5000\r\n"
              "END_LOADCASE_DATA\r\n"
            : "";
    return "SYSTEMDATA\r\n0,0,0\r\nMATERIALS\r\n20,20,18,20,0.6,0.5,0.6,0\r\nLOADDATA\r\n1,1,2500,"
           "300,0.524,100\r\nBRIDGEDATA\r\n1," +
           std::to_string(fill) + ",1000,0,1000,0\r\nSPANDATA_1\r\n10000,2500,1,998,998,1,1,40," +
           thickness + ",999,999\r\nOPTIONAL PARAMETERS\r\n" + cases + "END\r\n";
}

LastFactor analyse(const eng::Model& m, bool plain)
{
    std::atomic<bool> stop{false};
    eng::AnalysisOptions options;
    options.programme.plain = plain;
    LastFactor sink;
    EXPECT_TRUE(eng::run_analysis(m, stop, sink, options));
    return sink;
}

double factor_of(const eng::Model& m, bool plain)
{
    const LastFactor sink = analyse(m, plain);
    return sink.factors.empty() ? eng::kNoSolution : sink.factors.front();
}

bool stands(double factor)
{
    return factor >= 0.0 && factor != eng::kNoSolution;
}

TEST(EngineEdge, RingsAtTheThinnestThatStandsKeepThePlainDualSimplexVerdicts)
{
    // The thinnest ring that stands lies between 80.395809 and 80.395810 mm; the plain solve's
    // factors there are 1e-9 to 1e-7 or slightly below 0.
    const std::pair<const char*, bool> rings[] = {
        {"80.411377", true},  {"80.395826", true},  {"80.395814", true},
        {"80.395811", true},  {"80.395810", true},  {"80.395809", false},
        {"80.395808", false}, {"80.395802", false}, {"80.363770", false},
    };
    tavo::testing::ScratchFolder scratch;
    for (const auto& [thickness, standing] : rings) {
        SCOPED_TRACE(thickness);
        const std::string stem = std::string("ring_") + thickness;
        scratch.write(stem + ".tvx", arch_project(thickness));
        const eng::Model m = tavo::testing::engine_model_of_project(scratch.path(), stem);
        const double engine = factor_of(m, false);
        const double plain = factor_of(m, true);
        EXPECT_EQ(stands(plain), standing) << plain;
        EXPECT_EQ(stands(engine), standing) << engine;
        if (standing) {
            EXPECT_NEAR(engine, plain, 1e-6 * plain + 1e-14);
        }
    }
}

TEST(EngineEdge, RingsJustBelowTheEdgeAreDecidedFromTheirOwnBasis)
{
    // The dead loads of these rings stand within CLP's tolerances but not within the tight ones:
    // the factor found from their equilibrium is within 1e-7 of 0 and its point misses the tight
    // check. Decided from that basis at the tight tolerances, they take a few pivots beyond the
    // proof; solved again cold (as they were) they took the plain solve's own pivots once more.
    const char* const rings[] = {"80.395809", "80.395808", "80.395802"};
    tavo::testing::ScratchFolder scratch;
    for (const char* thickness : rings) {
        SCOPED_TRACE(thickness);
        const std::string stem = std::string("ring_") + thickness;
        scratch.write(stem + ".tvx", arch_project(thickness));
        const eng::Model m = tavo::testing::engine_model_of_project(scratch.path(), stem);
        const LastFactor engine = analyse(m, false);
        const LastFactor plain = analyse(m, true);
        ASSERT_EQ(engine.factors.size(), 1u);
        ASSERT_EQ(engine.pivots.size(), 1u);
        ASSERT_EQ(plain.pivots.size(), 1u);
        EXPECT_FALSE(stands(engine.factors[0])) << engine.factors[0];
        EXPECT_LT(engine.pivots[0], plain.pivots[0] / 2)
            << engine.pivots[0] << " against " << plain.pivots[0];
    }
}

TEST(EngineEdge, LaterCasesOnDeadLoadsProvenWithoutEquilibriumAreUnstableWithoutASolve)
{
    // Rings just thinner than the thinnest that stands: the first case proves the dead loads have
    // no equilibrium (CLP's dual simplex gives no ray there; the tight primal simplex confirms).
    // The second case shares those dead loads: unstable, no solve of its own. It used to solve
    // for the factor the vehicle at mid-span holds the bridge up with (~50 pivots) and drop it,
    // or end with no sound answer ("may be locked") on some bridges.
    const char* const rings[] = {"80.387573", "80.393524", "80.395012", "80.395756"};
    tavo::testing::ScratchFolder scratch;
    for (const char* thickness : rings) {
        SCOPED_TRACE(thickness);
        const std::string stem = std::string("ring_") + thickness;
        scratch.write(stem + ".tvx", arch_project(thickness, true));
        const eng::Model m = tavo::testing::engine_model_of_project(scratch.path(), stem);
        const LastFactor engine = analyse(m, false);
        const LastFactor plain = analyse(m, true);
        ASSERT_EQ(engine.factors.size(), 2u);
        ASSERT_EQ(plain.factors.size(), 2u);
        EXPECT_FALSE(stands(plain.factors[0])) << plain.factors[0];
        EXPECT_FALSE(stands(engine.factors[0])) << engine.factors[0];
        // The plain solve has no dead-load proof: with the axle at mid-span it finds the bridge
        // held up by the vehicle (a factor of about 0.25), which the engine does not count.
        EXPECT_TRUE(stands(plain.factors[1])) << plain.factors[1];
        EXPECT_EQ(engine.factors[1], eng::kNoSolution);
        ASSERT_EQ(engine.pivots.size(), 2u);
        EXPECT_EQ(engine.pivots[1], 0);
    }
}

}  // namespace
}  // namespace tavo
