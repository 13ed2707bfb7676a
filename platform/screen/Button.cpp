// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen/Button.h"

#include "platform/screen/TextLayout.h"
#include "platform/screen/QtConversions.h"
#include "platform/screen/WidgetStyle.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace platform {

namespace {

// Draws a rounded button with a title and runs its action on touch down. The setters store a value
// and ask for a redraw only when it has changed. The touch handlers drive m_highlighted, which
// drawContent() shows as a tint and an accent border.
constexpr float titlePadding = 6;
const Font titleFont = Font::boldSystemFont(15);

}

Button::Button(Rect frame)
    : View(frame)
{
}

void Button::setTitle(const std::string& title)
{
    if (title == m_title)
        return;
    m_title = title;
    setNeedsDisplay();
}

void Button::setTitleColor(Color color)
{
    if (color == m_titleColor)
        return;
    m_titleColor = color;
    setNeedsDisplay();
}

void Button::setTitleShadowColor(Color color)
{
    if (color == m_titleShadowColor)
        return;
    m_titleShadowColor = color;
    setNeedsDisplay();
}

void Button::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    // A disabled button ignores moves, so the highlight is dropped here; the redraw below covers
    // both changes.
    if (!enabled)
        m_highlighted = false;
    setNeedsDisplay();
}

void Button::setHighlighted(bool highlighted)
{
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    setNeedsDisplay();
}

// A disabled button swallows its touches: a tap on it must not reach the
// views beneath.
void Button::touchesBegan(const TouchSet&)
{
    if (!m_enabled)
        return;
    // The highlight comes before the action: an action that disables the button clears it again,
    // where the reverse order would leave a disabled button lit.
    setHighlighted(true);
    // The action may take the button off the screen and let go of it.
    std::shared_ptr<View> keepAlive = weak_from_this().lock();
    if (m_action)
        m_action();
}

void Button::touchesMoved(const TouchSet& touches)
{
    if (!m_enabled)
        return;
    // Sliding back onto the button lights it again but does not run the action a second time.
    if (const Touch* touch = touches.anyObject())
        setHighlighted(pointInside(touch->locationInView(this)));
}

void Button::touchesEnded(const TouchSet&)
{
    setHighlighted(false);
}

void Button::touchesCancelled(const TouchSet&)
{
    setHighlighted(false);
}

void Button::drawContent(QPainter& painter) const
{
    View::drawContent(painter);
    const Rect area = bounds();
    // The half-point inset keeps the one-point border inside the view: at 100 wide the box runs
    // from 0.5 to 99.5 and its stroke from 0 to 100. The max() stops an empty frame from giving a
    // negative size.
    const QRectF box(0.5, 0.5, std::max(0.f, area.width() - 1), std::max(0.f, area.height() - 1));
    const qreal radius = std::min<qreal>(8, box.height() / 2);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Multiplying keeps an opacity already set on the painter.
    if (!m_enabled)
        painter.setOpacity(painter.opacity() * WidgetStyle::disabledAlpha);
    QLinearGradient fill(box.topLeft(), box.bottomLeft());
    fill.setColorAt(0, toQColor(WidgetStyle::raisedTop));
    fill.setColorAt(1, toQColor(WidgetStyle::raisedBottom));
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    painter.fillPath(shape, fill);
    if (m_highlighted)
        painter.fillPath(shape, toQColor(WidgetStyle::accentShade));
    painter.setPen(QPen(toQColor(m_highlighted ? WidgetStyle::accent : WidgetStyle::border), 1));
    painter.drawPath(shape);

    TextLayout title(m_title, titleFont, area.width() - 2 * titlePadding, LineBreakMode::TruncateTail, 1);
    title.draw(painter, { titlePadding, 0, area.width() - 2 * titlePadding, area.height() }, TextAlignment::Center,
               m_titleColor, m_titleShadowColor, { 0, -1 });
    painter.restore();
}

}
