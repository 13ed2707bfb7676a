// SPDX-License-Identifier: GPL-3.0-or-later
#include "motion/MotionTimer.h"

namespace motion {

// Offsets a cycle's overrun or shortfall: 50000 us gives 70000, 120000 or more gives 0.
std::int64_t nextSleepLength(std::int64_t cycleMicroseconds)
{
    std::int64_t length = nominalTickPeriodMicroseconds - (cycleMicroseconds - nominalTickPeriodMicroseconds);
    return length < 0 ? 0 : length;
}

}
