// SPDX-License-Identifier: GPL-3.0-or-later
#include "motion/MotionDisplay.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks the transforms that turn the deck's images against tables of expected figures. A plain
// rotation must hold the cosine and sine of its angle and no shift, while the pickup's transform
// has the same rotation part, for an angle set by the play position, together with a shift. Every
// case is traced, so a failure names its input.
TEST(MotionDisplayRotation, TurnsByTheAngleInDegrees)
{
    struct RotationCase {
        float degrees;
        float cosine;
        float sine;
    };
    const RotationCase cases[] = {
        { 0, 1, 0 },
        { 90, 0, 1 },
        { 12.5f, 0.976296f, 0.216440f },
        { -8.3333333f, 0.989442f, -0.144932f },
        { 357, 0.998630f, -0.052336f },
    };
    for (const RotationCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.degrees << " degrees");
        platform::AffineTransform transform = motion::rotationForDegrees(c.degrees);
        EXPECT_NEAR(transform.a, c.cosine, 1e-6);
        EXPECT_NEAR(transform.b, c.sine, 1e-6);
        // The opposite signs of b and c fix the direction of the turn: at 90 degrees b is 1 and c
        // is -1.
        EXPECT_NEAR(transform.c, -c.sine, 1e-6);
        EXPECT_NEAR(transform.d, c.cosine, 1e-6);
        EXPECT_EQ(transform.tx, 0);
        EXPECT_EQ(transform.ty, 0);
    }
}

// The arm swings from 16 degrees at the record's start to 36 at its end,
// shifted so that it turns about its pivot.
TEST(MotionDisplayPickup, SwingsWithThePlayPosition)
{
    struct PickupCase {
        float filePosition;
        float degrees;
        float tx;
        float ty;
    };
    // The angle is 16 + 20 x position, so the middle of the record gives 26 degrees.
    const PickupCase cases[] = {
        { 0, 16, 2.9f, -20.7f },
        { 0.5f, 26, 7.6f, -30.0f },
        { 1, 36, 14.3f, -38.5f },
    };
    for (const PickupCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "position " << c.filePosition);
        platform::AffineTransform transform = motion::pickupTransform(c.filePosition);
        float radians = c.degrees * 3.14159265f / 180;
        EXPECT_NEAR(transform.a, std::cos(radians), 1e-6);
        EXPECT_NEAR(transform.b, std::sin(radians), 1e-6);
        EXPECT_NEAR(transform.c, -std::sin(radians), 1e-6);
        EXPECT_NEAR(transform.d, std::cos(radians), 1e-6);
        // The table gives the shifts to one decimal, which can be off by up to 0.05; the rotation
        // part is computed here and held much closer.
        EXPECT_NEAR(transform.tx, c.tx, 0.05);
        EXPECT_NEAR(transform.ty, c.ty, 0.05);
    }
}

}
