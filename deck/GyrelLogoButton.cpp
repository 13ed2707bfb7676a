// SPDX-License-Identifier: GPL-3.0-or-later
#include "deck/GyrelLogoButton.h"

#include "platform/screen/Color.h"

namespace {

constexpr platform::Color pressedLight = platform::Color::gray(1, 0.15f);

}

GyrelLogoButton::GyrelLogoButton(platform::Rect frame)
    : platform::View(frame)
{
}

void GyrelLogoButton::touchesBegan(const platform::TouchSet&)
{
    setBackgroundColor(pressedLight);
    // The action may take the deck away under the button: a copy runs.
    if (std::function<void()> action = m_action)
        action();
}

void GyrelLogoButton::touchesEnded(const platform::TouchSet&)
{
    setBackgroundColor(platform::Color::clear());
}

void GyrelLogoButton::touchesCancelled(const platform::TouchSet&)
{
    setBackgroundColor(platform::Color::clear());
}
