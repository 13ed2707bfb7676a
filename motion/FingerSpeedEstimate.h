// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace motion {

// The record speed a finger's move asks for, in the deck's rev/s (a hand
// going round at 360 degrees a second asks for 0.5), smoothed with the
// speed asked for before it. The measure is the angle over the time it took
// and the smoothing keeps a quarter of the new measure per 1/60 s, however
// many moves that time is split into: a mouse reporting a thousand times a
// second and a touch screen reporting twenty give one hand the same speed.
// A move the other way than `previous` is smoothed from rest, so that the
// record turns back with the hand. A move that took no time measures
// nothing: `previous` is kept.
float smoothedFingerSpeed(float previous, float degrees, double seconds);

}
