// Starting the external solvers' shell scripts and pausing between polls of the files they
// leave. The program never waits for a script: it starts it detached and watches its files.
#pragma once

#include <string>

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
};

// The real host: a double fork, so the script is reparented and never left a zombie.
class PosixScriptHost final : public ScriptHost {
public:
    bool start_script(const std::string& path) override;
    void pause(int milliseconds) override;
};

// Single-quotes `text` for the POSIX shell: every character stands for itself, a single quote
// included ('\''), so a path with blanks, quotes, "$" or "&" reaches the command whole.
std::string shell_quoted(const std::string& text);

}  // namespace tavo
