// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/TTStartButton.h"

#include "motion/TTSpeedHandler.h"
#include "platform/screen/TabBar.h"

// Switches the motor on a touch and mirrors its state in m_isStarted and the tab item. Touches and
// the speed handler's reports both end in showMotorState, which keeps the two in step. Without a
// handler the button just flips its own state.
TTStartButton::TTStartButton(platform::Rect frame)
    : View(frame)
{
}

void TTStartButton::setControllerClass(TTSpeedHandler* speedHandler)
{
    m_controllerClass = speedHandler;
    if (!speedHandler)
        return;
    if (std::shared_ptr<View> self = weak_from_this().lock())
        speedHandler->addTurntableObserver(std::static_pointer_cast<TTStartButton>(self));
    showMotorState(speedHandler->isSpinning());
}

void TTStartButton::touchesBegan(const platform::TouchSet&)
{
    toggleMotor();
}

void TTStartButton::toggleMotor()
{
    // The motor's own state decides: another control may have switched it.
    bool start = m_controllerClass ? !m_controllerClass->isSpinning() : !m_isStarted;
    if (m_controllerClass)
        m_controllerClass->setTurntableSpins(start);
    showMotorState(start);
}

void TTStartButton::turntableDidChange(const TTSpeedHandler& speedHandler)
{
    if (&speedHandler == m_controllerClass)
        showMotorState(speedHandler.isSpinning());
}

// Does not compare with the old state, so stateDidChange may run with nothing changed.
void TTStartButton::showMotorState(bool started)
{
    if (m_filePickerButton)
        m_filePickerButton->setEnabled(!started);
    m_isStarted = started;
    stateDidChange();
}

void TTStartButton::setFilePickerButton(platform::TabBarItem* item)
{
    // The new item takes the present state at once, so it may be set before or after the speed
    // handler.
    m_filePickerButton = item;
    if (item)
        item->setEnabled(!m_isStarted);
}
