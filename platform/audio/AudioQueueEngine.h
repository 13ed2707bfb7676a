#pragma once

#include "platform/audio/AudioBufferFifo.h"
#include "platform/audio/AudioQueue.h"
#include "platform/audio/AudioRateConverter.h"
#include "platform/audio/AudioRing.h"
#include "platform/audio/AudioSink.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace platform {

// The working part of an AudioQueue. Its render thread plays the queued
// buffers in order into the ring in front of the sink (converting the rate
// and applying the volume on the way) and hands each buffer back to the
// render callback as soon as all of it is in the ring. That thread is marked
// real-time: it allocates nothing and takes no lock. When the ring is full it
// sleeps until the sink has taken frames, woken by the sink's side of the
// ring, so it runs once per period the sink takes rather than polling.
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

    void run();
    // Moves one buffer into the ring; false when the queue stopped meanwhile.
    bool play(const AudioQueueBuffer& buffer);
    bool pushToSink(const int16_t* samples, uint32_t frames);
    bool owns(const AudioQueueBuffer* buffer) const;

    AudioQueueOutputCallback m_callback;
    void* m_userData;
    AudioQueue* m_owner { nullptr };
    std::unique_ptr<AudioSink> m_sink;
    std::unique_ptr<AudioRateConverter> m_converter;
    AudioRing m_ring;
    AudioBufferFifo m_fifo;
    std::vector<std::unique_ptr<OwnedBuffer>> m_buffers;
    // Room to apply the volume to the largest buffer without touching it.
    std::vector<int16_t> m_scaled;
    std::atomic<float> m_volume { 1.0f };
    std::atomic<bool> m_running { false };
    std::thread m_thread;
};

}
