// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the speed handler shows of its motion model, on the main thread: the
// platter's and the record's angles after each tick and the tone arm's play
// position while a player is attached. The deck shows them with its views;
// the motion model itself knows nothing of how.
class TTSpeedHandlerDisplay {
public:
    virtual ~TTSpeedHandlerDisplay() = default;

    // Degrees, in the handler's range (see motion/MotionRamps.h).
    virtual void showVinylAngle(float degrees) = 0;
    virtual void showTurntableAngle(float degrees) = 0;
    // 0 at the record's start, 1 at its end.
    virtual void showPickupPosition(float filePosition) = 0;
};
