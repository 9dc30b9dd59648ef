// A termination request from outside (SIGTERM: a desktop logging out, a service manager) turned
// into a call on the window's thread, so the program leaves through its own exit path.
#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace tavo {

class TerminationSignal final : public QObject {
    Q_OBJECT

public:
    // Installs the SIGTERM handler; `on_request` runs on the event loop's thread once per
    // signal that arrives. One instance per process: a second one raises std::logic_error.
    explicit TerminationSignal(std::function<void()> on_request, QObject* parent = nullptr);
    ~TerminationSignal() override;
    TerminationSignal(const TerminationSignal&) = delete;
    TerminationSignal& operator=(const TerminationSignal&) = delete;

private:
    void read_signal();

    std::function<void()> on_request_;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace tavo
