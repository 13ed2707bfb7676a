// SPDX-License-Identifier: GPL-3.0-or-later
#include "motion/MotionRamps.h"

#include "motion/RoundedProduct.h"

namespace motion {
namespace {

// Moves the platter's and the record's speed one tick towards a target, clamping what would
// overshoot, then turns speeds into angle steps and wraps the angles. The functions keep no state,
// so the caller passes each result in again at the next tick. Multiplying cannot leave zero, hence
// the small seeds.
constexpr float platterSeed = 0.1f;
constexpr double platterSpinUpFactor = 2.1;
constexpr double platterSlowDownFactor = 0.3;
constexpr float platterStopThreshold = 0.01f;

constexpr float recordSeed = 0.1f;
constexpr double recordBrakeFactor = 0.6;
constexpr double recordReverseFactor = -2.0 / 3.0;
constexpr double recordBackwardSpeedUpFactor = 8.0 / 3.0;
constexpr double recordForwardSpeedUpFactor = 1.6;
constexpr double recordBackwardEaseFactor = -0.6;

}

float rampPlatterSpeed(float spinSpeed, float selectedSpeed, bool motorOn)
{
    if (motorOn && spinSpeed < selectedSpeed) {
        // From rest towards 0.75 the ticks give 0.21, 0.441 and then 0.75, since 0.926 would
        // overshoot.
        if (spinSpeed == 0)
            spinSpeed = platterSeed;
        spinSpeed = roundedProduct(spinSpeed, platterSpinUpFactor);
        return spinSpeed > selectedSpeed ? selectedSpeed : spinSpeed;
    }
    if (motorOn && selectedSpeed < spinSpeed) {
        spinSpeed = roundedProduct(spinSpeed, platterSlowDownFactor);
        return spinSpeed < selectedSpeed ? selectedSpeed : spinSpeed;
    }
    if (!motorOn && spinSpeed > 0) {
        spinSpeed = roundedProduct(spinSpeed, platterSlowDownFactor);
        // The threshold ends a decay that would otherwise linger near zero: 0.75 goes to 0.225,
        // 0.0675, 0.02025, then 0.
        return spinSpeed < platterStopThreshold ? 0 : spinSpeed;
    }
    return spinSpeed;
}

float rampRecordSpeed(float spinSpeed, float fingerSpeed)
{
    if (spinSpeed > fingerSpeed) {
        if (fingerSpeed > 0) {
            spinSpeed = roundedProduct(spinSpeed, recordBrakeFactor);
        } else {
            if (spinSpeed == 0)
                spinSpeed = -recordSeed;
            // From 0.75 towards -1 the speed crosses zero to -0.5, then -1.33 is clamped to -1;
            // towards 0 it lands at once.
            spinSpeed = roundedProduct(spinSpeed, spinSpeed > 0 ? recordReverseFactor : recordBackwardSpeedUpFactor);
        }
        return spinSpeed < fingerSpeed ? fingerSpeed : spinSpeed;
    }
    if (spinSpeed < fingerSpeed) {
        if (fingerSpeed > 0) {
            if (spinSpeed == 0)
                spinSpeed = recordSeed;
            spinSpeed = spinSpeed + roundedProduct(fingerSpeed, recordForwardSpeedUpFactor);
        } else {
            // The spin is negative here, so the product is positive and the clamp below lands on
            // the finger's speed within this tick.
            spinSpeed = roundedProduct(spinSpeed, recordBackwardEaseFactor);
        }
        return spinSpeed > fingerSpeed ? fingerSpeed : spinSpeed;
    }
    return spinSpeed;
}

float platterTurnSpeed(float spinSpeed, float deviation, float touchSpeed)
{
    float speed = spinSpeed + spinSpeed * deviation;
    if (touchSpeed != 0)
        speed = speed + (touchSpeed - spinSpeed);
    return speed;
}

float angleStep(float speed)
{
    return roundedProduct(speed, degreesPerTickAtOneRevolution);
}

float wrapAngleFromAbove(float angle)
{
    return angle >= 360 ? angle - 360 : angle;
}

float wrapAngleBothWays(float angle)
{
    angle = wrapAngleFromAbove(angle);
    return angle < 0 ? angle + 360 : angle;
}

}
