// SPDX-License-Identifier: GPL-3.0-or-later
// What a refill of the player's sample buffer costs: half a second of
// samples from a random position of a WAVE, AIFF and Ogg Vorbis record; and,
// for Ogg, playing a whole record in half-second reads against decoding it
// in one go (the reads must not seek when they follow on).

#include "audio/TTAudioFile.h"

#include "tests/audio/RecordFixtures.h"
#include "tests/audio/TemporaryDirectory.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int64_t kFrames = int64_t(kRate) * 30;
constexpr uint32_t kHalfSecond = kRate / 2 * 4;

// The records, written once for the whole run.
struct Records {
    fixtures::TemporaryDirectory directory;
    std::string wave = directory.file("record.wav").string();
    std::string aiff = directory.file("record.aiff").string();
    std::string ogg = directory.file("record.ogg").string();

    Records()
    {
        std::vector<int16_t> samples = fixtures::sineSamples(kFrames, 2, kRate);
        if (!fixtures::writeSoundFile(wave, SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, 2, samples)
            || !fixtures::writeSoundFile(aiff, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, kRate, 2, samples)
            || !fixtures::writeOggVorbis(ogg, kRate, 2, samples))
            std::abort();
    }
};

const Records& records()
{
    static const Records instance;
    return instance;
}

void halfSecondAtRandomPosition(benchmark::State& state, const std::string& path)
{
    TTAudioFile file(path);
    if (!file.isLoaded()) {
        state.SkipWithError(file.errString());
        return;
    }
    std::vector<unsigned char> buffer(kHalfSecond);
    std::mt19937 random(7);
    std::uniform_int_distribution<int64_t> frames(0, int64_t(file.bytesInFile() - kHalfSecond) / 4);
    for (auto _ : state) {
        uint32_t delivered = file.readBytes(kHalfSecond, frames(random) * 4, buffer.data());
        benchmark::DoNotOptimize(delivered);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kHalfSecond);
}

void BM_HalfSecondRead_Wave(benchmark::State& state)
{
    halfSecondAtRandomPosition(state, records().wave);
}

void BM_HalfSecondRead_Aiff(benchmark::State& state)
{
    halfSecondAtRandomPosition(state, records().aiff);
}

void BM_HalfSecondRead_Ogg(benchmark::State& state)
{
    halfSecondAtRandomPosition(state, records().ogg);
}

// Reads the whole record from the start in reads of `step` bytes; answers
// the seconds it took.
double readThrough(TTAudioFile& file, uint32_t step, std::vector<unsigned char>& buffer)
{
    auto start = std::chrono::steady_clock::now();
    int64_t position = 0;
    while (uint32_t delivered = file.readBytes(step, position, buffer.data()))
        position += delivered;
    benchmark::DoNotOptimize(position);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Timed: the half-second steps. Reported beside them: the straight decode
// and the ratio of the two.
void BM_OggWholeRecordInHalfSecondSteps(benchmark::State& state)
{
    TTAudioFile file(records().ogg);
    if (!file.isLoaded()) {
        state.SkipWithError(file.errString());
        return;
    }
    const uint32_t whole = uint32_t(file.bytesInFile());
    std::vector<unsigned char> buffer(whole);
    double straight = 0;
    double stepped = 0;
    for (auto _ : state) {
        straight += readThrough(file, whole, buffer);
        double seconds = readThrough(file, kHalfSecond, buffer);
        stepped += seconds;
        state.SetIterationTime(seconds);
    }
    double iterations = double(state.iterations());
    state.counters["straight_ms"] = straight / iterations * 1e3;
    state.counters["stepped_ms"] = stepped / iterations * 1e3;
    state.counters["ratio"] = stepped / straight;
}

}

BENCHMARK(BM_HalfSecondRead_Wave)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HalfSecondRead_Aiff)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HalfSecondRead_Ogg)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OggWholeRecordInHalfSecondSteps)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3);

BENCHMARK_MAIN();
