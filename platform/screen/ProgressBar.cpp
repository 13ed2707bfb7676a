// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen/ProgressBar.h"

#include "platform/screen/QtConversions.h"
#include "platform/screen/WidgetStyle.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace platform {

namespace {

// The bar's track is this thick, centred in a taller frame.
constexpr float trackThickness = 9;

}

ProgressBar::ProgressBar(Rect frame)
    : View(frame)
{
}

void ProgressBar::setProgress(float progress)
{
    // NaN compares false both ways and would slip through the clamp.
    progress = progress >= 0 ? std::min(progress, 1.f) : 0;
    if (progress == m_progress)
        return;
    m_progress = progress;
    setNeedsDisplay();
}

void ProgressBar::drawContent(QPainter& painter) const
{
    View::drawContent(painter);
    const Rect area = bounds();
    const qreal thickness = std::min(area.height(), trackThickness);
    const QRectF track(0, (area.height() - thickness) / 2, area.width(), thickness);
    const qreal radius = thickness / 2;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath trackShape;
    trackShape.addRoundedRect(track, radius, radius);
    painter.fillPath(trackShape, toQColor(WidgetStyle::surface));
    if (m_progress > 0) {
        // Clipping the filled part to the track keeps the rounded ends even
        // when the fill is shorter than the rounding.
        painter.setClipPath(trackShape);
        painter.fillRect(QRectF(track.x(), track.y(), track.width() * m_progress, track.height()),
                         toQColor(WidgetStyle::accent));
        painter.setClipping(false);
    }
    painter.setPen(QPen(toQColor(WidgetStyle::border), 1));
    painter.drawPath(trackShape);
    painter.restore();
}

}
