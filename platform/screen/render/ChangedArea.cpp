// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen/render/ChangedArea.h"

#include "platform/screen/QtConversions.h"
#include "platform/screen/View.h"
#include "platform/screen/render/CoverFinder.h"
#include "platform/screen/render/DrawingOrder.h"
#include "platform/screen/render/RegionUnion.h"

#include <QRegion>
#include <QTransform>

#include <vector>

namespace platform {
namespace {

// The device pixels `view`'s tree may draw, given the transform from its
// bounds to the device. Hidden views count too: a view that has just been
// hidden must still be repainted away.
QRegion paintedArea(const View& view, const QTransform& toDevice)
{
    QRegion area = view.deviceCoverage(View::Coverage::reached, toDevice);
    if (view.clipsToBounds())
        return area;
    for (const auto& child : view.subviews())
        area += paintedArea(*child, toQTransform(child->presentationTransformToSuperview()) * toDevice);
    return area;
}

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
    DrawingOrder order(top, placement * topToDevice);
    std::optional<std::size_t> place = order.placeOf(view);
    if (!place)
        return changed;
    // Only what is drawn after the view and all of its tree covers it.
    for (const Cover& cover : findCovers(order, changed.boundingRect(), order.places()[*place].end)) {
        if (cover.pixels.intersects(changed))
            changed -= cover.pixels;
    }
    return changed;
}

}
