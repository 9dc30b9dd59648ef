#include "platform/script_host.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <cerrno>
#include <chrono>
#include <thread>

namespace tavo {

namespace {

// The keeper's life after the fork: only async-signal-safe calls, as in any child of a program
// that runs threads. Every signal is blocked on entry (see start_script).
[[noreturn]] void run_keeper(pid_t program, int ready, char* const argv[],
                             const sigset_t& script_mask)
{
    ::setsid();
    struct sigaction by_default {};
    by_default.sa_handler = SIG_DFL;
    ::sigaction(SIGCHLD, &by_default, nullptr);
    ::sigaction(SIGTERM, &by_default, nullptr);
#ifdef __linux__
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
#endif
    // The program may have ended before the signal was asked for.
    if (::getppid() != program) ::_exit(1);
    const pid_t script = ::fork();
    if (script == 0) {
        ::sigprocmask(SIG_SETMASK, &script_mask, nullptr);
        ::execv("/bin/sh", argv);
        ::_exit(127);
    }
    const char started = script > 0 ? '1' : '0';
    while (::write(ready, &started, 1) < 0 && errno == EINTR) {
    }
    ::close(ready);
    if (script < 0) ::_exit(1);
    sigset_t wake;
    ::sigemptyset(&wake);
    ::sigaddset(&wake, SIGTERM);
    ::sigaddset(&wake, SIGCHLD);
    for (;;) {
        int which = 0;
        if (::sigwait(&wake, &which) != 0) continue;
        if (which == SIGTERM) {
            ::kill(0, SIGKILL);  // the whole group: the script, its solver and the keeper
            ::_exit(1);
        }
        int status = 0;
        if (::waitpid(script, &status, WNOHANG) == script) ::_exit(0);
    }
}

}  // namespace

PosixScriptHost::~PosixScriptHost()
{
    stop_scripts();
}

bool PosixScriptHost::start_script(const std::string& path)
{
    reap_finished();
    // Everything the children need is made before the fork.
    std::string shell = "/bin/sh";
    std::string script = path;
    char* argv[] = {shell.data(), script.data(), nullptr};
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) return false;
    const pid_t program = ::getpid();
    // The keeper starts with every signal blocked: none of the program's handlers may run in
    // it, and the end-of-program signal waits for its sigwait.
    sigset_t all;
    sigset_t previous;
    ::sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    const pid_t keeper = ::fork();
    if (keeper == 0) {
        ::close(ready[0]);
        run_keeper(program, ready[1], argv, previous);
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    ::close(ready[1]);
    if (keeper < 0) {
        ::close(ready[0]);
        return false;
    }
    char started = '0';
    while (::read(ready[0], &started, 1) < 0 && errno == EINTR) {
    }
    ::close(ready[0]);
    if (started != '1') {
        int status = 0;
        while (::waitpid(keeper, &status, 0) < 0 && errno == EINTR) {
        }
        return false;
    }
    keepers_.push_back(keeper);
    return true;
}

void PosixScriptHost::stop_scripts()
{
    for (const pid_t keeper : keepers_) {
        // Unreaped, the keeper keeps its group's id from reuse even when it has ended.
        ::kill(-keeper, SIGKILL);
        int status = 0;
        while (::waitpid(keeper, &status, 0) < 0 && errno == EINTR) {
        }
    }
    keepers_.clear();
}

void PosixScriptHost::reap_finished()
{
    std::erase_if(keepers_, [](pid_t keeper) {
        int status = 0;
        return ::waitpid(keeper, &status, WNOHANG) == keeper;
    });
}

void PosixScriptHost::pause(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::string shell_quoted(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    quoted += "'";
    return quoted;
}

}  // namespace tavo
