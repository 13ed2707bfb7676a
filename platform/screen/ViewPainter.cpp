#include "platform/screen/ViewPainter.h"

#include "platform/screen/ImageView.h"
#include "platform/screen/PictureDrawing.h"
#include "platform/screen/View.h"

#include <QColor>
#include <QPaintDevice>
#include <QPainter>
#include <QRectF>
#include <QRegion>
#include <QTransform>

#include <vector>

namespace platform {
namespace {

// The area of `view`'s tree, given the transform from its bounds to the window.
QRectF paintedArea(const View& view, const QTransform& toWindow)
{
    QRectF area = toWindow.mapRect(toQRectF(view.bounds()));
    const auto* imageView = dynamic_cast<const ImageView*>(&view);
    if (imageView && imageView->image() && view.backgroundColor().isClear())
        area = reachedArea(toWindow, toQRectF(view.bounds()), *imageView->image());
    if (view.clipsToBounds())
        return area;
    for (const auto& child : view.subviews())
        area |= paintedArea(*child, toQTransform(child->presentationTransformToSuperview()) * toWindow);
    return area;
}

// What a view's own drawing surely covers opaquely at full opacity, in
// device pixels: only pictures are known this well (an image view draws its
// background colour and then its picture, and nothing else).
QRegion coveredByContent(const View& view, const QTransform& boundsToDevice)
{
    const auto* imageView = dynamic_cast<const ImageView*>(&view);
    if (!imageView || !imageView->image())
        return {};
    return coveredPixels(boundsToDevice, toQRectF(view.bounds()), *imageView->image());
}

// Clipping a view has a cost of its own, and turns a plain copy of its
// pixels into work span by span: covers smaller than this are left alone.
bool worthClipping(const QRegion& covered)
{
    constexpr int leastSide = 64;
    QRect bounds = covered.boundingRect();
    return bounds.width() >= leastSide && bounds.height() >= leastSide;
}

// The painter's whole device, in its pixels.
QRect devicePixels(const QPainter& painter)
{
    const QPaintDevice* device = painter.device();
    qreal ratio = device->devicePixelRatioF();
    return QRectF(0, 0, device->width() * ratio, device->height() * ratio).toAlignedRect();
}

// Draws a view tree from the bottom up, leaving out of each view's own
// drawing what opaque views drawn later cover: on the playing deck the
// record covers most of the platter and the platter most of the deck's
// surface, and each of them is repainted at every motion tick.
class TreePainter {
public:
    TreePainter(QPainter& painter, const View& top, const QTransform& topToDevice)
        : m_painter(painter)
    {
        int order = 0;
        findCovers(top, topToDevice, painter.opacity(), false, order);
        // What the views from each cover on cover together.
        m_coveredFrom.resize(m_covers.size() + 1);
        for (size_t i = m_covers.size(); i-- > 0;)
            m_coveredFrom[i] = m_coveredFrom[i + 1] + m_covers[i].pixels;
    }

    const QRegion& coveredByAll() const { return m_coveredFrom.front(); }

    void paintView(const View& view)
    {
        float alpha = view.presentationAlpha();
        if (view.isHidden() || alpha <= 0)
            return;
        const QRegion& covered = coveredAbove(m_order++);
        m_painter.save();
        m_painter.setOpacity(m_painter.opacity() * alpha);
        if (view.clipsToBounds())
            m_painter.setClipRect(toQRectF(view.bounds()), Qt::IntersectClip);
        // Content drawing may change the painter's state; the children must
        // not see it, nor the clip that leaves out what covers this view.
        m_painter.save();
        QRect drawn = m_painter.deviceTransform().mapRect(toQRectF(view.bounds())).toAlignedRect();
        if (covered.intersects(drawn))
            clipOut(covered);
        view.drawContent(m_painter);
        m_painter.restore();
        for (const auto& child : view.subviews())
            paintPlacedView(*child);
        m_painter.restore();
    }

    void paintPlacedView(const View& view)
    {
        if (view.isHidden())
            return;
        m_painter.save();
        m_painter.setTransform(toQTransform(view.presentationTransformToSuperview()), true);
        paintView(view);
        m_painter.restore();
    }

    // Fills the device with `colour` wherever the tree leaves it uncovered.
    void fillUncovered(const QColor& colour)
    {
        m_painter.save();
        QRect everywhere = devicePixels(m_painter);
        clipInDevicePixels(m_painter, QRegion(everywhere) - coveredByAll());
        qreal ratio = m_painter.device()->devicePixelRatioF();
        m_painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
        m_painter.fillRect(everywhere, colour);
        m_painter.restore();
    }

private:
    // Limits drawing to where `covered` does not reach.
    void clipOut(const QRegion& covered)
    {
        clipInDevicePixels(m_painter, QRegion(devicePixels(m_painter)) - covered);
    }

    struct Cover {
        // The view's place in drawing order.
        int order;
        QRegion pixels;
    };

    // Walks the tree in drawing order, as paintView does.
    void findCovers(const View& view, const QTransform& boundsToDevice, qreal opacity, bool clipped, int& order)
    {
        float alpha = view.presentationAlpha();
        if (view.isHidden() || alpha <= 0)
            return;
        opacity *= alpha;
        int mine = order++;
        // Under a clipping ancestor a view may show less than it draws.
        if (opacity >= 1 && !clipped) {
            QRegion pixels = coveredByContent(view, boundsToDevice);
            if (worthClipping(pixels))
                m_covers.push_back({ mine, std::move(pixels) });
        }
        for (const auto& child : view.subviews()) {
            if (!child->isHidden())
                findCovers(*child, toQTransform(child->presentationTransformToSuperview()) * boundsToDevice, opacity,
                           clipped || view.clipsToBounds(), order);
        }
    }

    // What the views drawn after the one at `order` cover.
    const QRegion& coveredAbove(int order)
    {
        while (m_nextCover < m_covers.size() && m_covers[m_nextCover].order <= order)
            ++m_nextCover;
        return m_coveredFrom[m_nextCover];
    }

    QPainter& m_painter;
    std::vector<Cover> m_covers;
    std::vector<QRegion> m_coveredFrom;
    int m_order { 0 };
    size_t m_nextCover { 0 };
};

}

void paintView(QPainter& painter, const View& view)
{
    TreePainter(painter, view, painter.deviceTransform()).paintView(view);
}

void paintPlacedView(QPainter& painter, const View& view)
{
    QTransform placement = toQTransform(view.presentationTransformToSuperview());
    TreePainter(painter, view, placement * painter.deviceTransform()).paintPlacedView(view);
}

void paintPlacedViewOver(QPainter& painter, const View& view, const QColor& backdrop)
{
    QTransform placement = toQTransform(view.presentationTransformToSuperview());
    TreePainter tree(painter, view, placement * painter.deviceTransform());
    tree.fillUncovered(backdrop);
    tree.paintPlacedView(view);
}

QRectF paintedAreaInWindow(const View& view)
{
    QTransform toWindow;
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
