// SPDX-License-Identifier: GPL-3.0-or-later
// How the window hands a touch's phases on: each as it comes, with the
// device's own point and time stamp, none held back.

#include "RecordingView.h"

#include "platform/screen/services/Application.h"
#include "platform/screen/Window.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace platform;

namespace {

using Phase = Touch::Phase;

class TouchFrames : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.setStatusBarOrientation(3);
        window.makeKeyAndVisible();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.nativeWidget()));
        window.addSubview(target);
    }

    // A mouse event at a portrait window point, stamped `milliseconds` after
    // an arbitrary start, as the device reported it.
    void send(QEvent::Type type, Point at, int milliseconds)
    {
        QWidget* widget = window.nativeWidget();
        Point local = window.widgetPointFromWindowPoint(at);
        QPointF position(local.x, local.y);
        Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, position, position, widget->mapToGlobal(position), button, buttons, {},
                          QPointingDevice::primaryPointingDevice());
        event.setTimestamp(static_cast<quint64>(50000 + milliseconds));
        QApplication::sendEvent(widget, &event);
    }
    void press(Point at, int ms) { send(QEvent::MouseButtonPress, at, ms); }
    void move(Point at, int ms) { send(QEvent::MouseMove, at, ms); }
    void release(Point at, int ms) { send(QEvent::MouseButtonRelease, at, ms); }

    std::vector<Phase> phases() const
    {
        std::vector<Phase> seen;
        for (const DeliveredTouch& touch : target->delivered)
            seen.push_back(touch.phase);
        return seen;
    }
    double secondsOf(size_t delivery) const { return target->delivered.at(delivery).timestamp - 50; }

    Window window;
    std::shared_ptr<RecordingView> target = std::make_shared<RecordingView>(Rect(0, 0, 320, 480));
};

// A move held to the end of a display frame was heard up to a frame late.
TEST_F(TouchFrames, EveryMoveGoesOutAtOnceWithItsOwnPointAndTime)
{
    press({ 100, 100 }, 0);
    EXPECT_EQ(phases(), std::vector<Phase>({ Phase::Began }));
    move({ 101, 100 }, 1);
    ASSERT_EQ(phases(), std::vector<Phase>({ Phase::Began, Phase::Moved })) << "the first move is not held back";
    EXPECT_NEAR(target->delivered[1].location.x, 101, 0.01);
    EXPECT_NEAR(secondsOf(1), 0.001, 1e-9);
    // A second of moves at 1000 a second: a thousand moves, each its own.
    for (int ms = 2; ms <= 1000; ++ms)
        move({ 100, 100.f + static_cast<float>(ms) * 0.2f }, ms);
    ASSERT_EQ(target->delivered.size(), 1001u);
    for (size_t i = 2; i < target->delivered.size(); ++i)
        EXPECT_NEAR(secondsOf(i) - secondsOf(i - 1), 0.001, 1e-9) << i;
    release({ 100, 300 }, 1001);
    EXPECT_EQ(target->delivered.back().phase, Phase::Ended);
    EXPECT_EQ(target->delivered.size(), 1002u) << "nothing is sent twice";
}

TEST_F(TouchFrames, PointsOnTheWindowsEdgeBelongToTheWindow)
{
    // The landscape screen's top row is portrait x = 320, its right column
    // portrait y = 480.
    for (Point edge : { Point { 320, 200 }, Point { 100, 480 }, Point { 320, 480 } }) {
        target->delivered.clear();
        press(edge, 0);
        release(edge, 10);
        ASSERT_EQ(phases(), std::vector<Phase>({ Phase::Began, Phase::Ended })) << edge.x << ", " << edge.y;
        EXPECT_TRUE(target->bounds().contains(target->delivered[0].location));
        EXPECT_TRUE(target->bounds().contains(target->delivered[1].location));
    }
}

}
