// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

class TTAudioFile;

// Half a second of a record's samples and the fractional read position in
// them. After a full refill sample index i is record byte
// bytePosition - byteLength + 2 * i.
//
// Threads: made on the player's loading thread; afterwards the audio queue's
// thread reads and refills it. bytePosition and sampleIndex are also read by
// the motion thread (through positionInFile), so they are atomics, written
// whole with no ordering: a position one frame or one refill old is fine.
struct TTAudioBuffer {
    TTAudioFile* file { nullptr };              // the reader that refills it; not owned
    std::atomic<int64_t> bytePosition { 0 };    // record byte just past the last refill
    uint32_t byteLength { 0 };                  // bytes of the buffer
    uint32_t sampleCount { 0 };                 // 16-bit samples: byteLength / channels
    std::atomic<float> sampleIndex { 0 };       // read position in 16-bit samples
    int16_t* samples { nullptr };               // byteLength bytes of storage
    std::unique_ptr<int16_t[]> allocation;      // the storage block, released with the record
};
