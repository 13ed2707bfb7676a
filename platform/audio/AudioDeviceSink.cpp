// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/AudioDeviceSink.h"

#include "platform/audio/AudioDeviceOutput.h"
#include "platform/audio/AudioRealTime.h"

namespace platform {

// Ties an audio source to a device output that is borrowed, not owned, and so must outlive this
// sink: start attaches the source, stop or destruction detaches it.
AudioDeviceSink::AudioDeviceSink(AudioDeviceOutput& output)
    : m_output(output)
{
}

AudioDeviceSink::~AudioDeviceSink()
{
    stop();
}

double AudioDeviceSink::sampleRate() const
{
    return m_output.sampleRate();
}

uint32_t AudioDeviceSink::periodFrames() const
{
    return m_output.periodFrames();
}

bool AudioDeviceSink::start(AudioSource& source)
{
    m_source = &source;
    m_output.attach(source);
    return true;
}

void AudioDeviceSink::stop()
{
    assertNotOnAudioRealTimeThread("AudioDeviceSink::stop");
    // A null source means nothing is attached, so the destructor can follow an explicit stop.
    if (!m_source)
        return;
    m_output.detach(*m_source);
    m_source = nullptr;
}

}
