// SPDX-License-Identifier: GPL-3.0-or-later
// Off-screen drawing into a new picture needs no window, so any thread may do
// it, and pictures are shared between view trees.

#include "platform/screen/Geometry.h"
#include "platform/screen/Image.h"
#include "platform/screen/ImageView.h"
#include "platform/screen/View.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <latch>
#include <memory>
#include <numbers>
#include <thread>
#include <vector>

using namespace platform;

// Each thread turns the one shared picture a quarter turn, so each asks it
// for its turned pixels at the same moment.
TEST(OffScreenDrawing, ThreadsMayDrawOneTurnedPictureAtOnce)
{
    QImage pixels(8, 4, QImage::Format_ARGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            pixels.setPixelColor(x, y, x < 4 ? Qt::red : Qt::blue);
    auto shared = std::make_shared<Image>(pixels, 2);

    constexpr int threadCount = 4;
    std::vector<QColor> top(threadCount);
    std::vector<QColor> bottom(threadCount);
    std::latch ready(threadCount);
    std::vector<std::thread> threads;
    for (int i = 0; i < threadCount; ++i) {
        threads.emplace_back([&, i] {
            View root(Rect(0, 0, 4, 4));
            auto view = std::make_shared<ImageView>(Rect(0, 1, 4, 2));
            view->setImage(shared);
            view->setTransform(AffineTransform::rotation(static_cast<float>(std::numbers::pi / 2)));
            root.addSubview(view);
            ready.arrive_and_wait();
            const QImage drawn = renderViewToImage(root, { 4, 4 }, 2)->pixels();
            top[i] = drawn.pixelColor(4, 1);
            bottom[i] = drawn.pixelColor(4, 6);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // Turned clockwise, the picture's left (red) half is on top.
    for (int i = 0; i < threadCount; ++i) {
        EXPECT_EQ(QColor(Qt::red), top[i]) << "thread " << i;
        EXPECT_EQ(QColor(Qt::blue), bottom[i]) << "thread " << i;
    }
}
