// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioCapture.h"
#include "platform/audio/AudioQueue.h"
#include "platform/audio/AudioRealTime.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using testsupport::waitUntil;

namespace {

// A render callback that numbers the frames it renders: left counts up,
// right is its negation, so order, loss and repetition all show.
struct CountingSource {
    std::atomic<int> nextFrame { 0 };
    std::atomic<int> callbacks { 0 };
    std::atomic<bool> inCallback { false };
    std::chrono::milliseconds renderTime { 0 };
    // The callbacks that take renderTime: every one, or every nth.
    int stallEvery { 1 };
    // Buffers (numbered from 0 in the order rendered) left silent; their
    // frames are counted all the same.
    std::function<bool(int)> silentWhen;

    static void render(void* userData, platform::AudioQueue* queue, platform::AudioQueueBuffer* buffer)
    {
        auto& source = *static_cast<CountingSource*>(userData);
        source.inCallback.store(true);
        auto* samples = static_cast<int16_t*>(buffer->mAudioData);
        const uint32_t frames = buffer->mAudioDataBytesCapacity / 4;
        const int number = source.callbacks.load();
        const bool silent = source.silentWhen && source.silentWhen(number);
        for (uint32_t frame = 0; frame < frames; ++frame) {
            const int value = silent ? 0 : source.nextFrame.load();
            source.nextFrame.fetch_add(1);
            samples[2 * frame] = int16_t(value);
            samples[2 * frame + 1] = int16_t(-value);
        }
        buffer->mAudioDataByteSize = buffer->mAudioDataBytesCapacity;
        if (source.renderTime.count() > 0 && number % source.stallEvery == 0)
            std::this_thread::sleep_for(source.renderTime);
        source.callbacks.fetch_add(1);
        source.inCallback.store(false);
        queue->enqueueBuffer(buffer);
    }
};

// Makes a queue on `source` with three primed buffers of `framesPerBuffer`.
std::unique_ptr<platform::AudioQueue> primedQueue(CountingSource& source, double rate, uint32_t framesPerBuffer)
{
    int32_t status = -1;
    auto queue = platform::AudioQueue::newOutput(stereo16BitLinearPCM(rate), CountingSource::render, &source, status);
    EXPECT_EQ(status, platform::kAudioQueueNoError);
    if (!queue)
        return nullptr;
    for (int i = 0; i < 3; ++i) {
        platform::AudioQueueBuffer* buffer = nullptr;
        EXPECT_EQ(queue->allocateBuffer(framesPerBuffer * 4, buffer), platform::kAudioQueueNoError);
        CountingSource::render(&source, queue.get(), buffer);
    }
    return queue;
}

// Where the numbered frames of a CountingSource, as heard, leave their
// order (a gap of silence, a frame lost or repeated), counted from the
// first one heard; nullopt when every frame follows the one before.
std::optional<size_t> firstFrameOutOfOrder(const std::vector<int16_t>& heard, int firstNumber)
{
    size_t start = 0;
    while (2 * start < heard.size() && heard[2 * start] != int16_t(firstNumber))
        ++start;
    if (2 * start >= heard.size())
        return 0;
    for (size_t frame = start; 2 * frame + 1 < heard.size(); ++frame) {
        const auto expected = int16_t(firstNumber + int(frame - start));
        if (heard[2 * frame] != expected || heard[2 * frame + 1] != int16_t(-expected))
            return frame - start;
    }
    return std::nullopt;
}

class AudioQueueTest : public testing::Test {
protected:
    void TearDown() override { platform::AudioOutput::useDeviceSink(); }
};

TEST_F(AudioQueueTest, PlaysEveryRenderedFrameOnceAndInOrder)
{
    auto capture = platform::useCaptureSink();
    CountingSource source;
    auto queue = primedQueue(source, 8000, 960);
    ASSERT_TRUE(queue);
    ASSERT_EQ(queue->start(), platform::kAudioQueueNoError);
    std::vector<int16_t> heard;
    // Pulled in pieces that do not line up with the buffers.
    for (uint32_t piece : { 1u, 333u, 960u, 4000u, 77u, 2000u })
        ASSERT_TRUE(capture->pull(piece, heard));
    queue->stop();
    ASSERT_EQ(heard.size(), 2u * 7371);
    for (size_t frame = 0; frame < heard.size() / 2; ++frame) {
        ASSERT_EQ(heard[2 * frame], int16_t(frame)) << frame;
        ASSERT_EQ(heard[2 * frame + 1], int16_t(-int(frame))) << frame;
    }
    EXPECT_EQ(capture->recorded(), heard);
    EXPECT_EQ(capture->sampleRate(), 8000);
}

TEST_F(AudioQueueTest, CallsBackOnlyForBuffersThatWerePlayed)
{
    auto capture = platform::useCaptureSink();
    CountingSource source;
    auto queue = primedQueue(source, 8000, 960);
    ASSERT_TRUE(queue);
    ASSERT_EQ(queue->start(), platform::kAudioQueueNoError);
    std::this_thread::sleep_for(50ms);
    // Nothing has been taken, so the first buffer is not played through.
    EXPECT_EQ(source.callbacks.load(), 3);
    std::vector<int16_t> heard;
    ASSERT_TRUE(capture->pull(960, heard));
    waitUntil([&] { return source.callbacks.load() >= 4; }, 5s);
    EXPECT_EQ(source.callbacks.load(), 4);
    queue->stop();
}

// A device takes whatever period it is set to, up to 4096 frames at once:
// every period is filled, none gets silence in the middle of the sound,
// also when the period is longer than all the queued buffers together
// (three of 256 frames, for scratching): they are rendered again within it.
TEST_F(AudioQueueTest, FillsEveryPeriodOfADeviceFromSixtyFourToFourThousandAndNinetySixFrames)
{
    const struct {
        uint32_t period;
        uint32_t bufferFrames;
    } cases[] { { 64, 5292 }, { 256, 5292 }, { 1024, 5292 }, { 4096, 5292 }, { 64, 256 }, { 1024, 256 }, { 2048, 256 },
        { 4096, 256 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.period << "-frame periods, " << c.bufferFrames << "-frame buffers");
        auto capture = platform::useCaptureSink({ .realTimeClock = true, .periodFrames = c.period });
        CountingSource source;
        auto queue = primedQueue(source, 44100, c.bufferFrames);
        ASSERT_TRUE(queue);
        ASSERT_EQ(queue->start(), platform::kAudioQueueNoError);
        const uint64_t enough = 4 * c.period + 4 * c.bufferFrames;
        ASSERT_TRUE(waitUntil([&] { return capture->recordedFrames() > enough; }));
        queue->stop();
        const std::vector<int16_t> heard = capture->recorded();
        EXPECT_EQ(firstFrameOutOfOrder(heard, 1), std::nullopt);
    }
}

TEST_F(AudioQueueTest, HandsABufferBackOnlyOnceItsLastFrameHasBeenTaken)
{
    auto capture = platform::useCaptureSink();
    CountingSource source;
    auto queue = primedQueue(source, 8000, 960);
    ASSERT_TRUE(queue);
    ASSERT_EQ(queue->start(), platform::kAudioQueueNoError);
    std::vector<int16_t> heard;
    // All but the last frame of the first buffer: it is still playing.
    ASSERT_TRUE(capture->pull(959, heard));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(source.callbacks.load(), 3);
    ASSERT_TRUE(capture->pull(1, heard));
    EXPECT_TRUE(waitUntil([&] { return source.callbacks.load() == 4; }));
    queue->stop();
}

// A silent buffer plays for exactly its length, as any other:
// what follows it comes when it is due.
TEST_F(AudioQueueTest, PlaysSilentBuffersForExactlyTheirLength)
{
    auto capture = platform::useCaptureSink({ .realTimeClock = true, .periodFrames = 64 });
    CountingSource source;
    // Buffers 2, 3 and 5 of every six are silent.
    source.silentWhen = [](int buffer) { return buffer % 6 == 2 || buffer % 6 == 3 || buffer % 6 == 5; };
    auto queue = primedQueue(source, 8000, 400);
    ASSERT_TRUE(queue);
    ASSERT_EQ(queue->start(), platform::kAudioQueueNoError);
    ASSERT_TRUE(waitUntil([&] { return capture->recordedFrames() > 14 * 400; }));
    queue->stop();
    const std::vector<int16_t> heard = capture->recorded();
    // From the first buffer's second frame on (its first is numbered 0).
    size_t start = 0;
    while (2 * start < heard.size() && heard[2 * start] != 1)
        ++start;
    ASSERT_LT(2 * start, heard.size());
    for (size_t frame = 1; frame < 12 * 400; ++frame) {
        const size_t at = 2 * (start + frame - 1);
        const int buffer = int(frame / 400);
        const auto expected = source.silentWhen(buffer) ? int16_t(0) : int16_t(frame);
        ASSERT_EQ(heard[at], expected) << "frame " << frame;
    }
}

TEST_F(AudioQueueTest, StopsAtOnceWhileTheCallbackRenders)
{
    platform::AudioOutput::useNullSink();
    CountingSource source;
    source.renderTime = 20ms;
    // Short buffers, so the callback runs all the time.
    auto queue = primedQueue(source, 8000, 80);
    ASSERT_TRUE(queue);
    ASSERT_EQ(queue->start(), platform::kAudioQueueNoError);
    // Past the primed buffers, the queue's own thread is rendering.
    EXPECT_TRUE(waitUntil([&] { return source.callbacks.load() > 3; }));
    queue->stop();
    EXPECT_FALSE(source.inCallback.load());
    const int callbacks = source.callbacks.load();
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(source.callbacks.load(), callbacks);
    EXPECT_EQ(queue->stop(), platform::kAudioQueueNoError);
}

TEST_F(AudioQueueTest, StopIsHarmlessBeforeStartAndWhenRepeated)
{
    platform::AudioOutput::useNullSink();
    CountingSource source;
    auto queue = primedQueue(source, 44100, 5292);
    ASSERT_TRUE(queue);
    EXPECT_EQ(queue->stop(), platform::kAudioQueueNoError);
    ASSERT_EQ(queue->start(), platform::kAudioQueueNoError);
    EXPECT_EQ(queue->stop(), platform::kAudioQueueNoError);
    EXPECT_EQ(queue->stop(), platform::kAudioQueueNoError);
}

TEST_F(AudioQueueTest, SilentSinkTakesFramesAtAboutRealTimePace)
{
    platform::AudioOutput::useNullSink();
    CountingSource source;
    auto queue = primedQueue(source, 8000, 800);
    ASSERT_TRUE(queue);
    const int primed = source.nextFrame.load();
    ASSERT_EQ(queue->start(), platform::kAudioQueueNoError);
    // A second's worth of frames (ten buffers) rendered after the primed
    // ones. A busy machine may take longer, so the wait is generous; but the
    // clock never runs ahead of real time: a buffer is rendered anew only
    // once one of the three has been played, so the tenth new one waits for
    // nine buffers (0.9 s) to be taken, however idle the machine.
    const auto started = std::chrono::steady_clock::now();
    waitUntil([&] { return source.nextFrame.load() - primed >= 8000; });
    const auto took = std::chrono::steady_clock::now() - started;
    queue->stop();
    EXPECT_GE(source.nextFrame.load() - primed, 8000) << "the silent sink keeps taking frames";
    EXPECT_GT(took, 500ms);
}

TEST_F(AudioQueueTest, ConvertsToTheRateOfASinkThatRunsAtAnother)
{
    auto capture = platform::useCaptureSink({ .sampleRate = 48000 });
    // A 1 kHz tone at 44.1 kHz, rendered by a callback of its own.
    struct Tone {
        int frame { 0 };
        static void render(void* userData, platform::AudioQueue* queue, platform::AudioQueueBuffer* buffer)
        {
            auto& tone = *static_cast<Tone*>(userData);
            auto* samples = static_cast<int16_t*>(buffer->mAudioData);
            for (uint32_t i = 0; i < buffer->mAudioDataBytesCapacity / 4; ++i, ++tone.frame) {
                const auto value = int16_t(std::lround(10000 * std::sin(2 * std::numbers::pi * 1000 * tone.frame / 44100.0)));
                samples[2 * i] = value;
                samples[2 * i + 1] = value;
            }
            buffer->mAudioDataByteSize = buffer->mAudioDataBytesCapacity;
            queue->enqueueBuffer(buffer);
        }
    } tone;
    int32_t status = -1;
    auto queue = platform::AudioQueue::newOutput(stereo16BitLinearPCM(44100), Tone::render, &tone, status);
    ASSERT_TRUE(queue);
    EXPECT_EQ(queue->sinkSampleRate(), 48000);
    for (int i = 0; i < 3; ++i) {
        platform::AudioQueueBuffer* buffer = nullptr;
        queue->allocateBuffer(21168, buffer);
        Tone::render(&tone, queue.get(), buffer);
    }
    ASSERT_EQ(queue->start(), platform::kAudioQueueNoError);
    std::vector<int16_t> heard;
    // Past the converter's start-up, one second at the sink's rate.
    ASSERT_TRUE(capture->pull(4800, heard));
    heard.clear();
    ASSERT_TRUE(capture->pull(48000, heard));
    queue->stop();
    int upwardCrossings = 0;
    for (size_t frame = 1; frame < heard.size() / 2; ++frame)
        upwardCrossings += heard[2 * (frame - 1)] < 0 && heard[2 * frame] >= 0;
    // Played at 48 kHz the tone is still 1 kHz: a thousand periods a second.
    EXPECT_NEAR(upwardCrossings, 1000, 2);
    EXPECT_EQ(capture->sampleRate(), 48000);
}

TEST_F(AudioQueueTest, AppliesTheVolume)
{
    auto capture = platform::useCaptureSink();
    CountingSource source;
    auto queue = primedQueue(source, 8000, 960);
    ASSERT_TRUE(queue);
    queue->setVolume(0.5f);
    ASSERT_EQ(queue->start(), platform::kAudioQueueNoError);
    std::vector<int16_t> heard;
    ASSERT_TRUE(capture->pull(2000, heard));
    queue->stop();
    for (size_t frame = 0; frame < 2000; ++frame)
        ASSERT_EQ(heard[2 * frame], int16_t(float(int16_t(frame)) * 0.5f)) << frame;
}

TEST_F(AudioQueueTest, RefusesWhatItCannotPlay)
{
    platform::AudioOutput::useNullSink();
    CountingSource source;
    AudioStreamBasicDescription mono = stereo16BitLinearPCM(44100);
    mono.mChannelsPerFrame = 1;
    mono.mBytesPerFrame = 2;
    int32_t status = 0;
    EXPECT_FALSE(platform::AudioQueue::newOutput(mono, CountingSource::render, &source, status));
    EXPECT_EQ(status, platform::kAudioQueueErrUnsupportedFormat);

    auto queue = primedQueue(source, 44100, 100);
    ASSERT_TRUE(queue);
    platform::AudioQueueBuffer stranger;
    EXPECT_EQ(queue->enqueueBuffer(&stranger), platform::kAudioQueueErrInvalidBuffer);
    EXPECT_EQ(queue->enqueueBuffer(nullptr), platform::kAudioQueueErrInvalidBuffer);
}

TEST_F(AudioQueueTest, CaptureTimesOutWithoutAQueue)
{
    auto capture = platform::useCaptureSink();
    std::vector<int16_t> heard;
    EXPECT_FALSE(capture->pull(10, heard, 20ms));
    EXPECT_TRUE(heard.empty());
}

TEST_F(AudioQueueTest, WithoutADeviceToOpenPlaysOnSilentlyAndSaysSoOnce)
{
    // A device that cannot exist, whatever sound this machine has.
    platform::AudioOutput::useDeviceSink("no such output device: 7f3c");
    CountingSource source;
    testing::internal::CaptureStderr();
    auto first = primedQueue(source, 44100, 5292);
    auto second = primedQueue(source, 22050, 2646);
    const std::string messages = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(first && second);
    // One line of our own, none of the sound servers' own noise.
    EXPECT_EQ(messages, "solmira: no audio output device could be opened; playing without sound.\n");
    // The silent clock plays the buffers in real time and asks for more.
    EXPECT_EQ(first->start(), platform::kAudioQueueNoError);
    EXPECT_TRUE(waitUntil([&] { return source.callbacks.load() > 7; }));
    first->stop();
}

TEST(AudioRealTime, FlushesSubnormalsToZeroOnTheThreadThatAsks)
{
    volatile float smallestNormal = 0x1p-126f;
    float halved = 1;
    std::thread([&] {
        platform::flushSubnormalsToZero();
        halved = smallestNormal * 0.5f;
    }).join();
    EXPECT_EQ(halved, 0.0f);
    // Other threads keep the usual arithmetic.
    EXPECT_EQ(smallestNormal * 0.5f, 0x1p-127f);
}

#ifdef SOLMIRA_THREAD_CHECKS
TEST(AudioRealTimeDeathTest, ACallThatMayBlockAbortsOnAMarkedThread)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            platform::markAudioRealTimeThread();
            int32_t status = 0;
            platform::AudioQueue::newOutput(stereo16BitLinearPCM(44100), CountingSource::render, nullptr, status);
        },
        "AudioQueue::newOutput may block");
}
#endif

}
