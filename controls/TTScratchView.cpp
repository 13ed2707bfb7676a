// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/TTScratchView.h"

#include "motion/TTSpeedHandler.h"
#include "motion/TTSpeedHandlerAudioDelegate.h"
#include "platform/screen/ImageView.h"
#include "platform/screen/services/Timer.h"

#include <cmath>
#include <cstdio>

namespace {

// A point of finger travel along y is a 120th of a speed step...
constexpr double speedPerPoint = 0.008333333333333333;
// ...scaled by the finger's distance from the dead strip.
constexpr double speedPerDistance = 0.05;

}

TTScratchView::TTScratchView(platform::Rect frame)
    : View(platform::Rect(frame.x(), frame.y() + frame.height(), frame.width(), frame.height()))
    , m_runningLight(std::make_shared<platform::ImageView>(startStopKey))
{
    addSubview(std::make_shared<platform::ImageView>(platform::Image::named("scratchview", "png")));
    m_runningLight->setImage(platform::Image::named("scratchview_running", "png"));
    addSubview(m_runningLight);
    showMotorState();
    animateFrame(frame, slideDuration);
}

TTScratchView::~TTScratchView()
{
    // The timer's action points at this pad.
    invalidateHoldTimer();
}

void TTScratchView::setSpeedHandler(TTSpeedHandler* speedHandler)
{
    m_speedHandler = speedHandler;
    m_spinning = speedHandler && speedHandler->isSpinning();
    m_turnTableSpeed = speedHandler ? speedHandler->turntableSpeed() : 0;
    showMotorState();
}

bool TTScratchView::isInStartStopArea(platform::Point location)
{
    return location.x > 10 && location.x < 75 && location.y > 10 && location.y < 50;
}

void TTScratchView::touchesBegan(const platform::TouchSet& touches)
{
    platform::Touch* touch = touches.anyObject();
    if (!touch)
        return;
    platform::Point location = touch->locationInView(this);
    // Wherever it went down, the touch's first move is measured from there,
    // not from where an earlier touch left off.
    m_lastTouchPosition = location;
    if (isInStartStopArea(location)) {
        switchMotor();
        return;
    }
    if (location.x < deadStripWidth)
        return;
    startHoldTimer();
}

void TTScratchView::touchesMoved(const platform::TouchSet& touches)
{
    invalidateHoldTimer();
    platform::Touch* touch = touches.anyObject();
    if (!touch)
        return;
    platform::Point location = touch->locationInView(this);
    // Over the dead strip the record keeps its last speed.
    if (location.x < deadStripWidth)
        return;
    sendSpeed(scratchSpeed(location));
    m_lastTouchPosition = location;
    startHoldTimer();
}

void TTScratchView::touchesEnded(const platform::TouchSet&)
{
    invalidateHoldTimer();
    sendSpeed(m_spinning ? m_turnTableSpeed : 0);
}

void TTScratchView::touchesCancelled(const platform::TouchSet& touches)
{
    touchesEnded(touches);
}

void TTScratchView::pressStartStop()
{
    switchMotor();
    touchesEnded(platform::TouchSet());
}

void TTScratchView::touchIsAHold()
{
    sendSpeed(0);
    invalidateHoldTimer();
}

void TTScratchView::invalidateHoldTimer()
{
    if (m_holdTimer)
        m_holdTimer->invalidate();
    m_holdTimer.reset();
}

void TTScratchView::switchMotor()
{
    m_spinning = !m_spinning;
    if (m_speedHandler)
        m_speedHandler->setTurntableSpins(m_spinning);
    // The base speed is the new platter's: 0 after stopping.
    m_turnTableSpeed = m_speedHandler ? m_speedHandler->turntableSpeed() : 0;
    showMotorState();
}

void TTScratchView::showMotorState()
{
    m_runningLight->setHidden(!m_spinning);
}

void TTScratchView::startHoldTimer()
{
    // A timer left pending would fire with no one to cancel it.
    invalidateHoldTimer();
    m_holdTimer = platform::Timer::scheduled(holdInterval, [this] { touchIsAHold(); });
}

float TTScratchView::scratchSpeed(platform::Point location) const
{
    auto ydiff = static_cast<float>((m_lastTouchPosition.y - location.y) * speedPerPoint);
    float root = std::sqrt(std::fabs(ydiff));
    auto magnitude = static_cast<float>(root * static_cast<double>(location.x - deadStripWidth) * speedPerDistance);
    std::printf("ydiff = %2.2f, sqrt = %2.2f, true = %2.2f ", ydiff, std::sqrt(std::fabs(static_cast<double>(ydiff))), magnitude);
    if (ydiff < 0)
        magnitude = -magnitude;
    float speed = magnitude + m_turnTableSpeed;
    if (speed < -speedLimit)
        speed = -speedLimit;
    else if (speed > speedLimit)
        speed = speedLimit;
    std::printf("after = %2.2f\n", speed);
    std::fflush(stdout);
    return speed;
}

void TTScratchView::sendSpeed(float speed) const
{
    if (std::shared_ptr<TTSpeedHandlerAudioDelegate> player = m_audioPlayer.lock())
        player->setSpeed(speed);
}
