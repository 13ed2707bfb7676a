// SPDX-License-Identifier: GPL-3.0-or-later
// On a screen of twice the usual pixel density the window keeps its size in
// logical pixels (960 x 640 in landscape) and draws at the screen's own
// pixels, so pictures made at a higher density stay sharp.

#include "platform/screen/services/Application.h"
#include "platform/screen/Image.h"
#include "platform/screen/ImageView.h"
#include "platform/screen/Window.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace platform;

TEST(HighDensityScreen, WindowKeepsItsSizeAndDrawsAtTheScreensPixels)
{
    Window window;
    window.setStatusBarOrientation(3);
    // A picture at 4x, which the doubled window on the doubled screen shows
    // pixel for pixel: red on its left half (portrait), blue on its right.
    QImage pixels(160, 160, QImage::Format_ARGB32);
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 160; ++x)
            pixels.setPixelColor(x, y, x < 80 ? Qt::red : Qt::blue);
    auto view = std::make_shared<ImageView>(Rect(0, 0, 40, 40));
    view->setImage(std::make_shared<Image>(pixels, 4));
    window.addSubview(view);
    window.makeKeyAndVisible();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.nativeWidget()));
    runMainLoopFor(0.03);

    EXPECT_EQ(QSize(960, 640), window.nativeWidget()->size());
    const QImage shown = window.nativeWidget()->grab().toImage();
    ASSERT_EQ(2, shown.devicePixelRatio());
    ASSERT_EQ(QSize(1920, 1280), shown.size());
    // The portrait top-left square is at the landscape bottom-left, 160 screen
    // pixels a side; portrait +x points up, so its red half is the lower one.
    EXPECT_EQ(QColor(Qt::red), shown.pixelColor(80, 1270));
    EXPECT_EQ(QColor(Qt::blue), shown.pixelColor(80, 1130));
    EXPECT_EQ(QColor(Qt::black), shown.pixelColor(80, 1100));
    EXPECT_EQ(QColor(Qt::black), shown.pixelColor(170, 1200));
}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
