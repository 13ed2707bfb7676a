// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/TTScratchView.h"
#include "controls/TTStartButton.h"

#include "motion/TTSpeedHandler.h"
#include "platform/screen/TabBar.h"
#include "tests/controls/ControlTestSupport.h"
#include "tests/motion/RecordingPlayer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using controls_test::Finger;

// Checks that the start button, the motor in the speed handler and the records tab stay in step,
// whoever switches the motor. A touch on the button goes to the handler, which sends a speed to
// the recording player; a switch made elsewhere has to come back to the button and the tab. The
// scratch pad serves as that other control, working on the same handler and player. Further tests
// cover a button connected late, one with no links at all, and the touch phases that must not
// switch anything.
class StartButton : public ::testing::Test {
protected:
    void SetUp() override
    {
        speedHandler->setPlayerDelegate(player);
        button->setControllerClass(speedHandler.get());
        button->setFilePickerButton(recordsItem.get());
    }

    void press()
    {
        Finger finger(*button);
        finger.began({ 20, 20 });
        // The lift completes the touch but switches nothing; the motor has already changed when
        // the finger came down.
        finger.ended({ 20, 20 });
    }

    // Declared first, so it exists before the button is made and outlives it.
    controls_test::TestPictures pictures;
    std::shared_ptr<TTSpeedHandler> speedHandler = TTSpeedHandler::createWithoutMotionThread();
    std::shared_ptr<RecordingPlayer> player = std::make_shared<RecordingPlayer>();
    std::shared_ptr<platform::TabBarItem> recordsItem = std::make_shared<platform::TabBarItem>("records", nullptr, 3);
    std::shared_ptr<TTStartButton> button = std::make_shared<TTStartButton>(platform::Rect(0, 0, 60, 60));
};

TEST_F(StartButton, EachTouchSwitchesTheMotorAndTheRecordListTheOtherWay)
{
    struct Step {
        bool spinning;
        bool recordsEnabled;
        float speedSent;
    };
    // Starting sends the normal rate 1, as the platter is at its initial speed, and stopping sends
    // 0. The tab is enabled exactly while the motor stands.
    const std::vector<Step> steps {
        { true, false, 1 },
        { false, true, 0 },
        { true, false, 1 },
    };
    EXPECT_FALSE(button->isStarted());
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        // Emptied before each press, so the comparison below proves that one press sends one speed
        // and no more.
        player->clearSpeeds();
        press();
        EXPECT_EQ(button->isStarted(), steps[i].spinning);
        EXPECT_EQ(speedHandler->isSpinning(), steps[i].spinning);
        EXPECT_EQ(recordsItem->isEnabled(), steps[i].recordsEnabled);
        EXPECT_EQ(player->speeds(), std::vector<float> { steps[i].speedSent });
    }
}

// Whichever control switches the motor, the button and the records tab show
// its real state, and the next touch switches it the other way.
TEST_F(StartButton, FollowsTheMotorWhenTheScratchPadSwitchesIt)
{
    // The pad is opened over the deck with the motor as it is then.
    std::shared_ptr<TTScratchView> pad;
    // Each call makes a new pad, which reads the motor's state when it is connected. It must
    // therefore be called after the motor has been brought into the state wanted.
    auto openPad = [&] {
        pad = std::make_shared<TTScratchView>(platform::Rect(0, 50, 430, 320));
        pad->setPlayer(player);
        pad->setSpeedHandler(speedHandler.get());
    };
    // The point (40, 30) lies on the pad's motor key, so one call switches the motor once.
    auto padKey = [&] {
        Finger padFinger(*pad);
        padFinger.began({ 40, 30 });
        padFinger.ended({ 40, 30 });
    };

    press();
    openPad();
    padKey(); // stops the motor behind the button's back
    // The checks after this mean something only if the pad really stopped the motor, so the test
    // ends here otherwise.
    ASSERT_FALSE(speedHandler->isSpinning());
    EXPECT_FALSE(button->isStarted());
    EXPECT_TRUE(recordsItem->isEnabled());

    player->clearSpeeds();
    press();
    EXPECT_TRUE(speedHandler->isSpinning()) << "the next touch starts the motor";
    EXPECT_TRUE(button->isStarted());
    EXPECT_FALSE(recordsItem->isEnabled());
    // A button still believing the motor was on would send 0 here instead of 1.
    EXPECT_EQ(player->speeds(), std::vector<float> { 1 });

    openPad();
    padKey();
    padKey(); // the pad stops it and starts it again
    ASSERT_TRUE(speedHandler->isSpinning());
    EXPECT_TRUE(button->isStarted());
    EXPECT_FALSE(recordsItem->isEnabled());
    press();
    EXPECT_FALSE(speedHandler->isSpinning()) << "the next touch stops it";
    EXPECT_TRUE(recordsItem->isEnabled());
}

TEST_F(StartButton, TakesTheMotorsStateWhenConnected)
{
    // The motor starts before the new button exists, so the button cannot learn of it from a later
    // change and must ask when it is connected.
    speedHandler->setTurntableSpins(true);
    auto late = std::make_shared<TTStartButton>(platform::Rect(0, 0, 60, 60));
    auto item = std::make_shared<platform::TabBarItem>("records", nullptr, 3);
    late->setControllerClass(speedHandler.get());
    // The tab is linked after the handler and gets the state the button already took over, without
    // a touch.
    late->setFilePickerButton(item.get());
    EXPECT_TRUE(late->isStarted());
    EXPECT_FALSE(item->isEnabled());
}

TEST_F(StartButton, WithoutItsLinksStillKeepsItsState)
{
    auto lone = std::make_shared<TTStartButton>(platform::Rect(0, 0, 60, 60));
    Finger finger(*lone);
    finger.began({ 5, 5 });
    EXPECT_TRUE(lone->isStarted());
    // A second beginning with no lift between them still switches back, as the state depends on
    // beginnings alone.
    finger.began({ 5, 5 });
    EXPECT_FALSE(lone->isStarted());
}

TEST_F(StartButton, OnlyATouchBeginningCounts)
{
    Finger finger(*button);
    finger.began({ 20, 20 });
    // Removes the speed that the beginning sent, so anything found at the end came from the later
    // phases.
    player->clearSpeeds();
    finger.moved({ 30, 30 });
    finger.ended({ 30, 30 });
    finger.cancelled({ 30, 30 });
    EXPECT_TRUE(button->isStarted());
    EXPECT_TRUE(player->speeds().empty());
}

}
