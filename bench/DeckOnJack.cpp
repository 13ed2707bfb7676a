// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/DeckOnJack.h"

#include "platform/audio/AudioOutput.h"
#include "tests/audio/JackServer.h"
#include "tests/audio/ThreadFreezer.h"
#include "tests/support/Wait.h"

#include <sndfile.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numbers>
#include <thread>
#include <vector>

namespace deckjack {
namespace {

using namespace std::chrono_literals;

constexpr uint32_t kRate = 44100;
// Silence shorter than this may be a wave crossing zero; the listen tools
// count gaps from a millisecond on, too.
constexpr uint64_t kShortestGap = kRate / 1000;

std::unique_ptr<jacktest::JackServer>& server()
{
    static auto* running = new std::unique_ptr<jacktest::JackServer>;
    return *running;
}

std::vector<pid_t> threadsOfRole(const std::string& role)
{
    std::vector<pid_t> tids;
    for (const stall::ThreadOfProcess& thread : stall::threadsOf(getpid())) {
        if (role == "main" ? thread.tid == getpid() : thread.name == "solmira-" + role)
            tids.push_back(thread.tid);
    }
    return tids;
}

uint64_t soundingFrames(const std::vector<int16_t>& heard)
{
    uint64_t frames = 0;
    for (size_t frame = 0; 2 * frame + 1 < heard.size(); ++frame)
        frames += heard[2 * frame] != 0 || heard[2 * frame + 1] != 0;
    return frames;
}

}

bool useJackWhenAsked()
{
    const char* period = std::getenv("SOLMIRA_BENCH_JACK_PERIOD");
    if (!period)
        return true;
    server() = std::make_unique<jacktest::JackServer>(uint32_t(std::atoi(period)), kRate, false);
    // The deck's process ends by quick_exit: the server is ended and waited
    // for then, so that it leaves JACK's registry of servers.
    at_quick_exit([] { server().reset(); });
    if (!server()->running()) {
        std::fprintf(stderr, "jackd did not start: %s\n", server()->log().c_str());
        return false;
    }
    platform::AudioOutput::useDeviceSink("JACK");
    const char* latency = std::getenv("SOLMIRA_BENCH_LATENCY");
    platform::AudioOutput::useLowLatency(latency && std::string(latency) == "low");
    return true;
}

std::string writeToneRecord(double seconds)
{
    static const std::filesystem::path directory
        = std::filesystem::temp_directory_path() / ("solmira-bench-tone-" + std::to_string(getpid()));
    std::filesystem::create_directories(directory);
    at_quick_exit([] { std::filesystem::remove_all(directory); });
    const std::string path = (directory / "Tone.wav").string();
    SF_INFO format {};
    format.samplerate = int(kRate);
    format.channels = 2;
    format.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* record = sf_open(path.c_str(), SFM_WRITE, &format);
    if (!record) {
        std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), sf_strerror(nullptr));
        std::exit(1);
    }
    std::vector<short> frames(size_t(seconds * kRate) * 2);
    for (size_t frame = 0; frame < frames.size() / 2; ++frame) {
        // A phase offset keeps every sample of the wave off zero.
        const double phase = 2 * std::numbers::pi * 1000 * double(frame) / kRate + 0.1;
        frames[2 * frame] = frames[2 * frame + 1] = short(std::lround(16384 * std::sin(phase)));
    }
    sf_writef_short(record, frames.data(), sf_count_t(frames.size() / 2));
    sf_close(record);
    return path;
}

void measureStall(const std::string& role, int milliseconds, std::function<void()> finish)
{
    std::thread([role, milliseconds, finish] {
        if (!server()) {
            std::fprintf(stderr, "stalls are measured on JACK: set SOLMIRA_BENCH_JACK_PERIOD\n");
            std::exit(1);
        }
        jacktest::JackRecorder recorder(*server(), "Solmira:", 60);
        if (!recorder.connect()) {
            std::fprintf(stderr, "the program's ports never came\n");
            std::exit(1);
        }
        // A second of the tone first; after 30 s the stall is measured on what there is.
        testsupport::waitUntil(
            [&] { return soundingFrames(recorder.recorded()) >= kRate; }, 30s, testsupport::sleeping(10ms));
        const std::vector<pid_t> tids = threadsOfRole(role);
        const auto before = std::chrono::steady_clock::now();
        const uint64_t framesBefore = recorder.frames();
        if (tids.empty() || !stall::freezeThreads(getpid(), tids, std::chrono::milliseconds(milliseconds))) {
            std::fprintf(stderr, "could not stop the thread %s\n", role.c_str());
            std::exit(1);
        }
        std::this_thread::sleep_for(2s);
        // A stalled device callback holds up the recorder behind it in the
        // server's graph: what it lost are the cycles it never recorded, in
        // all more than a period's jitter.
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
        const double recorded = double(recorder.frames() - framesBefore);
        const double lost = std::max(0.0, elapsed * kRate - recorded - 2.0 * server()->periodFrames());
        const uint64_t silent = jacktest::silentFramesBetweenSound(recorder.recorded(), kShortestGap);
        std::printf("stall_gap_ms %.1f\n", 1000.0 * (double(silent) + lost) / kRate);
        finish();
    }).detach();
}

}
