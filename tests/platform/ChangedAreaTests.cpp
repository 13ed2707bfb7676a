// SPDX-License-Identifier: GPL-3.0-or-later
// A change to a view repaints where it can show and no more: a turning
// picture beneath a still opaque one only where it shows through, and a
// mostly clear picture only round its visible pixels.

#include "platform/screen/Geometry.h"
#include "platform/screen/Image.h"
#include "platform/screen/ImageView.h"
#include "platform/screen/View.h"
#include "platform/screen/render/ChangedArea.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QTransform>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

using namespace platform;

namespace {

// `colour` between the radii `hole` and `radius` about the centre of a
// picture `side` pixels square, transparent elsewhere.
std::shared_ptr<Image> ringPicture(int side, qreal hole, qreal radius, QColor colour)
{
    QImage pixels(side, side, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::transparent);
    QPainter painter(&pixels);
    painter.setRenderHint(QPainter::Antialiasing);
    QPointF centre(side / 2.0, side / 2.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(centre, radius, radius);
    if (hole > 0) {
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.drawEllipse(centre, hole, hole);
    }
    painter.end();
    return std::make_shared<Image>(pixels, 1);
}

// A picture clear but for a small mark near its right edge, as the
// platter's turning part is.
std::shared_ptr<Image> markPicture()
{
    QImage pixels(200, 200, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::transparent);
    QPainter painter(&pixels);
    painter.fillRect(QRect(180, 97, 12, 6), Qt::red);
    painter.end();
    return std::make_shared<Image>(pixels, 1);
}

int pixelsBeyond(const QRegion& region, QPointF centre, double radius)
{
    int beyond = 0;
    for (const QRect& rect : region) {
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            for (int x = rect.left(); x <= rect.right(); ++x)
                beyond += std::hypot(x + 0.5 - centre.x(), y + 0.5 - centre.y()) > radius;
        }
    }
    return beyond;
}

// The deck's record: a turning label under a still ring with a hole of
// radius 30, both centred at (100, 100).
struct Record {
    Record()
    {
        root.addSubview(label);
        root.addSubview(surface);
        label->setImage(ringPicture(160, 0, 50, Qt::white));
        surface->setImage(ringPicture(160, 30, 80, Qt::black));
    }

    QRegion changedByTurningLabel(float angle)
    {
        label->setTransform(AffineTransform::rotation(angle));
        return changedAreaOnDevice(*label, root, QTransform());
    }

    View root { Rect(0, 0, 200, 200) };
    std::shared_ptr<ImageView> label = std::make_shared<ImageView>(Rect(20, 20, 160, 160));
    std::shared_ptr<ImageView> surface = std::make_shared<ImageView>(Rect(20, 20, 160, 160));
};

}

TEST(ChangedArea, TurningPictureUnderAStillRingRepaintsOnlyTheHole)
{
    for (float angle : { 0.0f, 0.4f, 2.2f }) {
        SCOPED_TRACE(angle);
        Record record;
        QRegion changed = record.changedByTurningLabel(angle);
        for (qreal degrees = 0; degrees < 360; degrees += 30) {
            qreal a = degrees * std::numbers::pi / 180;
            EXPECT_TRUE(changed.contains(QPoint(static_cast<int>(100 + 27 * std::cos(a)), static_cast<int>(100 + 27 * std::sin(a)))))
                << "in the hole at " << degrees;
        }
        // Beyond the hole, a margin for filtering and the bands that
        // circumscribe it, only slivers that the ring's cover leaves between
        // its rectangles (under 2 % of the ring's 15000 pixels): the ring
        // itself is not repainted.
        EXPECT_LT(pixelsBeyond(changed, { 100, 100 }, 30 + 12), 300);
    }
}

TEST(ChangedArea, CoverCountsOnlyWhenOpaqueVisibleAndAbove)
{
    struct Case {
        std::string name;
        float surfaceAlpha;
        bool surfaceHidden;
        bool surfaceBeneath;
    };
    const std::vector<Case> cases = {
        { "translucent", 0.9f, false, false },
        { "hidden", 1, true, false },
        { "beneath the turning picture", 1, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Record record;
        record.surface->setAlpha(c.surfaceAlpha);
        record.surface->setHidden(c.surfaceHidden);
        if (c.surfaceBeneath)
            record.root.addSubview(record.label);
        QRegion changed = record.changedByTurningLabel(0.7f);
        EXPECT_TRUE(changed.contains(QPoint(100 + 45, 100))) << "the label under the ring";
    }
}

TEST(ChangedArea, MostlyClearPictureRepaintsOnlyRoundItsVisiblePixels)
{
    View root(Rect(0, 0, 200, 200));
    auto platter = std::make_shared<ImageView>(Rect(0, 0, 200, 200));
    platter->setImage(markPicture());
    root.addSubview(platter);
    for (float angle : { 0.0f, 1.0f, 3.0f }) {
        SCOPED_TRACE(angle);
        platter->setTransform(AffineTransform::rotation(angle));
        QRegion changed = changedAreaOnDevice(*platter, root, QTransform());
        QPointF mark = QTransform().translate(100, 100).rotateRadians(angle).translate(-100, -100).map(QPointF(186, 100));
        EXPECT_TRUE(changed.contains(mark.toPoint()));
        // One tile of the picture, turned, with margins.
        EXPECT_LT(changed.boundingRect().width(), 40);
        EXPECT_LT(changed.boundingRect().height(), 40);
    }
}
