// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen/CurveView.h"

#include "platform/screen/QtConversions.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

namespace platform {

namespace {

// Draws a list of points, in the view's own coordinates, as one joined line over a wider, fainter
// glow. New points or a new colour cause a redraw only when they differ, and fewer than two points
// draw no line.
constexpr qreal lineWidth = 1.6;
constexpr qreal glowWidth = 4;
constexpr int glowAlpha = 70;

}

CurveView::CurveView(Rect frame)
    : View(frame)
{
    setUserInteractionEnabled(false);
    setBackgroundColor(Color::clear());
}

void CurveView::setPoints(std::vector<Point> points)
{
    if (points == m_points)
        return;
    m_points = std::move(points);
    setNeedsDisplay();
}

void CurveView::setLineColor(Color color)
{
    if (color == m_lineColor)
        return;
    m_lineColor = color;
    setNeedsDisplay();
}

void CurveView::drawContent(QPainter& painter) const
{
    View::drawContent(painter);
    if (m_points.size() < 2)
        return;
    QPainterPath path(QPointF(m_points.front().x, m_points.front().y));
    for (size_t i = 1; i < m_points.size(); ++i)
        path.lineTo(m_points[i].x, m_points[i].y);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Points may lie outside the view, and the glow reaches 2 beyond the path; the clip cuts both
    // at the edges.
    painter.setClipRect(QRectF(0, 0, bounds().width(), bounds().height()));
    painter.setBrush(Qt::NoBrush);
    QColor glow = toQColor(m_lineColor);
    // This replaces the line colour's own alpha, so a translucent line does not get a fainter
    // glow.
    glow.setAlpha(glowAlpha);
    painter.setPen(QPen(glow, glowWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
    // The line goes on last, or the glow would tint it. It covers 0.8 on each side of the path,
    // leaving 1.2 of glow showing.
    painter.setPen(QPen(toQColor(m_lineColor), lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
    painter.restore();
}

}
