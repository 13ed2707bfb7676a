// SPDX-License-Identifier: GPL-3.0-or-later
#include "WidgetTestWindow.h"

#include "platform/screen/Button.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform;

namespace {

// The transfer screen's Stop button: a quarter turn, on the screen's right
// half, so that it reads upright.
class ButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        button = std::make_shared<Button>(Rect(0, 220, 100, 40));
        button->setTitle("Stop");
        button->setTransform(AffineTransform::rotation(static_cast<float>(M_PI / 2)));
        // The action captures the fixture rather than the button's shared pointer, which would
        // make the button own itself.
        button->setAction([this] { ++actions; });
        screen.add(button);
    }

    // Its centre (50, 240) on the landscape screen.
    static constexpr Point centre { 240, 270 };

    WidgetTestWindow screen;
    std::shared_ptr<Button> button;
    int actions { 0 };
};

TEST_F(ButtonTest, ActsWhenTheFingerGoesDownNotWhenItLifts)
{
    screen.press(centre);
    // Checked before the release, so acting on the lift would fail here.
    EXPECT_EQ(actions, 1);
    EXPECT_TRUE(button->isHighlighted());
    screen.release(centre);
    EXPECT_EQ(actions, 1);
    EXPECT_FALSE(button->isHighlighted());
}

TEST_F(ButtonTest, HighlightFollowsTheFinger)
{
    screen.press(centre);
    // 160 across and 170 up from the centre, well off the button. Coming back lights it again
    // without a second action.
    screen.moveTo({ 400, 100 });
    EXPECT_FALSE(button->isHighlighted());
    screen.moveTo({ centre.x + 5, centre.y });
    EXPECT_TRUE(button->isHighlighted());
    screen.release(centre);
    EXPECT_EQ(actions, 1);
}

TEST_F(ButtonTest, DisabledButtonDoesNothing)
{
    button->setEnabled(false);
    screen.tap(centre);
    EXPECT_EQ(actions, 0);
    EXPECT_FALSE(button->isHighlighted());
    button->setEnabled(true);
    // The same point now acts, so the zero above came from disabling, not from a missed tap.
    screen.tap(centre);
    EXPECT_EQ(actions, 1);
}

TEST_F(ButtonTest, ActionMayTakeTheButtonAway)
{
    // Adds no owner, so it expires only if the action's two steps, leaving the screen and dropping
    // the fixture's pointer, released the last one.
    std::weak_ptr<Button> watched = button;
    button->setAction([this] {
        ++actions;
        button->removeFromSuperview();
        button.reset();
    });
    screen.tap(centre);
    EXPECT_EQ(actions, 1);
    EXPECT_TRUE(watched.expired());
}

TEST_F(ButtonTest, MissingTheButtonDoesNotAct)
{
    // 70 from the centre, beyond even half the button's long side, 50.
    screen.tap({ 240, 200 });
    EXPECT_EQ(actions, 0);
}

}
