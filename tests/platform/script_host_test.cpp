// The script host: a script and the solver it runs end with the program that started them,
// killed or not, and when the program gives them up.
#include "platform/script_host.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "support/test_files.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Alive and not a zombie (an orphan's zombie waits for whoever reaps orphans).
bool running(pid_t pid)
{
    // If the process is gone, its stat file does not exist, getline fails and the function returns
    // false.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return false;
    // The command name is in parentheses and may itself hold blanks or ')', so the last ')' marks
    // its end. The state letter is two characters after it, past one blank.
    const std::size_t close = text.rfind(')');
    // Z (zombie) and X (dead) count as not running.
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z' &&
           text[close + 2] != 'X';
}

bool within(std::chrono::seconds limit, const std::function<bool()>& done)
{
    // Polls every 20 ms until done() holds. It returns false once the deadline passes, so a hang
    // becomes a test failure instead of a stuck test.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

pid_t pid_in(const std::string& path)
{
    std::ifstream in(path);
    pid_t pid = 0;
    in >> pid;
    return pid;
}

// A run script whose solver never finishes: it records its own pid and the solver's.
struct SlowSolver {
    testing::ScratchFolder scratch;
    std::string script = scratch.folder() + "run.sh";
    std::string script_pid = scratch.folder() + "script.pid";
    std::string solver_pid = scratch.folder() + "solver.pid";

    SlowSolver()
    {
        // The script writes its own pid ($$) and then starts a child shell that writes its own pid
        // and execs sleep. The solver pid is therefore the pid of the sleep process, which runs
        // for 300 seconds.
        scratch.write("run.sh", "echo $$ > '" + script_pid + "'\n/bin/sh -c 'echo $$ > \"" +
                                    solver_pid + "\"; exec sleep 300'\n");
    }
    // Waits for the solver to start; its pid and the script's, or zeros.
    std::pair<pid_t, pid_t> started() const
    {
        // Both pid files must hold a positive pid before either is read, and 10 seconds is the
        // limit.
        if (!within(10s, [&] { return pid_in(solver_pid) > 0 && pid_in(script_pid) > 0; })) {
            return {0, 0};
        }
        return {pid_in(script_pid), pid_in(solver_pid)};
    }
};

TEST(PosixScriptHost, AKilledProgramLeavesNoScriptOrSolverRunning)
{
    if (!fs::exists("/proc/self/stat")) GTEST_SKIP() << "needs /proc";
    SlowSolver slow;
    // The child process plays the program: it starts the script and then waits forever. If the
    // start fails it calls _exit(2), which skips the forked copy's exit handlers.
    const pid_t program = ::fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        PosixScriptHost scripts;
        if (!scripts.start_script(slow.script)) ::_exit(2);
        for (;;) ::pause();
    }
    const auto [script, solver] = slow.started();
    ::kill(program, SIGKILL);
    int status = 0;
    ::waitpid(program, &status, 0);
    // started() returns zeros when the pid files never appear.
    ASSERT_GT(script, 0) << "the script never started";
    ASSERT_GT(solver, 0);
    EXPECT_TRUE(within(10s, [&] { return !running(script) && !running(solver); }))
        << "script " << script << " or solver " << solver << " outlived the program";
}

TEST(PosixScriptHost, StoppingOrDestroyingTheHostEndsTheScriptAndItsSolver)
{
    if (!fs::exists("/proc/self/stat")) GTEST_SKIP() << "needs /proc";
    // Each pass starts a new script. One pass ends it with stop_scripts, the other by destroying
    // the host through reset.
    for (const bool destroy : {false, true}) {
        SlowSolver slow;
        auto scripts = std::make_unique<PosixScriptHost>();
        ASSERT_TRUE(scripts->start_script(slow.script));
        const auto [script, solver] = slow.started();
        ASSERT_GT(solver, 0) << destroy;
        if (destroy) {
            scripts.reset();
        } else {
            scripts->stop_scripts();
        }
        EXPECT_TRUE(within(10s, [&] { return !running(script) && !running(solver); }))
            << (destroy ? "destroyed" : "stopped");
    }
}

TEST(PosixScriptHost, AScriptThatFinishesIsLeftToFinish)
{
    testing::ScratchFolder scratch;
    const std::string done = scratch.folder() + "done";
    // This script ends on its own after 0.2 seconds and leaves a marker file.
    scratch.write("run.sh", "sleep 0.2\necho finished > '" + done + "'\n");
    PosixScriptHost scripts;
    ASSERT_TRUE(scripts.start_script(scratch.folder() + "run.sh"));
    EXPECT_TRUE(within(10s, [&] { return fs::exists(done); }));
    // A host whose script has finished can start another one.
    EXPECT_TRUE(scripts.start_script(scratch.folder() + "run.sh")) << "a second start";
    // Ends the second run so the test leaves nothing behind.
    scripts.stop_scripts();
}

}  // namespace
}  // namespace tavo
