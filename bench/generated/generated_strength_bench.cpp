// Finite-strength generated bridges (tests/support/bridge_generator.h) through the headless
// runner: each bridge rigid on the engine road, then at falling masonry strengths on the engine
// road (code 10) and the internal simplex road (code 0), and mirrored at one strength on the
// engine road. Prints one line per run and a verdict per bridge:
//   rises     a road's factor rises as the strength falls (beyond its convergence tolerance:
//             1e-6 on the engine road, the project's 1 % on the table road's crushed case), or a
//             case without a factor gains one at a weaker strength;
//   differ    both roads converge on the table road's crushed (critical) case and differ by
//             more than 3 %;
//   above     the engine's finite factor exceeds its rigid one (a rigid bridge that is locked
//             has none to exceed);
//   mirror    the mirror image's engine factor differs by more than 1e-5;
// then the counts.
// Usage: generated_strength_bench [first seed] [count] [folder]   (defaults 1, 60, a temp folder)
// STRENGTHS="50 10 3 1" sets the strengths (N/mm2, strongest first); the mirror runs at the
// second. RUNNER names another analyse_project (one built before a change, say).
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/common/runner_lines.h"
#include "tests/support/bridge_generator.h"

namespace {

namespace fs = std::filesystem;

constexpr double kNone = -99999.0;
constexpr double kEngineTolerance = 1e-6;
constexpr double kTableTolerance = 0.01;  // the generated projects' convergence tolerance
constexpr double kRoadsApart = 0.03;
constexpr double kMirrorTolerance = 1e-5;

struct Run {
    bool ok = false;
    std::vector<double> factors;
    int critical = 0;
    bool converged = false;    // the table road's passes ended converged
    std::vector<bool> locked;  // per case: no factor because nothing collapses
};

Run run_road(int road, const fs::path& project)
{
    const fs::path err = project.string() + ".err";
    const char* runner = std::getenv("RUNNER");
    const std::string command = "timeout 600 '" + std::string(runner ? runner : TAVO_RUNNER) +
                                "' --digits 12 --solver " + std::to_string(road) + " '" +
                                project.string() + "' 2>'" + err.string() + "'";
    const tavo::bench::RunnerLines lines = tavo::bench::run_runner_command(command);
    Run run;
    run.ok = lines.exit_code == 0;
    run.factors = lines.factors;
    run.critical = lines.critical;
    std::ifstream e(err);
    std::stringstream all;
    all << e.rdbuf();
    run.converged = all.str().find("Converged solution found") != std::string::npos;
    run.locked.assign(run.factors.size(), false);
    std::istringstream reasons(all.str());
    for (std::string line; std::getline(reasons, line);) {
        int n = 0;
        if (std::sscanf(line.c_str(), "case %d:", &n) == 1 && n >= 1 &&
            static_cast<std::size_t>(n) <= run.locked.size() &&
            line.find("locked") != std::string::npos) {
            run.locked[static_cast<std::size_t>(n - 1)] = true;
        }
    }
    return run;
}

std::string factors_text(const Run& r)
{
    if (!r.ok) return "runner failed";
    std::ostringstream o;
    o.precision(10);
    for (std::size_t c = 0; c < r.factors.size(); ++c) o << (c ? " " : "") << r.factors[c];
    return o.str();
}

// b does not rise above a (stronger) beyond `tolerance`; none stays none.
bool never_rises(double stronger, double weaker, double tolerance)
{
    if (stronger == kNone) return weaker == kNone;
    if (weaker == kNone) return true;
    return weaker <= stronger * (1.0 + tolerance) + 1e-12;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::uint64_t first = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1;
    const int count = argc > 2 ? std::atoi(argv[2]) : 60;
    const fs::path folder =
        argc > 3 ? fs::path(argv[3]) : fs::temp_directory_path() / "generated_strength";
    fs::create_directories(folder);
    std::vector<double> strengths{50.0, 10.0, 3.0, 1.0};
    if (const char* s = std::getenv("STRENGTHS")) {
        std::istringstream in(s);
        strengths.clear();
        for (double v; in >> v;) strengths.push_back(v);
    }
    tavo::testing::BridgeDraw draw;
    draw.rigid_share = 0.0;

    int bridges = 0, failed = 0, rises = 0, differ = 0, compared = 0, above = 0, mirror = 0;
    for (int k = 0; k < count; ++k) {
        tavo::testing::BridgeRecipe b = tavo::testing::random_bridge(first + k, draw);
        std::printf("%s\n", b.summary().c_str());
        ++bridges;
        auto project_for = [&](const tavo::testing::BridgeRecipe& r, const std::string& tag) {
            const fs::path p = folder / ("bridge_" + std::to_string(r.seed) + tag + ".tvx");
            std::ofstream(p, std::ios::binary | std::ios::trunc)
                << tavo::testing::bridge_project_text(r);
            return p;
        };
        tavo::testing::BridgeRecipe rigid = b;
        rigid.crushing_strength = 0.0;
        const Run r0 = run_road(10, project_for(rigid, "_rigid"));
        std::printf("  rigid engine: %s%s\n", factors_text(r0).c_str(),
                    std::find(r0.locked.begin(), r0.locked.end(), true) != r0.locked.end()
                        ? " (locked)"
                        : "");
        std::vector<Run> engine, table;
        std::vector<std::string> verdicts;
        for (const double s : strengths) {
            b.crushing_strength = s;
            std::ostringstream tag;
            tag << "_" << s;
            const fs::path p = project_for(b, tag.str());
            engine.push_back(run_road(10, p));
            table.push_back(run_road(0, p));
            std::printf("  %g N/mm2 engine: %s | table: %s critical %d%s\n", s,
                        factors_text(engine.back()).c_str(), factors_text(table.back()).c_str(),
                        table.back().critical, table.back().converged ? " converged" : "");
        }
        bool ok = r0.ok;
        for (std::size_t i = 0; i < strengths.size(); ++i) ok = ok && engine[i].ok && table[i].ok;
        if (!ok) {
            ++failed;
            std::printf("  verdict: runner failed\n");
            std::fflush(stdout);
            continue;
        }
        const std::size_t cases = r0.factors.size();
        for (std::size_t c = 0; c < cases; ++c) {
            for (std::size_t i = 0; i < strengths.size(); ++i) {
                const double e = engine[i].factors[c];
                if (r0.factors[c] != kNone && e != kNone &&
                    e > r0.factors[c] * (1.0 + kEngineTolerance)) {
                    verdicts.push_back("above: case " + std::to_string(c + 1) + " at " +
                                       std::to_string(strengths[i]));
                }
                if (r0.factors[c] == kNone && !r0.locked[c] && e != kNone) {
                    verdicts.push_back("above: case " + std::to_string(c + 1) +
                                       " has a factor only finite at " +
                                       std::to_string(strengths[i]));
                }
                if (i > 0 && !never_rises(engine[i - 1].factors[c], e, kEngineTolerance)) {
                    verdicts.push_back("rises: engine case " + std::to_string(c + 1) + " at " +
                                       std::to_string(strengths[i]));
                }
            }
        }
        // The table road's critical case is its lowest crushed one; compare it where it stays
        // critical.
        for (std::size_t i = 0; i < strengths.size(); ++i) {
            const int crit = table[i].critical;
            if (crit < 1 || static_cast<std::size_t>(crit) > cases) continue;
            const std::size_t c = static_cast<std::size_t>(crit - 1);
            const double t = table[i].factors[c];
            if (i > 0 && table[i - 1].critical == crit &&
                !never_rises(table[i - 1].factors[c], t, kTableTolerance)) {
                verdicts.push_back("rises: table case " + std::to_string(crit) + " at " +
                                   std::to_string(strengths[i]));
            }
            const double e = engine[i].factors[c];
            if (table[i].converged && t != kNone && e != kNone) {
                ++compared;
                if (std::fabs(t - e) > kRoadsApart * std::max(e, t)) {
                    verdicts.push_back("differ: case " + std::to_string(crit) + " at " +
                                       std::to_string(strengths[i]));
                }
            }
        }
        if (strengths.size() > 1) {
            b.crushing_strength = strengths[1];
            const Run m = run_road(10, project_for(tavo::testing::mirrored(b), "_m"));
            std::printf("  mirrored at %g engine: %s\n", strengths[1], factors_text(m).c_str());
            for (std::size_t c = 0; m.ok && c < cases && c < m.factors.size(); ++c) {
                const double a = engine[1].factors[c], z = m.factors[c];
                const bool same = (a == kNone || z == kNone)
                                      ? a == z
                                      : std::fabs(a - z) <= kMirrorTolerance * std::max(1.0, a);
                if (!same) verdicts.push_back("mirror: case " + std::to_string(c + 1));
            }
        }
        for (const std::string& v : verdicts) {
            rises += v.rfind("rises", 0) == 0;
            differ += v.rfind("differ", 0) == 0;
            above += v.rfind("above", 0) == 0;
            mirror += v.rfind("mirror", 0) == 0;
            std::printf("  verdict: %s\n", v.c_str());
        }
        if (verdicts.empty()) std::printf("  verdict: sound\n");
        std::fflush(stdout);
    }
    std::printf(
        "bridges %d (runner failed %d); findings: rises %d, differ %d (of %d compared), above "
        "rigid %d, mirror %d\n",
        bridges, failed, rises, differ, compared, above, mirror);
    return 0;
}
