// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/TTSincKernel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The Kaiser window's shape: its side lobes end some 80 dB down, under what
// a 16-bit record holds above its own noise, while the kernel still passes
// the record flat to well past 15 kHz at 44.1 kHz.
constexpr double kWindowShape = 8.0;

// The windowed sinc at `t` frames from the position, 0 beyond the half width.
double prototype(double t)
{
    constexpr double halfWidth = TTSincKernel::kHalfWidth;
    if (std::fabs(t) >= halfWidth)
        return 0;
    // Exactly 0 on every other frame, where sin(pi t) in floating point is not.
    if (t != 0 && t == std::round(t))
        return 0;
    const double sinc = t == 0 ? 1 : std::sin(std::numbers::pi * t) / (std::numbers::pi * t);
    const double ratio = t / halfWidth;
    return sinc * std::cyl_bessel_i(0, kWindowShape * std::sqrt(1 - ratio * ratio)) / std::cyl_bessel_i(0, kWindowShape);
}

int16_t toSample(float value)
{
    return int16_t(std::clamp(std::nearbyint(value), -32768.0f, 32767.0f));
}

}

struct TTSincKernel::Tables {
    // Row p, tap k: the weight of frame n - kHalfWidth + 1 + k for a position
    // p / kPhases past frame n; one row more than phases, so the row after
    // the last is there to interpolate towards.
    std::array<std::array<float, kTaps>, kPhases + 1> rows {};
    // The prototype from -kHalfWidth to kHalfWidth at kPhases points a frame,
    // for the widened kernel of fast speeds.
    std::array<float, 2 * kHalfWidth * kPhases + 2> line {};

    Tables()
    {
        for (int phase = 0; phase <= kPhases; ++phase) {
            double sum = 0;
            for (int tap = 0; tap < kTaps; ++tap)
                sum += prototype(tap - kHalfWidth + 1 - double(phase) / kPhases);
            // Each row sums to 1, so a steady level passes unchanged at every
            // phase; on a frame (the first and the last row) the row is 1
            // there and 0 at every other frame, so a record played at normal
            // speed comes out bit for bit.
            for (int tap = 0; tap < kTaps; ++tap)
                rows[phase][tap] = float(prototype(tap - kHalfWidth + 1 - double(phase) / kPhases) / sum);
        }
        for (size_t point = 0; point < line.size(); ++point)
            line[point] = float(prototype(double(point) / kPhases - kHalfWidth));
    }
};

const TTSincKernel::Tables& TTSincKernel::tables()
{
    static const Tables made;
    return made;
}

void TTSincKernel::prepare()
{
    tables();
}

float TTSincKernel::weight(double offset)
{
    const double point = (offset + kHalfWidth) * kPhases;
    if (point < 0 || point >= 2 * kHalfWidth * kPhases)
        return 0;
    const auto below = size_t(point);
    const float share = float(point - double(below));
    const auto& line = tables().line;
    return line[below] + share * (line[below + 1] - line[below]);
}

void TTSincKernel::frameAt(const int16_t* samples, double position, float speed, int16_t& left, int16_t& right)
{
    const Tables& t = tables();
    const double frame = std::floor(position);
    const auto n = int64_t(frame);
    const float stretch = std::min(std::max(std::fabs(speed), 1.0f), kMaximumStretch);
    float leftSum = 0;
    float rightSum = 0;
    if (stretch == 1) {
        const double point = (position - frame) * kPhases;
        const auto phase = int(point);
        const float share = float(point - phase);
        const std::array<float, kTaps>& from = t.rows[size_t(phase)];
        const std::array<float, kTaps>& to = t.rows[size_t(phase) + 1];
        const int16_t* first = samples + 2 * (n - kHalfWidth + 1);
        for (int tap = 0; tap < kTaps; ++tap) {
            const float w = from[size_t(tap)] + share * (to[size_t(tap)] - from[size_t(tap)]);
            leftSum += w * float(first[2 * tap]);
            rightSum += w * float(first[2 * tap + 1]);
        }
    } else {
        // The kernel widened by the speed: its cut-off falls as far below the
        // record's top as the speed lifts the record's frequencies.
        const double reach = kHalfWidth * double(stretch);
        const auto firstFrame = int64_t(std::floor(position - reach)) + 1;
        const auto lastFrame = int64_t(std::floor(position + reach));
        const double perFrame = kPhases / double(stretch);
        float total = 0;
        for (int64_t j = firstFrame; j <= lastFrame; ++j) {
            const double point = (double(j) - position) * perFrame + kHalfWidth * kPhases;
            if (point < 0 || point >= 2 * kHalfWidth * kPhases)
                continue;
            const auto below = size_t(point);
            const float share = float(point - double(below));
            const float w = t.line[below] + share * (t.line[below + 1] - t.line[below]);
            total += w;
            leftSum += w * float(samples[2 * j]);
            rightSum += w * float(samples[2 * j + 1]);
        }
        leftSum /= total;
        rightSum /= total;
    }
    left = toSample(leftSum);
    right = toSample(rightSum);
}
