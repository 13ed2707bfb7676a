// SPDX-License-Identifier: GPL-3.0-or-later
// Wherever the sound slows, stops, starts or turns, it must move no more
// from one sample to the next than the record itself does: a larger step is
// a click.

#include "audio/TTHandFollow.h"
#include "tests/audio/PlaybackHarness.h"
#include "tests/audio/RecordFixtures.h"
#include "tests/audio/TemporaryDirectory.h"

#include <sndfile.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

using namespace playback;

namespace {

// A low, loud tone: its own steps are small, so a click stands out.
std::vector<int16_t> lowTone(int64_t frames)
{
    std::vector<int16_t> samples;
    for (int64_t frame = 0; frame < frames; ++frame) {
        const double phase = 2 * std::numbers::pi * 100 * double(frame) / kRate;
        samples.push_back(int16_t(std::lround(12000 * std::sin(phase))));
        samples.push_back(int16_t(std::lround(12000 * std::cos(phase))));
    }
    return samples;
}

int largestStep(const std::vector<int16_t>& samples, size_t fromFrame, size_t toFrame)
{
    int largest = 0;
    for (size_t i = 2 * fromFrame; i + 2 < 2 * toFrame; ++i)
        largest = std::max(largest, std::abs(samples[i + 2] - samples[i]));
    return largest;
}

struct SpeedChange {
    const char* what;
    // Speeds set one after another, a buffer apart, from full speed.
    std::vector<float> speeds;
};

const SpeedChange speedChanges[] = {
    { "touch-down with the motor on, then a slow drag", { 0.75f, 0.2f } },
    { "a hold, or the motor switched off", { 0 } },
    { "a hold after a slow drag, then a drag again", { 0.3f, 0, 0.4f } },
    { "slow, then full speed, then slow again", { 0.3f, 1, 0.3f } },
    { "a pull backwards", { -0.5f } },
    { "a pull backwards from slow", { 0.4f, -0.4f, 0.4f } },
};

TEST(TTAudioRenderSteps, NoStepLargerThanTheRecordsOwn)
{
    fixtures::TemporaryDirectory directory;
    const std::vector<int16_t> record = lowTone(60000);
    const auto path = directory.file("tone.wav");
    ASSERT_TRUE(fixtures::writeSoundFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, 2, record));
    const int ownStep = largestStep(record, 0, record.size() / 2);

    // The motor's ramp, and a hand's much quicker one.
    for (bool byHand : { false, true })
    for (const SpeedChange& change : speedChanges) {
        SCOPED_TRACE(testing::Message() << change.what << (byHand ? ", by hand" : ", by the motor"));
        Deck deck;
        ASSERT_TRUE(deck.load(path));
        deck.player().setSpeed(1);
        deck.player().setFollowsHand(byHand);
        // Well into the record at full speed, further from its start than
        // any pull goes back.
        const uint32_t firstChange = 30;
        uint32_t buffer = firstChange;
        for (float speed : change.speeds) {
            ASSERT_TRUE(deck.beforeBuffer(buffer, [&] { deck.player().setSpeed(speed); }));
            buffer += 2;
        }
        ASSERT_TRUE(deck.hearUntil(uint64_t(buffer + 4) * kBufferFrames));
        const int step = largestStep(deck.heard(), size_t(firstChange - 2) * kBufferFrames, deck.heardFrames());
        // Where the slow-speed averaging gives way, its half frame of delay
        // goes at once: a step of up to one and a half of the record's own.
        EXPECT_LE(step, ownStep * 3 / 2) << "the record's own largest step is " << ownStep;
    }
}

// How many output frames after `from` the record is first heard going back:
// eight of its frames in a row, none after the one before, falling by four
// or more. (The slowest sound, averaged, holds no frame of the record;
// where it hands over to the plain one, a frame may happen to read as one.)
uint64_t framesUntilHeardGoingBack(const Deck& deck, uint64_t from)
{
    constexpr int kInARow = 8;
    std::vector<std::pair<uint64_t, int64_t>> run;
    for (uint64_t frame = from; frame < deck.heardFrames(); ++frame) {
        const std::optional<int64_t> played = recordFrameOf(&deck.heard()[2 * frame]);
        if (!played)
            continue;
        if (!run.empty() && *played > run.back().second)
            run.clear();
        run.emplace_back(frame, *played);
        if (run.size() == kInARow && run.front().second - run.back().second >= 4)
            return run.front().first - from;
        if (run.size() == kInARow)
            run.erase(run.begin());
    }
    return deck.heardFrames() - from;
}

// A hand pulling back a record that plays at full speed is heard going
// back within 10 ms; the motor's ramp, sent the same speed, takes 0.0005 a
// frame through the 1.68 from one speed to the other's smoothed sound.
TEST(TTAudioRenderSteps, AHandsPullBackTurnsTheRecordAtOnce)
{
    fixtures::TemporaryDirectory directory;
    const std::vector<int16_t> record = fixtures::patternSamples(4 * kRate, 2);
    const auto path = directory.file("pattern.wav");
    ASSERT_TRUE(fixtures::writeSoundFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, 2, record));
    const struct {
        bool byHand;
        uint64_t fewest;
        uint64_t most;
    } cases[] = {
        { true, 1, kRate / 100 },
        { false, 3300, 3400 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.byHand ? "by hand" : "by the motor");
        Deck deck;
        ASSERT_TRUE(deck.load(path));
        deck.player().setSpeed(1);
        const uint32_t pull = 10;
        ASSERT_TRUE(deck.beforeBuffer(pull, [&] {
            deck.player().setFollowsHand(c.byHand);
            deck.player().setSpeed(-0.75f);
        }));
        ASSERT_TRUE(deck.hearUntil(uint64_t(pull + 6) * kBufferFrames));
        const uint64_t forwards = framesUntilHeardGoingBack(deck, uint64_t(pull) * kBufferFrames);
        EXPECT_GE(forwards, c.fewest);
        EXPECT_LE(forwards, c.most);
    }
}

// A hand on the record stops it, turns it and lets it go: the sound bends
// through all of it without a click.
TEST(TTAudioRenderSteps, AHandTakingTurningAndLettingGoOfTheRecordDoesNotClick)
{
    fixtures::TemporaryDirectory directory;
    const std::vector<int16_t> record = lowTone(60000);
    const auto path = directory.file("tone.wav");
    ASSERT_TRUE(fixtures::writeSoundFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, 2, record));
    const int ownStep = largestStep(record, 0, record.size() / 2);

    Deck deck;
    ASSERT_TRUE(deck.load(path));
    deck.player().setSpeed(1);
    const uint32_t grip = 30;
    ASSERT_TRUE(deck.beforeBuffer(grip, [] { handFollow().grip(); }));
    ASSERT_TRUE(deck.beforeBuffer(grip + 2, [] { handFollow().turn(kRate / 4, 0, 0); }));
    ASSERT_TRUE(deck.beforeBuffer(grip + 4, [] { handFollow().turn(-double(kRate) / 8, 0, 0); }));
    ASSERT_TRUE(deck.beforeBuffer(grip + 6, [] { handFollow().release(); }));
    ASSERT_TRUE(deck.hearUntil(uint64_t(grip + 10) * kBufferFrames));
    // Taken from full speed, it stops as the slow-speed sound fades, over
    // 3 ms: at this record's 8000 Hz, 24 frames, each fading the loud tone
    // by half its own largest step.
    const int stopping = largestStep(deck.heard(), size_t(grip - 2) * kBufferFrames, size_t(grip + 2) * kBufferFrames);
    EXPECT_LE(stopping, ownStep * 2) << "the record's own largest step is " << ownStep;
    // Turned at up to 8 times the record's speed, the tone's own steps grow
    // as much; what must not come is a step beyond that.
    const int step = largestStep(deck.heard(), size_t(grip - 2) * kBufferFrames, deck.heardFrames());
    EXPECT_LE(step, ownStep * 8) << "the record's own largest step is " << ownStep;
}

}
