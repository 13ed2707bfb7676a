// SPDX-License-Identifier: GPL-3.0-or-later
// What is the effects button's own; what it shares with the repeat button
// is tested in PictureToggleTest.
#include "controls/TTEffectsButton.h"

#include "audio/TTEffectsDelegate.h"
#include "tests/controls/ControlTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using controls_test::Finger;
using controls_test::TestPictures;

// Checks that the effects button sends each state it is given to its receiver, shows the matching
// picture, and refers to that receiver without keeping it alive. SetUp binds the button to a
// delegate that records what it hears, and the tests compare that record with the button's own
// state and picture.
struct RecordingEffectsDelegate : TTEffectsDelegate {
    void setEffects(bool effectsOn) override { states.push_back(effectsOn); }
    std::vector<bool> states;
};

class EffectsButton : public ::testing::Test {
protected:
    void SetUp() override { button->initImagesAndDelegate(delegate); }

    TestPictures pictures;
    std::shared_ptr<RecordingEffectsDelegate> delegate = std::make_shared<RecordingEffectsDelegate>();
    std::shared_ptr<TTEffectsButton> button = std::make_shared<TTEffectsButton>(platform::Rect(272, 148, 32, 32));
};

TEST_F(EffectsButton, KeepsItsReceiver)
{
    EXPECT_EQ(button->delegate(), delegate);
}

TEST_F(EffectsButton, SetEffectsShowsAndSendsTheSameState)
{
    // The second true repeats a state already held and must still be sent, so the record has three
    // entries and not two.
    for (bool state : { true, true, false }) {
        button->setEffects(state);
        EXPECT_EQ(button->effects(), state);
        EXPECT_TRUE(TestPictures::shows(*button, state ? "effects_on" : "effects_off"));
    }
    EXPECT_EQ(delegate->states, (std::vector<bool> { true, true, false }));
}

TEST_F(EffectsButton, AReceiverThatHasGoneHearsNothing)
{
    auto replacement = std::make_shared<RecordingEffectsDelegate>();
    button->setDelegate(replacement);
    // This was the last owner, so delegate() comes back empty; a touch must still flip the state
    // and the picture.
    replacement.reset();
    EXPECT_FALSE(button->delegate());
    Finger(*button).began({ 16, 16 });
    EXPECT_TRUE(button->effects());
    EXPECT_TRUE(TestPictures::shows(*button, "effects_on"));
    // The first receiver is still alive but was replaced, so the touch must not reach it either.
    EXPECT_TRUE(delegate->states.empty());
}

}
