// SPDX-License-Identifier: GPL-3.0-or-later
#include "deck/GyrelSpeedButtons.h"

#include "platform/screen/Image.h"
#include "platform/screen/ImageView.h"

// Keeps both pictures loaded and shows the one that matches chosenSpeed() in a single subview.
GyrelSpeedButtons::GyrelSpeedButtons(platform::Rect frame)
    : TTSpeedButtons(frame)
    , m_image33(platform::Image::named("speed_buttons_33", "png"))
    , m_image45(platform::Image::named("speed_buttons_45", "png"))
    , m_pictureView(std::make_shared<platform::ImageView>(bounds()))
{
    addSubview(m_pictureView);
    // A virtual call from the base constructor cannot reach this override, so the first picture is
    // set here.
    chosenSpeedDidChange();
}

void GyrelSpeedButtons::chosenSpeedDidChange()
{
    m_pictureView->setImage(chosenSpeed() == speed33 ? m_image33 : m_image45);
}
