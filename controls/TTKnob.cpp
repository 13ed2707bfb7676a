// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/TTKnob.h"

#include "controls/TTKnobDelegate.h"

#include <cmath>
#include <numbers>

namespace {

// A quarter turn stands the knob upright on the landscape screen.
constexpr auto quarterTurn = static_cast<float>(std::numbers::pi / 2);

}

TTKnob::TTKnob(platform::Rect frame)
    : View(frame)
{
}

void TTKnob::setupWithDelegate(TTKnobDelegate* delegate, int32_t tag)
{
    m_touchInProgress = false;
    m_theDelegate = delegate;
    setTransform(platform::AffineTransform::rotation(quarterTurn));
    m_backgroundImage = std::make_shared<platform::ImageView>(platform::Image::named("knob_background", "png"));
    m_knobImage = std::make_shared<platform::ImageView>(platform::Image::named("knob_meter", "png"));
    m_knobValue = 0;
    addSubview(m_backgroundImage);
    addSubview(m_knobImage);
    m_tag = tag;
}

void TTKnob::updateKnobValue()
{
    // The picture exists only after setupWithDelegate(); before that the value is kept without
    // being drawn. A value of 0.5 turns the meter 140 degrees.
    if (m_knobImage)
        m_knobImage->setTransform(platform::AffineTransform::rotation(static_cast<float>(m_knobValue * meterTravel)));
}

void TTKnob::setKnobValue(float value)
{
    // Written so that a value that is not a number is refused too.
    if (!(value >= 0 && value <= 1))
        return;
    m_knobValue = value;
    updateKnobValue();
}

void TTKnob::touchesBegan(const platform::TouchSet& touches)
{
    platform::Touch* touch = touches.anyObject();
    if (!touch)
        return;
    m_lastLocation = touch->locationInView(this);
    m_touchInProgress = true;
}

void TTKnob::touchesMoved(const platform::TouchSet& touches)
{
    platform::Touch* touch = touches.anyObject();
    // A move counts only between a touch's beginning and its end, since turnBy() needs the
    // location stored by touchesBegan().
    if (!m_touchInProgress || !touch)
        return;
    // The value has to change before the delegate is called, because the delegate gets only the
    // knob and reads knobValue() from it.
    turnBy(touch->locationInView(this));
    if (m_theDelegate)
        m_theDelegate->setKnobValue(*this);
    updateKnobValue();
}

void TTKnob::touchesEnded(const platform::TouchSet&)
{
    m_touchInProgress = false;
}

void TTKnob::touchesCancelled(const platform::TouchSet& touches)
{
    touchesEnded(touches);
}

void TTKnob::turnBy(platform::Point location)
{
    float dy = location.y - m_lastLocation.y;
    float dx = location.x - m_lastLocation.x;
    // Each step is measured from the previous one, so the lengths add up along the path and not
    // from where the finger went down.
    m_lastLocation = location;
    float length = std::sqrt(static_cast<float>(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));
    // A move of (3, -4) is 5 points long and adds 0.04; (3, 4) takes 0.04 away.
    float step = dy > 0 ? -length : length;
    m_knobValue = static_cast<float>(m_knobValue + step * valuePerPoint);
    // Travel beyond a limit is dropped, not saved up: at 1, ten more points upward change nothing,
    // and ten points back down give 0.92 at once.
    if (m_knobValue < 0)
        m_knobValue = 0;
    if (m_knobValue > 1)
        m_knobValue = 1;
}
