// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/DeckArt.h"

#include "tools/Canvas.h"
#include "tools/Finish.h"
#include "tools/Texture.h"
#include "resources/PictureSizes.h"

#include <QConicalGradient>
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <array>
#include <cmath>

namespace tools {

namespace {

constexpr double pi = 3.14159265358979323846;

// Where the deck's pieces are, in the deck's points.
constexpr QPointF deckCentre { 160, 214 };
constexpr double platterRadius { picture_sizes::platter.width / 2.0 };
constexpr double recordRadius { picture_sizes::record.width / 2.0 };
constexpr double labelRadius { 50 };
constexpr double leadOutRadius { 70 };

// The tone arm picture: the stylus and the pivot the motion display swings
// it about (the transform's near-fixed point lies within a few points of
// here over the arm's whole travel).
constexpr QPointF stylusTip { 8, 30 };
constexpr QPointF armPivot { 187, 24 };

QRgb opaque(double grey, double tintBlue = 0)
{
    const int value = std::clamp(static_cast<int>(std::lround(grey)), 0, 255);
    const int blue = std::clamp(static_cast<int>(std::lround(grey + tintBlue)), 0, 255);
    return qRgb(value, value, blue);
}

QRgb withCoverage(QRgb colour, double coverage)
{
    const int alpha = std::clamp(static_cast<int>(std::lround(coverage * 255)), 0, 255);
    return qPremultiply(qRgba(qRed(colour), qGreen(colour), qBlue(colour), alpha));
}

// Fine concentric grain: a value per tenth of a point of radius.
std::vector<float> concentricGrain(std::uint32_t seed, double radius, int smoothing)
{
    Texture texture(seed);
    return texture.smoothNoise(static_cast<int>(radius * 10) + 2, smoothing);
}

float grainAt(const std::vector<float>& grain, double radius)
{
    const auto index = std::clamp<long>(std::lround(radius * 10), 0, static_cast<long>(grain.size()) - 1);
    return grain[static_cast<size_t>(index)];
}

}

bool DeckArt::drawAll()
{
    return drawPlatter() && drawPlatterSurface() && drawRecord() && drawRecordSurface() && drawToneArm() && drawToneArmBase() && drawDeckBackground();
}

bool DeckArt::drawPlatter()
{
    // Only the index mark shows that the platter turns: the rest of it looks
    // the same at every angle and is drawn once, unturned, beneath.
    Canvas canvas(picture_sizes::platter);
    const QPointF centre(platterRadius, platterRadius);
    QPainter& painter = canvas.painter();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(230, 60, 40));
    painter.drawRoundedRect(QRectF(centre.x() + 137.8, centre.y() - 3, 15, 6), 1, 1);
    return canvas.savePng(m_directory, "platter");
}

bool DeckArt::drawPlatterSurface()
{
    Canvas canvas(picture_sizes::platterSurface);
    const QPointF centre(platterRadius, platterRadius);
    const auto grain = concentricGrain(11, platterRadius, 1);
    // Silver rim with circular brushing; a ribbed rubber mat inside it.
    canvas.forEachPixel([&](double x, double y, QRgb) {
        const double r = std::hypot(x - centre.x(), y - centre.y());
        const double edge = std::clamp(platterRadius - r + 0.5, 0.0, 1.0);
        if (edge <= 0)
            return qRgba(0, 0, 0, 0);
        if (r < 136) {
            const double rib = std::fmod(r, 3.0) < 1.2 ? 10 : 0;
            return withCoverage(opaque(26 + rib + grainAt(grain, r) * 3), 1);
        }
        // The rim's top face, a bevel into the mat and a darker outer edge.
        double grey = 178 + grainAt(grain, r) * 14;
        if (r < 137.5)
            grey = 120 + (r - 136) * 40;
        if (r > platterRadius - 1.6)
            grey -= 60 * (r - (platterRadius - 1.6)) / 1.6;
        // A gentle highlight on the side that faces the light.
        grey += 18 * (x - centre.x()) / platterRadius;
        return withCoverage(opaque(grey, 4), edge);
    });

    // Strobe dots, four rows of different counts, as on a quartz deck. Under
    // the mains light a row stands still at its speed; drawn still, the
    // rows do so at every speed.
    QPainter& painter = canvas.painter();
    painter.setPen(Qt::NoPen);
    const std::array<std::pair<double, int>, 4> rows { { { 151.0, 216 }, { 147.2, 180 }, { 143.4, 160 }, { 139.6, 133 } } };
    for (const auto& [radius, count] : rows) {
        for (int i = 0; i < count; ++i) {
            const double angle = 2 * pi * i / count;
            painter.save();
            painter.translate(centre + QPointF(std::cos(angle), std::sin(angle)) * radius);
            painter.rotate(angle * 180 / pi);
            painter.setBrush(QColor(40, 42, 48));
            painter.drawEllipse(QRectF(-1.2, -0.75, 2.4, 1.5));
            painter.setBrush(QColor(255, 255, 255, 70));
            painter.drawEllipse(QRectF(0.1, -0.5, 0.8, 1.0));
            painter.restore();
        }
    }
    // The spindle.
    QRadialGradient spindle(centre + QPointF(0.8, 0), 3.5);
    spindle.setColorAt(0, QColor(250, 250, 250));
    spindle.setColorAt(1, QColor(110, 110, 115));
    painter.setBrush(spindle);
    painter.drawEllipse(centre, 3.5, 3.5);
    return canvas.savePng(m_directory, "platter_surface");
}

namespace {

// The record's vinyl out to `outerRadius`, with the sheen of a light that
// stands still over the deck, as a real record's does while it turns.
void drawVinyl(Canvas& canvas, double outerRadius, bool withSheen)
{
    const QPointF centre(recordRadius, recordRadius);
    const auto grooves = concentricGrain(23, recordRadius, 0);
    const auto modulation = concentricGrain(29, recordRadius, 6);
    // Gaps between tracks, where the groove runs straight and shines.
    const std::array<double, 5> trackGaps { 116.0, 104.0, 93.0, 83.0, 75.5 };
    canvas.forEachPixel([&](double x, double y, QRgb) {
        const double dx = x - centre.x();
        const double dy = y - centre.y();
        const double r = std::hypot(dx, dy);
        const double coverage = std::clamp(outerRadius - r + 0.5, 0.0, 1.0) * std::clamp(r - labelRadius + 0.5, 0.0, 1.0);
        if (coverage <= 0)
            return qRgba(0, 0, 0, 0);
        const double angle = std::atan2(dy, dx);
        // The sheen: one bright band and a fainter one opposite.
        const double lobe = withSheen ? std::pow(std::max(0.0, std::cos(angle - 0.6)), 24.0)
                + 0.45 * std::pow(std::max(0.0, std::cos(angle - 0.6 - pi)), 40.0)
                                      : 0.0;
        double grey = 14;
        double shine = 0;
        const bool rim = r > recordRadius - 3;
        const bool leadIn = r > recordRadius - 6 && !rim;
        // The tone arm's swing ends 68 points from the centre: the run-out
        // begins just outside that, so the stylus ends the record in it.
        const bool leadOut = r < leadOutRadius && r > 53;
        const bool labelStep = r <= 53;
        if (rim) {
            grey = 26 + 20 * std::sin((recordRadius - r) / 3 * pi);
            shine = 0.4;
        } else if (leadIn) {
            grey = 20 + (std::fmod(r, 1.2) < 0.5 ? 8 : 0);
            shine = 0.8;
        } else if (leadOut) {
            grey = 12 + (std::fmod(r, 2.4) < 0.45 ? 10 : 0);
            shine = 0.5;
        } else if (labelStep) {
            grey = 22 + 10 * (r - labelRadius) / 3;
            shine = 0.3;
        } else {
            grey = 17 + grainAt(grooves, r) * 4 + grainAt(modulation, r) * 3;
            shine = 1.0 + 0.25 * grainAt(modulation, r);
            for (double gap : trackGaps) {
                const double distance = std::abs(r - gap);
                if (distance < 0.7) {
                    grey = 9;
                    shine = 1.6;
                }
            }
        }
        const double highlight = lobe * shine * 95;
        return withCoverage(opaque(grey + highlight, 6 * lobe), coverage);
    });
    // A thin bright edge where the vinyl meets the label.
    QPainter& painter = canvas.painter();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0, 0, 0, 200), 1.0));
    painter.drawEllipse(centre, labelRadius + 0.5, labelRadius + 0.5);
}

}

bool DeckArt::drawRecord()
{
    // What turns with the label: the vinyl just round it, far enough out to
    // hide the corners of the square label (70.7 points from the centre).
    // The record's surface lies over it, unturned, and shows the rest.
    constexpr double labelFrameRadius = 72;
    Canvas canvas(picture_sizes::record);
    drawVinyl(canvas, labelFrameRadius, false);
    return canvas.savePng(m_directory, "lp_sized");
}

bool DeckArt::drawRecordSurface()
{
    Canvas canvas(picture_sizes::recordSurface);
    drawVinyl(canvas, recordRadius, true);
    return canvas.savePng(m_directory, "lp_surface");
}

bool DeckArt::drawToneArm()
{
    Canvas canvas(picture_sizes::tonearm);
    QPainter& painter = canvas.painter();
    // The headshell is angled inwards by 15 degrees from the tube, towards
    // the record's centre.
    const double offsetAngle = 15 * pi / 180;
    const QPointF headshellAxis(std::cos(offsetAngle), std::sin(offsetAngle));
    const QPointF headshellEnd = stylusTip + headshellAxis * 30;

    QPainterPath tube;
    tube.moveTo(headshellEnd);
    tube.lineTo(armPivot);
    tube.lineTo(QPointF(226, armPivot.y()));
    QPainterPathStroker stroker;
    stroker.setWidth(6);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    QPainterPath armShape = stroker.createStroke(tube);

    // The headshell: a plate carrying the cartridge, its front at the stylus.
    QTransform shellFrame;
    shellFrame.translate(stylusTip.x(), stylusTip.y());
    shellFrame.rotate(15);
    QPainterPath shell;
    shell.addRoundedRect(QRectF(-2.5, -7, 31.5, 14), 3, 3);
    QPainterPath fingerLift;
    fingerLift.addRoundedRect(QRectF(6, 6, 5, 9), 2, 2);
    const QPainterPath shellShape = shellFrame.map(shell.united(fingerLift));
    QPainterPath counterweight;
    counterweight.addRoundedRect(QRectF(204, armPivot.y() - 10, 26, 20), 3, 3);
    QPainterPath bearing;
    bearing.addEllipse(armPivot, 13, 13);
    const QPainterPath whole = armShape.united(shellShape).united(counterweight).united(bearing);
    canvas.drawShadow(whole, 4, 5, 0.55);

    // Tube: chrome, lit along its length.
    QLinearGradient chrome(0, armPivot.y() - 3, 0, armPivot.y() + 9);
    chrome.setColorAt(0.0, QColor(120, 122, 128));
    chrome.setColorAt(0.35, QColor(245, 246, 250));
    chrome.setColorAt(0.6, QColor(170, 172, 178));
    chrome.setColorAt(1.0, QColor(90, 92, 98));
    painter.setPen(QPen(QColor(60, 62, 68), 0.6));
    painter.setBrush(QColor(200, 202, 208));
    painter.drawPath(armShape);
    painter.setPen(QPen(QColor(255, 255, 255, 190), 1.2, Qt::SolidLine, Qt::RoundCap));
    const QPointF normal(0, -1.1);
    painter.drawLine(headshellEnd + normal, armPivot + normal);

    // Headshell and cartridge.
    painter.save();
    painter.setTransform(shellFrame, true);
    painter.setPen(QPen(QColor(30, 30, 34), 0.6));
    QLinearGradient shellFace(0, -7, 0, 7);
    shellFace.setColorAt(0, QColor(85, 88, 96));
    shellFace.setColorAt(0.5, QColor(150, 153, 160));
    shellFace.setColorAt(1, QColor(70, 72, 80));
    painter.setBrush(shellFace);
    painter.drawPath(shell.united(fingerLift));
    painter.setBrush(QColor(25, 25, 28));
    painter.drawRoundedRect(QRectF(-2, -5, 17, 10), 1.5, 1.5);
    // The stylus mark at the tip, where the needle meets the groove.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(235, 60, 40));
    painter.drawRoundedRect(QRectF(-2.6, -1.4, 3.4, 2.8), 1, 1);
    painter.setBrush(QColor(255, 255, 255));
    painter.drawEllipse(QPointF(0, 0), 0.9, 0.9);
    painter.restore();

    // Counterweight, ribbed.
    QLinearGradient weight(0, armPivot.y() - 10, 0, armPivot.y() + 10);
    weight.setColorAt(0, QColor(40, 40, 44));
    weight.setColorAt(0.3, QColor(150, 150, 156));
    weight.setColorAt(1, QColor(30, 30, 34));
    painter.setPen(QPen(QColor(15, 15, 18), 0.6));
    painter.setBrush(weight);
    painter.drawPath(counterweight);
    painter.setPen(QPen(QColor(0, 0, 0, 110), 0.8));
    for (double x = 208; x < 229; x += 3)
        painter.drawLine(QPointF(x, armPivot.y() - 9.5), QPointF(x, armPivot.y() + 9.5));

    // The bearing housing on its gimbal.
    QRadialGradient housing(armPivot + QPointF(3, -2), 14);
    housing.setColorAt(0, QColor(220, 222, 228));
    housing.setColorAt(0.6, QColor(120, 122, 130));
    housing.setColorAt(1, QColor(45, 46, 52));
    painter.setPen(QPen(QColor(20, 20, 24), 0.8));
    painter.setBrush(housing);
    painter.drawPath(bearing);
    painter.setBrush(QColor(30, 31, 36));
    painter.drawEllipse(armPivot, 6.5, 6.5);
    QRadialGradient cap(armPivot + QPointF(1.5, -1), 5);
    cap.setColorAt(0, QColor(250, 250, 252));
    cap.setColorAt(1, QColor(130, 132, 140));
    painter.setBrush(cap);
    painter.drawEllipse(armPivot, 4, 4);
    return canvas.savePng(m_directory, "tonearm");
}

bool DeckArt::drawToneArmBase()
{
    Canvas canvas(picture_sizes::tonearmBase);
    const QPointF centre(28, 28);
    QPainter& painter = canvas.painter();
    QPainterPath plate;
    plate.addEllipse(centre, 26, 26);
    canvas.drawShadow(plate, 2, 4, 0.6);
    QRadialGradient face(centre + QPointF(8, 0), 30);
    face.setColorAt(0, QColor(78, 80, 88));
    face.setColorAt(1, QColor(32, 33, 38));
    painter.setPen(QPen(QColor(12, 12, 14), 1));
    painter.setBrush(face);
    painter.drawPath(plate);
    // A chamfered ring catches the light on its upper side.
    QConicalGradient chamfer(centre, 0);
    chamfer.setColorAt(0.0, QColor(200, 202, 210));
    chamfer.setColorAt(0.25, QColor(90, 92, 100));
    chamfer.setColorAt(0.5, QColor(40, 41, 46));
    chamfer.setColorAt(0.75, QColor(90, 92, 100));
    chamfer.setColorAt(1.0, QColor(200, 202, 210));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QBrush(chamfer), 1.6));
    painter.drawEllipse(centre, 24.5, 24.5);
    painter.setPen(QPen(QBrush(chamfer), 1.2));
    painter.drawEllipse(centre, 17, 17);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(18, 18, 21));
    painter.drawEllipse(centre, 15.5, 15.5);
    return canvas.savePng(m_directory, "tonearm_base");
}

bool DeckArt::drawDeckBackground()
{
    Canvas canvas(picture_sizes::deckBackground);
    Finish::fillBrushedMetal(canvas, 41, 52);
    QPainter& painter = canvas.painter();
    // The well the platter turns in, darker and shaded on the lit side.
    QRadialGradient well(deckCentre, platterRadius + 5);
    well.setColorAt(0.9, QColor(10, 10, 12));
    well.setColorAt(1.0, QColor(28, 28, 32));
    painter.setPen(Qt::NoPen);
    painter.setBrush(well);
    painter.drawEllipse(deckCentre, platterRadius + 4, platterRadius + 4);
    QConicalGradient rim(deckCentre, 0);
    rim.setColorAt(0.0, QColor(20, 20, 24));
    rim.setColorAt(0.5, QColor(120, 122, 130));
    rim.setColorAt(1.0, QColor(20, 20, 24));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QBrush(rim), 1.0));
    painter.drawEllipse(deckCentre, platterRadius + 4.5, platterRadius + 4.5);
    // The control strip beside the platter is a separate plate.
    painter.setPen(QPen(QColor(0, 0, 0, 140), 1));
    painter.drawLine(QPointF(0, 369.5), QPointF(320, 369.5));
    painter.setPen(QPen(QColor(255, 255, 255, 40), 1));
    painter.drawLine(QPointF(0, 370.5), QPointF(320, 370.5));
    painter.setPen(QPen(QColor(0, 0, 0, 140), 1));
    painter.drawLine(QPointF(0, 49.5), QPointF(320, 49.5));
    // The maker's mark in the screen's top-right corner, above the pitch
    // fader and clear of the tone arm.
    canvas.drawUprightText(QPointF(305, 448), "SOLMIRA", 8.5, QColor(170, 172, 180));
    canvas.drawUprightText(QPointF(296, 448), "DIRECT DRIVE", 4.5, QColor(120, 122, 130), false);
    return canvas.savePng(m_directory, "deck_background");
}

}
