// SPDX-License-Identifier: GPL-3.0-or-later
// How clean the sound path is, as rows of scripts/bench's table: the
// low-pass filter's distortion on a full-scale record where its gain is at
// most 0 dB, where resonance lifts a tone above full scale (the soft
// limiter), and the largest step a fast sweep of the cutoff makes beside the
// music's own through the filter held still; then, for both players (the
// nearest frame and the band-limited interpolation), a tone's distortion at
// pitched speeds, whether normal speed is bit for bit, and how smooth a slow
// drag is. The players run through the render callback itself, on a record
// of a tone, as in playback.

#include "audio/TTAudioEngineState.h"
#include "audio/TTAudioPlayer.h"
#include "audio/TTAudioRender.h"
#include "audio/TTLowPassFilter.h"
#include "platform/audio/AudioCapture.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioQueue.h"

#include "tests/audio/RecordFixtures.h"
#include "tests/audio/TemporaryDirectory.h"
#include "tests/audio/ToneMeasures.h"
#include "tests/support/Wait.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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

void ignoreBuffer(void*, platform::AudioQueue*, platform::AudioQueueBuffer*)
{
}

// What a player makes of `record` at a steady `speed` (or ramping up to it
// from standstill), from about the record's first frame on (past the silent
// first window), `frames` long, interleaved.
std::vector<int16_t> played(const std::string& record, TTResampler resampler, float speed, uint32_t frames, bool ramp = false)
{
    TTAudioEngineState& engine = audioEngineState();
    engine.resampler.store(resampler);
    std::shared_ptr<TTAudioPlayer> player = TTAudioPlayer::create(record);
    if (!player->load())
        std::abort();
    int32_t status = 0;
    std::unique_ptr<platform::AudioQueue> queue = platform::AudioQueue::newOutput(player->queueFormat(), ignoreBuffer, nullptr, status);
    platform::AudioQueueBuffer* buffer = nullptr;
    constexpr uint32_t bufferFrames = 1024;
    if (!queue || queue->allocateBuffer(bufferFrames * 4, buffer) != platform::kAudioQueueNoError)
        std::abort();
    engine.audioSpeed.store(speed);
    engine.audioCurrentSpeed.store(ramp ? 0 : speed);
    const auto lead = uint32_t(std::ceil(kRate / 2 / std::fabs(speed)));
    std::vector<int16_t> heard;
    while (heard.size() < 2 * size_t(lead + frames)) {
        // The render runs here far faster than real time; in real time the
        // loading thread keeps seconds ahead of it. Waiting for the loader
        // measures the player, not a race with it (frames not decoded yet
        // would play as silence).
        if (!testsupport::waitUntil([&] { return player->isDecodedAhead(); }))
            std::abort();
        TTAudioRender(player.get(), queue.get(), buffer);
        const auto* samples = static_cast<const int16_t*>(buffer->mAudioData);
        heard.insert(heard.end(), samples, samples + 2 * bufferFrames);
    }
    player->stop();
    engine.resampler.store(TTResampler::nearest);
    return { heard.begin() + 2 * std::ptrdiff_t(lead), heard.begin() + 2 * std::ptrdiff_t(lead + frames) };
}

const char* nameOf(TTResampler resampler) { return resampler == TTResampler::sinc ? "sinc" : "nearest"; }

void players()
{
    fixtures::TemporaryDirectory directory;
    auto toneRecord = [&](double frequency) {
        const std::string path = directory.file("tone-" + std::to_string(int(frequency)) + ".wav").string();
        if (!fixtures::writeSoundFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, int(kRate), 2,
                tone_measures::stereoSine(frequency, 0.5, int64_t(4 * kRate), kRate)))
            std::abort();
        return path;
    };
    struct Target {
        double frequency;
        double limit;
    };
    const Target targets[] = { { 1000, -80 }, { 5000, -70 }, { 10000, -60 } };
    for (TTResampler resampler : { TTResampler::nearest, TTResampler::sinc }) {
        for (float speed : { 1.01f, 0.75f }) {
            for (const Target& target : targets) {
                const std::vector<double> heard
                    = tone_measures::channel(played(toneRecord(target.frequency), resampler, speed, 65536), 0);
                const double value = tone_measures::spectralThdPlusNoiseDecibels(heard, target.frequency * speed, kRate);
                char what[128];
                std::snprintf(what, sizeof what, "player %s, THD+N of %g kHz at −6 dBFS, speed %.2f", nameOf(resampler),
                    target.frequency / 1000, double(speed));
                char limit[64];
                std::snprintf(limit, sizeof limit, "≤ −%g dB (%s)", -target.limit, verdict(value <= target.limit));
                row(what, decibels(value), limit);
            }
        }
    }
    const std::string pattern = directory.file("pattern.wav").string();
    const std::vector<int16_t> samples = fixtures::patternSamples(int64_t(3 * kRate), 2);
    if (!fixtures::writeSoundFile(pattern, SF_FORMAT_WAV | SF_FORMAT_PCM_16, int(kRate), 2, samples))
        std::abort();
    for (TTResampler resampler : { TTResampler::nearest, TTResampler::sinc }) {
        for (bool ramp : { false, true }) {
            const std::vector<int16_t> heard = played(pattern, resampler, 1, uint32_t(2 * kRate), ramp);
            // Where the heard frames stand in the record: the ramp makes the
            // record start a little later.
            size_t first = 0;
            while (first + 1 < samples.size() / 2 && (samples[2 * first] != heard[2 * 1000] || samples[2 * first + 1] != heard[2 * 1000 + 1]))
                ++first;
            const size_t compared = heard.size() - 2 * 1000;
            const bool same = 2 * first + compared <= samples.size()
                && std::equal(heard.begin() + 2 * 1000, heard.end(), samples.begin() + std::ptrdiff_t(2 * first));
            row(std::string("player ") + nameOf(resampler) + ", speed 1.00" + (ramp ? " after the start-up ramp" : " from the start")
                    + ", two seconds against the record",
                same ? "bit for bit" : "DIFFERS", std::string("bit for bit (") + verdict(same) + ")");
        }
    }
    const std::string slowTone = toneRecord(1000);
    for (TTResampler resampler : { TTResampler::nearest, TTResampler::sinc }) {
        const std::vector<double> heard = tone_measures::channel(played(slowTone, resampler, 0.1f, 32768), 0);
        const double amplitude = tone_measures::toneAmplitude(heard, 100, kRate, 0.01);
        const double ratio = tone_measures::largestStep(heard) / (2 * amplitude * std::sin(std::numbers::pi * 100 / kRate));
        const double above = tone_measures::energyAboveDecibels(heard, 4000, kRate);
        char figure[64];
        std::snprintf(figure, sizeof figure, "step %.2f× a clean sine's; above 4 kHz %s", ratio, decibels(above).c_str());
        char limit[96];
        std::snprintf(limit, sizeof limit, "step < 2× and < −55 dB (%s)", verdict(ratio < 2 && above < -55));
        row(std::string("player ") + nameOf(resampler) + ", slow drag at 0.1×, 1 kHz record", figure, limit);
    }
}

}

int main()
{
    // A capture that nobody pulls: the benchmark calls the render itself.
    const std::shared_ptr<platform::AudioCapture> capture = platform::useCaptureSink();
    filterAtFullScale();
    filterSweep();
    players();
}
