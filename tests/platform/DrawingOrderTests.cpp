// SPDX-License-Identifier: GPL-3.0-or-later
// One frame's drawing order, which the painter, the cover finder and the
// changed area all read: which views take a place, where each tree ends,
// and which covers count.

#include "platform/screen/Geometry.h"
#include "platform/screen/View.h"
#include "platform/screen/render/CoverFinder.h"
#include "platform/screen/render/DrawingOrder.h"
#include "platform/screen/render/ViewPainter.h"

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QTransform>

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

using namespace platform;

namespace {

// A view that says it paints its whole bounds opaquely, as a picture
// without holes does.
class OpaqueView : public View {
public:
    using View::View;

    QRegion deviceCoverage(Coverage coverage, const QTransform& boundsToDevice) const override
    {
        if (coverage == Coverage::opaque)
            return boundsToDevice.mapRect(QRectF(0, 0, frame().width(), frame().height())).toAlignedRect();
        return View::deviceCoverage(coverage, boundsToDevice);
    }
};

// root
//   clipping (alpha 0.5, clips)  inner, hidden > underHidden
//   transparent (alpha 0)        underTransparent
//   cover (opaque)               coverChild (opaque)
struct Tree {
    View root { Rect(0, 0, 400, 400) };
    std::shared_ptr<View> clipping = std::make_shared<View>(Rect(10, 20, 200, 200));
    std::shared_ptr<OpaqueView> inner = std::make_shared<OpaqueView>(Rect(5, 5, 100, 100));
    std::shared_ptr<View> hidden = std::make_shared<View>(Rect(0, 0, 100, 100));
    std::shared_ptr<View> underHidden = std::make_shared<View>(Rect(0, 0, 100, 100));
    std::shared_ptr<View> transparent = std::make_shared<View>(Rect(0, 0, 100, 100));
    std::shared_ptr<View> underTransparent = std::make_shared<View>(Rect(0, 0, 100, 100));
    std::shared_ptr<OpaqueView> cover = std::make_shared<OpaqueView>(Rect(100, 100, 200, 200));
    std::shared_ptr<OpaqueView> coverChild = std::make_shared<OpaqueView>(Rect(50, 50, 80, 80));

    Tree()
    {
        clipping->setAlpha(0.5f);
        clipping->setClipsToBounds(true);
        root.addSubview(clipping);
        clipping->addSubview(inner);
        clipping->addSubview(hidden);
        hidden->setHidden(true);
        hidden->addSubview(underHidden);
        transparent->setAlpha(0);
        root.addSubview(transparent);
        transparent->addSubview(underTransparent);
        root.addSubview(cover);
        cover->addSubview(coverChild);
    }
};

TEST(DrawingOrder, ListsShownViewsBottomFirstWithWhereEachTreeEnds)
{
    Tree tree;
    DrawingOrder order(tree.root, QTransform());
    struct Expected {
        const View* view;
        std::size_t end;
        qreal opacity;
        bool clipped;
    };
    const std::vector<Expected> expected {
        { &tree.root, 5, 1, false },
        { tree.clipping.get(), 3, 0.5, false },
        { tree.inner.get(), 3, 0.5, true },
        { tree.cover.get(), 5, 1, false },
        { tree.coverChild.get(), 5, 1, false },
    };
    ASSERT_EQ(order.places().size(), expected.size());
    for (std::size_t place = 0; place < expected.size(); ++place) {
        SCOPED_TRACE(place);
        EXPECT_EQ(order.places()[place].view, expected[place].view);
        EXPECT_EQ(order.places()[place].end, expected[place].end);
        EXPECT_DOUBLE_EQ(order.places()[place].opacity, expected[place].opacity);
        EXPECT_EQ(order.places()[place].clipped, expected[place].clipped);
    }
    EXPECT_EQ(order.placeOf(*tree.coverChild), std::optional<std::size_t>(4));
    EXPECT_EQ(order.placeOf(*tree.underHidden), std::nullopt);
    EXPECT_EQ(order.placeOf(*tree.underTransparent), std::nullopt);
}

TEST(DrawingOrder, PlacesEachViewOnTheDeviceThroughItsAncestors)
{
    Tree tree;
    DrawingOrder order(tree.root, QTransform::fromScale(2, 2));
    const QTransform& childToDevice = order.places()[4].boundsToDevice;
    EXPECT_EQ(childToDevice.map(QPointF(0, 0)), QPointF(300, 300));
    EXPECT_EQ(childToDevice.map(QPointF(80, 80)), QPointF(460, 460));
}

TEST(CoverFinder, CountsOnlyOpaqueViewsAtFullOpacityUnderNoClip)
{
    Tree tree;
    DrawingOrder order(tree.root, QTransform());
    std::vector<Cover> covers = findCovers(order, QRect());
    ASSERT_EQ(covers.size(), 2u);
    EXPECT_EQ(covers[0].place, 3u);
    EXPECT_EQ(covers[0].pixels, QRegion(100, 100, 200, 200));
    EXPECT_EQ(covers[1].place, 4u);
    EXPECT_EQ(covers[1].pixels, QRegion(150, 150, 80, 80));
}

TEST(CoverFinder, KeepsToTheLimitAndToThePlacesFromTheOneAsked)
{
    Tree tree;
    DrawingOrder order(tree.root, QTransform());
    // Within the limit the child's cover is only 50 pixels square, too
    // small to be worth a clip.
    std::vector<Cover> limited = findCovers(order, QRect(0, 0, 200, 200));
    ASSERT_EQ(limited.size(), 1u);
    EXPECT_EQ(limited[0].place, 3u);
    EXPECT_EQ(limited[0].pixels, QRegion(100, 100, 100, 100));

    std::vector<Cover> afterCover = findCovers(order, QRect(), 4);
    ASSERT_EQ(afterCover.size(), 1u);
    EXPECT_EQ(afterCover[0].place, 4u);
}

// The painter asks each view what it covers, whatever its type: beneath a
// view that says it covers its bounds, nothing is drawn, even where it
// draws nothing itself.
TEST(CoverFinder, PainterLeavesOutWhatAViewSaysItCovers)
{
    View root(Rect(0, 0, 200, 200));
    root.setBackgroundColor(Color { 1, 0, 0, 1 });
    root.addSubview(std::make_shared<OpaqueView>(Rect(50, 50, 100, 100)));
    QImage pixels(200, 200, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::transparent);
    QPainter painter(&pixels);
    paintView(painter, root);
    painter.end();
    EXPECT_EQ(pixels.pixelColor(10, 10), QColor(Qt::red));
    EXPECT_EQ(pixels.pixelColor(100, 100), QColor(Qt::transparent));
}

}
