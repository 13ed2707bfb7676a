// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

// The audio engine's state for the whole process. Only one player plays at
// a time; each new player takes this set over and resets what it owns.
// Every field is written whole by one thread and read by another with no
// ordering (relaxed atomics: thread safe, never blocking).

// The low-pass filter: settings from the main thread, coefficients and
// history kept by the audio queue's thread between output buffers.
struct TTFilterState {
    std::atomic<bool> effectsOn { false };
    std::atomic<float> cutoff { 0 };     // Hz
    std::atomic<float> resonance { 0 };  // dB, -10 ... 10
    std::atomic<float> mA0l { 0 }, mA1l { 0 }, mA2l { 0 }, mB1l { 0 }, mB2l { 0 };
    // The last inputs and outputs of each channel.
    std::atomic<float> mX1l { 0 }, mX2l { 0 }, mY1l { 0 }, mY2l { 0 };
    std::atomic<float> mA0r { 0 }, mA1r { 0 }, mA2r { 0 }, mB1r { 0 }, mB2r { 0 };
    std::atomic<float> mX1r { 0 }, mX2r { 0 }, mY1r { 0 }, mY2r { 0 };
    // The settings the coefficients were computed from; -1 forces a computation.
    // While a knob turns they glide towards the knob's settings.
    std::atomic<float> mLastCutoff { -1 };
    std::atomic<float> mLastResonance { -1 };
    // The soft limiter after the filter (TTSoftLimiter).
    std::atomic<float> limiterGain { 1 };
    std::atomic<uint32_t> limiterHold { 0 };
};

// How the player reads the record between its frames: the nearest frame,
// or band-limited interpolation (TTSincKernel). Chosen for the process; a
// record loaded after a change plays with the new choice.
enum class TTResampler : uint8_t { nearest, sinc };

struct TTAudioEngineState {
    std::atomic<float> audioSpeed { 0 };         // target speed, main thread -> output
    std::atomic<float> audioCurrentSpeed { 0 };  // speed in use, output thread's
    std::atomic<bool> audioSpeedByHand { false }; // the target is a hand's, main -> output
    std::atomic<bool> audioRepeats { false };    // main -> output
    std::atomic<uint64_t> filesize { 0 };        // the record's length in bytes
    std::array<std::atomic<int16_t>, 2> lastSample {}; // slow-speed smoothing, left and right
    TTFilterState filter;
    std::atomic<TTResampler> resampler { TTResampler::nearest }; // main -> loading thread
};

// The one set for the process; never destroyed, since a player's threads
// may still be winding down while the process exits.
TTAudioEngineState& audioEngineState();
