// SPDX-License-Identifier: GPL-3.0-or-later
// How much delay the audio queue adds in front of its sink, on top of the
// buffers queued: for each buffer, the time from its hand-back to the render
// callback (when it is filled again) to the moment the sink takes its first
// frame, less the two buffers queued ahead of it. Measured with the
// real-time capture clock, which takes frames in device-sized periods as a
// device would; the sound device's own buffer (PortAudio's output latency)
// comes on top.

#include "platform/audio/AudioCapture.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioQueue.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kRate = 44100;
constexpr uint32_t kBufferFrames = 5292; // 0.12 s
constexpr int kBuffers = 3;
constexpr int kMeasured = 30;

// Notes when each buffer comes back, and queues it again filled with its
// number (1, 2, ...), so that the recording shows where the buffers begin.
struct HandBacks {
    std::array<Clock::time_point, kMeasured + kBuffers + 8> times {};
    std::atomic<int> rendered { 0 };
    std::atomic<int> handedBack { 0 };

    static void render(void* userData, platform::AudioQueue* queue, platform::AudioQueueBuffer* buffer)
    {
        auto& handBacks = *static_cast<HandBacks*>(userData);
        const int number = handBacks.rendered.fetch_add(1) + 1;
        // The primed buffers' own calls are no hand-backs.
        if (number > kBuffers) {
            const int index = handBacks.handedBack.fetch_add(1);
            if (index < int(handBacks.times.size()))
                handBacks.times[size_t(index)] = Clock::now();
        }
        std::fill_n(static_cast<int16_t*>(buffer->mAudioData), buffer->mAudioDataBytesCapacity / 2, int16_t(number));
        buffer->mAudioDataByteSize = buffer->mAudioDataBytesCapacity;
        queue->enqueueBuffer(buffer);
    }
};

struct Count {
    Clock::time_point time;
    uint64_t frames;
};

}

int main()
{
    auto capture = platform::useCaptureSink({ .sampleRate = 0, .realTimeClock = true });
    HandBacks handBacks;
    int32_t status = 0;
    auto queue = platform::AudioQueue::newOutput(stereo16BitLinearPCM(kRate), HandBacks::render, &handBacks, status);
    if (!queue)
        return 1;
    for (int i = 0; i < kBuffers; ++i) {
        platform::AudioQueueBuffer* buffer = nullptr;
        queue->allocateBuffer(kBufferFrames * 4, buffer);
        HandBacks::render(&handBacks, queue.get(), buffer);
    }
    queue->start();
    // How many frames the clock had taken, and when.
    std::vector<Count> counts;
    counts.reserve(100000);
    const uint64_t enough = uint64_t(kMeasured + kBuffers + 2) * kBufferFrames;
    for (uint64_t frames = 0; frames < enough;) {
        frames = capture->recordedFrames();
        if (counts.empty() || counts.back().frames != frames)
            counts.push_back({ Clock::now(), frames });
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    queue->stop();

    // The clock may have taken silence before the first buffer arrived.
    const std::vector<int16_t> heard = capture->recorded();
    uint64_t offset = 0;
    while (2 * offset < heard.size() && heard[2 * offset] != 1)
        ++offset;
    // Hand-back i refills the buffer numbered kBuffers + 1 + i, which plays
    // after the kBuffers - 1 buffers still queued.
    const double queuedMilliseconds = 1000.0 * (kBuffers - 1) * kBufferFrames / kRate;
    std::vector<double> delays;
    for (int handBack = 0; handBack < kMeasured; ++handBack) {
        const uint64_t firstFrame = offset + uint64_t(kBuffers + handBack) * kBufferFrames + 1;
        const auto taken = std::find_if(counts.begin(), counts.end(), [&](const Count& count) { return count.frames >= firstFrame; });
        delays.push_back(std::chrono::duration<double, std::milli>(taken->time - handBacks.times[size_t(handBack)]).count()
            - queuedMilliseconds);
    }
    std::sort(delays.begin(), delays.end());
    double sum = 0;
    for (double delay : delays)
        sum += delay;
    std::printf("delay added in front of the sink above the queued buffers, %d buffers of 0.12 s at 44.1 kHz"
                " (real-time clock, 3 ms periods)\n",
        kMeasured);
    std::printf("%-10s %-10s %-10s %-10s\n", "min ms", "median ms", "mean ms", "max ms");
    std::printf("%-10.2f %-10.2f %-10.2f %-10.2f\n", delays.front(), delays[delays.size() / 2], sum / double(delays.size()),
        delays.back());
    return 0;
}
