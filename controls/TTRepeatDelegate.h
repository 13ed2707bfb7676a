// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Receives the repeat button's new state (the deck screen).
class TTRepeatDelegate {
public:
    virtual ~TTRepeatDelegate() = default;
    virtual void setRepeats(bool repeats) = 0;
};
