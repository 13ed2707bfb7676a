// SPDX-License-Identifier: GPL-3.0-or-later
// How clean the sound path is, as rows of scripts/bench's table: the
// low-pass filter's distortion on a full-scale record where its gain is at
// most 0 dB, where resonance lifts a tone above full scale (the soft
// limiter), and the largest step a fast sweep of the cutoff makes beside the
// music's own through the filter held still.

#include "audio/TTLowPassFilter.h"

#include "tests/audio/ToneMeasures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double kRate = 44100;
constexpr uint32_t kBufferFrames = 5292; // 0.12 s, the standard output buffer
constexpr uint32_t kSettlingFrames = 4410;

void row(const std::string& what, const std::string& figure, const std::string& beside)
{
    std::printf("| %s | %s | %s |\n", what.c_str(), figure.c_str(), beside.c_str());
}

std::string decibels(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f dB", value);
    std::string made = text;
    if (made.front() == '-')
        made.replace(0, 1, "\u2212");
    return made;
}

const char* verdict(bool met) { return met ? "met" : "MISSED"; }

// Filters `samples` in standard output buffers; `beforeBuffer(first)` may
// turn the knobs.
template <typename BeforeBuffer>
void filter(TTFilterState& state, std::vector<int16_t>& samples, BeforeBuffer beforeBuffer)
{
    const auto frames = uint32_t(samples.size() / 2);
    for (uint32_t first = 0; first < frames; first += kBufferFrames) {
        beforeBuffer(first);
        TTLowPassFilter::process(state, samples.data() + 2 * first, std::min(kBufferFrames, frames - first), kRate);
    }
}

void setKnobs(TTFilterState& state, float cutoffKnob, float resonanceKnob)
{
    TTLowPassFilter::reset(state, kRate);
    state.cutoff.store(TTLowPassFilter::cutoffForKnob(cutoffKnob, kRate));
    state.resonance.store(TTLowPassFilter::resonanceForKnob(resonanceKnob));
}

double filteredThdPlusNoise(float cutoffKnob, float resonanceKnob, double frequency, double amplitude)
{
    TTFilterState state;
    setKnobs(state, cutoffKnob, resonanceKnob);
    std::vector<int16_t> samples = tone_measures::stereoSine(frequency, amplitude, int64_t(kRate), kRate);
    filter(state, samples, [](uint32_t) { });
    return tone_measures::thdPlusNoiseDecibels(tone_measures::channel(samples, 0, kSettlingFrames), frequency, kRate);
}

void filterAtFullScale()
{
    struct Case {
        const char* what;
        float cutoffKnob;
        float resonanceKnob;
        double frequency;
    };
    const Case cases[] = {
        { "200 Hz, as loaded (cutoff 11025 Hz, resonance 0 dB)", 0.9945578f, 0.5f, 200 },
        { "1 kHz, cutoff 5572 Hz, resonance −5 dB", 0.5f, 0.25f, 1000 },
        { "5 kHz, cutoff 11085 Hz, resonance −10 dB", 1, 0, 5000 },
    };
    for (const Case& c : cases) {
        const double value = filteredThdPlusNoise(c.cutoffKnob, c.resonanceKnob, c.frequency, 1.0);
        row(std::string("filter THD+N, full-scale ") + c.what, decibels(value),
            std::string("< −60 dB (") + verdict(value < -60) + ")");
    }
    const double lifted = filteredThdPlusNoise(0.0852f, 1, 1000, 0.8);
    row("filter THD+N, 1 kHz at −2 dBFS lifted +10 dB by resonance (soft limiter)", decibels(lifted),
        "a steady gain below full scale, no squared-off tops");
}

std::vector<int16_t> bassMusic(uint32_t frames)
{
    std::vector<int16_t> music;
    for (uint32_t frame = 0; frame < frames; ++frame) {
        const double t = frame / kRate;
        const auto value = int16_t(std::lround(32768 * (0.5 * std::sin(2 * std::numbers::pi * 110 * t)
            + 0.2 * std::sin(2 * std::numbers::pi * 330 * t))));
        music.push_back(value);
        music.push_back(value);
    }
    return music;
}

void filterSweep()
{
    constexpr uint32_t frames = 44100;
    const std::vector<int16_t> music = bassMusic(frames);
    double own = 0;
    for (double cutoff = 60; cutoff < 60 + kRate / 4; cutoff *= std::exp2(1.0 / 16)) {
        TTFilterState state;
        setKnobs(state, float((cutoff - 60) / (kRate / 4)), 0.5f);
        std::vector<int16_t> samples = music;
        filter(state, samples, [](uint32_t) { });
        own = std::max(own, tone_measures::largestStep(tone_measures::channel(samples, 0, kSettlingFrames)));
    }
    // Top to bottom and back in a tenth of a second each way.
    TTFilterState state;
    setKnobs(state, 1, 0.5f);
    std::vector<int16_t> samples = music;
    const auto sweep = uint32_t(kRate / 10);
    for (uint32_t first = 0; first < frames; first += 256) {
        const uint32_t into = first < kSettlingFrames ? 0 : first - kSettlingFrames;
        const double knob = std::clamp(into < sweep ? 1 - double(into) / sweep : double(into) / sweep - 1, 0.0, 1.0);
        state.cutoff.store(TTLowPassFilter::cutoffForKnob(float(knob), kRate));
        TTLowPassFilter::process(state, samples.data() + 2 * first, std::min(256u, frames - first), kRate);
    }
    const double swept = tone_measures::largestStep(tone_measures::channel(samples, 0, kSettlingFrames));
    char figure[64];
    std::snprintf(figure, sizeof figure, "%.4f of full scale", swept);
    char beside[96];
    std::snprintf(beside, sizeof beside, "≤ the music's own through the filter held still, %.4f (%s)", own, verdict(swept <= own * 1.02));
    row("filter sweep, cutoff top to bottom and back in 0.2 s, largest step", figure, beside);
}

}

int main()
{
    filterAtFullScale();
    filterSweep();
}
