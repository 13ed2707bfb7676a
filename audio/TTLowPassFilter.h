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

    // Recomputes the coefficients if cutoff or resonance changed since they
    // were last computed, clamping both into range first.
    static void updateCoefficients(TTFilterState& state, double sampleRate);

    // Filters `frames` interleaved stereo frames in place, carrying the
    // history in `state` over to the next buffer. Allocates nothing, locks
    // nothing: it runs inside the render callback.
    static void process(TTFilterState& state, int16_t* samples, uint32_t frames, double sampleRate);
};
