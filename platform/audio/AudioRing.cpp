#include "platform/audio/AudioRing.h"

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

constexpr uint32_t kChannels = 2;

}

AudioRing::AudioRing(uint32_t capacityFrames)
    : m_capacity(capacityFrames)
    , m_samples(new int16_t[size_t(capacityFrames) * kChannels]())
{
}

uint32_t AudioRing::framesReadable() const
{
    return uint32_t(m_written.load(std::memory_order_acquire) - m_read.load(std::memory_order_acquire));
}

uint32_t AudioRing::framesWritable() const
{
    return m_capacity - framesReadable();
}

uint32_t AudioRing::write(const int16_t* samples, uint32_t frames)
{
    const uint64_t written = m_written.load(std::memory_order_relaxed);
    const uint64_t read = m_read.load(std::memory_order_acquire);
    const uint32_t count = std::min(frames, m_capacity - uint32_t(written - read));
    copyIn(written, samples, count);
    // Release: the reader sees the frames before it sees them counted.
    m_written.store(written + count, std::memory_order_release);
    return count;
}

uint32_t AudioRing::read(int16_t* samples, uint32_t frames)
{
    const uint64_t read = m_read.load(std::memory_order_relaxed);
    const uint64_t written = m_written.load(std::memory_order_acquire);
    const uint32_t count = std::min(frames, uint32_t(written - read));
    copyOut(read, samples, count);
    // Release: the writer reuses the space only after the copy is done.
    m_read.store(read + count, std::memory_order_release);
    if (count > 0)
        m_roomFreed.release();
    return count;
}

void AudioRing::clear()
{
    m_read.store(m_written.load(std::memory_order_relaxed), std::memory_order_release);
}

void AudioRing::waitForRoom(std::chrono::microseconds timeout)
{
    // Woken or timed out, the writer looks at the ring again either way.
    m_roomFreed.try_acquire_for(timeout);
}

void AudioRing::wakeWriter()
{
    m_roomFreed.release();
}

void AudioRing::copyIn(uint64_t position, const int16_t* samples, uint32_t frames)
{
    if (frames == 0)
        return;
    const uint32_t start = uint32_t(position % m_capacity);
    const uint32_t first = std::min(frames, m_capacity - start);
    std::memcpy(&m_samples[size_t(start) * kChannels], samples, size_t(first) * kChannels * sizeof(int16_t));
    std::memcpy(&m_samples[0], samples + size_t(first) * kChannels, size_t(frames - first) * kChannels * sizeof(int16_t));
}

void AudioRing::copyOut(uint64_t position, int16_t* samples, uint32_t frames) const
{
    if (frames == 0)
        return;
    const uint32_t start = uint32_t(position % m_capacity);
    const uint32_t first = std::min(frames, m_capacity - start);
    std::memcpy(samples, &m_samples[size_t(start) * kChannels], size_t(first) * kChannels * sizeof(int16_t));
    std::memcpy(samples + size_t(first) * kChannels, &m_samples[0], size_t(frames - first) * kChannels * sizeof(int16_t));
}

}
