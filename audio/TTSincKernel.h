// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>

// A band-limited reading of a record between its frames: the windowed-sinc
// interpolation that plays a record at any speed without the roughness of
// taking the nearest frame. At normal speed and below the kernel reaches
// kHalfWidth frames either side of the position; it is tabulated at kPhases
// positions per frame and read between them by linear interpolation. Above
// normal speed its cut-off falls with the speed (the kernel widens), so fast
// speeds do not fold the record's highs back down as noise: the kernel is
// tabulated widened in steps of an eighth of an octave, and a speed takes
// the step at or below it, which leaves anything folded back above 20 kHz;
// up to kMaximumStretch times, beyond which the widening stops to keep the
// cost bounded.
//
// On a frame exactly, and at speeds of at most 1, the kernel is 1 on that
// frame and 0 elsewhere: the record comes out bit for bit.
//
// Everything here is arithmetic on tables made once (prepare()); frameAt
// neither allocates nor locks and may run on the render thread.
class TTSincKernel {
public:
    static constexpr int kHalfWidth = 12;
    static constexpr int kTaps = 2 * kHalfWidth;
    static constexpr int kPhases = 256;
    static constexpr float kMaximumStretch = 8;
    static constexpr int kStretchStepsPerOctave = 8;
    // How many frames either side of a position frameAt may read.
    static constexpr int kReach = int(kHalfWidth * kMaximumStretch) + 8;

    // Makes the tables. Call once before the first frameAt, off the render
    // thread; later calls do nothing.
    static void prepare();

    // The stereo frame at `position` (in frames, fractional) of interleaved
    // 16-bit `samples`, played at `speed`; reads the frames within kReach of
    // the position, which must be valid.
    static void frameAt(const int16_t* samples, double position, float speed, int16_t& left, int16_t& right);

    // The kernel's weight at `offset` frames from the position, at normal
    // speed: for tests of its shape.
    static float weight(double offset);

private:
    struct Tables;
    static const Tables& tables();
};
