// SPDX-License-Identifier: GPL-3.0-or-later
// How the window paces a touch's moves: at most one a display frame, the
// latest point and time stamp, touch-down and lift never held back.

#include "RecordingView.h"

#include "platform/screen/Application.h"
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

TEST_F(TouchFrames, MovesWithinAFrameAreHeldAndTheLatestGoesOutWhenTheNextFrameOpens)
{
    press({ 100, 100 }, 0);
    EXPECT_EQ(phases(), std::vector<Phase>({ Phase::Began })) << "touch-down is never held";
    for (int ms = 2; ms <= 16; ms += 2)
        move({ 100.f + static_cast<float>(ms), 100 }, ms);
    EXPECT_EQ(phases(), std::vector<Phase>({ Phase::Began }));
    move({ 130, 100 }, 17);
    ASSERT_EQ(phases(), std::vector<Phase>({ Phase::Began, Phase::Moved }));
    EXPECT_NEAR(target->delivered[1].location.x, 130, 0.01);
    EXPECT_NEAR(secondsOf(1), 0.017, 1e-9);
}

TEST_F(TouchFrames, AFastDeviceStillGetsOneMoveAFrameOnAverage)
{
    press({ 100, 100 }, 0);
    // A second of moves at 1000 a second: 60 frames, 60 moves.
    for (int ms = 1; ms <= 1000; ++ms)
        move({ 100, 100.f + static_cast<float>(ms) * 0.2f }, ms);
    size_t moves = target->delivered.size() - 1;
    EXPECT_GE(moves, 59u);
    EXPECT_LE(moves, 60u);
    for (size_t i = 2; i < target->delivered.size(); ++i)
        EXPECT_NEAR(secondsOf(i) - secondsOf(i - 1), 1.0 / 60, 0.001) << i;
}

TEST_F(TouchFrames, AHeldMoveIsDeliveredBeforeTheLift)
{
    press({ 100, 100 }, 0);
    move({ 110, 100 }, 5);
    move({ 120, 100 }, 9);
    release({ 125, 100 }, 12);
    ASSERT_EQ(phases(), std::vector<Phase>({ Phase::Began, Phase::Moved, Phase::Ended }));
    EXPECT_NEAR(target->delivered[1].location.x, 120, 0.01);
    EXPECT_NEAR(secondsOf(1), 0.009, 1e-9);
    EXPECT_NEAR(target->delivered[2].location.x, 125, 0.01);
}

TEST_F(TouchFrames, AHeldMoveGoesOutAtTheEndOfItsFrameWhenTheFingerStops)
{
    press({ 100, 100 }, 0);
    move({ 110, 100 }, 5);
    EXPECT_EQ(phases(), std::vector<Phase>({ Phase::Began }));
    runMainLoopFor(0.1);
    ASSERT_EQ(phases(), std::vector<Phase>({ Phase::Began, Phase::Moved }));
    EXPECT_NEAR(secondsOf(1), 0.005, 1e-9);
    release({ 110, 100 }, 200);
    EXPECT_EQ(phases(), std::vector<Phase>({ Phase::Began, Phase::Moved, Phase::Ended })) << "nothing is sent twice";
}

TEST_F(TouchFrames, AfterAPauseTheNextMoveIsNotHeld)
{
    press({ 100, 100 }, 0);
    move({ 110, 100 }, 20);
    move({ 120, 100 }, 500);
    EXPECT_EQ(phases(), std::vector<Phase>({ Phase::Began, Phase::Moved, Phase::Moved }));
    move({ 125, 100 }, 510);
    EXPECT_EQ(target->delivered.size(), 3u) << "a frame from the move after the pause";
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
