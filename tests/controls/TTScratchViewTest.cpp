// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/TTScratchView.h"

#include "audio/TTAudioEngineState.h"
#include "audio/TTAudioPlayer.h"
#include "motion/TTSpeedHandler.h"
#include "platform/screen/services/Application.h"
#include "platform/screen/ImageView.h"
#include "tests/controls/ControlTestSupport.h"
#include "tests/controls/LoadedRecord.h"
#include "tests/motion/RecordingPlayer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace {

using ::testing::FloatEq;
using ::testing::Pointwise;
using controls_test::Finger;
using controls_test::TestPictures;

// Moves a simulated finger over the scratch pad and checks the speeds that reach the player. The
// pad and the speed handler both send to that player, so many tests clear the recorded speeds
// before the step they look at. SetUp binds the handler to the player, and openPad then binds the
// pad to both. A move sends the platter's base speed plus or minus a scratch speed, a finger held
// still sends 0, and lifting it sends the base speed again. The last test repeats the path with a
// real player and reads the target speed from the audio engine's state.
constexpr platform::Rect restingFrame { 0, 50, 320, 430 };

// The pad and the speed handler drive one player, as on the deck.
class ScratchPad : public ::testing::Test {
protected:
    void SetUp() override { speedHandler->setPlayerDelegate(player); }

    // Kept out of SetUp so that a test can first set the motor and speed that the pad is to take
    // over, or can leave the pad without a player.
    void openPad()
    {
        pad->setPlayer(player);
        pad->setSpeedHandler(speedHandler.get());
    }

    // The main loop does not run between the two calls, so a hold timer has no chance to fire
    // during a tap.
    void tap(platform::Point location)
    {
        Finger finger(*pad);
        finger.began(location);
        finger.ended(location);
    }

    // Holds what the pad and the speed handler sent, in the order in which it arrived.
    std::vector<float> speeds() const { return player->speeds(); }

    TestPictures pictures;
    // Declared before the pad and so destroyed after it; the pad is given a bare pointer and does
    // not own the handler.
    std::shared_ptr<TTSpeedHandler> speedHandler = TTSpeedHandler::createWithoutMotionThread();
    std::shared_ptr<RecordingPlayer> player = std::make_shared<RecordingPlayer>();
    std::shared_ptr<TTScratchView> pad = std::make_shared<TTScratchView>(restingFrame);
};

TEST_F(ScratchPad, ShowsItsPictureAndSlidesInFromOnePadHeightBelow)
{
    EXPECT_EQ(pad->view(), pad);
    ASSERT_EQ(pad->subviews().size(), 2u);
    auto picture = std::dynamic_pointer_cast<platform::ImageView>(pad->subviews()[0]);
    ASSERT_TRUE(picture);
    EXPECT_TRUE(TestPictures::shows(*picture, "scratchview"));
    platform::Size size = TestPictures::sizeOf("scratchview");
    EXPECT_EQ(picture->frame(), platform::Rect(0, 0, size.width, size.height));

    EXPECT_EQ(pad->frame(), restingFrame);
    // The slide starts one pad height below the resting place, at 50 + 430 = 480.
    EXPECT_EQ(pad->presentationFrame(), platform::Rect(0, 480, 320, 430));
    platform::runMainLoopFor(0.6);
    EXPECT_FALSE(pad->isAnimating());
    EXPECT_EQ(pad->presentationFrame(), restingFrame);
}

TEST_F(ScratchPad, TakesOverTheMotorStateAndSpeed)
{
    speedHandler->setTurntableSpeed(0.55f);
    speedHandler->setTurntableSpins(true);
    openPad();
    EXPECT_TRUE(pad->spinning());
    // The handler's setting is scaled by 4 / 3 to become a playing speed: 0.55 gives about 0.733,
    // and 0.75 would give 1.
    EXPECT_FLOAT_EQ(pad->turnTableSpeed(), 0.55f * 4 / 3);
    EXPECT_EQ(pad->speedHandler(), speedHandler.get());
    EXPECT_EQ(pad->audioPlayer(), player);
}

struct MoveCase {
    const char* what;
    // Chooses the base speed that the scratch is added to: 1 with the motor running, 0 with it
    // stopped.
    bool motorOn;
    platform::Point from;
    platform::Point to;
    // The exact text printed for the move. Its last figure is the speed after limiting, as it is
    // sent.
    const char* trace;
    float speed;
};

// ScratchPad already derives from Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring a second Test base.
class ScratchMoves : public ScratchPad, public ::testing::WithParamInterface<MoveCase> { };

TEST_P(ScratchMoves, SetTheSpeedFromEachMoveAndTraceIt)
{
    const MoveCase& c = GetParam();
    speedHandler->setTurntableSpins(c.motorOn);
    openPad();
    // Starting the motor can send a speed of its own, which must not be taken for one sent by the
    // finger.
    player->clearSpeeds();
    Finger finger(*pad);
    finger.began(c.from);
    EXPECT_TRUE(speeds().empty()) << "beginning sets no speed";
    ::testing::internal::CaptureStdout();
    finger.moved(c.to);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.trace);
    EXPECT_THAT(speeds(), Pointwise(FloatEq(), std::vector<float> { c.speed }));
    EXPECT_EQ(pad->lastTouchPosition(), c.to);
    EXPECT_TRUE(pad->hasPendingHoldTimer());

    // Lifting gives the record back the platter's speed.
    finger.ended(c.to);
    // The list was not cleared after the move, so its speed still stands in front of the one sent
    // by lifting.
    EXPECT_THAT(speeds(), Pointwise(FloatEq(), std::vector<float> { c.speed, c.motorOn ? 1.0f : 0.0f }));
    EXPECT_FALSE(pad->hasPendingHoldTimer());
}

// ydiff is the way toward smaller y divided by 120, sqrt the root of its size, and true is sqrt *
// (x - 80) / 20. At x = 200, 30 points give 0.25, 0.5 and 0.5 * 6 = 3; at x = 280 the factor is 10
// and the result 5. The sign of ydiff decides whether that is added to or taken from the base
// speed, and a sum above 4 is sent as 4.
INSTANTIATE_TEST_SUITE_P(PartExamples, ScratchMoves, ::testing::Values(
    MoveCase { "30 points toward smaller y at x = 200, platter stopped", false, { 200, 100 }, { 200, 70 },
        "ydiff = 0.25, sqrt = 0.50, true = 3.00 after = 3.00\n", 3 },
    MoveCase { "the same toward larger y", false, { 200, 70 }, { 200, 100 },
        "ydiff = -0.25, sqrt = 0.50, true = 3.00 after = -3.00\n", -3 },
    MoveCase { "on the strip's edge only the base speed", true, { 80, 100 }, { 80, 70 },
        "ydiff = 0.25, sqrt = 0.50, true = 0.00 after = 1.00\n", 1 },
    MoveCase { "on the edge with the platter stopped", false, { 80, 100 }, { 80, 40 },
        "ydiff = 0.50, sqrt = 0.71, true = 0.00 after = 0.00\n", 0 },
    MoveCase { "1 + 5 is sent as 4", true, { 280, 100 }, { 280, 70 },
        "ydiff = 0.25, sqrt = 0.50, true = 5.00 after = 4.00\n", 4 },
    MoveCase { "1 - 5 is sent as -4", true, { 280, 70 }, { 280, 100 },
        "ydiff = -0.25, sqrt = 0.50, true = 5.00 after = -4.00\n", -4 },
    MoveCase { "a sideways move keeps the base speed", true, { 200, 100 }, { 250, 100 },
        "ydiff = 0.00, sqrt = 0.00, true = 0.00 after = 1.00\n", 1 },
    MoveCase { "7.5 points at x = 120", false, { 120, 100 }, { 120, 92.5f },
        "ydiff = 0.06, sqrt = 0.25, true = 0.50 after = 0.50\n", 0.5f }));

TEST_F(ScratchPad, AMoveOverTheDeadStripSendsNothingAndKeepsTheLastPosition)
{
    openPad();
    Finger finger(*pad);
    finger.began({ 200, 100 });
    finger.moved({ 200, 70 });
    player->clearSpeeds();
    ::testing::internal::CaptureStdout();
    // The scratch area begins at x = 80, edge included, so 79.9 is just inside the dead strip.
    finger.moved({ 79.9f, 10 });
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(speeds().empty());
    // The earlier move had started the timer. Sliding into the strip cancels it, so resting there
    // does not stop the record.
    EXPECT_FALSE(pad->hasPendingHoldTimer());
    EXPECT_EQ(pad->lastTouchPosition(), platform::Point(200, 70));

    // Back on the scratch area the move is measured from the last position used.
    ::testing::internal::CaptureStdout();
    // From the kept y of 70 to 40 is 30 points, or 0.25. Measured from the ignored y of 10 it
    // would be -0.25 and the record would run backwards.
    finger.moved({ 200, 40 });
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "ydiff = 0.25, sqrt = 0.50, true = 3.00 after = 3.00\n");
    EXPECT_THAT(speeds(), Pointwise(FloatEq(), std::vector<float> { 3 }));
}

TEST_F(ScratchPad, AFingerStillForATenthOfASecondStopsTheRecord)
{
    openPad();
    Finger finger(*pad);
    finger.began({ 200, 100 });
    ::testing::internal::CaptureStdout();
    finger.moved({ 200, 70 });
    ::testing::internal::GetCapturedStdout();
    platform::runMainLoopFor(0.25);
    // 3 comes from the move and 0 from the hold timer, which has had more than its tenth of a
    // second.
    EXPECT_THAT(speeds(), Pointwise(FloatEq(), std::vector<float> { 3, 0 }));
    EXPECT_FALSE(pad->hasPendingHoldTimer());
    // Held: nothing more until the next move.
    platform::runMainLoopFor(0.2);
    EXPECT_EQ(speeds().size(), 2u);
}

TEST_F(ScratchPad, ATouchBeganAndHeldStopsTheRecordToo)
{
    openPad();
    Finger finger(*pad);
    finger.began({ 200, 100 });
    // Going down sends nothing but starts the timer, so the single 0 below is the timer's.
    EXPECT_TRUE(pad->hasPendingHoldTimer());
    platform::runMainLoopFor(0.25);
    EXPECT_THAT(speeds(), Pointwise(FloatEq(), std::vector<float> { 0 }));
}

TEST_F(ScratchPad, AFingerThatKeepsMovingIsNeverHeld)
{
    openPad();
    Finger finger(*pad);
    finger.began({ 200, 300 });
    ::testing::internal::CaptureStdout();
    // The fifteen steps take about 0.3 seconds, well past a tenth, so the timer must start afresh
    // with each move. One point at x = 200 gives sqrt(1 / 120) * 6, a speed of about 0.55.
    for (int step = 1; step <= 15; ++step) {
        finger.moved({ 200, 300.0f - step });
        platform::runMainLoopFor(0.02);
    }
    ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(speeds().size(), 15u);
    // A hold in between would have left a 0 in the list.
    for (float speed : speeds())
        EXPECT_GT(speed, 0);
}

TEST_F(ScratchPad, TapsInTheStartStopAreaSwitchTheMotor)
{
    openPad();
    tap({ 40, 30 });
    EXPECT_TRUE(speedHandler->isSpinning());
    EXPECT_TRUE(pad->spinning());
    EXPECT_FLOAT_EQ(pad->turnTableSpeed(), 1);
    // The speed handler sends the motor's speed; lifting sends the base.
    EXPECT_THAT(speeds(), Pointwise(FloatEq(), std::vector<float> { 1, 1 }));

    player->clearSpeeds();
    tap({ 40, 30 });
    EXPECT_FALSE(speedHandler->isSpinning());
    EXPECT_FALSE(pad->spinning());
    EXPECT_EQ(pad->turnTableSpeed(), 0);
    EXPECT_THAT(speeds(), Pointwise(FloatEq(), std::vector<float> { 0, 0 }));
}

// The keyboard's way to the pad's key: what a tap on it does.
TEST_F(ScratchPad, PressStartStopDoesWhatATapOnTheKeyDoes)
{
    openPad();
    pad->pressStartStop();
    EXPECT_TRUE(speedHandler->isSpinning());
    EXPECT_FLOAT_EQ(pad->turnTableSpeed(), 1);
    EXPECT_FALSE(pad->runningLight()->isHidden());
    // Two speeds, as after a tap: the press includes the lift that sends the base speed.
    EXPECT_THAT(speeds(), Pointwise(FloatEq(), std::vector<float> { 1, 1 }));

    player->clearSpeeds();
    pad->pressStartStop();
    EXPECT_FALSE(speedHandler->isSpinning());
    EXPECT_EQ(pad->turnTableSpeed(), 0);
    EXPECT_TRUE(pad->runningLight()->isHidden());
    EXPECT_THAT(speeds(), Pointwise(FloatEq(), std::vector<float> { 0, 0 }));
}

TEST_F(ScratchPad, LightsItsStartStopKeyWhileTheMotorRuns)
{
    const std::shared_ptr<platform::ImageView>& light = pad->runningLight();
    // The light is the last subview, after the pad's picture.
    ASSERT_EQ(pad->subviews().back(), light);
    EXPECT_TRUE(TestPictures::shows(*light, "scratchview_running"));
    EXPECT_EQ(light->frame(), TTScratchView::startStopKey);
    EXPECT_TRUE(light->isHidden());

    openPad();
    EXPECT_TRUE(light->isHidden());
    tap({ 40, 30 });
    EXPECT_FALSE(light->isHidden());
    // The light takes no touches: the key under it still switches the motor.
    EXPECT_EQ(pad->hitTest({ 40, 30 }), pad.get());
    tap({ 40, 30 });
    EXPECT_TRUE(light->isHidden());
    EXPECT_FALSE(speedHandler->isSpinning());
}

TEST_F(ScratchPad, OpensLitWhenTheMotorAlreadyRuns)
{
    // The motor is started before the pad is bound and no key is touched, so the light can come
    // only from the state taken over in openPad.
    speedHandler->setTurntableSpins(true);
    openPad();
    EXPECT_FALSE(pad->runningLight()->isHidden());
}

TEST_F(ScratchPad, ATapThatSwitchesTheMotorStartsNoHold)
{
    openPad();
    Finger finger(*pad);
    // This touch in the scratch area starts a hold and ends it, so the key is then tried after a
    // timer has already been in use.
    finger.began({ 300, 300 });
    finger.ended({ 300, 300 });
    // This is just inside the key's far corner at 75, 50.
    finger.began({ 74, 49 });
    EXPECT_TRUE(speedHandler->isSpinning());
    EXPECT_FALSE(pad->hasPendingHoldTimer());
}

// A finger that goes down on the key or in the dead strip and slides
// straight into the scratch area has not moved along y: the record keeps the
// base speed, whatever an earlier touch (or none) left behind.
TEST_F(ScratchPad, EveryTouchIsMeasuredFromWhereItWentDown)
{
    struct Case {
        const char* what;
        platform::Point down;
        platform::Point firstMove;
    };
    const Case cases[] = {
        { "from the dead strip, sideways", { 20, 200 }, { 150, 200 } },
        { "off the start/stop key, sideways", { 40, 30 }, { 120, 30 } },
        { "from the scratch area", { 200, 200 }, { 260, 200 } },
    };
    for (const Case& c : cases) {
        for (bool afterAnotherTouch : { false, true }) {
            // A new pad for each run, so that no position is left from the run before; the tap
            // below is what leaves one when the case asks for it.
            pad = std::make_shared<TTScratchView>(restingFrame);
            openPad();
            if (afterAnotherTouch)
                tap({ 300, 400 });
            player->clearSpeeds();
            Finger finger(*pad);
            finger.began(c.down);
            // These are the key's strict bounds. A touch there makes the handler send the motor's
            // speed at once, which would hide whether the move sent anything.
            if (c.down.x > 10 && c.down.x < 75 && c.down.y > 10 && c.down.y < 50)
                player->clearSpeeds(); // the key's own motor switch
            finger.moved(c.firstMove);
            // Shows that the move did send a speed, and keeps back() from being called on an empty
            // list.
            ASSERT_FALSE(speeds().empty()) << c.what;
            // The handler lives through all the runs, and the key's case switches its motor on in
            // one run and off in the next. The base speed is therefore read from the handler and
            // not written as a number.
            EXPECT_FLOAT_EQ(speeds().back(), speedHandler->turntableSpeed()) << c.what << (afterAnotherTouch ? ", after a touch" : "");
            finger.ended(c.firstMove);
        }
    }
}

TEST_F(ScratchPad, TheStartStopAreaHasStrictBounds)
{
    struct Case {
        platform::Point location;
        bool inside;
    };
    // Each edge is tried on the bound itself, which counts as outside, and a tenth of a point
    // inside it. The last two points lie below the key and short of it in both directions.
    const std::vector<Case> cases {
        { { 10, 30 }, false }, { { 10.1f, 30 }, true }, { { 75, 30 }, false }, { { 74.9f, 30 }, true },
        { { 40, 10 }, false }, { { 40, 10.1f }, true }, { { 40, 50 }, false }, { { 40, 49.9f }, true },
        { { 20, 60 }, false }, { { 5, 5 }, false },
    };
    openPad();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.location.x << ", " << c.location.y);
        EXPECT_EQ(TTScratchView::isInStartStopArea(c.location), c.inside);
        // The motor's state carries over from case to case, so a switch shows as a change from
        // this value and not as a fixed state.
        bool before = speedHandler->isSpinning();
        Finger(*pad).began(c.location);
        // A touch inside flips the motor, whether it was running or not; one outside leaves it
        // alone.
        EXPECT_EQ(speedHandler->isSpinning(), c.inside ? !before : before);
        // Neither in the area nor beside it does a touch start a hold.
        EXPECT_FALSE(pad->hasPendingHoldTimer());
    }
}

TEST_F(ScratchPad, ATouchInTheDeadStripOnlyRestoresTheBaseSpeedWhenItEnds)
{
    speedHandler->setTurntableSpins(true);
    openPad();
    player->clearSpeeds();
    Finger finger(*pad);
    finger.began({ 20, 60 });
    EXPECT_TRUE(speeds().empty());
    EXPECT_FALSE(pad->hasPendingHoldTimer());
    // Going down in the strip does set the position, unlike a move into the strip, which leaves
    // the old one.
    EXPECT_EQ(pad->lastTouchPosition(), platform::Point(20, 60)) << "the touch is measured from where it went down";
    finger.ended({ 20, 60 });
    EXPECT_THAT(speeds(), Pointwise(FloatEq(), std::vector<float> { 1 }));
    EXPECT_TRUE(speedHandler->isSpinning());
}

TEST_F(ScratchPad, ATouchTakenAwayEndsLikeALiftedFinger)
{
    speedHandler->setTurntableSpins(true);
    openPad();
    Finger finger(*pad);
    finger.began({ 200, 100 });
    ::testing::internal::CaptureStdout();
    finger.moved({ 200, 70 });
    ::testing::internal::GetCapturedStdout();
    player->clearSpeeds();
    finger.cancelled({ 200, 70 });
    EXPECT_FALSE(pad->hasPendingHoldTimer());
    EXPECT_THAT(speeds(), Pointwise(FloatEq(), std::vector<float> { 1 }));
    // Twice the hold time: a timer that survived the cancelled touch would add a 0 to the list.
    platform::runMainLoopFor(0.2);
    EXPECT_EQ(speeds().size(), 1u);
}

TEST_F(ScratchPad, WithoutAPlayerTheStartStopAreaStillSwitchesTheMotor)
{
    // The pad gets the handler but no player, while the handler still has the player from SetUp.
    pad->setSpeedHandler(speedHandler.get());
    Finger finger(*pad);
    finger.began({ 200, 100 });
    ::testing::internal::CaptureStdout();
    finger.moved({ 200, 70 });
    // The move is still worked out and printed although the pad has no player to send it to.
    EXPECT_FALSE(::testing::internal::GetCapturedStdout().empty());
    finger.ended({ 200, 70 });
    // This has to come before the tap, since the motor switch sends its speed through the handler
    // to the same player.
    EXPECT_TRUE(speeds().empty());
    tap({ 40, 30 });
    EXPECT_TRUE(speedHandler->isSpinning());
}

TEST_F(ScratchPad, APadClosedWithAHoldPendingSendsNothingMore)
{
    openPad();
    Finger(*pad).began({ 200, 100 });
    ASSERT_TRUE(pad->hasPendingHoldTimer());
    // Releases the fixture's pad while its hold is waiting. The 0.25 seconds that follow would let
    // the timer fire if it were still able to send.
    pad.reset();
    platform::runMainLoopFor(0.25);
    EXPECT_TRUE(speeds().empty());
}

}

namespace {

// The pad drives the real player's target speed, beside the speed handler.
TEST(ScratchPadOnAPlayer, ThePlayersSpeedFollowsTheFinger)
{
    TestPictures pictures;
    controls_test::LoadedRecord record;
    ASSERT_TRUE(record.loaded);
    std::shared_ptr<TTSpeedHandler> speedHandler = TTSpeedHandler::createWithoutMotionThread();
    speedHandler->setPlayerDelegate(record.player);
    auto pad = std::make_shared<TTScratchView>(restingFrame);
    pad->setPlayer(record.player);
    pad->setSpeedHandler(speedHandler.get());
    // Bound to the atomic itself, so each load() below reads the target speed as it stands at that
    // moment.
    const std::atomic<float>& target = audioEngineState().audioSpeed;

    Finger finger(*pad);
    finger.began({ 40, 30 });
    finger.ended({ 40, 30 });
    // The tap on the key has started the motor, so the base speed is 1 for the rest of the test.
    EXPECT_EQ(target.load(), 1);
    finger.began({ 280, 100 });
    ::testing::internal::CaptureStdout();
    finger.moved({ 280, 130 });
    ::testing::internal::GetCapturedStdout();
    // 30 points toward larger y at x = 280 give a scratch speed of 5, and 1 - 5 = -4.
    EXPECT_EQ(target.load(), -4);
    finger.ended({ 280, 130 });
    EXPECT_EQ(target.load(), 1);
    speedHandler->unsetPlayerDelegate();
}

}
