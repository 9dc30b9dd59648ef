// Starting the external solvers' shell scripts and pausing between polls of the files they
// leave. The program never waits for a script: it starts it and watches its files. A script
// and the solver it runs end with the program, and when the program stops waiting for them.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace tavo {

class ScriptHost {
public:
    virtual ~ScriptHost() = default;
    // Starts /bin/sh on the script at `path` as a separate process in a session of its own,
    // not awaited; the program's current directory is left as it is. False when the process
    // could not be started.
    virtual bool start_script(const std::string& path) = 0;
    // Sleeps about `milliseconds` (the poll interval of the result readers).
    virtual void pause(int milliseconds) = 0;
    // Ends every script started that is still running, with the programs it started.
    virtual void stop_scripts() = 0;
};

// The real host. Each script runs under a keeper process, a child of the program in a session
// of its own: when the program ends, killed included, the keeper is signalled (on Linux) and
// kills its session's process group, the script and its solver with it. Start scripts from
// the thread that lives as long as the program (the signal follows the starting thread).
// Destroying the host stops what it started.
class PosixScriptHost final : public ScriptHost {
public:
    PosixScriptHost() = default;
    PosixScriptHost(const PosixScriptHost&) = delete;
    PosixScriptHost& operator=(const PosixScriptHost&) = delete;
    ~PosixScriptHost() override;
    bool start_script(const std::string& path) override;
    void pause(int milliseconds) override;
    void stop_scripts() override;

private:
    // Forgets the keepers that have ended (their scripts finished).
    void reap_finished();
    std::vector<pid_t> keepers_;  // unreaped, so each one's process group id stays its own
};

// Single-quotes `text` for the POSIX shell: every character stands for itself, a single quote
// included ('\''), so a path with blanks, quotes, "$" or "&" reaches the command whole.
std::string shell_quoted(const std::string& text);

}  // namespace tavo
