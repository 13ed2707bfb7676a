// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace motion {

// What the jump filter made of a finger speed offered against the stored one.
struct FingerSpeedVerdict {
    // Whether the offered speed is taken (and sent to the player).
    bool accepted { false };
    // The stored speed afterwards.
    float stored { 0 };
};

// Filters a finger speed in rev/s against the speed stored before. A speed
// outside -2...+2, or more than one revolution per second away from the
// stored one, is a glitch of the touch measurement and is rejected; a
// rejected speed still drags the stored value a tenth of the way towards it
// (towards -2 or 2 for one beyond them), so a finger that really turns the
// record that fast, either way, is followed after a few moves.
FingerSpeedVerdict filterFingerSpeed(float stored, float offered);

}
