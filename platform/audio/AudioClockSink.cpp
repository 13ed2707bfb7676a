// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/AudioClockSink.h"

#include "platform/audio/AudioRealTime.h"
#include "platform/audio/AudioRing.h"

#include <algorithm>
#include <chrono>
#include <system_error>

namespace platform {
namespace {

constexpr uint32_t kChannels = 2;
// A device's period and lead as the sound device's, so the clock paces the
// queue as a device would.
constexpr double kDevicePeriodSeconds = 0.003;
constexpr double kLeadSeconds = 0.006;
constexpr double kSilentPeriodSeconds = 0.05;
constexpr uint32_t kRingFrames = 16384;

// A listener is told what a device would play, so its clock takes device
// periods: the delay measured through it is the device's. The silent sink
// plays to no one and takes periods as long as a sound server's longest,
// to wake seldom.
uint32_t periodFrames(double sampleRate, const AudioClockListener* listener, uint32_t periodFrames)
{
    if (periodFrames > 0)
        return std::min(periodFrames, kRingFrames / 2);
    return std::max(1u, uint32_t(sampleRate * (listener ? kDevicePeriodSeconds : kSilentPeriodSeconds)));
}

}

AudioClockSink::AudioClockSink(double sampleRate, AudioClockListener* listener, uint32_t frames)
    : m_sampleRate(sampleRate)
    , m_listener(listener)
    , m_periodFrames(periodFrames(sampleRate, listener, frames))
    , m_period(size_t(m_periodFrames) * kChannels)
{
}

AudioClockSink::~AudioClockSink()
{
    stop();
}

uint32_t AudioClockSink::ringFrames() const
{
    return kRingFrames;
}

uint32_t AudioClockSink::leadFrames() const
{
    return std::max(2 * m_periodFrames, uint32_t(m_sampleRate * kLeadSeconds));
}

bool AudioClockSink::start(AudioRing& ring)
{
    assertNotOnAudioRealTimeThread("AudioClockSink::start");
    if (m_thread.joinable())
        return true;
    m_running.store(true);
    try {
        m_thread = std::thread([this, &ring] { run(ring); });
    } catch (const std::system_error&) {
        m_running.store(false);
        return false;
    }
    return true;
}

void AudioClockSink::stop()
{
    assertNotOnAudioRealTimeThread("AudioClockSink::stop");
    m_running.store(false);
    if (m_thread.joinable())
        m_thread.join();
}

void AudioClockSink::run(AudioRing& ring)
{
    // A device's thread runs at real-time priority, and so does the clock,
    // so that a busy machine delays it no more than it would a device. A
    // listener records what it is told (tests), so only the silent sink is
    // held to the real-time rules.
    requestRealTimeScheduling();
    if (!m_listener)
        markAudioRealTimeThread();
    const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(m_periodFrames / m_sampleRate));
    auto deadline = std::chrono::steady_clock::now();
    while (m_running.load()) {
        ring.play(m_period.data(), m_periodFrames);
        if (m_listener)
            m_listener->took(m_period.data(), m_periodFrames);
        // Woken late, the clock goes on from now, as a device whose period
        // came late plays it later: taking the missed periods back to back
        // would drain the ring faster than any device does.
        deadline = std::max(deadline + period, std::chrono::steady_clock::now());
        std::this_thread::sleep_until(deadline);
    }
}

}
