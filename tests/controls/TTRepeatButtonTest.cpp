// SPDX-License-Identifier: GPL-3.0-or-later
// What is the repeat button's own; what it shares with the effects button
// is tested in PictureToggleTest.
#include "controls/TTRepeatButton.h"

#include "controls/TTRepeatDelegate.h"
#include "tests/controls/ControlTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using controls_test::Finger;
using controls_test::TestPictures;

struct RecordingRepeatDelegate : TTRepeatDelegate {
    void setRepeats(bool repeats) override { states.push_back(repeats); }
    std::vector<bool> states;
};

class RepeatButton : public ::testing::Test {
protected:
    void SetUp() override { button->initImagesAndDelegate(&delegate); }

    void tap()
    {
        Finger finger(*button);
        finger.began({ 10, 10 });
        finger.ended({ 10, 10 });
    }

    TestPictures pictures;
    RecordingRepeatDelegate delegate;
    std::shared_ptr<TTRepeatButton> button = std::make_shared<TTRepeatButton>(platform::Rect(340, 400, 40, 24));
};

TEST_F(RepeatButton, SetRepeatsShowsTheStateAndTellsNobody)
{
    tap();
    delegate.states.clear();
    button->setRepeats(false);
    EXPECT_FALSE(button->repeats());
    EXPECT_TRUE(TestPictures::shows(*button, "repeat_off"));
    button->setRepeats(true);
    EXPECT_TRUE(TestPictures::shows(*button, "repeat_on"));
    EXPECT_TRUE(delegate.states.empty());
    // A touch then flips the state set from outside.
    tap();
    EXPECT_EQ(delegate.states, std::vector<bool> { false });
}

}
