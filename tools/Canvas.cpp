// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/Canvas.h"

#include "tools/Finish.h"
#include "tools/Texture.h"

#include <QDir>

namespace tools {

Canvas::Canvas(double widthInPoints, double heightInPoints)
    : m_size(widthInPoints, heightInPoints)
    , m_image(qRound(widthInPoints * pixelsPerPoint), qRound(heightInPoints * pixelsPerPoint), QImage::Format_ARGB32_Premultiplied)
{
    // 72 dots per inch, so that a font's point size is measured in the
    // painter's units, which are the deck's points.
    m_image.setDotsPerMeterX(2835);
    m_image.setDotsPerMeterY(2835);
    // A new QImage holds uninitialised pixels, so it must be cleared before anything is blended
    // onto it.
    m_image.fill(Qt::transparent);
    begin();
}

// Ending a painter discards its state, so hints and scale are set again on each start. A pen, clip
// or transform set by a caller does not survive forEachPixel() or a save.
void Canvas::begin()
{
    m_painter.begin(&m_image);
    m_painter.setRenderHint(QPainter::Antialiasing);
    m_painter.setRenderHint(QPainter::TextAntialiasing);
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform);
    m_painter.scale(pixelsPerPoint, pixelsPerPoint);
}

void Canvas::drawUprightText(QPointF centre, const QString& text, double pointSize, QColor colour, bool bold)
{
    drawUpright(centre, [&](QPainter& painter) {
        painter.setFont(Finish::font(pointSize, bold));
        painter.setPen(colour);
        const QRectF box(-200, -pointSize * 2, 400, pointSize * 4);
        painter.drawText(box, Qt::AlignCenter, text);
    });
}

void Canvas::drawShadow(const QPainterPath& shape, double offset, int blurPixels, double opacity)
{
    QImage mask(m_image.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter maskPainter(&mask);
        maskPainter.setRenderHint(QPainter::Antialiasing);
        // Taking over the current transform puts the shape where the painter itself would draw it,
        // even inside a turned frame.
        maskPainter.setTransform(m_painter.transform());
        maskPainter.fillPath(shape, QColor(0, 0, 0));
    }
    const QImage shadow = Texture::blurred(mask, blurPixels);
    m_painter.save();
    // The mask is already in pixels, and the scale would enlarge it twice. The offset is therefore
    // converted by hand: 3 points move the shadow 6 pixels towards -x.
    m_painter.resetTransform();
    m_painter.setOpacity(opacity);
    m_painter.drawImage(QPointF(-offset * pixelsPerPoint, 0), shadow);
    m_painter.restore();
}

bool Canvas::savePng(const QString& directory, const QString& name)
{
    m_painter.end();
    const bool saved = m_image.save(QDir(directory).filePath(name + "@2x.png"), "PNG");
    // Painting resumes whether or not the save succeeded, so the canvas can still be drawn on.
    begin();
    return saved;
}

}

namespace tools {

bool Canvas::saveJpeg(const QString& directory, const QString& fileName, QColor background)
{
    m_painter.end();
    // JPEG stores no transparency, so the picture is first laid over an opaque background.
    QImage flat(m_image.size(), QImage::Format_RGB32);
    flat.fill(background);
    {
        QPainter flattener(&flat);
        flattener.drawImage(0, 0, m_image);
    }
    const bool saved = flat.save(QDir(directory).filePath(fileName), "JPEG", 92);
    begin();
    return saved;
}

}
