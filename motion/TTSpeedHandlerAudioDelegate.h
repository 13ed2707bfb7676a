// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the speed handler drives: the player of the record on the deck.
class TTSpeedHandlerAudioDelegate {
public:
    virtual ~TTSpeedHandlerAudioDelegate() = default;

    // A new player speed: 1 plays as recorded, 0 stands still, negative
    // values play backwards. Main thread.
    virtual void setSpeed(float speed) = 0;
    // Whether the speeds sent from now on are a hand's on the record: those
    // are followed within milliseconds, the motor's ramped as a platter
    // speeds up and slows down. Main thread.
    virtual void setFollowsHand(bool) { }
    // The play position, 0 at the record's first frame and 1 at its end.
    // Called on the motion thread at every tick.
    virtual float positionInFile() = 0;
};
