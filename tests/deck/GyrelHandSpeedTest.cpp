// SPDX-License-Identifier: GPL-3.0-or-later
// The same hand on the record must give the same record speed whatever rate
// the mouse or touch screen reports it at: the finger-speed rule was made for
// moves that arrive once per display frame.

#include "deck/GyrelViewController.h"
#include "motion/TTSpeedHandler.h"
#include "platform/screen/Window.h"
#include "tests/deck/DeckTestSupport.h"
#include "tests/motion/RecordingPlayer.h"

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
constexpr int eventRates[] = { 20, 30, 60, 125, 250, 500, 1000 };

// Where a finger at `degrees` around the record's centre is, in the deck's
// portrait coordinates (0 along +x, growing clockwise on the screen).
Point onRecord(double degrees, double radius = 100)
{
    double radians = degrees * std::numbers::pi / 180;
    return { static_cast<float>(centre.x + radius * std::cos(radians)), static_cast<float>(centre.y + radius * std::sin(radians)) };
}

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
    std::vector<float> play(Stroke stroke, int rate, double start = 1000, double from = 30)
    {
        std::vector<float> speeds;
        playWith(stroke, rate, start, from, [&](size_t sentBefore) {
            if (m_player->speeds().size() > sentBefore && speedHandler().vinylOverride())
                speeds.push_back(speedHandler().vinylSpeed());
        });
        return speeds;
    }

    // Every speed the player got while the hand moved, in order.
    std::vector<float> speedsSentDuring(Stroke stroke, int rate, double start, double from)
    {
        size_t first = m_player->speeds().size();
        playWith(stroke, rate, start, from, [](size_t) { });
        std::vector<float> sent(m_player->speeds().begin() + static_cast<std::ptrdiff_t>(first), m_player->speeds().end());
        // The release's own speeds (the motor's again) are not the hand's.
        size_t afterRelease = m_player->speeds().size() - m_sentAtRelease;
        sent.resize(sent.size() - afterRelease);
        return sent;
    }

private:
    template <typename AfterMove>
    void playWith(Stroke stroke, int rate, double start, double from, AfterMove afterMove)
    {
        StampedMouse mouse(m_deck.window());
        mouse.press(onRecord(from), start);
        int events = static_cast<int>(std::lround(stroke.seconds * rate));
        for (int i = 1; i <= events; ++i) {
            double t = static_cast<double>(i) / rate;
            size_t before = m_player->speeds().size();
            mouse.move(onRecord(from + stroke.degreesPerSecond * t), start + t);
            afterMove(before);
        }
        m_sentAtRelease = m_player->speeds().size();
        mouse.release(onRecord(from + stroke.degreesPerSecond * stroke.seconds), start + stroke.seconds);
    }

public:

private:
    size_t m_sentAtRelease { 0 };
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

// With the motor on, every pull plays its own way, the first of a session
// or any later one, alone or right after another: a pull that the jump
// filter measured from the speed the last touch left was rejected whole, and
// the record played on forwards at the platter's speed.
TEST(HandSpeed, EveryPullPlaysItsOwnWayAtEveryEventRate)
{
    struct Pull {
        double degreesPerSecond;
        double seconds;
        double from;
        double pauseBefore;
    };
    const Pull pulls[] = {
        { -360, 0.3, 30, 0 },
        { -360, 0.3, 200, 1 },
        { -720, 0.15, 100, 3 },
        // A pair of flicks, the second 50 ms after the first.
        { -720, 0.15, 100, 0.05 },
        { 360, 0.3, 10, 0.5 },
        { -200, 0.5, 300, 0.5 },
        { -900, 0.1, 50, 0.05 },
        { 720, 0.15, 50, 0.05 },
        { -360, 0.3, 250, 0.05 },
    };
    for (int rate : eventRates) {
        HandOnDeck hand(true);
        double start = 1000;
        int pullNumber = 0;
        for (const Pull& pull : pulls) {
            ++pullNumber;
            start += pull.pauseBefore;
            std::vector<float> sent = hand.speedsSentDuring({ pull.degreesPerSecond, pull.seconds }, rate, start, pull.from);
            start += pull.seconds;
            ASSERT_FALSE(sent.empty()) << rate << " events/s, pull " << pullNumber;
            // From half-way on, every speed the player hears goes the hand's way.
            for (size_t i = sent.size() / 2; i < sent.size(); ++i)
                EXPECT_GT(sent[i] * pull.degreesPerSecond, 0) << rate << " events/s, pull " << pullNumber << ", speed " << i << " of " << sent.size();
        }
    }
}

}
