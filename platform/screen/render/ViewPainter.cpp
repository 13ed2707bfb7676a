// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen/render/ViewPainter.h"

#include "platform/screen/QtConversions.h"
#include "platform/screen/View.h"
#include "platform/screen/render/CoverFinder.h"
#include "platform/screen/render/DrawingOrder.h"
#include "platform/screen/render/PictureDrawing.h"

#include <QColor>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRectF>
#include <QRegion>
#include <QTransform>

#include <optional>
#include <vector>

namespace platform {
namespace {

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
        , m_order(top, topToDevice, painter.opacity())
        , m_covers(findCovers(m_order, m_area))
    {
        // What the views from each cover on cover together.
        m_coveredFrom.resize(m_covers.size() + 1);
        for (size_t i = m_covers.size(); i-- > 0;)
            m_coveredFrom[i] = m_coveredFrom[i + 1] + m_covers[i].pixels;
        m_uncoveredFrom.resize(m_coveredFrom.size());
    }

    // Draws the top view in the painter's current coordinates, taken as its
    // bounds.
    void paintTop()
    {
        if (!m_order.places().empty())
            paint(0);
    }

    // The same, the painter's coordinates taken as the top view's
    // superview's.
    void paintTopPlaced()
    {
        if (!m_order.places().empty())
            paintPlaced(0);
    }

    // Fills the device with `colour` wherever the tree leaves it uncovered.
    void fillUncovered(const QColor& colour)
    {
        m_painter.save();
        clipInDevicePixels(m_painter, uncoveredFrom(0));
        qreal ratio = m_painter.device()->devicePixelRatioF();
        m_painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
        m_painter.fillRect(m_area, colour);
        m_painter.restore();
    }

private:
    void paintPlaced(std::size_t index)
    {
        m_painter.save();
        m_painter.setTransform(m_order.places()[index].placement, true);
        paint(index);
        m_painter.restore();
    }

    // Draws the view at `index` in drawing order and its tree, the painter's
    // current coordinates taken as its bounds.
    void paint(std::size_t index)
    {
        const DrawingOrder::Place& place = m_order.places()[index];
        const View& view = *place.view;
        m_nextPlace = index + 1;
        const std::size_t coversAbove = firstCoverAbove(index);
        const QRegion& covered = m_coveredFrom[coversAbove];
        m_painter.save();
        m_painter.setOpacity(place.opacity);
        if (view.clipsToBounds())
            m_painter.setClipRect(toQRectF(view.bounds()), Qt::IntersectClip);
        // Content drawing may change the painter's state; the children must
        // not see it, nor the clip that leaves out what covers this view.
        m_painter.save();
        QRect drawn = m_painter.deviceTransform().mapRect(toQRectF(view.bounds())).toAlignedRect();
        // What lies outside the repainted area stays as it is on the screen.
        bool repainted = m_repainted.isEmpty() || m_repainted.intersects(drawn);
        if (repainted && covered.intersects(drawn))
            clipInDevicePixels(m_painter, uncoveredFrom(coversAbove));
        if (repainted)
            view.drawContent(m_painter);
        m_painter.restore();
        if (repainted || !view.clipsToBounds()) {
            // Each child's tree ends where the next child's begins.
            while (m_nextPlace < place.end)
                paintPlaced(m_nextPlace);
        }
        // Passed over, the children still hold their places in drawing
        // order, by which the covers of the views after them are found.
        m_nextPlace = place.end;
        m_painter.restore();
    }

    // The device pixels being painted: a window repaints only what changed.
    static QRect repaintedArea(const QPainter& painter)
    {
        QRect everywhere = devicePixels(painter);
        QRegion clip = painter.paintEngine()->systemClip();
        return clip.isEmpty() ? everywhere : clip.boundingRect() & everywhere;
    }

    // The first of the covers drawn after the view at `place`: views are
    // painted in drawing order, so the answer only moves on.
    std::size_t firstCoverAbove(std::size_t place)
    {
        while (m_nextCover < m_covers.size() && m_covers[m_nextCover].place <= place)
            ++m_nextCover;
        return m_nextCover;
    }

    // The repainted area less what the covers from `cover` on cover. Views
    // beneath the same covers share it: the record's parts and the platter
    // beneath the tone arm would each make it anew.
    const QRegion& uncoveredFrom(std::size_t cover)
    {
        std::optional<QRegion>& uncovered = m_uncoveredFrom[cover];
        if (!uncovered)
            uncovered = QRegion(m_area) - m_coveredFrom[cover];
        return *uncovered;
    }

    QPainter& m_painter;
    // Empty when the whole device is painted.
    QRegion m_repainted;
    QRect m_area;
    DrawingOrder m_order;
    std::vector<Cover> m_covers;
    std::vector<QRegion> m_coveredFrom;
    std::vector<std::optional<QRegion>> m_uncoveredFrom;
    std::size_t m_nextPlace { 0 };
    std::size_t m_nextCover { 0 };
};

}

void paintView(QPainter& painter, const View& view)
{
    TreePainter(painter, view, painter.deviceTransform()).paintTop();
}

void paintPlacedView(QPainter& painter, const View& view)
{
    QTransform placement = toQTransform(view.presentationTransformToSuperview());
    TreePainter(painter, view, placement * painter.deviceTransform()).paintTopPlaced();
}

void paintPlacedViewOver(QPainter& painter, const View& view, const QColor& backdrop)
{
    QTransform placement = toQTransform(view.presentationTransformToSuperview());
    TreePainter tree(painter, view, placement * painter.deviceTransform());
    tree.fillUncovered(backdrop);
    tree.paintTopPlaced();
}

}
