// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen/View.h"

#include "platform/screen/ViewAnimation.h"
#include "platform/screen/ViewController.h"
#include "platform/screen/QtConversions.h"
#include "platform/screen/Window.h"

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QRegion>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace platform {

// Keeps a tree of rectangles, tells the window which of them to repaint, and converts points and
// finds touch targets through the tree. A parent holds its children by shared_ptr and a child
// points back with a plain pointer; adding, removing and destroying keep the two in step. Setters
// that change the look compare first and then mark the view dirty, which reaches a window only
// through the root of the tree. Conversion and hit testing use the values as set, while the frame
// and transform on the screen may lag behind them.
View::View(Rect frame)
    : m_frame(frame)
{
}

View::~View()
{
    // Children that other owners keep alive must not point back at us.
    for (const auto& child : m_subviews)
        child->m_superview = nullptr;
}

void View::setFrame(Rect frame)
{
    if (frame == m_frame)
        return;
    // Marked before and after the change, so that both the area left and the area entered are
    // repainted.
    markDirty();
    stopFrameAnimation();
    m_frame = frame;
    markDirty();
}

void View::setTransform(const AffineTransform& transform)
{
    if (transform == m_transform)
        return;
    // Stored even when the screen does not follow yet, and before showTransform(), which copies
    // it.
    m_transform = transform;
    if (movesOnScreen(transform))
        showTransform();
}

void View::setLeastShownMove(float devicePixels)
{
    m_leastShownMove = std::max(devicePixels, 0.0f);
    // A smaller threshold can release a change held back so far, so the set transform is tested
    // again.
    if (movesOnScreen(m_transform))
        showTransform();
}

void View::showTransform()
{
    markDirty();
    m_shownTransform = m_transform;
    markDirty();
}

bool View::movesOnScreen(const AffineTransform& transform) const
{
    // Compared with what is shown, not with the value last set, so that small steps add up: with a
    // least move of 0.5 pixels, steps of 0.2 show at the third, 0.6 away from the shown place.
    if (transform == m_shownTransform)
        return false;
    if (m_leastShownMove <= 0)
        return true;
    const Window* shownIn = window();
    const float pixelsPerPoint = shownIn ? shownIn->devicePixelsPerPoint() : 0;
    // Off screen, or on a window too small to show anything, every change
    // shows at once.
    if (pixelsPerPoint <= 0)
        return true;
    // Both placements go through the same ancestors, so only this view's own change is measured.
    AffineTransform aboveToWindow = m_superview ? m_superview->transformToWindow() : AffineTransform();
    AffineTransform shown = placement(presentationFrame(), m_shownTransform).concatenated(aboveToWindow);
    AffineTransform next = placement(presentationFrame(), transform).concatenated(aboveToWindow);
    // Distances below are in points: 1 pixel at 2 pixels per point is 0.5.
    const float least = m_leastShownMove / pixelsPerPoint;
    const Rect box = bounds();
    // Between two affine placements no inner point moves farther than the farthest-moving corner,
    // so the corners are enough.
    const Point corners[] = { { box.x(), box.y() }, { box.maxX(), box.y() }, { box.x(), box.maxY() }, { box.maxX(), box.maxY() } };
    for (Point corner : corners) {
        Point from = shown.apply(corner);
        Point to = next.apply(corner);
        if (std::hypot(to.x - from.x, to.y - from.y) >= least)
            return true;
    }
    return false;
}

void View::setAlpha(float alpha)
{
    // Clamped before the comparison, so 1.5 on a fully opaque view changes nothing.
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    if (alpha == m_alpha)
        return;
    stopAlphaAnimation();
    m_alpha = alpha;
    markDirty();
}

void View::setHidden(bool hidden)
{
    if (hidden == m_hidden)
        return;
    m_hidden = hidden;
    markDirty();
}

void View::setBackgroundColor(Color color)
{
    if (color == m_backgroundColor)
        return;
    m_backgroundColor = color;
    markDirty();
}

void View::setClipsToBounds(bool clips)
{
    if (clips == m_clipsToBounds)
        return;
    // Marked while unclipped, so the area of children outside the bounds is
    // repainted either way.
    if (clips)
        markDirty();
    m_clipsToBounds = clips;
    if (!clips)
        markDirty();
}

void View::addSubview(std::shared_ptr<View> child)
{
    // Already on top here: nothing changes.
    if (!child || (!m_subviews.empty() && m_subviews.back() == child))
        return;
    // A view cannot contain itself or one of its ancestors.
    for (const View* ancestor = this; ancestor; ancestor = ancestor->m_superview) {
        if (ancestor == child.get())
            return;
    }
    // This also reorders within one parent: adding A to A, B, C gives B, C, A. The `child`
    // parameter keeps the view alive between the two places.
    child->removeFromSuperview();
    child->m_superview = this;
    m_subviews.push_back(std::move(child));
    m_subviews.back()->markDirty();
}

void View::removeFromSuperview()
{
    View* parent = m_superview;
    if (!parent)
        return;
    // Must come before the superview is cleared, because the window is found by climbing through
    // it.
    markDirty();
    auto found = std::find_if(parent->m_subviews.begin(), parent->m_subviews.end(),
                              [this](const std::shared_ptr<View>& child) { return child.get() == this; });
    m_superview = nullptr;
    if (found == parent->m_subviews.end())
        return;
    // The superview may hold the last reference: keep this view alive until
    // the function is done with it.
    std::shared_ptr<View> self = std::move(*found);
    // The slot is already empty here; `self` holds the reference until the return.
    parent->m_subviews.erase(found);
}

Window* View::window() const
{
    const View* root = this;
    while (root->m_superview)
        root = root->m_superview;
    return root->m_window;
}

AffineTransform View::transformToSuperview() const
{
    return placement(m_frame, m_transform);
}

AffineTransform View::presentationTransformToSuperview() const
{
    return placement(presentationFrame(), m_shownTransform);
}

AffineTransform View::placement(Rect frame, const AffineTransform& transform)
{
    Point center = frame.center();
    // Moves the centre to the origin, transforms, then moves it to the frame's centre. For a frame
    // at (10, 20) sized 100 x 50 and a scale of 2, the corner (0, 0) goes to (-50, -25), (-100,
    // -50) and last (-40, -5).
    return AffineTransform::translation(-frame.width() * 0.5f, -frame.height() * 0.5f)
        .concatenated(transform)
        .concatenated(AffineTransform::translation(center.x, center.y));
}

AffineTransform View::transformToWindow() const
{
    AffineTransform toWindow;
    // Goes from the view outwards, since concatenated() applies the left transform first; the
    // root's own placement is included.
    for (const View* view = this; view; view = view->m_superview)
        toWindow = toWindow.concatenated(view->transformToSuperview());
    return toWindow;
}

Point View::convertPointToView(Point point, const View* view) const
{
    Point inWindow = transformToWindow().apply(point);
    return view ? view->transformToWindow().inverted().apply(inWindow) : inWindow;
}

Point View::convertPointFromView(Point point, const View* view) const
{
    Point inWindow = view ? view->transformToWindow().apply(point) : point;
    return transformToWindow().inverted().apply(inWindow);
}

View* View::hitTest(Point point)
{
    // The bounds test comes before the children, so a child gets no touch where it sticks out of
    // its parent, even when it is not clipped.
    if (m_hidden || !m_userInteractionEnabled || m_alpha < 0.01f || !pointInside(point))
        return nullptr;
    // Later subviews lie on top, so they are asked first; one that declines lets the point fall to
    // the sibling below.
    for (auto child = m_subviews.rbegin(); child != m_subviews.rend(); ++child) {
        AffineTransform toChild = (*child)->transformToSuperview();
        // A child squashed to nothing covers no point.
        if (toChild.a * toChild.d - toChild.b * toChild.c == 0)
            continue;
        if (View* hit = (*child)->hitTest(toChild.inverted().apply(point)))
            return hit;
    }
    return this;
}

Responder* View::nextResponder() const
{
    if (m_viewController)
        return m_viewController;
    return m_superview;
}

void View::setNeedsDisplay()
{
    markDirty();
}

void View::markDirty()
{
    // Without a window there is nothing to repaint, so changes to a detached view only store their
    // values.
    if (Window* shownIn = window())
        shownIn->invalidate(*this);
}

void View::drawContent(QPainter& painter) const
{
    if (m_backgroundColor.isClear())
        return;
    painter.fillRect(QRectF(0, 0, m_frame.width(), m_frame.height()), toQColor(m_backgroundColor));
}

QRegion View::deviceCoverage(Coverage coverage, const QTransform& boundsToDevice) const
{
    if (coverage == Coverage::opaque)
        return {};
    // mapRect gives the box around a turned view, and toAlignedRect rounds outwards: a span from
    // 0.4 to 10.2 covers 11 pixels, 0 to 10.
    return boundsToDevice.mapRect(toQRectF(bounds())).toAlignedRect();
}

}
