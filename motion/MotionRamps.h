// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The arithmetic of one motion tick: how the platter's and the record's
// current speeds close in on their targets, and how far the images turn.
// Speeds are in rev/s, angles in degrees. Products with the ramp factors are
// taken in double precision and rounded to float; sums and comparisons stay
// in single precision.

namespace motion {

// Degrees the images turn in one tick per rev/s of speed (1000/60): the
// scale the deck's pictures were drawn to move at.
inline constexpr double degreesPerTickAtOneRevolution = 16.666666666666668;

// The platter's speed after one tick. With the motor on it spins up quickly
// (x2.1 a tick from a small seed) or slows down (x0.3) towards the selected
// speed, never past it; with the motor off it runs down (x0.3 a tick) and
// stops below 0.01 rev/s.
float rampPlatterSpeed(float spinSpeed, float selectedSpeed, bool motorOn);

// The record's speed after one tick while a finger holds or drags it: it
// reverses or brakes quickly towards the finger's speed and lands on it
// without overshooting.
float rampRecordSpeed(float spinSpeed, float fingerSpeed);

// The speed at which the platter image turns in a tick: the current speed
// with the deviation, or, with a finger on the platter, the finger's speed
// plus the deviation part.
float platterTurnSpeed(float spinSpeed, float deviation, float touchSpeed);

// Degrees turned in one tick at `speed`.
float angleStep(float speed);

// Takes 360 off once when the angle reached 360: the platter and the record
// coupled to it are brought back only from above.
float wrapAngleFromAbove(float angle);
// Also adds 360 once below 0: the record driven by a finger in either
// direction.
float wrapAngleBothWays(float angle);

}
