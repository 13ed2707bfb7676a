/*
 * Paints a view tree, each parent's content before its children, and measures the window area a
 * tree covers. paintView works in the view's own coordinates and hands each child to
 * paintPlacedView, which applies the child's transform and calls paintView again. Both painting
 * and measuring use the presentation transforms, so they agree on where a view stands.
 */
#include "platform/ViewPainter.h"

#include "platform/View.h"

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QTransform>

namespace platform {
namespace {

// The area of `view`'s tree, given the transform from its bounds to the window.
QRectF paintedArea(const View& view, const QTransform& toWindow)
{
    QRectF area = toWindow.mapRect(toQRectF(view.bounds()));
    // Children are clipped to these bounds when painted, so they cannot widen the area.
    if (view.clipsToBounds())
        return area;
    for (const auto& child : view.subviews())
        area |= paintedArea(*child, toQTransform(child->presentationTransformToSuperview()) * toWindow);
    return area;
}

}

void paintView(QPainter& painter, const View& view)
{
    float alpha = view.presentationAlpha();
    if (view.isHidden() || alpha <= 0)
        return;
    painter.save();
    // Opacity multiplies down the tree: a view at 0.5 inside a parent at 0.5 paints at 0.25.
    painter.setOpacity(painter.opacity() * alpha);
    if (view.clipsToBounds())
        painter.setClipRect(toQRectF(view.bounds()), Qt::IntersectClip);
    // Content drawing may change the painter's state; the children must not see it.
    painter.save();
    view.drawContent(painter);
    painter.restore();
    for (const auto& child : view.subviews())
        paintPlacedView(painter, *child);
    painter.restore();
}

void paintPlacedView(QPainter& painter, const View& view)
{
    if (view.isHidden())
        return;
    painter.save();
    painter.setTransform(toQTransform(view.presentationTransformToSuperview()), true);
    paintView(painter, view);
    painter.restore();
}

QRectF paintedAreaInWindow(const View& view)
{
    QTransform toWindow;
    // Qt applies the left factor of a product first, so each ancestor's transform goes on the
    // right while climbing outwards.
    for (const View* ancestor = &view; ancestor; ancestor = ancestor->superview())
        toWindow *= toQTransform(ancestor->presentationTransformToSuperview());
    return paintedArea(view, toWindow);
}

QTransform toQTransform(const AffineTransform& transform)
{
    return QTransform(transform.a, transform.b, transform.c, transform.d, transform.tx, transform.ty);
}

QRectF toQRectF(Rect rect)
{
    return QRectF(rect.x(), rect.y(), rect.width(), rect.height());
}

QColor toQColor(Color color)
{
    return QColor::fromRgbF(color.red, color.green, color.blue, color.alpha);
}

}
