#pragma once

#include "platform/audio/AudioSink.h"

#include <atomic>

namespace platform {

// The default output device through PortAudio, with a small device buffer.
// Its callback runs on PortAudio's real-time thread and only copies frames
// that are ready in the ring, playing silence for the rest.
class AudioDeviceSink final : public AudioSink {
public:
    // Opens the default output device at `streamRate` if it supports that
    // rate, else at the device's own rate. nullptr when no device opens.
    static std::unique_ptr<AudioDeviceSink> open(double streamRate);
    ~AudioDeviceSink() override;

    double sampleRate() const override { return m_sampleRate; }
    uint32_t ringFrames() const override;
    bool start(AudioRing& ring) override;
    // Also closes the device, so that the next record's queue can open it.
    void stop() override;

private:
    AudioDeviceSink(int device, double sampleRate);
    bool openStream();

    int m_device;
    double m_sampleRate;
    void* m_stream { nullptr };
    // What the device callback reads from; it gets this field, not the sink.
    std::atomic<AudioRing*> m_ring { nullptr };
};

}
