// SPDX-License-Identifier: GPL-3.0-or-later
#include "motion/FingerSpeedFilter.h"

#include <algorithm>
#include <cmath>

namespace motion {
namespace {

constexpr float fastestFingerSpeed = 2;
constexpr float largestJump = 1;
constexpr double rejectedPull = 0.1;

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
    if (std::isnan(offered))
        return { false, stored };

    // A tenth of the way towards the offered speed, whichever its sign: a
    // finger that keeps asking for it is followed after a few moves. Pulling
    // by (stored + offered) instead pushed a forward stored speed further
    // forwards under a backward pull, so the record never turned back.
    const float towards = std::clamp(offered, -fastestFingerSpeed, fastestFingerSpeed);
    stored = static_cast<float>(stored + static_cast<double>(towards - stored) * rejectedPull);
    return { false, stored };
}

}
