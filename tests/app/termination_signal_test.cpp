#include "app/termination_signal.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <csignal>

namespace tavo {
namespace {

TEST(TerminationSignal, SigtermReachesTheEventLoopAsOneRequest)
{
    int requests = 0;
    {
        TerminationSignal signal([&requests] { ++requests; });
        ASSERT_EQ(std::raise(SIGTERM), 0);  // handled: the test process goes on
        QElapsedTimer clock;
        clock.start();
        while (requests == 0 && clock.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        EXPECT_EQ(requests, 1);
    }
    // Gone with its owner: the next one may be made.
    EXPECT_NO_THROW(TerminationSignal([] {}));
}

}  // namespace
}  // namespace tavo
