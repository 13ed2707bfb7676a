// SPDX-License-Identifier: GPL-3.0-or-later
#include "motion/FingerSpeedFilter.h"

#include <cmath>

namespace motion {
namespace {

constexpr float fastestFingerSpeed = 2;
constexpr float largestJump = 1;
constexpr double rejectedBackwardPull = 0.1;

// Written as "inside the range" so that a speed that is no number at all
// (a touch measured over no time) is rejected too.
bool isWithinRange(float speed)
{
    return speed >= -fastestFingerSpeed && speed <= fastestFingerSpeed;
}

}

FingerSpeedVerdict filterFingerSpeed(float stored, float offered)
{
    if (isWithinRange(offered) && !(std::fabs(stored - offered) > largestJump))
        return { true, offered };

    if (offered < 0)
        stored = static_cast<float>(stored + static_cast<double>(stored + offered) * rejectedBackwardPull);
    if (stored < -fastestFingerSpeed)
        stored = -fastestFingerSpeed;
    return { false, stored };
}

}
