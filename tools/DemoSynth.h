// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

namespace tools {

// The demo records' music: a small drum machine (kick, snare, clap, hats),
// a bass synthesiser with a resonant filter and a vowel-like chord stab,
// played from patterns of sixteen steps a bar. Everything is computed, with
// fixed seeds, so each build makes the same records.
class DemoSynth {
public:
    static constexpr int sampleRate { 44100 };
    static constexpr int channels { 2 };

    // Interleaved stereo frames, left then right, peaking below full scale.
    using Samples = std::vector<float>;

    // A funky break at 100 bpm with a round bass and vocal stabs, 15 s.
    static Samples breakbeat();
    // Four to the floor at 126 bpm with a squelching filtered bass line,
    // a riser and chord stabs, 16 s.
    static Samples acidLoop();
};

}
