#include "platform/screen/PictureDrawing.h"

#include "platform/screen/Image.h"

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QRegion>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numbers>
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

QTransform pixelsToTarget(const QRectF& target, const QImage& pixels)
{
    return QTransform::fromScale(target.width() / pixels.width(), target.height() / pixels.height())
        * QTransform::fromTranslate(target.x(), target.y());
}

// The smallest factor by which `transform` shrinks any length: a disc of
// radius r maps onto an ellipse that holds the disc of radius r times it.
qreal leastStretch(const QTransform& transform)
{
    qreal a = transform.m11(), b = transform.m12(), c = transform.m21(), d = transform.m22();
    qreal sum = a * a + b * b + c * c + d * d;
    qreal determinant = a * d - b * c;
    qreal least = (sum - std::sqrt(std::max<qreal>(0, sum * sum - 4 * determinant * determinant))) / 2;
    return std::sqrt(std::max<qreal>(0, least));
}

// The whole device pixels inside `rect`.
QRect innerPixels(const QRectF& rect)
{
    QPoint topLeft(static_cast<int>(std::ceil(rect.left())), static_cast<int>(std::ceil(rect.top())));
    QPoint bottomRight(static_cast<int>(std::floor(rect.right())) - 1, static_cast<int>(std::floor(rect.bottom())) - 1);
    return QRect(topLeft, bottomRight);
}

// A few rectangles inscribed in the disc, crossing at its centre: clipping
// by rectangles is done span by span and costs little, by a round path much
// more. Eight of them leave out about a fifteenth of the disc.
QRegion inscribedRectangles(QPointF centre, qreal radius)
{
    constexpr int count = 8;
    QRegion inside;
    for (int i = 0; i < count; ++i) {
        qreal angle = (i + 0.5) * (std::numbers::pi / 2) / count;
        QSizeF half(radius * std::cos(angle), radius * std::sin(angle));
        inside += innerPixels(QRectF(centre - QPointF(half.width(), half.height()), half * 2));
    }
    return inside;
}

// Rectangles in bands across the disc, together just covering it.
QRegion circumscribedRectangles(QPointF centre, qreal radius)
{
    constexpr int bands = 16;
    const qreal height = 2 * radius / bands;
    QRegion around;
    for (int i = 0; i < bands; ++i) {
        qreal top = centre.y() - radius + i * height;
        // The band is widest where it comes nearest the centre.
        qreal nearest = std::min(std::abs(top - centre.y()), std::abs(top + height - centre.y()));
        if (i == bands / 2 - 1 || i == bands / 2)
            nearest = 0;
        qreal halfWidth = std::sqrt(std::max<qreal>(0, radius * radius - nearest * nearest));
        around += QRectF(centre.x() - halfWidth, top, 2 * halfWidth, height).toAlignedRect();
    }
    return around;
}

// The bounding box of the disc of `radius` picture pixels about the
// picture's centre, mapped by `pixelsToOuter` onto an ellipse.
QRectF mappedDiscBounds(const QTransform& pixelsToOuter, const QImage& pixels, qreal radius)
{
    QSizeF half(radius * std::hypot(pixelsToOuter.m11(), pixelsToOuter.m21()),
                radius * std::hypot(pixelsToOuter.m12(), pixelsToOuter.m22()));
    QPointF centre = pixelsToOuter.map(QRectF(pixels.rect()).center());
    return QRectF(centre - QPointF(half.width(), half.height()), half * 2);
}

// How far, in picture pixels, filtering lets a pixel's colour spread: the
// four pixels it blends lie within this distance of a sample.
constexpr qreal filterReach = 1.5;

}

void drawPicture(QPainter& painter, const QRectF& target, const Image& image)
{
    const QImage& pixels = image.pixels();
    if (pixels.isNull() || target.isEmpty())
        return;
    QTransform pixelsToDevice = pixelsToTarget(target, pixels) * painter.deviceTransform();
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
        // stays smooth at every angle. Qt filters the transparent corners
        // of a round picture as it does the rest: clipped to the visible
        // disc, a fifth of the work goes.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        qreal radius = (image.coverage().contentRadius + filterReach) * leastStretch(pixelsToDevice);
        qreal area = std::abs(pixelsToDevice.determinant()) * pixels.width() * pixels.height();
        if (std::numbers::pi * radius * radius < 0.85 * area)
            clipInDevicePixels(painter, circumscribedRectangles(pixelsToDevice.map(QRectF(pixels.rect()).center()), radius));
        painter.drawImage(target, pixels);
    }
    painter.restore();
}

QRegion coveredPixels(const QTransform& targetToDevice, const QRectF& target, const Image& image)
{
    const QImage& pixels = image.pixels();
    if (pixels.isNull() || target.isEmpty() || !targetToDevice.isAffine())
        return {};
    QTransform pixelsToDevice = pixelsToTarget(target, pixels) * targetToDevice;
    const Image::Coverage& coverage = image.coverage();
    if (coverage.opaque && quarterTurnsOntoPixels(pixelsToDevice))
        return innerPixels(pixelsToDevice.mapRect(QRectF(pixels.rect())));
    qreal radius = (coverage.opaqueRadius - filterReach) * leastStretch(pixelsToDevice);
    if (radius < 1)
        return {};
    QRegion covered = inscribedRectangles(pixelsToDevice.map(QRectF(pixels.rect()).center()), radius);
    // A ring round a hole (the record round its label) covers the
    // rectangles less the hole's bounding box.
    if (coverage.opaqueInnerRadius > 0)
        covered -= mappedDiscBounds(pixelsToDevice, pixels, coverage.opaqueInnerRadius + filterReach).toAlignedRect();
    return covered;
}

QRectF reachedArea(const QTransform& targetToOuter, const QRectF& target, const Image& image)
{
    QRectF whole = targetToOuter.mapRect(target);
    const QImage& pixels = image.pixels();
    if (pixels.isNull() || target.isEmpty() || !targetToOuter.isAffine())
        return whole;
    QTransform pixelsToOuter = pixelsToTarget(target, pixels) * targetToOuter;
    return whole & mappedDiscBounds(pixelsToOuter, pixels, image.coverage().contentRadius + filterReach);
}

void clipInDevicePixels(QPainter& painter, const QRegion& region)
{
    QTransform world = painter.worldTransform();
    qreal ratio = painter.device()->devicePixelRatioF();
    painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    painter.setClipRegion(region, Qt::IntersectClip);
    painter.setWorldTransform(world);
}

}
