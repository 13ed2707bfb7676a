// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/TTEffectsView.h"
#include "controls/TTKnob.h"
#include "controls/TTScratchView.h"

#include "motion/TTSpeedHandler.h"
#include "platform/screen/services/Application.h"
#include "platform/screen/Window.h"
#include "tests/controls/ControlTestSupport.h"
#include "tests/motion/RecordingPlayer.h"

#include <QTest>
#include <QWidget>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr platform::Rect panelFrame { 0, 50, 320, 430 };

// The panels as the deck shows them: in the landscape window, reached by
// mouse input on the window's widget, so that hit testing and every
// transform between the screen and a control's own coordinates take part.
class LandscapeScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.setStatusBarOrientation(3);
        window.makeKeyAndVisible();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.nativeWidget()));
    }

    // Points on the landscape screen: x to the right, y downward.
    QPoint pixel(platform::Point screen) const
    {
        platform::Point widget = window.widgetPointFromWindowPoint({ 320 - screen.y, screen.x });
        return { static_cast<int>(std::lround(widget.x)), static_cast<int>(std::lround(widget.y)) };
    }
    void press(platform::Point screen) { QTest::mousePress(window.nativeWidget(), Qt::LeftButton, {}, pixel(screen)); }
    // One move a display frame, as a touch screen reports them.
    void drag(platform::Point screen) { QTest::mouseMove(window.nativeWidget(), pixel(screen), 17); }
    void release(platform::Point screen) { QTest::mouseRelease(window.nativeWidget(), Qt::LeftButton, {}, pixel(screen)); }

    // Where a point of `view` lies on the landscape screen.
    static platform::Point onScreen(const platform::View& view, platform::Point local)
    {
        platform::Point portrait = view.convertPointToView(local, nullptr);
        return { portrait.y, 320 - portrait.x };
    }

    controls_test::TestPictures pictures;
    platform::Window window;
};

TEST_F(LandscapeScreen, AKnobTurnsUpAsTheFingerGoesUpTheScreen)
{
    TTEffectsView panel { panelFrame };
    window.addSubview(panel.view());
    platform::runMainLoopFor(0.5);
    platform::Point centre = onScreen(*panel.cutoffKnob(), { 32, 32 });
    press(centre);
    drag({ centre.x, centre.y - 25 });
    EXPECT_NEAR(panel.cutoffKnob()->knobValue(), 0.2f, 1e-4);
    drag({ centre.x, centre.y });
    EXPECT_NEAR(panel.cutoffKnob()->knobValue(), 0, 1e-4);
    release({ centre.x, centre.y });
    EXPECT_FALSE(panel.cutoffKnob()->touchInProgress());
}

TEST_F(LandscapeScreen, OnTheScratchPadAMoveToTheLeftPlaysForward)
{
    std::shared_ptr<TTSpeedHandler> speedHandler = TTSpeedHandler::createWithoutMotionThread();
    auto player = std::make_shared<RecordingPlayer>();
    auto pad = std::make_shared<TTScratchView>(panelFrame);
    window.addSubview(pad->view());
    pad->setPlayer(player);
    pad->setSpeedHandler(speedHandler.get());
    platform::runMainLoopFor(0.5);

    // 120 points above the dead strip, which lies along the screen's bottom.
    platform::Point start = onScreen(*pad, { 200, 200 });
    press(start);
    ::testing::internal::CaptureStdout();
    drag({ start.x - 30, start.y });
    drag({ start.x, start.y });
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
        "ydiff = 0.25, sqrt = 0.50, true = 3.00 after = 3.00\n"
        "ydiff = -0.25, sqrt = 0.50, true = 3.00 after = -3.00\n");
    release(start);
    EXPECT_THAT(player->speeds(), ::testing::Pointwise(::testing::FloatEq(), std::vector<float> { 3, -3, 0 }));

    // The start/stop area sits in the pad's bottom-left corner; the pad
    // begins right of the tab bar.
    platform::Point corner = onScreen(*pad, { 40, 30 });
    EXPECT_LT(corner.x - 50, 60);
    EXPECT_GT(corner.y, 270);
    press(corner);
    release(corner);
    EXPECT_TRUE(speedHandler->isSpinning());
}

}
