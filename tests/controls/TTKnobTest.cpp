// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/TTKnob.h"

#include "controls/TTKnobDelegate.h"
#include "tests/controls/ControlTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

using controls_test::Finger;
using controls_test::TestPictures;

// Turns a knob with a simulated finger and checks its value, the angle of its meter picture and
// the calls to its delegate. SetUp binds the knob to a recording delegate before any touch. A drag
// changes the value by the length of its path, stops it at 0 or 1, and then reports it, even when
// it did not change. setKnobValue turns the meter as well, but it reports nothing and drops a
// value outside the range where a drag would stop at the limit.
struct RecordingKnobDelegate : TTKnobDelegate {
    void setKnobValue(TTKnob& knob) override { values.push_back(knob.knobValue()); }
    std::vector<float> values;
};

class Knob : public ::testing::Test {
protected:
    void SetUp() override { knob->setupWithDelegate(&delegate, 1); }

    // The meter's turn in degrees, 0 ... 360.
    float meterDegrees() const
    {
        platform::AffineTransform t = knob->knobImage()->transform();
        // In a rotation a is the cosine and b the sine of the angle, so atan2 gives the angle back
        // with its sign.
        double degrees = std::atan2(t.b, t.a) * 180 / std::numbers::pi;
        // atan2 answers from -180 to 180 degrees, so a turn of 280 comes back as -80 and needs 360
        // added. The small margin keeps a rounding error just below zero from reading as almost
        // 360.
        return static_cast<float>(degrees < -1e-3 ? degrees + 360 : degrees);
    }

    TestPictures pictures;
    // Declared before the knob and so destroyed after it: the knob is given just the address of
    // this object.
    RecordingKnobDelegate delegate;
    std::shared_ptr<TTKnob> knob = std::make_shared<TTKnob>(platform::Rect(310, 60, 64, 64));
};

TEST_F(Knob, SetUpStandsItUprightAtZeroWithTheMeterOverTheBackground)
{
    EXPECT_EQ(knob->tag(), 1);
    EXPECT_EQ(knob->knobValue(), 0);
    EXPECT_FALSE(knob->touchInProgress());
    // The number is half of pi as a float, a quarter turn. The whole knob carries it, while the
    // meter inside has no turn of its own at 0.
    EXPECT_EQ(knob->transform(), platform::AffineTransform::rotation(1.5707963705062866f));
    ASSERT_EQ(knob->subviews().size(), 2u);
    EXPECT_EQ(knob->subviews()[0], knob->backgroundImage());
    EXPECT_EQ(knob->subviews()[1], knob->knobImage());
    EXPECT_TRUE(TestPictures::shows(*knob->backgroundImage(), "knob_background"));
    EXPECT_TRUE(TestPictures::shows(*knob->knobImage(), "knob_meter"));
    EXPECT_EQ(knob->knobImage()->frame(), platform::Rect(0, 0, 64, 64));
    EXPECT_TRUE(knob->knobImage()->transform().isIdentity());
    EXPECT_TRUE(delegate.values.empty());
}

TEST_F(Knob, DraggingTurnsItByThePathWithTheSignOfTheVerticalMove)
{
    // dx and dy are steps from the finger's previous position, and value is what the knob should
    // hold after the step.
    struct Move {
        float dx;
        float dy;
        float value;
    };
    struct Case {
        const char* what;
        float start;
        std::vector<Move> moves;
    };
    // The change is the path divided by 125, added when y shrinks or stays the same and subtracted
    // when it grows. The step 3, -4 has a path of 5 and takes 0.5 to 0.54; 25 points sideways take
    // 0.5 to 0.7.
    const std::vector<Case> cases {
        { "up 62.5 then a further 100, stopping at 1, then on at the limit", 0,
            { { 0, -62.5f, 0.5f }, { 0, -100, 1 }, { 0, -10, 1 } } },
        { "sideways 25 turns it up, 25 toward larger y back", 0.5f,
            { { 25, 0, 0.7f }, { 0, 25, 0.5f } } },
        { "the 3-4-5 diagonals", 0.5f,
            { { 3, -4, 0.54f }, { 3, 4, 0.5f }, { -3, -4, 0.54f }, { -3, 4, 0.5f } } },
        { "down past 0 stops at 0", 0.3f,
            { { 0, 50, 0 }, { 0, 1, 0 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        knob->setKnobValue(c.start);
        // Drops what the previous case reported, so that the count below covers this case's moves
        // alone.
        delegate.values.clear();
        Finger finger(*knob);
        platform::Point at { 32, 32 };
        finger.began(at);
        for (const Move& move : c.moves) {
            at = { at.x + move.dx, at.y + move.dy };
            finger.moved(at);
            EXPECT_NEAR(knob->knobValue(), move.value, 1e-5);
        }
        finger.ended(at);
        // The delegate hears of every move, also those at a limit.
        ASSERT_EQ(delegate.values.size(), c.moves.size());
        // The counts were asserted equal, so the index is in range for both lists.
        for (size_t i = 0; i < c.moves.size(); ++i)
            EXPECT_NEAR(delegate.values[i], c.moves[i].value, 1e-5);
    }
}

TEST_F(Knob, AMoveWithoutATouchBeganChangesNothing)
{
    Finger finger(*knob);
    finger.moved({ 32, 32 });
    // The first move could at most have left a position to measure from. If that were enough to
    // start a drag, this one would turn the knob by 32 / 125 = 0.256.
    finger.moved({ 32, 0 });
    EXPECT_EQ(knob->knobValue(), 0);
    EXPECT_TRUE(delegate.values.empty());
}

TEST_F(Knob, TheDragEndsWhenTheFingerLiftsOrIsTakenAway)
{
    for (bool cancelled : { false, true }) {
        SCOPED_TRACE(cancelled);
        Finger finger(*knob);
        finger.began({ 32, 32 });
        EXPECT_TRUE(knob->touchInProgress());
        if (cancelled)
            finger.cancelled({ 32, 32 });
        else
            finger.ended({ 32, 32 });
        EXPECT_FALSE(knob->touchInProgress());
        float before = knob->knobValue();
        // Had the drag not ended, this move would add 0.256.
        finger.moved({ 32, 0 });
        EXPECT_EQ(knob->knobValue(), before);
    }
    EXPECT_TRUE(delegate.values.empty());
}

TEST_F(Knob, SetKnobValueIgnoresValuesOutsideTheRangeAndTellsNobody)
{
    knob->setKnobValue(0.3f);
    platform::AffineTransform meter = knob->knobImage()->transform();
    // 1.0001 is barely past the limit, which shows that such a value is dropped and not cut to 1.
    for (float rejected : { 1.5f, -0.1f, 1.0001f }) {
        knob->setKnobValue(rejected);
        EXPECT_EQ(knob->knobValue(), 0.3f) << rejected;
        EXPECT_EQ(knob->knobImage()->transform(), meter) << rejected;
    }
    EXPECT_TRUE(delegate.values.empty());
}

TEST_F(Knob, TheMeterTurns280DegreesOverTheRange)
{
    for (float value : { 0.0f, 0.25f, 0.5f, 0.9945578f, 1.0f }) {
        SCOPED_TRACE(value);
        knob->setKnobValue(value);
        EXPECT_EQ(knob->knobImage()->transform(),
            platform::AffineTransform::rotation(static_cast<float>(value * 4.886921905584122)));
        // 0.25 stands at 70 degrees. The last two values go past 180, where meterDegrees has to
        // add 360.
        EXPECT_NEAR(meterDegrees(), value * 280, 1e-3);
        // It turns in place: about its own centre, which is the knob's.
        EXPECT_EQ(knob->knobImage()->frame(), platform::Rect(0, 0, 64, 64));
    }
}

TEST_F(Knob, TouchesAreReadInTheUprightKnob)
{
    // The knob is turned a quarter; a finger going up the landscape screen
    // goes toward smaller y in the knob and turns it up.
    Finger finger(*knob);
    finger.began({ 32, 40 });
    finger.moved({ 32, 15 });
    // A null view asks for window coordinates. Through the quarter turn, 25 points toward smaller
    // y in the knob become 25 toward larger x in the window.
    platform::Point windowStart = knob->convertPointToView({ 32, 40 }, nullptr);
    platform::Point windowEnd = knob->convertPointToView({ 32, 15 }, nullptr);
    EXPECT_NEAR(windowEnd.x - windowStart.x, 25, 1e-3);
    EXPECT_NEAR(windowEnd.y - windowStart.y, 0, 1e-3);
    EXPECT_NEAR(knob->knobValue(), 0.2f, 1e-5);
}

TEST(KnobWithoutPictures, StillTurnsAndReports)
{
    // Created before the knob, so that the knob finds no pictures when it is set up.
    TestPictures missing(false);
    RecordingKnobDelegate delegate;
    auto knob = std::make_shared<TTKnob>(platform::Rect(0, 0, 64, 64));
    knob->setupWithDelegate(&delegate, 2);
    Finger finger(*knob);
    finger.began({ 32, 32 });
    finger.moved({ 32, 7 });
    EXPECT_NEAR(knob->knobValue(), 0.2f, 1e-5);
    EXPECT_EQ(delegate.values.size(), 1u);
    // The meter's view exists without an image, so there is still something to turn.
    EXPECT_FALSE(knob->knobImage()->image());
}

}
