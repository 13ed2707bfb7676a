// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/audio/AudioCaptureRecorder.h"
#include "platform/audio/AudioSink.h"

#include <memory>

namespace platform {

// The manual-clock sink: nothing plays until the test pulls, and each pull
// renders on the test's thread exactly as a device's callback would, so a
// speed set before pulling reaches every buffer rendered after the primed ones.
class AudioCaptureSink final : public AudioSink {
public:
    AudioCaptureSink(std::shared_ptr<AudioCaptureRecorder> recorder, double sampleRate);
    ~AudioCaptureSink() override;

    double sampleRate() const override { return m_sampleRate; }
    uint32_t periodFrames() const override { return 0; }
    bool start(AudioSource& source) override;
    void stop() override;

private:
    std::shared_ptr<AudioCaptureRecorder> m_recorder;
    double m_sampleRate;
    AudioSource* m_source { nullptr };
};

}
