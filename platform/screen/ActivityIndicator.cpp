// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen/ActivityIndicator.h"

#include "platform/screen/services/Timer.h"
#include "platform/screen/QtConversions.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr int spokeCount = 12;
// One turn of the wheel a second, a spoke at a time.
constexpr double stepSeconds = 1.0 / spokeCount;
// The size of the large indicator, taken when no frame size is given.
constexpr float defaultSize = 37;

Rect withDefaultSize(Rect frame)
{
    if (frame.width() <= 0 || frame.height() <= 0)
        frame.size = { defaultSize, defaultSize };
    return frame;
}

}

ActivityIndicator::ActivityIndicator(Rect frame)
    : View(withDefaultSize(frame))
{
    setUserInteractionEnabled(false);
    setHidden(true);
}

ActivityIndicator::~ActivityIndicator()
{
    // The timer's action points at this indicator.
    if (m_timer)
        m_timer->invalidate();
}

void ActivityIndicator::startAnimating()
{
    if (m_animating)
        return;
    m_animating = true;
    setHidden(false);
    m_timer = Timer::scheduled(stepSeconds, [this] { step(); });
}

void ActivityIndicator::stopAnimating()
{
    if (!m_animating)
        return;
    m_animating = false;
    m_timer->invalidate();
    m_timer.reset();
    setHidden(true);
}

void ActivityIndicator::step()
{
    m_phase = (m_phase + 1) % spokeCount;
    setNeedsDisplay();
    m_timer = Timer::scheduled(stepSeconds, [this] { step(); });
}

// Twelve spokes round the centre, the leading one brightest and the ones
// behind it fading, so that the brightness appears to run round.
void ActivityIndicator::drawContent(QPainter& painter) const
{
    View::drawContent(painter);
    const Rect area = bounds();
    const qreal radius = std::min(area.width(), area.height()) / 2;
    const qreal inner = radius * 0.45;
    const qreal thickness = std::max<qreal>(1, radius * 0.2);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(area.width() / 2, area.height() / 2);
    QColor color = toQColor(Color::white());
    for (int spoke = 0; spoke < spokeCount; ++spoke) {
        int behind = (m_phase - spoke + spokeCount) % spokeCount;
        color.setAlphaF(static_cast<float>(1.0 - 0.75 * behind / (spokeCount - 1)));
        painter.setPen(QPen(color, thickness, Qt::SolidLine, Qt::RoundCap));
        double angle = 2 * M_PI * spoke / spokeCount;
        QPointF direction(std::sin(angle), -std::cos(angle));
        painter.drawLine(direction * (inner + thickness / 2), direction * (radius - thickness / 2));
    }
    painter.restore();
}

}
