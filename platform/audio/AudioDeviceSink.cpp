// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/AudioDeviceSink.h"

#include "platform/audio/AudioDeviceOutput.h"
#include "platform/audio/AudioRealTime.h"

#include <algorithm>

namespace platform {
namespace {

// Twice the longest period a sound server is set to in practice (4096
// frames), and room to spare: the ring is filled only as far as needed.
constexpr uint32_t kRingFrames = 16384;
// Ready in front of the device at least: enough to ride out a late wake-up
// of the feeding thread, and no more, since every frame of it is latency.
constexpr double kLeadSeconds = 0.006;
constexpr uint32_t kSmallestLead = 256;

}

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

uint32_t AudioDeviceSink::ringFrames() const
{
    return kRingFrames;
}

uint32_t AudioDeviceSink::leadFrames() const
{
    return std::max(kSmallestLead, uint32_t(sampleRate() * kLeadSeconds));
}

bool AudioDeviceSink::start(AudioRing& ring)
{
    m_ring = &ring;
    m_output.attach(ring);
    return true;
}

void AudioDeviceSink::stop()
{
    assertNotOnAudioRealTimeThread("AudioDeviceSink::stop");
    if (!m_ring)
        return;
    m_output.detach(*m_ring);
    m_ring = nullptr;
}

}
