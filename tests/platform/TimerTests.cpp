// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen/services/Application.h"
#include "platform/screen/services/Timer.h"
#include "platform/screen/View.h"
#include "platform/screen/Window.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

using namespace platform;

// Checks that timers fire from the main loop: once, after their interval, and not while an event
// handler is running. The tests schedule a counting action, let the loop run for longer than the
// interval with runMainLoopFor, and then look at the count. Nothing can fire until that call is
// made, so checks placed before it see the timer still waiting.
TEST(Timer, FiresOnceFromTheMainLoopAfterTheInterval)
{
    int fired = 0;
    auto timer = Timer::scheduled(0.02, [&] { ++fired; });
    EXPECT_TRUE(timer->isValid());
    EXPECT_EQ(0, fired) << "not before the loop runs";
    runMainLoopFor(0.1);
    EXPECT_EQ(1, fired);
    EXPECT_FALSE(timer->isValid());
    runMainLoopFor(0.05);
    EXPECT_EQ(1, fired);
}

TEST(Timer, InvalidateCancelsIt)
{
    int fired = 0;
    auto timer = Timer::scheduled(0.02, [&] { ++fired; });
    timer->invalidate();
    EXPECT_FALSE(timer->isValid());
    runMainLoopFor(0.08);
    EXPECT_EQ(0, fired);
    // A second call on a timer already cancelled must do no harm.
    timer->invalidate();
}

TEST(Timer, KeepsItselfAliveUntilItHasFired)
{
    int fired = 0;
    // The returned pointer is dropped at the end of this statement, so from here on only a
    // reference held elsewhere keeps the timer alive.
    std::weak_ptr<Timer> watched = Timer::scheduled(0.01, [&] { ++fired; });
    EXPECT_FALSE(watched.expired());
    runMainLoopFor(0.08);
    EXPECT_EQ(1, fired);
    EXPECT_TRUE(watched.expired()) << "let go once it has fired";
}

TEST(Timer, ActionMayInvalidateItsOwnTimerAndDropTheLastReference)
{
    std::shared_ptr<Timer> timer;
    int fired = 0;
    // The action captures the variable by reference, and it is filled by the time the loop runs
    // the action. Dropping the pointer in there must not destroy the action while it is still
    // executing.
    timer = Timer::scheduled(0.01, [&] {
        ++fired;
        timer->invalidate();
        timer.reset();
    });
    runMainLoopFor(0.08);
    EXPECT_EQ(1, fired);
}

namespace {

// Sleeps in its touch handler past a timer's due time, noting whether the
// timer ran meanwhile.
class SlowView : public View {
public:
    using View::View;
    // Starts as true so that a handler that never runs cannot pass for success.
    bool firedDuringHandler = true;
    bool inHandler = false;
    bool handled = false;
    int fired = 0;

    void touchesBegan(const TouchSet&) override
    {
        inHandler = true;
        // Due at once, so the 30 ms sleep gives it ample time to fire early if something ran
        // timers during the handler.
        Timer::scheduled(0, [this] { ++fired; });
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        firedDuringHandler = fired != 0;
        handled = true;
        inHandler = false;
    }
};

}

TEST(Timer, NeverFiresInsideATouchHandler)
{
    Window window;
    window.setStatusBarOrientation(3);
    window.makeKeyAndVisible();
    auto view = std::make_shared<SlowView>(Rect(0, 0, 320, 480));
    window.addSubview(view);
    int earlierFired = 0;
    bool earlierFiredDuringHandler = true;
    // Due while the handler sleeps.
    Timer::scheduled(0.01, [&] {
        ++earlierFired;
        // Copies the handler's flag at the moment of firing, which tells a run inside the handler
        // from one before or after it.
        earlierFiredDuringHandler = view->inHandler;
    });

    // Posted, so the touch is handled from the main loop as real input is.
    QWidget* widget = window.nativeWidget();
    QPoint at(400, 300);
    // The event queue takes ownership of a posted event and deletes it, so it has to be made with
    // new.
    QCoreApplication::postEvent(widget, new QMouseEvent(QEvent::MouseButtonPress, at, widget->mapToGlobal(at),
                                                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    runMainLoopFor(0.1);
    ASSERT_TRUE(view->handled);
    EXPECT_FALSE(view->firedDuringHandler);
    EXPECT_EQ(1, view->fired);
    EXPECT_EQ(1, earlierFired);
    EXPECT_FALSE(earlierFiredDuringHandler) << "the earlier timer ran inside the handler";
    // Ends the press, so no button is left down for whatever runs next.
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
}
