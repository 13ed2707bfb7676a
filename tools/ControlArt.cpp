// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/ControlArt.h"

#include "tools/Canvas.h"
#include "tools/Finish.h"

#include <QLinearGradient>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace tools {

namespace {

// Paints the deck's control pictures with Qt and saves each as a PNG in the directory given to the
// class. A drawing method picks a canvas size, paints in a callback whose coordinates are those of
// the picture as seen on screen, and returns what savePng reports. The methods share nothing but
// the directory, so they can run in any order; within one picture order matters, as later strokes
// cover earlier ones. The track's slot, ticks and legends all take their heights from faderY,
// which keeps them in step.
const QColor legend(214, 216, 222);
const QColor amber(255, 150, 40);
const QColor red(255, 50, 35);

// Where the fader's knob centre sits along the track, as seen on screen
// (y downwards): the slider puts it at portrait x = 120 + 10 x deviation,
// deviation -10..10 being -20 %..+20 %.
double faderY(double percent)
{
    // Halving the percentage gives the deviation, and the subtraction from 240 puts faster higher
    // up: +20 gives 240 - 220 = 20, 0 gives 120 and -20 gives 220.
    const double portraitX = 120 + 10 * (percent / 2);
    return 240 - portraitX;
}

// A mark's legend reads as the deck's pitch read-out does: the factor the
// record plays at, 1.10 for +10 %.
QString faderLegend(int percent)
{
    // The divisor is a double because integer division would give 0 for each legend on the track;
    // -20 comes out as 0.80.
    return QString::number(1 + percent / 100.0, 'f', 2);
}

}

bool ControlArt::drawAll()
{
    // The chain stops at the first picture that returns false, so the ones after it are not drawn.
    return drawStartButton(false) && drawStartButton(true) && drawSpeedButtons(33) && drawSpeedButtons(45) && drawSliderTrack() && drawFaderKnob()
        && drawRepeatButton(false) && drawRepeatButton(true);
}

bool ControlArt::drawStartButton(bool lit)
{
    Canvas canvas(lit ? picture_sizes::startButtonOn : picture_sizes::startButton);
    canvas.drawAsSeen([&](QPainter& painter) {
        const QRectF cap(5, 4, 54, 54);
        QPainterPath outline;
        outline.addRoundedRect(cap, 5, 5);
        canvas.drawShadow(outline, 2.5, 4, 0.7);
        Finish::drawKeyCap(painter, cap, 5, lit);
        Finish::drawLamp(painter, QPointF(32, 16), 3, red, lit);
        // When lit, both words move down by 1 together: START's box then runs from 25 to 37 and
        // still meets STOP's.
        const double sink = lit ? 1.0 : 0.0;
        Finish::drawEngraved(painter, QRectF(5, 24 + sink, 54, 12), "START", Finish::font(9), lit ? QColor(255, 220, 210) : legend);
        Finish::drawEngraved(painter, QRectF(5, 36 + sink, 54, 12), "STOP", Finish::font(9), lit ? QColor(255, 220, 210) : legend);
    });
    return canvas.savePng(m_directory, lit ? "start_button_on" : "start_button");
}

bool ControlArt::drawSpeedButtons(int chosen)
{
    // 33 on the left half of the picture as seen (portrait y < 45), 45 on
    // the right.
    Canvas canvas(chosen == 33 ? picture_sizes::speedButtons33 : picture_sizes::speedButtons45);
    canvas.drawAsSeen([&](QPainter& painter) {
        const QRectF left(3, 4, 39, 36);
        const QRectF right(48, 4, 39, 36);
        // Both shadows are laid before either cap: the keys are only 6 apart (42 to 48), and a
        // shadow drawn later could fall on its neighbour's finished cap.
        for (const QRectF& key : { left, right }) {
            QPainterPath outline;
            outline.addRoundedRect(key, 4, 4);
            canvas.drawShadow(outline, 2, 3, 0.7);
        }
        // The chosen key is held down and its legend lit.
        const bool lit33 = chosen == 33;
        // Both flags test for an exact value, so a number other than 33 or 45 would light neither
        // key.
        const bool lit45 = chosen == 45;
        Finish::drawKeyCap(painter, left, 4, lit33);
        Finish::drawKeyCap(painter, right, 4, lit45);
        Finish::drawEngraved(painter, QRectF(left.x(), 8, left.width(), 18), "33", Finish::font(13), lit33 ? amber : legend);
        Finish::drawEngraved(painter, QRectF(right.x(), 8, right.width(), 18), "45", Finish::font(13), lit45 ? amber : legend);
        Finish::drawEngraved(painter, QRectF(left.x(), 26, left.width(), 8), "RPM", Finish::font(5, false), QColor(150, 152, 160));
        Finish::drawEngraved(painter, QRectF(right.x(), 26, right.width(), 8), "RPM", Finish::font(5, false), QColor(150, 152, 160));
    });
    return canvas.savePng(m_directory, QString("speed_buttons_%1").arg(chosen));
}

bool ControlArt::drawSliderTrack()
{
    Canvas canvas(picture_sizes::sliderTrack);
    canvas.drawAsSeen([&](QPainter& painter) {
        // A recessed plate carrying the slot.
        QLinearGradient plate(0, 0, 64, 0);
        plate.setColorAt(0, QColor(34, 35, 40));
        plate.setColorAt(0.5, QColor(46, 47, 53));
        plate.setColorAt(1, QColor(34, 35, 40));
        painter.setPen(QPen(QColor(10, 10, 12), 0.8));
        painter.setBrush(plate);
        painter.drawRoundedRect(QRectF(2, 2, 60, 236), 5, 5);
        painter.setPen(QPen(QColor(255, 255, 255, 30), 0.8));
        painter.drawLine(QPointF(6, 2.6), QPointF(58, 2.6));
        // The slot the knob runs in, from -20 % to +20 %.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(4, 4, 5));
        // The slot reaches 6 past the knob's centre at either end of its travel: top 20 - 6 = 14,
        // height 200 + 12 = 212, bottom 226, where the PITCH box starts.
        painter.drawRoundedRect(QRectF(29, faderY(20) - 6, 6, faderY(-20) - faderY(20) + 12), 3, 3);
        painter.setPen(QPen(QColor(255, 255, 255, 45), 0.6));
        painter.drawLine(QPointF(35.3, faderY(20) - 4), QPointF(35.3, faderY(-20) + 4));
        // Ticks every 2 %, longer every 10 %, on both sides of the slot; on
        // the right they stay short, clear of the legends.
        for (int percent = -20; percent <= 20; percent += 2) {
            const double y = faderY(percent);
            // The remainder is 0 for negative multiples too, so -20 and -10 count as major like 0,
            // 10 and 20.
            const bool major = percent % 10 == 0;
            const double length = major ? 9 : 5;
            painter.setPen(QPen(percent == 0 ? QColor(90, 230, 120) : QColor(190, 192, 200), major ? 1.0 : 0.6));
            painter.drawLine(QPointF(25 - length, y), QPointF(25, y));
            // Ticks start 4 clear of the slot on either side; the longest on this side ends at
            // 43.5, short of the legend boxes at 45.
            painter.drawLine(QPointF(39, y), QPointF(39 + (major ? 4.5 : 3), y));
        }
        const QFont small = Finish::font(6);
        for (int percent : { 20, 10, 0, -10, -20 })
            Finish::drawEngraved(painter, QRectF(45, faderY(percent) - 5, 19, 10), faderLegend(percent), small,
                                 percent == 0 ? QColor(90, 230, 120) : legend);
        Finish::drawEngraved(painter, QRectF(0, 226, 64, 10), "PITCH", Finish::font(5.5), QColor(150, 152, 160));
    });
    return canvas.savePng(m_directory, "slider_track");
}

bool ControlArt::drawFaderKnob()
{
    // A ribbed cap, wide across the track: the knob slides up and down on
    // screen.
    Canvas canvas(picture_sizes::sliderKnob);
    canvas.drawAsSeen([&](QPainter& painter) {
        const QRectF cap(2, 6, 26, 17);
        QPainterPath outline;
        outline.addRoundedRect(cap, 3, 3);
        canvas.drawShadow(outline, 2.5, 3, 0.8);
        QLinearGradient body(cap.topLeft(), cap.bottomLeft());
        body.setColorAt(0, QColor(200, 202, 208));
        body.setColorAt(0.5, QColor(120, 122, 130));
        body.setColorAt(1, QColor(50, 51, 56));
        painter.setPen(QPen(QColor(10, 10, 12), 0.6));
        painter.setBrush(body);
        painter.drawPath(outline);
        // Ribs across the cap for the finger.
        for (double y = cap.top() + 2.5; y < cap.bottom() - 1.5; y += 2.2) {
            // With the cap from 6 to 23, the ribs fall at 8.5, 10.7 and so on to 19.5, six in all.
            // Each is a dark line with a light one 0.7 below it, which makes it look cut in.
            painter.setPen(QPen(QColor(0, 0, 0, 110), 0.6));
            painter.drawLine(QPointF(cap.left() + 2, y), QPointF(cap.right() - 2, y));
            painter.setPen(QPen(QColor(255, 255, 255, 70), 0.5));
            painter.drawLine(QPointF(cap.left() + 2, y + 0.7), QPointF(cap.right() - 2, y + 0.7));
        }
        // The index line that reads against the track's ticks: the knob's
        // centre.
        painter.setPen(QPen(QColor(255, 255, 255), 1.4));
        // Drawn after the ribs because the one at 15.1 runs under it. The height is a fixed 15, so
        // moving the cap does not move the line.
        painter.drawLine(QPointF(cap.left() + 1, 15), QPointF(cap.right() - 1, 15));
    });
    return canvas.savePng(m_directory, "tovane_knob");
}

bool ControlArt::drawRepeatButton(bool lit)
{
    Canvas canvas(lit ? picture_sizes::repeatOn : picture_sizes::repeatOff);
    canvas.drawAsSeen([&](QPainter& painter) {
        const QRectF cap(4, 3, 36, 36);
        QPainterPath outline;
        outline.addRoundedRect(cap, 5, 5);
        canvas.drawShadow(outline, 2, 3, 0.7);
        Finish::drawKeyCap(painter, cap, 5, lit);
        // Two arrows chasing each other round a loop.
        const QColor ink = lit ? amber : QColor(150, 152, 160);
        const QPointF centre(22, 18.5);
        const QRectF loop(centre.x() - 9, centre.y() - 6, 18, 12);
        // The glow is the same two arcs in a wide translucent pen, painted first so that it stays
        // behind the thin stroke.
        if (lit) {
            painter.setPen(QPen(QColor(255, 150, 40, 70), 4.5, Qt::SolidLine, Qt::RoundCap));
            painter.drawArc(loop, 30 * 16, 140 * 16);
            painter.drawArc(loop, 210 * 16, 140 * 16);
        }
        painter.setPen(QPen(ink, 1.8, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        // Qt takes arc angles in sixteenths of a degree, anticlockwise from three o'clock. The
        // arcs run from 30 to 170 and from 210 to 350, leaving 40 degrees free after each for an
        // arrow head.
        painter.drawArc(loop, 30 * 16, 140 * 16);
        painter.drawArc(loop, 210 * 16, 140 * 16);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        // Arrow heads at the ends of the arcs, along the loop's tangent.
        const double rx = loop.width() / 2;
        const double ry = loop.height() / 2;
        auto head = [&](double degrees) {
            const double a = degrees * std::numbers::pi / 180;
            const QPointF tip(centre.x() + rx * std::cos(a), centre.y() - ry * std::sin(a));
            // The derivative of the tip's position by angle, so it points the way the arc runs; at
            // 170 degrees it is about (-1.6, 5.9), downwards on screen.
            QPointF along(-rx * std::sin(a), -ry * std::cos(a));
            // Scaled to length 1, so that the head's size does not depend on the loop's radii.
            along /= std::hypot(along.x(), along.y());
            const QPointF across(-along.y(), along.x());
            QPolygonF triangle;
            // The point lies 3.4 beyond the arc's end and the base 1.0 behind it, so the head
            // overlaps the stroke and leaves no gap.
            triangle << tip + along * 3.4 << tip - along * 1.0 + across * 2.8 << tip - along * 1.0 - across * 2.8;
            painter.drawPolygon(triangle);
        };
        // The angles must match the arcs' ends, 30 + 140 and 210 + 140.
        head(170);
        head(350);
        Finish::drawEngraved(painter, QRectF(cap.x(), 28, cap.width(), 8), "REPEAT", Finish::font(5.5), lit ? QColor(255, 210, 160) : legend);
    });
    return canvas.savePng(m_directory, lit ? "repeat_on" : "repeat_off");
}

}
