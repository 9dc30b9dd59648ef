// The run scripts and option files of the external solvers: the reviewed PCx script for three
// cases and for a later pass, the XPRESS script, file errors taking the abort path, and a real
// run of the PCx stand-in through the script in a folder whose name needs quoting.
#include "solvers/external_batch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "formulation/formulate_lp.h"
#include "solvers/mps_writer.h"
#include "solvers/row_store.h"
#include "support/fakes.h"
#include "support/golden.h"
#include "support/test_files.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;

// A folder name that only survives the shell when quoted.
const std::string kAwkwardFolder = "/data/it's a $HOME & `x`/";

// Builds a session whose model folder and working folder are both `folder`, with the stem "temp".
// The expected files are therefore `folder` + "temp" + case number + extension, so `folder` must
// end in a slash.
std::unique_ptr<AnalysisSession> session_in(const std::string& folder, std::int16_t cases)
{
    auto s = std::make_unique<AnalysisSession>();
    s->model_file_location.model_file_folder = folder;
    s->model_file_location.model_file_stem = "temp";
    s->run_folders.working_folder = folder;
    s->analysis_load_cases.load_case_count = cases;
    return s;
}

// Records every script path it is asked to start and reports success. Its pause and stop do
// nothing, so a test using it never waits for a script to finish.
class RecordingScripts final : public ScriptHost {
public:
    std::vector<std::string> started;
    bool start_script(const std::string& path) override
    {
        started.push_back(path);
        return true;
    }
    void pause(int) override {}
    void stop_scripts() override {}
};

TEST(ExternalBatch, OptionFilesNameTheirCasesRhsSet)
{
    // The right-hand-side set name is "RHS" followed by the case number padded to five digits:
    // case 1 gives RHS00001 and case 12 gives RHS00012. Every line ends in CRLF.
    EXPECT_EQ(pcx_option_text(1),
              "dualfeastol 0.000001\r\nprifeastol 0.000001\r\nopttol 0.000001\r\n"
              "rhsname RHS00001\r\n");
    EXPECT_NE(pcx_option_text(12).find("rhsname RHS00012\r\n"), std::string::npos);
}

TEST(ExternalBatch, PcxScriptsForAWholeRunAndALaterPassMatchTheirReviewedFiles)
{
    // Three cases in the folder that needs quoting. The lambda reports only case 2's .out and .log
    // files as present, so the reviewed script removes only those before case 2 runs.
    auto s = session_in(kAwkwardFolder, 3);
    // Case 2's results of an earlier run exist and are removed before its run.
    auto exists = [](const std::string& path) {
        return path == kAwkwardFolder + "temp2.out" || path == kAwkwardFolder + "temp2.log";
    };
    testing::expect_golden(pcx_script_text(*s, {1, 2, 3}, "/opt/tavo/pcx", exists),
                           "solvers/PCXRUN_three_cases.bat");

    // A later pass of a crushing analysis runs the current case only.
    auto later = session_in(kAwkwardFolder, 5);
    // Finite strength switched on with a second analysis and current case 3 makes
    // `later_pass_runs_current_case_only` true. The script is then built for case 3 alone.
    later->crushing_iteration_settings.finite_strength_on = 1.0;
    later->crushing_iteration_settings.analysis_count = 2;
    later->current_load_case = 3.0;
    ASSERT_TRUE(later_pass_runs_current_case_only(*later));
    testing::expect_golden(pcx_script_text(*later, {3}, "/opt/tavo/pcx", exists),
                           "solvers/PCXRUN_later_pass.bat");
}

TEST(ExternalBatch, XpressScriptRunsTheOptimiserAndRemovesItself)
{
    auto s = session_in(kAwkwardFolder, 1);
    const ExternalSolverSettings settings{"/opt/tavo/pcx", "/opt/tavo/xpressmp/"};
    // Every path is single-quoted. The folder's apostrophe becomes '\'' (close the quote, an
    // escaped quote, reopen), while $HOME, & and the backticks stay literal inside the quotes. The
    // last line removes batch.bat from the XPRESS folder.
    EXPECT_EQ(xpress_script_text(*s, settings),
              "#!/bin/sh\n"
              "cd '/opt/tavo/xpressmp/'\n"
              "'/opt/tavo/xpressmp/mp-opt' '/data/it'\\''s a $HOME & `x`/temp' "
              "'@/opt/tavo/xpressmp/batch.xlp'\n"
              "rm -f '/opt/tavo/xpressmp/batch.bat'\n");
}

TEST(ExternalBatch, LaterPassWritesTheCurrentCaseOnlyAndNamesItTheIterationCase)
{
    ScratchFolder scratch;
    auto s = session_in(scratch.folder(), 5);
    s->crushing_iteration_settings.finite_strength_on = 1.0;
    s->crushing_iteration_settings.analysis_count = 3;
    s->current_load_case = 4.0;
    RecordingScripts scripts;
    HostServices hosts;
    // With a third analysis and current case 4, only temp4.spc is written and
    // `iteration_load_case` becomes 4. Exactly one script, PCXRUN.bat in the working folder, is
    // started.
    start_pcx_batch(*s, hosts, {"/opt/pcx", "/opt/x/"}, scripts);
    EXPECT_EQ(s->iteration_load_case, 4.0);
    EXPECT_TRUE(fs::exists(scratch.folder() + "temp4.spc"));
    EXPECT_FALSE(fs::exists(scratch.folder() + "temp1.spc"));
    ASSERT_EQ(scripts.started.size(), 1U);
    EXPECT_EQ(scripts.started[0], scratch.folder() + "PCXRUN.bat");
}

TEST(ExternalBatch, UnwritableFolderIsShownAndStartsNothing)
{
    // The folder does not exist, so the option files cannot be written. The run must set
    // `abort_requested`, show one message titled "TAVO Error!" and start no script.
    auto s = session_in("/nonexistent folder/", 2);
    RecordingScripts scripts;
    testing::FakeMessageHost messages;
    HostServices hosts;
    hosts.messages = &messages;
    start_pcx_batch(*s, hosts, {"/opt/pcx", "/opt/x/"}, scripts);
    EXPECT_EQ(s->abort_requested, 1);
    EXPECT_TRUE(scripts.started.empty());
    ASSERT_EQ(messages.shown.size(), 1U);
    EXPECT_EQ(messages.shown[0].title, "TAVO Error!");

    auto x = session_in("/nonexistent folder/", 1);
    // The same message host is reused here, so only the abort and the empty script list are
    // checked for XPRESS.
    start_xpress_batch(*x, hosts, {"/opt/pcx", "/nonexistent xpress/"}, scripts);
    EXPECT_EQ(x->abort_requested, 1);
    EXPECT_TRUE(scripts.started.empty());
}

// Two columns, one <= row and three load-case rows: case 1 and case 2 solve, case 3 asks for
// more than the <= row allows.
void write_small_programme(AnalysisSession& s)
{
    s.solver_code = kSolverPcx;
    // Pointing the scratch folder at the model folder makes temp.TAB and the MPS file land where
    // the script runs the solver.
    s.model_file_location.scratch_folder = s.model_file_location.model_file_folder;
    Table2<double>& t = s.lp_row_buffers.external_tableau;
    t.redim({{0, 5}, {0, 5}});
    const double rows[5][5] = {
        {1.0, 1.0, 10.0, 10.0, 10.0},
        {100.0, 0.0, 1000.0, -100000.0, -100000.0},
        {0.0, 200.0, -100000.0, 1000.0, -100000.0},
        {50.0, 50.0, -100000.0, -100000.0, 1000.0},
        {1.0, 3.0, 0.0, 0.0, 0.0},
    };
    // The rows are copied into the tableau's 1-based indices; row 0 and column 0 stay unused.
    for (long r = 1; r <= 5; ++r) {
        for (long c = 1; c <= 5; ++c) t(r, c) = rows[r - 1][c - 1];
    }
    write_programme_size_header(s.model_file_location.scratch_folder + "temp.TAB", {4.0, 2, 1.0});
    HostServices hosts;
    write_mps_file(s, hosts);
}

TEST(ExternalBatch, RealScriptRunsTheStandInForEveryCaseAndRemovesTheOptionFiles)
{
    ScratchFolder scratch;
    // The apostrophe, $HOME and & in this folder name mean the real script only finds its files if
    // it quotes every path.
    const std::string folder = scratch.folder("it's a $HOME & run");
    auto s = session_in(folder, 3);
    write_small_programme(*s);
    // Results of an earlier run that the script must not hand on.
    scratch.write("it's a $HOME & run/temp.log", "stale");
    PosixScriptHost scripts;
    HostServices hosts;
    const std::string pcx = std::string(TAVO_BINARY_DIR) + "/bin/pcx";
    start_pcx_batch(*s, hosts, {pcx, "/nonexistent/"}, scripts);
    // Zero here means every file was written and the script was started; nothing below is worth
    // checking otherwise.
    ASSERT_EQ(s->abort_requested, 0);

    // The last case's option file disappearing is taken as the end of the run. Polling every 20 ms
    // stops at that point or after 60 s, and the checks below then fail if the run has not
    // finished.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (fs::exists(folder + "temp3.spc") && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Each case must leave its .out and .log files behind, and its .spc option file must be gone.
    for (int k = 1; k <= 3; ++k) {
        const std::string base = folder + "temp" + std::to_string(k);
        EXPECT_FALSE(fs::exists(base + ".spc")) << k;
        EXPECT_TRUE(fs::exists(base + ".out")) << k;
        EXPECT_TRUE(fs::exists(base + ".log")) << k;
    }
    // Cases 1 and 2 solve, with objectives 1.0 and 1.5. Case 3 asks for more than the <= row
    // allows, so its solution file starts with INFEASIBLE.
    EXPECT_NE(testing::file_text(folder + "temp1.log").find("Primal Objective = 1.0"),
              std::string::npos);
    EXPECT_NE(testing::file_text(folder + "temp2.log").find("Primal Objective = 1.5"),
              std::string::npos);
    EXPECT_EQ(testing::file_text(folder + "temp3.out").substr(0, 10), "INFEASIBLE");
}

}  // namespace
}  // namespace tavo
