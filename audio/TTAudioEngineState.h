// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

// The audio engine's state for the whole process, shared by the main
// thread, the motion thread, the player's loading thread and the thread that
// renders (the sound device's callback, the silent clock's thread, or a
// test's pull). Every field is a relaxed atomic, read and written whole:
// thread safe and never blocking, with no order between fields.
//
// The rule that keeps it sound: stop the old player before making the new
// one. One player renders at a time, and a new one takes this set over:
// its constructor resets the speeds and the smoothing, and its loading
// thread resets the filter, before its output starts. Those are fields the
// render thread writes, so no render may run meanwhile; TTAudioPlayer::create
// checks that no other player is still playing (platform/ThreadRuleCheck.h).
// While a player plays, the writers are as each field says; a device lost
// mid-record changes nothing here, since the watch that takes its place
// renders on as the device did.

// The low-pass filter. The knobs (effectsOn, cutoff, resonance) are the
// main thread's, except that the render stores a cutoff or resonance back
// when it had to clamp it (only if no turn came in between: see
// TTLowPassFilter). The coefficients, the history and the limiter are the
// render's between output buffers; the loading thread resets the whole set
// when a record loads.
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
    std::atomic<float> audioSpeed { 0 };         // target speed, main thread -> render
    std::atomic<float> audioCurrentSpeed { 0 };  // speed in use, the render's
    std::atomic<bool> audioSpeedByHand { false }; // the target is a hand's, main thread -> render
    std::atomic<bool> audioRepeats { false };    // main -> render and loading thread
    std::atomic<uint64_t> filesize { 0 };        // the record's length in bytes, loading -> motion thread
    std::array<std::atomic<int16_t>, 2> lastSample {}; // slow-speed smoothing, left and right; the render's
    TTFilterState filter;
    std::atomic<TTResampler> resampler { TTResampler::nearest }; // main -> loading thread
};

// The one set for the process; never destroyed, since a player's threads
// may still be winding down while the process exits.
TTAudioEngineState& audioEngineState();
