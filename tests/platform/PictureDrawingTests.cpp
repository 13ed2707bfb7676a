// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen/Geometry.h"
#include "platform/screen/Image.h"
#include "platform/screen/ImageView.h"
#include "platform/screen/View.h"
#include "platform/screen/Window.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

using namespace platform;

namespace {

// A picture of 6 x 4 pixels at scale 2, each pixel its own colour, so that
// any pixel out of place or filtered shows.
constexpr int pictureWidth = 6;
constexpr int pictureHeight = 4;
constexpr Rect pictureFrame { 10, 20, 3, 2 };

QColor colourOfPixel(int x, int y)
{
    return QColor(40 * x, 60 * y, 255 - 20 * x - 30 * y);
}

std::shared_ptr<Image> numberedPicture()
{
    QImage pixels(pictureWidth, pictureHeight, QImage::Format_ARGB32);
    for (int y = 0; y < pictureHeight; ++y)
        for (int x = 0; x < pictureWidth; ++x)
            pixels.setPixelColor(x, y, colourOfPixel(x, y));
    return std::make_shared<Image>(pixels, 2);
}

// Where a portrait window point appears on the screen in each orientation,
// written out rather than taken from the window.
Point onScreen(int orientation, Point p)
{
    switch (orientation) {
    case 2:
        return { 320 - p.x, 480 - p.y };
    case 3:
        return { p.y, 320 - p.x };
    case 4:
        return { 480 - p.y, p.x };
    default:
        return p;
    }
}

struct PixelForPixelCase {
    int orientation;
    // Quarter turns of the picture's own view, clockwise about its centre.
    int viewQuarterTurns;
};

}

// Pictures that land pixel for pixel on the screen are copied ready-turned
// rather than filtered; every pixel must still land where the orientation and
// the view's transform put it, unchanged.
TEST(PictureDrawing, PixelForPixelPicturesLandWhereOrientationAndTransformPutThem)
{
    const PixelForPixelCase cases[] = {
        { 1, 0 }, { 2, 0 }, { 3, 0 }, { 4, 0 },
        // The upright pictures of the landscape deck carry a 32-bit float
        // quarter turn, which is not exact.
        { 3, 1 }, { 1, 1 }, { 3, 2 }, { 4, 3 },
    };
    for (const PixelForPixelCase& c : cases) {
        Window window;
        window.setStatusBarOrientation(c.orientation);
        auto view = std::make_shared<ImageView>(pictureFrame);
        view->setImage(numberedPicture());
        view->setTransform(AffineTransform::rotation(static_cast<float>(c.viewQuarterTurns * std::numbers::pi / 2)));
        window.addSubview(view);

        const QImage shown = window.snapshot(2)->pixels();
        const Point centre = pictureFrame.center();
        for (int y = 0; y < pictureHeight; ++y) {
            for (int x = 0; x < pictureWidth; ++x) {
                // The pixel's centre relative to the view's centre, turned
                // clockwise (y points down) by the view's quarter turns.
                Point offset { (x + 0.5f) / 2 - pictureFrame.width() / 2, (y + 0.5f) / 2 - pictureFrame.height() / 2 };
                for (int turn = 0; turn < c.viewQuarterTurns; ++turn)
                    offset = { -offset.y, offset.x };
                Point screen = onScreen(c.orientation, { centre.x + offset.x, centre.y + offset.y });
                QPoint at(static_cast<int>(std::floor(screen.x * 2)), static_cast<int>(std::floor(screen.y * 2)));
                ASSERT_EQ(colourOfPixel(x, y), shown.pixelColor(at))
                    << "orientation " << c.orientation << ", view turns " << c.viewQuarterTurns << ", pixel " << x << "," << y;
            }
        }
    }
}

// A picture turned by another angle is filtered: it stays in place and its
// inside keeps its colour.
TEST(PictureDrawing, PictureTurnedByAnyAngleIsDrawnFilteredInPlace)
{
    QImage pixels(40, 40, QImage::Format_ARGB32);
    pixels.fill(Qt::transparent);
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 30; ++x)
            pixels.setPixelColor(x, y, Qt::red);
    Window window;
    window.setStatusBarOrientation(3);
    auto view = std::make_shared<ImageView>(Rect(100, 200, 20, 20));
    view->setImage(std::make_shared<Image>(pixels, 2));
    view->setTransform(AffineTransform::rotation(0.5f));
    window.addSubview(view);

    const QImage shown = window.snapshot(2)->pixels();
    // The view's centre (110, 210) is at (210, 210) on the landscape screen.
    EXPECT_EQ(QColor(Qt::red), shown.pixelColor(420, 420));
    // The transparent margin shows the black screen behind it.
    EXPECT_EQ(QColor(Qt::black), shown.pixelColor(420 + 17, 420 + 17));
}

// A window at another size than the pictures' own (1920 x 1080 shows 3.375
// pixels a point, the pictures have 2) draws an upright picture from a copy
// scaled once: it fills its view's pixels, its colours in place, with no
// seam to the edge of the view.
TEST(PictureDrawing, UprightPictureAtAnotherScaleFillsItsViewAsQtScalesIt)
{
    View root(Rect(0, 0, 40, 40));
    auto view = std::make_shared<ImageView>(pictureFrame);
    view->setImage(numberedPicture());
    root.addSubview(view);
    constexpr float scale = 3.375f;
    const QImage drawn = renderViewToImage(root, { 40, 40 }, scale)->pixels();
    QImage expected(drawn.size(), QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::transparent);
    {
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(pictureFrame.x() * scale, pictureFrame.y() * scale, pictureFrame.width() * scale,
                                 pictureFrame.height() * scale),
                          numberedPicture()->pixels());
    }
    // The middle of each picture pixel is where Qt puts its colour.
    for (int y = 0; y < pictureHeight; ++y) {
        for (int x = 0; x < pictureWidth; ++x) {
            QPoint middle(static_cast<int>((pictureFrame.x() + (x + 0.5f) / 2) * scale),
                          static_cast<int>((pictureFrame.y() + (y + 0.5f) / 2) * scale));
            QColor shown = drawn.pixelColor(middle);
            QColor wanted = expected.pixelColor(middle);
            EXPECT_NEAR(shown.red(), wanted.red(), 24) << x << ", " << y;
            EXPECT_NEAR(shown.blue(), wanted.blue(), 24) << x << ", " << y;
        }
    }
    // The view's edge pixels inside, and none outside it.
    QRect inside(QPoint(static_cast<int>(std::ceil(pictureFrame.x() * scale)), static_cast<int>(std::ceil(pictureFrame.y() * scale))),
                 QPoint(static_cast<int>(pictureFrame.maxX() * scale) - 1, static_cast<int>(pictureFrame.maxY() * scale) - 1));
    for (QPoint corner : { inside.topLeft(), inside.topRight(), inside.bottomLeft(), inside.bottomRight() })
        EXPECT_EQ(255, drawn.pixelColor(corner).alpha()) << corner.x() << ", " << corner.y();
    EXPECT_EQ(0, drawn.pixelColor(inside.topLeft() - QPoint(2, 2)).alpha());
    EXPECT_EQ(0, drawn.pixelColor(inside.bottomRight() + QPoint(2, 2)).alpha());
}

// The copy of a pixel-for-pixel picture is placed in device pixels; the clip
// and the alpha of the tree around it must still apply.
TEST(PictureDrawing, CopiedPictureKeepsTheClipAndAlphaOfItsTree)
{
    QImage pixels(40, 40, QImage::Format_ARGB32);
    pixels.fill(Qt::red);
    View root(Rect(0, 0, 40, 40));
    auto clipping = std::make_shared<View>(Rect(0, 0, 10, 10));
    clipping->setClipsToBounds(true);
    root.addSubview(clipping);
    auto view = std::make_shared<ImageView>(Rect(5, 5, 20, 20));
    view->setImage(std::make_shared<Image>(pixels, 2));
    view->setAlpha(0.5f);
    clipping->addSubview(view);

    const QImage drawn = renderViewToImage(root, { 40, 40 }, 2)->pixels();
    EXPECT_NEAR(128, drawn.pixelColor(15, 15).alpha(), 2) << "half transparent";
    EXPECT_EQ(0, drawn.pixelColor(25, 25).alpha()) << "cut off at the clipping parent's bounds";
}
