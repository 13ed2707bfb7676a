// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/PanelArt.h"

#include "tools/Canvas.h"
#include "tools/Finish.h"
#include "tools/Texture.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tools {

namespace {

constexpr double pi = std::numbers::pi;
const QColor legend(214, 216, 222);
const QColor amber(255, 150, 40);

// The knob's scale runs clockwise over 280 degrees, from 140 degrees left of
// the top (value 0) to 140 degrees right of it (value 1), as the meter turns.
constexpr double scaleStart = -140;
constexpr double scaleSweep = 280;

// The scratch pad's start/stop key as seen, at its own origin: its picture
// is kept in portrait, a quarter turn round.
const QRectF scratchKeySeen(0, 0, picture_sizes::scratchViewRunning.height, picture_sizes::scratchViewRunning.width);

// The key cap with its lamp and legend; `lit` while the motor runs.
void drawScratchKey(QPainter& painter, const QRectF& key, bool lit)
{
    Finish::drawKeyCap(painter, key, 4, lit);
    Finish::drawLamp(painter, key.topLeft() + QPointF(19, 12), 2.2, QColor(255, 50, 35), lit);
    const double sink = lit ? 0.5 : 0.0;
    const QColor ink = lit ? QColor(255, 220, 210) : legend;
    Finish::drawEngraved(painter, QRectF(key.x(), key.y() + 20 + sink, key.width(), 12), "START", Finish::font(6.5), ink);
    Finish::drawEngraved(painter, QRectF(key.x(), key.y() + 34 + sink, key.width(), 12), "STOP", Finish::font(6.5), ink);
}

QPointF onDial(QPointF centre, double degreesFromTop, double radius)
{
    const double a = degreesFromTop * pi / 180;
    return centre + QPointF(std::sin(a), -std::cos(a)) * radius;
}

// A round recess in the panel, shaded as if the light came from the top.
void drawRecess(QPainter& painter, QPointF centre, double radius)
{
    QLinearGradient rim(centre.x(), centre.y() - radius, centre.x(), centre.y() + radius);
    rim.setColorAt(0, QColor(10, 10, 12));
    rim.setColorAt(1, QColor(110, 112, 120));
    painter.setPen(Qt::NoPen);
    painter.setBrush(rim);
    painter.drawEllipse(centre, radius, radius);
    painter.setBrush(QColor(24, 25, 29));
    painter.drawEllipse(centre, radius - 1.4, radius - 1.4);
}

// The display's scales, which the live trace of the filter follows: 20 Hz to
// 20 kHz on a log scale across, +18 dB to -30 dB down.
double acrossAtFrequency(double frequency)
{
    return std::log(frequency / 20) / std::log(1000.0);
}

double downAtDecibels(double decibels)
{
    return (18 - decibels) / 48;
}

}

bool PanelArt::drawAll()
{
    return drawEffectsPanel() && drawKnobBackground() && drawKnobMeter() && drawEffectsButton(false) && drawEffectsButton(true)
        && drawScratchPad() && drawScratchKeyLit();
}

bool PanelArt::drawEffectsPanel()
{
    // Drawn as seen: 430 wide, 320 tall. The knobs (portrait frames
    // (200, 60) and (200, 134), 64 x 64) sit at seen centres (92, 88) and
    // (166, 88); the switch (272, 148, 32 x 32) at (164, 32).
    Canvas canvas(picture_sizes::effectsView);
    Finish::fillBrushedMetal(canvas, 53, 50);
    canvas.drawAsSeen([&](QPainter& painter) {
        const QPointF cutoff(92, 88);
        const QPointF resonance(166, 88);
        constexpr double recessRadius = 36;
        for (const QPointF& knob : { cutoff, resonance })
            drawRecess(painter, knob, recessRadius);
        drawRecess(painter, QPointF(164, 32), 18);
        // Each knob's name below its recess, clear of the 0 and 1 of its
        // scale, which stand inside the recess.
        const double nameTop = cutoff.y() + recessRadius + 3;
        Finish::drawEngraved(painter, QRectF(cutoff.x() - 36, nameTop, 72, 11), "CUTOFF", Finish::font(7.5), legend);
        Finish::drawEngraved(painter, QRectF(resonance.x() - 36, nameTop, 72, 11), "RESONANCE", Finish::font(7.5), legend);

        Finish::drawEngraved(painter, QRectF(16, 20, 120, 16), "LOW-PASS FILTER", Finish::font(10), legend);
        Finish::drawEngraved(painter, QRectF(184, 26, 40, 12), "ON/OFF", Finish::font(6), legend);

        // A display of what the filter does: the level falls above the
        // cutoff, with a peak there that the resonance raises.
        const QRectF display(24, 160, 382, 136);
        painter.setPen(QPen(QColor(0, 0, 0), 1));
        painter.setBrush(QColor(8, 16, 12));
        painter.drawRoundedRect(display, 6, 6);
        const QRectF plot = display.adjusted(14, 14, -14, -24);
        // Decades across, 12 dB steps down; 0 dB a little brighter.
        painter.setFont(Finish::font(6.5, false));
        for (double frequency : { 20.0, 100.0, 1000.0, 10000.0, 20000.0 }) {
            const double x = plot.left() + plot.width() * acrossAtFrequency(frequency);
            painter.setPen(QPen(QColor(40, 90, 60), 0.5));
            painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
            const char* name = frequency == 20 ? "20" : frequency == 100 ? "100" : frequency == 1000 ? "1k" : frequency == 10000 ? "10k" : "20k";
            painter.setPen(QColor(90, 200, 120));
            painter.drawText(QRectF(x - 30, plot.bottom() + 4, 60, 12), Qt::AlignCenter, name);
        }
        for (double decibels : { 18.0, 12.0, 0.0, -12.0, -24.0, -30.0 }) {
            const double y = plot.top() + plot.height() * downAtDecibels(decibels);
            painter.setPen(QPen(decibels == 0 ? QColor(70, 150, 100) : QColor(40, 90, 60), 0.5));
            painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        }
        painter.setPen(QColor(90, 200, 120));
        painter.drawText(QRectF(plot.left() + 2, plot.top() + plot.height() * downAtDecibels(0) - 11, 40, 10),
                         Qt::AlignLeft | Qt::AlignVCenter, "0 dB");

        Finish::drawEngraved(painter, QRectF(270, 40, 140, 20), "SOLMIRA", Finish::font(14), QColor(170, 172, 180));
        Finish::drawEngraved(painter, QRectF(270, 62, 140, 12), "RESONANT FILTER", Finish::font(6, false), QColor(130, 132, 140));
        for (const QPointF& screw : { QPointF(9, 9), QPointF(421, 9), QPointF(9, 311), QPointF(421, 311) })
            Finish::drawScrew(painter, screw, 3.5);
    });
    return canvas.savePng(m_directory, "effectsview");
}

bool PanelArt::drawKnobBackground()
{
    // The knob's view is itself turned upright, so its pictures are drawn
    // in their own frame, top up.
    Canvas canvas(picture_sizes::knobBackground);
    QPainter& painter = canvas.painter();
    const QPointF centre(32, 32);
    QRadialGradient plate(centre, 31);
    plate.setColorAt(0.7, QColor(20, 21, 24));
    plate.setColorAt(1.0, QColor(36, 37, 42));
    painter.setPen(Qt::NoPen);
    painter.setBrush(plate);
    painter.drawEllipse(centre, 31, 31);
    // The scale, brighter as the value grows.
    for (int step = 0; step <= 20; ++step) {
        const double value = step / 20.0;
        const double angle = scaleStart + value * scaleSweep;
        const bool major = step % 10 == 0;
        const bool middle = step % 2 == 0;
        QColor tick = amber;
        tick.setAlpha(static_cast<int>(110 + 145 * value));
        painter.setPen(QPen(tick, major ? 1.8 : (middle ? 1.2 : 0.8), Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(onDial(centre, angle, 24), onDial(centre, angle, major ? 30 : (middle ? 28.5 : 27)));
    }
    painter.setFont(Finish::font(5.5));
    painter.setPen(legend);
    const QPointF zero = onDial(centre, scaleStart - 12, 27);
    const QPointF one = onDial(centre, scaleStart + scaleSweep + 12, 27);
    painter.drawText(QRectF(zero.x() - 6, zero.y() - 4, 12, 8), Qt::AlignCenter, "0");
    painter.drawText(QRectF(one.x() - 6, one.y() - 4, 12, 8), Qt::AlignCenter, "1");
    return canvas.savePng(m_directory, "knob_background");
}

bool PanelArt::drawKnobMeter()
{
    // The cap turns about the picture's centre; its shading is round so that
    // only the pointer shows the turn. Unturned, the pointer shows 0.
    Canvas canvas(picture_sizes::knobMeter);
    QPainter& painter = canvas.painter();
    const QPointF centre(32, 32);
    QPainterPath cap;
    cap.addEllipse(centre, 21, 21);
    canvas.drawShadow(cap, 0, 4, 0.8);
    // A knurled skirt, then a smooth top.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(30, 31, 35));
    painter.drawPath(cap);
    painter.setPen(QPen(QColor(90, 92, 100), 0.7));
    for (int i = 0; i < 60; ++i)
        painter.drawLine(onDial(centre, i * 6.0, 18.5), onDial(centre, i * 6.0, 20.8));
    QRadialGradient top(centre, 17);
    top.setColorAt(0, QColor(96, 98, 106));
    top.setColorAt(0.85, QColor(58, 60, 66));
    top.setColorAt(1, QColor(24, 25, 28));
    painter.setPen(Qt::NoPen);
    painter.setBrush(top);
    painter.drawEllipse(centre, 17, 17);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 255, 255, 50), 0.8));
    painter.drawEllipse(centre, 12, 12);
    painter.setPen(QPen(QColor(255, 255, 255), 2.2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(onDial(centre, scaleStart, 6), onDial(centre, scaleStart, 19));
    painter.setPen(Qt::NoPen);
    painter.setBrush(amber);
    painter.drawEllipse(onDial(centre, scaleStart, 19.5), 1.3, 1.3);
    return canvas.savePng(m_directory, "knob_meter");
}

bool PanelArt::drawEffectsButton(bool lit)
{
    Canvas canvas(lit ? picture_sizes::effectsOn : picture_sizes::effectsOff);
    canvas.drawAsSeen([&](QPainter& painter) {
        Finish::drawKeyCap(painter, QRectF(2, 2, 28, 28), 14, lit);
        // The power sign, lit green when the filter is on.
        const QColor ink = lit ? QColor(110, 255, 140) : QColor(140, 142, 150);
        if (lit) {
            painter.setPen(QPen(QColor(110, 255, 140, 80), 4.5, Qt::SolidLine, Qt::RoundCap));
            painter.drawArc(QRectF(10, 10, 12, 12), 120 * 16, 300 * 16);
            painter.drawLine(QPointF(16, 8), QPointF(16, 15));
        }
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(ink, 1.8, Qt::SolidLine, Qt::RoundCap));
        painter.drawArc(QRectF(10, 10, 12, 12), 120 * 16, 300 * 16);
        painter.drawLine(QPointF(16, 8), QPointF(16, 15));
    });
    return canvas.savePng(m_directory, lit ? "effects_on" : "effects_off");
}

bool PanelArt::drawScratchPad()
{
    // Drawn as seen: 430 wide, 320 tall. The pad's portrait x is 320 - y
    // here: the strip x < 80 that does nothing is the bottom 80 points, the
    // start/stop area (10 < x < 75, 10 < y < 50) its left end.
    Canvas canvas(picture_sizes::scratchView);
    Finish::fillBrushedMetal(canvas, 67, 44);
    canvas.drawAsSeen([&](QPainter& painter) {
        // The scratch surface: grooves along the finger's path, left and right.
        const QRectF surface(4, 4, 422, 232);
        QLinearGradient vinyl(0, surface.top(), 0, surface.bottom());
        vinyl.setColorAt(0, QColor(30, 30, 34));
        vinyl.setColorAt(1, QColor(12, 12, 14));
        painter.setPen(QPen(QColor(0, 0, 0), 1));
        painter.setBrush(vinyl);
        painter.drawRoundedRect(surface, 8, 8);
        Texture texture(71);
        for (double y = surface.top() + 6; y < surface.bottom() - 4; y += 2.0) {
            const int shine = 20 + static_cast<int>(10 * texture.next());
            painter.setPen(QPen(QColor(255, 255, 255, shine), 0.5));
            painter.drawLine(QPointF(surface.left() + 8, y), QPointF(surface.right() - 8, y));
        }
        // A sheen band across the middle, as on a record.
        QLinearGradient sheen(surface.left(), 0, surface.right(), 0);
        sheen.setColorAt(0.0, QColor(255, 255, 255, 0));
        sheen.setColorAt(0.5, QColor(200, 210, 230, 45));
        sheen.setColorAt(1.0, QColor(255, 255, 255, 0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(sheen);
        painter.drawRoundedRect(surface, 8, 8);

        // The big double arrow: move the finger left and right.
        const double arrowY = 120;
        QPainterPath arrow;
        arrow.moveTo(90, arrowY);
        arrow.lineTo(120, arrowY - 22);
        arrow.lineTo(120, arrowY - 9);
        arrow.lineTo(310, arrowY - 9);
        arrow.lineTo(310, arrowY - 22);
        arrow.lineTo(340, arrowY);
        arrow.lineTo(310, arrowY + 22);
        arrow.lineTo(310, arrowY + 9);
        arrow.lineTo(120, arrowY + 9);
        arrow.lineTo(120, arrowY + 22);
        arrow.closeSubpath();
        painter.setBrush(QColor(255, 255, 255, 28));
        painter.setPen(QPen(QColor(255, 255, 255, 70), 1));
        painter.drawPath(arrow);
        Finish::drawEngraved(painter, QRectF(120, arrowY - 30, 190, 16), "SCRATCH", Finish::font(12), QColor(200, 202, 210));
        painter.setFont(Finish::font(7, false));
        painter.setPen(QColor(170, 172, 180));
        painter.drawText(QRectF(90, arrowY + 26, 250, 12), Qt::AlignCenter, "drag left: forwards  \u2022  drag right: backwards");

        // The scale at the left edge: the higher the finger, the stronger
        // the effect (nothing on the strip's edge, twelve times at the top edge).
        QPainterPath wedge;
        wedge.moveTo(14, 236);
        wedge.lineTo(14, 8);
        wedge.lineTo(34, 8);
        wedge.closeSubpath();
        QLinearGradient ramp(0, 236, 0, 8);
        ramp.setColorAt(0, QColor(255, 150, 40, 20));
        ramp.setColorAt(1, QColor(255, 150, 40, 120));
        painter.setPen(Qt::NoPen);
        painter.setBrush(ramp);
        painter.drawPath(wedge);
        painter.setFont(Finish::font(6));
        for (int times = 3; times <= 9; times += 3) {
            // x - 80 = 20 x multiplier, and y on screen = 320 - x.
            const double y = 320 - (80 + 20.0 * times);
            painter.setPen(QPen(QColor(255, 190, 120, 150), 0.8));
            painter.drawLine(QPointF(36, y + 0.5), QPointF(42, y + 0.5));
            painter.drawText(QRectF(44, y - 4, 30, 10), Qt::AlignLeft | Qt::AlignVCenter, QString("\u00d7%1").arg(times));
        }

        // The strip that does nothing: hatched, with its edge marked.
        painter.setPen(QPen(QColor(0, 0, 0, 60), 1));
        for (double x = 60; x < 460; x += 8)
            painter.drawLine(QPointF(x, 316), QPointF(x + 70, 246));
        painter.setPen(QPen(QColor(255, 150, 40, 160), 1));
        painter.drawLine(QPointF(4, 239.5), QPointF(426, 239.5));
        Finish::drawEngraved(painter, QRectF(60, 262, 366, 36), "scratch above the line", Finish::font(8, false), QColor(150, 152, 160));

        // The start/stop key: portrait 10 < x < 75, 10 < y < 50.
        const QRectF key(scratchKeySeen.topLeft() + QPointF(11, 246), scratchKeySeen.size());
        QPainterPath outline;
        outline.addRoundedRect(key, 4, 4);
        canvas.drawShadow(outline, 2, 3, 0.7);
        drawScratchKey(painter, key, false);
    });
    return canvas.savePng(m_directory, "scratchview");
}

bool PanelArt::drawScratchKeyLit()
{
    // Laid over the pad's own key while the motor runs: the pad covers the
    // deck, so this lamp is the only sign on screen that the motor is on.
    Canvas canvas(picture_sizes::scratchViewRunning);
    canvas.drawAsSeen([&](QPainter& painter) { drawScratchKey(painter, scratchKeySeen, true); });
    return canvas.savePng(m_directory, "scratchview_running");
}

}
