// SPDX-License-Identifier: GPL-3.0-or-later
// A record plays through PortAudio's JACK interface into a private JACK
// server, and the server ends: the loss is told once, the record plays on
// without sound, and the player can still be stopped.

#include "audio/TTAudioPlayer.h"
#include "platform/audio/AudioOutput.h"
#include "tests/audio/JackProgramOutput.h"
#include "tests/audio/RecordFixtures.h"
#include "tests/audio/TemporaryDirectory.h"

#include <sndfile.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace {

constexpr int kRate = 44100;

size_t occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(JackOutputLoss, IsToldOnceAndTheRecordPlaysOnWithoutSound)
{
    auto server = jacktest::serverForTheProgram(256, kRate);
    ASSERT_TRUE(server->running()) << server->log();
    std::mutex mutex;
    std::vector<std::string> told;
    platform::AudioOutput::whenDeviceLost([&](const std::string& output) {
        std::lock_guard lock(mutex);
        told.push_back(output);
    });
    auto toldCount = [&] {
        std::lock_guard lock(mutex);
        return told.size();
    };

    fixtures::TemporaryDirectory directory;
    const auto path = directory.file("long.wav");
    ASSERT_TRUE(fixtures::writeSoundFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, 2,
        fixtures::sineSamples(30 * kRate, 2, kRate)));
    auto player = TTAudioPlayer::create(path.string());
    ASSERT_TRUE(player->load());
    player->setSpeed(1);
    ASSERT_TRUE(jacktest::waitForJack([&] { return player->positionInFile() > 0; })) << "the record never played";

    testing::internal::CaptureStderr();
    server.reset();
    const bool wasTold = jacktest::waitForJack([&] { return toldCount() > 0; });
    const float positionWhenLost = player->positionInFile();
    const bool playsOn = jacktest::waitForJack([&] { return player->positionInFile() > positionWhenLost; });
    // Half a second more: a loss is told once, not once a period.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    auto stopped = std::async(std::launch::async, [&] { player->stop(); });
    const bool stops = stopped.wait_for(jacktest::kJackDeadline) == std::future_status::ready;
    const std::string console = testing::internal::GetCapturedStderr();

    ASSERT_TRUE(wasTold) << console;
    EXPECT_EQ(toldCount(), 1u);
    // Named as the list of outputs names it, whatever name picked it.
    EXPECT_EQ(told.front(), "the sound output 'JACK Audio Connection Kit: system'");
    EXPECT_EQ(occurrences(console, "solmira: the sound output 'JACK Audio Connection Kit: system' was lost; playing on without sound\n"), 1u)
        << console;
    EXPECT_TRUE(playsOn) << "the record stopped with its output";
    EXPECT_TRUE(stops) << "stopping the player waits for the lost output";
}

}
