// SPDX-License-Identifier: GPL-3.0-or-later
// Opaque pictures drawn above other views hide them: the drawing beneath
// leaves out what they cover, and the result must look exactly as if
// everything had been drawn.

#include "platform/screen/Geometry.h"
#include "platform/screen/Image.h"
#include "platform/screen/ImageView.h"
#include "platform/screen/render/PictureDrawing.h"
#include "platform/screen/View.h"
#include "platform/screen/QtConversions.h"
#include "platform/screen/render/ViewPainter.h"

#include <QColor>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

using namespace platform;

namespace {

// A picture `side` pixels square: `colour` between the radii `hole` and
// `radius` about its centre (antialiased), transparent elsewhere, with
// spokes of a darker shade so that turning it shows.
QImage roundPicture(int side, qreal hole, qreal radius, QColor colour)
{
    QImage pixels(side, side, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::transparent);
    QPainter painter(&pixels);
    painter.setRenderHint(QPainter::Antialiasing);
    QPointF centre(side / 2.0, side / 2.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(centre, radius, radius);
    painter.setPen(QPen(colour.darker(180), 3));
    for (int spoke = 0; spoke < 6; ++spoke)
        painter.drawLine(centre, centre + QPointF(std::cos(spoke) * radius * 0.9, std::sin(spoke) * radius * 0.9));
    if (hole > 0) {
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.drawEllipse(centre, hole, hole);
    }
    painter.end();
    return pixels;
}

QImage stripedSurface(int width, int height)
{
    QImage pixels(width, height, QImage::Format_RGB32);
    QPainter painter(&pixels);
    painter.fillRect(pixels.rect(), QColor(20, 40, 200));
    for (int y = 0; y < height; y += 6)
        painter.fillRect(0, y, width, 2, QColor(240, 240, 60));
    painter.end();
    return pixels;
}

struct CoverageCase {
    std::string name;
    QImage pixels;
    bool opaque;
    // Ranges that allow for the antialiased edges.
    float innerAtLeast, innerAtMost;
    float outerAtLeast, outerAtMost;
    float reachAtLeast, reachAtMost;
};

}

TEST(ImageCoverage, FindsTheOpaqueRingAndTheVisibleDiscAboutTheCentre)
{
    QImage translucent(40, 40, QImage::Format_ARGB32);
    translucent.fill(QColor(255, 0, 0, 128));
    QImage transparent(20, 20, QImage::Format_ARGB32);
    transparent.fill(Qt::transparent);
    const CoverageCase cases[] = {
        { "no transparency", stripedSurface(40, 30), true, 0, 0, 15, 15, 25, 25 },
        { "disc", roundPicture(80, 0, 30, Qt::red), false, 0, 0, 28, 30, 30, 31.5f },
        { "ring round a hole", roundPicture(80, 12, 30, Qt::red), false, 12, 16, 28, 30, 30, 31.5f },
        { "all translucent", translucent, false, 0, 0, 0, 0, 28.2f, 28.3f },
        { "all transparent", transparent, false, 0, 0, 0, 0, 0, 0 },
    };
    for (const CoverageCase& c : cases) {
        Image image(c.pixels, 2);
        const Image::Coverage& coverage = image.coverage();
        EXPECT_EQ(c.opaque, coverage.opaque) << c.name;
        EXPECT_GE(coverage.opaqueInnerRadius, c.innerAtLeast) << c.name;
        EXPECT_LE(coverage.opaqueInnerRadius, c.innerAtMost) << c.name;
        EXPECT_GE(coverage.opaqueRadius, c.outerAtLeast) << c.name;
        EXPECT_LE(coverage.opaqueRadius, c.outerAtMost) << c.name;
        EXPECT_GE(coverage.contentRadius, c.reachAtLeast) << c.name;
        EXPECT_LE(coverage.contentRadius, c.reachAtMost) << c.name;
    }
}

// A picture turned about its centre covers its opaque ring, less a margin
// for filtering, and nothing of its hole or its transparent corners.
TEST(ImageCoverage, TurnedPictureCoversOnlyItsOpaqueRing)
{
    Image ring(roundPicture(200, 30, 90, Qt::red), 1);
    for (qreal angle : { 0.0, 0.4, 1.2, 2.9 }) {
        QTransform toDevice = QTransform().translate(150, 120).rotateRadians(angle).translate(-100, -100);
        QRegion covered = coveredPixels(toDevice, QRectF(0, 0, 200, 200), ring);
        // The centre (150, 120) is the hole's; the ring's middle is at radius 60.
        EXPECT_FALSE(covered.contains(QPoint(150, 120))) << angle;
        EXPECT_FALSE(covered.contains(QPoint(150 + 28, 120))) << angle;
        EXPECT_TRUE(covered.contains(QPoint(150 + 60, 120))) << angle;
        EXPECT_TRUE(covered.contains(QPoint(150, 120 - 60))) << angle;
        for (const QRect& rect : covered) {
            for (QPoint corner : { rect.topLeft(), rect.topRight(), rect.bottomLeft(), rect.bottomRight() }) {
                qreal distance = std::hypot(corner.x() + 0.5 - 150, corner.y() + 0.5 - 120);
                EXPECT_LT(distance, 90 - 1) << angle;
                EXPECT_GT(distance, 30 + 1) << angle;
            }
        }
    }
}

namespace {

// Remembers which pixels its drawing was allowed to touch.
class ClipRecordingView : public View {
public:
    using View::View;

    void drawContent(QPainter& painter) const override
    {
        View::drawContent(painter);
        clipped = painter.hasClipping();
        allowed = painter.clipRegion();
    }

    mutable bool clipped = false;
    mutable QRegion allowed;
};

// A surface, a turned disc on it, a turned ring on the disc, and a small
// square over the ring: the deck's surface, platter, record and tone arm.
struct Scene {
    Scene()
    {
        root->addSubview(surface);
        root->addSubview(disc);
        root->addSubview(ring);
        root->addSubview(arm);
        surface->setImage(std::make_shared<Image>(stripedSurface(240, 200), 1));
        disc->setImage(std::make_shared<Image>(roundPicture(180, 0, 90, QColor(220, 30, 30)), 1));
        ring->setImage(std::make_shared<Image>(roundPicture(140, 25, 70, QColor(30, 200, 60)), 1));
        arm->setBackgroundColor({ 1, 1, 1, 1 });
    }

    void turn(float angle)
    {
        disc->setTransform(AffineTransform::rotation(angle));
        ring->setTransform(AffineTransform::rotation(-2 * angle));
    }

    // Every view drawn in full, bottom to top.
    QImage drawnInFull(float scale) const
    {
        QImage pixels(static_cast<int>(240 * scale), static_cast<int>(200 * scale), QImage::Format_ARGB32_Premultiplied);
        pixels.fill(Qt::transparent);
        QPainter painter(&pixels);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter.scale(scale, scale);
        for (const auto& view : { surface, disc, ring }) {
            painter.save();
            painter.setTransform(toQTransform(view->transformToSuperview()), true);
            drawPicture(painter, toQRectF(view->bounds()), *view->image());
            painter.restore();
        }
        painter.fillRect(toQRectF(arm->frame()), Qt::white);
        painter.end();
        return pixels;
    }

    std::shared_ptr<View> root = std::make_shared<View>(Rect(0, 0, 240, 200));
    std::shared_ptr<ImageView> surface = std::make_shared<ImageView>(Rect(0, 0, 240, 200));
    std::shared_ptr<ImageView> disc = std::make_shared<ImageView>(Rect(30, 10, 180, 180));
    std::shared_ptr<ImageView> ring = std::make_shared<ImageView>(Rect(50, 30, 140, 140));
    std::shared_ptr<View> arm = std::make_shared<View>(Rect(150, 90, 30, 8));
};

// The largest difference of any channel between two pictures of one size.
int largestDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            largest = std::max({ largest, std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                                 std::abs(p.blue() - q.blue()), std::abs(p.alpha() - q.alpha()) });
        }
    }
    return largest;
}

}

// Leaving out what is covered changes nothing that shows. Filtering may
// differ by a few levels where a clip starts a row of pixels afresh; a
// pixel left out wrongly would show another layer's colour, far more.
TEST(CoveredDrawing, LooksAsIfEverythingWereDrawn)
{
    for (float scale : { 1.0f, 2.0f }) {
        for (float angle : { 0.0f, 0.3f, 1.1f, static_cast<float>(std::numbers::pi / 2), 4.4f }) {
            Scene scene;
            scene.turn(angle);
            QImage drawn = renderViewToImage(*scene.root, { 240, 200 }, scale)->pixels();
            EXPECT_LE(largestDifference(scene.drawnInFull(scale), drawn), 16) << "scale " << scale << ", angle " << angle;
        }
    }
}

TEST(CoveredDrawing, ViewsBeneathAnOpaqueRingLeaveOutOnlyWhatItCovers)
{
    View root(Rect(0, 0, 200, 200));
    auto beneath = std::make_shared<ClipRecordingView>(Rect(0, 0, 200, 200));
    beneath->setBackgroundColor({ 0, 0, 1, 1 });
    auto ring = std::make_shared<ImageView>(Rect(20, 20, 160, 160));
    ring->setImage(std::make_shared<Image>(roundPicture(160, 30, 80, Qt::red), 1));
    ring->setTransform(AffineTransform::rotation(0.7f));
    auto above = std::make_shared<ClipRecordingView>(Rect(90, 90, 20, 20));
    root.addSubview(beneath);
    root.addSubview(ring);
    root.addSubview(above);

    renderViewToImage(root, { 200, 200 });
    ASSERT_TRUE(beneath->clipped);
    EXPECT_FALSE(beneath->allowed.contains(QPoint(100 + 55, 100)));
    EXPECT_TRUE(beneath->allowed.contains(QPoint(100, 100))) << "the hole";
    EXPECT_TRUE(beneath->allowed.contains(QPoint(5, 5))) << "the corner outside the ring";
    EXPECT_FALSE(above->clipped) << "nothing covers the view above";
}

TEST(CoveredDrawing, TranslucentOrHiddenPicturesCoverNothing)
{
    struct Case {
        const char* name;
        float alpha;
        float parentAlpha;
        bool hidden;
    };
    const Case cases[] = {
        { "translucent", 0.99f, 1, false },
        { "in a translucent view", 1, 0.5f, false },
        { "hidden", 1, 1, true },
    };
    for (const Case& c : cases) {
        View root(Rect(0, 0, 200, 200));
        auto beneath = std::make_shared<ClipRecordingView>(Rect(0, 0, 200, 200));
        auto parent = std::make_shared<View>(Rect(0, 0, 200, 200));
        parent->setAlpha(c.parentAlpha);
        auto disc = std::make_shared<ImageView>(Rect(20, 20, 160, 160));
        disc->setImage(std::make_shared<Image>(roundPicture(160, 0, 80, Qt::red), 1));
        disc->setAlpha(c.alpha);
        disc->setHidden(c.hidden);
        root.addSubview(beneath);
        root.addSubview(parent);
        parent->addSubview(disc);

        renderViewToImage(root, { 200, 200 });
        EXPECT_FALSE(beneath->clipped) << c.name;
    }
}

// A window repaints only what changed, and passes over a clipping view
// (with its children) that lies outside it. A picture drawn after that view
// must still be clipped only by what is drawn above it, never by its own
// opaque pixels.
TEST(CoveredDrawing, PictureAfterAPassedOverClippingViewStillDrawsItself)
{
    View root(Rect(0, 0, 200, 200));
    auto clipping = std::make_shared<View>(Rect(0, 0, 40, 40));
    clipping->setClipsToBounds(true);
    clipping->addSubview(std::make_shared<View>(Rect(5, 5, 10, 10)));
    QImage red(100, 100, QImage::Format_RGB32);
    red.fill(Qt::red);
    auto picture = std::make_shared<ImageView>(Rect(80, 80, 100, 100));
    picture->setImage(std::make_shared<Image>(red, 1));
    root.addSubview(clipping);
    root.addSubview(picture);

    QImage screen(200, 200, QImage::Format_ARGB32_Premultiplied);
    screen.fill(Qt::blue);
    // What a window's repaint gives the painter: the changed area alone.
    screen.paintEngine()->setSystemClip(QRegion(80, 80, 100, 100));
    {
        QPainter painter(&screen);
        paintView(painter, root);
    }
    EXPECT_EQ(QColor(Qt::red), screen.pixelColor(130, 130));
}

// A round picture turned by any angle is drawn only within its visible disc,
// which must leave it looking as Qt draws the whole square.
TEST(TurnedRoundPicture, LooksAsQtDrawsTheWholeSquare)
{
    Image disc(roundPicture(120, 0, 58, QColor(220, 30, 30)), 1);
    for (qreal angle : { 0.2, 0.9, 2.5 }) {
        QImage drawn(200, 200, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(QColor(20, 40, 200));
        QImage whole = drawn;
        for (QImage* target : { &drawn, &whole }) {
            QPainter painter(target);
            painter.translate(100, 100);
            painter.rotate(angle * 180 / std::numbers::pi);
            painter.translate(-60, -60);
            if (target == &drawn) {
                drawPicture(painter, QRectF(0, 0, 120, 120), disc);
            } else {
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.drawImage(QRectF(0, 0, 120, 120), disc.pixels());
            }
        }
        EXPECT_LE(largestDifference(whole, drawn), 16) << angle;
    }
}
