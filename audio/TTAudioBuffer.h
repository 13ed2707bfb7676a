// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

class TTDecodeAhead;

// Half a second of a record's samples and the fractional read position in
// them. After a full refill sample index i is record byte
// bytePosition - byteLength + 2 * i.
//
// With a margin, the storage also holds `marginSamples` samples either side
// of the window: the ones played just before it and just after it (in
// silence past the record's ends), so an interpolating read near the
// window's edges finds the frames on both sides.
//
// Threads: made on the player's loading thread; afterwards the audio queue's
// thread reads and refills it, from the record decoded ahead into memory.
// bytePosition and sampleIndex are also read by the motion thread (through
// positionInFile), so they are atomics, written whole with no ordering: a
// position one frame or one refill old is fine.
struct TTAudioBuffer {
    TTDecodeAhead* file { nullptr };            // what refills it, from memory; not owned
    std::atomic<int64_t> bytePosition { 0 };    // record byte just past the last refill
    uint32_t byteLength { 0 };                  // bytes of the buffer
    uint32_t sampleCount { 0 };                 // 16-bit samples: byteLength / channels
    std::atomic<float> sampleIndex { 0 };       // read position in 16-bit samples
    double preciseIndex { 0 };                  // the interpolating render's own, of which sampleIndex is the rounding
    int16_t* samples { nullptr };               // byteLength bytes of storage, the window
    uint32_t marginSamples { 0 };               // valid from samples - margin to samples + sampleCount + margin
    std::unique_ptr<int16_t[]> allocation;      // the storage block, released with the record
};
