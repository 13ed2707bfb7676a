// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/audio/AudioBufferFifo.h"
#include "platform/audio/AudioQueue.h"
#include "platform/audio/AudioRateConverter.h"
#include "platform/audio/AudioRing.h"
#include "platform/audio/AudioSink.h"

#include <array>
#include <atomic>
#include <memory>
#include <semaphore>
#include <thread>
#include <vector>

namespace platform {

// The working part of an AudioQueue, on two threads of its own, so that the
// queued buffers keep playing however long a render callback takes:
// - the feeding thread moves the queued buffers in order into the ring in
//   front of the sink (applying the volume and converting the rate on the
//   way), a few milliseconds ahead of the sink, and notes where each buffer
//   ends; it asks for real-time scheduling and sleeps until the sink has
//   taken frames, so it runs once per period the sink takes;
// - the render thread hands each buffer back to the render callback once
//   the sink has taken its last frame, and runs the callback.
// Both threads are marked real-time: they allocate nothing and take no lock.
class AudioQueueEngine {
public:
    AudioQueueEngine(AudioQueueOutputCallback callback, void* userData, std::unique_ptr<AudioSink> sink,
        std::unique_ptr<AudioRateConverter> converter);
    ~AudioQueueEngine();
    AudioQueueEngine(const AudioQueueEngine&) = delete;
    AudioQueueEngine& operator=(const AudioQueueEngine&) = delete;

    // The queue the callback is told about.
    void setOwner(AudioQueue* owner) { m_owner = owner; }

    int32_t allocateBuffer(uint32_t capacity, AudioQueueBuffer*& buffer);
    int32_t enqueueBuffer(AudioQueueBuffer* buffer);
    int32_t setVolume(float volume);
    int32_t start();
    int32_t stop();
    double sinkSampleRate() const { return m_sink->sampleRate(); }

private:
    struct OwnedBuffer {
        AudioQueueBuffer buffer;
        std::unique_ptr<int16_t[]> memory;
    };
    // A buffer whose frames are in the ring (or held there as silence): it
    // has played once the reader is past `ringEnd` and has played
    // `silenceEnd` frames of silence in all.
    struct PlayingBuffer {
        AudioQueueBuffer* buffer;
        uint64_t ringEnd;
        uint64_t silenceEnd;
    };
    // The buffer being moved into the ring: what is left of its frames.
    struct Feeding {
        AudioQueueBuffer* buffer { nullptr };
        const int16_t* samples { nullptr };
        uint32_t frames { 0 };
    };

    void feed();
    void render();
    // Each answers whether it did anything.
    bool handBackPlayed();
    bool fillRing();
    void beginFeeding(AudioQueueBuffer* buffer);
    void finishFeeding(uint64_t silenceEnd);
    uint32_t leadFrames() const;
    bool owns(const AudioQueueBuffer* buffer) const;
    void joinThreads();

    AudioQueueOutputCallback m_callback;
    void* m_userData;
    AudioQueue* m_owner { nullptr };
    std::unique_ptr<AudioSink> m_sink;
    std::unique_ptr<AudioRateConverter> m_converter;
    AudioRing m_ring;
    // Queued by the callback, taken by the feeding thread.
    AudioBufferFifo m_queued;
    // Played, from the feeding thread to the render thread.
    AudioBufferFifo m_played;
    std::counting_semaphore<> m_playedReady { 0 };
    // Handed back and not yet rendered again, and the read position the
    // last hand-back was made at: together they tell the ring when the
    // queue has settled (AudioRing::reportSettled).
    std::atomic<int> m_rendersDue { 0 };
    std::atomic<uint64_t> m_handedBackAt { 0 };
    // The feeding thread found no queued buffer: the next one wakes it.
    std::atomic<bool> m_feederRanDry { false };
    // Orders the dry flag against an enqueue (see enqueueBuffer).
    std::atomic<uint32_t> m_handshake { 0 };
    // The feeding thread's own.
    Feeding m_feeding;
    std::array<PlayingBuffer, AudioBufferFifo::kCapacity> m_playing {};
    size_t m_playingHead { 0 };
    size_t m_playingCount { 0 };
    std::vector<std::unique_ptr<OwnedBuffer>> m_buffers;
    // Room to apply the volume to the largest buffer without touching it.
    std::vector<int16_t> m_scaled;
    std::atomic<float> m_volume { 1.0f };
    std::atomic<bool> m_running { false };
    std::thread m_feeder;
    std::thread m_renderer;
};

}
