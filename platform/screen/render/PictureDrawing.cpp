// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen/render/PictureDrawing.h"

#include "platform/screen/Image.h"
#include "platform/screen/render/RegionUnion.h"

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
#include <vector>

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
    std::vector<QRect> inside;
    for (int i = 0; i < count; ++i) {
        qreal angle = (i + 0.5) * (std::numbers::pi / 2) / count;
        QSizeF half(radius * std::cos(angle), radius * std::sin(angle));
        inside.push_back(innerPixels(QRectF(centre - QPointF(half.width(), half.height()), half * 2)));
    }
    return unionOf(inside);
}

// Rectangles in bands across the disc, together just covering it.
QRegion circumscribedRectangles(QPointF centre, qreal radius)
{
    constexpr int bands = 16;
    const qreal height = 2 * radius / bands;
    std::vector<QRect> around;
    for (int i = 0; i < bands; ++i) {
        qreal top = centre.y() - radius + i * height;
        // The band is widest where it comes nearest the centre.
        qreal nearest = std::min(std::abs(top - centre.y()), std::abs(top + height - centre.y()));
        if (i == bands / 2 - 1 || i == bands / 2)
            nearest = 0;
        qreal halfWidth = std::sqrt(std::max<qreal>(0, radius * radius - nearest * nearest));
        around.push_back(QRectF(centre.x() - halfWidth, top, 2 * halfWidth, height).toAlignedRect());
    }
    return unionOf(around);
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

// A round picture turned about its centre covers, and reaches, the same
// pixels at every angle: its disc (less the hole of a ring) is the same set
// of rectangles each tick, and building that region costs more than much of
// the drawing it saves.
struct DiscArea {
    enum class Kind { covered, reached };
    Kind kind;
    QPointF centre;
    qreal radius;
    // Empty for a disc without a hole.
    QRectF hole;

    // A turn computed in floating point moves the centre by far less than
    // the margin either area keeps from the picture's edge.
    bool isNearly(const DiscArea& other) const
    {
        constexpr qreal close = 1e-3;
        auto near = [](qreal a, qreal b) { return std::abs(a - b) < close; };
        return kind == other.kind && near(centre.x(), other.centre.x()) && near(centre.y(), other.centre.y())
            && near(radius, other.radius) && near(hole.x(), other.hole.x()) && near(hole.y(), other.hole.y())
            && near(hole.width(), other.hole.width()) && near(hole.height(), other.hole.height());
    }
};

QRegion pixelsOfDisc(const DiscArea& disc)
{
    if (disc.kind == DiscArea::Kind::reached)
        return circumscribedRectangles(disc.centre, disc.radius);
    QRegion covered = inscribedRectangles(disc.centre, disc.radius);
    // A ring round a hole (the record round its label) covers the
    // rectangles less the hole: what shows through it (the turning label)
    // then repaints no more than the hole.
    if (!disc.hole.isEmpty()) {
        if (isNearly(disc.hole.width(), disc.hole.height()))
            covered -= circumscribedRectangles(disc.hole.center(), disc.hole.width() / 2);
        else
            covered -= disc.hole.toAlignedRect();
    }
    return covered;
}

// The areas worked out last, per thread: the window works out what it
// repaints on the main thread and paints on Qt's pool thread.
QRegion discPixels(const DiscArea& disc)
{
    struct Kept {
        DiscArea disc;
        QRegion pixels;
    };
    // The deck shows a few turning pictures at once, at one size at a time.
    constexpr size_t keptCount = 8;
    thread_local std::vector<Kept> kept;
    auto found = std::find_if(kept.begin(), kept.end(), [&](const Kept& k) { return k.disc.isNearly(disc); });
    if (found != kept.end())
        return found->pixels;
    if (kept.size() == keptCount)
        kept.erase(kept.begin());
    kept.push_back({ disc, pixelsOfDisc(disc) });
    return kept.back().pixels;
}

// Whether `transform` maps circles onto circles (it turns, mirrors and
// scales alike along both axes), and by what scale.
bool keepsCircles(const QTransform& transform, qreal& scale)
{
    if (!transform.isAffine())
        return false;
    scale = std::hypot(transform.m11(), transform.m12());
    bool turns = isNearly(transform.m11(), transform.m22()) && isNearly(transform.m12(), -transform.m21());
    bool mirrors = isNearly(transform.m11(), -transform.m22()) && isNearly(transform.m12(), transform.m21());
    return scale > 0 && (turns || mirrors);
}

}

void drawPicture(QPainter& painter, const QRectF& target, const Image& image)
{
    const QImage& pixels = image.pixels();
    if (pixels.isNull() || target.isEmpty())
        return;
    QTransform pixelsToDevice = pixelsToTarget(target, pixels) * painter.deviceTransform();
    painter.save();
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
        // Antialiased, Qt fills a turned picture as many edge spans, at
        // three times the processor time, and the deck's turning pictures
        // have transparent edges. Upright pictures land on whole pixels,
        // where the hint changes nothing, and are left alone: switching it
        // makes Qt work the clip out again.
        painter.setRenderHint(QPainter::Antialiasing, false);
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
    DiscArea disc { DiscArea::Kind::covered, pixelsToDevice.map(QRectF(pixels.rect()).center()), radius, {} };
    if (coverage.opaqueInnerRadius > 0)
        disc.hole = mappedDiscBounds(pixelsToDevice, pixels, coverage.opaqueInnerRadius + filterReach);
    return discPixels(disc);
}

QRegion reachedPixels(const QTransform& targetToDevice, const QRectF& target, const Image& image)
{
    QRectF whole = targetToDevice.mapRect(target);
    const QImage& pixels = image.pixels();
    if (pixels.isNull() || target.isEmpty() || !targetToDevice.isAffine())
        return whole.toAlignedRect();
    QTransform pixelsToDevice = pixelsToTarget(target, pixels) * targetToDevice;
    const Image::Coverage& coverage = image.coverage();
    qreal scale = 0;
    if (coverage.roundContent && keepsCircles(pixelsToDevice, scale)) {
        DiscArea disc { DiscArea::Kind::reached, pixelsToDevice.map(QRectF(pixels.rect()).center()),
                        (coverage.contentRadius + filterReach) * scale, {} };
        return discPixels(disc) & whole.toAlignedRect();
    }
    // A view that moves repaints where it was and where it goes: where it
    // was is what was worked out for it last time.
    struct Kept {
        qint64 picture;
        QTransform pixelsToDevice;
        QRectF whole;
        QRegion pixels;
    };
    constexpr size_t keptCount = 8;
    thread_local std::vector<Kept> kept;
    auto found = std::find_if(kept.begin(), kept.end(), [&](const Kept& k) {
        return k.picture == pixels.cacheKey() && k.pixelsToDevice == pixelsToDevice && k.whole == whole;
    });
    if (found != kept.end())
        return found->pixels;
    QRectF bounds = whole & mappedDiscBounds(pixelsToDevice, pixels, coverage.contentRadius + filterReach);
    std::vector<QRect> reached;
    reached.reserve(coverage.contentTiles.size());
    for (const Image::Coverage::PixelRect& tile : coverage.contentTiles) {
        QRectF tilePixels = QRectF(tile.x, tile.y, tile.width, tile.height).adjusted(-filterReach, -filterReach, filterReach, filterReach);
        reached.push_back((pixelsToDevice.mapRect(tilePixels) & bounds).toAlignedRect());
    }
    if (kept.size() == keptCount)
        kept.erase(kept.begin());
    kept.push_back({ pixels.cacheKey(), pixelsToDevice, whole, unionOf(reached) });
    return kept.back().pixels;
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
