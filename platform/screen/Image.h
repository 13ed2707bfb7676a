// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Mutex.h"
#include "platform/screen/Geometry.h"

#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QImage;
class QSize;

namespace platform {

// A picture. Its size is in points: a picture drawn at twice the point size
// (a resource named "name@2x.png") has a scale of 2.
class Image {
public:
    // Loads "name@2x.type", else "name.type", from the resource directory.
    // Null when neither exists or can be decoded: no error is raised.
    static std::shared_ptr<Image> named(const std::string& name, const std::string& type);
    // Loads a picture file; null when it cannot be read.
    static std::shared_ptr<Image> fromFile(const std::string& path, float scale = 1);

    Image(const QImage& pixels, float scale);
    ~Image();

    Size size() const;
    float scale() const { return m_scale; }
    const QImage& pixels() const { return *m_pixels; }
    // The pixels turned clockwise by `quarterTurns` (0 to 3) quarter turns,
    // made on first use and kept. The landscape window shows every upright
    // picture a quarter turn round; copying pixels turned once is several
    // times cheaper than turning them at every frame. Safe from any thread:
    // off-screen drawing needs no window and may run on any.
    const QImage& turnedPixels(int quarterTurns) const;
    // The same turned pixels scaled smoothly to `size` (given after the
    // turn), for a window shown at another size than the picture's own:
    // the last few sizes asked for are kept. Safe from any thread.
    QImage turnedPixels(int quarterTurns, QSize size) const;
    // Which pixels a drawing of the picture surely covers and which it may
    // touch, in pixels about the picture's centre. Worked out on first use
    // and kept; safe from any thread, as turnedPixels is.
    struct Coverage {
        // No pixel lets anything beneath show through.
        bool opaque { false };
        // The widest ring about the centre with only opaque pixels in it,
        // from opaqueInnerRadius (0 for a disc) to opaqueRadius: a picture
        // turned about its centre still covers that ring.
        float opaqueInnerRadius { 0 };
        float opaqueRadius { 0 };
        // The smallest disc about the centre outside which every pixel is
        // fully transparent.
        float contentRadius { 0 };
        // The smallest rectangle of whole pixels outside which every pixel
        // is fully transparent: a picture that is mostly clear (a mark on
        // a turning platter) is drawn and repainted only there.
        int contentLeft { 0 };
        int contentTop { 0 };
        int contentWidth { 0 };
        int contentHeight { 0 };
        // Square tiles of tileSide whole pixels that together hold every
        // visible pixel: a thin shape (the tone arm) drawn turned repaints
        // only round itself, not its whole square. Tiles, not long runs:
        // turned, a run along the arm would reach across its whole swing.
        struct PixelRect {
            int x, y, width, height;
        };
        static constexpr int tileSide = 16;
        std::vector<PixelRect> contentTiles;
        // The tiles fill most of the disc of contentRadius (a record, a
        // label): the disc itself says as well where the picture reaches,
        // at every angle.
        bool roundContent { false };
    };
    const Coverage& coverage() const;
    // The same picture kept without an alpha channel when it is opaque (Qt
    // then copies it where it would blend); else `picture` itself.
    static std::shared_ptr<Image> withoutAlphaIfOpaque(std::shared_ptr<Image> picture);
    // Writes the picture as PNG or JPEG (by the extension); false on failure.
    bool save(const std::string& path) const;

private:
    std::unique_ptr<QImage> m_pixels;
    float m_scale { 1 };
    mutable std::array<std::once_flag, 3> m_turning;
    mutable std::array<std::unique_ptr<QImage>, 3> m_turnedPixels;
    struct Scaled;
    mutable Mutex m_scaling;
    mutable std::vector<Scaled> m_scaled SOLMIRA_GUARDED_BY(m_scaling);
    mutable std::once_flag m_measuring;
    mutable Coverage m_coverage;
};

class View;

// Off-screen drawing: renders `view` and its children, with the view's bounds
// origin at the picture's top-left, into a new picture of `size` points at
// `scale` pixels per point.
std::shared_ptr<Image> renderViewToImage(const View& view, Size size, float scale = 1);

}
