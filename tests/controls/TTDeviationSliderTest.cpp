// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/TTDeviationSlider.h"

#include "controls/TTSliderNotifier.h"
#include "tests/controls/ControlTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace {

using controls_test::Finger;
using controls_test::TestPictures;

// Checks a slider whose knob follows a finger and whose notifier hears each accepted position. On
// the 240 point wide slider the middle is 120, ten points of travel make one unit of deviation,
// and the notifier gets a fiftieth of the deviation: x = 170 gives 5 and sends 0.1. The fixture
// sets up the slider with a notifier that records what it is sent, and that setup already sends a
// first 0. Tests that count later messages therefore clear the list first.
struct RecordingNotifier : TTSliderNotifier {
    void setSliderValue(float value) override { values.push_back(value); }
    std::vector<float> values;
};

class DeviationSlider : public ::testing::Test {
protected:
    void SetUp() override { slider->initWithNotifier(&notifier); }

    TestPictures pictures;
    RecordingNotifier notifier;
    // Declared after the notifier, to which it is given a plain pointer, so the fixture releases
    // the slider first.
    std::shared_ptr<TTDeviationSlider> slider = std::make_shared<TTDeviationSlider>(platform::Rect(330, 120, 240, 64));
};

TEST_F(DeviationSlider, SetUpPlacesTheKnobInTheMiddleAndSendsZeroOnce)
{
    EXPECT_EQ(notifier.values, std::vector<float> { 0 });
    EXPECT_EQ(slider->deviation(), 0);
    EXPECT_EQ(slider->middle(), 120);
    ASSERT_TRUE(slider->knobView());
    EXPECT_EQ(slider->knobView()->superview(), slider.get());
    // The 30 point knob is centred in 240 x 64: 120 - 15 = 105 and 32 - 15 = 17.
    EXPECT_EQ(slider->knobView()->frame(), platform::Rect(105, 17, 30, 30));
    EXPECT_TRUE(TestPictures::shows(*slider->knobView(), "tovane_knob"));
    // The slider is an image view, which takes no touches until told.
    EXPECT_TRUE(slider->isUserInteractionEnabled());
}

TEST_F(DeviationSlider, TheKnobCentresOnTheFingerAndDropsPositionsOutOfRange)
{
    struct Case {
        float x;
        std::optional<float> sent; // none: nothing changes, nothing is sent
        float deviation;
        float knobCentre;
    };
    // Each move follows the one before on the same finger.
    const std::vector<Case> cases {
        { 220, 0.2f, 10, 220 },
        { 221, std::nullopt, 10, 220 },
        { 120, 0, 0, 120 },
        { 20, -0.2f, -10, 20 },
        { 19, std::nullopt, -10, 20 },
        { 170, 0.1f, 5, 170 },
        { 70, -0.1f, -5, 70 },
        { 123.5f, 0.007f, 0.35f, 123.5f },
        { 400, std::nullopt, 0.35f, 123.5f },
    };
    Finger finger(*slider);
    finger.began({ 120, 30 });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        // Leaves just the current move's message to be checked.
        notifier.values.clear();
        finger.moved({ c.x, 30 });
        if (c.sent) {
            ASSERT_EQ(notifier.values.size(), 1u);
            EXPECT_FLOAT_EQ(notifier.values[0], *c.sent);
        } else {
            EXPECT_TRUE(notifier.values.empty());
        }
        EXPECT_FLOAT_EQ(slider->deviation(), c.deviation);
        EXPECT_FLOAT_EQ(slider->knobView()->frame().center().x, c.knobCentre);
        // The finger is at y = 30, yet the knob moves along x alone.
        EXPECT_EQ(slider->knobView()->frame().y(), 17);
    }
}

TEST_F(DeviationSlider, ValueIsTheDeviationAsAFractionOfTheSpeed)
{
    Finger finger(*slider);
    finger.began({ 120, 30 });
    finger.moved({ 170, 30 });
    EXPECT_FLOAT_EQ(slider->value(), 0.1f);
}

TEST_F(DeviationSlider, ATouchThatBeginsAndEndsWithoutMovingChangesNothing)
{
    notifier.values.clear();
    Finger finger(*slider);
    // Had the touch itself counted, x = 200 would have given a deviation of 8 and put the knob's
    // left edge at 185.
    finger.began({ 200, 30 });
    finger.ended({ 200, 30 });
    finger.cancelled({ 200, 30 });
    EXPECT_TRUE(notifier.values.empty());
    EXPECT_EQ(slider->deviation(), 0);
    EXPECT_EQ(slider->knobView()->frame().x(), 105);
}

TEST_F(DeviationSlider, SetValueIgnoresValuesOutOfRange)
{
    notifier.values.clear();
    // setValue takes the deviation, from -10 to 10, while value() and the notifier deal in the
    // fraction: -10 is sent as -0.2.
    slider->setValue(10.5f);
    slider->setValue(-10.01f);
    EXPECT_TRUE(notifier.values.empty());
    slider->setValue(-10);
    EXPECT_THAT(notifier.values, ::testing::Pointwise(::testing::FloatEq(), std::vector<float> { -0.2f }));
}

TEST_F(DeviationSlider, AMoveWithoutATouchChangesNothing)
{
    notifier.values.clear();
    // An empty set stands for a move with no finger in it.
    slider->touchesMoved(platform::TouchSet());
    EXPECT_TRUE(notifier.values.empty());
}

TEST_F(DeviationSlider, WithoutANotifierTheKnobStillMoves)
{
    slider->setNotifier(nullptr);
    Finger finger(*slider);
    finger.began({ 120, 30 });
    finger.moved({ 220, 30 });
    EXPECT_EQ(slider->deviation(), 10);
    // Centred on 220, the 30 point knob starts at 205.
    EXPECT_EQ(slider->knobView()->frame().x(), 205);
}

// A plain test without the fixture, whose slider would be built with the pictures present.
TEST(DeviationSliderWithoutPictures, WorksWithAMissingKnobPicture)
{
    TestPictures missing(false);
    RecordingNotifier notifier;
    auto slider = std::make_shared<TTDeviationSlider>(platform::Rect(0, 0, 240, 64));
    slider->initWithNotifier(&notifier);
    ASSERT_TRUE(slider->knobView());
    EXPECT_FALSE(slider->knobView()->image());
    Finger finger(*slider);
    finger.began({ 120, 30 });
    finger.moved({ 220, 30 });
    // The knob keeps its 30 x 30 size even with no picture to take it from.
    EXPECT_EQ(slider->knobView()->frame(), platform::Rect(205, 17, 30, 30));
    // The 0 comes from the setup, the 0.2 from the move.
    EXPECT_THAT(notifier.values, ::testing::Pointwise(::testing::FloatEq(), std::vector<float> { 0, 0.2f }));
}

}
