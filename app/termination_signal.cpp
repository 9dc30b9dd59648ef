/*
 * A SIGTERM handler writes one byte into a process-wide socket pair, and a Qt socket notifier on
 * the other end wakes the event loop, which drains the bytes and calls the stored callback on its
 * own thread. The constructor makes the pair and notifier before installing the handler; the
 * destructor restores the default action before closing the pair.
 */
#include "app/termination_signal.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace tavo {

namespace {

// The handler may only write to a descriptor: the one process-wide pair it writes to.
int g_signal_pair[2] = {-1, -1};

extern "C" void on_termination_signal(int)
{
    // write may change errno, so it is restored for the code the signal interrupted.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signal_pair[0], &byte, 1);
    errno = saved;
}

}  // namespace

TerminationSignal::TerminationSignal(std::function<void()> on_request, QObject* parent)
    : QObject(parent), on_request_(std::move(on_request))
{
    if (g_signal_pair[0] != -1) throw std::logic_error("one termination signal per process");
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signal_pair) != 0) {
        g_signal_pair[0] = g_signal_pair[1] = -1;
        throw std::runtime_error("termination signal: no socket pair");
    }
    notifier_ = new QSocketNotifier(g_signal_pair[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignal::read_signal);

    struct sigaction action {};
    action.sa_handler = on_termination_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
}

TerminationSignal::~TerminationSignal()
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    delete notifier_;
    ::close(g_signal_pair[0]);
    ::close(g_signal_pair[1]);
    // Marking the pair unused lets a later instance pass the constructor's check.
    g_signal_pair[0] = g_signal_pair[1] = -1;
}

void TerminationSignal::read_signal()
{
    char bytes[16];
    // The non-blocking end is read until empty, so several signals that arrive before this runs
    // lead to one callback.
    while (::read(g_signal_pair[1], bytes, sizeof bytes) > 0) {
    }
    if (on_request_) on_request_();
}

}  // namespace tavo
