// SPDX-License-Identifier: GPL-3.0-or-later
// The motion thread runs for the whole process and keeps queueing display
// steps while the application goes away; that must be harmless, and a later
// application must still get the requests.

#include "platform/screen/services/Application.h"
#include "platform/screen/services/MainThread.h"
#include "tests/support/Wait.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using namespace platform;

namespace {

char programName[] = "main-thread-exit-test";
char* arguments[] = { programName, nullptr };
int argumentCount = 1;

}

TEST(MainThreadAtExit, RequestsQueuedWhileTheApplicationGoesAwayAreHarmless)
{
    for (int round = 0; round < 20; ++round) {
        auto application = std::make_unique<QApplication>(argumentCount, arguments);
        // The loop attaches the queue to this application.
        runMainLoopFor(0.001);
        std::atomic<bool> stop { false };
        std::thread motion([&stop] {
            while (!stop)
                performOnMainThread([] { });
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        application.reset();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        stop = true;
        motion.join();
    }

    QApplication application(argumentCount, arguments);
    bool ran = false;
    performOnMainThread([&ran] { ran = true; });
    EXPECT_TRUE(testsupport::waitUntil([&] { return ran; }, testsupport::kGenerousDeadline, [] { runMainLoopFor(0.01); }));
}
