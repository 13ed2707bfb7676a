// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace motion {

// The motion thread aims at one tick every 60 ms.
inline constexpr std::int64_t nominalTickPeriodMicroseconds = 60000;

// The sleep before the next tick, given how long the last cycle (its sleep
// and its tick) took: a cycle that ran long by some amount is followed by a
// sleep that much shorter, and never by a negative one. Because the cycle
// includes its own sleep, the lengths alternate: with a 1000 us tick, 59000
// follows a 61000 us cycle and 60000 follows the next 60000 us one.
std::int64_t nextSleepLength(std::int64_t cycleMicroseconds);

}
