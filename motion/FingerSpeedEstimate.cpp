// SPDX-License-Identifier: GPL-3.0-or-later
#include "motion/FingerSpeedEstimate.h"

#include <cmath>

namespace motion {
namespace {

// One display frame's step of d degrees measures d x 5 / 60 rev/s.
constexpr double speedPerDegreePerSecond = 1.0 / 720;
// What the smoothing keeps of the speed before over one display frame.
constexpr double keptPerFrame = 0.75;
constexpr double framesPerSecond = 60;

}

float smoothedFingerSpeed(float previous, float degrees, double seconds)
{
    if (!(seconds > 0))
        return previous;
    const double measured = degrees / seconds * speedPerDegreePerSecond;
    // A hand that turns back starts the new way from rest: smoothed from the
    // speed it had the other way, the record would go on for some 40 ms
    // before it turned.
    const bool turnsBack = (measured < 0 && previous > 0) || (measured > 0 && previous < 0);
    const double from = turnsBack ? 0 : previous;
    const double kept = std::pow(keptPerFrame, seconds * framesPerSecond);
    return static_cast<float>(measured + (from - measured) * kept);
}

}
