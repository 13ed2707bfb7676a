// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/screen/ImageView.h"

#include <cstdint>
#include <memory>

class TTKnobDelegate;

// A rotary knob turned by dragging a finger: the whole finger path counts,
// 0.008 per point in any direction, and only the sign comes from the
// vertical component (toward smaller y turns it up, a sideways move too).
// 125 points take it through its range of 0 ... 1. The meter picture turns
// by value x 280 degrees about its centre. The knob stands upright on the
// landscape screen, so its own coordinates are the upright ones.
class TTKnob : public platform::View {
public:
    // 280 degrees: the meter's travel from 0 to 1.
    static constexpr double meterTravel = 4.886921905584122;
    static constexpr double valuePerPoint = 0.008;

    explicit TTKnob(platform::Rect frame = {});

    // Builds the pictures, turns the knob upright and sets the value to 0.
    // The delegate (the panel) is not owned; the tag tells it which
    // parameter the knob stands for: 1 cutoff, 2 resonance.
    void setupWithDelegate(TTKnobDelegate* delegate, int32_t tag);
    // Turns the meter to match the value.
    void updateKnobValue();

    int32_t tag() const { return m_tag; }
    // Ignored outside 0 ... 1; tells nobody.
    void setKnobValue(float value);
    float knobValue() const { return m_knobValue; }
    bool touchInProgress() const { return m_touchInProgress; }

    const std::shared_ptr<platform::ImageView>& backgroundImage() const { return m_backgroundImage; }
    const std::shared_ptr<platform::ImageView>& knobImage() const { return m_knobImage; }

    void touchesBegan(const platform::TouchSet& touches) override;
    void touchesMoved(const platform::TouchSet& touches) override;
    void touchesEnded(const platform::TouchSet& touches) override;
    // A touch the platform takes away ends the drag like a lifted finger.
    void touchesCancelled(const platform::TouchSet& touches) override;

private:
    void turnBy(platform::Point location);

    std::shared_ptr<platform::ImageView> m_backgroundImage;
    std::shared_ptr<platform::ImageView> m_knobImage;
    TTKnobDelegate* m_theDelegate { nullptr };
    float m_knobValue { 0 };
    bool m_touchInProgress { false };
    platform::Point m_lastLocation;
    int32_t m_tag { 0 };
};
