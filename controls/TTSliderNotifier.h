// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Receives the deviation slider's value, -0.2 ... +0.2 (the deck screen).
class TTSliderNotifier {
public:
    virtual ~TTSliderNotifier() = default;
    virtual void setSliderValue(float value) = 0;
};
