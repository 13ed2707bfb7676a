#include "platform/PictureDrawing.h"

#include "platform/Image.h"

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QTransform>

#include <cmath>
#include <optional>

namespace platform {
namespace {

bool isWhole(qreal value)
{
    return std::abs(value - std::round(value)) < 1e-3;
}

// Close enough that no pixel of a picture a thousand pixels wide moves by a
// hundredth of a pixel: a quarter turn given as a 32-bit float angle (the
// upright texts' and pictures' pi/2) still counts as exact.
bool isNearly(qreal value, qreal exact)
{
    return std::abs(value - exact) < 1e-5;
}

// How many clockwise quarter turns map the picture's pixels one to one onto
// whole device pixels; none when the mapping scales, shears, mirrors or
// turns by another angle, or lands between pixels.
std::optional<int> quarterTurnsOntoPixels(const QTransform& pixelsToDevice)
{
    if (!pixelsToDevice.isAffine() || !isWhole(pixelsToDevice.dx()) || !isWhole(pixelsToDevice.dy()))
        return std::nullopt;
    for (int turns = 0; turns < 4; ++turns) {
        QTransform turn = QTransform().rotate(90 * turns);
        if (isNearly(pixelsToDevice.m11(), turn.m11()) && isNearly(pixelsToDevice.m12(), turn.m12())
            && isNearly(pixelsToDevice.m21(), turn.m21()) && isNearly(pixelsToDevice.m22(), turn.m22()))
            return turns;
    }
    return std::nullopt;
}

}

void drawPicture(QPainter& painter, const QRectF& target, const Image& image)
{
    const QImage& pixels = image.pixels();
    if (pixels.isNull() || target.isEmpty())
        return;
    QTransform pixelsToTarget = QTransform::fromScale(target.width() / pixels.width(), target.height() / pixels.height())
        * QTransform::fromTranslate(target.x(), target.y());
    QTransform pixelsToDevice = pixelsToTarget * painter.deviceTransform();
    painter.save();
    // Antialiased, Qt fills a picture as many edge spans spread over its
    // thread pool, at three times the processor time. Pictures drawn pixel
    // for pixel need none, and the deck's turning pictures have transparent
    // edges.
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (std::optional<int> turns = quarterTurnsOntoPixels(pixelsToDevice)) {
        // An upright picture in the landscape window, or any picture drawn
        // pixel for pixel: a plain copy of ready-turned pixels gives the same
        // result as filtering every pixel at every frame.
        QPointF topLeft = pixelsToDevice.mapRect(QRectF(pixels.rect())).topLeft();
        qreal pixelRatio = painter.device()->devicePixelRatioF();
        painter.setWorldTransform(QTransform::fromScale(1 / pixelRatio, 1 / pixelRatio));
        painter.drawImage(QPointF(std::round(topLeft.x()), std::round(topLeft.y())), image.turnedPixels(*turns));
    } else {
        // A turning picture (the platter, the record): filtered, so that it
        // stays smooth at every angle.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(target, pixels);
    }
    painter.restore();
}

}
