// The engine's crushing answers checked from outside its programme: generated finite-strength
// bridges are read, built and handed over as the program does, the calls replayed into the
// engine's model, and each solved case's contact and bar forces checked for static
// admissibility: every free block in equilibrium under the dead loads and the factored live
// loads, no joint pulling, friction held, bars within their capacities, and every hinging
// joint's resultant at least N / (2 sigma d) inside each end of its face. Such a set of forces
// proves the factor safe for the crushing masonry; a factor above what the zones allow is the
// worst fault an answer can have.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "analysis/analysis_neighbours.h"
#include "analysis/project_reader.h"
#include "analysis/reset.h"
#include "engine/analysis.h"
#include "engine/model.h"
#include "engine/programme.h"
#include "solvers/engine_transfer.h"
#include "support/bridge_generator.h"
#include "support/engine_replay.h"
#include "support/fakes.h"
#include "support/recording_engine.h"
#include "support/test_files.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;
namespace eng = tavo::engine;
using tavo::testing::BridgeRecipe;

class Keeper final : public eng::AnalysisSink {
public:
    std::vector<eng::CaseResult> results;
    void case_started(int) override {}
    void iteration_done(const eng::IterationRecord&) override {}
    void case_finished(const eng::IterationRecord&, eng::CaseResult r) override
    {
        results.push_back(std::move(r));
    }
};

// The engine model of a generated project, built and handed over as the engine road does.
eng::Model engine_model(const BridgeRecipe& b, const fs::path& folder)
{
    const std::string stem = "bridge_" + std::to_string(b.seed);
    std::ofstream(folder / (stem + ".tvx"), std::ios::binary | std::ios::trunc)
        << tavo::testing::bridge_project_text(b);
    return tavo::testing::engine_model_of_project(folder, stem);
}

struct Admissibility {
    double equilibrium = 0.0;  // largest force or moment residual, fractions of W and W L
    double pull = 0.0;         // largest tension at a face end that may not pull, fraction of W
    double friction = 0.0;     // largest shear beyond friction, fraction of W
    double bars = 0.0;         // largest force beyond a bar's capacity, fraction of W
    double zone = 0.0;         // largest shortfall of a resultant's inset, fraction of its face
    double capacity = 0.0;     // largest normal force beyond a joint's crushing force, fraction
};

double cross(eng::Point a, eng::Point b)
{
    return a.x * b.y - a.y * b.x;
}

// Checks the forces of solved case `c` (from 1) from the model alone.
Admissibility check(const eng::Model& m, int c, const eng::CaseResult& r)
{
    Admissibility out;
    const std::size_t blocks = m.blocks.size();
    std::vector<eng::Point> force(blocks);
    std::vector<double> moment(blocks, 0.0);  // about the origin
    auto apply = [&](int block, eng::Point at, eng::Point f) {
        if (block < 1 || m.block(block).fixed) return;
        force[static_cast<std::size_t>(block - 1)].x += f.x;
        force[static_cast<std::size_t>(block - 1)].y += f.y;
        moment[static_cast<std::size_t>(block - 1)] += cross(at, f);
    };
    double weight = 0.0;
    for (const eng::Load& load : m.loads[static_cast<std::size_t>(c - 1)]) {
        if (load.block == 0 || m.block(load.block).fixed) continue;
        const double k = load.live ? r.load_factor : 1.0;
        if (!load.live) weight += std::hypot(load.force.x, load.force.y);
        apply(load.block, load.point, {k * load.force.x, k * load.force.y});
    }
    const double size = m.size();
    // Contacts sharing a pair of blocks along one line are one joint.
    std::map<std::pair<int, int>, std::vector<std::size_t>> joints;
    for (std::size_t i = 0; i < m.contacts.size(); ++i) {
        const eng::Contact& k = m.contacts[i];
        if (!k.active) continue;
        const eng::ContactForce& f = r.contact_forces[i];
        for (int side = 0; side < 2; ++side) {
            const int block = side == 0 ? k.block_a : k.block_b;
            const double sign = side == 0 ? 1.0 : -1.0;
            apply(block, k.e1, {sign * f.n1 * k.normal.x, sign * f.n1 * k.normal.y});
            apply(block, k.e2, {sign * f.n2 * k.normal.x, sign * f.n2 * k.normal.y});
            apply(block, k.e1, {sign * f.shear * k.tangent.x, sign * f.shear * k.tangent.y});
        }
        const eng::ConstraintCode code = m.constraint_between(k.block_a, k.block_b);
        if (!code.lock_second) out.pull = std::max(out.pull, -f.n1 / weight);
        if (!code.lock_first) out.pull = std::max(out.pull, -f.n2 / weight);
        if (!code.no_sliding) {
            out.friction =
                std::max(out.friction, (std::fabs(f.shear) - k.friction * (f.n1 + f.n2)) / weight);
        }
        if (!code.lock_first && !code.lock_second)
            joints[std::minmax(k.block_a, k.block_b)].push_back(i);
    }
    for (std::size_t j = 0; j < m.bars.size(); ++j) {
        const eng::Bar& bar = m.bars[j];
        if (!m.bar_usable(bar)) continue;
        const double f = r.bar_forces[j];
        apply(bar.block1, bar.end1, {f * bar.axis.x, f * bar.axis.y});
        apply(bar.block2, bar.end2, {-f * bar.axis.x, -f * bar.axis.y});
        out.bars =
            std::max({out.bars, (f - bar.capacity1) / weight, (-f - bar.capacity2) / weight});
    }
    for (std::size_t b = 0; b < blocks; ++b) {
        if (m.blocks[b].fixed) continue;
        out.equilibrium =
            std::max({out.equilibrium, std::fabs(force[b].x) / weight,
                      std::fabs(force[b].y) / weight, std::fabs(moment[b]) / (weight * size)});
    }
    // Each joint: its faces on one line (as the engine is sent them), the resultant of their
    // normal forces at least N / (2 sigma d) inside either end of the faces' extent.
    const double sigma_d = m.settings.crushing_strength * m.settings.width;
    for (const auto& [pair, members] : joints) {
        const eng::Contact& first = m.contacts[members.front()];
        const eng::Point t = first.tangent;
        auto along = [&](eng::Point p) {
            return (p.x - first.e1.x) * t.x + (p.y - first.e1.y) * t.y;
        };
        bool one_line = true;
        double lo = 0.0, hi = 0.0, n = 0.0, nx = 0.0;
        for (std::size_t i : members) {
            const eng::Contact& k = m.contacts[i];
            for (eng::Point p : {k.e1, k.e2}) {
                const double off = cross(t, {p.x - first.e1.x, p.y - first.e1.y});
                one_line = one_line && std::fabs(off) <= 1e-9 * size;
            }
            const eng::ContactForce& f = r.contact_forces[i];
            lo = std::min({lo, along(k.e1), along(k.e2)});
            hi = std::max({hi, along(k.e1), along(k.e2)});
            n += f.n1 + f.n2;
            nx += f.n1 * along(k.e1) + f.n2 * along(k.e2);
        }
        EXPECT_TRUE(one_line) << "contacts " << pair.first << "-" << pair.second;
        if (!(n > r.force_noise)) continue;
        const double w = hi - lo;
        const double x = nx / n;
        const double inset = std::min(x - lo, hi - x);
        out.zone = std::max(out.zone, (n / (2.0 * sigma_d) - inset) / w);
        out.capacity = std::max(out.capacity, n / (sigma_d * w) - 1.0);
    }
    return out;
}

constexpr double kNone = eng::kNoSolution;

// The factor of case `c` with `chords` equal chords on every crushable joint (the engine's share
// of a pair's strength): a lower bound of the exact crushing optimum, within 1 / (8 chords^2)
// of each face's crushing force of it. plain: the programme's factor as CLP finds it, also when
// the dead loads alone have no equilibrium (the engine's solve then finds none).
double factor_on_even_chords(const eng::Model& m, int c, int chords, bool plain = false)
{
    std::atomic<bool> stop{false};
    eng::ProgrammeOptions options;
    options.plain = plain;
    eng::Programme p(m, &stop, options);
    const std::size_t n = m.contacts.size();
    auto pair_of = [&](std::size_t i) {
        return std::minmax(m.contacts[i].block_a, m.contacts[i].block_b);
    };
    std::map<std::pair<int, int>, int> per_pair;
    for (std::size_t i = 0; i < n; ++i) {
        if (p.crushable(static_cast<int>(i) + 1)) ++per_pair[pair_of(i)];
    }
    std::vector<double> capacity(n, 0.0);
    std::vector<std::vector<double>> breakpoints(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (!p.crushable(static_cast<int>(i) + 1)) continue;
        capacity[i] = m.settings.crushing_strength * m.settings.width * m.contacts[i].length /
                      per_pair[pair_of(i)];
        for (int j = 1; j <= chords; ++j) breakpoints[i].push_back(capacity[i] * j / chords);
    }
    p.add_crushing_breakpoints(breakpoints, capacity);
    p.set_crushing(true);
    return p.solve(c, false).result.load_factor;
}

// Finite-strength generated bridges: one, two and three spans of one to three rings.
BridgeRecipe finite_bridge(std::uint64_t seed, double strength)
{
    tavo::testing::BridgeDraw draw;
    draw.rigid_share = 0.0;
    BridgeRecipe b = tavo::testing::random_bridge(seed, draw);
    b.crushing_strength = strength;
    return b;
}

std::vector<eng::CaseResult> solve(const eng::Model& m)
{
    std::atomic<bool> stop{false};
    Keeper keeper;
    EXPECT_TRUE(eng::run_analysis(m, stop, keeper));
    return keeper.results;
}

TEST(EngineCrushingAdmissibility, GeneratedBridgesCarryTheirFactorsWithinTheCrushingZones)
{
    tavo::testing::ScratchFolder folder;
    int checked = 0;
    std::vector<std::pair<std::uint64_t, double>> sample;
    for (const std::uint64_t seed : {1, 2, 3, 4, 5, 6}) {
        for (const double strength : {10.0, 3.0}) sample.emplace_back(seed, strength);
    }
    // Three spans whose dead load all but crushes a joint (the engine once called it unstable
    // under its own weight), and two spans just above the strength at which they crush.
    sample.emplace_back(20, 6.0);
    sample.emplace_back(13, 5.0);
    for (const auto& [seed, strength] : sample) {
        {
            const BridgeRecipe b = finite_bridge(seed, strength);
            SCOPED_TRACE(b.summary() + " at " + std::to_string(strength));
            const eng::Model m = engine_model(b, folder.path());
            ASSERT_TRUE(m.settings.crushing);
            ASSERT_FALSE(m.invalid);
            const std::vector<eng::CaseResult> results = solve(m);
            ASSERT_EQ(results.size(), b.case_positions.size());
            for (std::size_t c = 0; c < results.size(); ++c) {
                const eng::CaseResult& r = results[c];
                if (r.load_factor == kNone) continue;
                SCOPED_TRACE("case " + std::to_string(c + 1) + " factor " +
                             std::to_string(r.load_factor));
                const Admissibility a = check(m, static_cast<int>(c) + 1, r);
                EXPECT_LE(a.equilibrium, 1e-6);
                EXPECT_LE(a.pull, 1e-6);
                EXPECT_LE(a.friction, 1e-6);
                EXPECT_LE(a.bars, 1e-6);
                EXPECT_LE(a.zone, 1e-6);
                EXPECT_LE(a.capacity, 1e-6);
                ++checked;
            }
        }
    }
    EXPECT_GE(checked, 10);
}

// Two spans of two 150 mm rings: the engine's factors at these strengths come from forces that
// stand within the crushing zones, so the bridge stands there, however early the table road's
// passes, whose hinges move in by half a zone, call it unstable.
TEST(EngineCrushingAdmissibility, TwoRingSpansStandWhereTheirForcesAreAdmissible)
{
    tavo::testing::ScratchFolder folder;
    const std::string rigid =
        tavo::testing::file_text(std::string(TAVO_FIXTURES_DIR) + "/multi_ring_bridge.tvx");
    for (const auto& [strength, factor] :
         {std::pair{"5.4", 121.519}, {"6", 124.873}, {"8", 132.531}}) {
        SCOPED_TRACE(std::string(strength) + " N/mm2");
        const std::string stem = std::string("multi_ring_") + strength;
        std::ofstream(folder.path() / (stem + ".tvx"), std::ios::binary | std::ios::trunc)
            << tavo::testing::replaced(rigid, "OPTIONAL PARAMETERS\r\n",
                                       std::string("OPTIONAL PARAMETERS\r\nMASONRY_STRENGTH\r\n") +
                                           strength + ",-1,20.5,1\r\nEND_MASONRY_STRENGTH\r\n");
        const eng::Model m = tavo::testing::engine_model_of_project(folder.path(), stem);
        ASSERT_TRUE(m.settings.crushing);
        const std::vector<eng::CaseResult> results = solve(m);
        ASSERT_EQ(results.size(), 1u);
        const eng::CaseResult& r = results[0];
        ASSERT_EQ(r.state, eng::CaseState::solved);
        EXPECT_NEAR(r.load_factor, factor, 1e-3);
        const Admissibility a = check(m, 1, r);
        EXPECT_LE(a.equilibrium, 1e-9);
        EXPECT_LE(a.pull, 1e-9);
        EXPECT_LE(a.friction, 1e-9);
        EXPECT_LE(a.bars, 1e-9);
        EXPECT_LE(a.zone, 1e-9);
        EXPECT_LE(a.capacity, 1e-9);
    }
}

// The iterations refine the chords until the factor settles: every case reaches at least what
// even chords give everywhere (which lie within 1 / (8 x 150^2) of the exact zones), and a case
// that stands on them never gets no factor.
TEST(EngineCrushingAdmissibility, IterationsReachTheOptimumOfEvenChords)
{
    tavo::testing::ScratchFolder folder;
    for (const auto& [seed, strength] :
         {std::pair<std::uint64_t, double>{1, 50.0}, {4, 10.0}, {20, 6.0}}) {
        const BridgeRecipe b = finite_bridge(seed, strength);
        SCOPED_TRACE(b.summary() + " at " + std::to_string(strength));
        const eng::Model m = engine_model(b, folder.path());
        const std::vector<eng::CaseResult> results = solve(m);
        ASSERT_EQ(results.size(), b.case_positions.size());
        for (std::size_t c = 0; c < results.size(); ++c) {
            SCOPED_TRACE("case " + std::to_string(c + 1));
            const double even = factor_on_even_chords(m, static_cast<int>(c) + 1, 150);
            ASSERT_NE(even, kNone);
            EXPECT_NE(results[c].load_factor, kNone);
            EXPECT_GE(results[c].load_factor, even * (1.0 - 1e-7));
        }
    }
}

// A bridge whose dead load alone crushes a joint, though its vehicle holds the thrust inside
// the zones: the factors that have an equilibrium lie wholly above 0, so the bridge falls
// before any vehicle comes. The engine once gave it the largest of them (0.228 and 3.60). At
// 3 N/mm2 the second bridge has no equilibrium with its vehicle either, and its chords end in
// numerical trouble, which once said "locked or unstable". Rigid (strength 0), two such
// bridges whose arch only the vehicle holds up once gave 2.113 and 2.282.
TEST(EngineCrushingAdmissibility, ABridgeThatCrushesUnderItsOwnWeightHasNoFactor)
{
    struct Sample {
        std::uint64_t seed;
        double strength;
        bool held;  // some factor has an equilibrium
    };
    tavo::testing::ScratchFolder folder;
    for (const Sample& k : {Sample{16, 3.0, true}, Sample{17, 3.1, true}, Sample{17, 3.0, false},
                            Sample{37, 0.0, true}, Sample{45, 0.0, true}}) {
        const BridgeRecipe b = finite_bridge(k.seed, k.strength);
        SCOPED_TRACE(b.summary() + " at " + std::to_string(k.strength));
        const eng::Model m = engine_model(b, folder.path());
        const std::vector<eng::CaseResult> results = solve(m);
        ASSERT_EQ(results.size(), b.case_positions.size());
        // The witness: with the live loads reversed no factor of 0 or more has an equilibrium
        // on even chords, so none of 0 or less has one as sent.
        eng::Model reversed = m;
        for (auto& list : reversed.loads) {
            for (eng::Load& load : list) {
                if (load.live) load.force = {-load.force.x, -load.force.y};
            }
        }
        for (std::size_t c = 0; c < results.size(); ++c) {
            SCOPED_TRACE("case " + std::to_string(c + 1));
            if (k.held)
                EXPECT_NE(factor_on_even_chords(m, static_cast<int>(c) + 1, 200, true), kNone);
            ASSERT_EQ(factor_on_even_chords(reversed, static_cast<int>(c) + 1, 200), kNone);
            EXPECT_EQ(results[c].load_factor, kNone);
            EXPECT_EQ(results[c].state, eng::CaseState::unstable);
        }
    }
}

}  // namespace
}  // namespace tavo
