// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Internal to platform/: follows the window's one touch from touch-down to
// lift and delivers its phases. Multiple touch is off, so while a touch is
// followed no other begins.
//
// Moves reach the view at most once per display frame (1/60 s of the
// touch's own time stamps, counted from touch-down), each carrying the
// latest point and time stamp, as a phone's touch screen delivers them: the
// deck's finger-speed rule measures one frame's step, so a mouse reporting
// every millisecond must look like a finger reporting every frame. Touch-down
// and lift are never held back, and a held move goes out before the lift.

#include "platform/screen/Touch.h"

#include <memory>
#include <optional>

namespace platform {

class Timer;
class Window;

class TouchTracker {
public:
    enum class Source { Mouse, TouchScreen };

    static constexpr double framePeriod = 1.0 / 60;

    explicit TouchTracker(Window& window) : m_window(window) { }
    ~TouchTracker();
    TouchTracker(const TouchTracker&) = delete;
    TouchTracker& operator=(const TouchTracker&) = delete;

    bool isTracking() const { return m_touch != nullptr; }
    bool isTracking(Source source) const { return isTracking() && m_source == source; }

    // Hit-tests `windowPoint` and, if a view takes it, delivers the began
    // phase to it. The later phases go to the same view.
    void begin(Source source, Point windowPoint, double timestamp);
    // Delivered at once when the move opens a new frame; otherwise held, and
    // replaced by later moves, until the frame is over.
    void move(Point windowPoint, double timestamp);
    void end(Point windowPoint, double timestamp);
    // The platform took the touch away: the view is told it was cancelled,
    // at the touch's last place and time.
    void cancel();

private:
    struct Move {
        Point windowPoint;
        double timestamp;
    };

    // Points on the window's edge belong to the window.
    Point onWindow(Point windowPoint) const;
    void deliverHeldMove();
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
    // When the next frame opens, in the touch's time stamps.
    double m_nextFrame { 0 };
    std::optional<Move> m_heldMove;
    // Delivers the held move when no later move closes its frame.
    std::shared_ptr<Timer> m_frameTimer;
};

}
