// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen/Image.h"

#include "platform/screen/services/Directories.h"
#include "platform/screen/View.h"
#include "platform/screen/render/ViewPainter.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <cstdint>
#include <vector>

namespace platform {
namespace {

// The formats QPainter draws fastest: premultiplied when the picture has
// transparency, plain 32-bit otherwise. Converted once here rather than at
// every frame that draws the picture.
// Qt gives pictures read from "name@2x" files a pixel ratio of 2 of its own;
// the scale is this class's, so the pixels carry none, and draw the same
// however they were read.
QImage drawable(const QImage& pixels)
{
    QImage converted = pixels.convertToFormat(pixels.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                       : QImage::Format_RGB32);
    converted.setDevicePixelRatio(1);
    return converted;
}

// The distances from the centre to the nearest and the farthest point of
// the pixel square starting at `start`, along one axis.
float nearestAlong(int start, float centre)
{
    return std::max({ start - centre, centre - (start + 1), 0.0f });
}

float farthestAlong(int start, float centre)
{
    return std::max(std::abs(start - centre), std::abs(start + 1 - centre));
}

// The visible tiles, each a rectangle of its own.
std::vector<Image::Coverage::PixelRect> visibleTileRects(const std::vector<uint8_t>& visible, int columns, QSize size)
{
    constexpr int tile = Image::Coverage::tileSide;
    std::vector<Image::Coverage::PixelRect> tiles;
    for (size_t index = 0; index < visible.size(); ++index) {
        if (!visible[index])
            continue;
        int x = static_cast<int>(index % columns) * tile;
        int y = static_cast<int>(index / columns) * tile;
        tiles.push_back({ x, y, std::min(tile, size.width() - x), std::min(tile, size.height() - y) });
    }
    return tiles;
}

// Whether the tiles fill at least half the disc about the centre that
// holds them all.
bool fillsDisc(const std::vector<Image::Coverage::PixelRect>& tiles, float radius)
{
    double area = 0;
    for (const Image::Coverage::PixelRect& tile : tiles)
        area += static_cast<double>(tile.width) * tile.height;
    return area >= 0.5 * std::numbers::pi * radius * radius;
}

Image::Coverage measureCoverage(const QImage& pixels)
{
    const float centreX = pixels.width() / 2.0f;
    const float centreY = pixels.height() / 2.0f;
    // Beyond the picture's edge nothing is drawn.
    const int edge = static_cast<int>(std::min(centreX, centreY));
    if (!pixels.hasAlphaChannel())
        return { true, 0, static_cast<float>(edge), std::hypot(centreX, centreY), 0, 0, pixels.width(), pixels.height(),
                 { { 0, 0, pixels.width(), pixels.height() } }, false };
    // Whole-pixel distances from the centre at which something shows through.
    std::vector<uint8_t> seeThrough(static_cast<size_t>(edge) + 1, 0);
    seeThrough[static_cast<size_t>(edge)] = 1;
    bool opaque = true;
    float farthestSquared = 0;
    QRect content;
    constexpr int tile = Image::Coverage::tileSide;
    const int tileColumns = (pixels.width() + tile - 1) / tile;
    std::vector<uint8_t> visibleTiles(static_cast<size_t>(tileColumns * ((pixels.height() + tile - 1) / tile)), 0);
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        float nearY = nearestAlong(y, centreY);
        float farY = farthestAlong(y, centreY);
        int firstVisible = -1;
        int lastVisible = -1;
        for (int x = 0; x < pixels.width(); ++x) {
            int alpha = qAlpha(line[x]);
            if (alpha != 0) {
                firstVisible = firstVisible < 0 ? x : firstVisible;
                lastVisible = x;
                visibleTiles[static_cast<size_t>(y / tile * tileColumns + x / tile)] = 1;
            }
            if (alpha == 255)
                continue;
            opaque = false;
            float nearX = nearestAlong(x, centreX);
            // Beyond the edge distances count no more.
            if (nearX * nearX + nearY * nearY >= static_cast<float>(edge) * edge)
                continue;
            float farX = farthestAlong(x, centreX);
            int from = static_cast<int>(std::hypot(nearX, nearY));
            int to = std::min(edge, static_cast<int>(std::ceil(std::hypot(farX, farY))));
            for (int distance = from; distance < to; ++distance)
                seeThrough[static_cast<size_t>(distance)] = 1;
        }
        if (firstVisible < 0)
            continue;
        content |= QRect(firstVisible, y, lastVisible - firstVisible + 1, 1);
        float farX = std::max(farthestAlong(firstVisible, centreX), farthestAlong(lastVisible, centreX));
        farthestSquared = std::max(farthestSquared, farX * farX + farY * farY);
    }
    // The ring of the largest area between distances that show through.
    int bestInner = 0;
    int bestOuter = 0;
    for (int inner = 0, outer = 0; outer <= edge; ++outer) {
        if (!seeThrough[outer])
            continue;
        if (outer * outer - inner * inner > bestOuter * bestOuter - bestInner * bestInner) {
            bestInner = inner;
            bestOuter = outer;
        }
        inner = outer + 1;
    }
    float contentRadius = std::sqrt(farthestSquared);
    std::vector<Image::Coverage::PixelRect> tiles = visibleTileRects(visibleTiles, tileColumns, pixels.size());
    bool round = fillsDisc(tiles, contentRadius);
    return { opaque, static_cast<float>(bestInner), static_cast<float>(bestOuter), contentRadius,
             content.x(), content.y(), content.width(), content.height(), std::move(tiles), round };
}

}

std::shared_ptr<Image> Image::named(const std::string& name, const std::string& type)
{
    std::string base = resourceDirectory() + "/" + name;
    if (auto doubled = fromFile(base + "@2x." + type, 2))
        return doubled;
    return fromFile(base + "." + type, 1);
}

std::shared_ptr<Image> Image::fromFile(const std::string& path, float scale)
{
    QString file = QString::fromStdString(path);
    if (!QFileInfo(file).isFile())
        return nullptr;
    QImage pixels(file);
    if (pixels.isNull())
        return nullptr;
    return std::make_shared<Image>(pixels, scale);
}

struct Image::Scaled {
    int quarterTurns;
    QImage pixels;
};

Image::Image(const QImage& pixels, float scale)
    : m_pixels(std::make_unique<QImage>(drawable(pixels)))
    , m_scale(scale > 0 ? scale : 1)
{
}

Image::~Image() = default;

Size Image::size() const
{
    return { m_pixels->width() / m_scale, m_pixels->height() / m_scale };
}

const QImage& Image::turnedPixels(int quarterTurns) const
{
    quarterTurns &= 3;
    if (quarterTurns == 0)
        return *m_pixels;
    std::unique_ptr<QImage>& turned = m_turnedPixels[quarterTurns - 1];
    std::call_once(m_turning[quarterTurns - 1], [&] {
        turned = std::make_unique<QImage>(m_pixels->transformed(QTransform().rotate(90 * quarterTurns)));
    });
    return *turned;
}

QImage Image::turnedPixels(int quarterTurns, QSize size) const
{
    // A window shows each picture at one size at a time; one more allows
    // for a snapshot or a window on its way to a new size.
    constexpr size_t kept = 2;
    MutexLock lock(m_scaling);
    for (const Scaled& scaled : m_scaled) {
        if (scaled.quarterTurns == (quarterTurns & 3) && scaled.pixels.size() == size)
            return scaled.pixels;
    }
    if (m_scaled.size() == kept)
        m_scaled.erase(m_scaled.begin());
    // Turned from the picture itself, so that a window at another size keeps
    // no copy at the picture's own size as well.
    QImage turned = m_pixels->transformed(QTransform().rotate(90 * (quarterTurns & 3)));
    m_scaled.push_back({ quarterTurns & 3, turned.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation) });
    return m_scaled.back().pixels;
}

const Image::Coverage& Image::coverage() const
{
    std::call_once(m_measuring, [&] { m_coverage = measureCoverage(*m_pixels); });
    return m_coverage;
}

std::shared_ptr<Image> Image::withoutAlphaIfOpaque(std::shared_ptr<Image> picture)
{
    if (!picture->coverage().opaque)
        return picture;
    return std::make_shared<Image>(picture->pixels().convertToFormat(QImage::Format_RGB32), picture->scale());
}

bool Image::save(const std::string& path) const
{
    return m_pixels->save(QString::fromStdString(path));
}

std::shared_ptr<Image> renderViewToImage(const View& view, Size size, float scale)
{
    QImage pixels(qRound(size.width * scale), qRound(size.height * scale), QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::transparent);
    QPainter painter(&pixels);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.scale(scale, scale);
    paintView(painter, view);
    painter.end();
    return std::make_shared<Image>(pixels, scale);
}

}
