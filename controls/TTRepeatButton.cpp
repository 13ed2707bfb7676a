// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/TTRepeatButton.h"

#include "controls/TTRepeatDelegate.h"

TTRepeatButton::TTRepeatButton(platform::Rect frame)
    : PictureToggle(frame, "repeat_off", "repeat_on")
{
}

void TTRepeatButton::initImagesAndDelegate(TTRepeatDelegate* delegate)
{
    m_delegate = delegate;
    loadPictures();
}

void TTRepeatButton::toggled(bool on)
{
    // The pointer is not owned, so the delegate must outlive its use here; while it is null, a
    // touch is reported to nobody.
    if (m_delegate)
        m_delegate->setRepeats(on);
}
