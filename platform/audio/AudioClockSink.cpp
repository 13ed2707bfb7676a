#include "platform/audio/AudioClockSink.h"

#include "platform/audio/AudioRealTime.h"
#include "platform/audio/AudioRing.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <system_error>

namespace platform {
namespace {

constexpr uint32_t kChannels = 2;
// Periods and ring as the sound device's, so the clock paces the render
// thread as a device would.
constexpr double kDevicePeriodSeconds = 0.003;
constexpr double kRingSeconds = 0.006;
// Behind by more than this (a stalled machine), the clock starts afresh
// rather than racing to catch up.
constexpr auto kMaximumLag = std::chrono::milliseconds(100);

uint32_t devicePeriodFrames(double sampleRate)
{
    return std::max(1u, uint32_t(sampleRate * kDevicePeriodSeconds));
}

uint32_t ringFramesAt(double sampleRate)
{
    return std::max(2 * devicePeriodFrames(sampleRate), uint32_t(sampleRate * kRingSeconds));
}

// A listener is told what a device would play, so its clock takes device
// periods: the delay measured through it is the device's. The silent sink
// plays to no one and takes the whole ring at each tick instead, which
// halves its own wake-ups and the render thread's; the render thread still
// has one ring's length of time to fill the ring again.
uint32_t periodFrames(double sampleRate, const AudioClockListener* listener)
{
    return listener ? devicePeriodFrames(sampleRate) : ringFramesAt(sampleRate);
}

}

AudioClockSink::AudioClockSink(double sampleRate, AudioClockListener* listener)
    : m_sampleRate(sampleRate)
    , m_listener(listener)
    , m_periodFrames(periodFrames(sampleRate, listener))
    , m_period(size_t(m_periodFrames) * kChannels)
{
}

AudioClockSink::~AudioClockSink()
{
    stop();
}

uint32_t AudioClockSink::ringFrames() const
{
    return ringFramesAt(m_sampleRate);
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
    // A listener records what it is told (tests), so only the silent sink
    // is held to the real-time rules.
    if (!m_listener)
        markAudioRealTimeThread();
    const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(m_periodFrames / m_sampleRate));
    auto deadline = std::chrono::steady_clock::now();
    while (m_running.load()) {
        const uint32_t ready = ring.read(m_period.data(), m_periodFrames);
        std::memset(m_period.data() + size_t(ready) * kChannels, 0,
            size_t(m_periodFrames - ready) * kChannels * sizeof(int16_t));
        if (m_listener)
            m_listener->took(m_period.data(), m_periodFrames);
        deadline += period;
        const auto now = std::chrono::steady_clock::now();
        if (now - deadline > kMaximumLag)
            deadline = now;
        std::this_thread::sleep_until(deadline);
    }
}

}
