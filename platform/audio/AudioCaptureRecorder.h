// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Mutex.h"
#include "platform/audio/AudioCapture.h"
#include "platform/audio/AudioClockSink.h"


namespace platform {

class AudioSource;

// The capture the seam hands to tests: records every frame its sinks take,
// across queues. With the manual clock it is also the device: pull() takes
// frames from the queue that plays into it, which renders on the way.
class AudioCaptureRecorder final : public AudioCapture, public AudioClockListener {
public:
    explicit AudioCaptureRecorder(AudioCaptureOptions options);

    const AudioCaptureOptions& options() const { return m_options; }
    // A queue starts or stops playing into the capture.
    void attach(AudioSource* source, double sampleRate);
    void detach(AudioSource* source);

    void took(const int16_t* samples, uint32_t frames) override;

    bool pull(uint32_t frames, std::vector<int16_t>& samples, std::chrono::milliseconds timeout) override;
    std::vector<int16_t> recorded() const override;
    uint64_t recordedFrames() const override;
    void clearRecorded() override;
    double sampleRate() const override;

private:
    // Takes what is ready, at most `frames`; answers how many it took.
    uint32_t takeReady(uint32_t frames, std::vector<int16_t>& samples);

    const AudioCaptureOptions m_options;
    mutable Mutex m_mutex;
    AudioSource* m_source SOLMIRA_GUARDED_BY(m_mutex) { nullptr };
    double m_sampleRate SOLMIRA_GUARDED_BY(m_mutex) { 0 };
    std::vector<int16_t> m_recorded SOLMIRA_GUARDED_BY(m_mutex);
};

}
