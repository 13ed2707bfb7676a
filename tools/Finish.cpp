// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/Finish.h"

#include "tools/Canvas.h"
#include "tools/Texture.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

namespace tools {

// Paints the look that panels and controls share. The metal is computed pixel by pixel over a
// whole Canvas, while the key cap, lamp, screw and engraved text are layered shapes on the
// caller's QPainter, drawn from back to front because later paint covers earlier. Each of those
// four pairs save with restore, so the caller gets its pen, brush and font back unchanged.
void Finish::fillBrushedMetal(Canvas& canvas, std::uint32_t seed, double base)
{
    const int width = canvas.image().width();
    Texture texture(seed);
    const auto grain = texture.brushed(width, canvas.image().height());
    const double portraitWidth = canvas.size().width();
    canvas.forEachPixel([&](double x, double y, QRgb) {
        // x and y are in points, but the grain holds one value per pixel, row after row, so both
        // are scaled before they index it.
        const int px = static_cast<int>(x * Canvas::pixelsPerPoint);
        const int py = static_cast<int>(y * Canvas::pixelsPerPoint);
        // The last term is a slope from -7 at x = 0 to +7 at the far side, which leaves the mean
        // at `base`.
        double grey = base + grain[static_cast<size_t>(py) * width + px] * 7 + 14 * (x / portraitWidth - 0.5);
        // The top edge as seen on screen is the high end of x here, so it gets the bright bevel
        // and the low end the dark one.
        if (x > portraitWidth - 1.5)
            grey += 38;
        if (x < 1.5)
            grey -= 25;
        return Texture::shade(qRgb(0, 0, 3), grey);
    });
}

QFont Finish::font(double size, bool bold)
{
    QFont font("DejaVu Sans");
    font.setPointSizeF(size);
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

void Finish::drawKeyCap(QPainter& painter, const QRectF& rect, double cornerRadius, bool pressed)
{
    painter.save();
    // The well the key sits in.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(8, 8, 10));
    // Reaches 1.5 beyond the key on each side; the radius grows by the same amount to keep the
    // corners parallel.
    painter.drawRoundedRect(rect.adjusted(-1.5, -1.5, 1.5, 1.5), cornerRadius + 1.5, cornerRadius + 1.5);
    // The cap: lit from the top, darker below; a pressed key sits lower and
    // catches less light.
    const QRectF cap = pressed ? rect.adjusted(0.8, 1.2, -0.8, -0.4) : rect;
    QLinearGradient side(cap.topLeft(), cap.bottomLeft());
    side.setColorAt(0, pressed ? QColor(92, 94, 100) : QColor(128, 130, 138));
    side.setColorAt(1, QColor(22, 22, 26));
    painter.setBrush(side);
    painter.drawRoundedRect(cap, cornerRadius, cornerRadius);
    // Set in further at the bottom than at the top, so more of the dark side shows below the face.
    const QRectF face = cap.adjusted(1.6, 1.2, -1.6, -2.4);
    QLinearGradient top(face.topLeft(), face.bottomLeft());
    top.setColorAt(0, pressed ? QColor(58, 60, 66) : QColor(78, 80, 88));
    top.setColorAt(1, pressed ? QColor(38, 39, 44) : QColor(46, 47, 53));
    painter.setBrush(top);
    painter.drawRoundedRect(face, cornerRadius * 0.8, cornerRadius * 0.8);
    // A thin highlight along the top edge of the face.
    painter.setPen(QPen(QColor(255, 255, 255, pressed ? 40 : 80), 0.7));
    painter.drawLine(QPointF(face.left() + cornerRadius, face.top() + 0.4), QPointF(face.right() - cornerRadius, face.top() + 0.4));
    painter.restore();
}

void Finish::drawLamp(QPainter& painter, QPointF centre, double radius, QColor colour, bool lit)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    if (lit) {
        // The halo reaches 3.2 radii out, so a lit lamp needs free space around it. It fades to
        // the same colour at zero alpha, which leaves no visible rim.
        QRadialGradient glow(centre, radius * 3.2);
        QColor halo = colour;
        halo.setAlpha(120);
        glow.setColorAt(0, halo);
        halo.setAlpha(0);
        glow.setColorAt(1, halo);
        painter.setBrush(glow);
        painter.drawEllipse(centre, radius * 3.2, radius * 3.2);
    }
    // The gradient's centre sits up and to the left, so the bright spot looks like light from
    // above.
    QRadialGradient body(centre - QPointF(radius * 0.3, radius * 0.4), radius * 1.3);
    body.setColorAt(0, lit ? colour.lighter(170) : colour.darker(260));
    body.setColorAt(1, lit ? colour : colour.darker(500));
    painter.setBrush(body);
    painter.setPen(QPen(QColor(0, 0, 0, 180), 0.5));
    painter.drawEllipse(centre, radius, radius);
    painter.restore();
}

void Finish::drawScrew(QPainter& painter, QPointF centre, double radius)
{
    painter.save();
    QRadialGradient head(centre - QPointF(0, radius * 0.5), radius * 1.5);
    head.setColorAt(0, QColor(180, 182, 190));
    head.setColorAt(1, QColor(50, 51, 56));
    painter.setPen(QPen(QColor(10, 10, 12), 0.5));
    painter.setBrush(head);
    painter.drawEllipse(centre, radius, radius);
    painter.setPen(QPen(QColor(20, 20, 24), radius * 0.35));
    painter.drawLine(centre + QPointF(-radius * 0.6, radius * 0.3), centre + QPointF(radius * 0.6, -radius * 0.3));
    painter.restore();
}

void Finish::drawEngraved(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, QColor colour)
{
    painter.save();
    painter.setFont(font);
    // The dark copy goes first, 0.6 lower; the coloured text then covers all but its lower edge.
    painter.setPen(QColor(0, 0, 0, 170));
    painter.drawText(rect.translated(0, 0.6), Qt::AlignCenter, text);
    painter.setPen(colour);
    painter.drawText(rect, Qt::AlignCenter, text);
    painter.restore();
}

}
