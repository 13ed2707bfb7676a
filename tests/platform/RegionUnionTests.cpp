// SPDX-License-Identifier: GPL-3.0-or-later
// The union of many rectangles built in one sweep must be the very region
// that adding them one by one gives: the repaint of a turned picture is
// clipped by it, so a missing pixel would be left stale on the screen.

#include "platform/screen/render/RegionUnion.h"

#include <QRect>
#include <QRegion>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using platform::unionOf;

namespace {

QRegion addedOneByOne(const std::vector<QRect>& rects)
{
    QRegion region;
    for (const QRect& rect : rects)
        region += rect;
    return region;
}

struct Shape {
    std::string name;
    std::vector<QRect> rects;
};

TEST(RegionUnion, IsTheUnionOfTheRectangles)
{
    const std::vector<Shape> shapes = {
        { "nothing", {} },
        { "empty rectangles only", { QRect(5, 5, 0, 10), QRect(1, 1, 10, 0) } },
        { "one", { QRect(3, 4, 10, 20) } },
        { "the same twice", { QRect(3, 4, 10, 20), QRect(3, 4, 10, 20) } },
        { "one inside another", { QRect(0, 0, 50, 50), QRect(10, 10, 5, 5) } },
        { "touching side by side", { QRect(0, 0, 10, 10), QRect(10, 0, 10, 10) } },
        { "touching one above the other", { QRect(0, 0, 10, 10), QRect(0, 10, 10, 10) } },
        { "apart in one band", { QRect(0, 0, 10, 10), QRect(30, 0, 10, 10) } },
        { "crossing", { QRect(0, 20, 100, 10), QRect(45, 0, 10, 50) } },
        { "a staircase", { QRect(0, 0, 20, 16), QRect(10, 12, 20, 16), QRect(20, 24, 20, 16), QRect(30, 36, 20, 16) } },
        { "negative coordinates", { QRect(-30, -20, 25, 15), QRect(-10, -10, 30, 30) } },
        { "with an empty one among them", { QRect(0, 0, 10, 10), QRect(4, 4, 0, 0), QRect(20, 5, 5, 5) } },
    };
    for (const Shape& shape : shapes) {
        QRegion expected = addedOneByOne(shape.rects);
        QRegion swept = unionOf(shape.rects);
        EXPECT_EQ(expected, swept) << shape.name;
        EXPECT_TRUE((swept ^ expected).isEmpty()) << shape.name;
    }
}

// Tiles of a turned picture overlap in every way; rectangles drawn at random
// try the sweep where no table reaches.
TEST(RegionUnion, MatchesAddingOneByOneForRandomTiles)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> place(-40, 200);
    std::uniform_int_distribution<int> side(0, 40);
    std::uniform_int_distribution<int> count(1, 150);
    for (int trial = 0; trial < 300; ++trial) {
        std::vector<QRect> rects(static_cast<size_t>(count(random)));
        for (QRect& rect : rects)
            rect = QRect(place(random), place(random), side(random), side(random));
        QRegion expected = addedOneByOne(rects);
        QRegion swept = unionOf(rects);
        ASSERT_TRUE((swept ^ expected).isEmpty()) << "trial " << trial;
        // No more rectangles than Qt's own union keeps.
        EXPECT_LE(swept.rectCount(), expected.rectCount()) << "trial " << trial;
    }
}

}
