// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/audio/AudioStreamBasicDescription.h"

#include <cstdint>
#include <memory>

// The audio output: a queue of buffers of 16-bit signed interleaved PCM that
// a render callback fills. Played buffers come back to the callback, which
// fills them again and enqueues them. The callback runs on the sink's own
// thread, inside the sound device's real-time callback, the moment a buffer
// has played through: the queued buffers are all the margin there is, and
// the callback must be quick (copy, step, filter; no file, lock or
// allocation). The sink the queue plays into (sound device, silent clock or
// test capture) is chosen process-wide through platform::AudioOutput.

namespace platform {

class AudioQueue;
class AudioQueueEngine;

// One output buffer: its memory, its capacity and the bytes the callback
// filled (set by the callback before it enqueues the buffer).
struct AudioQueueBuffer {
    void* mAudioData { nullptr };
    uint32_t mAudioDataBytesCapacity { 0 };
    uint32_t mAudioDataByteSize { 0 };
};

// Fills `buffer` and enqueues it again. Called on the sink's thread once a
// buffer has been played, and by whoever primes the queue before start.
using AudioQueueOutputCallback = void (*)(void* userData, AudioQueue* queue, AudioQueueBuffer* buffer);

// Statuses; 0 is success.
constexpr int32_t kAudioQueueNoError = 0;
constexpr int32_t kAudioQueueErrUnsupportedFormat = -50;
constexpr int32_t kAudioQueueErrNoMemory = -108;
constexpr int32_t kAudioQueueErrInvalidBuffer = -66687;
constexpr int32_t kAudioQueueErrQueueFull = -66686;
constexpr int32_t kAudioQueueErrCannotStart = -66681;

class AudioQueue {
public:
    // Makes an output for `format` (linear PCM, 16-bit signed, two
    // interleaved channels, native byte order) that calls `callback` with `userData`.
    // Opens the sink chosen through AudioOutput; when no sound device can be
    // opened it plays to a silent real-time clock instead and says so once on
    // standard error. Sets `status` (0 on success); nullptr on failure.
    // Blocking: never on an audio thread.
    static std::unique_ptr<AudioQueue> newOutput(const AudioStreamBasicDescription& format,
        AudioQueueOutputCallback callback, void* userData, int32_t& status);

    // Stops at once and releases the buffers and the sink.
    ~AudioQueue();
    AudioQueue(const AudioQueue&) = delete;
    AudioQueue& operator=(const AudioQueue&) = delete;

    // Makes a buffer of `capacity` bytes, owned by the queue. Before start.
    int32_t allocateBuffer(uint32_t capacity, AudioQueueBuffer*& buffer);
    // Queues a filled buffer (mAudioDataByteSize bytes) for playing. From the
    // render callback, or before start; takes no lock and allocates nothing.
    int32_t enqueueBuffer(AudioQueueBuffer* buffer);
    // Gain applied to what is played, 0 ... 1; any thread.
    int32_t setVolume(float volume);
    // Starts playing the queued buffers as soon as possible.
    int32_t start();
    // Stops at once, discarding what is queued: when it returns no callback
    // is running or will run. Harmless when repeated. From the render
    // callback it only ends playing: the sink takes nothing more.
    int32_t stop();

    // The rate the sink plays at; differs from the stream's when the device
    // needs another rate and the queue converts.
    double sinkSampleRate() const;

private:
    explicit AudioQueue(std::unique_ptr<AudioQueueEngine> engine);

    std::unique_ptr<AudioQueueEngine> m_engine;
};

}
