// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/AudioCaptureRecorder.h"

#include "platform/audio/AudioRealTime.h"
#include "platform/audio/AudioRing.h"

#include <algorithm>
#include <thread>

namespace platform {
namespace {

constexpr uint32_t kChannels = 2;
constexpr auto kPollInterval = std::chrono::microseconds(200);

}

AudioCaptureRecorder::AudioCaptureRecorder(AudioCaptureOptions options)
    : m_options(options)
{
}

void AudioCaptureRecorder::attach(AudioRing* ring, double sampleRate)
{
    std::lock_guard lock(m_mutex);
    m_ring = ring;
    m_sampleRate = sampleRate;
}

void AudioCaptureRecorder::detach(AudioRing* ring)
{
    std::lock_guard lock(m_mutex);
    if (m_ring == ring)
        m_ring = nullptr;
}

void AudioCaptureRecorder::took(const int16_t* samples, uint32_t frames)
{
    std::lock_guard lock(m_mutex);
    m_recorded.insert(m_recorded.end(), samples, samples + size_t(frames) * kChannels);
}

bool AudioCaptureRecorder::pull(uint32_t frames, std::vector<int16_t>& samples, std::chrono::milliseconds timeout)
{
    assertNotOnAudioRealTimeThread("AudioCapture::pull");
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    uint32_t missing = frames;
    while (missing > 0) {
        missing -= takeReady(missing, samples);
        if (missing == 0)
            break;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(kPollInterval);
    }
    // As a device's next period comes only after the queue has dealt with
    // the last one, the next pull comes only once the queue has handed back
    // and rendered again every buffer that this one finished.
    while (!settled()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(kPollInterval);
    }
    return true;
}

bool AudioCaptureRecorder::settled() const
{
    std::lock_guard lock(m_mutex);
    return !m_ring || m_ring->settledThrough() >= m_ring->framesRead();
}

uint32_t AudioCaptureRecorder::takeReady(uint32_t frames, std::vector<int16_t>& samples)
{
    std::lock_guard lock(m_mutex);
    if (!m_ring)
        return 0;
    const uint32_t count = std::min(frames, m_ring->framesReadable());
    const size_t start = samples.size();
    samples.resize(start + size_t(count) * kChannels);
    m_ring->read(samples.data() + start, count);
    m_recorded.insert(m_recorded.end(), samples.begin() + std::ptrdiff_t(start), samples.end());
    return count;
}

std::vector<int16_t> AudioCaptureRecorder::recorded() const
{
    std::lock_guard lock(m_mutex);
    return m_recorded;
}

uint64_t AudioCaptureRecorder::recordedFrames() const
{
    std::lock_guard lock(m_mutex);
    return m_recorded.size() / kChannels;
}

void AudioCaptureRecorder::clearRecorded()
{
    std::lock_guard lock(m_mutex);
    m_recorded.clear();
}

double AudioCaptureRecorder::sampleRate() const
{
    std::lock_guard lock(m_mutex);
    return m_sampleRate;
}

}
