// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/TTLowPassFilter.h"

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

TEST_P(TTLowPassFilterSteadyInput, SettlesAtElevenEighthsOfTheInput)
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
    EXPECT_NEAR(samples[samples.size() - 2], 11000, GetParam().tolerance);
    EXPECT_NEAR(samples[samples.size() - 1], 11000, GetParam().tolerance);
}

INSTANTIATE_TEST_SUITE_P(Settings, TTLowPassFilterSteadyInput,
    testing::Values(SteadyCase { 11025, 0, 1 }, SteadyCase { 1000, 0, 1 }, SteadyCase { 200, 10, 1 },
        SteadyCase { 19845, 5, 1 }, SteadyCase { 60, -10, 4 }, SteadyCase { 60, 10, 4 }));

TEST(TTLowPassFilter, HoldsOutputsAtOrBeyondFullScaleAtFullScale)
{
    TTFilterState state;
    TTLowPassFilter::reset(state, 44100);
    // 30000 would settle at 41250 and -30000 at -41250, beyond full scale:
    // those samples are held at full scale, while the history goes on with
    // the unrounded outputs.
    std::vector<int16_t> samples;
    for (int frame = 0; frame < 2000; ++frame) {
        samples.push_back(30000);
        samples.push_back(-30000);
    }
    TTLowPassFilter::process(state, samples.data(), 2000, 44100);
    EXPECT_LT(samples[0], 30000); // the first output is below full scale
    EXPECT_EQ(samples[2 * 1999], INT16_MAX);
    EXPECT_EQ(samples[2 * 1999 + 1], INT16_MIN);
    EXPECT_GT(state.mY1l.load(), 1.0f);
    EXPECT_LT(state.mY1r.load(), -1.0f);
    EXPECT_EQ(state.mX1l.load(), 1.5f * (30000 / 32768.0f));
}

TEST(TTLowPassFilter, ALoudLowSineComesOutWithoutAClickOnItsPeaks)
{
    TTFilterState state;
    TTLowPassFilter::reset(state, 44100);
    // 100 Hz at 0.8 of full scale: the gain of 11/8 takes its peaks to 1.1.
    constexpr int frames = 5292;
    std::vector<int16_t> samples;
    for (int frame = 0; frame < frames; ++frame) {
        const auto level = int16_t(0.8 * 32768 * std::sin(2 * std::numbers::pi * 100 * frame / 44100.0));
        samples.push_back(level);
        samples.push_back(int16_t(-level));
    }
    const std::vector<int16_t> input = samples;
    TTLowPassFilter::process(state, samples.data(), frames, 44100);
    int held = 0;
    int largestStep = 0;
    // The filter's own start from silence is left out.
    for (size_t i = 2 * 20; i < samples.size(); ++i) {
        held += samples[i] == INT16_MAX || samples[i] == INT16_MIN;
        largestStep = std::max(largestStep, std::abs(samples[i] - samples[i - 2]));
    }
    EXPECT_GT(held, 0) << "the peaks reach full scale";
    // The sine itself moves at most 1.1 x 2 pi x 100 / 44100 of full scale
    // (513) per frame; an unfiltered sample among filtered ones jumps by
    // thousands.
    EXPECT_LT(largestStep, 600);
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
    EXPECT_NEAR(samples[2 * 2999], 11000, 1);
    EXPECT_NEAR(samples[2 * 2999 + 1], -5500, 1);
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
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (passes.load() < seen + 2 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        stalled = passes.load() < seen + 2;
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

TEST(TTLowPassFilterResponse, HasElevenEighthsAtZeroFrequencyAndThePeakAtTheCutoff)
{
    for (float resonance : { -10.0f, 0.0f, 10.0f }) {
        const TTLowPassFilter::Coefficients c = TTLowPassFilter::coefficientsFor(1000, resonance, 44100);
        EXPECT_NEAR(TTLowPassFilter::responseDecibels(c, 0, 44100), 20 * std::log10(11.0 / 8), 0.01) << resonance;
    }
    const TTLowPassFilter::Coefficients resonant = TTLowPassFilter::coefficientsFor(1000, 10, 44100);
    EXPECT_GT(TTLowPassFilter::responseDecibels(resonant, 1000, 44100), 10) << "the resonance raises the cutoff";
    EXPECT_LT(TTLowPassFilter::responseDecibels(resonant, 8000, 44100), -20) << "and the filter falls beyond it";
}

}
