// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/TTRepeatButton.h"

#include "controls/TTRepeatDelegate.h"

TTRepeatButton::TTRepeatButton(platform::Rect frame)
    : ImageView(frame)
{
}

void TTRepeatButton::initImagesAndDelegate(TTRepeatDelegate* delegate)
{
    m_delegate = delegate;
    setUserInteractionEnabled(true);
    m_onImage = platform::Image::named("repeat_on", "png");
    m_offImage = platform::Image::named("repeat_off", "png");
    setImage(m_offImage);
}

void TTRepeatButton::setRepeats(bool repeats)
{
    m_repeats = repeats;
    showState();
}

void TTRepeatButton::touchesBegan(const platform::TouchSet&)
{
    toggle();
}

void TTRepeatButton::toggle()
{
    m_repeats = !m_repeats;
    showState();
    if (m_delegate)
        m_delegate->setRepeats(m_repeats);
}

void TTRepeatButton::showState()
{
    setImage(m_repeats ? m_onImage : m_offImage);
}
