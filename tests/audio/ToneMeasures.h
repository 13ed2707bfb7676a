// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Measures of how cleanly a sound path carries a tone, shared by the tests
// and the benchmarks so both read the same figures.
namespace tone_measures {

// One channel of interleaved 16-bit stereo samples, from frame `from` on,
// in full-scale units.
std::vector<double> channel(const std::vector<int16_t>& interleaved, int channel, size_t from = 0);

// A sine of `amplitude` (full-scale units) at `frequency`, `frames` long.
std::vector<int16_t> stereoSine(double frequency, double amplitude, int64_t frames, double rate);

// Total harmonic distortion plus noise in dB: what is left once the best
// fitting sine of `frequency` (and any offset) is taken away, against that
// sine.
double thdPlusNoiseDecibels(const std::vector<double>& signal, double frequency, double rate);

// The same from a windowed spectrum, where the tone is the band within
// `spread` (a share of the frequency, at least the window's own width)
// around its peak: for a tone whose pitch wanders a little, as a record's
// does when the read position's precision changes along the buffer.
double spectralThdPlusNoiseDecibels(const std::vector<double>& signal, double frequency, double rate, double spread = 0.003);

// The level of the strongest sine of about `frequency` (within `spread`),
// in full-scale units.
double toneAmplitude(const std::vector<double>& signal, double frequency, double rate, double spread = 0.003);

// The largest difference between neighbouring samples.
double largestStep(const std::vector<double>& signal);

// The largest second difference: how sharply the sound bends. A sine of
// amplitude a at w radians a sample bends 4 a sin^2(w / 2) at most; a frame
// out of place or a dropped fraction of one bends it more.
double largestBend(const std::vector<double>& signal);

// The energy above `frequency`, in dB against the whole signal's, from a
// windowed spectrum of the signal's first power-of-two length.
double energyAboveDecibels(const std::vector<double>& signal, double frequency, double rate);

}
