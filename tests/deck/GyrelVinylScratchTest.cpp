// SPDX-License-Identifier: GPL-3.0-or-later
// The vinyl scratch: the record under the finger is the record heard and
// the record seen. The picture turns by the finger's own angle, and strokes
// that end where they began bring the sound back to where it was.

#include "audio/TTAudioEngineState.h"
#include "audio/TTAudioPlayer.h"
#include "audio/TTHandFollow.h"
#include "deck/GyrelViewController.h"
#include "motion/TTSpeedHandler.h"
#include "platform/audio/AudioCapture.h"
#include "platform/audio/AudioOutput.h"
#include "platform/screen/services/Directories.h"
#include "platform/screen/Touch.h"
#include "platform/screen/Window.h"
#include "tests/deck/DeckTestSupport.h"
#include "tests/motion/RecordingPlayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

using platform::Point;
using platform::Touch;
using platform::TouchSet;

namespace {

constexpr Point centre { 160, 214 };
constexpr double frame = 1.0 / 60;

Point onRecord(double degrees, double radius = 100)
{
    double radians = degrees * std::numbers::pi / 180;
    return { static_cast<float>(centre.x + radius * std::cos(radians)), static_cast<float>(centre.y + radius * std::sin(radians)) };
}

class VinylScratch : public ::testing::Test {
protected:
    VinylScratch()
    {
        deck.controller().setScratchMode(platform::ScratchMode::vinyl);
        deck.speedHandler().setPlayerDelegate(player);
    }

    void down(Point at, double time)
    {
        touch = std::make_unique<Touch>(at, time, Touch::Phase::Began);
        deck.controller().touchesBegan(TouchSet(touch.get()));
    }
    void move(Point to, double time)
    {
        touch->update(to, time, Touch::Phase::Moved);
        deck.controller().touchesMoved(TouchSet(touch.get()));
    }
    void up(double time)
    {
        touch->update(touch->windowLocation(), time, Touch::Phase::Ended);
        deck.controller().touchesEnded(TouchSet(touch.get()));
    }
    void spinUp()
    {
        deck.speedHandler().setTurntableSpins(true);
        for (int tick = 0; tick < 5; ++tick)
            deck.speedHandler().tick();
    }

    Deck deck { TTSpeedHandler::createWithoutMotionThread() };
    std::shared_ptr<RecordingPlayer> player = std::make_shared<RecordingPlayer>();
    std::unique_ptr<Touch> touch;
};

TEST_F(VinylScratch, ThePictureTurnsWithTheFingerExactly)
{
    spinUp();
    const float taken = deck.speedHandler().vinylAngle();
    down(onRecord(10), 0);
    EXPECT_TRUE(deck.speedHandler().vinylOverride());
    EXPECT_TRUE(handFollow().isHeld());

    struct Step {
        double degrees;
        float turned;
    };
    // Round the half-turn mark and back past where it began.
    const Step steps[] = { { 40, 30 }, { 100, 90 }, { 200, 190 }, { 170, 160 }, { 0, -10 }, { -30, -40 } };
    double time = 0;
    for (const Step& step : steps) {
        move(onRecord(step.degrees), time += frame);
        // The motion thread leaves the record where the hand put it.
        deck.speedHandler().tick();
        const float expected = std::fmod(taken + step.turned + 360, 360.0f);
        EXPECT_NEAR(deck.speedHandler().vinylAngle(), expected, 0.01) << "at " << step.degrees << " degrees";
    }
    up(time + frame);
    EXPECT_FALSE(handFollow().isHeld());
    EXPECT_FALSE(deck.speedHandler().vinylOverride());
    EXPECT_EQ(player->speeds().back(), 1) << "let go, the record is the motor's again";
    const float released = deck.speedHandler().vinylAngle();
    deck.speedHandler().tick();
    EXPECT_NE(deck.speedHandler().vinylAngle(), released) << "and turns with the platter";
}

TEST_F(VinylScratch, TheClassicRuleHoldsNothing)
{
    deck.controller().setScratchMode(platform::ScratchMode::classic);
    down(onRecord(10), 0);
    move(onRecord(20), frame);
    EXPECT_FALSE(handFollow().isHeld());
    up(2 * frame);
}

// The scratch chosen while a finger holds the record: the hand lets go of
// it, and the finger, moving on, is followed by the new rule.
TEST_F(VinylScratch, AChangeOfRuleLetsGoOfTheRecord)
{
    spinUp();
    down(onRecord(10), 0);
    move(onRecord(30), frame);
    ASSERT_TRUE(handFollow().isHeld());
    deck.controller().setScratchMode(platform::ScratchMode::classic);
    EXPECT_FALSE(handFollow().isHeld());
    EXPECT_FALSE(deck.speedHandler().vinylOverride()) << "the record is the motor's again";

    move(onRecord(50), 2 * frame);
    move(onRecord(70), 3 * frame);
    EXPECT_FALSE(handFollow().isHeld());
    EXPECT_TRUE(deck.speedHandler().vinylOverride()) << "the finger moves it by its speed";
    up(4 * frame);
}

// The demo record playing on a turning platter, heard in real time.
class VinylScratchOnARecord : public ::testing::Test {
protected:
    VinylScratchOnARecord()
    {
        deck.controller().setScratchMode(platform::ScratchMode::vinyl);
        deck.controller().choseMP3File(platform::resourceDirectory() + "/Solmira Demo - Breakbeat.wav");
        deck.speedHandler().setTurntableSpins(true);
    }

    bool loaded() { return deck.controller().audioPlayer() != nullptr; }
    // The play position in record frames.
    double position()
    {
        TTAudioPlayer& player = *deck.controller().audioPlayer();
        return double(player.positionInFile()) * double(audioEngineState().filesize.load()) / 4;
    }
    double rate() { return deck.controller().audioPlayer()->queueFormat().mSampleRate; }

    std::shared_ptr<platform::AudioCapture> capture = platform::useCaptureSink({ .sampleRate = 0, .realTimeClock = true });
    Deck deck { TTSpeedHandler::create() };
    StampedMouse mouse { deck.window() };
};

// Strokes back and forth that end where they began leave the sound where
// the hand took it, and one turn of the hand is one turn of the record at
// 45 rpm: 4/3 of a second of it.
TEST_F(VinylScratchOnARecord, TheRecordGoesWhereTheHandTakesIt)
{
    ASSERT_TRUE(loaded());
    // Past the silent start, into the record.
    ASSERT_TRUE(Deck::waitUntil([&] { return position() > rate(); }));
    double time = 100;
    mouse.press(onRecord(0), time);
    Deck::settle(0.1);
    const double taken = position();

    // 40 strokes of 60 degrees, reported 250 times a second, each starting
    // and ending at rest.
    const int eventsPerStroke = 60;
    for (int stroke = 0; stroke < 40; ++stroke) {
        for (int i = 1; i <= eventsPerStroke; ++i) {
            const double phase = 2 * std::numbers::pi * i / eventsPerStroke;
            mouse.move(onRecord(30 * (1 - std::cos(phase))), time += 1.0 / 250);
        }
        Deck::settle(0);
    }
    // The record catches up with the hand as the output plays on, which a
    // loaded machine may take a while to do; a record that drifted never
    // gets there.
    const auto within5ms = [&](double expected) {
        return Deck::waitUntil([&] { return std::fabs(position() - expected) < 0.005 * rate(); }, 10);
    };
    EXPECT_TRUE(within5ms(taken)) << "off by " << position() - taken << " frames from where the hand took it";

    // Once round.
    for (int i = 1; i <= 72; ++i)
        mouse.move(onRecord(5.0 * i), time += 1.0 / 60);
    EXPECT_TRUE(within5ms(taken + rate() * 4 / 3)) << "turned " << position() - taken << " frames";

    mouse.release(onRecord(0), time += 1.0 / 60);
    EXPECT_FALSE(handFollow().isHeld());
    EXPECT_FLOAT_EQ(audioEngineState().audioSpeed.load(), 1) << "the motor has the record again";
    const double released = position();
    ASSERT_TRUE(Deck::waitUntil([&] { return position() > released + rate() / 4; })) << "and plays it on";
}

}
