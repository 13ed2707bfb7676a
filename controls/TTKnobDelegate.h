// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class TTKnob;

// Receives a knob after each drag step (the effects panel), also when the
// value stood at a limit and did not change.
class TTKnobDelegate {
public:
    virtual ~TTKnobDelegate() = default;
    virtual void setKnobValue(TTKnob& knob) = 0;
};
