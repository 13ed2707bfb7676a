// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/TTFilterCurve.h"

#include "audio/TTLowPassFilter.h"

#include <algorithm>
#include <cmath>

namespace filter_curve {

namespace {

// Enough for a smooth line across the display at two pixels a point.
constexpr int steps = 180;

}

// Equal ratios take equal widths: 20 Hz gives 0, 200 Hz gives 1/3 and 20 kHz gives 1. The
// frequency must be above zero for the logarithm to be finite.
double positionOfFrequency(double frequency)
{
    return std::log(frequency / lowestFrequency) / std::log(highestFrequency / lowestFrequency);
}

std::vector<platform::Point> points(float cutoffKnob, float resonanceKnob, double sampleRate, platform::Size size)
{
    std::vector<platform::Point> made;
    if (sampleRate <= 0)
        return made;
    const TTLowPassFilter::Coefficients coefficients = TTLowPassFilter::coefficientsFor(
        TTLowPassFilter::cutoffForKnob(cutoffKnob, sampleRate), TTLowPassFilter::resonanceForKnob(resonanceKnob), sampleRate);
    // At a rate of 22050 the sweep stops at 11025 Hz, so the trace ends at about 0.91 of the width
    // instead of being stretched across it.
    const double highest = std::min(highestFrequency, sampleRate / 2);
    const double range = topDecibels - bottomDecibels;
    for (int i = 0; i <= steps; ++i) {
        const double frequency = lowestFrequency * std::pow(highest / lowestFrequency, double(i) / steps);
        // The gain may pass either edge by 6 dB: at a height of 98, y stays within -12.25 and
        // 110.25, and 0 dB lies at 36.75.
        const double gain = std::clamp(TTLowPassFilter::responseDecibels(coefficients, frequency, sampleRate), bottomDecibels - 6, topDecibels + 6);
        made.push_back({ float(positionOfFrequency(frequency) * size.width), float((topDecibels - gain) / range * size.height) });
    }
    return made;
}

}
