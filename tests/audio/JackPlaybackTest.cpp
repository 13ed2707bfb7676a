// SPDX-License-Identifier: GPL-3.0-or-later
// Plays records through the program's real output path, PortAudio's JACK
// interface, into a private JACK server on the dummy driver, and records
// what the server is given with a JACK client of the test's own.

#include "audio/TTAudioPlayer.h"
#include "platform/audio/AudioOutput.h"
#include "tests/audio/FirstSoundingFrame.h"
#include "tests/audio/JackProgramOutput.h"
#include "tests/audio/RecordFixtures.h"
#include "tests/audio/TemporaryDirectory.h"
#include "tests/audio/ThreadFreezer.h"

#include <sndfile.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

namespace {

constexpr uint32_t kPeriod = JACK_TEST_PERIOD;
constexpr bool kSynchronous = JACK_TEST_SYNCHRONOUS;
constexpr int kRate = 44100;
constexpr double kRecordSeconds = 3;

class JackPlayback : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server = jacktest::serverForTheProgram(kPeriod, kRate, kSynchronous);
    }
    static void TearDownTestSuite()
    {
        server.reset();
    }

    void SetUp() override
    {
        ASSERT_TRUE(server->running()) << server->log();
        recorder = std::make_unique<jacktest::JackRecorder>(*server, "Solmira:", 120);
        ASSERT_TRUE(recorder->running());
    }

    // Loads a record of `samples` and plays it at speed 1, with the
    // recorder listening to the program's ports.
    std::shared_ptr<TTAudioPlayer> play(const char* name, const std::vector<int16_t>& samples)
    {
        const auto path = directory.file(name);
        EXPECT_TRUE(fixtures::writeSoundFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, 2, samples));
        auto player = TTAudioPlayer::create(path.string());
        EXPECT_TRUE(player->load());
        EXPECT_TRUE(recorder->connect());
        player->setSpeed(1);
        return player;
    }

    // Waits until all of `record` has been heard, and answers the recording.
    std::vector<int16_t> heardRecord(const std::vector<int16_t>& record)
    {
        std::vector<int16_t> heard;
        EXPECT_TRUE(jacktest::waitForJack([&] {
            heard = recorder->recorded();
            const size_t start = fixtures::firstSoundingFrame(heard);
            return 2 * start < heard.size() && heard.size() / 2 >= start + kRampFrames + record.size() / 2;
        })) << "heard " << heard.size() / 2 << " frames";
        return heard;
    }

    // Expects `record` exactly in `heard`, with no gap: it sounds from its
    // start as the player ramps up from standstill (2000 frames); past the
    // ramp, every frame in order to the end.
    static void expectSampleForSample(const std::vector<int16_t>& heard, const std::vector<int16_t>& record)
    {
        const int64_t frames = int64_t(record.size() / 2);
        const size_t start = fixtures::firstSoundingFrame(heard);
        ASSERT_TRUE(2 * start < heard.size() && heard.size() / 2 >= start + kRampFrames + size_t(frames))
            << "heard " << heard.size() / 2 << " frames";
        const size_t steady = start + kRampFrames;
        int64_t from = 0;
        while (from < int64_t(kRampFrames)
            && (heard[2 * steady] != record[size_t(2 * from)] || heard[2 * steady + 1] != record[size_t(2 * from + 1)]))
            ++from;
        ASSERT_LT(from, int64_t(kRampFrames)) << "the ramp plays the record's first frames";
        const size_t end = steady + size_t(frames - from);
        EXPECT_EQ(jacktest::silentFramesBetweenSound(std::vector<int16_t>(heard.begin() + std::ptrdiff_t(2 * start),
                                                         heard.begin() + std::ptrdiff_t(2 * end)),
                      1),
            0u);
        for (int64_t frame = from; frame < frames; ++frame) {
            const size_t at = 2 * (steady + size_t(frame - from));
            ASSERT_EQ(heard[at], record[size_t(2 * frame)]) << "record frame " << frame << " of " << frames;
            ASSERT_EQ(heard[at + 1], record[size_t(2 * frame + 1)]) << "record frame " << frame << " of " << frames;
        }
    }

    void expectHeardSampleForSample(const std::vector<int16_t>& record)
    {
        expectSampleForSample(heardRecord(record), record);
    }

    static constexpr size_t kRampFrames = 2000;
    static std::unique_ptr<jacktest::JackServer> server;
    std::unique_ptr<jacktest::JackRecorder> recorder;
    fixtures::TemporaryDirectory directory;
};

std::unique_ptr<jacktest::JackServer> JackPlayback::server;

TEST_F(JackPlayback, PlaysARecordSampleForSampleWithoutAGap)
{
    const std::vector<int16_t> record = fixtures::patternSamples(int64_t(kRecordSeconds * kRate), 2);
    auto player = play("pattern.wav", record);
    expectHeardSampleForSample(record);
    player->stop();
}

// The short buffers for scratching (three of 64 frames) play through a
// server period of any length, without a hole and at the record's own
// pitch; a period longer than all of them is said once, with the delay.
TEST_F(JackPlayback, PlaysARecordSampleForSampleAtLowLatencyWhateverThePeriod)
{
    constexpr uint32_t kLowQueueFrames = 3 * 64;
    platform::AudioOutput::useLowLatency(true);
    const std::vector<int16_t> record = fixtures::patternSamples(int64_t(kRecordSeconds * kRate), 2);
    testing::internal::CaptureStdout();
    auto player = play("pattern.wav", record);
    const std::string said = testing::internal::GetCapturedStdout();
    platform::AudioOutput::useLowLatency(false);
    expectHeardSampleForSample(record);
    player->stop();
    const std::string line = "solmira: the output takes " + std::to_string(kPeriod) + " frames at a time, more than the "
        + std::to_string(kLowQueueFrames) + " queued; sound follows a move by about ";
    if (kPeriod > kLowQueueFrames)
        EXPECT_EQ(said.rfind(line, 0), 0u) << said;
    else
        EXPECT_EQ(said, "");
}

// Every thread of the program but the sound output's own (the loading
// thread, and the one that made the player, which waits meanwhile) stops
// for 200 ms while a record plays: the device's callback renders, so
// nothing it needs waits for them, and the record plays on sample for sample.
// Only a server that goes on without a late client lets a stall be heard;
// it goes on without a late recorder too, whose recording then jumps a
// cycle the program played (a busy machine, about one run in thirty): a
// recording with such a jump and no silence proves nothing either way, and
// the record is played again.
TEST_F(JackPlayback, PlaysOnWhileTheProgramsOtherThreadsStall)
{
    if (kSynchronous)
        GTEST_SKIP() << "a synchronous server waits for a stalled client";
    constexpr int kAttempts = 3;
    const std::vector<int16_t> record = fixtures::patternSamples(int64_t(kRecordSeconds * kRate), 2);
    for (int attempt = 1;; ++attempt) {
        auto player = play("pattern.wav", record);
        ASSERT_TRUE(jacktest::waitForJack([&] {
            const std::vector<int16_t> heard = recorder->recorded();
            return heard.size() / 2 > fixtures::firstSoundingFrame(heard) + kRate / 2;
        }));
        std::vector<pid_t> stalled;
        for (const stall::ThreadOfProcess& thread : stall::threadsOf(getpid())) {
            if (thread.tid != gettid() && thread.name != "solmira-sound" && thread.name != "solmira-output"
                && thread.name != jacktest::JackRecorder::kRecorderThreadName)
                stalled.push_back(thread.tid);
        }
        ASSERT_FALSE(stalled.empty());
        ASSERT_TRUE(stall::freezeThreads(getpid(), stalled, std::chrono::milliseconds(200)));
        const std::vector<int16_t> heard = heardRecord(record);
        player->stop();
        // A stalled program is heard as silence, which no late recorder excuses.
        if (recorder->lateCycles() == 0 || jacktest::silentFramesBetweenSound(heard, 1) > 0) {
            expectSampleForSample(heard, record);
            return;
        }
        ASSERT_LT(attempt, kAttempts) << "the recorder ran late in every attempt: the machine is too busy to tell";
        recorder = std::make_unique<jacktest::JackRecorder>(*server, "Solmira:", 120);
        ASSERT_TRUE(recorder->running());
    }
}

TEST_F(JackPlayback, KeepsOneClientWithTheSamePortsFromRecordToRecord)
{
    const std::vector<int16_t> tone = fixtures::sineSamples(kRate / 2, 2, kRate);
    auto first = play("first.wav", tone);
    const std::vector<std::string> ports = recorder->clientPorts();
    EXPECT_EQ(ports.size(), 2u);
    first->stop();
    first.reset();
    auto second = play("second.wav", tone);
    EXPECT_EQ(recorder->clientPorts(), ports);
    second->stop();
}

TEST_F(JackPlayback, ListsTheServerAmongTheOutputsAPersonCanChoose)
{
    const std::vector<std::string> names = platform::AudioOutput::deviceNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "JACK Audio Connection Kit: system"), names.end());
}

TEST_F(JackPlayback, FadesOutWhenStoppedInsteadOfCuttingMidWave)
{
    // A loud square wave: every frame but the fade's is at full amplitude.
    constexpr int16_t kAmplitude = 20000;
    std::vector<int16_t> square(size_t(10 * kRate) * 2);
    for (size_t frame = 0; frame < square.size() / 2; ++frame)
        square[2 * frame] = square[2 * frame + 1] = (frame / 50) % 2 ? kAmplitude : int16_t(-kAmplitude);
    auto player = play("square.wav", square);
    ASSERT_TRUE(jacktest::waitForJack([&] {
        const std::vector<int16_t> heard = recorder->recorded();
        return heard.size() / 2 > fixtures::firstSoundingFrame(heard) + kRate / 2;
    }));
    player->stop();
    const uint64_t stoppedAt = recorder->frames();
    ASSERT_TRUE(jacktest::waitForJack([&] { return recorder->frames() > stoppedAt + kRate / 5; }));
    const std::vector<int16_t> heard = recorder->recorded();
    size_t last = heard.size() / 2;
    while (last > 0 && heard[2 * (last - 1)] == 0 && heard[2 * (last - 1) + 1] == 0)
        --last;
    ASSERT_GT(last, fixtures::firstSoundingFrame(heard) + kRate / 2);
    // The last millisecond of sound is the quiet end of the fade.
    int loudest = 0;
    for (size_t frame = last - kRate / 1000; frame < last; ++frame)
        loudest = std::max(loudest, std::abs(int(heard[2 * frame])));
    EXPECT_LT(loudest, kAmplitude / 4);
}

}
