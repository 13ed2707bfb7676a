// SPDX-License-Identifier: GPL-3.0-or-later
// The render's side of a hand on the record, stepped frame by frame as the
// render steps it: the position must follow the hand, end where the hand
// ends, and never jump.

#include "audio/TTHandFollow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

constexpr double rate = 44100;
// The most the speed may change from one frame to the next.
constexpr double largestSpeedStep = 800 / rate + 1e-6;
// ... and, below the speed where the sound fades, so that it fades over 3 ms.
constexpr double largestFadingStep = 0.58 / 0.003 / rate + 1e-6;

// A record played frame by frame under a hand.
struct Record {
    TTHandFollow hand;
    double frame { 100000 };
    float speed { 0 };
    double largestStep { 0 };
    double largestFadingStep { 0 };

    void play(uint32_t frames)
    {
        for (uint32_t i = 0; i < frames; ++i) {
            const float next = hand.nextSpeed(frame, speed, rate);
            largestStep = std::max(largestStep, double(std::fabs(next - speed)));
            if (std::fabs(speed) < 0.58f)
                largestFadingStep = std::max(largestFadingStep, double(std::fabs(next - speed)));
            speed = next;
            frame += speed;
        }
    }
};

TEST(TTHandFollow, AHandStopsARunningRecordWhereItTookIt)
{
    Record record;
    record.speed = 1;
    const double gripped = record.frame;
    record.hand.grip();
    // It runs on a little as it brakes and fades, under 2 ms of record, and
    // comes back under the hand.
    double furthest = 0;
    for (int i = 0; i < int(0.02 * rate); ++i) {
        record.play(1);
        furthest = std::max(furthest, record.frame - gripped);
    }
    EXPECT_LT(furthest, 0.002 * rate);
    EXPECT_NEAR(record.frame, gripped, 1) << "stopped within 20 ms where the hand took it";
    EXPECT_NEAR(record.speed, 0, 0.01);
    record.play(uint32_t(rate));
    EXPECT_NEAR(record.frame, gripped, 0.5) << "and it stays there";
    EXPECT_LE(record.largestStep, largestSpeedStep);
}

TEST(TTHandFollow, ATurnMovesTheRecordByItsFramesEitherWay)
{
    for (double turned : { 5000.0, -5000.0, 30.0, -0.5 }) {
        Record record;
        const double gripped = record.frame;
        record.hand.grip();
        record.hand.turn(turned, 0, 0);
        record.play(uint32_t(0.2 * rate));
        EXPECT_NEAR(record.frame, gripped + turned, 0.5) << turned;
        EXPECT_LE(record.largestStep, largestSpeedStep) << turned;
    }
}

// Between moves the hand's speed carries the record on for as long as a
// move takes to come, and no further; when no move comes in twice that, the
// hand has stopped where it last was.
TEST(TTHandFollow, TheHandsSpeedCarriesTheRecordOnlyUntilTheNextMoveIsDue)
{
    Record record;
    const double gripped = record.frame;
    record.hand.grip();
    record.play(100);
    record.hand.turn(0, 1, 441);
    double furthest = 0;
    for (int i = 0; i < 882; ++i) {
        record.play(1);
        furthest = std::max(furthest, record.frame - gripped);
    }
    // Braking from full speed takes it a little further.
    EXPECT_NEAR(furthest, 441, 0.002 * rate);
    record.play(uint32_t(0.1 * rate));
    EXPECT_NEAR(record.frame, gripped, 1);
}

// A new grip takes the record where it is, whatever the last hand did.
TEST(TTHandFollow, EachGripStartsFromWhereTheRecordIs)
{
    Record record;
    record.hand.grip();
    record.hand.turn(2000, 0, 0);
    record.play(uint32_t(0.1 * rate));
    record.hand.release();
    record.frame += 777;
    const double gripped = record.frame;
    record.hand.grip();
    record.play(uint32_t(0.1 * rate));
    EXPECT_NEAR(record.frame, gripped, 1);
}

struct Strokes {
    double perSecond;
    int eventsPerSecond;
};

// Back-and-forth strokes of 60 degrees at 45 rpm (0.22 s of record),
// reported at the device's rate: the record follows and, once the hand has
// come back, stands where it began. Between moves the record can only guess
// where the hand goes; from 250 moves a second it keeps within 5 ms of it.
TEST(TTHandFollow, StrokesThatEndWhereTheyBeganBringTheRecordBack)
{
    const double amplitude = 30 * rate / 270;
    const Strokes cases[] = {
        { 2, 20 }, { 2, 60 }, { 2, 1000 }, { 4, 30 }, { 4, 125 }, { 4, 1000 }, { 8, 20 }, { 8, 60 }, { 8, 250 }, { 8, 1000 },
    };
    std::printf("strokes/s  events/s  end error (ms)  RMS error (ms)\n");
    for (const Strokes& strokes : cases) {
        Record record;
        const double gripped = record.frame;
        record.hand.grip();
        const double seconds = 40 / strokes.perSecond;
        const uint32_t framesPerEvent = uint32_t(rate / strokes.eventsPerSecond);
        double squaredError = 0;
        uint64_t measured = 0;
        for (double t = 0; t < seconds; t += double(framesPerEvent) / rate) {
            const double phase = 2 * std::numbers::pi * strokes.perSecond * t;
            const double hand = amplitude * std::sin(phase);
            const double speed = amplitude * 2 * std::numbers::pi * strokes.perSecond * std::cos(phase) / rate;
            record.hand.turn(hand, float(speed), framesPerEvent);
            for (uint32_t i = 0; i < framesPerEvent; ++i) {
                record.play(1);
                const double tNow = t + double(i + 1) / rate;
                const double handNow = amplitude * std::sin(2 * std::numbers::pi * strokes.perSecond * tNow);
                squaredError += std::pow(record.frame - gripped - handNow, 2);
                ++measured;
            }
        }
        record.hand.turn(0, 0, 0);
        record.play(uint32_t(0.1 * rate));
        const double endError = (record.frame - gripped) / rate * 1000;
        const double rmsError = std::sqrt(squaredError / double(measured)) / rate * 1000;
        std::printf("%9g  %8d  %14.3f  %14.3f\n", strokes.perSecond, strokes.eventsPerSecond, endError, rmsError);
        EXPECT_LT(std::fabs(endError), 5) << strokes.perSecond << " strokes/s at " << strokes.eventsPerSecond << " events/s";
        if (strokes.eventsPerSecond >= 250) {
            EXPECT_LT(rmsError, 5) << strokes.perSecond << " strokes/s at " << strokes.eventsPerSecond << " events/s";
        }
        EXPECT_LE(record.largestStep, largestSpeedStep);
        EXPECT_LE(record.largestFadingStep, largestFadingStep);
    }
}

}
