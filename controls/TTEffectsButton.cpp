// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/TTEffectsButton.h"

#include "audio/TTEffectsDelegate.h"

TTEffectsButton::TTEffectsButton(platform::Rect frame)
    : ImageView(frame)
{
}

void TTEffectsButton::initImagesAndDelegate(std::weak_ptr<TTEffectsDelegate> delegate)
{
    setUserInteractionEnabled(true);
    m_onImage = platform::Image::named("effects_on", "png");
    m_offImage = platform::Image::named("effects_off", "png");
    setImage(m_offImage);
    m_delegate = std::move(delegate);
}

void TTEffectsButton::setEffects(bool effectsOn)
{
    m_effects = effectsOn;
    showAndSend();
}

void TTEffectsButton::touchesBegan(const platform::TouchSet&)
{
    m_effects = !m_effects;
    showAndSend();
}

void TTEffectsButton::showAndSend()
{
    setImage(m_effects ? m_onImage : m_offImage);
    if (std::shared_ptr<TTEffectsDelegate> delegate = m_delegate.lock())
        delegate->setEffects(m_effects);
}
