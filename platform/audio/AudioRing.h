// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <semaphore>

namespace platform {

// Rendered stereo frames (16-bit, interleaved) on their way from the audio
// queue's feeding thread to the sink. One thread writes and one reads, with
// no lock. The reader never waits, so the device callback can take what is
// ready and play silence for the rest; the writer may sleep until the reader
// has freed room.
//
// Besides frames the writer can put a stretch of silence in the ring without
// writing it: the reader plays silence at that point until it has played so
// much silence in all, and only then goes on to the frames written after it.
// A queue that stands still thus costs no wake-ups per device period, and
// the sound after the silence still comes exactly when it is due.
class AudioRing {
public:
    explicit AudioRing(uint32_t capacityFrames);

    uint32_t capacityFrames() const { return m_capacity; }
    // Frames written and not yet read (those behind a held silence included).
    uint32_t framesReadable() const;
    uint32_t framesWritable() const;

    // Copies up to `frames` frames in; answers how many fitted. Writer only.
    uint32_t write(const int16_t* samples, uint32_t frames);
    // Writer only: the reader plays `frames` frames of silence once it has
    // played everything written so far (silence it played meanwhile for want
    // of frames counts towards them). Only while no earlier silence is held
    // in front of frames written after it (see holdsSilenceBeforeFrames).
    uint64_t holdSilence(uint32_t frames);
    bool holdsSilenceBeforeFrames() const;

    // The counts the feeding thread measures playing by: frames ever
    // written, ever read, and frames of silence the reader ever played.
    uint64_t framesWritten() const { return m_written.load(std::memory_order_acquire); }
    uint64_t framesRead() const { return m_read.load(std::memory_order_acquire); }
    uint64_t silencePlayed() const { return m_silence.load(std::memory_order_acquire); }

    // A device's side: fills all `frames` frames, with what is due and
    // silence for the rest. Answers how many frames came from the ring.
    uint32_t play(int16_t* samples, uint32_t frames);
    // A test's side: copies up to `frames` ready frames out; answers how
    // many. Only for rings in which no silence is held.
    uint32_t read(int16_t* samples, uint32_t frames);
    // The most frames the reader took in one play, or in one burst of plays
    // (see notePeriod): the device's period.
    uint32_t largestPeriod() const { return m_largestPeriod.load(std::memory_order_relaxed); }
    // Reader only: the device takes `frames` frames at once, in one play or
    // in several back to back.
    void notePeriod(uint32_t frames);
    // The queue's side: every buffer whose last frame lies before read
    // position `read` has been handed back and its render callback has
    // returned. A test's manual clock waits for it (settledThrough) before
    // it takes more, so what a test changes meets the buffers it means to.
    void reportSettled(uint64_t read);
    uint64_t settledThrough() const { return m_settled.load(std::memory_order_acquire); }
    // Empties the ring. Only while neither side runs.
    void clear();

    // Writer only: returns once the reader has taken frames or played past
    // `wakeAtSilence` (see setWakeAtSilence) since the last return,
    // wakeWriter() was called, or `timeout` has passed.
    void waitForRoom(std::chrono::microseconds timeout);
    // The writer also wants waking when the silence played reaches `count`.
    void setWakeAtSilence(uint64_t count) { m_wakeAtSilence.store(count, std::memory_order_release); }
    // Ends the writer's present or next wait at once. Any thread.
    void wakeWriter();

private:
    void copyIn(uint64_t position, const int16_t* samples, uint32_t frames);
    void copyOut(uint64_t position, int16_t* samples, uint32_t frames) const;
    void playedSilence(uint64_t before, uint64_t after);

    uint32_t m_capacity;
    std::unique_ptr<int16_t[]> m_samples;
    // Frames ever written and read; their difference is the fill level.
    std::atomic<uint64_t> m_written { 0 };
    std::atomic<uint64_t> m_read { 0 };
    // Silence the reader played, and the held silence: at read position
    // m_holdAt the reader plays silence until m_silence reaches m_holdUntil.
    std::atomic<uint64_t> m_silence { 0 };
    std::atomic<uint64_t> m_holdAt { 0 };
    std::atomic<uint64_t> m_holdUntil { 0 };
    std::atomic<uint64_t> m_wakeAtSilence { UINT64_MAX };
    std::atomic<uint32_t> m_largestPeriod { 0 };
    std::atomic<uint64_t> m_settled { 0 };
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
