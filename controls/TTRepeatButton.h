// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/screen/ImageView.h"

#include <memory>

class TTRepeatDelegate;

// The repeat toggle: "repeat_off" when made, "repeat_on" after a touch. A
// touch reports the new state to the delegate; setRepeats sets it from
// outside without telling anyone.
class TTRepeatButton : public platform::ImageView {
public:
    explicit TTRepeatButton(platform::Rect frame = {});

    // Loads both pictures, shows the "off" one and turns touch handling on.
    // The state itself is left as it is. The delegate is not owned.
    void initImagesAndDelegate(TTRepeatDelegate* delegate);
    void setRepeats(bool repeats);
    // What a touch does, also from the keyboard: flips the state and tells
    // the delegate.
    void toggle();
    bool repeats() const { return m_repeats; }

    void touchesBegan(const platform::TouchSet& touches) override;
    void touchesMoved(const platform::TouchSet&) override { }
    void touchesEnded(const platform::TouchSet&) override { }
    void touchesCancelled(const platform::TouchSet&) override { }

private:
    void showState();

    TTRepeatDelegate* m_delegate { nullptr };
    std::shared_ptr<platform::Image> m_onImage;
    std::shared_ptr<platform::Image> m_offImage;
    bool m_repeats { false };
};
