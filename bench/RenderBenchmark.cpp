// SPDX-License-Identifier: GPL-3.0-or-later
// What the render callback costs for one 0.12 s output buffer of a 44.1 kHz
// record, as a multiple of real time (the x_realtime column: seconds of
// audio rendered per second), at steady speeds 1, 0.5, -1 and 2 with the
// filter off and on, beside a plain copy of the same bytes, for the nearest
// frame and (at the pitched speeds too) for the band-limited interpolation;
// what one refill of the half-second sample buffer costs (a copy from
// memory), and what the loading thread spends decoding each half second
// ahead from WAVE and Ogg.
// The callback's runs include the refills it makes on the way (about one in
// four buffers at speed 1), as in playback.

#include "audio/TTAudioEngineState.h"
#include "audio/TTAudioFile.h"
#include "audio/TTAudioPlayer.h"
#include "audio/TTAudioRender.h"
#include "audio/TTDecodeAhead.h"
#include "audio/TTLowPassFilter.h"
#include "platform/audio/AudioCapture.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioQueue.h"
#include "platform/audio/AudioRealTime.h"

#include "tests/audio/RecordFixtures.h"
#include "tests/audio/TemporaryDirectory.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int64_t kFrames = int64_t(kRate) * 30;
constexpr uint32_t kQueueBufferBytes = 21168; // 0.12 s
constexpr double kQueueBufferSeconds = 0.12;
constexpr uint32_t kHalfSecondBytes = 88200;

void ignoreBuffer(void*, platform::AudioQueue*, platform::AudioQueueBuffer*)
{
}

// A loaded player whose own queue waits for a capture that never pulls, so
// the benchmark alone calls its render callback, on a buffer of a queue of
// its own that is never started.
struct Deck {
    fixtures::TemporaryDirectory directory;
    std::string wave = directory.file("record.wav").string();
    std::string ogg = directory.file("record.ogg").string();
    std::shared_ptr<platform::AudioCapture> capture;
    std::shared_ptr<TTAudioPlayer> player;
    std::unique_ptr<platform::AudioQueue> queue;
    platform::AudioQueueBuffer* buffer { nullptr };

    explicit Deck(TTResampler resampler)
    {
        const std::vector<int16_t> samples = fixtures::sineSamples(kFrames, 2, kRate);
        if (!fixtures::writeSoundFile(wave, SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, 2, samples)
            || !fixtures::writeOggVorbis(ogg, kRate, 2, samples))
            std::abort();
        capture = platform::useCaptureSink();
        // The player takes the buffer margins interpolation needs at its load.
        audioEngineState().resampler.store(resampler);
        player = TTAudioPlayer::create(wave);
        if (!player->load())
            std::abort();
        int32_t status = 0;
        queue = platform::AudioQueue::newOutput(player->queueFormat(), ignoreBuffer, nullptr, status);
        if (!queue || queue->allocateBuffer(kQueueBufferBytes, buffer) != platform::kAudioQueueNoError)
            std::abort();
    }
};

Deck& deck(TTResampler resampler = TTResampler::nearest)
{
    static Deck* nearest = new Deck(TTResampler::nearest);
    if (resampler == TTResampler::nearest)
        return *nearest;
    static Deck* sinc = new Deck(TTResampler::sinc);
    return *sinc;
}

void renderCallback(benchmark::State& state, float speed, bool effectsOn, TTResampler resampler = TTResampler::nearest)
{
    Deck& d = deck(resampler);
    // As on the audio queue's render thread.
    platform::flushSubnormalsToZero();
    TTAudioEngineState& engine = audioEngineState();
    engine.resampler.store(resampler);
    engine.audioSpeed.store(speed);
    engine.audioCurrentSpeed.store(speed);
    engine.audioRepeats.store(true);
    d.player->setEffects(effectsOn);
    d.player->setCutoff(0.3f);
    for (auto _ : state) {
        TTAudioRender(d.player.get(), d.queue.get(), d.buffer);
        benchmark::DoNotOptimize(d.buffer->mAudioData);
        benchmark::ClobberMemory();
    }
    state.counters["x_realtime"] = benchmark::Counter(kQueueBufferSeconds * double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(int64_t(state.iterations()) * kQueueBufferBytes);
}

void copyOfTheSameBytes(benchmark::State& state)
{
    std::vector<unsigned char> from(kQueueBufferBytes, 1);
    std::vector<unsigned char> to(kQueueBufferBytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kQueueBufferBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.counters["x_realtime"] = benchmark::Counter(kQueueBufferSeconds * double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(int64_t(state.iterations()) * kQueueBufferBytes);
}

// The filter alone over one output buffer: its arithmetic is a chain from
// each output to the next (multiply, subtract, subtract), which bounds how
// fast any exact rendering with the filter on can be.
void filterPassAlone(benchmark::State& state)
{
    platform::flushSubnormalsToZero();
    TTFilterState filter;
    TTLowPassFilter::reset(filter, kRate);
    filter.cutoff.store(TTLowPassFilter::cutoffForKnob(0.3f, kRate));
    // Each round filters the same music afresh (filtering the output again
    // would raise it to full scale, where other branches are taken).
    const std::vector<int16_t> music = fixtures::sineSamples(kQueueBufferBytes / 4, 2, kRate);
    std::vector<int16_t> samples(music.size());
    for (auto _ : state) {
        std::memcpy(samples.data(), music.data(), kQueueBufferBytes);
        TTLowPassFilter::process(filter, samples.data(), kQueueBufferBytes / 4, kRate);
        benchmark::DoNotOptimize(samples.data());
        benchmark::ClobberMemory();
    }
    state.counters["x_realtime"] = benchmark::Counter(kQueueBufferSeconds * double(state.iterations()), benchmark::Counter::kIsRate);
}

// The loading thread's memory of the deck's WAVE or Ogg record; null, with
// the benchmark skipped and the reason said, when there is none.
std::unique_ptr<TTDecodeAhead> decodedMemory(benchmark::State& state, TTAudioFile& file, std::atomic<uint32_t>& wake)
{
    std::unique_ptr<TTDecodeAhead> memory = file.isLoaded() ? TTDecodeAhead::create(file, wake) : nullptr;
    if (!memory)
        state.SkipWithError(file.isLoaded() ? "no memory for the decoded record" : file.errString());
    return memory;
}

// Forward refills in a row, as playback makes them, from the start again at
// the record's end: copies of what the loading thread decoded ahead (its
// decoding is left out of the timing here, and timed below).
void forwardRefill(benchmark::State& state, bool fromOgg)
{
    Deck& d = deck();
    TTAudioFile file(fromOgg ? d.ogg : d.wave);
    std::atomic<uint32_t> wake { 0 };
    std::unique_ptr<TTDecodeAhead> memory = decodedMemory(state, file, wake);
    if (!memory)
        return;
    std::vector<int16_t> samples(kHalfSecondBytes / 2);
    TTAudioBuffer buffer;
    buffer.file = memory.get();
    buffer.byteLength = kHalfSecondBytes;
    buffer.sampleCount = kHalfSecondBytes / 2;
    buffer.samples = samples.data();
    const int64_t end = int64_t(file.bytesInFile());
    for (auto _ : state) {
        state.PauseTiming();
        while (memory->decodeNext()) { }
        state.ResumeTiming();
        TTAudioRefillForward(buffer, false);
        if (buffer.bytePosition.load() >= end)
            buffer.bytePosition.store(0);
        benchmark::DoNotOptimize(samples.data());
    }
    state.counters["x_realtime"] = benchmark::Counter(0.5 * double(state.iterations()), benchmark::Counter::kIsRate);
}

// The loading thread's side of playback: decoding the half second that
// comes into its margin each time the play position moves on by one.
void decodeAhead(benchmark::State& state, bool fromOgg)
{
    Deck& d = deck();
    TTAudioFile file(fromOgg ? d.ogg : d.wave);
    std::atomic<uint32_t> wake { 0 };
    std::unique_ptr<TTDecodeAhead> memory = decodedMemory(state, file, wake);
    if (!memory)
        return;
    const int64_t end = int64_t(file.bytesInFile());
    int64_t position = 0;
    for (auto _ : state) {
        memory->prepareRead(kHalfSecondBytes, position);
        while (memory->decodeNext()) { }
        position = position + kHalfSecondBytes < end ? position + kHalfSecondBytes : 0;
    }
    state.counters["x_realtime"] = benchmark::Counter(0.5 * double(state.iterations()), benchmark::Counter::kIsRate);
}

}

BENCHMARK_CAPTURE(renderCallback, speed_1_filter_off, 1.0f, false);
BENCHMARK_CAPTURE(renderCallback, speed_0.5_filter_off, 0.5f, false);
BENCHMARK_CAPTURE(renderCallback, speed_-1_filter_off, -1.0f, false);
BENCHMARK_CAPTURE(renderCallback, speed_2_filter_off, 2.0f, false);
BENCHMARK_CAPTURE(renderCallback, speed_1_filter_on, 1.0f, true);
BENCHMARK_CAPTURE(renderCallback, speed_0.5_filter_on, 0.5f, true);
BENCHMARK_CAPTURE(renderCallback, speed_-1_filter_on, -1.0f, true);
BENCHMARK_CAPTURE(renderCallback, speed_2_filter_on, 2.0f, true);
BENCHMARK_CAPTURE(renderCallback, sinc_speed_1_filter_on, 1.0f, true, TTResampler::sinc);
BENCHMARK_CAPTURE(renderCallback, sinc_speed_1.01_filter_on, 1.01f, true, TTResampler::sinc);
BENCHMARK_CAPTURE(renderCallback, sinc_speed_0.75_filter_on, 0.75f, true, TTResampler::sinc);
BENCHMARK_CAPTURE(renderCallback, sinc_speed_-1_filter_on, -1.0f, true, TTResampler::sinc);
BENCHMARK_CAPTURE(renderCallback, sinc_speed_2_filter_on, 2.0f, true, TTResampler::sinc);
BENCHMARK_CAPTURE(renderCallback, sinc_speed_1.01_filter_off, 1.01f, false, TTResampler::sinc);
BENCHMARK(copyOfTheSameBytes);
BENCHMARK(filterPassAlone);
BENCHMARK_CAPTURE(forwardRefill, wave, false);
BENCHMARK_CAPTURE(forwardRefill, ogg, true);
BENCHMARK_CAPTURE(decodeAhead, wave, false);
BENCHMARK_CAPTURE(decodeAhead, ogg, true);

BENCHMARK_MAIN();
