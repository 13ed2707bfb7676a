// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/screen/Geometry.h"

#include <vector>

// The effects panel's trace of the filter: its gain over frequency for the
// knobs' settings, from the coefficients the filter runs with. Frequency runs
// left to right on a log scale from 20 Hz to 20 kHz (or half the sample
// rate, where the record's own frequencies end), gain from +18 dB at the top
// to -30 dB at the bottom, in an area of `size` points.
namespace filter_curve {

constexpr double lowestFrequency = 20;
constexpr double highestFrequency = 20000;
constexpr double topDecibels = 18;
constexpr double bottomDecibels = -30;

std::vector<platform::Point> points(float cutoffKnob, float resonanceKnob, double sampleRate, platform::Size size);

// Where `frequency` lies across the area, as a fraction of its width.
double positionOfFrequency(double frequency);

}
