// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/screen/Color.h"
#include "platform/screen/View.h"

#include <vector>

namespace platform {

// A line through points, in the view's own coordinates, drawn as a display
// trace: a soft glow under a sharp line. It takes no touches.
class CurveView : public View {
public:
    explicit CurveView(Rect frame = {});

    const std::vector<Point>& points() const { return m_points; }
    void setPoints(std::vector<Point> points);
    void setLineColor(Color color);

    void drawContent(QPainter& painter) const override;

private:
    std::vector<Point> m_points;
    Color m_lineColor { Color::white() };
};

}
