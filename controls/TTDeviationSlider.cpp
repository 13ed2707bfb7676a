// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/TTDeviationSlider.h"

#include "controls/TTSliderNotifier.h"
#include "platform/screen/DoubleTap.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float knobSide = 30;
constexpr float knobTop = 17;
// The notifier sees the deviation as a fraction of the nominal speed.
constexpr double valuePerDeviation = 0.02;
// A point of finger travel is a tenth of a deviation step.
constexpr double deviationPerPoint = 0.1;
// How far a tap may wander and still count as one, in points.
constexpr float tapSlop = 6;

}

TTDeviationSlider::TTDeviationSlider(platform::Rect frame)
    : ImageView(frame)
{
}

void TTDeviationSlider::initWithNotifier(TTSliderNotifier* notifier)
{
    m_deviation = 0;
    m_knobView = std::make_shared<platform::ImageView>();
    m_knobView->setImage(platform::Image::named("tovane_knob", "png"));
    // Image views ignore touches unless told; the slider is a control.
    setUserInteractionEnabled(true);
    m_notifier = notifier;
    addSubview(m_knobView);
    positionKnob();
}

void TTDeviationSlider::positionKnob()
{
    m_middle = bounds().width() * 0.5f;
    // On a 240-point slider the finger runs from 20 to 220 and the knob's
    // centre with it: the knob stays under the finger, and its index line
    // sits on the track's mark for the value sent. A knob taken by its
    // centre does not jump.
    auto left = static_cast<float>((m_middle - knobSide / 2) + m_deviation * static_cast<double>(m_middle - 20) * deviationPerPoint);
    if (m_knobView)
        m_knobView->setFrame({ left, knobTop, knobSide, knobSide });
    if (m_notifier)
        m_notifier->setSliderValue(value());
}

void TTDeviationSlider::setValue(float deviation)
{
    if (deviation < minimumDeviation || deviation > maximumDeviation)
        return;
    m_deviation = deviation;
    positionKnob();
}

float TTDeviationSlider::value() const
{
    return static_cast<float>(m_deviation * valuePerDeviation);
}

void TTDeviationSlider::moveBy(float step)
{
    setValue(std::clamp(m_deviation + step, minimumDeviation, maximumDeviation));
}

void TTDeviationSlider::reset()
{
    setValue(0);
}

void TTDeviationSlider::touchesBegan(const platform::TouchSet& touches)
{
    platform::Touch* touch = touches.anyObject();
    if (!touch || !m_knobView)
        return;
    platform::Point location = touch->locationInView(this);
    if (!m_knobView->frame().contains(location)) {
        m_knobTapTime.reset();
        return;
    }
    if (m_knobTapTime && touch->timestamp() - *m_knobTapTime <= platform::doubleTapInterval()) {
        m_knobTapTime.reset();
        reset();
        return;
    }
    m_knobTapTime = touch->timestamp();
    m_knobTapLocation = location;
}

void TTDeviationSlider::touchesMoved(const platform::TouchSet& touches)
{
    platform::Touch* touch = touches.anyObject();
    if (!touch)
        return;
    platform::Point location = touch->locationInView(this);
    if (m_knobTapTime && std::hypot(location.x - m_knobTapLocation.x, location.y - m_knobTapLocation.y) > tapSlop)
        m_knobTapTime.reset();
    float x = location.x;
    setValue(static_cast<float>((x - m_middle) * deviationPerPoint));
}
