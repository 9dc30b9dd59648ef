// One run of the headless runner from a bench: its exit status and its stdout lines
// "case <n> <factor>", "critical <n>" and "total_ms <ms>".
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace tavo::bench {

struct RunnerLines {
    int exit_code = -1;           // -1 when the command did not exit by itself
    std::vector<double> factors;  // by case, from 1
    int critical = 0;
    long total_ms = -1;
    int passes = 0;  // "passes <n>", printed after more than one
};

// Reads the runner's stdout into `r` (exit_code is left).
inline void parse_runner_lines(const std::string& text, RunnerLines& r)
{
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
}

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
    parse_runner_lines(text, r);
    return r;
}

// A runner process started without a shell, and what it cost.
struct RunnerProcess {
    RunnerLines lines;
    double wall_ms = 0.0;  // from the start to the end of the wait
    double cpu_ms = 0.0;   // the process's own user and system time (all its threads)
};

// Starts `args` (args[0] the executable's path) directly, with the environment of this process
// and the assignments `environment` ("NAME=value"), stdout on a pipe and stderr to `error_path`,
// and waits for it. exit_code stays -1 when it could not be started or did not exit by itself.
inline RunnerProcess run_runner_process(const std::vector<std::string>& args,
                                        const std::vector<std::string>& environment = {},
                                        const std::string& error_path = "/dev/null")
{
    RunnerProcess p;
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The assignments replace the variables of the same name.
    auto assigned = [&](const char* variable) {
        for (const std::string& e : environment) {
            const std::size_t equals = e.find('=');
            if (equals != std::string::npos && std::strncmp(variable, e.c_str(), equals + 1) == 0)
                return true;
        }
        return false;
    };
    std::vector<char*> envp;
    for (char** e = environ; *e != nullptr; ++e)
        if (!assigned(*e)) envp.push_back(*e);
    for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return p;
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, error_path.c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const auto w0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        return p;
    }
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n > 0) {
            text.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    ::close(out[0]);
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    p.wall_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - w0).count();
    p.cpu_ms = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
               (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    if (WIFEXITED(status)) p.lines.exit_code = WEXITSTATUS(status);
    parse_runner_lines(text, p.lines);
    return p;
}

}  // namespace tavo::bench
