// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/TTEffectsButton.h"

#include "audio/TTEffectsDelegate.h"

TTEffectsButton::TTEffectsButton(platform::Rect frame)
    : PictureToggle(frame, "effects_off", "effects_on")
{
}

void TTEffectsButton::initImagesAndDelegate(std::weak_ptr<TTEffectsDelegate> delegate)
{
    loadPictures();
    m_delegate = std::move(delegate);
}

void TTEffectsButton::setEffects(bool effectsOn)
{
    // Unlike a touch, which reaches send() through toggled(), a state set from code is sent
    // explicitly here.
    show(effectsOn);
    send(effectsOn);
}

void TTEffectsButton::send(bool effectsOn) const
{
    // The locked pointer shares ownership until the call returns, so a player released meanwhile
    // is not destroyed halfway through it.
    if (std::shared_ptr<TTEffectsDelegate> delegate = m_delegate.lock())
        delegate->setEffects(effectsOn);
}
