// SPDX-License-Identifier: GPL-3.0-or-later
// What the repeat and the effects button share as picture toggles: the
// pictures they show, and a touch that flips them and is reported.

#include "controls/PictureToggle.h"

#include "audio/TTEffectsDelegate.h"
#include "controls/TTEffectsButton.h"
#include "controls/TTRepeatButton.h"
#include "controls/TTRepeatDelegate.h"
#include "tests/controls/ControlTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using controls_test::Finger;
using controls_test::TestPictures;

// Hears either button.
struct RecordingReceiver : TTRepeatDelegate, TTEffectsDelegate {
    // Both callbacks append to the same list, so a test can check the number and order of reports
    // whichever button it drives.
    void setRepeats(bool repeats) override { states.push_back(repeats); }
    void setEffects(bool effectsOn) override { states.push_back(effectsOn); }
    std::vector<bool> states;
};

// One row of the test table: what differs between the two buttons, so that each test body can be
// written once against PictureToggle.
struct Toggle {
    const char* name;
    const char* offPicture;
    const char* onPicture;
    // The button at its place on the screen, told to report to `receiver`.
    std::function<std::shared_ptr<PictureToggle>(const std::shared_ptr<RecordingReceiver>& receiver)> make;
};

// GoogleTest finds this by argument lookup and prints the name for a parameter instead of its raw
// bytes.
void PrintTo(const Toggle& toggle, std::ostream* out)
{
    *out << toggle.name;
}

const Toggle toggles[] = {
    { "Repeat", "repeat_off", "repeat_on", [](const std::shared_ptr<RecordingReceiver>& receiver) {
         auto button = std::make_shared<TTRepeatButton>(platform::Rect(340, 400, 40, 24));
         // This button gets a plain pointer, so the receiver has to be kept alive by the caller.
         button->initImagesAndDelegate(receiver.get());
         return button;
     } },
    { "Effects", "effects_off", "effects_on", [](const std::shared_ptr<RecordingReceiver>& receiver) {
         auto button = std::make_shared<TTEffectsButton>(platform::Rect(272, 148, 32, 32));
         button->initImagesAndDelegate(receiver);
         return button;
     } },
};

class PictureToggleTest : public testing::TestWithParam<Toggle> {
protected:
    void tap()
    {
        Finger finger(*button);
        finger.began({ 10, 10 });
        finger.ended({ 10, 10 });
    }

    // The order matters: the pictures must be in place before the button loads them, and the
    // receiver must exist before it is passed to make(). Destruction runs the other way, so the
    // fixture lets go of the button first.
    TestPictures pictures;
    std::shared_ptr<RecordingReceiver> receiver = std::make_shared<RecordingReceiver>();
    std::shared_ptr<PictureToggle> button = GetParam().make(receiver);
};

TEST_P(PictureToggleTest, StartsOffShowingTheOffPicture)
{
    EXPECT_FALSE(button->isOn());
    EXPECT_TRUE(TestPictures::shows(*button, GetParam().offPicture));
    EXPECT_TRUE(button->isUserInteractionEnabled());
    EXPECT_TRUE(receiver->states.empty());
}

TEST_P(PictureToggleTest, ATouchFlipsTheStateShowsItAndReportsIt)
{
    tap();
    EXPECT_TRUE(button->isOn());
    EXPECT_TRUE(TestPictures::shows(*button, GetParam().onPicture));
    tap();
    EXPECT_FALSE(button->isOn());
    EXPECT_TRUE(TestPictures::shows(*button, GetParam().offPicture));
    // One report per tap, each carrying the state after the flip.
    EXPECT_EQ(receiver->states, (std::vector<bool> { true, false }));
}

TEST_P(PictureToggleTest, FlipsOnTheFingerComingDownNotOnItsLift)
{
    Finger finger(*button);
    finger.began({ 10, 10 });
    // Checked before the lift, to pin the flip to the touch coming down; the checks after the lift
    // show that moving and ending do not flip it again.
    EXPECT_TRUE(TestPictures::shows(*button, GetParam().onPicture));
    finger.moved({ 12, 12 });
    finger.ended({ 12, 12 });
    EXPECT_TRUE(button->isOn());
    EXPECT_EQ(receiver->states, std::vector<bool> { true });
}

TEST_P(PictureToggleTest, WithoutPicturesStillTogglesAndReports)
{
    // Redirects to an empty directory, so a new button has to be made after it; the fixture's own
    // already has its pictures. Both report to the same receiver, but only the new one is touched.
    TestPictures missing(false);
    auto bare = GetParam().make(receiver);
    Finger(*bare).began({ 5, 5 });
    EXPECT_TRUE(bare->isOn());
    EXPECT_FALSE(bare->image());
    EXPECT_EQ(receiver->states, std::vector<bool> { true });
}

// The name becomes the suffix of each test's name, so it must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(EachButton, PictureToggleTest, testing::ValuesIn(toggles),
    [](const testing::TestParamInfo<Toggle>& info) { return std::string(info.param.name); });

}
