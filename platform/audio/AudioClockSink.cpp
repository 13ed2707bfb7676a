// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/AudioClockSink.h"

#include "platform/audio/AudioRealTime.h"
#include "platform/audio/AudioSource.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <system_error>

namespace platform {
namespace {

constexpr uint32_t kChannels = 2;
// A device's usual period, so the clock paces the queue as a device would.
constexpr double kDevicePeriodSeconds = 0.003;
constexpr double kSilentPeriodSeconds = 0.05;
// A sound server's longest period, twice over.
constexpr uint32_t kLongestPeriodFrames = 8192;

// A listener is told what a device would play, so its clock takes device
// periods: the delay measured through it is the device's. The silent sink
// plays to no one and takes periods as long as a sound server's longest,
// to wake seldom.
uint32_t clockPeriodFrames(double sampleRate, const AudioClockListener* listener, uint32_t periodFrames)
{
    if (periodFrames > 0)
        return std::min(periodFrames, kLongestPeriodFrames);
    return std::max(1u, uint32_t(sampleRate * (listener ? kDevicePeriodSeconds : kSilentPeriodSeconds)));
}

}

AudioClockSink::AudioClockSink(double sampleRate, AudioClockListener* listener, uint32_t frames)
    : m_sampleRate(sampleRate)
    , m_listener(listener)
    , m_periodFrames(clockPeriodFrames(sampleRate, listener, frames))
    , m_period(size_t(m_periodFrames) * kChannels)
{
}

AudioClockSink::~AudioClockSink()
{
    stop();
}

bool AudioClockSink::start(AudioSource& source)
{
    assertNotOnAudioRealTimeThread("AudioClockSink::start");
    if (m_thread.joinable())
        return true;
    m_running.store(true);
    try {
        m_thread = std::thread([this, &source] { run(source); });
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

void AudioClockSink::run(AudioSource& source)
{
    // A device's thread runs at real-time priority, and so does the clock,
    // so that a busy machine delays it no more than it would a device. It
    // renders as a device's callback does, under the same rules; a listener
    // records what it is told (tests) outside them.
    pthread_setname_np(pthread_self(), "solmira-clock");
    requestRealTimeScheduling();
    flushSubnormalsToZero();
    const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(m_periodFrames / m_sampleRate));
    auto deadline = std::chrono::steady_clock::now();
    while (m_running.load()) {
        {
            const AudioRealTimeSection realTime;
            const uint32_t taken = source.take(m_period.data(), m_periodFrames);
            std::memset(m_period.data() + size_t(taken) * kChannels, 0,
                size_t(m_periodFrames - taken) * kChannels * sizeof(int16_t));
        }
        if (m_listener)
            m_listener->took(m_period.data(), m_periodFrames);
        // Woken late, the clock goes on from now, as a device whose period
        // came late plays it later: taking the missed periods back to back
        // would drain the queue faster than any device does.
        deadline = std::max(deadline + period, std::chrono::steady_clock::now());
        std::this_thread::sleep_until(deadline);
    }
}

}
