// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "controls/PictureToggle.h"

class TTRepeatDelegate;

// The repeat toggle: "repeat_off" when made, "repeat_on" after a touch. A
// touch reports the new state to the delegate; setRepeats sets it from
// outside without telling anyone.
class TTRepeatButton : public PictureToggle {
public:
    explicit TTRepeatButton(platform::Rect frame = {});

    // Loads both pictures, shows the "off" one and turns touch handling on.
    // The state itself is left as it is. The delegate is not owned.
    void initImagesAndDelegate(TTRepeatDelegate* delegate);
    void setRepeats(bool repeats) { show(repeats); }
    bool repeats() const { return isOn(); }

private:
    void toggled(bool on) override;

    TTRepeatDelegate* m_delegate { nullptr };
};
