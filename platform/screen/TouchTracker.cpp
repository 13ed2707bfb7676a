// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen/TouchTracker.h"

#include "platform/screen/services/MainThread.h"
#include "platform/screen/Window.h"

#include <cmath>

namespace platform {

namespace {

// A touch screen reports a finger at its edge on the edge's last row; the
// window's far edges (x = width, y = height) must still be inside it.
float ontoFarEdge(float coordinate, float edge)
{
    return coordinate == edge ? std::nextafter(edge, 0.0f) : coordinate;
}

}

Point TouchTracker::onWindow(Point windowPoint) const
{
    Rect bounds = m_window.bounds();
    return { ontoFarEdge(windowPoint.x, bounds.maxX()), ontoFarEdge(windowPoint.y, bounds.maxY()) };
}

void TouchTracker::begin(Source source, Point windowPoint, double timestamp)
{
    if (isTracking())
        return;
    windowPoint = onWindow(windowPoint);
    Point inRoot = m_window.transformToSuperview().inverted().apply(windowPoint);
    View* hit = m_window.hitTest(inRoot);
    if (!hit)
        return;
    m_source = source;
    m_view = hit;
    m_viewKeptAlive = hit->weak_from_this().lock();
    m_touch = std::make_shared<Touch>(windowPoint, timestamp);
    deliver(windowPoint, timestamp, Touch::Phase::Began);
}

void TouchTracker::move(Point windowPoint, double timestamp)
{
    if (isTracking())
        deliver(onWindow(windowPoint), timestamp, Touch::Phase::Moved);
}

void TouchTracker::end(Point windowPoint, double timestamp)
{
    if (!isTracking())
        return;
    deliver(onWindow(windowPoint), timestamp, Touch::Phase::Ended);
    finish();
}

void TouchTracker::cancel()
{
    if (!isTracking())
        return;
    deliver(m_touch->windowLocation(), m_touch->timestamp(), Touch::Phase::Cancelled);
    finish();
}

void TouchTracker::deliver(Point windowPoint, double timestamp, Touch::Phase phase)
{
    // A handler may end the sequence (a window hidden from a handler cancels
    // it), so hold on to what this delivery uses.
    std::shared_ptr<Touch> touch = m_touch;
    std::shared_ptr<View> keptAlive = m_viewKeptAlive;
    View* view = m_view;
    touch->update(windowPoint, timestamp, phase);
    TouchSet touches(touch.get());
    switch (phase) {
    case Touch::Phase::Began:
        view->touchesBegan(touches);
        break;
    case Touch::Phase::Moved:
        view->touchesMoved(touches);
        break;
    case Touch::Phase::Ended:
        view->touchesEnded(touches);
        break;
    case Touch::Phase::Cancelled:
        view->touchesCancelled(touches);
        break;
    }
}

void TouchTracker::finish()
{
    // Handlers may still compare against the touch until the event is over,
    // and a new touch must not reuse its address meanwhile.
    if (m_touch)
        releaseLater(std::move(m_touch));
    m_touch = nullptr;
    m_view = nullptr;
    m_viewKeptAlive = nullptr;
}

}
