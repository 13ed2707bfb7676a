#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <semaphore>

namespace platform {

// Rendered stereo frames (16-bit, interleaved) on their way from the audio
// queue's render thread to the sink. One thread writes and one reads, with no
// lock. The reader never waits, so the device callback can take what is
// ready and play silence for the rest; the writer may sleep until the reader
// has freed room.
class AudioRing {
public:
    explicit AudioRing(uint32_t capacityFrames);

    uint32_t capacityFrames() const { return m_capacity; }
    uint32_t framesReadable() const;
    uint32_t framesWritable() const;

    // Copies up to `frames` frames in; answers how many fitted. Writer only.
    uint32_t write(const int16_t* samples, uint32_t frames);
    // Copies up to `frames` frames out; answers how many were ready. Reader only.
    uint32_t read(int16_t* samples, uint32_t frames);
    // Empties the ring. Only while neither side runs.
    void clear();

    // Writer only: returns once the reader has taken frames since the last
    // return, wakeWriter() was called, or `timeout` has passed.
    void waitForRoom(std::chrono::microseconds timeout);
    // Ends the writer's present or next wait at once. Any thread.
    void wakeWriter();

private:
    void copyIn(uint64_t position, const int16_t* samples, uint32_t frames);
    void copyOut(uint64_t position, int16_t* samples, uint32_t frames) const;

    uint32_t m_capacity;
    std::unique_ptr<int16_t[]> m_samples;
    // Frames ever written and read; their difference is the fill level.
    std::atomic<uint64_t> m_written { 0 };
    std::atomic<uint64_t> m_read { 0 };
    // Released by every read that takes frames, so the writer wakes once
    // per period the sink takes, when there is room, instead of polling.
    // The reader may be the device's real-time callback, which must never
    // wait: releasing libstdc++'s semaphore is an atomic add and, when the
    // count was zero, one futex wake system call. It takes no mutex and
    // never blocks (unlike a condition variable's notify, which would need
    // the waiter's mutex to be race-free). A count left over from reads made
    // while the writer was busy only makes its next wait return at once.
    std::counting_semaphore<> m_roomFreed { 0 };
};

}
