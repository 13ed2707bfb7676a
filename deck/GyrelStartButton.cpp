// SPDX-License-Identifier: GPL-3.0-or-later
#include "deck/GyrelStartButton.h"

#include "platform/screen/Image.h"
#include "platform/screen/ImageView.h"

// Loads both pictures up front and swaps them in one subview according to isStarted().
GyrelStartButton::GyrelStartButton(platform::Rect frame)
    : TTStartButton(frame)
    , m_offImage(platform::Image::named("start_button", "png"))
    , m_onImage(platform::Image::named("start_button_on", "png"))
    , m_pictureView(std::make_shared<platform::ImageView>(bounds()))
{
    addSubview(m_pictureView);
    // Sets the first picture, as the base constructor cannot reach this override.
    stateDidChange();
}

void GyrelStartButton::stateDidChange()
{
    m_pictureView->setImage(isStarted() ? m_onImage : m_offImage);
}
