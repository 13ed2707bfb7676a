// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/AudioCaptureSink.h"

namespace platform {

AudioCaptureSink::AudioCaptureSink(std::shared_ptr<AudioCaptureRecorder> recorder, double sampleRate)
    : m_recorder(std::move(recorder))
    , m_sampleRate(sampleRate)
{
}

AudioCaptureSink::~AudioCaptureSink()
{
    stop();
}

bool AudioCaptureSink::start(AudioRing& ring)
{
    m_ring = &ring;
    m_recorder->attach(&ring, m_sampleRate);
    return true;
}

void AudioCaptureSink::stop()
{
    if (!m_ring)
        return;
    m_recorder->detach(m_ring);
    m_ring = nullptr;
}

}
