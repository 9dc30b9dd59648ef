// Runs the built analyse_project on the example projects and on edited copies of them, with the
// real engine library.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "solvers/iteration_history.h"
#include "tools/runner_output.h"

namespace fs = std::filesystem;

namespace {

using tavo::testing::expect_solved;
using tavo::testing::join_lines;
using tavo::testing::kExamples;
using tavo::testing::kRunner;
using tavo::testing::RunResult;
using tavo::testing::scale_vehicle_axles;
using tavo::testing::split_lines;

// The single-span example's legacy axle: span 1 at 1250 mm, 300 mm wide, 0.524 rad, 1 kN.
const std::string kSingleSpanAxle = "1,1,1250,300,0.524,1";

std::string read_text(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void write_text(const fs::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string replace_line(const std::string& text, const std::string& from, const std::string& to)
{
    std::vector<std::string> lines = split_lines(text);
    bool found = false;
    for (std::string& line : lines) {
        if (line == from) {
            line = to;
            found = true;
        }
    }
    EXPECT_TRUE(found) << "no line " << from;
    return join_lines(lines);
}

// Drops the lines from `first` to `last`, both included.
std::string remove_section(const std::string& text, const std::string& first,
                           const std::string& last)
{
    std::vector<std::string> kept;
    bool inside = false;
    bool found = false;
    for (const std::string& line : split_lines(text)) {
        if (line == first) inside = found = true;
        if (!inside) kept.push_back(line);
        if (line == last) inside = false;
    }
    EXPECT_TRUE(found) << "no section " << first;
    return join_lines(kept);
}

// The lines from `first` to `last` of text, both included.
std::string section(const std::string& text, const std::string& first, const std::string& last)
{
    std::vector<std::string> out;
    bool inside = false;
    for (const std::string& line : split_lines(text)) {
        if (line == first) inside = true;
        if (inside) out.push_back(line);
        if (line == last) inside = false;
    }
    return join_lines(out);
}

class AnalyseProjectTest : public tavo::testing::RunnerTest {
protected:
    fs::path write_project(const std::string& name, const std::string& text)
    {
        const fs::path path = dir_ / name;
        write_text(path, text);
        return path;
    }

    RunResult run(const std::string& arguments)
    {
        return tavo::testing::run_runner(dir_, arguments);
    }

    RunResult run_project(const fs::path& project) { return run("'" + project.string() + "'"); }
};

TEST_F(AnalyseProjectTest, ExamplesGiveAFinitePositiveFactorForEveryCaseAndTheLowestIsCritical)
{
    struct Example {
        const char* file;
        std::size_t cases;
    };
    for (const Example& e : {Example{"single_span.tvx", 1}, Example{"two_span.tvx", 2}}) {
        SCOPED_TRACE(e.file);
        const RunResult r = run_project(kExamples + e.file);
        expect_solved(r, e.cases);
        if (r.factors.size() != e.cases || r.critical < 1) continue;
        for (double f : r.factors) EXPECT_LE(r.factors[r.critical - 1], f);
    }
}

// The backfill warning comes whenever the fill surface dips below a ring's extrados, and the
// examples, whose fill stands over their crowns, give none. Regression: the two-span example's
// road touched span 1's crown with no warning.
TEST_F(AnalyseProjectTest, TheBackfillWarningComesWhereTheFillLiesBelowAnExtradosOnly)
{
    const std::string two_span = read_text(kExamples + std::string("two_span.tvx"));
    // The road lowered so that span 1's crown (2300 mm above its springing) stands 90 mm above it.
    const fs::path crown_through = write_project(
        "crown_through.tvx", replace_line(replace_line(replace_line(two_span, "0,2600", "0,2000"),
                                                       "7500,2950", "7500,2400"),
                                          "2600", "2000"));
    struct Row {
        std::string project;
        bool warned;
    };
    const Row rows[] = {
        {kExamples + "single_span.tvx", false},
        {kExamples + "two_span.tvx", false},
        {crown_through.string(), true},
        {std::string(TAVO_FIXTURES_DIR) + "/loads/fill_below_arch.tvx", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.project);
        const RunResult r = run_project(row.project);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.err.find("lower than the arch rings") != std::string::npos, row.warned)
            << r.err;
    }
}

TEST_F(AnalyseProjectTest, DoublingEveryAxleLoadHalvesEveryFactor)
{
    struct Case {
        std::string file;
        std::function<std::string(const std::string&)> doubled;
    };
    const std::vector<Case> cases = {
        {kExamples + "single_span.tvx",
         [](const std::string& t) {
             return replace_line(t, kSingleSpanAxle, "1,1,1250,300,0.524,2");
         }},
        {kExamples + "two_span.tvx",
         [](const std::string& t) { return scale_vehicle_axles(t, 2.0); }},
        // Two spans of two rigid rings under deep fill: the largest bridge's layout, small.
        {std::string(TAVO_FIXTURES_DIR) + "/multi_ring_bridge.tvx",
         [](const std::string& t) {
             return replace_line(t, "1,1,1250,300,.524,1", "1,1,1250,300,.524,2");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string text = read_text(c.file);
        const RunResult base = run_project(c.file);
        const RunResult doubled = run_project(write_project("doubled.tvx", c.doubled(text)));
        ASSERT_EQ(base.exit_code, 0) << base.err;
        ASSERT_EQ(doubled.exit_code, 0) << doubled.err;
        ASSERT_EQ(doubled.factors.size(), base.factors.size());
        ASSERT_FALSE(base.factors.empty());
        for (std::size_t i = 0; i < base.factors.size(); ++i) {
            // The printed factors carry 6 significant digits.
            EXPECT_NEAR(doubled.factors[i], base.factors[i] / 2.0, 1e-4 * base.factors[i])
                << "case " << i + 1;
        }
    }
}

TEST_F(AnalyseProjectTest, MirroredAxleOnTheSymmetricSingleSpanGivesTheSameFactor)
{
    const std::string text = read_text(kExamples + std::string("single_span.tvx"));
    const RunResult left = run_project(kExamples + std::string("single_span.tvx"));
    const RunResult right = run_project(
        write_project("mirrored.tvx", replace_line(text, kSingleSpanAxle, "1,1,3750,300,0.524,1")));
    ASSERT_EQ(left.factors.size(), 1u) << left.err;
    ASSERT_EQ(right.factors.size(), 1u) << right.err;
    EXPECT_NEAR(right.factors[0], left.factors[0], 1e-4 * left.factors[0]);
}

// Regression: an axle on the span after a fall of the springing level was cut at dispersion
// lines the span frame's height too deep, and spread wider (32.7025 against 26.8158 for the
// mirror image, whose loaded span sits at the first span's level). The mirror image: spans
// swapped, the user-defined span's points mirrored, the fill depth re-based to the new first
// span's springing and the axle placed from the other end.
TEST_F(AnalyseProjectTest, AnAxleBeyondAChangeOfSpringingLevelIsSpreadAsInTheMirrorImage)
{
    const fs::path loads = fs::path(TAVO_FIXTURES_DIR) / "loads";
    const std::string drawn = read_text(loads / "level_change_boussinesq.tvx");
    const std::string mirror = read_text(loads / "level_change_boussinesq_mirrored.tvx");
    struct Dispersal {
        const char* name;
        std::string from;
        std::string to;
    };
    const std::vector<Dispersal> rows = {
        {"Boussinesq at 0.4 rad", "", ""},
        {"uniform at 0.4 rad", "BACKFILL_OPTIONS\r\n1\r\n", "BACKFILL_OPTIONS\r\n0\r\n"},
        {"Boussinesq at 0 rad", "1, 0, 0, 0,0.4,0", "1, 0, 0, 0,0,0"},
    };
    auto edited = [](std::string text, const Dispersal& row) {
        if (row.from.empty()) return text;
        const std::size_t at = text.find(row.from);
        EXPECT_NE(at, std::string::npos) << row.from;
        if (at != std::string::npos) text.replace(at, row.from.size(), row.to);
        return text;
    };
    for (const Dispersal& row : rows) {
        const fs::path a = write_project("drawn.tvx", edited(drawn, row));
        const fs::path b = write_project("mirror.tvx", edited(mirror, row));
        for (const char* road : {"10", "0", "3"}) {
            SCOPED_TRACE(std::string(row.name) + ", road " + road);
            const std::string options = std::string("--digits 12 --solver ") + road + " '";
            const RunResult as_drawn = run(options + a.string() + "'");
            const RunResult mirrored = run(options + b.string() + "'");
            ASSERT_EQ(as_drawn.factors.size(), 1u) << as_drawn.err;
            ASSERT_EQ(mirrored.factors.size(), 1u) << mirrored.err;
            EXPECT_GT(mirrored.factors[0], 0.0) << mirrored.err;
            EXPECT_NEAR(as_drawn.factors[0], mirrored.factors[0], 1e-6 * mirrored.factors[0]);
        }
    }
}

// A user span's per-span file with joint 3's inner point raised 80 mm by hand and its angle
// column left as it was: the table roads took the joint's direction from the column, the
// engine from the points (2.0875 against 2.0538).
TEST_F(AnalyseProjectTest, AJointMovedByHandIsOneJointOnEveryRoad)
{
    const fs::path project =
        fs::path(TAVO_FIXTURES_DIR) / "roundtrip" / "user_span_joint_edited.tvx";
    const RunResult engine = run("--digits 12 '" + project.string() + "'");
    ASSERT_EQ(engine.factors.size(), 1u) << engine.err;
    for (const char* road : {"0", "3"}) {
        SCOPED_TRACE(std::string("road ") + road);
        const RunResult table =
            run(std::string("--digits 12 --solver ") + road + " '" + project.string() + "'");
        ASSERT_EQ(table.factors.size(), 1u) << table.err;
        EXPECT_NEAR(table.factors[0], engine.factors[0], 1e-6 * engine.factors[0]);
    }
}

TEST_F(AnalyseProjectTest, WithoutLoadCasesTheLegacyAxleIsAnalysed)
{
    // The single-span bridge with two_span's vehicles and load cases added, then the load cases
    // removed again: the legacy 1 kN axle stays the only load.
    const std::string single = read_text(kExamples + std::string("single_span.tvx"));
    const std::string two = read_text(kExamples + std::string("two_span.tvx"));
    std::string inserted = section(two, "VEHICLES", "END_VEHICLES") +
                           section(two, "LOADCASE_DATA", "END_LOADCASE_DATA");
    inserted.resize(inserted.size() - 2);  // replace_line ends the line itself
    const std::string with_cases =
        replace_line(single, "OPTIONAL PARAMETERS", "OPTIONAL PARAMETERS\r\n" + inserted);
    const std::string without_cases =
        remove_section(with_cases, "LOADCASE_DATA", "END_LOADCASE_DATA");

    const RunResult base = run_project(kExamples + std::string("single_span.tvx"));
    const RunResult cased = run_project(write_project("with_cases.tvx", with_cases));
    const RunResult legacy = run_project(write_project("without_cases.tvx", without_cases));
    expect_solved(cased, 2);
    expect_solved(legacy, 1);
    ASSERT_EQ(base.factors.size(), 1u) << base.err;
    if (legacy.factors.size() == 1) {
        EXPECT_NEAR(legacy.factors[0], base.factors[0], 1e-6 * base.factors[0]);
    }
}

// An axle of no weight, or one on a span that does not exist, is no bridge the editor could
// have made: the reader refuses it rather than the solver reporting no solution.
TEST_F(AnalyseProjectTest, AProjectWhoseOnlyAxleCarriesNothingIsRefused)
{
    const std::string single = read_text(kExamples + std::string("single_span.tvx"));
    const std::string two = read_text(kExamples + std::string("two_span.tvx"));
    struct Case {
        const char* name;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"zero_axle.tvx", replace_line(single, kSingleSpanAxle, "1,1,1250,300,0.524,0")},
        // two_span's legacy axle (span 0, nothing on it) is all that is left without its cases.
        {"no_cases.tvx", remove_section(two, "LOADCASE_DATA", "END_LOADCASE_DATA")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult r = run_project(write_project(c.name, c.text));
        EXPECT_NE(r.exit_code, 0);
        EXPECT_TRUE(r.factors.empty());
        EXPECT_NE(r.err.find("Input file has invalid format"), std::string::npos) << r.err;
    }
}

// Hand-edited values outside the valid-value table were analysed to believable, unsafe factors
// (a tangential friction of 5 gave 1058 against 70); each is refused, and the line after the
// first names the section, the item and the value.
TEST_F(AnalyseProjectTest, RefusesOutOfRangeValuesNamingSectionItemAndValue)
{
    const std::string two = read_text(kExamples + std::string("two_span.tvx"));
    const std::string single = read_text(kExamples + std::string("single_span.tvx"));
    const std::string user = read_text(std::string(TAVO_FIXTURES_DIR) + "/user_span.tvx");
    fs::copy_file(fs::path(TAVO_FIXTURES_DIR) / "user_span.tv1", dir_ / "mutant.tv1");
    struct Case {
        const char* name;
        const std::string* base;
        const char* from;  // a whole line of the base
        const char* to;
        const char* naming;
    };
    const Case cases[] = {
        {"tangential friction 5", &two, ".6,.5,.6", ".6,5,.6",
         "MATERIALS, tangential friction coefficient: 5"},
        {"negative unit weight", &two, "20,20,18,20", "20,20,-18,20",
         "MATERIALS, fill unit weight (kN/m3): -18"},
        {"no masonry weight", &two, "20,20,18,20", "0,20,18,20",
         "MATERIALS, masonry unit weight (kN/m3): 0"},
        {"uniform pressure 30000", &two, "0", "-30000",
         "MATERIALS, uniform pressure (kN/m2): 30000"},
        {"dispersal angle 1.6", &two, "1, 0, 0, 0,.7,0", "1, 0, 0, 0,1.6,0",
         "LOADDATA, limiting dispersion angle (rad): 1.6"},
        {"negative fill depth", &two, "2600", "-100", "BRIDGEDATA, fill depth (mm): -100"},
        {"bridge width 0", &two, "4000,500,4000,0", "0,500,4000,0",
         "BRIDGEDATA, bridge width (mm): 0"},
        {"spandrel flag 2", &two, "4000,500,4000,0", "4000,500,4000,2",
         "BRIDGEDATA, spandrel model flag: 2"},
        {"springing angle 1.6", &single, "5000,1250,1,998,998,1,1,40,215,999,999",
         "5000,1250,1,1.6,998,1,1,40,215,999,999", "SPANDATA span 1, springing angle (rad): 1.6"},
        {"backfill flag -1", &single, "5000,1250,1,998,998,1,1,40,215,999,999",
         "5000,1250,1,998,998,-1,1,40,215,999,999", "SPANDATA span 1, backfill present flag: -1"},
        {"ring thickness 0", &single, "5000,1250,1,998,998,1,1,40,215,999,999",
         "5000,1250,1,998,998,1,1,40,0,999,999", "SPANDATA span 1 ring 1, ring thickness (mm): 0"},
        {"negative support height", &two, "3000,1500,2000,10", "-3000,1500,2000,10",
         "PIERDATA support 0, height (mm): -3000"},
        {"crushing strength 1e-6", &two, "15,-1,20.5,1", "1E-06,-1,20.5,1",
         "MASONRY_STRENGTH, crushing strength (N/mm2): 1E-06"},
        {"method 2", &two, "15,-1,20.5,1", "15,2,20.5,1", "MASONRY_STRENGTH, method code: 2"},
        {"tolerance 0", &two, "15,-1,20.5,1", "15,-1,20.5,0", "MASONRY_STRENGTH, tolerance (%): 0"},
        {"Kp 1e9", &two, "1\r\n1\r\n.524", "1\r\n1000000000\r\n.524",
         "BACKFILL_OPTIONS, earth pressure coefficient: 1000000000"},
        {"Boussinesq flag 2", &two, "1\r\n1\r\n.524", "2\r\n1\r\n.524",
         "BACKFILL_OPTIONS, Boussinesq dispersion flag: 2"},
        {"negative backing", &two, "800", "-800", "BACKING, backing depth (mm): -800"},
        {"glue flag -1", &two, "1,1,5,1,0,0", "1,1,5,-1,0,0",
         "GLUE_BLOCK_DETAILS span 1 ring 1 block 5, constraint flag: -1"},
        {"axle width 1e9", &two, "0,300,100", "0,1000000000,100",
         "VEHICLES vehicle \"Single axle\", axle width (mm): 1000000000"},
        {"axle of 0 kN", &two, "0,300,100", "0,300,0",
         "VEHICLES vehicle \"Single axle\", axle intensity (kN): 0"},
        {"vehicle far away", &two, "Single axle,4000", "Single axle,1E+09",
         "LOADCASE_DATA load case 1, vehicle position (mm): 1000000000"},
        {"vehicle named END", &two, "Tandem", "END", "VEHICLES, vehicle name: END"},
        {"user shape point far up", &user, "2500,1250", "2500,1E+09",
         "USER_DEFINED_ARCH_SHAPE span 1 point 2, y (mm): 1000000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = *c.base;
        const std::string from = c.from;
        if (from.find("\r\n") != std::string::npos) {
            const std::size_t at = text.find(from);
            ASSERT_NE(at, std::string::npos);
            text.replace(at, from.size(), c.to);
        } else {
            text = replace_line(text, from, c.to);
        }
        const fs::path mutant = write_project("mutant.tvx", text);
        const RunResult r = run_project(mutant);
        EXPECT_NE(r.exit_code, 0);
        EXPECT_TRUE(r.factors.empty());
        EXPECT_NE(r.err.find("Input file has invalid format\n" + mutant.string() + "\n" + c.naming),
                  std::string::npos)
            << r.err;
    }
}

TEST_F(AnalyseProjectTest, RefusesWhatItCannotAnalyse)
{
    const fs::path garbage = write_project("garbage.tvx", "not a project\r\n");
    const fs::path example = kExamples + std::string("single_span.tvx");
    // A user-defined span without its geometry file, and a left abutment profile without its.
    const fs::path no_shape = dir_ / "no_shape.tvx";
    fs::copy_file(fs::path(TAVO_FIXTURES_DIR) / "user_span.tvx", no_shape);
    const fs::path no_profile = dir_ / "no_profile.tvx";
    fs::copy_file(fs::path(TAVO_FIXTURES_DIR) / "geometry" / "profile.tvx", no_profile);
    fs::copy_file(fs::path(TAVO_FIXTURES_DIR) / "geometry" / "profile.adr",
                  dir_ / "no_profile.adr");
    // A right abutment 0 high of two blocks under a springing that dips below its top.
    const fs::path too_low =
        fs::path(TAVO_FIXTURES_DIR) / "geometry" / "right_abutment_zero_high.tvx";
    // A ring of 3 blocks over 5 of 105 mm: each outer block's inner face passes below ring 1,
    // and the roads solved different models of it (0.9341 on the engine, 0.6266 on the others).
    const fs::path through =
        fs::path(TAVO_FIXTURES_DIR) / "rings" / "few_blocks_over_thin_ring.tvx";
    const std::string kThrough =
        "SPANDATA span 1, ring 2, block 1 of 3: its inner face passes below the whole of ring 1 "
        "(5 blocks, 105 mm thick), so the blocks of the two rings overlap; give ring 2 more "
        "blocks or ring 1 more thickness";
    struct Case {
        std::string arguments;
        int exit_code;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"'" + garbage.string() + "'", 1,
         "Input file has invalid format\n" + garbage.string() + "\n"},
        {"'" + no_shape.string() + "'", 1,
         "Input file has invalid format\n" + no_shape.string() + "\n" +
             (dir_ / "no_shape.tv1").string() +
             "\nThe file is missing; the project reads span 1's user-defined arch shape from it."},
        {"'" + no_profile.string() + "'", 1,
         "No such file, or path incorrect\n" + (dir_ / "no_profile.adl").string() +
             "\nThe file is missing; the project reads the left abutment's profile from it."},
        {"'" + too_low.string() + "'", 1,
         "Input file has invalid format\n" + too_low.string() +
             "\nPIERDATA support 1, height (mm): 0 (a support of 2 blocks must be higher than "
             "the 20.3 mm its springing joint falls below its top)"},
        {"'" + (dir_ / "missing.tvx").string() + "'", 1, "no such project file"},
        {"--solver 10 '" + through.string() + "'", 1,
         "Input file has invalid format\n" + through.string() + "\n" + kThrough},
        {"--solver 0 '" + through.string() + "'", 1,
         "Input file has invalid format\n" + through.string() + "\n" + kThrough},
        {"--solver 3 '" + through.string() + "'", 1,
         "Input file has invalid format\n" + through.string() + "\n" + kThrough},
        {"--solver 1 '" + through.string() + "'", 1,
         "Input file has invalid format\n" + through.string() + "\n" + kThrough},
        {"--solver 2 '" + example.string() + "'", 2, "solver road 2 is not available yet"},
        {"", 2, "usage"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const RunResult r = run(c.arguments);
        EXPECT_EQ(r.exit_code, c.exit_code);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_TRUE(r.factors.empty());
    }
}

// Regression: a case whose every axle stood over fill lying below the arch was reported as a
// locked or unstable structure, on the XPRESS road with no critical case ("critical 0").
TEST_F(AnalyseProjectTest, ACaseWithoutLiveLoadOnTheBridgeSaysSoOnEveryRoad)
{
    // Its axle stands where the fill surface lies below the arch's extrados.
    const fs::path project = fs::path(TAVO_FIXTURES_DIR) / "packing" / "two_user_spans_packed.tvx";
    const std::string no_live_load = "case 1: No live load reached the bridge in load case 1";
    const std::pair<const char*, std::string> roads[] = {{"10", no_live_load},
                                                         {"0", no_live_load},
                                                         {"3", "case 1: No load on bridge!"},
                                                         {"1", no_live_load}};
    for (const auto& [solver, reason] : roads) {
        SCOPED_TRACE(solver);
        const RunResult r = run(std::string("--solver ") + solver + " '" + project.string() + "'");
        EXPECT_EQ(r.exit_code, 0) << r.err;
        ASSERT_EQ(r.factors.size(), 1u) << r.err;
        EXPECT_EQ(r.factors[0], -99999.0);
        EXPECT_EQ(r.critical, 1);
        EXPECT_NE(r.err.find(reason), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("locked"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("lower than the arch rings"), std::string::npos) << r.err;
    }
}

// Regression: bridges whose dead load cannot stand have no locked case and no other reason on
// any road. A flat thin span falls under its own weight beside a short wide pier and a span that
// no mechanism moves under the vehicle at 9800: with a second case whose vehicle stands on the
// falling span, the internal simplex called the first case locked and the second critical, the
// external roads the first locked (critical 2); with that case alone the internal simplex and
// the external roads called it locked (XPRESS with critical 0). Three rings at 12 N/mm2 stand
// rigid but not within their crushed joints: PCx's runner said the passes ended unconverged.
// (XPRESS refuses a finite strength.)
TEST_F(AnalyseProjectTest, ABridgeThatFallsIsUnstableInEveryCaseOnEveryRoad)
{
    struct Fixture {
        const char* file;
        std::size_t cases;
        std::vector<const char*> roads;
    };
    const std::vector<Fixture> fixtures = {
        {"locked_beside_falling_span.tvx", 2, {"10", "0", "3", "1"}},
        {"locked_case_on_falling_bridge.tvx", 1, {"10", "0", "3", "1"}},
        {"three_rings_crushed_by_own_weight.tvx", 1, {"10", "0", "3"}},
    };
    for (const Fixture& f : fixtures) {
        const fs::path project = fs::path(TAVO_FIXTURES_DIR) / "solvers" / f.file;
        for (const char* solver : f.roads) {
            SCOPED_TRACE(std::string(f.file) + " road " + solver);
            const RunResult r =
                run(std::string("--solver ") + solver + " '" + project.string() + "'");
            EXPECT_EQ(r.exit_code, 0) << r.err;
            EXPECT_EQ(r.factors, std::vector<double>(f.cases, -99999.0)) << r.err;
            EXPECT_EQ(r.critical, 1) << r.err;
            EXPECT_EQ(r.err.find("locked"), std::string::npos) << r.err;
            for (std::size_t c = 1; c <= f.cases; ++c) {
                const std::string label = "case " + std::to_string(c) + ": ";
                const std::size_t at = r.err.find(label);
                ASSERT_NE(at, std::string::npos) << r.err;
                const std::string reason = r.err.substr(at, r.err.find('\n', at) - at);
                EXPECT_NE(reason.find("unstable under"), std::string::npos) << reason;
            }
        }
    }
}

// Regression: a project without load cases printed only "critical 1".
TEST_F(AnalyseProjectTest, AProjectWithoutLoadCasesSaysSo)
{
    const std::string text = read_text(kExamples + std::string("single_span.tvx"));
    const fs::path project =
        write_project("no_cases.tvx",
                      replace_line(text, "END_JOB_COMMENTS",
                                   "END_JOB_COMMENTS\r\nLOADCASE_DATA\r\n0\r\nEND_LOADCASE_DATA"));
    for (const char* solver : {"10", "0"}) {
        SCOPED_TRACE(solver);
        const RunResult r = run(std::string("--solver ") + solver + " '" + project.string() + "'");
        EXPECT_NE(r.exit_code, 0);
        EXPECT_TRUE(r.factors.empty());
        EXPECT_NE(r.err.find("the project has no load cases"), std::string::npos) << r.err;
    }
}

// The two-ring bridge's abutments lean on their bases with the resultant near the toe: masonry
// weaker than about 5.7 N/mm2 crushes there under the dead load alone. Down to it the factor
// falls with the strength; from it on no weaker masonry stands, and the case says why. (The
// crushing zones once swung between solved and infeasible iterations there, and a factor of
// about 119 was kept down to 1 N/mm2.)
TEST_F(AnalyseProjectTest, FiniteStrengthTwoRingBridgeCrushesAtItsAbutmentsUnderItsOwnWeight)
{
    const fs::path rigid_project = fs::path(TAVO_FIXTURES_DIR) / "multi_ring_bridge.tvx";
    const std::string text = read_text(rigid_project);
    const RunResult rigid = run_project(rigid_project);
    ASSERT_EQ(rigid.factors.size(), 1u) << rigid.err;
    double above = rigid.factors[0];
    int solved = 0;
    for (const char* strength : {"1000", "15", "7", "6", "5", "2", "1"}) {
        SCOPED_TRACE(strength);
        const RunResult r = run_project(
            write_project("strength.tvx",
                          replace_line(text, "OPTIONAL PARAMETERS",
                                       std::string("OPTIONAL PARAMETERS\r\nMASONRY_STRENGTH\r\n") +
                                           strength + ",-1,20.5,1\r\nEND_MASONRY_STRENGTH")));
        ASSERT_EQ(r.factors.size(), 1u) << r.err;
        if (std::atof(strength) >= 6.0) {
            EXPECT_GT(r.factors[0], 0.0);
            EXPECT_LT(r.factors[0], above);
            above = r.factors[0];
            ++solved;
        } else {
            EXPECT_EQ(r.factors[0], -99999.0);
            EXPECT_NE(r.err.find("unstable under self weight alone"), std::string::npos) << r.err;
        }
    }
    EXPECT_EQ(solved, 4);
}

// The engine road is awaited by the window's own polling tick, so a finite strength lists the
// engine's crushing iterations as the window's history does: each case's iterations under the
// column header, the last one at the case's factor, then the status the solve left (the
// critical case's factor). The runner once polled the library with a loop of its own and
// listed nothing.
TEST_F(AnalyseProjectTest, EngineRoadListsTheEnginesIterationsAsTheWindowDoes)
{
    const RunResult r = run("--digits 10 --solver 10 '" + kExamples + "two_span.tvx'");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(r.factors.size(), 2u) << r.err;
    std::vector<std::string> history;
    for (const std::string& line : split_lines(r.err)) {
        if (line.rfind("history: ", 0) == 0) history.push_back(line.substr(9));
    }
    const auto two_decimals = [](double f) {
        return tavo::history_number_text(tavo::round_to_decimals(f, 2));
    };
    // Each case's iterations follow the column header, up to the blank line.
    std::vector<std::string> last_of_case;
    for (std::size_t i = 0; i < history.size(); ++i) {
        if (history[i] != "Load case   Iteration   Load factor") continue;
        std::size_t last = i + 1;
        while (last + 1 < history.size() && history[last + 1] != " ") ++last;
        ASSERT_LT(last, history.size()) << r.err;
        std::istringstream fields(history[last]);
        std::string load_case, iteration, factor;
        fields >> load_case >> iteration >> factor;
        last_of_case.push_back(factor);
    }
    ASSERT_EQ(last_of_case.size(), 2u) << r.err;
    for (std::size_t c = 0; c < 2; ++c) {
        EXPECT_EQ(last_of_case[c], two_decimals(r.factors[c])) << "case " << c + 1 << "\n" << r.err;
    }
    ASSERT_FALSE(history.empty());
    EXPECT_EQ(history.back(), "Failure load factor = " + two_decimals(r.factors[r.critical - 1]))
        << r.err;
}

}  // namespace
