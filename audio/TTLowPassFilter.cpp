// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/TTLowPassFilter.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>

namespace {

constexpr auto relaxed = std::memory_order_relaxed;

constexpr float kMinimumCutoff = 60;
constexpr float kMinimumResonance = -10;
constexpr float kMaximumResonance = 10;
// The cutoff as a fraction of half the sample rate stays below this, where
// the filter would turn unstable.
constexpr float kMaximumRelativeCutoff = 0.9f;
constexpr double kPi = 3.141592653589793;
// How fast a glide follows the knobs: within a few hundredths of a second,
// quick under the hand, slow enough that no step of it can be heard.
constexpr double kGlideSeconds = 0.015;
// Where a glide stops: closer than this to the knobs' settings nobody hears
// a difference.
constexpr float kGlideOctaves = 0.001f;
constexpr float kGlideDecibels = 0.005f;

// Clamps a setting read from `setting` into [minimum, maximum] and, only if
// that changed it, stores the clamped value back. The main thread writes the
// setting whenever a knob turns: storing back a value that needed no clamp,
// or over one written since it was read, would undo that turn.
float storeClamped(std::atomic<float>& setting, float value, float minimum, float maximum)
{
    const float clamped = std::clamp(value, minimum, maximum);
    if (clamped != value)
        setting.compare_exchange_strong(value, clamped, relaxed);
    return clamped;
}

void storeCoefficients(TTFilterState& state, const TTLowPassFilter::Coefficients& c)
{
    // Both channels share the coefficients.
    for (auto [a0, a1, a2, b1, b2] : { std::array { &state.mA0l, &state.mA1l, &state.mA2l, &state.mB1l, &state.mB2l },
             std::array { &state.mA0r, &state.mA1r, &state.mA2r, &state.mB1r, &state.mB2r } }) {
        a0->store(c.a0, relaxed);
        a1->store(c.a1, relaxed);
        a2->store(c.a2, relaxed);
        b1->store(c.b1, relaxed);
        b2->store(c.b2, relaxed);
    }
}

void takeCoefficients(TTLowPassFilter::Pass::Channel& channel, const TTLowPassFilter::Coefficients& c)
{
    channel.a0 = c.a0;
    channel.a1 = c.a1;
    channel.a2 = c.a2;
    channel.b1 = c.b1;
    channel.b2 = c.b2;
}

}

TTLowPassFilter::Coefficients TTLowPassFilter::coefficientsFor(float cutoff, float resonance, double sampleRate)
{
    float f = float(2.0 * cutoff / double(float(sampleRate)));
    if (f > kMaximumRelativeCutoff)
        f = kMaximumRelativeCutoff;
    const float omega = float(f * kPi);
    const float exponent = float(-resonance * 0.05);
    const float g = std::pow(10.0f, exponent);
    const float d = float(double(g) * std::sin(omega) * 0.5);
    const float beta = float(0.5 * (1.0 - d) / (1.0 + d));
    const float gamma = float((0.5 + beta) * std::cos(omega));
    const float alpha = float((0.5 + beta - gamma) * 0.25);
    return { 2 * alpha, 4 * alpha, 2 * alpha, -2 * gamma, 2 * beta };
}

double TTLowPassFilter::responseDecibels(const Coefficients& c, double frequency, double sampleRate)
{
    // H(z) = (a0 + a1 z^-1 + a2 z^-2) / (1 + b1 z^-1 + b2 z^-2) on the unit
    // circle at the frequency's angle.
    const std::complex<double> z1 = std::polar(1.0, -2 * kPi * frequency / sampleRate);
    const std::complex<double> z2 = z1 * z1;
    const std::complex<double> numerator = double(c.a0) + double(c.a1) * z1 + double(c.a2) * z2;
    const std::complex<double> denominator = 1.0 + double(c.b1) * z1 + double(c.b2) * z2;
    return 20 * std::log10(std::abs(numerator) / std::abs(denominator));
}

void TTLowPassFilter::reset(TTFilterState& state, double sampleRate)
{
    state.resonance.store(0, relaxed);
    state.cutoff.store(float(sampleRate * 0.25), relaxed);
    for (std::atomic<float>* history : { &state.mX1l, &state.mX2l, &state.mY1l, &state.mY2l, &state.mX1r,
             &state.mX2r, &state.mY1r, &state.mY2r })
        history->store(0, relaxed);
    state.effectsOn.store(false, relaxed);
    state.mLastCutoff.store(-1.0f, relaxed);
    state.mLastResonance.store(-1.0f, relaxed);
    state.limiterGain.store(1, relaxed);
    state.limiterHold.store(0, relaxed);
}

float TTLowPassFilter::cutoffForKnob(float knobValue, double sampleRate)
{
    return float(kMinimumCutoff + knobValue * sampleRate * 0.25);
}

float TTLowPassFilter::knobForCutoff(float cutoff, double sampleRate)
{
    // Before a record is loaded there is no rate, and the knob rests at 0.
    if (sampleRate <= 0)
        return 0;
    const float aboveMinimum = cutoff - kMinimumCutoff;
    return float(aboveMinimum / (sampleRate * 0.25));
}

float TTLowPassFilter::resonanceForKnob(float knobValue)
{
    return knobValue * 20.0f - 10.0f;
}

float TTLowPassFilter::knobForResonance(float resonance)
{
    return float((resonance + 10.0) * 0.05);
}

void TTLowPassFilter::updateCoefficients(TTFilterState& state, double sampleRate)
{
    float cutoff = state.cutoff.load(relaxed);
    float resonance = state.resonance.load(relaxed);
    if (cutoff == state.mLastCutoff.load(relaxed) && resonance == state.mLastResonance.load(relaxed))
        return;
    cutoff = storeClamped(state.cutoff, cutoff, kMinimumCutoff, std::numeric_limits<float>::infinity());
    resonance = storeClamped(state.resonance, resonance, kMinimumResonance, kMaximumResonance);
    state.mLastCutoff.store(cutoff, relaxed);
    state.mLastResonance.store(resonance, relaxed);

    storeCoefficients(state, coefficientsFor(cutoff, resonance, sampleRate));
}

void TTLowPassFilter::process(TTFilterState& state, int16_t* samples, uint32_t frames, double sampleRate)
{
    Pass pass = beginPass(state, sampleRate);
    for (uint32_t frame = 0; frame < frames; ++frame)
        pass.filterFrame(samples[2 * frame], samples[2 * frame + 1]);
    endPass(state, pass);
}

TTLowPassFilter::Pass TTLowPassFilter::beginPass(TTFilterState& state, double sampleRate)
{
    // The first filtered buffer after a load starts at the knobs' settings;
    // later ones glide to them from where the last one ended.
    if (state.mLastCutoff.load(relaxed) < 0)
        updateCoefficients(state, sampleRate);
    const float targetCutoff
        = storeClamped(state.cutoff, state.cutoff.load(relaxed), kMinimumCutoff, std::numeric_limits<float>::infinity());
    const float targetResonance
        = storeClamped(state.resonance, state.resonance.load(relaxed), kMinimumResonance, kMaximumResonance);
    const float cutoff = state.mLastCutoff.load(relaxed);
    const float resonance = state.mLastResonance.load(relaxed);
    const bool gliding = cutoff != targetCutoff || resonance != targetResonance;
    return { { state.mA0l.load(relaxed), state.mA1l.load(relaxed), state.mA2l.load(relaxed), state.mB1l.load(relaxed),
                 state.mB2l.load(relaxed), state.mX1l.load(relaxed), state.mX2l.load(relaxed),
                 state.mY1l.load(relaxed), state.mY2l.load(relaxed) },
        { state.mA0r.load(relaxed), state.mA1r.load(relaxed), state.mA2r.load(relaxed), state.mB1r.load(relaxed),
            state.mB2r.load(relaxed), state.mX1r.load(relaxed), state.mX2r.load(relaxed), state.mY1r.load(relaxed),
            state.mY2r.load(relaxed) },
        TTSoftLimiter::forRate(sampleRate, state.limiterGain.load(relaxed), state.limiterHold.load(relaxed)), cutoff,
        resonance, targetCutoff, targetResonance, float(sampleRate), gliding ? 1 : UINT32_MAX };
}

void TTLowPassFilter::Pass::glide()
{
    const float share = float(1 - std::exp(-double(kGlideFrames) / (kGlideSeconds * sampleRate)));
    const float octaves = std::log2(targetCutoff / cutoff);
    const float decibels = targetResonance - resonance;
    const bool arrived = std::fabs(octaves) < kGlideOctaves && std::fabs(decibels) < kGlideDecibels;
    cutoff = arrived ? targetCutoff : cutoff * std::exp2(octaves * share);
    resonance = arrived ? targetResonance : resonance + decibels * share;
    const Coefficients c = coefficientsFor(cutoff, resonance, sampleRate);
    takeCoefficients(left, c);
    takeCoefficients(right, c);
    framesToGlide = arrived ? UINT32_MAX : kGlideFrames;
}

void TTLowPassFilter::endPass(TTFilterState& state, const Pass& pass)
{
    storeCoefficients(state, { pass.left.a0, pass.left.a1, pass.left.a2, pass.left.b1, pass.left.b2 });
    state.mLastCutoff.store(pass.cutoff, relaxed);
    state.mLastResonance.store(pass.resonance, relaxed);
    state.mX1l.store(pass.left.x1, relaxed);
    state.mX2l.store(pass.left.x2, relaxed);
    state.mY1l.store(pass.left.y1, relaxed);
    state.mY2l.store(pass.left.y2, relaxed);
    state.mX1r.store(pass.right.x1, relaxed);
    state.mX2r.store(pass.right.x2, relaxed);
    state.mY1r.store(pass.right.y1, relaxed);
    state.mY2r.store(pass.right.y2, relaxed);
    state.limiterGain.store(pass.limiter.gain, relaxed);
    state.limiterHold.store(pass.limiter.holdLeft, relaxed);
}
