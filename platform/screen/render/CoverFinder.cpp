// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen/render/CoverFinder.h"

#include "platform/screen/QtConversions.h"
#include "platform/screen/View.h"
#include "platform/screen/render/DrawingOrder.h"

#include <QRectF>

namespace platform {
namespace {

// Clipping a view has a cost of its own, and turns a plain copy of its
// pixels into work span by span: covers smaller than this are left alone.
bool worthClipping(const QRegion& covered)
{
    constexpr int leastSide = 64;
    QRect bounds = covered.boundingRect();
    return bounds.width() >= leastSide && bounds.height() >= leastSide;
}

bool withinLimit(const DrawingOrder::Place& place, QRect limit)
{
    return limit.isNull()
        || place.boundsToDevice.mapRect(toQRectF(place.view->bounds())).toAlignedRect().intersects(limit);
}

}

std::vector<Cover> findCovers(const DrawingOrder& order, QRect limit, std::size_t from)
{
    std::vector<Cover> covers;
    const auto& places = order.places();
    for (std::size_t index = from; index < places.size(); ++index) {
        const DrawingOrder::Place& place = places[index];
        if (place.opacity < 1 || place.clipped || !withinLimit(place, limit))
            continue;
        QRegion pixels = place.view->deviceCoverage(View::Coverage::opaque, place.boundsToDevice);
        if (!limit.isNull())
            pixels &= limit;
        if (worthClipping(pixels))
            covers.push_back({ index, std::move(pixels) });
    }
    return covers;
}

}
