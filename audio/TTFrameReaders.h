// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "audio/TTAudioBuffer.h"
#include "audio/TTSincKernel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// The two ways the render reads the frame at its read position (an index in
// 16-bit samples of the sample buffer) and moves the position on. Both are
// real-time code: arithmetic only.

// Takes the frame at the read position, without interpolation.
struct NearestFrame {
    // A refill starts the window's read position afresh at its edge: the
    // frame taken is the next one either way.
    static constexpr bool keepsOvershoot = false;
    // The position is the buffer's own, in single precision.
    using Index = float;
    static float startIndex(const TTAudioBuffer& buffer) { return buffer.sampleIndex.load(std::memory_order_relaxed); }
    static void keepIndex(TTAudioBuffer&, float) { }

    static void frameAt(const int16_t* samples, float index, float, int16_t& left, int16_t& right)
    {
        const uint32_t j = uint32_t(index) & ~1u;
        left = samples[j];
        right = samples[j + 1];
    }

    static float advance(float index, float speed) { return index + 2 * speed; }
};

// Reads the record between its frames, band-limited (TTSincKernel); needs
// the buffer's margins.
struct InterpolatedFrame {
    // The position runs on across a refill by what it overshot the window's
    // edge: dropping a fraction of a frame there would put a step into the
    // sound at every refill.
    static constexpr bool keepsOvershoot = true;
    // How far a read position at normal speed is drawn onto the nearest
    // frame per output frame, in samples: a pitch change of a tenth of a
    // percent for at most 11 ms.
    static constexpr double kAlignment = 0.002;

    // In double precision: in single precision the step a speed makes is
    // rounded to the position's precision, which halves at each power of
    // two along the buffer, so a pitch would change by a few hundredths of
    // a percent there, twice a window. The buffer's sampleIndex is its
    // rounding, kept for the motion thread.
    using Index = double;
    static double startIndex(const TTAudioBuffer& buffer)
    {
        const float rounded = buffer.sampleIndex.load(std::memory_order_relaxed);
        // Unless a refill elsewhere (or a new buffer) moved it.
        return float(buffer.preciseIndex) == rounded ? buffer.preciseIndex : double(rounded);
    }
    static void keepIndex(TTAudioBuffer& buffer, double index) { buffer.preciseIndex = index; }

    static void frameAt(const int16_t* samples, double index, float speed, int16_t& left, int16_t& right)
    {
        TTSincKernel::frameAt(samples, index * 0.5, speed, left, right);
    }

    // At normal speed the position is drawn onto a frame, where the kernel
    // plays the record bit for bit; the ramp up to it leaves it anywhere
    // between two frames.
    static double advance(double index, float speed)
    {
        const double next = index + 2 * double(speed);
        if (std::fabs(speed) != 1)
            return next;
        // The nearest frame by a conversion: no library call per frame.
        const double half = next * 0.5;
        const double onFrame = 2 * double(int64_t(half + (half >= 0 ? 0.5 : -0.5)));
        return next + std::clamp(onFrame - next, -kAlignment, kAlignment);
    }
};
