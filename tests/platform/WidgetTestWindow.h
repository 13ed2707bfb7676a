// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/screen/Geometry.h"
#include "platform/screen/View.h"
#include "platform/screen/Window.h"

#include <memory>

// A landscape window for widget tests, driven by synthetic mouse input at
// landscape screen coordinates: 480 x 320 points, (0, 0) at the top left as
// a person sees the screen. The test program's main makes the application.
class WidgetTestWindow {
public:
    // How far apart moves are: a display frame, in milliseconds.
    static constexpr int frameMilliseconds = 17;

    WidgetTestWindow();
    ~WidgetTestWindow();

    platform::Window& window() { return *m_window; }
    void add(std::shared_ptr<platform::View> view) { m_window->addSubview(std::move(view)); }

    // Finger down, (moves), up: a mouse press, drags and release at the points.
    void press(platform::Point landscape);
    void moveTo(platform::Point landscape);
    void release(platform::Point landscape);
    void tap(platform::Point landscape);
    void drag(platform::Point from, platform::Point to, int steps = 8);

    // Lets the main loop run: paints, timers.
    static void settle(double seconds = 0.05);

    // The window's portrait point for a landscape screen point, and back:
    // window point (X, Y) = (y, 320 - x).
    static platform::Point portraitFromLandscape(platform::Point landscape);
    static platform::Point landscapeFromPortrait(platform::Point portrait);

private:
    std::unique_ptr<platform::Window> m_window;
};
