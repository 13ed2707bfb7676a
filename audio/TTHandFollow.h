// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstdint>

// A hand holding the record, as on vinyl: the play position follows the
// hand instead of a speed. The main thread says how far the hand has turned
// the record since it took it, in record frames, and how fast it turns; the
// render steers its speed so that the position it plays follows, at a
// bounded acceleration so that it never jumps.
//
// One for the process, like the engine state: only one player plays at a
// time. The main thread writes the hand's side (relaxed atomics, except the
// grip and move counts, which publish what was written before them); the
// fields below "render thread's" belong to the audio queue's thread.
class TTHandFollow {
public:
    // Main thread: a hand takes the record where it is now.
    void grip();
    // Main thread: the hand has turned the record `frames` (negative
    // backwards) since it took it, at `speed` (player speed: 1 as recorded),
    // which carries the position on for at most `carryFrames` until the next
    // move.
    void turn(double frames, float speed, uint32_t carryFrames);
    // Main thread: the hand lets go; the speed in use ramps to the target
    // speed as ever.
    void release();

    // Render thread: whether the hand holds the record.
    bool isHeld() const { return m_held.load(std::memory_order_relaxed); }
    // Render thread: the speed to play the next frame at, given the play
    // position `frame` in record frames and the speed of the frame before.
    float nextSpeed(double frame, float speed, double sampleRate);

private:
    std::atomic<bool> m_held { false };
    std::atomic<uint32_t> m_grips { 0 };
    std::atomic<uint32_t> m_moves { 0 };
    std::atomic<double> m_frames { 0 };
    std::atomic<float> m_speed { 0 };
    std::atomic<uint32_t> m_carryFrames { 0 };

    // Render thread's.
    uint32_t m_gripSeen { 0 };
    uint32_t m_moveSeen { 0 };
    double m_anchor { 0 };
    uint32_t m_carried { 0 };
};

TTHandFollow& handFollow();
