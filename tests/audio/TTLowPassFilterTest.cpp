// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/TTLowPassFilter.h"

#include "tests/audio/ToneMeasures.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <thread>
#include <vector>

namespace {

struct CoefficientCase {
    float cutoff;
    float a0, a1, a2, b1, b2;
    float b1Tolerance;
};

class TTLowPassFilterCoefficients : public testing::TestWithParam<CoefficientCase> {};

TEST_P(TTLowPassFilterCoefficients, MatchTheDesignedFilterAt44100Hz)
{
    const CoefficientCase& c = GetParam();
    TTFilterState state;
    TTLowPassFilter::reset(state, 44100);
    state.cutoff.store(c.cutoff);
    TTLowPassFilter::updateCoefficients(state, 44100);
    EXPECT_EQ(state.mA0l.load(), c.a0);
    EXPECT_EQ(state.mA1l.load(), c.a1);
    EXPECT_EQ(state.mA2l.load(), c.a2);
    EXPECT_NEAR(state.mB1l.load(), c.b1, c.b1Tolerance);
    EXPECT_EQ(state.mB2l.load(), c.b2);
    // Both channels share them.
    EXPECT_EQ(state.mA0r.load(), state.mA0l.load());
    EXPECT_EQ(state.mA1r.load(), state.mA1l.load());
    EXPECT_EQ(state.mA2r.load(), state.mA2l.load());
    EXPECT_EQ(state.mB1r.load(), state.mB1l.load());
    EXPECT_EQ(state.mB2r.load(), state.mB2l.load());
    EXPECT_EQ(state.mLastCutoff.load(), c.cutoff);
    EXPECT_EQ(state.mLastResonance.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cutoffs, TTLowPassFilterCoefficients,
    testing::Values(
        // Half the Nyquist rate: b1 is cos(pi/2) in single precision, almost 0.
        CoefficientCase { 11025, 0.333333343f, 0.666666687f, 0.333333343f, 5.828e-8f, 0.333333343f, 0.001e-8f },
        CoefficientCase { 1000, 0.00473041832f, 0.00946083665f, 0.00473041832f, -1.84849691f, 0.867418587f, 0 }));

TEST(TTLowPassFilter, ACutoffAboveTheLimitIsFilteredAtNineTenthsOfHalfTheRate)
{
    TTFilterState beyond;
    TTLowPassFilter::reset(beyond, 44100);
    beyond.cutoff.store(TTLowPassFilter::cutoffForKnob(2, 44100));
    EXPECT_EQ(beyond.cutoff.load(), 22110);
    TTLowPassFilter::updateCoefficients(beyond, 44100);
    TTFilterState limit;
    TTLowPassFilter::reset(limit, 44100);
    limit.cutoff.store(19845);
    TTLowPassFilter::updateCoefficients(limit, 44100);
    EXPECT_EQ(beyond.mA0l.load(), limit.mA0l.load());
    EXPECT_EQ(beyond.mB1l.load(), limit.mB1l.load());
    EXPECT_EQ(beyond.mB2l.load(), limit.mB2l.load());
}

TEST(TTLowPassFilter, ClampsTheSettingsAndKeepsTheClampedValues)
{
    TTFilterState state;
    TTLowPassFilter::reset(state, 44100);
    state.cutoff.store(10);
    state.resonance.store(15);
    TTLowPassFilter::updateCoefficients(state, 44100);
    EXPECT_EQ(state.cutoff.load(), 60);
    EXPECT_EQ(state.resonance.load(), 10);
    EXPECT_EQ(state.mLastCutoff.load(), 60);
    EXPECT_EQ(state.mLastResonance.load(), 10);
    state.resonance.store(-12);
    TTLowPassFilter::updateCoefficients(state, 44100);
    EXPECT_EQ(state.resonance.load(), -10);
}

TEST(TTLowPassFilter, RecomputesTheCoefficientsOnlyWhenASettingChanged)
{
    TTFilterState state;
    TTLowPassFilter::reset(state, 44100);
    TTLowPassFilter::updateCoefficients(state, 44100);
    const float computed = state.mA0l.load();
    // A marker in place of a coefficient survives while nothing changes...
    state.mA0l.store(123);
    TTLowPassFilter::updateCoefficients(state, 44100);
    EXPECT_EQ(state.mA0l.load(), 123);
    // ...and goes at the smallest change of either setting.
    state.resonance.store(0x1p-20f);
    TTLowPassFilter::updateCoefficients(state, 44100);
    EXPECT_NE(state.mA0l.load(), 123);
    state.mA0l.store(123);
    state.resonance.store(0);
    state.cutoff.store(11025);
    TTLowPassFilter::updateCoefficients(state, 44100);
    EXPECT_EQ(state.mA0l.load(), computed);
}

struct SteadyCase {
    float cutoff;
    float resonance;
    // At the lowest cutoffs the single-precision coefficients move the gain
    // at zero frequency by a few parts in ten thousand.
    int tolerance;
};

class TTLowPassFilterSteadyInput : public testing::TestWithParam<SteadyCase> {};

TEST_P(TTLowPassFilterSteadyInput, SettlesAtTheInput)
{
    TTFilterState state;
    TTLowPassFilter::reset(state, 44100);
    state.cutoff.store(GetParam().cutoff);
    state.resonance.store(GetParam().resonance);
    std::vector<int16_t> samples;
    // Several buffers, so the history is carried from one to the next.
    for (int buffer = 0; buffer < 20; ++buffer) {
        samples.assign(2 * 5292, 8000);
        TTLowPassFilter::process(state, samples.data(), 5292, 44100);
    }
    EXPECT_NEAR(samples[samples.size() - 2], 8000, GetParam().tolerance);
    EXPECT_NEAR(samples[samples.size() - 1], 8000, GetParam().tolerance);
}

INSTANTIATE_TEST_SUITE_P(Settings, TTLowPassFilterSteadyInput,
    testing::Values(SteadyCase { 11025, 0, 1 }, SteadyCase { 1000, 0, 1 }, SteadyCase { 200, 10, 1 },
        SteadyCase { 19845, 5, 1 }, SteadyCase { 60, -10, 6 }, SteadyCase { 60, 10, 6 }));

// Filters `samples` in output buffers of `framesPerBuffer`, as the render
// callback does, calling `beforeBuffer` with the buffer's first frame.
template <typename BeforeBuffer>
void filterInBuffers(TTFilterState& state, std::vector<int16_t>& samples, uint32_t framesPerBuffer, BeforeBuffer beforeBuffer)
{
    const auto frames = uint32_t(samples.size() / 2);
    for (uint32_t first = 0; first < frames; first += framesPerBuffer) {
        beforeBuffer(first);
        TTLowPassFilter::process(state, samples.data() + 2 * first, std::min(framesPerBuffer, frames - first), 44100);
    }
}

struct CleanCase {
    float cutoffKnob;
    float resonanceKnob;
    double frequency;
};

class TTLowPassFilterAtFullScale : public testing::TestWithParam<CleanCase> {};

// A record mastered to full scale, through settings whose gain at the tone
// is at most 0 dB, comes out as clean as it went in: nothing is held at full
// scale or let through unfiltered.
TEST_P(TTLowPassFilterAtFullScale, CarriesAToneWithoutDistortionWhereTheGainIsAtMostUnity)
{
    const CleanCase& c = GetParam();
    TTFilterState state;
    TTLowPassFilter::reset(state, 44100);
    state.cutoff.store(TTLowPassFilter::cutoffForKnob(c.cutoffKnob, 44100));
    state.resonance.store(TTLowPassFilter::resonanceForKnob(c.resonanceKnob));
    const auto coefficients = TTLowPassFilter::coefficientsFor(state.cutoff.load(), state.resonance.load(), 44100);
    ASSERT_LE(TTLowPassFilter::responseDecibels(coefficients, c.frequency, 44100), 0.01) << "a case of gain at most 0 dB";
    std::vector<int16_t> samples = tone_measures::stereoSine(c.frequency, 1.0, 44100, 44100);
    filterInBuffers(state, samples, 5292, [](uint32_t) { });
    // A tenth of a second for the filter to settle from silence.
    const std::vector<double> settled = tone_measures::channel(samples, 0, 4410);
    EXPECT_LT(tone_measures::thdPlusNoiseDecibels(settled, c.frequency, 44100), -60);
}

INSTANTIATE_TEST_SUITE_P(Settings, TTLowPassFilterAtFullScale,
    testing::Values(
        // The settings a record is loaded with, a bass tone: what clipped
        // half of all samples as soon as the filter was switched on.
        CleanCase { 0.9945578f, 0.5f, 200 },
        CleanCase { 0.5f, 0.25f, 1000 },
        CleanCase { 1, 0, 5000 },
        CleanCase { 0.1f, 0.25f, 200 },
        CleanCase { 0, 0, 40 },
        CleanCase { 0.3f, 0, 8000 }));

// Resonance lifts a band 10 dB: a loud tone there would need three times
// full scale. It comes out at full scale with its shape, not squared off.
TEST(TTLowPassFilter, LimitsAToneLiftedAboveFullScaleSmoothly)
{
    TTFilterState state;
    TTLowPassFilter::reset(state, 44100);
    state.cutoff.store(1000);
    state.resonance.store(10);
    std::vector<int16_t> samples = tone_measures::stereoSine(1000, 0.8, 44100, 44100);
    filterInBuffers(state, samples, 5292, [](uint32_t) { });
    const std::vector<double> settled = tone_measures::channel(samples, 0, 4410);
    double peak = 0;
    // Three samples in a row at one level: two may straddle a crest.
    int flatTops = 0;
    for (size_t i = 2; i < settled.size(); ++i) {
        peak = std::max(peak, std::fabs(settled[i]));
        flatTops += settled[i] == settled[i - 1] && settled[i] == settled[i - 2];
    }
    EXPECT_GT(peak, 0.9) << "the band still comes out loud";
    EXPECT_LE(peak, 32767 / 32768.0);
    EXPECT_EQ(flatTops, 0);
    // Held at full scale, the same tone measures -10 dB.
    EXPECT_LT(tone_measures::thdPlusNoiseDecibels(settled, 1000, 44100), -60);
}

TEST(TTLowPassFilter, TurnsItsGainBackUpOnceTheMusicIsQuieter)
{
    TTFilterState state;
    TTLowPassFilter::reset(state, 44100);
    state.cutoff.store(1000);
    state.resonance.store(10);
    std::vector<int16_t> loud = tone_measures::stereoSine(1000, 0.8, 4410, 44100);
    TTLowPassFilter::process(state, loud.data(), 4410, 44100);
    EXPECT_LT(state.limiterGain.load(), 0.5f);
    // A second of a quiet tone: within it the gain is whole again.
    std::vector<int16_t> quiet = tone_measures::stereoSine(1000, 0.05, 44100, 44100);
    TTLowPassFilter::process(state, quiet.data(), 44100, 44100);
    EXPECT_EQ(state.limiterGain.load(), 1.0f);
}

struct SweepCase {
    uint32_t framesPerBuffer;
    float resonanceKnob;
    // How long the knob takes from top to bottom.
    uint32_t framesPerSweep;
};

class TTLowPassFilterSweep : public testing::TestWithParam<SweepCase> {};

// Music loud in the bass: a click shows plainly against its gentle slopes.
std::vector<int16_t> sweptMusic(uint32_t frames)
{
    std::vector<int16_t> music;
    for (uint32_t frame = 0; frame < frames; ++frame) {
        const double t = frame / 44100.0;
        const auto value = int16_t(std::lround(32768 * (0.5 * std::sin(2 * std::numbers::pi * 110 * t)
            + 0.2 * std::sin(2 * std::numbers::pi * 330 * t))));
        music.push_back(value);
        music.push_back(value);
    }
    return music;
}

// What the filter takes to settle from silence.
constexpr uint32_t kSettlingFrames = 4410;

// The largest step of the music through the filter held at one knob setting.
double largestStepHeldAt(const std::vector<int16_t>& music, float cutoffKnob, float resonanceKnob)
{
    TTFilterState state;
    TTLowPassFilter::reset(state, 44100);
    state.cutoff.store(TTLowPassFilter::cutoffForKnob(cutoffKnob, 44100));
    state.resonance.store(TTLowPassFilter::resonanceForKnob(resonanceKnob));
    std::vector<int16_t> samples = music;
    TTLowPassFilter::process(state, samples.data(), uint32_t(samples.size() / 2), 44100);
    return tone_measures::largestStep(tone_measures::channel(samples, 0, kSettlingFrames));
}

// The cutoff knob turned from top to bottom and back, slowly or with a
// flick, a new value every 10 ms as the pointer moves: the sound moves no
// faster than the music does through the filter held anywhere along the way.
TEST_P(TTLowPassFilterSweep, MakesNoStepLargerThanTheMusicsThroughTheFilter)
{
    constexpr uint32_t frames = 66150;
    const float resonanceKnob = GetParam().resonanceKnob;
    const std::vector<int16_t> music = sweptMusic(frames);
    // Held at cutoffs a sixteenth of an octave apart, over the knob's range.
    double ownStep = 0;
    for (double cutoff = 60; cutoff < 60 + 11025; cutoff *= std::exp2(1.0 / 16))
        ownStep = std::max(ownStep, largestStepHeldAt(music, float((cutoff - 60) / 11025), resonanceKnob));

    TTFilterState state;
    TTLowPassFilter::reset(state, 44100);
    state.resonance.store(TTLowPassFilter::resonanceForKnob(resonanceKnob));
    std::vector<int16_t> samples = music;
    constexpr uint32_t framesPerTurn = 441;
    filterInBuffers(state, samples, GetParam().framesPerBuffer, [&](uint32_t first) {
        // Where the pointer is when this buffer starts; it rests at the top
        // while the filter settles from silence.
        const double progress = double(first / framesPerTurn * framesPerTurn) / GetParam().framesPerSweep;
        const double knob = std::clamp(progress < 1 ? 1 - progress : progress - 1, 0.0, 1.0);
        state.cutoff.store(TTLowPassFilter::cutoffForKnob(first < kSettlingFrames ? 1 : float(knob), 44100));
    });
    EXPECT_LT(tone_measures::largestStep(tone_measures::channel(samples, 0, kSettlingFrames)), ownStep * 1.02);
}

INSTANTIATE_TEST_SUITE_P(BuffersAndResonance, TTLowPassFilterSweep,
    testing::Values(SweepCase { 5292, 0.5f, 33075 }, SweepCase { 5292, 1, 33075 }, SweepCase { 256, 1, 33075 },
        SweepCase { 64, 0.75f, 33075 }, SweepCase { 256, 1, 2205 }, SweepCase { 1024, 0.5f, 2205 },
        SweepCase { 5292, 0.85f, 4410 }, SweepCase { 64, 1, 882 }));

TEST(TTLowPassFilter, GlidesToTheKnobsSettingsAndStaysThere)
{
    TTFilterState state;
    TTLowPassFilter::reset(state, 44100);
    std::vector<int16_t> samples(2 * 5292, 1000);
    TTLowPassFilter::process(state, samples.data(), 5292, 44100);
    EXPECT_EQ(state.mLastCutoff.load(), 11025) << "the first buffer starts at the settings";
    state.cutoff.store(500);
    state.resonance.store(6);
    TTLowPassFilter::process(state, samples.data(), 256, 44100);
    EXPECT_GT(state.mLastCutoff.load(), 500) << "a short buffer is still on its way";
    for (int buffer = 0; buffer < 10; ++buffer)
        TTLowPassFilter::process(state, samples.data(), 5292, 44100);
    EXPECT_EQ(state.mLastCutoff.load(), 500);
    EXPECT_EQ(state.mLastResonance.load(), 6);
    const TTLowPassFilter::Coefficients arrived = TTLowPassFilter::coefficientsFor(500, 6, 44100);
    EXPECT_EQ(state.mA0l.load(), arrived.a0);
    EXPECT_EQ(state.mB1r.load(), arrived.b1);
    EXPECT_EQ(state.mB2l.load(), arrived.b2);
}

TEST(TTLowPassFilter, FiltersEachChannelWithItsOwnHistory)
{
    TTFilterState state;
    TTLowPassFilter::reset(state, 44100);
    std::vector<int16_t> samples;
    for (int frame = 0; frame < 3000; ++frame) {
        samples.push_back(8000);
        samples.push_back(-4000);
    }
    TTLowPassFilter::process(state, samples.data(), 3000, 44100);
    EXPECT_NEAR(samples[2 * 2999], 8000, 1);
    EXPECT_NEAR(samples[2 * 2999 + 1], -4000, 1);
}

struct KnobCase {
    float knob;
    float cutoff;
    float resonance;
};

TEST(TTLowPassFilter, KnobsMapLinearlyOntoTheRangesAndBack)
{
    const KnobCase cases[] = {
        { 0, 60, -10 },
        { 0.5f, 60 + 0.5f * 11025, 0 },
        { 1, 60 + 11025, 10 },
    };
    for (const KnobCase& c : cases) {
        SCOPED_TRACE(c.knob);
        EXPECT_EQ(TTLowPassFilter::cutoffForKnob(c.knob, 44100), c.cutoff);
        EXPECT_EQ(TTLowPassFilter::resonanceForKnob(c.knob), c.resonance);
        EXPECT_FLOAT_EQ(TTLowPassFilter::knobForCutoff(c.cutoff, 44100), c.knob);
        EXPECT_FLOAT_EQ(TTLowPassFilter::knobForResonance(c.resonance), c.knob);
    }
    // What a freshly loaded record's filter reads on the knobs.
    EXPECT_FLOAT_EQ(TTLowPassFilter::knobForCutoff(11025, 44100), 0.9945578f);
    EXPECT_FLOAT_EQ(TTLowPassFilter::knobForCutoff(2000, 8000), 0.97f);
    EXPECT_EQ(TTLowPassFilter::knobForResonance(0), 0.5f);
    // Without a record there is no rate to read a cutoff against.
    EXPECT_EQ(TTLowPassFilter::knobForCutoff(11025, 0), 0);
}

// The knobs write the settings on the main thread while the render thread
// brings the coefficients up to date: a turn must never be undone by the
// render thread storing back what it read just before.
TEST(TTLowPassFilterThreads, KeepsEveryKnobTurnMadeWhileTheCoefficientsAreComputed)
{
    TTFilterState state;
    TTLowPassFilter::reset(state, 44100);
    std::atomic<bool> finished { false };
    std::atomic<uint64_t> passes { 0 };
    std::thread render([&] {
        while (!finished.load()) {
            TTLowPassFilter::updateCoefficients(state, 44100);
            passes.fetch_add(1);
        }
    });
    int lost = 0;
    bool stalled = false;
    for (int turn = 1; turn <= 20000 && lost == 0 && !stalled; ++turn) {
        // Values that need no clamping, each new, the two settings turned a
        // varying moment apart so that the second lands anywhere in a pass.
        const float cutoff = 100.0f + float(turn);
        const float resonance = float(turn % 19) - 9.0f;
        state.cutoff.store(cutoff);
        for (int spin = 0; spin < turn % 64; ++spin)
            std::atomic_signal_fence(std::memory_order_seq_cst);
        state.resonance.store(resonance);
        // Two passes begun after the turn: whatever pass was under way has ended.
        const uint64_t seen = passes.load();
        stalled = !testsupport::waitUntil([&] { return passes.load() >= seen + 2; }, testsupport::kGenerousDeadline,
            [] { std::this_thread::yield(); });
        lost += state.cutoff.load() != cutoff || state.resonance.load() != resonance;
    }
    finished.store(true);
    render.join();
    EXPECT_FALSE(stalled) << "the render thread runs";
    EXPECT_EQ(lost, 0);
}

}

namespace {

// The gain the filter gives a sine of `frequency`, measured by running it
// over one second of the sine and comparing the levels of the second half.
double measuredDecibels(float cutoff, float resonance, double frequency)
{
    constexpr double rate = 44100;
    constexpr uint32_t frames = 44100;
    constexpr double amplitude = 3000;
    TTFilterState state;
    TTLowPassFilter::reset(state, rate);
    state.cutoff.store(cutoff);
    state.resonance.store(resonance);
    std::vector<int16_t> samples(2 * frames);
    for (uint32_t i = 0; i < frames; ++i)
        samples[2 * i] = samples[2 * i + 1] = int16_t(std::lround(amplitude * std::sin(2 * 3.141592653589793 * frequency * i / rate)));
    std::vector<int16_t> input = samples;
    TTLowPassFilter::process(state, samples.data(), frames, rate);
    double in = 0;
    double out = 0;
    for (uint32_t i = frames / 2; i < frames; ++i) {
        in += double(input[2 * i]) * input[2 * i];
        out += double(samples[2 * i]) * samples[2 * i];
    }
    return 10 * std::log10(out / in);
}

TEST(TTLowPassFilterResponse, IsTheGainTheFilterGivesASine)
{
    struct Case {
        float cutoff;
        float resonance;
        double frequency;
    };
    const Case cases[] = {
        { 11025, 0, 100 }, { 11025, 0, 5000 }, { 11025, 0, 11025 }, { 11025, 0, 15000 },
        { 1000, 10, 200 }, { 1000, 10, 1000 }, { 1000, 10, 2000 },
        { 2000, -10, 500 }, { 2000, -10, 2000 }, { 2000, -10, 4000 },
        { 60, 0, 60 }, { 19845, 5, 18000 },
    };
    for (const Case& c : cases) {
        const TTLowPassFilter::Coefficients coefficients = TTLowPassFilter::coefficientsFor(c.cutoff, c.resonance, 44100);
        EXPECT_NEAR(TTLowPassFilter::responseDecibels(coefficients, c.frequency, 44100), measuredDecibels(c.cutoff, c.resonance, c.frequency), 0.2)
            << c.cutoff << " Hz, " << c.resonance << " dB, at " << c.frequency << " Hz";
    }
}

TEST(TTLowPassFilterResponse, HasUnitGainAtZeroFrequencyAndThePeakAtTheCutoff)
{
    for (float resonance : { -10.0f, 0.0f, 10.0f }) {
        const TTLowPassFilter::Coefficients c = TTLowPassFilter::coefficientsFor(1000, resonance, 44100);
        EXPECT_NEAR(TTLowPassFilter::responseDecibels(c, 0, 44100), 0, 0.01) << resonance;
    }
    const TTLowPassFilter::Coefficients resonant = TTLowPassFilter::coefficientsFor(1000, 10, 44100);
    EXPECT_GT(TTLowPassFilter::responseDecibels(resonant, 1000, 44100), 10) << "the resonance raises the cutoff";
    EXPECT_LT(TTLowPassFilter::responseDecibels(resonant, 8000, 44100), -20) << "and the filter falls beyond it";
}

}
