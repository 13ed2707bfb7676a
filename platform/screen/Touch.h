// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/screen/Geometry.h"

#include <vector>

namespace platform {

class View;

// One finger (or the mouse with its left button down) on the screen, from
// touch-down to lift. The window keeps one Touch object for the whole
// sequence and updates it at each phase, so its address identifies the
// finger.
class Touch {
public:
    enum class Phase { Began, Moved, Ended, Cancelled };

    // `windowLocation` is in the window's portrait coordinates (the root
    // view's), `timestamp` in seconds on a steady clock.
    Touch(Point windowLocation, double timestamp, Phase phase = Phase::Began)
        : m_windowLocation(windowLocation), m_timestamp(timestamp), m_phase(phase) { }

    // The location in `view`'s own coordinates, through every transform of
    // the view and its ancestors. With no view, the window location.
    Point locationInView(const View* view) const;
    Point windowLocation() const { return m_windowLocation; }
    double timestamp() const { return m_timestamp; }
    Phase phase() const { return m_phase; }

    void update(Point windowLocation, double timestamp, Phase phase)
    {
        m_windowLocation = windowLocation;
        m_timestamp = timestamp;
        m_phase = phase;
    }

private:
    Point m_windowLocation;
    double m_timestamp { 0 };
    Phase m_phase { Phase::Began };
};

// The touches of one delivery. Multiple touch is off, as the deck expects,
// so a set holds one touch, or none when a test says so.
class TouchSet {
public:
    TouchSet() = default;
    explicit TouchSet(Touch* touch) { if (touch) m_touches.push_back(touch); }

    // Any one touch of the set, or null when it is empty.
    Touch* anyObject() const { return m_touches.empty() ? nullptr : m_touches.front(); }
    bool empty() const { return m_touches.empty(); }
    const std::vector<Touch*>& touches() const { return m_touches; }

private:
    std::vector<Touch*> m_touches;
};

}
