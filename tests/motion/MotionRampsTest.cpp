// SPDX-License-Identifier: GPL-3.0-or-later
#include "motion/MotionRamps.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The expected figures are exact: products with the ramp and angle factors
// are formed in double precision and rounded to float once. Formed in single
// precision they miss by an ulp or two (0.20999999 for 0.21000001, 14.999999
// for 15), which a comparison with tolerance would let through.

struct PlatterCase {
    int line;
    float spinSpeed;
    float selectedSpeed;
    bool motorOn;
    std::vector<float> speedsAfterEachTick;
};

const PlatterCase platterCases[] = {
    { __LINE__, 0, 0.75f, true, { 0.210000008f, 0.441000015f, 0.75f, 0.75f } },
    { __LINE__, 0, 0.55f, true, { 0.210000008f, 0.441000015f, 0.55f, 0.55f } },
    // Run-down: 0.006075 is below the stop threshold.
    { __LINE__, 0.75f, 0.75f, false, { 0.224999994f, 0.0674999952f, 0.0202499982f, 0, 0 } },
    // Run-down from 33 rpm: 0.01485 is still above the stop threshold, so
    // the platter turns one tick more than a threshold of 0.02 would let it.
    { __LINE__, 0.55f, 0.55f, false, { 0.165000007f, 0.0495000035f, 0.0148500009f, 0, 0 } },
    // 45 to 33 rpm: 0.75 x 0.3 = 0.225 falls below 0.55, so it lands at once.
    { __LINE__, 0.75f, 0.55f, true, { 0.55f, 0.55f } },
    // 33 to 45 rpm: 0.55 x 2.1 = 1.155 is clamped.
    { __LINE__, 0.55f, 0.75f, true, { 0.75f } },
    { __LINE__, 1.0f, 0.75f, true, { 0.75f } },
    { __LINE__, 0.3f, 0.75f, true, { 0.629999995f, 0.75f } },
    { __LINE__, 0, 0.75f, false, { 0, 0 } },
};

TEST(MotionRampsPlatter, SpinsUpSlowsDownAndRunsDown)
{
    for (const PlatterCase& c : platterCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line);
        float speed = c.spinSpeed;
        for (float expected : c.speedsAfterEachTick) {
            speed = motion::rampPlatterSpeed(speed, c.selectedSpeed, c.motorOn);
            EXPECT_EQ(speed, expected);
        }
    }
}

struct RecordCase {
    int line;
    float spinSpeed;
    float fingerSpeed;
    std::vector<float> speedsAfterEachTick;
};

const RecordCase recordCases[] = {
    // A finger holding the record: reversing 0.75 would give -0.5, which
    // passes 0, so the record stands after one tick.
    { __LINE__, 0.75f, 0, { 0, 0 } },
    { __LINE__, 0.75f, -1.0f, { -0.5f, -1.0f, -1.0f } },
    { __LINE__, 1.0f, 0.2f, { 0.600000024f, 0.360000014f, 0.216000006f, 0.2f } },
    { __LINE__, -1.0f, 0.5f, { -0.199999988f, 0.5f } },
    { __LINE__, -1.5f, -0.5f, { -0.5f } },
    // From a standing record backwards: seeded at -0.1, then x 8/3.
    { __LINE__, 0, -1.0f, { -0.266666681f, -0.711111128f, -1.0f } },
    // From a standing record forwards: seeded at 0.1, then + 1.6 x finger.
    { __LINE__, 0, 0.5f, { 0.5f } },
    { __LINE__, 0, 0.05f, { 0.05f } },
    { __LINE__, 0.1f, 1.0f, { 1.0f } },
    { __LINE__, 0.4f, 0.4f, { 0.4f } },
};

TEST(MotionRampsRecord, FollowsTheFingerWithoutOvershooting)
{
    for (const RecordCase& c : recordCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line);
        float speed = c.spinSpeed;
        for (float expected : c.speedsAfterEachTick) {
            speed = motion::rampRecordSpeed(speed, c.fingerSpeed);
            EXPECT_EQ(speed, expected);
        }
    }
}

struct TurnCase {
    int line;
    float spinSpeed;
    float deviation;
    float touchSpeed;
    float degrees;
};

const TurnCase turnCases[] = {
    { __LINE__, 0.75f, 0, 0, 12.5f },
    { __LINE__, 0.55f, 0, 0, 9.16666698f },
    { __LINE__, 0.75f, 0.2f, 0, 15.0f },
    { __LINE__, 0.75f, -0.2f, 0, 10.0f },
    // A finger on the platter sets its speed; the deviation part stays.
    { __LINE__, 0.75f, 0, 0.3f, 5.0f },
    { __LINE__, 0.75f, 0.2f, 0.3f, 7.5f },
    { __LINE__, 0, 0, -0.6f, -10.0f },
    { __LINE__, 0, 0, 0, 0 },
};

TEST(MotionRampsTurn, TurnsByTheSpeedWithDeviationAndFinger)
{
    for (const TurnCase& c : turnCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line);
        EXPECT_EQ(motion::angleStep(motion::platterTurnSpeed(c.spinSpeed, c.deviation, c.touchSpeed)), c.degrees);
    }
}

struct WrapCase {
    int line;
    float angle;
    float fromAbove;
    float bothWays;
};

const WrapCase wrapCases[] = {
    { __LINE__, 359.5f, 359.5f, 359.5f },
    { __LINE__, 360.0f, 0, 0 },
    { __LINE__, 372.5f, 12.5f, 12.5f },
    // Brought back once only.
    { __LINE__, 725.0f, 365.0f, 365.0f },
    { __LINE__, 0, 0, 0 },
    { __LINE__, -3.0f, -3.0f, 357.0f },
    { __LINE__, -365.0f, -365.0f, -5.0f },
};

TEST(MotionRampsWrap, BringsAnglesBackOnce)
{
    for (const WrapCase& c : wrapCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line);
        EXPECT_EQ(motion::wrapAngleFromAbove(c.angle), c.fromAbove);
        EXPECT_EQ(motion::wrapAngleBothWays(c.angle), c.bothWays);
    }
}

}
