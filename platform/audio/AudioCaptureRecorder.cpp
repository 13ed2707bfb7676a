// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/AudioCaptureRecorder.h"

#include "platform/audio/AudioRealTime.h"
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <thread>

namespace platform {
namespace {

// Two routes feed one growing recording: took() appends frames a clock has already taken, while
// pull() loops over takeReady(), which takes them from the attached source itself. One mutex
// guards source, rate and recording, and is released between polls. Without an attached source
// pull() gets nothing, but keeps polling until one attaches or the deadline passes.
constexpr uint32_t kChannels = 2;
constexpr auto kPollInterval = std::chrono::microseconds(200);

}

AudioCaptureRecorder::AudioCaptureRecorder(AudioCaptureOptions options)
    : m_options(options)
{
}

void AudioCaptureRecorder::attach(AudioSource* source, double sampleRate)
{
    MutexLock lock(m_mutex);
    m_source = source;
    m_sampleRate = sampleRate;
}

void AudioCaptureRecorder::detach(AudioSource* source)
{
    MutexLock lock(m_mutex);
    // A late detach from an earlier queue must not cut off the one that attached after it.
    if (m_source == source)
        m_source = nullptr;
}

void AudioCaptureRecorder::took(const int16_t* samples, uint32_t frames)
{
    MutexLock lock(m_mutex);
    m_recorded.insert(m_recorded.end(), samples, samples + size_t(frames) * kChannels);
}

bool AudioCaptureRecorder::pull(uint32_t frames, std::vector<int16_t>& samples, std::chrono::milliseconds timeout)
{
    assertNotOnAudioRealTimeThread("AudioCapture::pull");
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    uint32_t missing = frames;
    while (missing > 0) {
        // Partial takes add up: with 600 of 1000 frames ready, 400 stay missing for later passes.
        missing -= takeReady(missing, samples);
        if (missing == 0)
            break;
        // Checked after a take, so even a zero timeout gets one attempt.
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(kPollInterval);
    }
    return true;
}

uint32_t AudioCaptureRecorder::takeReady(uint32_t frames, std::vector<int16_t>& samples)
{
    // Held while the queue renders, so that it cannot be stopped meanwhile.
    MutexLock lock(m_mutex);
    if (!m_source)
        return 0;
    const size_t start = samples.size();
    // Room for the whole request, trimmed below to what came: holding 10 values and getting 4 of 8
    // frames, the vector goes to 26, then 18.
    samples.resize(start + size_t(frames) * kChannels);
    uint32_t count = 0;
    {
        // The render callback runs here as in a device's callback, and is
        // held to the same rules.
        const AudioRealTimeSection realTime;
        count = m_source->take(samples.data() + start, frames);
    }
    samples.resize(start + size_t(count) * kChannels);
    m_recorded.insert(m_recorded.end(), samples.begin() + std::ptrdiff_t(start), samples.end());
    return count;
}

std::vector<int16_t> AudioCaptureRecorder::recorded() const
{
    MutexLock lock(m_mutex);
    return m_recorded;
}

uint64_t AudioCaptureRecorder::recordedFrames() const
{
    MutexLock lock(m_mutex);
    return m_recorded.size() / kChannels;
}

void AudioCaptureRecorder::clearRecorded()
{
    MutexLock lock(m_mutex);
    m_recorded.clear();
}

double AudioCaptureRecorder::sampleRate() const
{
    MutexLock lock(m_mutex);
    return m_sampleRate;
}

}
