// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class TTSpeedHandler;

// Told on the main thread whenever the motor is switched or another speed is
// chosen, whichever control did it, so that every control showing the motor
// shows its real state.
class TTTurntableObserver {
public:
    virtual ~TTTurntableObserver() = default;
    virtual void turntableDidChange(const TTSpeedHandler& speedHandler) = 0;
};
