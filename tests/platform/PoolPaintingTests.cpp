// SPDX-License-Identifier: GPL-3.0-or-later
// The window's painting on Qt's pool thread: done on that thread, finished
// when the call returns, and for one caller at a time.

#include "platform/screen/render/PoolPainting.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <thread>

using namespace platform;

namespace {

QImage blackSurface()
{
    QImage surface(8, 8, QImage::Format_ARGB32_Premultiplied);
    surface.fill(Qt::black);
    return surface;
}

TEST(PoolPainting, PaintsOnAPoolThreadAndReturnsWhenDone)
{
    QImage surface = blackSurface();
    std::thread::id paintedOn;
    paintOnPoolThread(surface, [&](QPainter& painter) {
        paintedOn = std::this_thread::get_id();
        painter.fillRect(0, 0, 8, 8, Qt::red);
    });
    EXPECT_NE(paintedOn, std::this_thread::get_id());
    EXPECT_EQ(surface.pixelColor(4, 4), QColor(Qt::red));
}

#ifndef NDEBUG
TEST(PoolPaintingDeathTest, ServesOneCallerAtATime)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            QImage surface = blackSurface();
            paintOnPoolThread(surface, [](QPainter&) {
                QImage other = blackSurface();
                paintOnPoolThread(other, [](QPainter&) { });
            });
        },
        "one caller at a time");
}
#endif

}
