#include "controls/TTSpeedButtons.h"

#include "motion/TTSpeedHandler.h"

TTSpeedButtons::TTSpeedButtons(platform::Rect frame)
    : View(frame)
{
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
    m_controllerClass->setTurntableSpeed(y < boundary ? speed33 : speed45);
}
