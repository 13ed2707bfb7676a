// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/AudioCaptureSink.h"

namespace platform {

// Starting and stopping merely attach and detach the source at the shared recorder, whose pull()
// then does the taking.
AudioCaptureSink::AudioCaptureSink(std::shared_ptr<AudioCaptureRecorder> recorder, double sampleRate)
    : m_recorder(std::move(recorder))
    , m_sampleRate(sampleRate)
{
}

AudioCaptureSink::~AudioCaptureSink()
{
    stop();
}

bool AudioCaptureSink::start(AudioSource& source)
{
    m_source = &source;
    m_recorder->attach(&source, m_sampleRate);
    return true;
}

void AudioCaptureSink::stop()
{
    // Lets the destructor call stop() again after an explicit stop.
    if (!m_source)
        return;
    m_recorder->detach(m_source);
    m_source = nullptr;
}

}
