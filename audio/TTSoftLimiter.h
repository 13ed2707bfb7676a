// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

// Keeps the filter's output inside full scale where resonance lifts a band
// above it, by turning the gain of both channels down together rather than
// cutting off the tops of the waves: a clipped peak is a burst of harmonics,
// a lowered gain is only quieter. The gain falls at once to what the loudest
// sample needs, holds while the music keeps reaching the limit, and comes
// back slowly once it no longer does, so a steady loud tone passes at a
// steady gain, its shape intact. Below full scale it changes nothing.
//
// A plain value: the render loop keeps it in registers for one output buffer
// and the engine carries `gain` and `holdLeft` over to the next.
struct TTSoftLimiter {
    // The largest output a 16-bit sample can carry, in full-scale units.
    static constexpr float kCeiling = 32767.0f / 32768.0f;
    // Long enough to span half a cycle of the lowest bass, so the gain does
    // not creep back between the peaks of a held note.
    static constexpr double kHoldSeconds = 0.02;
    // How slowly the gain comes back: slow enough not to pump with the beat.
    static constexpr double kReleaseSeconds = 0.1;
    // Peaks within this share of the limit count as reaching it: the peaks
    // of a sampled tone differ a little from cycle to cycle.
    static constexpr float kReachTolerance = 1.01f;
    static constexpr float kUnity = 0.999f;

    float gain { 1 };
    uint32_t holdLeft { 0 };
    uint32_t holdFrames { 0 };
    float releaseStep { 0 };

    static TTSoftLimiter forRate(double sampleRate, float gain, uint32_t holdLeft)
    {
        return { gain, holdLeft, uint32_t(kHoldSeconds * sampleRate),
            float(1 - std::exp(-1 / (kReleaseSeconds * sampleRate))) };
    }

    void limit(float& left, float& right)
    {
        const float peak = std::max(std::fabs(left), std::fabs(right));
        if (gain == 1 && peak <= kCeiling)
            return;
        const float limited = peak * gain;
        if (limited > kCeiling) {
            gain = kCeiling / peak;
            holdLeft = holdFrames;
        } else if (limited * kReachTolerance >= kCeiling) {
            holdLeft = holdFrames;
        } else if (holdLeft > 0) {
            --holdLeft;
        } else {
            gain += (1 - gain) * releaseStep;
            // The last thousandth is inaudible; without this the gain
            // would only creep towards 1 and never leave the limiter idle.
            if (gain > kUnity)
                gain = 1;
            if (peak * gain > kCeiling)
                gain = kCeiling / peak;
        }
        left *= gain;
        right *= gain;
    }
};
