// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/audio/AudioQueue.h"

#include <array>
#include <atomic>
#include <cstddef>

namespace platform {

// The buffers an audio queue has been given to play, in order. Filled by
// priming before start and then by the render callback on the queue's own
// thread, which also takes them out: one writer and one reader at a time,
// with no lock, so enqueueing from the callback never waits.
class AudioBufferFifo {
public:
    static constexpr size_t kCapacity = 16;

    bool push(AudioQueueBuffer* buffer)
    {
        const size_t tail = m_tail.load(std::memory_order_relaxed);
        if (tail - m_head.load(std::memory_order_acquire) == kCapacity)
            return false;
        m_slots[tail % kCapacity] = buffer;
        m_tail.store(tail + 1, std::memory_order_release);
        return true;
    }

    // The oldest buffer, or nullptr when none is queued.
    AudioQueueBuffer* front() const
    {
        const size_t head = m_head.load(std::memory_order_relaxed);
        if (head == m_tail.load(std::memory_order_acquire))
            return nullptr;
        return m_slots[head % kCapacity];
    }

    void pop() { m_head.store(m_head.load(std::memory_order_relaxed) + 1, std::memory_order_release); }

    // Only while neither side runs.
    void clear() { m_head.store(m_tail.load(std::memory_order_relaxed), std::memory_order_release); }

private:
    std::array<AudioQueueBuffer*, kCapacity> m_slots {};
    std::atomic<size_t> m_head { 0 };
    std::atomic<size_t> m_tail { 0 };
};

}
