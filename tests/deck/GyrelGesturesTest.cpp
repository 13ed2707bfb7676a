// SPDX-License-Identifier: GPL-3.0-or-later
#include "deck/GyrelViewController.h"
#include "motion/TTSpeedHandler.h"
#include "platform/screen/Touch.h"
#include "tests/deck/DeckTestSupport.h"
#include "tests/motion/RecordingPlayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <vector>

using platform::Point;
using platform::Touch;
using platform::TouchSet;

namespace {

// Checks how the deck's controller turns a finger on the record into playing speed. Most tests
// hand touches with made-up times directly to the controller, which measures the angle turned per
// step, smooths it and offers it to the speed handler, whose output the recording player keeps.
// That makes the speeds exact and independent of the machine; just the hold timer needs the real
// main loop to run. The controller keeps a pointer to the touch it follows, so a touch has to be
// begun before it is moved or lifted. The last test sends a drag through the window instead.
constexpr Point centre { 160, 214 };
// The time of one drag step in seconds. The expected speeds in these tests are worked out for it.
constexpr double step = 1.0 / 60;

// A point at `degrees` (0 along +x, growing clockwise on the screen) and
// `radius` from the record's centre, in the deck's portrait coordinates.
Point onRecord(double degrees, double radius = 100)
{
    // onRecord(0) is (260, 214) and onRecord(90) is (160, 314): y grows downwards, which makes
    // growing angles clockwise.
    double radians = degrees * std::numbers::pi / 180;
    return { static_cast<float>(centre.x + radius * std::cos(radians)), static_cast<float>(centre.y + radius * std::sin(radians)) };
}

// The deck screen with its speed handler driven by hand and a player that
// keeps every speed sent to it. The motor is off unless a test starts it.
class DiscGestures : public ::testing::Test {
protected:
    DiscGestures()
    {
        // The deck is complete by now, so speeds sent during its launch are not in the player's
        // list.
        speedHandler().setPlayerDelegate(player);
    }

    GyrelViewController& controller() { return deck.controller(); }
    TTSpeedHandler& speedHandler() { return deck.speedHandler(); }

    void down(Point at, double time)
    {
        // A new object for each touch. The old one is destroyed here, so lift it first if the
        // controller still follows it.
        touch = std::make_unique<Touch>(at, time, Touch::Phase::Began);
        controller().touchesBegan(TouchSet(touch.get()));
    }
    void move(Point to, double time)
    {
        touch->update(to, time, Touch::Phase::Moved);
        controller().touchesMoved(TouchSet(touch.get()));
    }
    void up(double time)
    {
        // Lifts where the finger last was, so the lift itself adds no movement.
        touch->update(touch->windowLocation(), time, Touch::Phase::Ended);
        controller().touchesEnded(TouchSet(touch.get()));
    }
    // Moves clockwise from `from` degrees by `degrees` per step, one step
    // every 1/60 s, and collects the record speed offered at each step.
    std::vector<float> drag(double from, double degrees, int steps, double time = 0)
    {
        std::vector<float> offered;
        for (int i = 1; i <= steps; ++i) {
            // The finger is already at `from` at `time`, so the first move comes one step later.
            // Pass the time of the touch's last event to keep that step 1/60 s long.
            move(onRecord(from + degrees * i), time + step * i);
            offered.push_back(speedHandler().vinylSpeed());
        }
        return offered;
    }
    // NAN when nothing was sent: it equals no number and is near none, so a comparison with an
    // expected speed fails instead of passing by chance.
    float lastSpeedSent() const { return player->speeds().empty() ? NAN : player->speeds().back(); }

    Deck deck { TTSpeedHandler::createWithoutMotionThread() };
    std::shared_ptr<RecordingPlayer> player = std::make_shared<RecordingPlayer>();
    std::unique_ptr<Touch> touch;
};

TEST_F(DiscGestures, QuadrantsAndAnglesOfPoints)
{
    struct Case {
        float dx, dy;
        uint32_t quadrant;
        float angle;
    };
    // Points on an axis need a fixed owner: (0, 10) still counts to quadrant 1, (-10, 0) to 2 and
    // (0, -10) to 4. The angles run from 0 to 315 without a jump at these borders.
    const Case cases[] = {
        { 10, 0, 1, 0 }, { 10, 10, 1, 45 }, { 0, 10, 1, 90 }, { -10, 10, 2, 135 },
        { -10, 0, 2, 180 }, { -10, -10, 3, 225 }, { 0, -10, 4, 270 }, { 10, -10, 4, 315 },
    };
    for (const Case& c : cases) {
        Point p { centre.x + c.dx, centre.y + c.dy };
        uint32_t quadrant = controller().determineStartQuadrant(p);
        EXPECT_EQ(quadrant, c.quadrant) << c.dx << ", " << c.dy;
        std::optional<float> angle = controller().angleOfPoint(p, quadrant);
        ASSERT_TRUE(angle.has_value());
        EXPECT_NEAR(*angle, c.angle, 1e-4) << c.dx << ", " << c.dy;
    }
    EXPECT_FALSE(controller().angleOfPoint(centre, 1).has_value()) << "the centre has no direction";
}

// The arc tangent of dy / dx in double precision, rounded to a float only
// as degrees: over a grid of points every angle must match to the bit.
TEST_F(DiscGestures, AnglesTakeTheArcTangentInDoublePrecision)
{
    int checked = 0;
    for (float dx = -131; dx <= 131; dx += 1.75f) {
        for (float dy = -131; dy <= 131; dy += 1.25f) {
            // Straight above or below the centre the quotient is not finite.
            if (dx == 0)
                continue;
            Point p { centre.x + dx, centre.y + dy };
            uint32_t quadrant = controller().determineStartQuadrant(p);
            // The quotient is formed in float and widened for the arc tangent and the conversion
            // to degrees. As the comparison allows no tolerance, the places of rounding matter.
            float a = static_cast<float>(std::atan(static_cast<double>((p.y - centre.y) / (p.x - centre.x))) * 57.29577951308232);
            // The arc tangent is negative in quadrants 2 and 4, hence the extra 90 there. For
            // (-10, 10) it gives -45, and -45 + 90 + 90 = 135.
            float expected = a + static_cast<float>(quadrant - 1) * 90 + (quadrant == 2 || quadrant == 4 ? 90 : 0);
            std::optional<float> angle = controller().angleOfPoint(p, quadrant);
            ASSERT_TRUE(angle.has_value());
            // Ends the test at the first difference, instead of reporting thousands of points.
            ASSERT_EQ(*angle, expected) << dx << ", " << dy;
            ++checked;
        }
    }
    // Guards against a grid that was accidentally made empty, which would pass without checking
    // anything.
    EXPECT_GT(checked, 10000);
}

TEST_F(DiscGestures, OnlyTheRecordIsADisc)
{
    struct Case {
        Point at;
        uint32_t disc;
    };
    // The record's edge is between 132 and 140 from the centre: points at 132 are on it, points at
    // 140 and beyond are not.
    const Case cases[] = {
        { centre, GyrelViewController::recordDisc },
        { { centre.x + 132, centre.y }, GyrelViewController::recordDisc },
        { { centre.x, centre.y - 132 }, GyrelViewController::recordDisc },
        { { centre.x + 140, centre.y }, GyrelViewController::noDisc },
        { { centre.x, centre.y + 155 }, GyrelViewController::noDisc },
        { { 10, 10 }, GyrelViewController::noDisc },
    };
    for (const Case& c : cases) {
        Touch probe(c.at, 0);
        EXPECT_EQ(controller().determineTouchDisc(probe), c.disc) << c.at.x << ", " << c.at.y;
    }
}

TEST_F(DiscGestures, ATouchOnTheRecordIsFollowedAndOneOffItIsNot)
{
    down({ centre.x + 132, centre.y }, 0);
    EXPECT_EQ(controller().touchInfo().theTouch, touch.get());
    EXPECT_EQ(controller().touchInfo().startDisc, GyrelViewController::recordDisc);
    // The timer starts with the touch, so a finger that never moves can become a hold.
    EXPECT_TRUE(controller().hasPendingHoldTimer());
    up(0.1);
    EXPECT_EQ(controller().touchInfo().theTouch, nullptr);

    down({ centre.x, centre.y + 155 }, 1);
    EXPECT_EQ(controller().touchInfo().theTouch, nullptr);
    EXPECT_FALSE(controller().hasPendingHoldTimer());
}

TEST_F(DiscGestures, DragSpeedsAreSmoothedTowardsTheFingersSpeed)
{
    down(onRecord(0), 0);
    std::vector<float> offered = drag(0, 10, 5);

    // 10 degrees in 1/60 s measure 10 * 5 / 60 = 0.8333. Each step keeps three quarters of the old
    // value and adds a quarter of the new: 0.2083, then 0.2083 * 0.75 + 0.2083 = 0.3646, and so on
    // towards 0.8333.
    const float expected[] = { 0.2083f, 0.3646f, 0.4818f, 0.5697f, 0.6356f };
    for (size_t i = 0; i < offered.size(); ++i)
        EXPECT_NEAR(offered[i], expected[i], 1e-3) << "step " << i + 1;
    // The first step takes the record over, which sends the still
    // platter's 0, and then offers its speed; every step reaches the player.
    ASSERT_EQ(player->speeds().size(), 6u);
    EXPECT_EQ(player->speeds()[0], 0);
    EXPECT_NEAR(player->speeds()[1], 0.2083f, 1e-3);
    EXPECT_NEAR(player->speeds()[5], 0.6356f, 1e-3);
    EXPECT_TRUE(speedHandler().vinylOverride());
}

TEST_F(DiscGestures, AnticlockwiseDragsPlayBackwards)
{
    // Starts at 90 so that neither step crosses 0 degrees; wrapping has its own test.
    down(onRecord(90), 0);
    std::vector<float> offered = drag(90, -10, 2);
    EXPECT_NEAR(offered[0], -0.2083f, 1e-3);
    EXPECT_NEAR(offered[1], -0.3646f, 1e-3);
}

TEST_F(DiscGestures, StepsWrapAroundHalfATurn)
{
    struct Case {
        double from, to;
        float smoothed; // one quarter of dt x step x 5 at dt = 1/60 s
    };
    // From 350 to 10 the plain difference is -340, which must be read as 20 clockwise and gives
    // 0.4167. Exactly half a turn could go either way and counts as clockwise.
    const Case cases[] = {
        { 350, 10, 20 * 5 / 60.0 / 4 },
        { 10, 350, -20 * 5 / 60.0 / 4 },
        { 0, 180, 180 * 5 / 60.0 / 4 },
    };
    for (const Case& c : cases) {
        down(onRecord(c.from), 0);
        move(onRecord(c.to), step);
        EXPECT_NEAR(controller().touchInfo().prevRPS, c.smoothed, 1e-3) << c.from << " to " << c.to;
        // Ends the touch, so the next case starts from rest and not from this smoothed speed.
        up(2 * step);
    }
}

TEST_F(DiscGestures, AStepAfterAPauseMeasuresItsWholeTime)
{
    struct Case {
        double after;
        float smoothed;
    };
    // 10 degrees over the step's time, in the rule's rev/s (1/720 of a
    // degree a second), smoothed from rest.
    const Case cases[] = { { 0.1, 0.1142f }, { 0.2, 0.0672f }, { 0.5, 0.0278f }, { 3, 0.0046f } };
    for (const Case& c : cases) {
        down(onRecord(0), 0);
        move(onRecord(10), c.after);
        EXPECT_NEAR(controller().touchInfo().prevRPS, c.smoothed, 1e-4) << c.after;
        up(c.after);
    }
}

TEST_F(DiscGestures, AMoveInTheSameInstantIsTakenWithTheNextStep)
{
    down(onRecord(0), 0);
    move(onRecord(5), step);
    // No time has passed since the last step, so there is nothing to divide by. The controller
    // must leave its previous place at 5 degrees for the next step.
    move(onRecord(10), step);
    EXPECT_NEAR(speedHandler().vinylSpeed(), 0.1042f, 1e-3) << "the same-instant move measures nothing";
    move(onRecord(20), 2 * step);
    // The step runs from 5 to 20 degrees, hence the 15. Had the skipped move been stored, it would
    // be 10.
    EXPECT_NEAR(speedHandler().vinylSpeed(), 0.1042f * 0.75f + 15 * 5 / 60.0f / 4, 1e-3);
}

TEST_F(DiscGestures, AfterAHoldTheSameDragPlaysAtTheSameSpeed)
{
    down(onRecord(0), 0);
    const std::vector<float> fresh = drag(0, 10, 4);
    up(5 * step);

    down(onRecord(0), 1);
    // Waits in real time for the timer to fire. The touch's own time stays at 1, so the drag below
    // still begins with a step of 1/60 s.
    Deck::settle(GyrelViewController::holdSeconds + 0.15);

    EXPECT_TRUE(controller().touchInfo().isAHold);
    EXPECT_FALSE(controller().hasPendingHoldTimer());
    EXPECT_TRUE(speedHandler().vinylOverride());
    // Held means taken over at speed 0, which differs from not being taken over at all.
    EXPECT_EQ(speedHandler().vinylSpeed(), 0);

    std::vector<float> afterHold = drag(0, 10, 4, 1);
    for (size_t i = 0; i < afterHold.size(); ++i)
        EXPECT_NEAR(afterHold[i], fresh[i], 1e-4) << "step " << i + 1;
}

// A hold in the middle of a drag: the finger stood, so the next drag
// starts from rest, not from the speed before the hold.
TEST_F(DiscGestures, AHoldInTheMiddleOfADragStartsTheNextDragFromRest)
{
    down(onRecord(0), 0);
    drag(0, 10, 10);
    // Calls the timer's action directly, which spares the wait. The finger is at 100 degrees at
    // this point.
    controller().touchIsAHold();
    std::vector<float> afterHold = drag(100, 10, 1, 10 * step);
    // After ten steps the smoothed speed was about 0.786. If the hold had not cleared it, this
    // step would give about 0.80.
    EXPECT_NEAR(afterHold[0], 0.2083f, 1e-3);
}

TEST_F(DiscGestures, AHoldSilencesTheRecordUntilTheNextDragStep)
{
    speedHandler().setTurntableSpins(true);
    down(onRecord(0), 0);
    controller().touchIsAHold();
    EXPECT_EQ(lastSpeedSent(), 0) << "the held record is silent, not playing at the platter's speed";

    move(onRecord(10), step);
    EXPECT_NEAR(lastSpeedSent(), 0.2083f, 1e-3);
    up(2 * step);
    EXPECT_EQ(lastSpeedSent(), 1) << "lifting the finger gives the record back to the motor";
}

TEST_F(DiscGestures, LiftingTheFingerGivesTheRecordBackToTheMotor)
{
    speedHandler().setTurntableSpins(true);
    down(onRecord(0), 0);
    drag(0, 10, 3);
    up(4 * step);

    EXPECT_FALSE(speedHandler().vinylOverride());
    EXPECT_EQ(lastSpeedSent(), 1);
    EXPECT_EQ(controller().touchInfo().theTouch, nullptr);
    EXPECT_FALSE(controller().hasPendingHoldTimer());
}

TEST_F(DiscGestures, AShortTapLeavesTheMotorsSpeedWithThePlayer)
{
    speedHandler().setTurntableSpins(true);
    // After this, a last speed of 1 can come only from the tap itself, as an empty list would give
    // NAN.
    player->clearSpeeds();
    down(onRecord(0), 0);
    up(0.05);
    EXPECT_EQ(lastSpeedSent(), 1);
    EXPECT_FALSE(speedHandler().vinylOverride());
}

TEST_F(DiscGestures, AFingerThatSlidesOntoTheRecordIsFollowedFromThere)
{
    down({ centre.x + 150, centre.y }, 0);
    EXPECT_EQ(controller().touchInfo().theTouch, nullptr);

    // The place where the finger reaches the record becomes the starting point. There is no
    // earlier angle to measure from, so no speed is sent yet.
    move(onRecord(0, 120), step);
    EXPECT_EQ(controller().touchInfo().theTouch, touch.get());
    EXPECT_FALSE(controller().hasPendingHoldTimer()) << "no hold before its next step";
    EXPECT_TRUE(player->speeds().empty());

    move(onRecord(10, 120), 2 * step);
    EXPECT_TRUE(controller().hasPendingHoldTimer());
    // The same value as at radius 100, as the speed depends on the angle turned and not on the
    // distance.
    EXPECT_NEAR(speedHandler().vinylSpeed(), 0.2083f, 1e-3);
}

TEST_F(DiscGestures, AFollowedFingerOffTheRecordChangesNothingButTheHoldTimer)
{
    down(onRecord(0), 0);
    move(onRecord(10), step);
    size_t sent = player->speeds().size();
    Point last = controller().touchInfo().prevLocation;

    // 145 from the centre is off the record, while the touch is still being followed.
    move({ centre.x + 145, centre.y }, 2 * step);

    EXPECT_EQ(player->speeds().size(), sent);
    // The last place on the record is kept, so a finger that returns is measured from there.
    EXPECT_EQ(controller().touchInfo().prevLocation, last);
    EXPECT_TRUE(controller().hasPendingHoldTimer());
    up(3 * step);
    EXPECT_EQ(controller().touchInfo().theTouch, nullptr);
    EXPECT_FALSE(speedHandler().vinylOverride());
}

TEST_F(DiscGestures, ASecondFingerIsIgnoredWhileOneIsFollowed)
{
    down(onRecord(0), 0);
    Touch second(onRecord(90), 0.01);
    controller().touchesBegan(TouchSet(&second));
    // The first finger keeps the record; a second one must not replace the pointer or the starting
    // angle.
    EXPECT_EQ(controller().touchInfo().theTouch, touch.get());
}

TEST_F(DiscGestures, AHoldTimerWithoutAFollowedTouchHoldsNothing)
{
    down({ 10, 10 }, 0);
    move({ 12, 12 }, step);
    EXPECT_TRUE(controller().hasPendingHoldTimer()) << "every move step restarts the timer";

    Deck::settle(GyrelViewController::holdSeconds + 0.15);

    // The timer does fire, but finds no followed touch, so it must not take the record over.
    EXPECT_FALSE(speedHandler().vinylOverride());
    EXPECT_TRUE(player->speeds().empty());
}

TEST_F(DiscGestures, AStepOntoTheCentreIsIgnored)
{
    down(onRecord(0), 0);
    move(onRecord(10), step);
    size_t sent = player->speeds().size();
    float smoothed = controller().touchInfo().prevRPS;

    // The centre has no angle. The step is skipped along with its time, halfway between two
    // regular steps.
    move(centre, 1.5 * step);

    EXPECT_EQ(player->speeds().size(), sent);
    EXPECT_EQ(controller().touchInfo().prevRPS, smoothed);
    EXPECT_EQ(controller().touchInfo().prevLocation, onRecord(10));

    move(onRecord(20), 2 * step);
    EXPECT_TRUE(std::isfinite(speedHandler().vinylSpeed()));
    // Measured from 10 to 20 degrees over a full 1/60 s, so it equals the second step of an
    // undisturbed drag. Had the skipped step moved the clock on, the time would be half as long.
    EXPECT_NEAR(speedHandler().vinylSpeed(), 0.3646f, 1e-3);
}

TEST_F(DiscGestures, ATouchThatBeganAtTheCentreStartsMeasuringAtItsFirstStep)
{
    down(centre, 0);
    move(onRecord(0), step);
    // The centre is on the record, so the touch is followed, but without an angle. This step
    // supplies the first one and measures nothing.
    EXPECT_EQ(speedHandler().vinylSpeed(), 0);
    move(onRecord(10), 2 * step);
    EXPECT_NEAR(speedHandler().vinylSpeed(), 0.2083f, 1e-3);
}

TEST_F(DiscGestures, ACancelledTouchEndsLikeALiftedFinger)
{
    speedHandler().setTurntableSpins(true);
    down(onRecord(0), 0);
    drag(0, 10, 3);

    // The phase is the one difference from up(), so the checks below match those for a lifted
    // finger.
    touch->update(touch->windowLocation(), 4 * step, Touch::Phase::Cancelled);
    controller().touchesCancelled(TouchSet(touch.get()));

    EXPECT_EQ(controller().touchInfo().theTouch, nullptr);
    EXPECT_FALSE(speedHandler().vinylOverride());
    EXPECT_FALSE(controller().hasPendingHoldTimer());
    EXPECT_EQ(lastSpeedSent(), 1);
}

TEST_F(DiscGestures, ACancelledTouchThatWasNeverFollowedSendsNothing)
{
    // With the motor running, giving the record back would send a 1, so a wrong send would show in
    // the list.
    speedHandler().setTurntableSpins(true);
    player->clearSpeeds();
    // Off the record: never followed.
    down({ 300, 20 }, 0);
    ASSERT_EQ(controller().touchInfo().theTouch, nullptr);
    touch->update(touch->windowLocation(), step, Touch::Phase::Cancelled);
    controller().touchesCancelled(TouchSet(touch.get()));
    EXPECT_TRUE(player->speeds().empty());
    // Called directly as well, with no touch being followed: it must have nothing to hand back.
    controller().touchesChangedWithEvent();
    EXPECT_TRUE(player->speeds().empty());
}

TEST_F(DiscGestures, ThroughTheWindowADragOnTheRecordTurnsItForwards)
{
    speedHandler().setTurntableSpins(true);
    Point start = Deck::landscapeFromPortrait(onRecord(0));
    deck.press(start);
    for (int i = 1; i <= 6; ++i)
        deck.moveTo(Deck::landscapeFromPortrait(onRecord(8.0 * i)));
    EXPECT_TRUE(speedHandler().vinylOverride());
    // Just the sign is checked, because the times of these moves come from Qt and not from the
    // test.
    EXPECT_GT(speedHandler().vinylSpeed(), 0);
    // Lifts at 48 degrees, where the sixth move of 8 degrees ended.
    deck.release(Deck::landscapeFromPortrait(onRecord(48)));
    EXPECT_FALSE(speedHandler().vinylOverride());
    EXPECT_EQ(lastSpeedSent(), 1);
}

}
