// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/PictureToggle.h"

// Swaps between two pictures as an on/off state flips; loadPictures() has to run before show() or
// toggle(), since it alone fills the images they display.
PictureToggle::PictureToggle(platform::Rect frame, const char* offPicture, const char* onPicture)
    : ImageView(frame)
    , m_offPicture(offPicture)
    , m_onPicture(onPicture)
{
}

void PictureToggle::loadPictures()
{
    setUserInteractionEnabled(true);
    m_onImage = platform::Image::named(m_onPicture, "png");
    m_offImage = platform::Image::named(m_offPicture, "png");
    setImage(m_offImage);
}

void PictureToggle::show(bool on)
{
    m_on = on;
    setImage(m_on ? m_onImage : m_offImage);
}

void PictureToggle::toggle()
{
    // show() stores the new state first, so toggled() receives the flipped value.
    show(!m_on);
    toggled(m_on);
}

void PictureToggle::touchesBegan(const platform::TouchSet&)
{
    toggle();
}
