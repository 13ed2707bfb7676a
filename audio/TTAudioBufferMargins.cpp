// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/TTAudioBufferMargins.h"

#include "audio/TTDecodeAhead.h"

#include <algorithm>
#include <cstring>

namespace {

// Fills the strips of samples on both sides of the window. For each direction, the Keep call must
// run before the refill overwrites the window it copies from, and the Read call after it, since it
// works from the new bytePosition. Bytes the record does not deliver become zeros.
constexpr auto relaxed = std::memory_order_relaxed;

uint32_t marginBytes(const TTAudioBuffer& buffer)
{
    return buffer.marginSamples * uint32_t(sizeof(int16_t));
}

}

void TTAudioKeepMarginBefore(TTAudioBuffer& buffer)
{
    if (buffer.marginSamples == 0)
        return;
    // The margin must not exceed sampleCount, or source and destination would overlap, which
    // memcpy does not allow.
    std::memcpy(buffer.samples - buffer.marginSamples, buffer.samples + buffer.sampleCount - buffer.marginSamples,
        marginBytes(buffer));
}

void TTAudioReadMarginAfter(TTAudioBuffer& buffer, bool repeats)
{
    if (buffer.marginSamples == 0)
        return;
    auto* bytes = reinterpret_cast<char*>(buffer.samples + buffer.sampleCount);
    const uint32_t wanted = marginBytes(buffer);
    uint32_t delivered = buffer.file->readBytes(wanted, buffer.bytePosition.load(relaxed), bytes);
    // A record shorter than the gap is wrapped only once; zeros fill the rest.
    if (delivered < wanted && repeats)
        delivered += buffer.file->readBytes(wanted - delivered, 0, bytes + delivered);
    std::memset(bytes + delivered, 0, wanted - delivered);
}

void TTAudioKeepMarginAfter(TTAudioBuffer& buffer)
{
    if (buffer.marginSamples == 0)
        return;
    std::memcpy(buffer.samples + buffer.sampleCount, buffer.samples, marginBytes(buffer));
}

void TTAudioReadMarginBefore(TTAudioBuffer& buffer)
{
    if (buffer.marginSamples == 0)
        return;
    auto* bytes = reinterpret_cast<char*>(buffer.samples - buffer.marginSamples);
    const int64_t wanted = marginBytes(buffer);
    const int64_t windowStart = buffer.bytePosition.load(relaxed) - int64_t(buffer.byteLength);
    // Before the record's start, and before a window silent for standing
    // there, lies silence.
    const int64_t silent = windowStart <= 0 ? wanted : std::clamp(wanted - windowStart, int64_t(0), wanted);
    std::memset(bytes, 0, size_t(silent));
    if (silent == wanted)
        return;
    // With wanted 64 and windowStart 40, silent is 24, so record bytes 0 to 39 follow 24 zeros.
    const uint32_t delivered = buffer.file->readBytes(uint32_t(wanted - silent), windowStart - (wanted - silent), bytes + silent);
    std::memset(bytes + silent + delivered, 0, size_t(wanted - silent - delivered));
}
