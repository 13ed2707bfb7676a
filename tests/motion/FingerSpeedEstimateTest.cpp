// SPDX-License-Identifier: GPL-3.0-or-later
#include "motion/FingerSpeedEstimate.h"

#include <gtest/gtest.h>

namespace {

constexpr double frame = 1.0 / 60;

struct StepCase {
    int line;
    float previous;
    float degrees;
    double seconds;
    float expected;
};

const StepCase stepCases[] = {
    // One display frame's step: a quarter of 10 x 5 / 60.
    { __LINE__, 0, 10, frame, 0.2083f },
    { __LINE__, 0, -10, frame, -0.2083f },
    { __LINE__, 0.2083f, 10, frame, 0.3646f },
    // Two frames' time for twice the angle: the same hand, and half of what
    // is kept of the speed before.
    { __LINE__, 0, 20, 2 * frame, 0.3646f },
    // A hand that turns back is measured from rest, either way; a move
    // that stands still keeps on smoothing.
    { __LINE__, 0.5f, -10, frame, -0.2083f },
    { __LINE__, -0.5f, 10, frame, 0.2083f },
    { __LINE__, 0.5f, 0, frame, 0.375f },
    // A slow hand after a pause is slow, not the fastest the rule allows.
    { __LINE__, 0, 10, 3, 10 / 3.0f / 720 },
    // No time, no measure.
    { __LINE__, 0.5f, 10, 0, 0.5f },
    { __LINE__, 0.5f, 10, -frame, 0.5f },
};

TEST(FingerSpeedEstimate, MeasuresTheAngleOverItsTime)
{
    for (const StepCase& c : stepCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line);
        EXPECT_NEAR(motion::smoothedFingerSpeed(c.previous, c.degrees, c.seconds), c.expected, 1e-4);
    }
}

// The same frame's move cut into n equal steps ends at the same speed: the
// estimate does not depend on how often the device reports.
TEST(FingerSpeedEstimate, OneMoveInManyStepsGivesTheSameSpeed)
{
    const float once = motion::smoothedFingerSpeed(0.3f, 12, frame);
    for (int steps : { 2, 3, 8, 17, 50 }) {
        float speed = 0.3f;
        for (int i = 0; i < steps; ++i)
            speed = motion::smoothedFingerSpeed(speed, 12.0f / steps, frame / steps);
        EXPECT_NEAR(speed, once, 1e-5) << steps << " steps";
    }
}

}
