// SPDX-License-Identifier: GPL-3.0-or-later
#include "motion/MotionDisplay.h"

#include "motion/RoundedProduct.h"

#include <cmath>

namespace motion {
namespace {

constexpr double radiansPerDegree = 0.017453292519943295;

constexpr float pickupRestAngle = 16;
constexpr double pickupSwing = 20;
// The arm's pivot lies away from the image's centre; these offsets, in
// points, shift the rotated image so that it swings about the pivot.
constexpr float pickupPivotX = 75;
constexpr float pickupPivotY = 57;
constexpr float pickupLift = 5;

float radians(float degrees)
{
    return roundedProduct(degrees, radiansPerDegree);
}

}

platform::AffineTransform rotationForDegrees(float degrees)
{
    return platform::AffineTransform::rotation(radians(degrees));
}

platform::AffineTransform pickupTransform(float filePosition)
{
    float angle = radians(pickupRestAngle + roundedProduct(filePosition, pickupSwing));
    platform::AffineTransform transform = platform::AffineTransform::rotation(angle);
    transform.tx = pickupPivotX + std::cos(angle) * -pickupPivotX;
    transform.ty = -pickupPivotY * std::sin(angle) - pickupLift;
    return transform;
}

}
