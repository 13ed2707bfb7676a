// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/audio/AudioCaptureRecorder.h"
#include "platform/audio/AudioSink.h"

#include <memory>

namespace platform {

// The manual-clock sink: nothing plays until the test pulls.
class AudioCaptureSink final : public AudioSink {
public:
    AudioCaptureSink(std::shared_ptr<AudioCaptureRecorder> recorder, double sampleRate);
    ~AudioCaptureSink() override;

    double sampleRate() const override { return m_sampleRate; }
    // Less than one output buffer, so the render thread can run ahead of
    // the test's pulls by less than a buffer: a speed set before pulling
    // reaches every buffer rendered after the primed ones.
    uint32_t ringFrames() const override { return 256; }
    uint32_t leadFrames() const override { return 256; }
    // Nothing plays between pulls: every frame, silent or not, is written.
    bool keepsTime() const override { return false; }
    bool start(AudioRing& ring) override;
    void stop() override;

private:
    std::shared_ptr<AudioCaptureRecorder> m_recorder;
    double m_sampleRate;
    AudioRing* m_ring { nullptr };
};

}
