// SPDX-License-Identifier: GPL-3.0-or-later
// The render callback and the refills of the sample buffer.
//
// Everything here runs on the thread that renders the output, the sound
// device's real-time callback, once per output buffer (64 frames by default,
// 0.12 s with the standard queue), with only two more buffers queued behind
// it. So it allocates nothing (the allocator may take a lock or page
// in memory), takes no lock (the main or motion thread could hold it across
// a whole motion tick) and prints nothing (console output blocks on the
// terminal). Nor does it read a file: the refills copy from the record as
// the loading thread decoded it ahead into memory (TTDecodeAhead). Values
// shared with other threads are relaxed atomics, read and written whole; the
// samples are touched by this thread only.

#include "audio/TTAudioRender.h"

#include "audio/TTAudioBufferMargins.h"
#include "audio/TTAudioEngineState.h"
#include "audio/TTAudioPlayer.h"
#include "audio/TTDecodeAhead.h"
#include "audio/TTFrameReaders.h"
#include "audio/TTHandFollow.h"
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
// How far the speed in use moves toward its target per output frame: the
// motor's ramp, 45 ms from standing to full speed.
constexpr double kSpeedStep = 0.0005;
// A hand's speed is followed faster: each frame goes a share of the way
// left (most of it in kHandCatchUpSeconds), so that a pull back turns the
// record at once; but the speed changes by no more than kHandAcceleration a
// second, and below the smoothing speed, where the sound fades with the
// speed, by no more than takes kHandFadeSeconds from full sound to silence:
// a bend and a fade, never a click.
constexpr double kHandCatchUpSeconds = 0.0015;
constexpr double kHandAcceleration = 800;
constexpr double kHandFadeSeconds = 0.004;

// The hand's steps at the output's rate, worked out once per buffer.
struct HandRamp {
    double share;
    double step;
    double fadingStep;
};

HandRamp handRamp(double sampleRate)
{
    return { 1 / (kHandCatchUpSeconds * sampleRate), kHandAcceleration / sampleRate,
        kSmoothingSpeed / (kHandFadeSeconds * sampleRate) };
}

// The speed and smoothing state of the engine, held in registers for the
// length of one output buffer and stored back as each frame is done.
template <typename Index>
struct RenderState {
    float currentSpeed;
    Index index;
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

// Just above the smoothing speed the smoothed sound hands over to the plain
// one across this band of speeds (about 200 frames of a ramp): switched at
// once, the average's lag of half a frame stepped the sound.
constexpr double kHandOverSpeed = 0.68;

inline int16_t handOver(int16_t sample, int16_t& last, float absoluteSpeed)
{
    const int mean = (sample + last) / 2;
    const double share = (absoluteSpeed - kSmoothingSpeed) / (kHandOverSpeed - kSmoothingSpeed);
    last = int16_t(mean + share * (sample - mean));
    return last;
}

// The motor's step, or a hand's (`hand` non-null).
inline double speedStep(float speed, float target, const HandRamp* hand)
{
    if (!hand)
        return kSpeedStep;
    const double limit = std::fabs(speed) < kSmoothingSpeed ? hand->fadingStep : hand->step;
    return std::clamp(std::fabs(double(target) - speed) * hand->share, kSpeedStep, std::max(limit, kSpeedStep));
}

inline float stepTowards(float speed, float target, const HandRamp* hand)
{
    if (speed < target) {
        const float stepped = float(speed + speedStep(speed, target, hand));
        return stepped < target ? stepped : target;
    }
    if (speed > target) {
        const float stepped = float(speed - speedStep(speed, target, hand));
        return stepped > target ? stepped : target;
    }
    return speed;
}

// The refills of the window itself, between the keeping and reading of its margins.
void refillForwardWindow(TTAudioBuffer& buffer, bool repeats);
void refillBackwardWindow(TTAudioBuffer& buffer);

// The record frame at the read position, for a hand that holds the record.
inline double playFrame(const TTAudioBuffer& buffer, double index)
{
    return double(buffer.bytePosition.load(relaxed) - int64_t(buffer.byteLength)) / kBytesPerFrame + index / 2;
}

// Leaves the frames as they are: the filter is off.
struct Unfiltered {
    void filterFrame(int16_t&, int16_t&) { }
};

// Renders the frames and, with a filter pass, filters each one as soon as it
// is made: one loop lets the processor overlap the filter's arithmetic with
// the stepping, and what comes out is what filtering the rendered buffer
// afterwards would give.
template <typename FrameReader, typename FramePass>
FramePass renderFrames(TTAudioPlayer& player, int16_t* output, uint32_t frames, TTAudioEngineState& engine, FramePass pass)
{
    TTAudioBuffer* buffer = player.currentBuffer();
    using Index = typename FrameReader::Index;
    RenderState<Index> state { engine.audioCurrentSpeed.load(relaxed), FrameReader::startIndex(*buffer),
        engine.lastSample[0].load(relaxed), engine.lastSample[1].load(relaxed) };
    const Index sampleCount = Index(buffer->sampleCount);
    TTHandFollow& hand = handFollow();
    const double sampleRate = player.queueFormat().mSampleRate;
    const HandRamp ramp = handRamp(sampleRate);
    const HandRamp* byHand = engine.audioSpeedByHand.load(relaxed) ? &ramp : nullptr;
    for (uint32_t frame = 0; frame < frames; ++frame) {
        const float speed = state.currentSpeed;
        int16_t left;
        int16_t right;
        FrameReader::frameAt(buffer->samples, state.index, speed, left, right);
        const float absoluteSpeed = std::fabs(speed);
        if (absoluteSpeed < kSmoothingSpeed) {
            left = smooth(left, state.lastLeft, absoluteSpeed);
            right = smooth(right, state.lastRight, absoluteSpeed);
        } else if (absoluteSpeed < kHandOverSpeed) {
            left = handOver(left, state.lastLeft, absoluteSpeed);
            right = handOver(right, state.lastRight, absoluteSpeed);
        } else {
            // The smoothing averages with the sound just played: averaging
            // with one left from the last time the record was slow stepped
            // by up to full scale as it took over (a touch-down, a hold, the
            // end of a spin-down).
            state.lastLeft = left;
            state.lastRight = right;
        }
        pass.filterFrame(left, right);
        output[2 * frame] = left;
        output[2 * frame + 1] = right;

        // A hand on the record steers the speed to keep the position under it.
        state.currentSpeed = hand.isHeld() ? hand.nextSpeed(playFrame(*buffer, double(state.index)), speed, sampleRate)
                                           : stepTowards(speed, engine.audioSpeed.load(relaxed), byHand);
        state.index = FrameReader::advance(state.index, state.currentSpeed);
        if (state.index >= sampleCount) {
            const Index overshoot = state.index - sampleCount;
            buffer->sampleIndex.store(float(state.index), relaxed);
            TTAudioRefillForward(*buffer, engine.audioRepeats.load(relaxed));
            player.setCurrentBuffer(buffer);
            state.index = buffer->sampleIndex.load(relaxed);
            if constexpr (FrameReader::keepsOvershoot)
                state.index += std::min(overshoot, sampleCount - 2);
        } else if (state.index < 0) {
            const Index overshoot = state.index;
            buffer->sampleIndex.store(float(state.index), relaxed);
            TTAudioRefillBackward(*buffer);
            player.setCurrentBuffer(buffer);
            state.index = buffer->sampleIndex.load(relaxed);
            // The refill stands on the window's last frame, one frame short of its end.
            if constexpr (FrameReader::keepsOvershoot)
                state.index += std::max(2 + overshoot, 2 - sampleCount);
        }
        // The motion thread reads the position at any moment.
        buffer->sampleIndex.store(float(state.index), relaxed);
    }
    FrameReader::keepIndex(*buffer, state.index);
    engine.audioCurrentSpeed.store(state.currentSpeed, relaxed);
    engine.lastSample[0].store(state.lastLeft, relaxed);
    engine.lastSample[1].store(state.lastRight, relaxed);
    return pass;
}

template <typename FrameReader>
void renderBuffer(TTAudioPlayer& player, int16_t* output, uint32_t frames, TTAudioEngineState& engine)
{
    if (engine.filter.effectsOn.load(relaxed)) {
        const TTLowPassFilter::Pass filter = TTLowPassFilter::beginPass(engine.filter, player.queueFormat().mSampleRate);
        TTLowPassFilter::endPass(engine.filter, renderFrames<FrameReader>(player, output, frames, engine, filter));
    } else {
        renderFrames<FrameReader>(player, output, frames, engine, Unfiltered {});
    }
}

}

void TTAudioRender(void* userData, platform::AudioQueue* queue, platform::AudioQueueBuffer* buffer)
{
    auto& player = *static_cast<TTAudioPlayer*>(userData);
    TTAudioEngineState& engine = audioEngineState();
    const uint32_t capacity = buffer->mAudioDataBytesCapacity;
    auto* output = static_cast<int16_t*>(buffer->mAudioData);

    // Standing still: silence, and nothing else changes. A hand on the
    // record may move it at any moment.
    if (engine.audioCurrentSpeed.load(relaxed) == 0 && engine.audioSpeed.load(relaxed) == 0 && !handFollow().isHeld()) {
        std::memset(output, 0, capacity);
        buffer->mAudioDataByteSize = capacity;
        queue->enqueueBuffer(buffer);
        return;
    }
    const uint32_t frames = capacity / kBytesPerFrame;
    // A record reads as it was loaded: interpolating needs the frames either
    // side of the window, which only a buffer made for it holds.
    if (player.resampler() == TTResampler::sinc)
        renderBuffer<InterpolatedFrame>(player, output, frames, engine);
    else
        renderBuffer<NearestFrame>(player, output, frames, engine);
    buffer->mAudioDataByteSize = capacity;
    queue->enqueueBuffer(buffer);
}

void TTAudioRefillForward(TTAudioBuffer& buffer, bool repeats)
{
    TTAudioKeepMarginBefore(buffer);
    refillForwardWindow(buffer, repeats);
    TTAudioReadMarginAfter(buffer, repeats);
}

void TTAudioRefillBackward(TTAudioBuffer& buffer)
{
    TTAudioKeepMarginAfter(buffer);
    refillBackwardWindow(buffer);
    TTAudioReadMarginBefore(buffer);
}

namespace {

void refillForwardWindow(TTAudioBuffer& buffer, bool repeats)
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

void refillBackwardWindow(TTAudioBuffer& buffer)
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

}
