// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "audio/TTAudioEngineState.h"

#include <cstdint>

// The deck's effect: a resonant second-order low-pass over both channels of
// each output buffer, with a cutoff in Hz and a resonance in dB. Its settings
// and history live in the engine-wide TTFilterState; these operations work
// on a state passed in, so the engine and the tests share one code path.
class TTLowPassFilter {
public:
    // The state a newly loaded record starts with: cutoff at a quarter of the
    // sample rate, resonance 0, history cleared, effects off, coefficients
    // due at the first filtered buffer.
    static void reset(TTFilterState& state, double sampleRate);

    // The knobs (0 ... 1) and the settings they stand for.
    static float cutoffForKnob(float knobValue, double sampleRate);
    static float knobForCutoff(float cutoff, double sampleRate);
    static float resonanceForKnob(float knobValue);
    static float knobForResonance(float resonance);

    struct Coefficients {
        float a0, a1, a2, b1, b2;
    };
    // The coefficients the filter uses for settings already in range.
    static Coefficients coefficientsFor(float cutoff, float resonance, double sampleRate);
    // The filter's gain at `frequency` Hz, in dB, as it runs: its input
    // history holds 1.5 times each input, which the response includes.
    static double responseDecibels(const Coefficients& coefficients, double frequency, double sampleRate);

    // Recomputes the coefficients if cutoff or resonance changed since they
    // were last computed, clamping both into range first.
    static void updateCoefficients(TTFilterState& state, double sampleRate);

    // Filters `frames` interleaved stereo frames in place, carrying the
    // history in `state` over to the next buffer.
    static void process(TTFilterState& state, int16_t* samples, uint32_t frames, double sampleRate);

    // One output buffer's filtering, frame by frame as the frames are made.
    // A plain value, so that the loop that makes the frames can keep the
    // coefficients and the history in registers; begun with beginPass and
    // ended with endPass, which puts the history back into the state.
    struct Pass {
        struct Channel {
            float a0, a1, a2, b1, b2;
            float x1, x2, y1, y2;
        };
        Channel left;
        Channel right;

        void filterFrame(int16_t& leftSample, int16_t& rightSample)
        {
            leftSample = filterSample(left, leftSample);
            rightSample = filterSample(right, rightSample);
        }

        // Outputs at or beyond full scale are held at full scale. The filter
        // gains 11/8 at low frequencies, so loud music trips it on every
        // cycle: letting the unfiltered input through there put a raw sample
        // among filtered ones, a click each time. The history takes the
        // unrounded output either way, and holds 1.5 times each input.
        static int16_t filterSample(Channel& c, int16_t sample)
        {
            const float x = float(sample) * 0x1p-15f;
            const float y = c.a1 * c.x1 + c.a0 * x + c.a2 * c.x2 - c.b1 * c.y1 - c.b2 * c.y2;
            if (y >= 1.0f)
                sample = INT16_MAX;
            else if (y <= -1.0f)
                sample = INT16_MIN;
            else
                sample = int16_t(double(y) * 32768.0);
            c.x2 = c.x1;
            c.x1 = 1.5f * x;
            c.y2 = c.y1;
            c.y1 = y;
            return sample;
        }
    };

    // Brings the coefficients up to date and takes them and the history.
    // Neither allocates nor locks: the render callback uses them.
    static Pass beginPass(TTFilterState& state, double sampleRate);
    static void endPass(TTFilterState& state, const Pass& pass);
};
