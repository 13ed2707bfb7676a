// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "audio/TTAudioEngineState.h"
#include "audio/TTSoftLimiter.h"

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
    // The filter's gain at `frequency` Hz, in dB, for these coefficients.
    static double responseDecibels(const Coefficients& coefficients, double frequency, double sampleRate);

    // Recomputes the coefficients at once if cutoff or resonance changed
    // since they were last computed, clamping both into range first.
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
        TTSoftLimiter limiter;
        // While a knob turns, the settings the coefficients stand for glide
        // towards the knob's a little every kGlideFrames frames: coefficients
        // that jumped once a buffer put a step into the sound at each jump.
        float cutoff;
        float resonance;
        float targetCutoff;
        float targetResonance;
        float sampleRate;
        uint32_t framesToGlide;

        void filterFrame(int16_t& leftSample, int16_t& rightSample)
        {
            if (--framesToGlide == 0)
                glide();
            float l = filterSample(left, leftSample);
            float r = filterSample(right, rightSample);
            limiter.limit(l, r);
            leftSample = toSample(l);
            rightSample = toSample(r);
        }

        // The filtered value in full-scale units, before limiting; the
        // history takes it unlimited, so the limiter stays outside the
        // filter's feedback.
        static float filterSample(Channel& c, int16_t sample)
        {
            const float x = float(sample) * 0x1p-15f;
            const float y = c.a1 * c.x1 + c.a0 * x + c.a2 * c.x2 - c.b1 * c.y1 - c.b2 * c.y2;
            c.x2 = c.x1;
            c.x1 = x;
            c.y2 = c.y1;
            c.y1 = y;
            return y;
        }

        // The limiter keeps |y| within its ceiling, so this never overflows.
        static int16_t toSample(float y) { return int16_t(double(y) * 32768.0); }

        // Moves the settings one step towards the knobs' and takes the
        // coefficients for where they now stand. Out of line: it runs only
        // while a knob turns.
        void glide();
    };
    static constexpr uint32_t kGlideFrames = 32;

    // Takes the coefficients and the history for a buffer: at the first
    // buffer after a load the coefficients of the knobs' settings, later
    // where the last buffer's glide towards them ended. Neither allocates
    // nor locks: the render callback uses them.
    static Pass beginPass(TTFilterState& state, double sampleRate);
    static void endPass(TTFilterState& state, const Pass& pass);
};
