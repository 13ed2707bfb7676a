// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/screen/ImageView.h"

#include <memory>
#include <optional>

class TTSliderNotifier;

// The pitch fader: an image view showing the track (set by the interface
// description) with a 30 x 30 knob that jumps to centre on the finger's
// absolute position. The deviation runs from -10 to +10; the notifier is
// told a tenth of a fifth of it, -0.2 ... +0.2. Positions outside the range
// are dropped, not clamped, so a finger beyond either end leaves the knob
// where it was. A double tap (or double click) on the knob puts it back to 0.
class TTDeviationSlider : public platform::ImageView {
public:
    static constexpr float minimumDeviation = -10;
    static constexpr float maximumDeviation = 10;

    explicit TTDeviationSlider(platform::Rect frame = {});

    // Called once by the deck when its view is loaded: makes the knob, turns
    // touch handling on and notifies the value 0.
    void initWithNotifier(TTSliderNotifier* notifier);
    // Not owned.
    void setNotifier(TTSliderNotifier* notifier) { m_notifier = notifier; }

    // Places the knob for the deviation and tells the notifier.
    void positionKnob();
    // Ignored outside -10 ... +10.
    void setValue(float deviation);
    // The deviation as a fraction of the nominal speed, -0.2 ... +0.2.
    float value() const;
    // Moves the knob by `step` deviation steps, stopping at either end: the
    // keyboard's fine adjustment.
    void moveBy(float step);
    // Back to no deviation, as a double tap on the knob does.
    void reset();

    float deviation() const { return m_deviation; }
    float middle() const { return m_middle; }
    const std::shared_ptr<platform::ImageView>& knobView() const { return m_knobView; }

    // Only a move drags the knob; a touch that merely begins leaves it,
    // unless it is the second of a double tap on the knob.
    void touchesBegan(const platform::TouchSet& touches) override;
    void touchesMoved(const platform::TouchSet& touches) override;
    void touchesEnded(const platform::TouchSet&) override { }
    void touchesCancelled(const platform::TouchSet&) override { }

private:
    std::shared_ptr<platform::ImageView> m_knobView;
    float m_deviation { 0 };
    float m_middle { 0 };
    TTSliderNotifier* m_notifier { nullptr };
    // The first tap of a possible double tap on the knob: when and where it
    // began. A touch that wanders off from there is a drag, not a tap.
    std::optional<double> m_knobTapTime;
    platform::Point m_knobTapLocation;
};
