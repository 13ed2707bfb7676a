// SPDX-License-Identifier: GPL-3.0-or-later
// How soon a four-minute record is heard once it is chosen: the player is
// made and loaded, the speed set to 1 at once, and a real-time capture clock
// (a silent sink that keeps what it takes, as a device would play it)
// records the sound. Prints one markdown table: load, and load to the first
// frame that is not silence (the queue's silent start included), for WAVE
// and Ogg records with the standard queue and with low latency; median of
// five loads each.
//   FirstSoundBenchmark

#include "audio/TTAudioPlayer.h"
#include "platform/audio/AudioCapture.h"
#include "platform/audio/AudioOutput.h"

#include "tests/audio/FirstSoundingFrame.h"
#include "tests/audio/RecordFixtures.h"
#include "tests/audio/TemporaryDirectory.h"
#include "tests/support/Wait.h"

#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRate = 44100;
constexpr int kSeconds = 240;
constexpr int kLoads = 5;

struct FirstSound {
    double loadSeconds;
    double soundSeconds;
};

double seconds(Clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

// How often the waits look at the capture, which they copy to look.
const testsupport::Pause kBetweenLooks = testsupport::sleeping(std::chrono::milliseconds(5));

// Empty figures when the record does not load or is not heard within 5 s.
FirstSound measure(const std::string& path)
{
    auto capture = platform::useCaptureSink({ .sampleRate = 0, .realTimeClock = true });
    const auto chosen = Clock::now();
    auto player = TTAudioPlayer::create(path);
    if (!player->load())
        return { -1, -1 };
    const double loaded = seconds(Clock::now() - chosen);
    player->setSpeed(1);
    // The capture's clock starts with the queue, at the end of the load.
    double sound = -1;
    testsupport::waitUntil(
        [&] {
            const std::vector<int16_t> heard = capture->recorded();
            const size_t frame = fixtures::firstSoundingFrame(heard);
            if (2 * frame < heard.size())
                sound = loaded + double(frame) / kRate;
            return sound >= 0;
        },
        std::chrono::seconds(5), kBetweenLooks);
    player->stop();
    // The loading thread lets go of the player as it ends.
    std::weak_ptr<TTAudioPlayer> gone = player;
    player.reset();
    testsupport::waitUntil([&] { return gone.expired(); }, std::chrono::seconds(5), kBetweenLooks);
    return { loaded, sound };
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}

int main()
{
    fixtures::TemporaryDirectory directory;
    const std::vector<int16_t> music = fixtures::sineSamples(int64_t(kSeconds) * kRate, 2, kRate);
    const std::string wave = directory.file("four minutes.wav").string();
    const std::string ogg = directory.file("four minutes.ogg").string();
    if (!fixtures::writeSoundFile(wave, SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, 2, music)
        || !fixtures::writeOggVorbis(ogg, kRate, 2, music)) {
        std::fprintf(stderr, "could not write the records\n");
        return 2;
    }
    std::printf("First sound of a four-minute record\n\n");
    std::printf("| record | queue | load (median of %d) | load to first sound (median of %d) |\n", kLoads, kLoads);
    std::printf("|---|---|---|---|\n");
    for (const bool lowLatency : { false, true }) {
        platform::AudioOutput::useLowLatency(lowLatency);
        for (const auto& [name, path] : { std::pair { "4-minute WAVE", wave }, std::pair { "4-minute Ogg", ogg } }) {
            std::vector<double> loads;
            std::vector<double> sounds;
            for (int load = 0; load < kLoads; ++load) {
                const FirstSound figures = measure(path);
                loads.push_back(figures.loadSeconds);
                sounds.push_back(figures.soundSeconds);
            }
            std::printf("| %s | %s | %.1f ms | %.0f ms |\n", name, lowLatency ? "low latency" : "standard",
                median(loads) * 1000, median(sounds) * 1000);
        }
    }
    platform::AudioOutput::useDeviceSink();
    return 0;
}
