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
    // A jump of 1.3 rev/s is a glitch: rejected, but it drags the stored
    // speed a tenth of the way towards it: 0.5 + 1.3 x 0.1.
    { __LINE__, 0.5f, 1.8f, false, 0.629999995f },
    // A backward pull drags it back the same way: 0.5 - 1.5 x 0.1.
    { __LINE__, 0.5f, -1.0f, false, 0.349999994f },
    // A backward pull on a record running forwards turns it back, never
    // further forwards.
    { __LINE__, 0.75f, -0.3f, false, 0.644999981f },
    { __LINE__, -1.2f, 0.3f, false, -1.05000007f },
    { __LINE__, -1.95f, -1.9f, true, -1.9f },
    { __LINE__, -1.9f, -1.9f, true, -1.9f },
    // Beyond the range the pull goes towards its edge: -1.95 - 0.05 x 0.1.
    { __LINE__, -1.95f, -3.0f, false, -1.95500004f },
    { __LINE__, 0, 2.5f, false, 0.200000003f },
    { __LINE__, 0, -2.5f, false, -0.200000003f },
    // The pull is formed in double precision and rounded once.
    { __LINE__, 0.3f, -2.5f, false, 0.0700000152f },
    { __LINE__, 0.25f, -1.7f, false, 0.054999996f },
    { __LINE__, 1.0f, 2.0f, true, 2.0f },
    { __LINE__, -1.0f, -2.0f, true, -2.0f },
    // A jump of exactly one revolution per second is still followed.
    { __LINE__, 0, -1.0f, true, -1.0f },
    { __LINE__, 0, 1.0000001f, false, 0.100000009f },
    { __LINE__, 0, 0, true, 0 },
    { __LINE__, 1.5f, 0, false, 1.35000002f },
    { __LINE__, 0.9f, 0, true, 0 },
    { __LINE__, 0.5f, std::numeric_limits<float>::infinity(), false, 0.649999976f },
    { __LINE__, 0.5f, -std::numeric_limits<float>::infinity(), false, 0.25f },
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
