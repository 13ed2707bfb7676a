// SPDX-License-Identifier: GPL-3.0-or-later
#include "WidgetTestWindow.h"

#include "platform/screen/services/Application.h"

#include <QTest>
#include <QWidget>

#include <cmath>

using namespace platform;


// Drives a landscape window with Qt's synthetic mouse events, so that tests can press, drag and
// tap at the points a person sees. Each point is turned into the window's portrait points, then
// into widget pixels, and rounded to a whole pixel before it is sent. Construction shows the
// window and runs the main loop briefly, ahead of the first event.
WidgetTestWindow::WidgetTestWindow()
{
    m_window = std::make_unique<Window>();
    m_window->setStatusBarOrientation(3);
    m_window->makeKeyAndVisible();
    settle();
}

WidgetTestWindow::~WidgetTestWindow()
{
    m_window.reset();
    settle(0);
}

// With a screen width of 320, landscape (10, 20) becomes portrait (300, 10); landscapeFromPortrait
// turns that back into (10, 20).
Point WidgetTestWindow::portraitFromLandscape(Point landscape)
{
    return { Window::screenWidth - landscape.y, landscape.x };
}

Point WidgetTestWindow::landscapeFromPortrait(Point portrait)
{
    return { portrait.y, Window::screenWidth - portrait.x };
}

namespace {

QPoint widgetPixel(const Window& window, Point landscape)
{
    Point widget = window.widgetPointFromWindowPoint(WidgetTestWindow::portraitFromLandscape(landscape));
    return { static_cast<int>(std::lround(widget.x)), static_cast<int>(std::lround(widget.y)) };
}

}

void WidgetTestWindow::press(Point landscape)
{
    QTest::mousePress(m_window->nativeWidget(), Qt::LeftButton, {}, widgetPixel(*m_window, landscape));
}

void WidgetTestWindow::moveTo(Point landscape)
{
    // A display frame after the last event, as a touch screen reports them.
    QTest::mouseMove(m_window->nativeWidget(), widgetPixel(*m_window, landscape), frameMilliseconds);
}

void WidgetTestWindow::release(Point landscape)
{
    QTest::mouseRelease(m_window->nativeWidget(), Qt::LeftButton, {}, widgetPixel(*m_window, landscape));
}

void WidgetTestWindow::tap(Point landscape)
{
    press(landscape);
    release(landscape);
}

void WidgetTestWindow::drag(Point from, Point to, int steps)
{
    press(from);
    for (int step = 1; step <= steps; ++step) {
        // Counting from 1 makes the last move land on `to`: with 4 steps, 25, 50, 75 and 100
        // percent of the way. The release then adds no movement.
        float done = static_cast<float>(step) / static_cast<float>(steps);
        moveTo({ from.x + (to.x - from.x) * done, from.y + (to.y - from.y) * done });
    }
    release(to);
}

void WidgetTestWindow::settle(double seconds)
{
    runMainLoopFor(seconds);
}
