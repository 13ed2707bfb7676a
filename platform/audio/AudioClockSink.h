// SPDX-License-Identifier: GPL-3.0-or-later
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
// from the queue every period of real time, as a device's callback would
// (rendering as buffers play through), with silence where none are queued.
// Without a listener the frames are dropped: the silent sink that keeps the program running without a sound card.
class AudioClockSink final : public AudioSink {
public:
    // `periodFrames` 0: a device's usual period for a listener, a sound
    // server's common one (fewer wake-ups) for the silent sink.
    AudioClockSink(double sampleRate, AudioClockListener* listener, uint32_t periodFrames = 0);
    ~AudioClockSink() override;

    double sampleRate() const override { return m_sampleRate; }
    uint32_t periodFrames() const override { return m_periodFrames; }
    bool start(AudioSource& source) override;
    void stop() override;

private:
    void run(AudioSource& source);

    double m_sampleRate;
    AudioClockListener* m_listener;
    uint32_t m_periodFrames;
    std::vector<int16_t> m_period;
    std::atomic<bool> m_running { false };
    std::thread m_thread;
};

}
