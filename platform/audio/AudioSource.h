// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace platform {

// What a sink plays from: an audio queue's buffers, taken on the sink's own
// thread (the sound device's callback, a clock's thread, a test's pull).
class AudioSource {
public:
    virtual ~AudioSource() = default;

    // Copies up to `frames` queued frames to `samples` (two per frame) and
    // answers how many it copied: fewer only when nothing more is queued.
    // Every buffer played through on the way goes back to the render
    // callback at once, on this thread, to be filled and queued again; so
    // the device's callback renders, and a period of any length is filled
    // however short the buffers. Allocates nothing, takes no lock, never waits.
    virtual uint32_t take(int16_t* samples, uint32_t frames) = 0;
};

}
