// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen/render/DrawingOrder.h"

#include "platform/screen/QtConversions.h"
#include "platform/screen/View.h"

namespace platform {
namespace {

// Alpha is tested on the view alone; ancestors need no check, because the walk never goes below a
// view that fails this.
bool isShown(const View& view)
{
    return !view.isHidden() && view.presentationAlpha() > 0;
}

}

DrawingOrder::DrawingOrder(const View& top, const QTransform& topToDevice, qreal opacity)
{
    add(top, toQTransform(top.presentationTransformToSuperview()), topToDevice, opacity, false);
}

std::optional<std::size_t> DrawingOrder::placeOf(const View& view) const
{
    for (std::size_t place = 0; place < m_places.size(); ++place) {
        if (m_places[place].view == &view)
            return place;
    }
    return std::nullopt;
}

void DrawingOrder::add(const View& view, const QTransform& placement, const QTransform& boundsToDevice, qreal opacity,
                       bool clipped)
{
    if (!isShown(view))
        return;
    opacity *= view.presentationAlpha();
    // Kept as an index, since the recursive calls push to m_places and may reallocate it, leaving
    // a reference dangling.
    std::size_t mine = m_places.size();
    m_places.push_back({ &view, placement, boundsToDevice, opacity, clipped, 0 });
    for (const auto& child : view.subviews()) {
        if (!isShown(*child))
            continue;
        QTransform childPlacement = toQTransform(child->presentationTransformToSuperview());
        // Qt applies the left factor first: child to this view, then to the device. This view's
        // own clipping marks its descendants, not itself.
        add(*child, childPlacement, childPlacement * boundsToDevice, opacity, clipped || view.clipsToBounds());
    }
    // Known only once the subtree is added: a top with two leaf children gets end 3, the leaves 2
    // and 3.
    m_places[mine].end = m_places.size();
}

}
