// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/TTSpeedButtons.h"

#include "motion/TTSpeedHandler.h"

// Turns touches into one of two platter speeds and follows the speed handler's choice. A touch
// runs through chooseSpeed and press to the handler, which leaves m_chosenSpeed alone; only
// showChosenSpeed writes it, on attaching a handler or on its report of a change.
TTSpeedButtons::TTSpeedButtons(platform::Rect frame)
    : View(frame)
{
}

void TTSpeedButtons::setControllerClass(TTSpeedHandler* speedHandler)
{
    m_controllerClass = speedHandler;
    if (!speedHandler)
        return;
    // Without a shared_ptr owner, as inside a constructor, the lock gives null: the speed is read
    // once below and no observer is added.
    if (std::shared_ptr<View> self = weak_from_this().lock())
        speedHandler->addTurntableObserver(std::static_pointer_cast<TTSpeedButtons>(self));
    showChosenSpeed(speedHandler->selectedTurntableSpeed());
}

void TTSpeedButtons::turntableDidChange(const TTSpeedHandler& speedHandler)
{
    if (&speedHandler == m_controllerClass)
        showChosenSpeed(speedHandler.selectedTurntableSpeed());
}

void TTSpeedButtons::showChosenSpeed(float speed)
{
    // Starts at speed45, so attaching a handler already at 0.75 does not call the hook.
    if (speed == m_chosenSpeed)
        return;
    m_chosenSpeed = speed;
    chosenSpeedDidChange();
}

void TTSpeedButtons::touchesBegan(const platform::TouchSet& touches)
{
    chooseSpeed(touches);
}

void TTSpeedButtons::touchesMoved(const platform::TouchSet& touches)
{
    chooseSpeed(touches);
}

void TTSpeedButtons::chooseSpeed(const platform::TouchSet& touches)
{
    platform::Touch* touch = touches.anyObject();
    if (!touch || !m_controllerClass)
        return;
    float y = touch->locationInView(this).y;
    press(y < boundary ? Button::rpm33 : Button::rpm45);
}

void TTSpeedButtons::press(Button button)
{
    if (m_controllerClass)
        m_controllerClass->setTurntableSpeed(button == Button::rpm33 ? speed33 : speed45);
}

platform::Point TTSpeedButtons::centerOf(Button button) const
{
    float height = bounds().height();
    // The middle of each part: at height 90, y is 22.5 for 33 and 67.5 for 45.
    float y = button == Button::rpm33 ? boundary / 2 : (boundary + height) / 2;
    return { bounds().width() / 2, y };
}
