#include "controls/TTStartButton.h"

#include "motion/TTSpeedHandler.h"
#include "platform/screen/TabBar.h"

TTStartButton::TTStartButton(platform::Rect frame)
    : View(frame)
{
}

void TTStartButton::touchesBegan(const platform::TouchSet&)
{
    toggleMotor();
}

void TTStartButton::toggleMotor()
{
    bool start = !m_isStarted;
    if (m_controllerClass)
        m_controllerClass->setTurntableSpins(start);
    if (m_filePickerButton)
        m_filePickerButton->setEnabled(!start);
    m_isStarted = start;
}
