// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Internal to platform/: follows the window's one touch from touch-down to
// lift and delivers its phases. Multiple touch is off, so while a touch is
// followed no other begins.
//
// Every phase reaches the view as it comes, with the device's own point and
// time stamp: a move held back to the end of a display frame was heard up
// to a frame late, and the views measure speeds over the time stamps, so
// they need no fixed rhythm of moves.

#include "platform/screen/Touch.h"

#include <memory>

namespace platform {

class Window;

class TouchTracker {
public:
    enum class Source { Mouse, TouchScreen };

    explicit TouchTracker(Window& window) : m_window(window) { }
    TouchTracker(const TouchTracker&) = delete;
    TouchTracker& operator=(const TouchTracker&) = delete;

    bool isTracking() const { return m_touch != nullptr; }
    bool isTracking(Source source) const { return isTracking() && m_source == source; }

    // Hit-tests `windowPoint` and, if a view takes it, delivers the began
    // phase to it. The later phases go to the same view.
    void begin(Source source, Point windowPoint, double timestamp);
    void move(Point windowPoint, double timestamp);
    void end(Point windowPoint, double timestamp);
    // The platform took the touch away: the view is told it was cancelled,
    // at the touch's last place and time.
    void cancel();

private:
    // Points on the window's edge belong to the window.
    Point onWindow(Point windowPoint) const;
    void deliver(Point windowPoint, double timestamp, Touch::Phase phase);
    void finish();

    Window& m_window;
    Source m_source { Source::Mouse };
    // Shared so that a handler may keep it to the end of the event.
    std::shared_ptr<Touch> m_touch;
    View* m_view { nullptr };
    // Keeps the view alive until the touch is over, even if it is taken off
    // the screen meanwhile.
    std::shared_ptr<View> m_viewKeptAlive;
};

}
