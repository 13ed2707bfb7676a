// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/TTSpeedButtons.h"

#include "motion/TTSpeedHandler.h"
#include "tests/controls/ControlTestSupport.h"
#include "tests/motion/RecordingPlayer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using controls_test::Finger;

// Drives the speed buttons with finger touches and checks both ends of the link to the speed
// handler: the platter speed the handler ends up with, and the speeds that reach a recording
// player behind it. A touch goes from the buttons to the handler and from there to the player, so
// the player has to be attached for the drag test to see what was sent. A second fixture-free test
// follows the opposite direction, from the handler back to the buttons' chosen speed.
class SpeedButtons : public ::testing::Test {
protected:
    void SetUp() override
    {
        speedHandler->setPlayerDelegate(player);
        buttons->setControllerClass(speedHandler.get());
    }

    // Declared before the buttons, which receive it as a raw pointer, so the fixture lets go of
    // the handler last.
    std::shared_ptr<TTSpeedHandler> speedHandler = TTSpeedHandler::createWithoutMotionThread();
    std::shared_ptr<RecordingPlayer> player = std::make_shared<RecordingPlayer>();
    std::shared_ptr<TTSpeedButtons> buttons = std::make_shared<TTSpeedButtons>(platform::Rect(300, 40, 40, 90));
};

TEST_F(SpeedButtons, ATouchAboveTheLineChooses33AndFromTheLineOn45)
{
    struct Case {
        float y;
        float platterSpeed;
    };
    // The dividing line is at half the height of 90. 44.9 and 44.99 still choose 0.55, while 45
    // itself already belongs to the lower half and chooses 0.75.
    const std::vector<Case> cases {
        { 0, 0.55f }, { 44.9f, 0.55f }, { 45, 0.75f }, { 89, 0.75f }, { 44.99f, 0.55f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        // Start from the other speed, so each touch shows.
        speedHandler->setTurntableSpeed(c.platterSpeed == 0.55f ? 0.75f : 0.55f);
        Finger(*buttons).began({ 20, c.y });
        EXPECT_EQ(speedHandler->selectedTurntableSpeed(), c.platterSpeed);
    }
}

TEST_F(SpeedButtons, ADragAcrossTheLineSwitchesOnTheSpotAndEveryMoveSends)
{
    speedHandler->setTurntableSpins(true);
    Finger finger(*buttons);
    finger.began({ 20, 30 });
    // Drops what starting the motor and the first touch sent, so that the list holds the moves'
    // speeds alone.
    player->clearSpeeds();
    std::vector<float> expected;
    for (float y = 35; y <= 60; y += 5) {
        finger.moved({ 20, y });
        EXPECT_EQ(speedHandler->selectedTurntableSpeed(), y < 45 ? 0.55f : 0.75f) << y;
        // The motor runs: 33 plays at 4/3 x 0.55, 45 at the normal rate.
        expected.push_back(y < 45 ? 0.55f * 4 / 3.0f : 1.0f);
    }
    finger.ended({ 20, 60 });
    // Six moves, y = 35 to 60, must give six speeds: two of about 0.733, then four of 1. Pointwise
    // also compares the lengths, so a repeated speed that was not sent, or one sent by lifting the
    // finger, fails here.
    EXPECT_THAT(player->speeds(), ::testing::Pointwise(::testing::FloatEq(), expected));
}

TEST_F(SpeedButtons, ATouchMessageWithoutATouchChangesNothing)
{
    buttons->touchesBegan(platform::TouchSet());
    buttons->touchesMoved(platform::TouchSet());
    // 0.75 is the speed the handler has from its creation, as the fixture sets none.
    EXPECT_EQ(speedHandler->selectedTurntableSpeed(), 0.75f);
    EXPECT_TRUE(player->speeds().empty());
}

TEST_F(SpeedButtons, LiftingTheFingerSendsNothing)
{
    Finger finger(*buttons);
    finger.began({ 20, 10 });
    player->clearSpeeds();
    // The finger lifts in the 45 half after choosing 33; the place of lifting must not count as a
    // choice.
    finger.ended({ 20, 70 });
    finger.cancelled({ 20, 70 });
    EXPECT_EQ(speedHandler->selectedTurntableSpeed(), 0.55f);
    EXPECT_TRUE(player->speeds().empty());
}

}

namespace {

// Counts the times the buttons were told their choice changed.
class WatchedSpeedButtons final : public TTSpeedButtons {
public:
    using TTSpeedButtons::TTSpeedButtons;
    int changes { 0 };

protected:
    void chosenSpeedDidChange() override { ++changes; }
};

TEST(SpeedButtonsChoice, FollowsTheSpeedHandlerWhoeverChoseTheSpeed)
{
    auto speedHandler = TTSpeedHandler::createWithoutMotionThread();
    // Differs from the handler's initial 0.75, so the buttons can show it only by reading it on
    // connection.
    speedHandler->setTurntableSpeed(TTSpeedButtons::speed33);
    auto buttons = std::make_shared<WatchedSpeedButtons>(platform::Rect(0, 0, 40, 90));
    buttons->setControllerClass(speedHandler.get());
    EXPECT_EQ(buttons->chosenSpeed(), TTSpeedButtons::speed33) << "taken over when connected";

    speedHandler->setTurntableSpeed(TTSpeedButtons::speed45);
    EXPECT_EQ(buttons->chosenSpeed(), TTSpeedButtons::speed45);
    // Taken as a baseline, because connecting may count as a change too.
    int changes = buttons->changes;
    speedHandler->setTurntableSpeed(TTSpeedButtons::speed45);
    speedHandler->setTurntableSpins(true);
    EXPECT_EQ(buttons->changes, changes) << "only a new speed is a change";

    Finger finger(*buttons);
    finger.began({ 20, 10 });
    EXPECT_EQ(buttons->chosenSpeed(), TTSpeedButtons::speed33);
}

}
