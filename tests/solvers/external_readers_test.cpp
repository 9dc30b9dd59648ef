// The external solvers' result readers on small report and solution files in the layout of the
// stand-ins: the critical case and the spinner, the outcomes without a load factor, a missing
// report, fill-element forces, the wait for the script with Esc and the time-out, and XPRESS's
// padded names and a file without an objective.
#include "solvers/external_readers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "analysis/model_live_loads.h"
#include "solvers/dead_load_proof.h"
#include "support/fakes.h"
#include "support/test_files.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;

constexpr long kStructural = 4;
constexpr long kFill = 3;

class FakeSpinner final : public LoadCaseSpinnerHost {
public:
    int maximum = 0;
    int value = 0;
    void set_load_case_maximum(std::int16_t m) override { maximum = m; }
    void set_load_case_value(std::int16_t v) override { value = v; }
};

// Counts the pauses; runs `on_pause` at each, as time passing would.
class FakeScripts final : public ScriptHost {
public:
    std::function<void(int)> on_pause;
    int pauses = 0;
    int stops = 0;
    bool start_script(const std::string&) override { return true; }
    void pause(int) override
    {
        ++pauses;
        if (on_pause) on_pause(pauses);
    }
    void stop_scripts() override { ++stops; }
};

struct ReaderBench {
    ScratchFolder scratch;
    std::unique_ptr<AnalysisSession> s = std::make_unique<AnalysisSession>();
    testing::FakeStatusHost status;
    testing::FakeMessageHost messages;
    HostServices hosts;
    FakeSpinner spinner;
    FakeScripts scripts;
    ExternalReadHosts read_hosts;

    explicit ReaderBench(std::int16_t cases)
    {
        s->model_file_location.model_file_folder = scratch.folder();
        s->model_file_location.model_file_stem = "temp";
        s->analysis_load_cases.load_case_count = cases;
        s->lp_dimensions.column_count = kStructural + kFill;
        s->lp_dimensions.fill_element_count = kFill;
        s->view_state.displacement_magnification = 20.0;
        s->crushing_iteration_settings.analysis_count = 1;
        s->crushing_iteration_settings.iteration_load_factors.redim({{0, 100}});
        LpSolution& lp = s->lp_solution;
        for (auto* t : {&lp.solution_values, &lp.previous_solution_values, &lp.reduced_costs}) {
            t->redim({{0, 20}});
        }
        lp.active_columns.redim({{0, 20}});
        lp.previous_active_columns.redim({{0, 20}});
        // One span, one ring of five blocks; blocks 1, 2 and 4 carry fill elements.
        BlockModel& m = s->block_model;
        s->bridge_data.span_count = 1;
        m.span_ring_count.redim({{0, 8}});
        m.ring_block_count.redim({{0, 8}, {0, 7}});
        m.span_joint_offset.redim({{0, 9}});
        m.span_ring_count(1) = 1;
        m.ring_block_count(1, 1) = 5;
        s->block_load_tables.fill_element_table.redim({{0, 8}, {0, 7}, {0, 160}, {0, 8}});
        for (long b : {1, 2, 4}) s->block_load_tables.fill_element_table(1, 1, b, 1) = 1.0;
        // Every case's vehicle puts one load on block 3.
        PointLoadList& loads = s->point_load_list;
        loads.point_load_count.redim({{0, cases}});
        loads.point_load_joint.redim({{0, cases}, {0, 1}});
        loads.point_load_magnitude.redim({{0, cases}, {0, 1}});
        for (long c = 1; c <= cases; ++c) {
            loads.point_load_count(c) = 1.0;
            loads.point_load_joint(c, 1) = 3.0;
            loads.point_load_magnitude(c, 1) = 100.0;
        }
        hosts.status = &status;
        hosts.messages = &messages;
        read_hosts.scripts = &scripts;
        read_hosts.spinner = &spinner;
    }

    std::string file(long k, const char* ext) const
    {
        return "temp" + (k > 0 ? std::to_string(k) : std::string()) + ext;
    }

    void solved_case(long k, double objective, const std::string& columns = "")
    {
        char line[80];
        std::snprintf(line, sizeof line, "Primal Objective = %.9e\nDual   Objective = %.9e\n",
                      objective, objective);
        scratch.write(file(k, ".log"), std::string("PCx stand-in\n") + line +
                                           "Relative Infeasibilities:\n"
                                           "Primal:  0.0000e+00   Dual:      0.0000e+00\n");
        scratch.write(file(k, ".out"), "OPTIMAL\nProblem temp\n Column   Activity\n" + columns);
    }

    void read_pcx(SolutionRead read = SolutionRead::analysis)
    {
        read_external_solution_pcx(*s, hosts, read_hosts, read);
    }
};

std::string column_line(long j, double activity)
{
    char line[80];
    std::snprintf(line, sizeof line, "COL%-5ld  %15.8e %15.8e\n", j, activity, 0.0);
    return line;
}

TEST(PcxReader, CriticalCaseIsTheFirstSmallestAndItsSolutionIsRead)
{
    ReaderBench b(3);
    b.solved_case(1, 2.5);
    b.solved_case(2, 1.8,
                  column_line(1, 500.0) + column_line(2, 0.0005) + column_line(4, 0.00005) +
                      column_line(5, 11.0) + column_line(6, 22.0) + column_line(7, 33.0) +
                      column_line(99, 1.0));
    b.solved_case(3, 1.8);
    b.read_pcx();

    EXPECT_EQ(b.s->current_load_case, 2.0);
    EXPECT_EQ(b.spinner.maximum, 3);
    EXPECT_EQ(b.spinner.value, 2);
    EXPECT_DOUBLE_EQ(b.s->analysis_result.load_factor, 1.8);
    EXPECT_EQ(b.status.last(), "Failure load factor = 1.8");
    EXPECT_DOUBLE_EQ(b.s->load_case_results.load_factors_by_case(1), 2.5);
    const LpSolution& lp = b.s->lp_solution;
    EXPECT_DOUBLE_EQ(lp.solution_values(1), 20.0 * 500.0 / 1000.0);
    EXPECT_EQ(lp.active_columns(1), 1);
    EXPECT_EQ(lp.active_columns(2), 1) << "0.0005 is active for PCx";
    EXPECT_EQ(lp.active_columns(4), 0);
    EXPECT_DOUBLE_EQ(lp.largest_solution_value, 10.0);
    // The fill columns' forces go to the fill elements in order, whatever their numbers.
    const Table4<double>& fill = b.s->block_load_tables.fill_element_table;
    EXPECT_DOUBLE_EQ(fill(1, 1, 1, 7), 11.0);
    EXPECT_DOUBLE_EQ(fill(1, 1, 2, 7), 22.0);
    EXPECT_DOUBLE_EQ(fill(1, 1, 4, 7), 33.0);
    EXPECT_FLOAT_EQ(lp.largest_contact_force, 33.0F);
    EXPECT_EQ(b.s->solver_results_ready, 1.0);
    EXPECT_FLOAT_EQ(b.s->crushing_iteration_settings.iteration_load_factors(1), 1.8F);
    EXPECT_EQ(testing::file_text(b.scratch.folder() + "temp.rtf"), " 0 ,  1.8 ,  0 \r\n");

    // A redraw reads the case the spinner names, without choosing again.
    b.s->current_load_case = 1.0;
    b.solved_case(1, 2.5, column_line(3, 7.0));
    b.read_pcx(SolutionRead::redraw);
    EXPECT_DOUBLE_EQ(b.s->analysis_result.load_factor, 2.5);
    EXPECT_DOUBLE_EQ(b.s->lp_solution.solution_values(1), 0.0) << "no value of case 2 stays";
    EXPECT_EQ(testing::file_text(b.scratch.folder() + "temp.rtf"), " 0 ,  1.8 ,  0 \r\n");
}

TEST(PcxReader, CasesWithoutALoadFactor)
{
    struct Row {
        const char* name;
        std::string report;
        std::string solution_head;
        const char* message;
    };
    const std::string solved_tail =
        "Relative Infeasibilities:\nPrimal:  0.0000e+00   Dual:      0.0000e+00\n";
    const Row rows[] = {
        {"no load",
         "Primal Objective = 0.000000000e+00\nDual   Objective = 0.000000000e+00\n" + solved_tail,
         "NO LOAD\n", kNoLoadMessage},
        {"infeasible",
         "Relative Infeasibilities:\nPrimal:  1.0000e+00   Dual:      0.0000e+00\n",
         "INFEASIBLE\n", kNoSolutionMessage},
        {"unbounded",
         "Primal Objective =-1.000000000e+30\n"
         "Relative Infeasibilities:\nPrimal:  0.0000e+00   Dual:      1.0000e+00\n",
         "UNBOUNDED\n", kUnstableMessage},
        {"negative objective", "Primal Objective =-2.000000000e+00\n" + solved_tail,
         "OPTIMAL\n\n\n" + column_line(1, 3.0), kUnstableMessage},
        {"no objective", solved_tail, "OPTIMAL\n", kNoSolutionMessage},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ReaderBench b(1);
        b.s->analysis_result.load_factor = 3.0;  // an earlier analysis's factor
        b.scratch.write("temp1.log", row.report);
        b.scratch.write("temp1.out", row.solution_head);
        b.read_pcx();
        EXPECT_EQ(b.s->analysis_result.load_factor, kNoSolutionLoadFactor);
        EXPECT_EQ(b.s->load_case_results.solver_messages_by_case(1), row.message);
        EXPECT_EQ(b.status.last(), row.message);
        EXPECT_FALSE(fs::exists(b.scratch.folder() + "temp.rtf")) << "no record without a factor";
    }

    // A solved case is chosen over one without live load, whose objective never competes.
    ReaderBench b(2);
    b.scratch.write("temp1.log", rows[0].report);
    b.scratch.write("temp1.out", "NO LOAD\n");
    b.solved_case(2, 4.0);
    b.read_pcx();
    EXPECT_EQ(b.s->current_load_case, 2.0);
    EXPECT_DOUBLE_EQ(b.s->load_case_results.load_factors_by_case(1), kNoLoadObjective);
    EXPECT_DOUBLE_EQ(b.s->analysis_result.load_factor, 4.0);
}

// A report without an outcome (the solver stopped at its iteration limit, or refused an entry)
// is a solve that gave up, not a locked case: its factor may lie below the other case's, so it
// is critical, with its reason and the note that the bridge's factor is not decided.
TEST(PcxReader, ACaseWhoseSolverGaveUpIsCriticalBeforeAnyFactor)
{
    ReaderBench b(2);
    b.solved_case(1, 4.0);
    b.scratch.write(
        "temp2.log",
        "PCx stand-in (CLP)\nStatus: ITERATION LIMIT\nNo solution after 12 iterations\n");
    b.scratch.write("temp2.out", "ITERATION LIMIT\n");
    b.read_pcx();
    EXPECT_EQ(b.s->current_load_case, 2.0);
    EXPECT_EQ(b.s->analysis_result.load_factor, kNoSolutionLoadFactor);
    EXPECT_DOUBLE_EQ(b.s->load_case_results.load_factors_by_case(1), 4.0);
    EXPECT_EQ(b.status.last(),
              "No solution found (the solver stopped: No solution after 12 "
              "iterations) - the load factor of the bridge is not decided");
}

TEST(PcxReader, MissingReportNamesItsCaseAndAborts)
{
    ReaderBench b(3);
    b.solved_case(1, 2.0);
    b.solved_case(3, 1.0);
    b.read_pcx();
    ASSERT_EQ(b.messages.shown.size(), 1U);
    EXPECT_EQ(b.messages.shown[0].text,
              "The solver (PCx) was unable to create a solution file (loadcase 2).");
    EXPECT_EQ(b.messages.shown[0].title, "TAVO Error!");
    EXPECT_EQ(b.messages.shown[0].icon, MessageIcon::exclamation);
    EXPECT_EQ(b.s->abort_requested, 1);
}

TEST(PcxReader, WaitFollowsTheOptionFilesAndEscStopsIt)
{
    ReaderBench b(3);
    for (long k = 1; k <= 3; ++k) {
        b.scratch.write(b.file(k, ".spc"), "rhsname\n");
        b.solved_case(k, 3.0 - k * 0.5);
    }
    // The script finishes one case per pause.
    b.scripts.on_pause = [&](int pause) {
        fs::remove(b.scratch.folder() + b.file(pause, ".spc"));
    };
    b.read_pcx();
    EXPECT_EQ(b.scripts.pauses, 3);
    EXPECT_NE(std::find(b.status.texts.begin(), b.status.texts.end(), "Solving (load case 2)..."),
              b.status.texts.end());
    EXPECT_EQ(b.s->current_load_case, 3.0);
    EXPECT_DOUBLE_EQ(b.s->analysis_result.load_factor, 1.5);

    // Esc during the wait: nothing is read, and the solver is stopped.
    ReaderBench esc(2);
    esc.scratch.write("temp1.spc", "rhsname\n");
    esc.scripts.on_pause = [&](int) { esc.s->abort_requested = 1; };
    esc.s->analysis_result.load_factor = 7.0;
    esc.read_pcx();
    EXPECT_EQ(esc.s->abort_requested, 1);
    EXPECT_EQ(esc.s->analysis_result.load_factor, 7.0);
    EXPECT_TRUE(esc.messages.shown.empty());
    EXPECT_EQ(esc.scripts.stops, 1);

    // A solver that never finishes is given up after the time allowed.
    ReaderBench stuck(1);
    stuck.scratch.write("temp1.spc", "rhsname\n");
    stuck.read_hosts.wait_limit_ms = 200;
    stuck.read_pcx();
    EXPECT_EQ(stuck.s->abort_requested, 1);
    EXPECT_EQ(stuck.scripts.pauses, 5);
    EXPECT_EQ(stuck.messages.shown.size(), 1U);
    EXPECT_EQ(stuck.scripts.stops, 1);
    EXPECT_EQ(b.scripts.stops, 0) << "a solver that finished is not stopped";
}

TEST(XpressReader, PaddedNamesGiveTheirColumnsAndWorkTheFactor)
{
    ReaderBench b(1);
    const ExternalSolverSettings settings{"", b.scratch.folder("xpress")};
    b.scratch.write("temp.ASC",
                    "\"COL1    \", 500, 0.5\n\"COL12345\", 1, 0\n\"COL3    \", 0.001, 0\n"
                    "\"M1      \", 9, -1\n\"WORK    \", 2.345, 0\n");
    b.s->lp_dimensions.column_count = 5;
    read_external_solution_xpress(*b.s, b.hosts, settings, b.read_hosts, SolutionRead::analysis);
    EXPECT_DOUBLE_EQ(b.s->analysis_result.load_factor, 2.345);
    EXPECT_EQ(b.status.last(), "Failure load factor = 2.35");
    EXPECT_DOUBLE_EQ(b.s->lp_solution.solution_values(1), 10.0);
    EXPECT_DOUBLE_EQ(b.s->lp_solution.reduced_costs(1), 0.5);
    EXPECT_EQ(b.s->lp_solution.active_columns(3), 0) << "0.001 is not above the threshold";
    EXPECT_EQ(b.scripts.pauses, 0) << "no script was running";

    // Without a "WOR" record there is no solution.
    b.s->solver_results_ready = 1.0;
    b.scratch.write("temp.ASC", "\"INFEASIBLE\"\n");
    read_external_solution_xpress(*b.s, b.hosts, settings, b.read_hosts, SolutionRead::redraw);
    EXPECT_EQ(b.s->analysis_result.load_factor, kNoSolutionLoadFactor);
    EXPECT_EQ(b.status.last(), kNoSolutionMessage);

    // A case whose vehicle puts no load on a block says so; it was called locked or unstable.
    b.s->point_load_list.point_load_joint(1, 1) = 0.0;
    read_external_solution_xpress(*b.s, b.hosts, settings, b.read_hosts, SolutionRead::redraw);
    EXPECT_EQ(b.s->analysis_result.load_factor, kNoSolutionLoadFactor);
    EXPECT_EQ(b.status.last(), no_live_load_text(1));
    b.s->point_load_list.point_load_joint(1, 1) = 3.0;

    // A negative optimum (a structure unstable under its own weight, bounded only by the
    // other cases' load rows) is no load factor; it was once printed as -4679.1.
    fs::remove(b.scratch.folder() + "temp.rtf");
    b.scratch.write("temp.ASC", "\"COL1    \", 500, 0.5\n\"WORK    \", -4679.1, 0\n");
    read_external_solution_xpress(*b.s, b.hosts, settings, b.read_hosts, SolutionRead::analysis);
    EXPECT_EQ(b.s->analysis_result.load_factor, kNoSolutionLoadFactor);
    EXPECT_EQ(b.status.last(), kUnstableMessage);
    EXPECT_FALSE(fs::exists(b.scratch.folder() + "temp.rtf")) << "no record without a factor";

    // No optimum below: the same; an infeasible programme keeps the plain message.
    b.scratch.write("temp.ASC", "\"UNBOUNDED\"\n");
    read_external_solution_xpress(*b.s, b.hosts, settings, b.read_hosts, SolutionRead::redraw);
    EXPECT_EQ(b.status.last(), kUnstableMessage);
    b.scratch.write("temp.ASC", "\"INFEASIBLE\"\n");
    read_external_solution_xpress(*b.s, b.hosts, settings, b.read_hosts, SolutionRead::redraw);
    EXPECT_EQ(b.status.last(), kNoSolutionMessage);
}

TEST(PcxReader, CaseUnstableUnderItsOwnWeightIsCriticalBeforeAnyFactor)
{
    // Every case carries the same dead load. A negative optimum or an unbounded programme is a
    // structure unstable under its own weight: no case keeps a factor (case 1 once kept 100.05
    // behind critical case 2) and the first case is critical; an infeasible (locked) case never
    // is.
    auto unbounded = [](ReaderBench& b, long k) {
        b.scratch.write(b.file(k, ".log"),
                        "Primal Objective =-1.000000000e+30\n"
                        "Relative Infeasibilities:\n"
                        "Primal:  0.0000e+00   Dual:      1.0000e+00\n");
        b.scratch.write(b.file(k, ".out"), "UNBOUNDED\n");
    };
    auto infeasible = [](ReaderBench& b, long k) {
        b.scratch.write(b.file(k, ".log"),
                        "Relative Infeasibilities:\n"
                        "Primal:  1.0000e+00   Dual:      0.0000e+00\n");
        b.scratch.write(b.file(k, ".out"), "INFEASIBLE\n");
    };
    {
        SCOPED_TRACE("solved, negative, unbounded");
        ReaderBench b(3);
        b.solved_case(1, 100.05, column_line(1, 2.0));
        b.solved_case(2, -4679.1, column_line(1, 3.0));
        unbounded(b, 3);
        b.read_pcx();
        EXPECT_EQ(b.s->current_load_case, 1.0);
        EXPECT_EQ(b.spinner.value, 1);
        EXPECT_EQ(b.s->analysis_result.load_factor, kNoSolutionLoadFactor);
        EXPECT_EQ(b.status.last(), kUnstableMessage);
        const LoadCaseResults& r = b.s->load_case_results;
        for (long k : {1, 2, 3}) {
            EXPECT_EQ(r.load_factors_by_case(k), kNoSolutionLoadFactor) << k;
            EXPECT_EQ(r.solver_messages_by_case(k), kUnstableMessage) << k;
        }
    }
    {
        SCOPED_TRACE("infeasible, solved");
        ReaderBench b(2);
        infeasible(b, 1);
        b.solved_case(2, 2.5, column_line(1, 2.0));
        b.read_pcx();
        EXPECT_EQ(b.s->current_load_case, 2.0);
        EXPECT_DOUBLE_EQ(b.s->analysis_result.load_factor, 2.5);
        EXPECT_EQ(b.s->load_case_results.solver_messages_by_case(1), kNoSolutionMessage);
    }
}

// A programme of one load case for the check of the dead load alone: its load row M1 with the
// right-hand side that the check negates.
std::string one_case_programme()
{
    auto entry = [](const std::string& column, const std::string& row, const std::string& v) {
        std::string line = "    " + column;
        line.resize(14, ' ');
        line += row;
        line.resize(24, ' ');
        return line + v + "\r\n";
    };
    return "NAME          temp\r\nROWS\r\n G  M1\r\n N  WORK\r\nCOLUMNS\r\n" +
           entry("COL1", "M1", "9") + entry("COL1", "WORK", "1") + "RHS\r\n" +
           entry("RHS00001", "M1", "4.5") + "ENDATA\r\n";
}

// The check of the dead load alone, on both external roads: the lowest factor with an
// equilibrium (minus the check's optimum) proves a bridge unstable under its own weight only
// beyond the solver's noise, which grows with the case's own factor. A sound one-span bridge's
// check came back at -4.1E-07 (CLP found 1.9E-17) and every case was called unstable.
TEST(ExternalReaders, DeadLoadCheckWithinTheSolversNoiseProvesNothing)
{
    const struct {
        double factor;      // the case's optimum
        double dead_check;  // the check's optimum: minus the lowest factor
        bool falls;
    } rows[] = {
        {1.37, -4.1E-07, false},  // the sound bridge
        {1.37, 0.0, false},      {1.37, -3E-06, true},
        {1.37, -0.25, true},     {400.0, -2E-04, false},  // a strong bridge's larger round-off
        {400.0, -1E-03, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.factor << " " << row.dead_check);
        char objective[120];
        std::snprintf(objective, sizeof objective,
                      "Primal Objective = %.9e\nDual   Objective = %.9e\n", row.dead_check,
                      row.dead_check);
        {
            SCOPED_TRACE("PCx");
            ReaderBench b(1);
            b.s->solver_code = kSolverPcx;
            b.read_hosts.pcx_program = "pcx";
            b.scratch.write("temp.MPS", one_case_programme());
            b.solved_case(1, row.factor, column_line(1, 2.0));
            b.scripts.on_pause = [&](int) {
                b.scratch.write("temp_dead_load.log",
                                std::string("PCx stand-in\n") + objective +
                                    "Relative Infeasibilities:\n"
                                    "Primal:  0.0000e+00   Dual:      0.0000e+00\n");
                fs::remove(b.scratch.folder() + "temp_dead_load.spc");
            };
            b.read_pcx();
            EXPECT_GE(b.scripts.pauses, 1) << "the check ran";
            EXPECT_EQ(b.s->analysis_result.load_factor,
                      row.falls ? kNoSolutionLoadFactor : row.factor);
            EXPECT_EQ(b.s->load_case_results.solver_messages_by_case(1),
                      row.falls ? kUnstableMessage : "");
        }
        {
            SCOPED_TRACE("XPRESS");
            ReaderBench b(1);
            const ExternalSolverSettings settings{"", b.scratch.folder("xpress")};
            b.scratch.write("temp.MAT", one_case_programme());
            auto work = [](double value) {
                char line[80];
                std::snprintf(line, sizeof line, "\"WORK    \", %.9e, 0\n", value);
                return std::string(line);
            };
            b.scratch.write("temp.ASC", "\"COL1    \", 500, 0.5\n" + work(row.factor));
            b.scripts.on_pause = [&](int) {
                b.scratch.write("temp_dead_load.ASC", work(row.dead_check));
                fs::remove(b.scratch.folder() + "XPRESSDEAD.bat");
            };
            read_external_solution_xpress(*b.s, b.hosts, settings, b.read_hosts,
                                          SolutionRead::analysis);
            EXPECT_EQ(b.status.last(), row.falls ? std::string(kUnstableMessage)
                                                 : failure_load_factor_status(row.factor));
        }
    }
}

// A locked case's mechanism does no live work in the programme, but the MPS file rounds a
// negative coefficient to nine decimals and a positive one to ten: a pair of columns that
// cancel in the live-load row (-0.03041398150 and 0.03041398150) does 5E-10 of live work a
// unit there, and the solver scales the pair up to the case's live work (a vehicles bridge
// once printed 74690991.44 on both external roads). Such a factor is none on both readers; a
// mechanism whose live work the file's digits decide keeps its factor.
TEST(ExternalReaders, AFactorOnlyTheFilesRoundingOfTheLoadRowGivesIsNone)
{
    auto entry = [](const std::string& column, const std::string& row, const std::string& v) {
        std::string line = "    " + column;
        line.resize(14, ' ');
        line += row;
        line.resize(24, ' ');
        return line + v + "\r\n";
    };
    const std::string programme =
        "NAME          temp\r\nROWS\r\n L  M1\r\n G  M2\r\n N  WORK\r\nCOLUMNS\r\n" +
        entry("COL1", "M2", "-.030413981") + entry("COL1", "WORK", " 238.4465018") +
        entry("COL2", "M1", " 1") + entry("COL2", "M2", " .0304139815") +
        entry("COL2", "WORK", "-238.4465018") + entry("COL3", "M2", " .5") +
        entry("COL3", "WORK", " 39.6") + "RHS\r\n" + entry("RHS00001", "M2", " .0069246625") +
        "ENDATA\r\n";
    const struct {
        const char* name;
        double col1, col2, col3, factor;
        bool solved;
    } rows[] = {
        {"the rounding's mechanism", 1.4578673E+07, 1.4578673E+07, 0.0, 74690991.44, false},
        {"a mechanism doing live work", 0.0, 0.0, 0.013849325, 0.54843327, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        {
            SCOPED_TRACE("PCx");
            ReaderBench b(1);
            b.s->solver_code = kSolverPcx;
            b.scratch.write("temp.MPS", programme);
            b.solved_case(
                1, row.factor,
                column_line(1, row.col1) + column_line(2, row.col2) + column_line(3, row.col3));
            b.read_pcx();
            EXPECT_EQ(b.s->analysis_result.load_factor,
                      row.solved ? row.factor : kNoSolutionLoadFactor);
            EXPECT_EQ(b.s->load_case_results.solver_messages_by_case(1),
                      row.solved ? "" : kNoSolutionMessage);
        }
        {
            SCOPED_TRACE("XPRESS");
            ReaderBench b(1);
            b.read_hosts.scripts = nullptr;  // no check of the dead load alone
            const ExternalSolverSettings settings{"", b.scratch.folder("xpress")};
            b.scratch.write("temp.MAT", programme);
            char records[240];
            std::snprintf(records, sizeof records,
                          "\"COL1    \", %.9e, 0\n\"COL2    \", %.9e, 0\n"
                          "\"COL3    \", %.9e, 0\n\"WORK    \", %.10g, 0\n",
                          row.col1, row.col2, row.col3, row.factor);
            b.scratch.write("temp.ASC", records);
            read_external_solution_xpress(*b.s, b.hosts, settings, b.read_hosts,
                                          SolutionRead::analysis);
            EXPECT_EQ(b.s->analysis_result.load_factor,
                      row.solved ? row.factor : kNoSolutionLoadFactor);
            EXPECT_EQ(b.status.last(), row.solved ? failure_load_factor_status(row.factor)
                                                  : std::string(kNoSolutionMessage));
        }
    }
}

// The scale of the noise band comes only from a factor found: the no-solution marker or a
// negative optimum passed for the case's factor would widen it to 0.1 and let a bridge that
// needs a vehicle to stand pass as standing.
TEST(ExternalReaders, DeadLoadCheckScalesOnlyByAFactorFound)
{
    const struct {
        double lowest, highest;
        bool falls;
    } rows[] = {
        {0.05, kNoSolutionLoadFactor, true},
        {0.05, -2.0, true},
        {0.05, 0.0, true},
        {0.05, 1E+05, false},
        {0.2, 1E+05, true},
        {5E-07, 1.0, false},
        {2E-06, 1.0, true},
        {2E-06, HUGE_VAL, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.lowest << " " << row.highest);
        EXPECT_EQ(dead_load_check_proves_fall(row.lowest, row.highest, kTableSolverTolerance),
                  row.falls);
    }
}

}  // namespace
}  // namespace tavo
