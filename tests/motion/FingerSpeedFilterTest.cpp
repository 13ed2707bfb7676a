// SPDX-License-Identifier: GPL-3.0-or-later
#include "motion/FingerSpeedFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct FilterCase {
    int line;
    float stored;
    float offered;
    bool accepted;
    float storedAfter;
};

const FilterCase filterCases[] = {
    { __LINE__, 0, 0.5f, true, 0.5f },
    // A jump of 1.3 rev/s is a glitch: rejected, and a forward one leaves the
    // stored speed alone.
    { __LINE__, 0.5f, 1.8f, false, 0.5f },
    // A rejected backward speed pulls the stored one: 0.5 + (0.5 - 1) x 0.1.
    { __LINE__, 0.5f, -1.0f, false, 0.45f },
    { __LINE__, -1.95f, -1.9f, true, -1.9f },
    { __LINE__, -1.9f, -1.9f, true, -1.9f },
    // -1.95 + (-4.95 x 0.1) = -2.445, held at -2.
    { __LINE__, -1.95f, -3.0f, false, -2.0f },
    { __LINE__, 0, 2.5f, false, 0 },
    { __LINE__, 0, -2.5f, false, -0.25f },
    // The pull is formed in double precision and rounded once: in single
    // precision these would come out at 0.079999998 and 0.10499999.
    { __LINE__, 0.3f, -2.5f, false, 0.0800000057f },
    { __LINE__, 0.25f, -1.7f, false, 0.104999997f },
    { __LINE__, 1.0f, 2.0f, true, 2.0f },
    { __LINE__, -1.0f, -2.0f, true, -2.0f },
    // A jump of exactly one revolution per second is still followed.
    { __LINE__, 0, -1.0f, true, -1.0f },
    { __LINE__, 0, 1.0000001f, false, 0 },
    { __LINE__, 0, 0, true, 0 },
    { __LINE__, 1.5f, 0, false, 1.5f },
    { __LINE__, 0.9f, 0, true, 0 },
    { __LINE__, 0.5f, std::numeric_limits<float>::infinity(), false, 0.5f },
    { __LINE__, 0.5f, -std::numeric_limits<float>::infinity(), false, -2.0f },
};

TEST(FingerSpeedFilter, FollowsTheFingerAndRejectsGlitches)
{
    for (const FilterCase& c : filterCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line);
        motion::FingerSpeedVerdict verdict = motion::filterFingerSpeed(c.stored, c.offered);
        EXPECT_EQ(verdict.accepted, c.accepted);
        EXPECT_EQ(verdict.stored, c.storedAfter);
    }
}

TEST(FingerSpeedFilter, RejectsASpeedThatIsNoNumber)
{
    motion::FingerSpeedVerdict verdict = motion::filterFingerSpeed(0.5f, std::nanf(""));
    EXPECT_FALSE(verdict.accepted);
    EXPECT_FLOAT_EQ(verdict.stored, 0.5f);
}

}
