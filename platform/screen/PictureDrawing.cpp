#include "platform/screen/PictureDrawing.h"

#include "platform/screen/Image.h"

#include <QImage>
#include <QPaintDevice>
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

// How many clockwise quarter turns, with one scale along both axes, map
// the picture's pixels onto device pixels; none when the mapping shears,
// mirrors, stretches one axis more than the other or turns by another angle.
std::optional<int> quarterTurnsAndScale(const QTransform& pixelsToDevice, qreal& scale)
{
    if (!pixelsToDevice.isAffine())
        return std::nullopt;
    scale = std::hypot(pixelsToDevice.m11(), pixelsToDevice.m12());
    if (scale <= 0)
        return std::nullopt;
    for (int turns = 0; turns < 4; ++turns) {
        QTransform turn = QTransform().rotate(90 * turns);
        if (isNearly(pixelsToDevice.m11(), scale * turn.m11()) && isNearly(pixelsToDevice.m12(), scale * turn.m12())
            && isNearly(pixelsToDevice.m21(), scale * turn.m21()) && isNearly(pixelsToDevice.m22(), scale * turn.m22()))
            return turns;
    }
    return std::nullopt;
}

// How many clockwise quarter turns map the picture's pixels one to one onto
// whole device pixels; none when the mapping scales, shears, mirrors or
// turns by another angle, or lands between pixels.
std::optional<int> quarterTurnsOntoPixels(const QTransform& pixelsToDevice)
{
    qreal scale = 0;
    std::optional<int> turns = quarterTurnsAndScale(pixelsToDevice, scale);
    if (!turns || !isNearly(scale, 1) || !isWhole(pixelsToDevice.dx()) || !isWhole(pixelsToDevice.dy()))
        return std::nullopt;
    return turns;
}

// The device pixels a picture drawn upright (or a quarter turn round) fills
// once its edges are brought to whole pixels.
QRect wholePixels(const QRectF& rect)
{
    QPoint topLeft(qRound(rect.left()), qRound(rect.top()));
    QPoint bottomRight(qRound(rect.right()), qRound(rect.bottom()));
    return QRect(topLeft, bottomRight - QPoint(1, 1));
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

// The part of the picture that holds every visible pixel, with a margin of
// clear pixels for the filter to blend towards: drawing only this part
// gives the same pixels as drawing the whole.
QRect contentSource(const Image& image)
{
    const Image::Coverage& coverage = image.coverage();
    QRect content(coverage.contentLeft, coverage.contentTop, coverage.contentWidth, coverage.contentHeight);
    return content.adjusted(-2, -2, 2, 2) & image.pixels().rect();
}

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
    qreal scale = 0;
    if (std::optional<int> turns = quarterTurnsAndScale(pixelsToDevice, scale)) {
        // An upright picture in the landscape window, at whatever size the
        // window has: a plain copy of pixels turned and scaled once to the
        // window's own size gives the same result as filtering every pixel
        // at every frame.
        QRect onDevice = wholePixels(pixelsToDevice.mapRect(QRectF(pixels.rect())));
        qreal pixelRatio = painter.device()->devicePixelRatioF();
        painter.setWorldTransform(QTransform::fromScale(1 / pixelRatio, 1 / pixelRatio));
        if (quarterTurnsOntoPixels(pixelsToDevice))
            painter.drawImage(onDevice.topLeft(), image.turnedPixels(*turns));
        else if (!onDevice.isEmpty())
            painter.drawImage(onDevice.topLeft(), image.turnedPixels(*turns, onDevice.size()));
    } else {
        // A turning picture (the platter's mark, the label, the tone arm):
        // filtered, so that it stays smooth at every angle. Qt filters
        // transparent pixels as it does the rest, so only the part that
        // holds visible ones is drawn.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        QRect source = contentSource(image);
        if (!source.isEmpty())
            painter.drawImage(pixelsToTarget(target, pixels).mapRect(QRectF(source)), pixels, source);
    }
    painter.restore();
}

QRect devicePixels(const QPainter& painter)
{
    const QPaintDevice* device = painter.device();
    qreal ratio = device->devicePixelRatioF();
    return QRectF(0, 0, device->width() * ratio, device->height() * ratio).toAlignedRect();
}

QRegion coveredPixels(const QTransform& targetToDevice, const QRectF& target, const Image& image)
{
    const QImage& pixels = image.pixels();
    if (pixels.isNull() || target.isEmpty() || !targetToDevice.isAffine())
        return {};
    QTransform pixelsToDevice = pixelsToTarget(target, pixels) * targetToDevice;
    const Image::Coverage& coverage = image.coverage();
    qreal scale = 0;
    if (coverage.opaque && quarterTurnsAndScale(pixelsToDevice, scale))
        return innerPixels(pixelsToDevice.mapRect(QRectF(pixels.rect())));
    qreal radius = (coverage.opaqueRadius - filterReach) * leastStretch(pixelsToDevice);
    if (radius < 1)
        return {};
    QRegion covered = inscribedRectangles(pixelsToDevice.map(QRectF(pixels.rect()).center()), radius);
    // A ring round a hole (the record round its label) covers the
    // rectangles less the hole: what shows through it (the turning label)
    // then repaints no more than the hole.
    if (coverage.opaqueInnerRadius > 0) {
        QRectF hole = mappedDiscBounds(pixelsToDevice, pixels, coverage.opaqueInnerRadius + filterReach);
        if (isNearly(hole.width(), hole.height()))
            covered -= circumscribedRectangles(hole.center(), hole.width() / 2);
        else
            covered -= hole.toAlignedRect();
    }
    return covered;
}

QRegion reachedPixels(const QTransform& targetToDevice, const QRectF& target, const Image& image)
{
    QRectF whole = targetToDevice.mapRect(target);
    const QImage& pixels = image.pixels();
    if (pixels.isNull() || target.isEmpty() || !targetToDevice.isAffine())
        return whole.toAlignedRect();
    QTransform pixelsToDevice = pixelsToTarget(target, pixels) * targetToDevice;
    const Image::Coverage& coverage = image.coverage();
    QRectF bounds = whole & mappedDiscBounds(pixelsToDevice, pixels, coverage.contentRadius + filterReach);
    QRegion reached;
    for (const Image::Coverage::PixelRect& tile : coverage.contentTiles) {
        QRectF tilePixels = QRectF(tile.x, tile.y, tile.width, tile.height).adjusted(-filterReach, -filterReach, filterReach, filterReach);
        reached += (pixelsToDevice.mapRect(tilePixels) & bounds).toAlignedRect();
    }
    return reached;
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
