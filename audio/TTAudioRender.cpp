// SPDX-License-Identifier: GPL-3.0-or-later
// The render callback and the refills of the sample buffer.
//
// Everything here runs on the audio queue's real-time thread, once per
// 0.12 s output buffer, while only two more buffers (0.24 s) are queued
// behind it. So it allocates nothing (the allocator may take a lock or page
// in memory), takes no lock (the main or motion thread could hold it across
// a whole motion tick) and prints nothing (console output blocks on the
// terminal). Values shared with other threads are relaxed atomics, read and
// written whole; the samples and the reader are touched by this thread only.

#include "audio/TTAudioRender.h"

#include "audio/TTAudioEngineState.h"
#include "audio/TTAudioFile.h"
#include "audio/TTAudioPlayer.h"
#include "audio/TTLowPassFilter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr auto relaxed = std::memory_order_relaxed;

constexpr uint32_t kBytesPerFrame = 4;
// Below this speed the sound is dulled and faded, as a slowly turning record.
// A double: the float nearest 0.58 lies just below it and is smoothed too.
constexpr double kSmoothingSpeed = 0.58;
constexpr double kSmoothingGain = 1.7241379310344829; // 1 / 0.58
// How far the speed in use moves toward its target per output frame.
constexpr double kSpeedStep = 0.0005;

// The speed and smoothing state of the engine, held in registers for the
// length of one output buffer and stored back as each frame is done.
struct RenderState {
    float currentSpeed;
    float index;
    int16_t lastLeft;
    int16_t lastRight;
};

// Averages with the previous output sample and scales by speed / 0.58.
inline int16_t smooth(int16_t sample, int16_t& last, float absoluteSpeed)
{
    const int mean = (sample + last) / 2;
    last = int16_t(double(absoluteSpeed) * mean * kSmoothingGain);
    return last;
}

inline float stepTowards(float speed, float target)
{
    if (speed < target) {
        const float stepped = float(speed + kSpeedStep);
        return stepped < target ? stepped : target;
    }
    if (speed > target) {
        const float stepped = float(speed - kSpeedStep);
        return stepped > target ? stepped : target;
    }
    return speed;
}

// Leaves the frames as they are: the filter is off.
struct Unfiltered {
    void filterFrame(int16_t&, int16_t&) { }
};

// Renders the frames and, with a filter pass, filters each one as soon as it
// is made: one loop lets the processor overlap the filter's arithmetic with
// the stepping, and what comes out is what filtering the rendered buffer
// afterwards would give.
template <typename FramePass>
FramePass renderFrames(TTAudioPlayer& player, int16_t* output, uint32_t frames, TTAudioEngineState& engine, FramePass pass)
{
    TTAudioBuffer* buffer = player.currentBuffer();
    RenderState state { engine.audioCurrentSpeed.load(relaxed), buffer->sampleIndex.load(relaxed),
        engine.lastSample[0].load(relaxed), engine.lastSample[1].load(relaxed) };
    const float sampleCount = float(buffer->sampleCount);
    for (uint32_t frame = 0; frame < frames; ++frame) {
        // The frame at the read position, without interpolation.
        const uint32_t j = uint32_t(state.index) & ~1u;
        int16_t left = buffer->samples[j];
        int16_t right = buffer->samples[j + 1];
        const float speed = state.currentSpeed;
        const float absoluteSpeed = std::fabs(speed);
        if (absoluteSpeed < kSmoothingSpeed) {
            left = smooth(left, state.lastLeft, absoluteSpeed);
            right = smooth(right, state.lastRight, absoluteSpeed);
        }
        pass.filterFrame(left, right);
        output[2 * frame] = left;
        output[2 * frame + 1] = right;

        state.currentSpeed = stepTowards(speed, engine.audioSpeed.load(relaxed));
        state.index = state.index + 2 * state.currentSpeed;
        if (state.index >= sampleCount) {
            buffer->sampleIndex.store(state.index, relaxed);
            TTAudioRefillForward(*buffer, engine.audioRepeats.load(relaxed));
            player.setCurrentBuffer(buffer);
            state.index = buffer->sampleIndex.load(relaxed);
        } else if (state.index < 0) {
            buffer->sampleIndex.store(state.index, relaxed);
            TTAudioRefillBackward(*buffer);
            player.setCurrentBuffer(buffer);
            state.index = buffer->sampleIndex.load(relaxed);
        }
        // The motion thread reads the position at any moment.
        buffer->sampleIndex.store(state.index, relaxed);
    }
    engine.audioCurrentSpeed.store(state.currentSpeed, relaxed);
    engine.lastSample[0].store(state.lastLeft, relaxed);
    engine.lastSample[1].store(state.lastRight, relaxed);
    return pass;
}

}

void TTAudioRender(void* userData, platform::AudioQueue* queue, platform::AudioQueueBuffer* buffer)
{
    auto& player = *static_cast<TTAudioPlayer*>(userData);
    TTAudioEngineState& engine = audioEngineState();
    const uint32_t capacity = buffer->mAudioDataBytesCapacity;
    auto* output = static_cast<int16_t*>(buffer->mAudioData);

    // Standing still: silence, and nothing else changes.
    if (engine.audioCurrentSpeed.load(relaxed) == 0 && engine.audioSpeed.load(relaxed) == 0) {
        std::memset(output, 0, capacity);
        buffer->mAudioDataByteSize = capacity;
        queue->enqueueBuffer(buffer);
        return;
    }
    const uint32_t frames = capacity / kBytesPerFrame;
    if (engine.filter.effectsOn.load(relaxed)) {
        const TTLowPassFilter::Pass filter = TTLowPassFilter::beginPass(engine.filter, player.queueFormat().mSampleRate);
        TTLowPassFilter::endPass(engine.filter, renderFrames(player, output, frames, engine, filter));
    } else {
        renderFrames(player, output, frames, engine, Unfiltered {});
    }
    buffer->mAudioDataByteSize = capacity;
    queue->enqueueBuffer(buffer);
}

void TTAudioRefillForward(TTAudioBuffer& buffer, bool repeats)
{
    buffer.sampleIndex.store(0, relaxed);
    auto* bytes = reinterpret_cast<char*>(buffer.samples);
    const int64_t position = buffer.bytePosition.load(relaxed);
    const uint32_t delivered = buffer.file->readBytes(buffer.byteLength, position, bytes);
    if (delivered == buffer.byteLength) {
        buffer.bytePosition.store(position + delivered, relaxed);
        return;
    }
    if (!repeats) {
        // At the record's end the rest stays silent, and so does every later
        // refill, which reads nothing. The window keeps standing for a whole
        // buffer's length of the record, the silence for what lies past its
        // end, and a silent window read past the end is the one right after
        // the end; so a backward refill from either finds the frames just
        // before it and going back from the end plays every frame.
        std::memset(bytes + delivered, 0, buffer.byteLength - delivered);
        const int64_t start = delivered > 0 ? position : std::min(position, int64_t(buffer.file->bytesInFile()));
        buffer.bytePosition.store(start + buffer.byteLength, relaxed);
        return;
    }
    // Repeating: the record's first bytes follow its last ones directly.
    const uint32_t fromStart = buffer.file->readBytes(buffer.byteLength - delivered, 0, bytes + delivered);
    // A record shorter than the buffer leaves the rest silent until the next refill.
    std::memset(bytes + delivered + fromStart, 0, buffer.byteLength - delivered - fromStart);
    buffer.bytePosition.store(fromStart, relaxed);
}

void TTAudioRefillBackward(TTAudioBuffer& buffer)
{
    buffer.sampleIndex.store(float(buffer.sampleCount - 2), relaxed);
    auto* bytes = reinterpret_cast<char*>(buffer.samples);
    // The window before the one just played.
    const int64_t position = buffer.bytePosition.load(relaxed) - 2 * int64_t(buffer.byteLength);
    if (position <= 0) {
        // The record's first half second is only heard going forwards.
        buffer.bytePosition.store(0, relaxed);
        std::memset(bytes, 0, buffer.byteLength);
        return;
    }
    const uint32_t delivered = buffer.file->readBytes(buffer.byteLength, position, bytes);
    // Only a failing reader delivers less here; the window is kept whole, in
    // silence where nothing was read, so the positions stay those of a full
    // window.
    std::memset(bytes + delivered, 0, buffer.byteLength - delivered);
    buffer.bytePosition.store(position + buffer.byteLength, relaxed);
}
