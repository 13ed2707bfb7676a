// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/audio/AudioBufferFifo.h"
#include "platform/audio/AudioQueue.h"
#include "platform/audio/AudioRateConverter.h"
#include "platform/audio/AudioSink.h"
#include "platform/audio/AudioSource.h"

#include <atomic>
#include <memory>
#include <vector>

namespace platform {

// The working part of an AudioQueue. It has no thread of its own: the sink
// takes the queued buffers in order on its thread (the sound device's
// callback), applying the volume and converting the rate on the way, and
// hands each buffer back to the render callback, on that same thread, the
// moment its last frame is taken. So the queued buffers are the whole
// margin in front of the device, no thread stands between the render and
// the device to be woken or to stall, and a device period of any length is
// filled from buffers of any length.
class AudioQueueEngine final : public AudioSource {
public:
    AudioQueueEngine(AudioQueueOutputCallback callback, void* userData, std::unique_ptr<AudioSink> sink,
        std::unique_ptr<AudioRateConverter> converter);
    ~AudioQueueEngine() override;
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

    uint32_t take(int16_t* samples, uint32_t frames) override;

private:
    struct OwnedBuffer {
        AudioQueueBuffer buffer;
        std::unique_ptr<int16_t[]> memory;
    };

    // The sink's side. Each answers the frames it wrote to `samples`.
    uint32_t copyPlaying(int16_t* samples, uint32_t frames);
    uint32_t convertPlaying(int16_t* samples, uint32_t frames, bool& consumed);
    bool beginNext();
    void handBackPlayed();
    void applyVolume(int16_t* samples, uint32_t frames) const;
    bool owns(const AudioQueueBuffer* buffer) const;

    AudioQueueOutputCallback m_callback;
    void* m_userData;
    AudioQueue* m_owner { nullptr };
    std::unique_ptr<AudioSink> m_sink;
    std::unique_ptr<AudioRateConverter> m_converter;
    // Queued by priming before start and by the callback on the sink's
    // thread, taken there too.
    AudioBufferFifo m_queued;
    // The sink's own: the buffer playing and how many of its frames have
    // been taken (or, converting, read by the converter).
    AudioQueueBuffer* m_playing { nullptr };
    uint32_t m_playedFrames { 0 };
    std::vector<std::unique_ptr<OwnedBuffer>> m_buffers;
    std::atomic<float> m_volume { 1.0f };
    // Playing: the sink may take frames and the callback may run.
    std::atomic<bool> m_running { false };
    bool m_sinkStarted { false };
};

}
