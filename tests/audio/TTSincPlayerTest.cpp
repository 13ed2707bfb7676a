// SPDX-License-Identifier: GPL-3.0-or-later
// The player reading between frames (--resampler sinc), through the capture
// sink: the record's tones come out clean at pitched speeds, slow drags are
// smooth, the sound runs on without a step across refills, reversals and the
// repeat wrap-around, and normal speed plays the record bit for bit.

#include "audio/TTAudioEngineState.h"
#include "audio/TTAudioPlayer.h"
#include "tests/audio/PlaybackHarness.h"
#include "tests/audio/RecordFixtures.h"
#include "tests/audio/TemporaryDirectory.h"
#include "tests/audio/ToneMeasures.h"

#include <sndfile.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

class TTSincPlayer : public testing::Test {
protected:
    void SetUp() override { audioEngineState().resampler.store(TTResampler::sinc); }
    void TearDown() override { audioEngineState().resampler.store(TTResampler::nearest); }

    // Loads a record of `samples` at `rate`.
    void load(const std::vector<int16_t>& samples, int rate)
    {
        record = samples;
        // The three buffers of 0.12 s the queue is primed with.
        primedFrames = 3 * uint64_t(rate * 0.12);
        const auto path = directory.file("record.wav");
        ASSERT_TRUE(fixtures::writeSoundFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, rate, 2, record));
        ASSERT_TRUE(deck.load(path));
    }

    // Plays on at a steady `speed` from the first rendered buffer on, past
    // the silent first window, and answers what was heard after `skip`
    // frames, `frames` long, on the left.
    std::vector<double> heardAt(float speed, uint64_t skip, uint64_t frames)
    {
        audioEngineState().audioCurrentSpeed.store(speed);
        deck.player().setSpeed(speed);
        EXPECT_TRUE(deck.hearUntil(primedFrames + skip + frames));
        std::vector<double> heard = tone_measures::channel(deck.heard(), 0, primedFrames + skip);
        heard.resize(frames);
        return heard;
    }

    uint64_t primedFrames { 0 };

    fixtures::TemporaryDirectory directory;
    std::vector<int16_t> record;
    playback::Deck deck;
};

struct ToneCase {
    double frequency;
    float speed;
    double limit;
};

class TTSincPlayerTone : public TTSincPlayer, public testing::WithParamInterface<ToneCase> {};

// The read position's precision changes along the buffer, and the pitch a
// tenth of a percent with it: the measure takes the tone as that narrow band.
TEST_P(TTSincPlayerTone, PlaysAPitchedToneCleanAcrossItsRefills)
{
    const ToneCase& c = GetParam();
    constexpr int rate = 44100;
    load(tone_measures::stereoSine(c.frequency, 0.5, 3 * rate, rate), rate);
    // From a little after the first window on: a second, through two refills.
    const auto skip = uint64_t(rate / 2 / c.speed + 2000);
    const std::vector<double> heard = heardAt(c.speed, skip, 44100);
    EXPECT_LT(tone_measures::spectralThdPlusNoiseDecibels(heard, c.frequency * c.speed, rate), c.limit);
    EXPECT_NEAR(tone_measures::toneAmplitude(heard, c.frequency * c.speed, rate), 0.5, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Speeds, TTSincPlayerTone,
    testing::Values(ToneCase { 1000, 1.01f, -80 }, ToneCase { 5000, 1.01f, -70 }, ToneCase { 10000, 1.01f, -60 },
        ToneCase { 1000, 0.75f, -80 }, ToneCase { 5000, 0.75f, -70 }, ToneCase { 10000, 0.75f, -60 }));

// A choice made while a record plays is for the next one: the record on the
// deck reads as it was loaded, its buffer made with or without the frames
// interpolation needs. A 10 kHz tone at 1.01 is clean only between frames.
TEST_F(TTSincPlayer, ARecordKeepsTheResamplerItWasLoadedWith)
{
    struct Case {
        TTResampler loadedWith;
        TTResampler chosenSince;
        bool clean;
    };
    constexpr int rate = 44100;
    for (const Case c : { Case { TTResampler::sinc, TTResampler::nearest, true },
             Case { TTResampler::nearest, TTResampler::sinc, false } }) {
        SCOPED_TRACE(c.clean ? "loaded interpolating" : "loaded nearest");
        audioEngineState().resampler.store(c.loadedWith);
        playback::Deck fresh;
        const auto path = directory.file(c.clean ? "sinc.wav" : "nearest.wav");
        ASSERT_TRUE(fixtures::writeSoundFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, rate, 2,
            tone_measures::stereoSine(10000, 0.5, 3 * rate, rate)));
        ASSERT_TRUE(fresh.load(path));
        audioEngineState().resampler.store(c.chosenSince);
        EXPECT_EQ(fresh.player().resampler(), c.loadedWith);

        audioEngineState().audioCurrentSpeed.store(1.01f);
        fresh.player().setSpeed(1.01f);
        const auto from = 3 * uint64_t(rate * 0.12) + uint64_t(rate / 2 / 1.01 + 2000);
        ASSERT_TRUE(fresh.hearUntil(from + rate));
        std::vector<double> heard = tone_measures::channel(fresh.heard(), 0, from);
        heard.resize(rate);
        const double noise = tone_measures::spectralThdPlusNoiseDecibels(heard, 10000 * 1.01, rate);
        if (c.clean)
            EXPECT_LT(noise, -60);
        else
            EXPECT_GT(noise, -40);
    }
}

// A slow drag at a tenth of normal speed: the sound is a smooth low tone at
// the slow-speed gain, with none of the staircase of repeated frames.
TEST_F(TTSincPlayer, DragsSlowlyWithoutRoughness)
{
    constexpr int rate = 44100;
    load(tone_measures::stereoSine(1000, 0.5, rate, rate), rate);
    const std::vector<double> heard = heardAt(0.1f, uint64_t(rate / 2 / 0.1 + 4000), 32768);
    const double amplitude = tone_measures::toneAmplitude(heard, 100, rate, 0.01);
    // The slow-speed smoothing's gain, as the nearest frame has it: half
    // the speed over 0.58 of each input and of the previous output, which
    // for a tone this low is (g / 2) / (1 - g / 2), g = 0.1 / 0.58.
    const double halfGain = 0.5 * 0.1 / 0.58;
    EXPECT_NEAR(amplitude, 0.5 * halfGain / (1 - halfGain), 0.002);
    const double cleanStep = 2 * amplitude * std::sin(std::numbers::pi * 100 / rate);
    EXPECT_LT(tone_measures::largestStep(heard) / cleanStep, 2);
    EXPECT_LT(tone_measures::energyAboveDecibels(heard, 4000, rate), -55);
}

// A tone that ends its records of 10000 and 40000 frames on whole cycles,
// so they run on without a seam when they repeat, while each window of the
// sample buffer holds a fraction of a cycle more: frames out of place at a
// window's edge show.
constexpr double kSeamlessFrequency = 532.8;

std::vector<int16_t> seamlessTone(int frames)
{
    return tone_measures::stereoSine(kSeamlessFrequency, 0.5, frames, playback::kRate);
}

// The largest step the tone makes at `speed`.
double toneStep(double speed)
{
    return 2 * 0.5 * std::sin(std::numbers::pi * kSeamlessFrequency * speed / playback::kRate);
}

// The sharpest bend the tone makes at `speed`.
double toneBend(double speed)
{
    const double half = std::sin(std::numbers::pi * kSeamlessFrequency * speed / playback::kRate);
    return 4 * 0.5 * half * half;
}

TEST_F(TTSincPlayer, RunsOnWithoutAStepThroughAReversalAcrossTheWindows)
{
    load(seamlessTone(40000), playback::kRate);
    deck.player().setRepeats(false);
    // Forwards through three refills, then back through zero and across two
    // windows' edges going backwards, far from the silence of the start.
    heardAt(1.01f, 0, 4 * playback::kWindowFrames);
    const uint64_t reversal = deck.heardFrames();
    const float turned = deck.player().positionInFile();
    deck.player().setSpeed(-1.01f);
    ASSERT_TRUE(deck.hearUntil(reversal + 3 * playback::kWindowFrames));
    const std::vector<double> heard = tone_measures::channel(deck.heard(), 0, primedFrames + playback::kWindowFrames + 1000);
    EXPECT_LT(tone_measures::largestStep(heard), toneStep(1.01) * 1.02);
    // Once the reversal (which the smoothing of slow speeds bends) is over
    // and going back at speed, the sound bends no more than the tone does.
    const uint64_t backAtSpeed = reversal + playback::kPrimedFrames + 4100;
    const std::vector<double> back = tone_measures::channel(deck.heard(), 0, backAtSpeed);
    EXPECT_LT(tone_measures::largestBend(back), toneBend(1.01) * 1.02);
    const float windowShare = float(playback::kWindowFrames) / 40000;
    EXPECT_LT(deck.player().positionInFile(), turned - 1.5f * windowShare) << "it went back past the windows' edges";
    EXPECT_GT(deck.player().positionInFile(), windowShare) << "and not into the silent start";
}

TEST_F(TTSincPlayer, RunsOnWithoutAStepAcrossTheRepeat)
{
    load(seamlessTone(10000), playback::kRate);
    deck.player().setRepeats(true);
    // Through the record's end twice.
    const std::vector<double> heard = heardAt(1.01f, playback::kWindowFrames + 1000, 5 * playback::kWindowFrames);
    EXPECT_LT(tone_measures::largestBend(heard), toneBend(1.01) * 1.02);
    EXPECT_LT(tone_measures::spectralThdPlusNoiseDecibels(heard, kSeamlessFrequency * 1.01, playback::kRate), -70);
}

TEST_F(TTSincPlayer, PlaysTheRecordBitForBitAtNormalSpeedOnceUpToSpeed)
{
    load(fixtures::patternSamples(20000, 2), playback::kRate);
    deck.player().setSpeed(1);
    // The ramp up to speed runs through the record's first window; from the
    // second on the position stands on frames.
    ASSERT_TRUE(deck.hearUntil(playback::kPrimedFrames + playback::kWindowFrames + 4 * playback::kWindowFrames));
    const std::vector<int16_t>& heard = deck.heard();
    const uint64_t from = playback::kPrimedFrames + playback::leadInFrames() + 100;
    const std::optional<int64_t> first = playback::recordFrameOf(&heard[2 * from]);
    ASSERT_TRUE(first.has_value()) << "a frame of the record, unaltered";
    EXPECT_NEAR(double(*first), playback::kWindowFrames + 100, 1);
    for (uint64_t i = 0; i < 3 * playback::kWindowFrames; ++i) {
        ASSERT_EQ(heard[2 * (from + i)], record[size_t(2 * (*first + int64_t(i)))]) << "output frame " << from + i;
        ASSERT_EQ(heard[2 * (from + i) + 1], record[size_t(2 * (*first + int64_t(i)) + 1)]) << "output frame " << from + i;
    }
}

TEST_F(TTSincPlayer, KeepsTheSilenceAfterTheEnd)
{
    load(seamlessTone(10000), playback::kRate);
    deck.player().setRepeats(false);
    const std::vector<double> heard = heardAt(1.0f, 0, 4 * playback::kWindowFrames);
    // The record's last frame plays a window's length after its first; the
    // kernel's reach later all is silence.
    const size_t end = playback::kWindowFrames + 10000 + 20;
    for (size_t i = end; i < heard.size(); ++i)
        ASSERT_EQ(heard[i], 0) << "output frame " << i;
}

// The fastest flicks: nothing is read outside the buffer, and no aliasing
// noise comes out of a tone the speed lifts past the output's top.
TEST_F(TTSincPlayer, FlicksFastBothWaysWithoutAliasing)
{
    load(tone_measures::stereoSine(3000, 0.5, 40000, playback::kRate), playback::kRate);
    for (float speed : { 4.0f, -6.0f, 12.0f, -30.0f }) {
        SCOPED_TRACE(speed);
        const uint64_t from = deck.heardFrames();
        audioEngineState().audioCurrentSpeed.store(speed);
        deck.player().setSpeed(speed);
        ASSERT_TRUE(deck.hearUntil(from + 4 * playback::kBufferFrames));
        // Two buffers later the new speed plays everywhere.
        const std::vector<double> heard = tone_measures::channel(deck.heard(), 0, from + 3 * playback::kBufferFrames);
        double energy = 0;
        for (double value : heard)
            energy += value * value;
        EXPECT_LT(10 * std::log10(energy / double(heard.size()) + 1e-30), -60);
    }
}

}
