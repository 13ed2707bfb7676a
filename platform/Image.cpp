#include "platform/Image.h"

#include "platform/Directories.h"
#include "platform/View.h"
#include "platform/ViewPainter.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QTransform>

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
