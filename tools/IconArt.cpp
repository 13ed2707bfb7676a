// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/IconArt.h"

#include "tools/Canvas.h"

#include <QConicalGradient>
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <numbers>

namespace tools {

namespace {

// Draws the program's pictures as shapes and saves them, each on a canvas or image of its own. The
// tab icons are white line drawings whose coordinates stay within 0 to 30, with y running down.
// The upload page's icon and the program's icon share drawDisc, and paintApplicationIcon serves
// both the icon saved by drawApplicationIcon and the desktop sizes, so a change to either shows in
// several files.
constexpr double pi = std::numbers::pi;
// The side of the square that paintApplicationIcon draws in. As a double it keeps the fraction
// when it divides the int `pixels`: 48 / 64 gives 0.75, not 0.
constexpr double applicationIconSide = 64;

QPen whitePen(double width)
{
    return QPen(Qt::white, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A stylised record: black disc, a few grooves, a coloured label.
void drawDisc(QPainter& painter, QPointF centre, double radius, QColor label)
{
    // Every length below is a fraction of the radius, so the disc looks alike at any size. The
    // order matters: the label has to cover the middle of the sheen, and the hole the middle of
    // the label.
    QRadialGradient vinyl(centre, radius);
    vinyl.setColorAt(0, QColor(40, 40, 44));
    vinyl.setColorAt(1, QColor(8, 8, 10));
    painter.setPen(Qt::NoPen);
    painter.setBrush(vinyl);
    painter.drawEllipse(centre, radius, radius);
    painter.setBrush(Qt::NoBrush);
    // The grooves begin at half the radius, clear of the label, which ends at 0.36.
    for (double r = radius * 0.5; r < radius * 0.95; r += radius * 0.09) {
        painter.setPen(QPen(QColor(255, 255, 255, 40), radius * 0.015));
        painter.drawEllipse(centre, r, r);
    }
    // One sheen band.
    QConicalGradient sheen(centre, 40);
    // Positions are fractions of a full turn, counter-clockwise from 40 degrees: the band is
    // brightest at 0.06, about 62 degrees, and gone at 0.12, about 83 degrees. The clear stop at
    // 1.0 keeps the rest of the circle free of it.
    sheen.setColorAt(0.0, QColor(255, 255, 255, 0));
    sheen.setColorAt(0.06, QColor(255, 255, 255, 70));
    sheen.setColorAt(0.12, QColor(255, 255, 255, 0));
    sheen.setColorAt(1.0, QColor(255, 255, 255, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(sheen);
    painter.drawEllipse(centre, radius * 0.97, radius * 0.97);
    painter.setBrush(label);
    painter.drawEllipse(centre, radius * 0.36, radius * 0.36);
    painter.setBrush(QColor(240, 240, 240));
    painter.drawEllipse(centre, radius * 0.05, radius * 0.05);
}

}

// The && chain stops at the first picture that fails; those saved before it stay on disk. A new
// picture has to be added to the chain to be drawn.
bool IconArt::drawAll()
{
    return drawDeckTab() && drawRecordsTab() && drawEffectsTab() && drawScratchTab() && drawWifiTab() && drawPageIcon()
        && drawDeleteMark() && drawApplicationIcon();
}

bool IconArt::drawDeckTab()
{
    // A turntable seen from above: platter and arm.
    Canvas canvas(picture_sizes::tabDeck);
    QPainter& painter = canvas.painter();
    painter.setPen(whitePen(1.6));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(2, 4, 26, 22), 2.5, 2.5);
    painter.drawEllipse(QPointF(13, 15), 8, 8);
    // The 1.6 wide pen is still set, so each filled dot comes out 0.8 larger than its radius.
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(13, 15), 1.6, 1.6);
    painter.drawEllipse(QPointF(24, 8), 1.8, 1.8);
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(QPointF(24, 8), QPointF(23, 19));
    painter.drawLine(QPointF(23, 19), QPointF(19.5, 21.5));
    return canvas.savePng(m_directory, "tab_deck");
}

bool IconArt::drawRecordsTab()
{
    // A list of records: a small disc before each line.
    Canvas canvas(picture_sizes::tabRecords);
    QPainter& painter = canvas.painter();
    for (int row = 0; row < 3; ++row) {
        // The rows lie at 7, 15 and 23, evenly around the middle at 15.
        const double y = 7 + row * 8;
        painter.setPen(whitePen(1.3));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QPointF(6, y), 3.2, 3.2);
        painter.setBrush(Qt::white);
        painter.drawEllipse(QPointF(6, y), 0.9, 0.9);
        painter.setPen(whitePen(2.2));
        painter.drawLine(QPointF(13, y), QPointF(27, y));
    }
    return canvas.savePng(m_directory, "tab_records");
}

bool IconArt::drawEffectsTab()
{
    // Three faders at different settings, as on a mixing desk.
    Canvas canvas(picture_sizes::tabEffects);
    QPainter& painter = canvas.painter();
    // Heights of the knobs' centres; y runs down, so 9 is the fader pushed furthest up.
    const double settings[3] = { 18, 9, 14 };
    for (int i = 0; i < 3; ++i) {
        const double x = 7 + i * 8;
        painter.setPen(whitePen(1.4));
        painter.drawLine(QPointF(x, 4), QPointF(x, 26));
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(QRectF(x - 3.5, settings[i] - 2.2, 7, 4.4), 1.2, 1.2);
    }
    return canvas.savePng(m_directory, "tab_effects");
}

bool IconArt::drawScratchTab()
{
    // A record with a two-headed arrow across it: the finger moves it both ways.
    Canvas canvas(picture_sizes::tabScratch);
    QPainter& painter = canvas.painter();
    const QPointF centre(15, 15);
    painter.setPen(whitePen(1.4));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, 9, 9);
    painter.drawEllipse(centre, 3, 3);
    painter.setPen(whitePen(1.8));
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock. This
    // one runs from 35 to 145 degrees with a radius of 13, where the two heads below sit.
    painter.drawArc(QRectF(2, 2, 26, 26), 35 * 16, 110 * 16);
    painter.setBrush(Qt::white);
    painter.setPen(Qt::NoPen);
    // `degrees` places the head on the arc and `turn` says which way it points: 1
    // counter-clockwise, -1 clockwise. The sines are negated because y runs down. The triangle
    // reaches 3.5 ahead of that point and 0.5 behind it, so it overlaps the end of the line.
    auto head = [&](double degrees, double turn) {
        const double a = degrees * pi / 180;
        const QPointF tip = centre + QPointF(std::cos(a), -std::sin(a)) * 13;
        const QPointF along = QPointF(-std::sin(a), -std::cos(a)) * turn;
        const QPointF across(std::cos(a), -std::sin(a));
        QPolygonF triangle;
        triangle << tip + along * 3.5 << tip - along * 0.5 + across * 2.6 << tip - along * 0.5 - across * 2.6;
        painter.drawPolygon(triangle);
    };
    head(35, -1);
    head(145, 1);
    return canvas.savePng(m_directory, "tab_scratch");
}

bool IconArt::drawWifiTab()
{
    Canvas canvas(picture_sizes::tabWifi);
    QPainter& painter = canvas.painter();
    const QPointF base(15, 24);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(whitePen(2.4));
    // Each box is centred on the dot, so the arcs are concentric. They run from 48 to 132 degrees,
    // evenly to both sides of straight up.
    for (double r : { 7.0, 12.5, 18.0 })
        painter.drawArc(QRectF(base.x() - r, base.y() - r, 2 * r, 2 * r), 48 * 16, 84 * 16);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(base, 2.2, 2.2);
    return canvas.savePng(m_directory, "tab_wifi");
}

bool IconArt::drawPageIcon()
{
    // 57 x 57 pixels on the upload page.
    Canvas canvas(28.5, 28.5);
    QPainter& painter = canvas.painter();
    QLinearGradient tile(0, 0, 0, 28.5);
    tile.setColorAt(0, QColor(70, 72, 80));
    tile.setColorAt(1, QColor(20, 20, 24));
    painter.setPen(Qt::NoPen);
    painter.setBrush(tile);
    painter.drawRoundedRect(QRectF(0, 0, 28.5, 28.5), 5, 5);
    drawDisc(painter, QPointF(14.25, 14.25), 12, QColor(230, 70, 40));
    // JPEG has no transparency, so a colour is given for the corners outside the rounded tile.
    return canvas.saveJpeg(m_directory, "SolmiraIcon.jpg", Qt::white);
}

bool IconArt::drawDeleteMark()
{
    // 20 x 20 pixels beside each record on the upload page.
    Canvas canvas(10, 10);
    QPainter& painter = canvas.painter();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(210, 40, 35));
    painter.drawEllipse(QPointF(5, 5), 4.6, 4.6);
    painter.setPen(QPen(Qt::white, 1.3, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(3.2, 3.2), QPointF(6.8, 6.8));
    painter.drawLine(QPointF(6.8, 3.2), QPointF(3.2, 6.8));
    return canvas.saveJpeg(m_directory, "html_delete.jpg", Qt::white);
}

namespace {

// The program's icon in a 64-unit square: a record on a dark tile with the
// arm across its corner. Drawn as shapes, so it is sharp at any size.
void paintApplicationIcon(QPainter& painter)
{
    // The disc sits left of and below the centre, which frees the top right corner for the arm's
    // pivot. The tile, the disc and the arm must be painted in this order, with the pivot last to
    // cover the arm's upper end.
    QLinearGradient tile(0, 0, 0, 64);
    tile.setColorAt(0, QColor(78, 80, 88));
    tile.setColorAt(1, QColor(22, 22, 26));
    painter.setPen(Qt::NoPen);
    painter.setBrush(tile);
    painter.drawRoundedRect(QRectF(1, 1, 62, 62), 12, 12);
    drawDisc(painter, QPointF(29, 33), 24, QColor(230, 70, 40));
    // The arm across the corner.
    painter.setPen(QPen(QColor(220, 222, 230), 2.6, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(54, 10), QPointF(47, 40));
    painter.drawLine(QPointF(47, 40), QPointF(40, 46));
    painter.setBrush(QColor(200, 202, 210));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(54, 10), 5, 5);
}

}

bool IconArt::drawApplicationIcon()
{
    // The painter is used without a scale here, so this size has to agree with the 64-unit square
    // of the drawing.
    Canvas canvas(picture_sizes::applicationIcon);
    paintApplicationIcon(canvas.painter());
    return canvas.savePng(m_directory, "solmira_icon");
}

bool drawDesktopIcon(int pixels, const QString& path)
{
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be cleared before shapes are blended onto
    // it; the area outside the tile stays transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // Maps the 64-unit square onto the image: a factor of 0.75 for 48 pixels and 8 for 512. Shapes
    // are scaled before they are rasterised, so edges stay sharp.
    painter.scale(pixels / applicationIconSide, pixels / applicationIconSide);
    paintApplicationIcon(painter);
    // The painter has to finish with the image before it is saved.
    painter.end();
    // Does not create folders: the directory in `path` must exist already, and the result is false
    // if the file cannot be written.
    return image.save(path, "PNG");
}

}
