// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Internal to platform/: the views of a tree in the order they are drawn,
// bottom first. The painter and the cover finder read one list made per
// repaint, and the changed area one made per change, so none of them counts
// drawing order by itself and none can count it differently.

#include <QTransform>

#include <cstddef>
#include <optional>
#include <vector>

namespace platform {

class View;

class DrawingOrder {
public:
    struct Place {
        const View* view;
        // From the view's bounds to its superview's coordinates, as the
        // screen shows it now.
        QTransform placement;
        QTransform boundsToDevice;
        // The view's presentation alpha times its ancestors'.
        qreal opacity;
        // Under a clipping ancestor a view may show less than it draws.
        bool clipped;
        // The place after its last descendant's.
        std::size_t end;
    };

    // The places of `top`'s tree, `top` placed on the device by
    // `topToDevice` and drawn at `opacity`. A hidden or fully transparent
    // view takes no place, nor does anything in its tree.
    DrawingOrder(const View& top, const QTransform& topToDevice, qreal opacity = 1);

    const std::vector<Place>& places() const { return m_places; }
    // Empty when `view` is not drawn.
    std::optional<std::size_t> placeOf(const View& view) const;

private:
    void add(const View& view, const QTransform& placement, const QTransform& boundsToDevice, qreal opacity,
             bool clipped);

    std::vector<Place> m_places;
};

}
