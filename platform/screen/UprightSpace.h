// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/screen/Geometry.h"

#include <QPainter>

namespace platform {

// Widgets that lie unturned in the landscape window (the tab bar, the table
// view) lay their content out in upright coordinates: u to the right and v
// downwards as a person sees the landscape screen, on which the view's
// portrait +x points up and +y to the right. The upright area of a view
// whose bounds are w x h points is h x w.
struct UprightSpace {
    float viewWidth { 0 };
    float viewHeight { 0 };

    static UprightSpace of(Rect bounds) { return { bounds.width(), bounds.height() }; }

    Size size() const { return { viewHeight, viewWidth }; }
    Point fromView(Point p) const { return { p.y, viewWidth - p.x }; }
    Point toView(Point p) const { return { viewWidth - p.y, p.x }; }
    Rect toView(Rect r) const { return { viewWidth - r.maxY(), r.x(), r.height(), r.width() }; }
    // Makes the painter draw in upright coordinates.
    void applyTo(QPainter& painter) const
    {
        painter.translate(viewWidth, 0);
        painter.rotate(90);
    }
};

}
