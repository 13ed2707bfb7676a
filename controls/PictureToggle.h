// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/screen/ImageView.h"

#include <memory>

// A picture that is a switch: one picture while off, another while on, and
// a touch flips it. What a flip means, and who hears of it, is the
// particular button's (repeat, effects).
class PictureToggle : public platform::ImageView {
public:
    bool isOn() const { return m_on; }
    // What a touch does, also from the keyboard: flips the state, shows it
    // and tells toggled().
    void toggle();

    void touchesBegan(const platform::TouchSet& touches) override;
    void touchesMoved(const platform::TouchSet&) override { }
    void touchesEnded(const platform::TouchSet&) override { }
    void touchesCancelled(const platform::TouchSet&) override { }

protected:
    // The pictures are named without their type ("repeat_off"); both are PNG.
    PictureToggle(platform::Rect frame, const char* offPicture, const char* onPicture);

    // Loads both pictures, shows the "off" one and turns touch handling on.
    // The state itself is left as it is.
    void loadPictures();
    // Sets the state and shows it, telling nobody.
    void show(bool on);
    // The state after a flip by touch or key.
    virtual void toggled(bool on) = 0;

private:
    const char* m_offPicture;
    const char* m_onPicture;
    std::shared_ptr<platform::Image> m_offImage;
    std::shared_ptr<platform::Image> m_onImage;
    bool m_on { false };
};
