// SPDX-License-Identifier: GPL-3.0-or-later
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
    // Release: the reader sees the frames (and a hold set before them)
    // before it sees them counted.
    m_written.store(written + count, std::memory_order_release);
    return count;
}

bool AudioRing::holdsSilenceBeforeFrames() const
{
    return m_silence.load(std::memory_order_acquire) < m_holdUntil.load(std::memory_order_relaxed)
        && m_holdAt.load(std::memory_order_relaxed) != m_written.load(std::memory_order_relaxed);
}

uint64_t AudioRing::holdSilence(uint32_t frames)
{
    const uint64_t written = m_written.load(std::memory_order_relaxed);
    const uint64_t silence = m_silence.load(std::memory_order_acquire);
    const uint64_t heldUntil = m_holdUntil.load(std::memory_order_relaxed);
    // A hold still ahead at this very position grows; otherwise the silence
    // starts once what is written has played, which is when the reader has
    // played as much silence as it has now (whatever it plays for want of
    // frames before then shortens the wait, as it should: time has passed).
    const bool growing = m_holdAt.load(std::memory_order_relaxed) == written && silence < heldUntil;
    const uint64_t until = (growing ? heldUntil : silence) + frames;
    // The position last: a reader that sees it sees the new end too. When
    // only the end grows no frames follow the hold yet, so a reader that
    // still sees the old end has nothing to play past it either way.
    m_holdUntil.store(until, std::memory_order_relaxed);
    m_holdAt.store(written, std::memory_order_release);
    return until;
}

void AudioRing::notePeriod(uint32_t frames)
{
    if (frames > m_largestPeriod.load(std::memory_order_relaxed))
        m_largestPeriod.store(frames, std::memory_order_relaxed);
}

uint32_t AudioRing::play(int16_t* samples, uint32_t frames)
{
    notePeriod(frames);
    uint64_t read = m_read.load(std::memory_order_relaxed);
    const uint64_t silenceBefore = m_silence.load(std::memory_order_relaxed);
    uint64_t silence = silenceBefore;
    uint32_t taken = 0;
    uint32_t done = 0;
    while (done < frames) {
        const uint64_t written = m_written.load(std::memory_order_acquire);
        const uint64_t holdAt = m_holdAt.load(std::memory_order_acquire);
        const uint64_t holdUntil = m_holdUntil.load(std::memory_order_relaxed);
        uint32_t count = 0;
        if (read == holdAt && silence < holdUntil) {
            count = uint32_t(std::min<uint64_t>(frames - done, holdUntil - silence));
        } else {
            const uint64_t end = read < holdAt && silence < holdUntil ? std::min(written, holdAt) : written;
            const uint32_t ready = uint32_t(std::min<uint64_t>(frames - done, end - read));
            if (ready > 0) {
                copyOut(read, samples + size_t(done) * kChannels, ready);
                read += ready;
                taken += ready;
                done += ready;
                continue;
            }
            // Nothing is ready: silence for the rest of the period.
            count = frames - done;
        }
        std::memset(samples + size_t(done) * kChannels, 0, size_t(count) * kChannels * sizeof(int16_t));
        silence += count;
        done += count;
    }
    // Release: the writer reuses the space only after the copy is done.
    m_read.store(read, std::memory_order_release);
    m_silence.store(silence, std::memory_order_release);
    if (taken > 0)
        m_roomFreed.release();
    else
        playedSilence(silenceBefore, silence);
    return taken;
}

void AudioRing::playedSilence(uint64_t before, uint64_t after)
{
    const uint64_t wakeAt = m_wakeAtSilence.load(std::memory_order_acquire);
    if (before < wakeAt && after >= wakeAt)
        m_roomFreed.release();
}

uint32_t AudioRing::read(int16_t* samples, uint32_t frames)
{
    const uint64_t read = m_read.load(std::memory_order_relaxed);
    const uint64_t written = m_written.load(std::memory_order_acquire);
    const uint32_t count = std::min(frames, uint32_t(written - read));
    copyOut(read, samples, count);
    m_read.store(read + count, std::memory_order_release);
    if (count > 0)
        m_roomFreed.release();
    return count;
}

void AudioRing::reportSettled(uint64_t read)
{
    uint64_t settled = m_settled.load(std::memory_order_relaxed);
    while (settled < read && !m_settled.compare_exchange_weak(settled, read, std::memory_order_release))
        ;
}

void AudioRing::clear()
{
    m_read.store(m_written.load(std::memory_order_relaxed), std::memory_order_release);
    m_settled.store(m_written.load(std::memory_order_relaxed), std::memory_order_release);
    m_holdUntil.store(m_silence.load(std::memory_order_relaxed), std::memory_order_relaxed);
    m_wakeAtSilence.store(UINT64_MAX, std::memory_order_relaxed);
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
