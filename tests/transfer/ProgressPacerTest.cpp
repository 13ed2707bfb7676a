// SPDX-License-Identifier: GPL-3.0-or-later
#include "transfer/ProgressPacer.h"

#include <gtest/gtest.h>

namespace {

// Asks a ProgressPacer at chosen times, without sleeping, whether an update is due; a yes starts
// the next wait.
TEST(ProgressPacer, LetsThirtyUpdatesASecondThrough)
{
    using namespace std::chrono_literals;
    ProgressPacer pacer;
    const ProgressPacer::Clock::time_point start {};
    struct Case {
        int line;
        std::chrono::microseconds at;
        bool due;
    };
    // A thirtieth of a second is 33333.3 µs, so 33000 is too early and 33334 is due. At 40000 only
    // 6666 µs have passed since that update.
    const Case cases[] = {
        { __LINE__, 0us, true },
        { __LINE__, 100us, false },
        { __LINE__, 33000us, false },
        { __LINE__, 33334us, true },
        { __LINE__, 40000us, false },
        { __LINE__, 1000000us, true },
        { __LINE__, 1000001us, false },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.line);
        EXPECT_EQ(pacer.isDue(start + test.at), test.due);
    }
    int due = 0;
    for (std::chrono::microseconds at = 2s; at < 3s; at += 100us)
        due += pacer.isDue(start + at);
    EXPECT_EQ(due, 30) << "in one second of blocks every 0.1 ms";
}

}
