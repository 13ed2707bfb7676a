// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QRectF>

#include <cstdint>

namespace tools {

class Canvas;

// The surface finishes the controls share, drawn in a frame as seen on
// screen (light from the top, shadows below).
class Finish {
public:
    // Fills the whole canvas with dark brushed aluminium, its streaks running
    // left to right on screen, brighter towards the light, with bevelled
    // top and bottom edges. `base` is its mean grey level (0..255).
    static void fillBrushedMetal(Canvas& canvas, std::uint32_t seed, double base);

    // The deck's font at `size` points.
    static QFont font(double size, bool bold = true);

    // A rubber-and-metal key cap filling `rect`; `pressed` shows it lit and
    // pushed in.
    static void drawKeyCap(QPainter& painter, const QRectF& rect, double cornerRadius, bool pressed);

    // A round indicator lamp, glowing when `lit`.
    static void drawLamp(QPainter& painter, QPointF centre, double radius, QColor colour, bool lit);

    // A countersunk screw head.
    static void drawScrew(QPainter& painter, QPointF centre, double radius);

    // Text centred in `rect`, engraved: a dark line under a light one.
    static void drawEngraved(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, QColor colour);
};

}
