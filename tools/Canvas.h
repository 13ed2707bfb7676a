// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "resources/PictureSizes.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QSizeF>
#include <QString>

namespace tools {

// A picture being drawn in points at twice its point size, the scale the
// program's 2x window shows it at. Every picture is drawn in the deck's
// portrait coordinates; the window shows them turned a quarter turn, so
// anything that must read upright goes through drawUpright.
class Canvas {
public:
    static constexpr int pixelsPerPoint { 2 };

    Canvas(double widthInPoints, double heightInPoints);
    // A canvas for one of the program's pictures, at its size.
    explicit Canvas(const picture_sizes::PictureSize& picture) : Canvas(picture.width, picture.height) { }

    QPainter& painter() { return m_painter; }
    QImage& image() { return m_image; }
    QSizeF size() const { return m_size; }

    // Pixel-level access for textures: the painter is paused meanwhile.
    template <typename Fill>
    void forEachPixel(Fill fill)
    {
        m_painter.end();
        for (int y = 0; y < m_image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(m_image.scanLine(y));
            for (int x = 0; x < m_image.width(); ++x)
                line[x] = fill((x + 0.5) / pixelsPerPoint, (y + 0.5) / pixelsPerPoint, line[x]);
        }
        begin();
    }

    // Text centred on `centre`, turned so it reads upright on the landscape
    // screen (portrait +x up, +y to the right).
    void drawUprightText(QPointF centre, const QString& text, double pointSize, QColor colour, bool bold = true);

    // Runs `draw` in a frame turned the same way: inside it, x runs to the
    // right and y downwards as seen on screen, with the origin at `centre`.
    template <typename Draw>
    void drawUpright(QPointF centre, Draw draw)
    {
        m_painter.save();
        m_painter.translate(centre);
        m_painter.rotate(90);
        draw(m_painter);
        m_painter.restore();
    }

    // A soft shadow of `shape` cast by the light at the top of the landscape
    // screen, that is towards portrait -x, drawn under what comes next.
    void drawShadow(const QPainterPath& shape, double offset, int blurPixels, double opacity);

    // Runs `draw` in the picture's frame as seen on the landscape screen: the
    // origin at the picture's top-left corner on screen, x to the right, y
    // downwards, the picture being height() wide and width() tall there.
    template <typename Draw>
    void drawAsSeen(Draw draw)
    {
        drawUpright(QPointF(m_size.width(), 0), draw);
    }

    // Writes "<name>@2x.png" into `directory`; false on failure.
    bool savePng(const QString& directory, const QString& name);
    // Writes `fileName` as a JPEG, pixel for pixel, over `background`.
    bool saveJpeg(const QString& directory, const QString& fileName, QColor background);

private:
    void begin();

    QSizeF m_size;
    QImage m_image;
    QPainter m_painter;
};

}
