// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen/TouchTracker.h"

#include "platform/screen/MainThread.h"
#include "platform/screen/Timer.h"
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

TouchTracker::~TouchTracker()
{
    // The timer's action points at this tracker.
    if (m_frameTimer)
        m_frameTimer->invalidate();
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
    m_nextFrame = timestamp + framePeriod;
    deliver(windowPoint, timestamp, Touch::Phase::Began);
}

void TouchTracker::move(Point windowPoint, double timestamp)
{
    if (!isTracking())
        return;
    m_heldMove = Move { onWindow(windowPoint), timestamp };
    if (timestamp >= m_nextFrame) {
        deliverHeldMove();
        return;
    }
    if (!m_frameTimer) {
        // Wall time runs with the input's time stamps, give or take the
        // latency of handling it.
        m_frameTimer = Timer::scheduled(m_nextFrame - timestamp, [this] {
            m_frameTimer.reset();
            deliverHeldMove();
        });
    }
}

void TouchTracker::end(Point windowPoint, double timestamp)
{
    if (!isTracking())
        return;
    deliverHeldMove();
    // The move's handler may have ended the sequence.
    if (!isTracking())
        return;
    deliver(onWindow(windowPoint), timestamp, Touch::Phase::Ended);
    finish();
}

void TouchTracker::cancel()
{
    if (!isTracking())
        return;
    deliverHeldMove();
    if (!isTracking())
        return;
    deliver(m_touch->windowLocation(), m_touch->timestamp(), Touch::Phase::Cancelled);
    finish();
}

void TouchTracker::deliverHeldMove()
{
    if (m_frameTimer) {
        m_frameTimer->invalidate();
        m_frameTimer.reset();
    }
    if (!m_heldMove || !isTracking())
        return;
    Move move = *m_heldMove;
    m_heldMove.reset();
    // The frames keep their own rhythm, so that steps of a fast device
    // average one frame; after a pause they start again from this move.
    m_nextFrame += framePeriod;
    if (move.timestamp >= m_nextFrame)
        m_nextFrame = move.timestamp + framePeriod;
    deliver(move.windowPoint, move.timestamp, Touch::Phase::Moved);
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
    m_heldMove.reset();
    if (m_frameTimer) {
        m_frameTimer->invalidate();
        m_frameTimer.reset();
    }
}

}
