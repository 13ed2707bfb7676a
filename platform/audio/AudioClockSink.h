#pragma once

#include "platform/audio/AudioSink.h"

#include <atomic>
#include <thread>
#include <vector>

namespace platform {

// Told of every period of frames a clock sink took.
class AudioClockListener {
public:
    virtual ~AudioClockListener() = default;
    virtual void took(const int16_t* samples, uint32_t frames) = 0;
};

// A sink without a device: a thread of its own takes one period of frames
// from the ring every period of real time, as a device would, with silence
// where none were ready. Without a listener the frames are dropped (the
// silent sink that keeps the program running without a sound card), and a
// period is the whole ring.
class AudioClockSink final : public AudioSink {
public:
    AudioClockSink(double sampleRate, AudioClockListener* listener);
    ~AudioClockSink() override;

    double sampleRate() const override { return m_sampleRate; }
    uint32_t ringFrames() const override;
    bool start(AudioRing& ring) override;
    void stop() override;

private:
    void run(AudioRing& ring);

    double m_sampleRate;
    AudioClockListener* m_listener;
    uint32_t m_periodFrames;
    std::vector<int16_t> m_period;
    std::atomic<bool> m_running { false };
    std::thread m_thread;
};

}
