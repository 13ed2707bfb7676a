// SPDX-License-Identifier: GPL-3.0-or-later
// Plays a generated record through the real-time capture clock (a silent
// sink that records what it takes) at speed 1 and prints how many of the
// heard frames match the record, frame for frame, once the player has ramped
// up from standstill (it starts on the record's first frame).
//   PlaybackCheck [seconds]

#include "audio/TTAudioPlayer.h"
#include "platform/audio/AudioCapture.h"
#include "platform/audio/AudioOutput.h"

#include "tests/audio/FirstSoundingFrame.h"
#include "tests/audio/RecordFixtures.h"
#include "tests/audio/TemporaryDirectory.h"

#include <sndfile.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

constexpr int kRate = 44100;
// Output frames in which the speed goes from 0 to 1.
constexpr size_t kRampFrames = 2000;

}

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3;
    const auto frames = int64_t(seconds * kRate);
    fixtures::TemporaryDirectory directory;
    const auto path = directory.file("check.wav");
    const std::vector<int16_t> record = fixtures::patternSamples(frames, 2);
    if (!fixtures::writeSoundFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, 2, record)) {
        std::fprintf(stderr, "could not write %s\n", path.c_str());
        return 2;
    }
    auto capture = platform::useCaptureSink({ .sampleRate = 0, .realTimeClock = true });
    auto player = TTAudioPlayer::create(path.string());
    const auto loadStarted = std::chrono::steady_clock::now();
    if (!player->load())
        return 2;
    const double loadSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - loadStarted).count();
    player->setSpeed(1);
    // The queue's silent start, the record, and a little more.
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds + 1.5));
    player->stop();

    const std::vector<int16_t> heard = capture->recorded();
    const size_t start = fixtures::firstSoundingFrame(heard);
    // Where in the record the ramp ended.
    const size_t steady = start + kRampFrames;
    int64_t from = 0;
    while (from < int64_t(kRampFrames) && 2 * steady + 1 < heard.size()
        && (heard[2 * steady] != record[size_t(2 * from)] || heard[2 * steady + 1] != record[size_t(2 * from + 1)]))
        ++from;
    size_t compared = 0;
    size_t matched = 0;
    for (int64_t frame = from; frame < frames && 2 * (steady + size_t(frame - from)) + 1 < heard.size(); ++frame, ++compared) {
        const size_t at = 2 * (steady + size_t(frame - from));
        matched += heard[at] == record[size_t(2 * frame)] && heard[at + 1] == record[size_t(2 * frame + 1)];
    }
    std::printf("load took %.3f s; heard %zu frames; record starts after %zu silent frames (%.3f s)\n", loadSeconds,
        heard.size() / 2, start, double(start) / kRate);
    std::printf("matched %zu of the %lld record frames after the ramp (%zu compared)\n", matched,
        static_cast<long long>(frames - from), compared);
    return matched == size_t(frames - from) ? 0 : 1;
}
