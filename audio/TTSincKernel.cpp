// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/TTSincKernel.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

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

// Rounded to the nearest sample (halves away from zero) by a conversion,
// not a library call: this runs for every frame.
int16_t toSample(float value)
{
    const float clamped = std::clamp(value, -32768.0f, 32767.0f);
    return int16_t(clamped + (clamped >= 0 ? 0.5f : -0.5f));
}

// The step of the widened kernel for a speed above 1: the widest one not
// wider than the speed, found by the speed's octave and the eighths of an
// octave within it. A speed at most an eighth of an octave above its step
// lifts what the step lets through by at most that much: whatever folds
// back from above the output's top lands above 20 kHz at 44.1 kHz.
int stretchStep(float stretch)
{
    static constexpr std::array<float, TTSincKernel::kStretchStepsPerOctave> eighths { 1.0f, 1.09050773f, 1.18920712f,
        1.29683955f, 1.41421356f, 1.54221083f, 1.68179283f, 1.83400809f };
    const int octave = std::ilogb(stretch);
    const float within = std::ldexp(stretch, -octave);
    int step = 0;
    while (step + 1 < TTSincKernel::kStretchStepsPerOctave && within >= eighths[size_t(step + 1)] * 0.9999f)
        ++step;
    return octave * TTSincKernel::kStretchStepsPerOctave + step;
}

constexpr int kOctaves = 3; // 1 ... kMaximumStretch
constexpr int kStretchSteps = kOctaves * TTSincKernel::kStretchStepsPerOctave + 1;
// Taps come in blocks of this many, so the loops over them vectorise.
constexpr int kTapBlock = 8;
// Widened kernels are smoother from phase to phase: fewer phases do.
constexpr int kWidenedPhases = TTSincKernel::kPhases / 2;

}

struct TTSincKernel::Tables {
    // The kernel widened `stretch` times: row p holds, for a position
    // p / phases past frame n, the weight of frame n - taps / 2 + 1 + k
    // twice, at 2k and 2k + 1, once for each channel, so that a row meets
    // the interleaved samples it weighs element for element; one row more
    // than phases, so the row after the last is there to interpolate
    // towards.
    struct Step {
        float stretch { 1 };
        int taps { 0 };
        int phases { 0 };
        std::vector<float> rows;
    };
    std::array<Step, kStretchSteps> steps;

    Tables()
    {
        for (int index = 0; index < kStretchSteps; ++index) {
            Step& step = steps[size_t(index)];
            step.stretch = float(std::exp2(double(index) / kStretchStepsPerOctave));
            const int reach = int(std::ceil(kHalfWidth * double(step.stretch)));
            step.taps = (2 * reach + kTapBlock - 1) / kTapBlock * kTapBlock;
            step.phases = index == 0 ? kPhases : kWidenedPhases;
            step.rows.assign(size_t((step.phases + 1) * 2 * step.taps), 0);
            for (int phase = 0; phase <= step.phases; ++phase)
                fillRow(step, phase);
        }
    }

    // Each row sums to 1, so a steady level passes unchanged at every phase;
    // on a frame (the first and the last row of the narrowest kernel) the
    // row is 1 there and 0 at every other frame, so a record played at
    // normal speed comes out bit for bit.
    static void fillRow(Step& step, int phase)
    {
        float* row = step.rows.data() + size_t(phase * 2 * step.taps);
        double sum = 0;
        for (int pass = 0; pass < 2; ++pass) {
            for (int tap = 0; tap < step.taps; ++tap) {
                const double offset = tap - step.taps / 2 + 1 - double(phase) / step.phases;
                const double weight = prototype(offset / double(step.stretch));
                if (pass == 0)
                    sum += weight;
                else
                    row[2 * tap] = row[2 * tap + 1] = float(weight / sum);
            }
        }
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
    return float(prototype(offset));
}

void TTSincKernel::frameAt(const int16_t* samples, double position, float speed, int16_t& left, int16_t& right)
{
    // The render reads only within its window and margins: the position is
    // never negative, and truncation is the floor.
    const auto n = int64_t(position);
    const double into = position - double(n);
    const float stretch = std::fabs(speed);
    if (into == 0 && stretch <= 1) {
        left = samples[2 * n];
        right = samples[2 * n + 1];
        return;
    }
    // The next wider step for a speed above 1.
    const int index = stretch > 1 ? std::min(kStretchSteps - 1, stretchStep(stretch)) : 0;
    const Tables::Step& step = tables().steps[size_t(index)];
    const double point = into * step.phases;
    const auto phase = int(point);
    const float share = float(point - phase);
    const int samplesWeighed = 2 * step.taps;
    const float* from = step.rows.data() + size_t(phase * samplesWeighed);
    const float* to = from + samplesWeighed;
    const int16_t* first = samples + 2 * (n - step.taps / 2 + 1);
    // One sum per lane of a block, left and right in turn, added up at the
    // end: summing in order would chain every tap's addition to the one
    // before.
    float lanes[2 * kTapBlock] = {};
    for (int block = 0; block < samplesWeighed; block += 2 * kTapBlock) {
        for (int k = 0; k < 2 * kTapBlock; ++k) {
            const float weight = from[block + k] + share * (to[block + k] - from[block + k]);
            lanes[k] += weight * float(first[block + k]);
        }
    }
    float leftSum = 0;
    float rightSum = 0;
    for (int k = 0; k < 2 * kTapBlock; k += 2) {
        leftSum += lanes[k];
        rightSum += lanes[k + 1];
    }
    left = toSample(leftSum);
    right = toSample(rightSum);
}
