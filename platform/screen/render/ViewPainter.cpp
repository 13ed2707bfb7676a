// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen/render/ViewPainter.h"

#include "platform/screen/ImageView.h"
#include "platform/screen/render/PictureDrawing.h"
#include "platform/screen/render/RegionUnion.h"
#include "platform/screen/View.h"

#include <QColor>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRectF>
#include <QRegion>
#include <QTransform>

#include <vector>

namespace platform {
namespace {

// The device pixels `view`'s tree may draw, given the transform from its
// bounds to the device.
QRegion paintedArea(const View& view, const QTransform& toDevice)
{
    const auto* imageView = dynamic_cast<const ImageView*>(&view);
    QRegion area;
    if (imageView && imageView->image() && view.backgroundColor().isClear())
        area = reachedPixels(toDevice, toQRectF(view.bounds()), *imageView->image());
    else
        area = toDevice.mapRect(toQRectF(view.bounds())).toAlignedRect();
    if (view.clipsToBounds())
        return area;
    for (const auto& child : view.subviews())
        area += paintedArea(*child, toQTransform(child->presentationTransformToSuperview()) * toDevice);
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

// Whether `view` is drawn at all, and so takes a place in drawing order: a
// hidden or fully transparent view is not, nor is anything in its tree.
bool isShown(const View& view)
{
    return !view.isHidden() && view.presentationAlpha() > 0;
}

// How many views of `view`'s tree take a place in drawing order.
int shownViews(const View& view)
{
    if (!isShown(view))
        return 0;
    int count = 1;
    for (const auto& child : view.subviews())
        count += shownViews(*child);
    return count;
}

// What the opaque views of a tree cover, in drawing order, in device
// pixels.
class CoverFinder {
public:
    struct Cover {
        // The view's place in drawing order.
        int order;
        QRegion pixels;
    };

    // Walks the tree as TreePainter draws it. Only covers within `limit`
    // count (everywhere when it is null), and with a `watched` view only
    // those drawn after it and its descendants; their last place in drawing
    // order is kept.
    CoverFinder(const View& top, const QTransform& topToDevice, qreal opacity, QRect limit, const View* watched = nullptr)
        : m_limit(limit)
        , m_watched(watched)
    {
        int order = 0;
        find(top, topToDevice, opacity, false, order);
    }

    std::vector<Cover>& covers() { return m_covers; }
    // -1 when `watched` is not drawn.
    int watchedLast() const { return m_watchedLast; }

private:
    void find(const View& view, const QTransform& boundsToDevice, qreal opacity, bool clipped, int& order)
    {
        if (!isShown(view))
            return;
        opacity *= view.presentationAlpha();
        int mine = order++;
        // Under a clipping ancestor a view may show less than it draws.
        if (opacity >= 1 && !clipped && (!m_watched || m_watchedLast >= 0) && withinLimit(view, boundsToDevice)) {
            QRegion pixels = coveredByContent(view, boundsToDevice);
            if (!m_limit.isNull())
                pixels &= m_limit;
            if (worthClipping(pixels))
                m_covers.push_back({ mine, std::move(pixels) });
        }
        for (const auto& child : view.subviews()) {
            if (!child->isHidden())
                find(*child, toQTransform(child->presentationTransformToSuperview()) * boundsToDevice, opacity,
                     clipped || view.clipsToBounds(), order);
        }
        if (&view == m_watched)
            m_watchedLast = order - 1;
    }

    bool withinLimit(const View& view, const QTransform& boundsToDevice) const
    {
        return m_limit.isNull() || boundsToDevice.mapRect(toQRectF(view.bounds())).toAlignedRect().intersects(m_limit);
    }

    QRect m_limit;
    const View* m_watched;
    int m_watchedLast { -1 };
    std::vector<Cover> m_covers;
};

// Draws a view tree from the bottom up, leaving out of each view's own
// drawing what opaque views drawn later cover: on the playing deck the
// record covers most of the platter and the platter most of the deck's
// surface, and each of them is repainted at every motion tick.
class TreePainter {
public:
    TreePainter(QPainter& painter, const View& top, const QTransform& topToDevice)
        : m_painter(painter)
        , m_repainted(painter.paintEngine()->systemClip())
        , m_area(repaintedArea(painter))
        , m_covers(std::move(CoverFinder(top, topToDevice, painter.opacity(), m_area).covers()))
    {
        // What the views from each cover on cover together.
        m_coveredFrom.resize(m_covers.size() + 1);
        for (size_t i = m_covers.size(); i-- > 0;)
            m_coveredFrom[i] = m_coveredFrom[i + 1] + m_covers[i].pixels;
    }

    const QRegion& coveredByAll() const { return m_coveredFrom.front(); }

    void paintView(const View& view)
    {
        if (!isShown(view))
            return;
        const QRegion& covered = coveredAbove(m_order++);
        m_painter.save();
        m_painter.setOpacity(m_painter.opacity() * view.presentationAlpha());
        if (view.clipsToBounds())
            m_painter.setClipRect(toQRectF(view.bounds()), Qt::IntersectClip);
        // Content drawing may change the painter's state; the children must
        // not see it, nor the clip that leaves out what covers this view.
        m_painter.save();
        QRect drawn = m_painter.deviceTransform().mapRect(toQRectF(view.bounds())).toAlignedRect();
        // What lies outside the repainted area stays as it is on the screen.
        bool repainted = m_repainted.isEmpty() || m_repainted.intersects(drawn);
        if (repainted && covered.intersects(drawn))
            clipOut(covered);
        if (repainted)
            view.drawContent(m_painter);
        m_painter.restore();
        if (repainted || !view.clipsToBounds()) {
            for (const auto& child : view.subviews())
                paintPlacedView(*child);
        } else {
            // Passed over, the children still hold their places in drawing
            // order, by which the covers of the views after them are found.
            for (const auto& child : view.subviews())
                m_order += shownViews(*child);
        }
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
        QRect everywhere = m_area;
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
        clipInDevicePixels(m_painter, QRegion(m_area) - covered);
    }

    // The device pixels being painted: a window repaints only what changed.
    static QRect repaintedArea(const QPainter& painter)
    {
        QRect everywhere = devicePixels(painter);
        QRegion clip = painter.paintEngine()->systemClip();
        return clip.isEmpty() ? everywhere : clip.boundingRect() & everywhere;
    }

    // What the views drawn after the one at `order` cover.
    const QRegion& coveredAbove(int order)
    {
        while (m_nextCover < m_covers.size() && m_covers[m_nextCover].order <= order)
            ++m_nextCover;
        return m_coveredFrom[m_nextCover];
    }

    QPainter& m_painter;
    // Empty when the whole device is painted.
    QRegion m_repainted;
    QRect m_area;
    std::vector<CoverFinder::Cover> m_covers;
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

QRegion changedAreaOnDevice(const View& view, const View& top, const QTransform& topToDevice)
{
    QTransform viewToTop;
    for (const View* ancestor = &view; ancestor && ancestor != &top; ancestor = ancestor->superview())
        viewToTop *= toQTransform(ancestor->presentationTransformToSuperview());
    QTransform placement = toQTransform(top.presentationTransformToSuperview());
    std::vector<QRect> widened;
    for (const QRect& rect : paintedArea(view, viewToTop * placement * topToDevice))
        widened.push_back(rect.adjusted(-1, -1, 1, 1));
    QRegion changed = unionOf(widened);
    CoverFinder finder(top, placement * topToDevice, 1, changed.boundingRect(), &view);
    if (finder.watchedLast() < 0)
        return changed;
    for (const CoverFinder::Cover& cover : finder.covers()) {
        if (cover.order > finder.watchedLast() && cover.pixels.intersects(changed))
            changed -= cover.pixels;
    }
    return changed;
}

}
