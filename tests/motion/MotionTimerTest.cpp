// SPDX-License-Identifier: GPL-3.0-or-later
#include "motion/MotionTimer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct SleepCase {
    int line;
    std::int64_t cycle;
    std::int64_t sleep;
};

const SleepCase sleepCases[] = {
    { __LINE__, 61000, 59000 },
    { __LINE__, 60000, 60000 },
    { __LINE__, 59000, 61000 },
    { __LINE__, 0, 120000 },
    { __LINE__, 119999, 1 },
    { __LINE__, 120000, 0 },
    // A cycle held up for long (a stalled machine) gives no negative sleep.
    { __LINE__, 130000, 0 },
    { __LINE__, 5000000, 0 },
};

TEST(MotionTimerSleep, MakesUpForTheLastCycle)
{
    for (const SleepCase& c : sleepCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line);
        EXPECT_EQ(motion::nextSleepLength(c.cycle), c.sleep);
    }
}

// The measured cycle includes the sleep itself, so with a tick of constant
// cost the sleeps alternate between two lengths.
TEST(MotionTimerSleep, AlternatesWithAConstantTickCost)
{
    struct AlternationCase {
        std::int64_t tickCost;
        std::vector<std::int64_t> sleeps;
    };
    const AlternationCase cases[] = {
        { 1000, { 59000, 60000, 59000, 60000 } },
        { 0, { 60000, 60000 } },
        { 70000, { 0, 50000, 0, 50000 } },
    };
    for (const AlternationCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "tick cost " << c.tickCost);
        std::int64_t sleep = motion::nominalTickPeriodMicroseconds;
        for (std::int64_t expected : c.sleeps) {
            sleep = motion::nextSleepLength(sleep + c.tickCost);
            EXPECT_EQ(sleep, expected);
        }
    }
}

}
