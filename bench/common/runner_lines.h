// One run of the headless runner from a bench: its exit status and its stdout lines
// "case <n> <factor>", "critical <n>" and "total_ms <ms>".
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace tavo::bench {

struct RunnerLines {
    int exit_code = -1;           // -1 when the command did not exit by itself
    std::vector<double> factors;  // by case, from 1
    int critical = 0;
    long total_ms = -1;
    int passes = 0;  // "passes <n>", printed after more than one
};

// Runs the shell command `command`, which starts the runner, and reads what it printed.
inline RunnerLines run_runner_command(const std::string& command)
{
    RunnerLines r;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return r;
    std::string text;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) text += buffer;
    const int status = ::pclose(pipe);
    if (WIFEXITED(status)) r.exit_code = WEXITSTATUS(status);
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream in(line);
        std::string word;
        in >> word;
        if (word == "case") {
            int n = 0;
            double factor = 0.0;
            in >> n >> factor;
            r.factors.push_back(factor);
        } else if (word == "critical") {
            in >> r.critical;
        } else if (word == "total_ms") {
            in >> r.total_ms;
        } else if (word == "passes") {
            in >> r.passes;
        }
    }
    return r;
}

}  // namespace tavo::bench
