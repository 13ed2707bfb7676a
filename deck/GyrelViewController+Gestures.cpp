// SPDX-License-Identifier: GPL-3.0-or-later
// The disc gestures of the deck: a finger on the record turns it forwards
// (clockwise) or backwards, a finger held still holds it, and lifting the
// finger gives the record back to the platter.

#include "deck/GyrelViewController.h"

#include "motion/FingerSpeedEstimate.h"
#include "motion/TTSpeedHandler.h"
#include "platform/screen/services/Timer.h"
#include "platform/screen/Touch.h"

#include <cmath>

namespace {

constexpr float recordRadius = 132; // points
constexpr float recordRadiusSquared = recordRadius * recordRadius;
constexpr double degreesPerRadian = 57.29577951308232;
// The angle of a point is measured within its quarter of the record, from
// the quarter's first edge clockwise.
constexpr float degreesPerQuadrant = 90;
// A step between two moves is the shorter way round: past half a turn, the
// finger went the other way.
constexpr float halfTurn = 180;
constexpr float fullTurn = 360;

}

uint32_t GyrelViewController::determineTouchDisc(const platform::Touch& touch)
{
    platform::Point location = touch.locationInView(view().get());
    float dx = location.x - m_circleMiddle.x;
    float dy = location.y - m_circleMiddle.y;
    float distanceSquared = static_cast<float>(static_cast<double>(dy) * dy + static_cast<double>(dx) * dx);
    // The ring between the record's edge and the platter's counts as no disc,
    // like the space beyond the platter: only the record is scratched.
    return distanceSquared <= recordRadiusSquared ? recordDisc : noDisc;
}

uint32_t GyrelViewController::determineStartQuadrant(platform::Point point) const
{
    bool right = point.x >= m_circleMiddle.x;
    bool below = point.y >= m_circleMiddle.y;
    if (below)
        return right ? 1 : 2;
    return right ? 4 : 3;
}

std::optional<float> GyrelViewController::angleOfPoint(platform::Point point, uint32_t quadrant) const
{
    float dx = point.x - m_circleMiddle.x;
    float dy = point.y - m_circleMiddle.y;
    if (dx == 0 && dy == 0)
        return std::nullopt;
    // dy / dx is infinite straight above or below the centre, where atan
    // gives the right quarter turn. The arc tangent is a double's, rounded
    // only with the conversion to degrees.
    float a = static_cast<float>(std::atan(static_cast<double>(dy / dx)) * degreesPerRadian);
    float angle = a + static_cast<float>(quadrant - 1) * degreesPerQuadrant;
    if (quadrant == 2 || quadrant == 4)
        angle += degreesPerQuadrant;
    return angle;
}

void GyrelViewController::touchesBegan(const platform::TouchSet& touches)
{
    platform::Touch* touch = touches.anyObject();
    if (!touch || m_touchInfo.theTouch || m_activeTabBar != deckTab)
        return;
    uint32_t disc = determineTouchDisc(*touch);
    if (disc == noDisc)
        return;
    follow(*touch, disc);
    startHoldTimer();
}

void GyrelViewController::touchesMoved(const platform::TouchSet& touches)
{
    if (m_activeTabBar != deckTab)
        return;
    invalidateAndRemoveHoldTimer();
    platform::Touch* touch = touches.anyObject();
    if (!touch)
        return;
    uint32_t disc = determineTouchDisc(*touch);
    if (!m_touchInfo.theTouch && disc != noDisc) {
        // A finger that slid onto the record is followed from here; it holds
        // the record only after its next step.
        follow(*touch, disc);
        return;
    }
    platform::Point location = touch->locationInView(view().get());
    // A step onto the very centre has no direction: it is ignored. A move
    // in the same instant as the last step measures no speed; it is taken
    // with the next one.
    bool atCentre = location == m_circleMiddle;
    bool tookTime = touch->timestamp() > m_touchInfo.prevTimestamp;
    if (m_touchInfo.theTouch && disc == m_touchInfo.startDisc && !atCentre && tookTime && followsHand()) {
        if (std::optional<float> step = stepDegrees(location))
            turnRecordByHand(*step, touch->timestamp() - m_touchInfo.prevTimestamp);
        m_touchInfo.prevLocation = location;
        m_touchInfo.prevQuadrant = determineStartQuadrant(location);
        m_touchInfo.prevTimestamp = touch->timestamp();
    } else if (m_touchInfo.theTouch && disc == m_touchInfo.startDisc && !atCentre && tookTime) {
        std::optional<float> speed = fingerSpeed(*touch, location);
        TTSpeedHandler* speedHandler = m_outlets.speedHandler.get();
        // Only the record is ever followed: the disc test knows no platter.
        // The record is taken first, which sends the platter's speed, so
        // that the finger's speed is the player's last word even when this
        // is the only step of a flick.
        if (speed && speedHandler) {
            speedHandler->setVinylSpeedOverride(true);
            speedHandler->setVinylSpeed(*speed);
        }
        m_touchInfo.prevLocation = location;
        m_touchInfo.prevQuadrant = determineStartQuadrant(location);
        m_touchInfo.prevTimestamp = touch->timestamp();
    }
    startHoldTimer();
}

void GyrelViewController::touchesEnded(const platform::TouchSet&)
{
    if (m_activeTabBar != deckTab)
        return;
    invalidateAndRemoveHoldTimer();
    if (!m_touchInfo.theTouch)
        return;
    endTouch();
}

void GyrelViewController::touchesCancelled(const platform::TouchSet&)
{
    touchesCancelled();
}

void GyrelViewController::touchesChangedWithEvent()
{
    invalidateAndRemoveHoldTimer();
    // Only a followed touch took the record from the motor; ending one that
    // was never followed would send the player 0 and then the motor's speed.
    if (m_touchInfo.theTouch)
        endTouch();
}

void GyrelViewController::touchesCancelled()
{
    touchesChangedWithEvent();
}

void GyrelViewController::touchIsAHold()
{
    invalidateAndRemoveHoldTimer();
    // A timer left from a finger that was never followed holds nothing: no
    // end of a touch would give the record back.
    if (!m_touchInfo.theTouch)
        return;
    m_touchInfo.isAHold = true;
    // The finger stands: the next drag measures its speed from rest.
    m_touchInfo.prevRPS = 0;
    TTSpeedHandler* speedHandler = m_outlets.speedHandler.get();
    if (!speedHandler)
        return;
    speedHandler->setVinylSpeed(0);
    speedHandler->setVinylSpeedOverride(true);
    // The record stands still under the finger, so it is silent too until
    // the next drag step sends a speed or the finger lifts. The finger's
    // speed is the 0 that the end of every touch leaves there, and offering
    // it again sends the player that 0.
    speedHandler->setTurntableTouchSpeed(0);
}

void GyrelViewController::invalidateAndRemoveHoldTimer()
{
    if (!m_holdTimer)
        return;
    m_holdTimer->invalidate();
    m_holdTimer.reset();
}

void GyrelViewController::follow(platform::Touch& touch, uint32_t disc)
{
    platform::Point location = touch.locationInView(view().get());
    m_touchInfo = {
        .theTouch = &touch,
        .prevLocation = location,
        .prevQuadrant = determineStartQuadrant(location),
        .prevTimestamp = touch.timestamp(),
        .startDisc = disc,
        .prevRPS = 0,
        .isAHold = false,
    };
    // The finger's speed is measured from rest, and so must its jump filter
    // be: measured from the speed the last touch left (the platter's, 0.75
    // with the motor on) a backward pull was a jump of more than one
    // revolution per second, rejected for the whole pull.
    if (disc == recordDisc && m_outlets.speedHandler)
        m_outlets.speedHandler->setVinylSpeed(0);
    if (disc == recordDisc && followsHand())
        gripRecord();
}

void GyrelViewController::startHoldTimer()
{
    invalidateAndRemoveHoldTimer();
    m_holdTimer = platform::Timer::scheduled(holdSeconds, [this] { touchIsAHold(); });
}

std::optional<float> GyrelViewController::stepDegrees(platform::Point location) const
{
    std::optional<float> previous = angleOfPoint(m_touchInfo.prevLocation, m_touchInfo.prevQuadrant);
    std::optional<float> current = angleOfPoint(location, determineStartQuadrant(location));
    if (!previous || !current)
        return std::nullopt;
    float step = *current - *previous;
    if (step > halfTurn)
        step -= fullTurn;
    if (step < -halfTurn)
        step += fullTurn;
    return step;
}

std::optional<float> GyrelViewController::fingerSpeed(const platform::Touch& touch, platform::Point location)
{
    std::optional<float> step = stepDegrees(location);
    if (!step)
        return std::nullopt;
    float smoothed = motion::smoothedFingerSpeed(m_touchInfo.prevRPS, *step, touch.timestamp() - m_touchInfo.prevTimestamp);
    m_touchInfo.prevRPS = smoothed;
    return smoothed;
}

void GyrelViewController::endTouch()
{
    TTSpeedHandler* speedHandler = m_outlets.speedHandler.get();
    if (speedHandler) {
        bool overridden = speedHandler->vinylOverride();
        speedHandler->setTurntableTouchSpeed(0);
        speedHandler->setVinylSpeedOverride(false);
        // Giving the record back to the motor sends the motor's speed only if
        // the record was taken; after a short tap the touch speed's 0 would be
        // the player's last word, so the motor's state is sent again.
        if (!overridden)
            speedHandler->setTurntableSpins(speedHandler->isSpinning());
    }
    // After the motor's speed is the target again, so the record runs on
    // from the hand's speed towards it.
    releaseRecord();
    m_touchInfo.theTouch = nullptr;
}
