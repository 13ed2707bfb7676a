// SPDX-License-Identifier: GPL-3.0-or-later
// The same hand on the record must give the same record speed whatever rate
// the mouse or touch screen reports it at: the finger-speed rule was made for
// moves that arrive once per display frame.

#include "deck/GyrelViewController.h"
#include "motion/TTSpeedHandler.h"
#include "platform/screen/Window.h"
#include "tests/deck/DeckTestSupport.h"
#include "tests/motion/RecordingPlayer.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <numeric>
#include <vector>

using platform::Point;

namespace {

constexpr Point centre { 160, 214 };
constexpr int eventRates[] = { 125, 250, 500, 1000 };

// Where a finger at `degrees` around the record's centre is, in the deck's
// portrait coordinates (0 along +x, growing clockwise on the screen).
Point onRecord(double degrees, double radius = 100)
{
    double radians = degrees * std::numbers::pi / 180;
    return { static_cast<float>(centre.x + radius * std::cos(radians)), static_cast<float>(centre.y + radius * std::sin(radians)) };
}

// Mouse input with the time stamps a device gives it, sent straight to the
// window: nothing else runs in between, as when the device is faster than the
// main loop.
class Mouse {
public:
    explicit Mouse(platform::Window& window) : m_window(window) { }

    void send(QEvent::Type type, Point portrait, double seconds)
    {
        Point widget = m_window.widgetPointFromWindowPoint(portrait);
        QPointF local(widget.x, widget.y);
        QWidget* native = m_window.nativeWidget();
        Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, local, local, native->mapToGlobal(local), button, buttons, {}, QPointingDevice::primaryPointingDevice());
        event.setTimestamp(static_cast<quint64>(std::llround(seconds * 1000)));
        QApplication::sendEvent(native, &event);
    }

private:
    platform::Window& m_window;
};

// A hand turning steadily round the record from 30 degrees, reported
// `rate` times a second.
struct Stroke {
    double degreesPerSecond;
    double seconds;
};

// A fresh deck for each stroke, with a player that keeps every speed sent
// to it, so that no stroke starts from what an earlier one left.
class HandOnDeck {
public:
    explicit HandOnDeck(bool motorOn)
    {
        speedHandler().setPlayerDelegate(m_player);
        if (!motorOn)
            return;
        // The platter up to speed: the record's override starts at the
        // platter's speed, forwards.
        speedHandler().setTurntableSpins(true);
        for (int tick = 0; tick < 3; ++tick)
            speedHandler().tick();
    }

    TTSpeedHandler& speedHandler() { return m_deck.speedHandler(); }

    // The record speeds offered while the hand moved (the platter's own at
    // the start of the override left out).
    std::vector<float> play(Stroke stroke, int rate)
    {
        Mouse mouse(m_deck.window());
        const double start = 1000;
        const double from = 30;
        mouse.send(QEvent::MouseButtonPress, onRecord(from), start);
        int events = static_cast<int>(std::lround(stroke.seconds * rate));
        std::vector<float> speeds;
        for (int i = 1; i <= events; ++i) {
            double t = static_cast<double>(i) / rate;
            size_t before = m_player->speeds().size();
            mouse.send(QEvent::MouseMove, onRecord(from + stroke.degreesPerSecond * t), start + t);
            if (m_player->speeds().size() > before && speedHandler().vinylOverride())
                speeds.push_back(speedHandler().vinylSpeed());
        }
        mouse.send(QEvent::MouseButtonRelease, onRecord(from + stroke.degreesPerSecond * stroke.seconds), start + stroke.seconds);
        return speeds;
    }

private:
    Deck m_deck { TTSpeedHandler::createWithoutMotionThread() };
    std::shared_ptr<RecordingPlayer> m_player = std::make_shared<RecordingPlayer>();
};

// The record's speed once the smoothing has settled: the mean over the
// stroke's second half.
float settledSpeed(const std::vector<float>& speeds)
{
    if (speeds.empty())
        return 0;
    auto half = speeds.begin() + static_cast<std::ptrdiff_t>(speeds.size() / 2);
    return std::accumulate(half, speeds.end(), 0.0f) / static_cast<float>(speeds.end() - half);
}

TEST(HandSpeed, SameHandGivesTheSameRecordSpeedAtEveryEventRate)
{
    // 360 degrees a second moves the finger 6 degrees a frame: the rule's
    // 0.5 rev/s.
    const Stroke stroke { 360, 0.8 };
    const float expected = 0.5f;
    std::printf("events/s  record speed (rev/s) at %g deg/s\n", stroke.degreesPerSecond);
    for (int rate : eventRates) {
        float speed = settledSpeed(HandOnDeck(false).play(stroke, rate));
        std::printf("%8d  %.3f\n", rate, static_cast<double>(speed));
        EXPECT_NEAR(speed, expected, expected * 0.05f) << rate << " events per second";
    }
}

TEST(HandSpeed, FlickBackwardsPlaysBackwardsAtEveryEventRate)
{
    // The motor runs, so the finger must take the record backwards.
    const Stroke flick { -720, 0.4 };
    std::printf("events/s  record speed (rev/s) at %g deg/s, motor on\n", flick.degreesPerSecond);
    for (int rate : eventRates) {
        std::vector<float> speeds = HandOnDeck(true).play(flick, rate);
        float speed = settledSpeed(speeds);
        std::printf("%8d  %.3f\n", rate, static_cast<double>(speed));
        EXPECT_NEAR(speed, -1.0f, 0.05f) << rate << " events per second";
        ASSERT_FALSE(speeds.empty()) << rate;
        EXPECT_LT(speeds.back(), 0) << rate << " events per second";
    }
}

}
