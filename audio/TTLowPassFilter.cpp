#include "audio/TTLowPassFilter.h"

#include <cmath>

namespace {

constexpr auto relaxed = std::memory_order_relaxed;

constexpr float kMinimumCutoff = 60;
constexpr float kMinimumResonance = -10;
constexpr float kMaximumResonance = 10;
// The cutoff as a fraction of half the sample rate stays below this, where
// the filter would turn unstable.
constexpr float kMaximumRelativeCutoff = 0.9f;
constexpr double kPi = 3.141592653589793;
// The input history holds each input times this.
constexpr float kInputHistoryScale = 1.5f;

struct Coefficients {
    float a0, a1, a2, b1, b2;
};

// One channel's coefficients and history, held in registers over a buffer.
struct Channel {
    Coefficients c;
    float x1, x2, y1, y2;
};

Coefficients computeCoefficients(float cutoff, float resonance, double sampleRate)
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

Channel loadLeft(const TTFilterState& s)
{
    return { { s.mA0l.load(relaxed), s.mA1l.load(relaxed), s.mA2l.load(relaxed), s.mB1l.load(relaxed),
                 s.mB2l.load(relaxed) },
        s.mX1l.load(relaxed), s.mX2l.load(relaxed), s.mY1l.load(relaxed), s.mY2l.load(relaxed) };
}

Channel loadRight(const TTFilterState& s)
{
    return { { s.mA0r.load(relaxed), s.mA1r.load(relaxed), s.mA2r.load(relaxed), s.mB1r.load(relaxed),
                 s.mB2r.load(relaxed) },
        s.mX1r.load(relaxed), s.mX2r.load(relaxed), s.mY1r.load(relaxed), s.mY2r.load(relaxed) };
}

void storeLeftHistory(TTFilterState& s, const Channel& channel)
{
    s.mX1l.store(channel.x1, relaxed);
    s.mX2l.store(channel.x2, relaxed);
    s.mY1l.store(channel.y1, relaxed);
    s.mY2l.store(channel.y2, relaxed);
}

void storeRightHistory(TTFilterState& s, const Channel& channel)
{
    s.mX1r.store(channel.x1, relaxed);
    s.mX2r.store(channel.x2, relaxed);
    s.mY1r.store(channel.y1, relaxed);
    s.mY2r.store(channel.y2, relaxed);
}

// Outputs at or beyond full scale leave the sample as it was: the filter
// never clips. The history takes the unrounded output either way.
inline int16_t filterSample(Channel& channel, int16_t sample)
{
    const Coefficients& c = channel.c;
    const float x = float(sample) * 0x1p-15f;
    const float y = c.a1 * channel.x1 + c.a0 * x + c.a2 * channel.x2 - c.b1 * channel.y1 - c.b2 * channel.y2;
    if (y > -1.0f && y < 1.0f)
        sample = int16_t(double(y) * 32768.0);
    channel.x2 = channel.x1;
    channel.x1 = kInputHistoryScale * x;
    channel.y2 = channel.y1;
    channel.y1 = y;
    return sample;
}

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
    if (cutoff < kMinimumCutoff)
        cutoff = kMinimumCutoff;
    if (resonance < kMinimumResonance)
        resonance = kMinimumResonance;
    if (resonance > kMaximumResonance)
        resonance = kMaximumResonance;
    state.cutoff.store(cutoff, relaxed);
    state.resonance.store(resonance, relaxed);
    state.mLastCutoff.store(cutoff, relaxed);
    state.mLastResonance.store(resonance, relaxed);

    const Coefficients c = computeCoefficients(cutoff, resonance, sampleRate);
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

void TTLowPassFilter::process(TTFilterState& state, int16_t* samples, uint32_t frames, double sampleRate)
{
    updateCoefficients(state, sampleRate);
    Channel left = loadLeft(state);
    Channel right = loadRight(state);
    for (uint32_t frame = 0; frame < frames; ++frame) {
        samples[2 * frame] = filterSample(left, samples[2 * frame]);
        samples[2 * frame + 1] = filterSample(right, samples[2 * frame + 1]);
    }
    storeLeftHistory(state, left);
    storeRightHistory(state, right);
}
