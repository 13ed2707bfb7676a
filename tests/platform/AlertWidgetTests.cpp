// SPDX-License-Identifier: GPL-3.0-or-later
#include "WidgetTestWindow.h"

#include "platform/screen/Alert.h"
#include "platform/screen/Image.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Puts alerts on a test window and drives them by taps, key presses and direct button presses,
// then checks which button index reaches the delegate and whether the alert is still up. The
// fixture's single recording delegate serves each alert that show() makes, so loops over several
// cases clear its list before each round. It also samples the alert's visibility during the call,
// which proves that the alert is taken off before the delegate is told. Later tests compare
// frames, transforms and snapshot pixels instead of presses.
struct RecordingDelegate : AlertDelegate {
    void alertViewClickedButtonAtIndex(Alert& alert, int buttonIndex) override
    {
        presses.push_back(buttonIndex);
        stillShownWhenTold = alert.isVisible();
    }
    std::vector<int> presses;
    bool stillShownWhenTold { false };
};

// A view under the alert that records whether any touch got through.
struct TouchCatcher : View {
    using View::View;
    void touchesBegan(const TouchSet&) override { ++touches; }
    int touches { 0 };
};

class AlertTest : public ::testing::Test {
protected:
    // Returns the caller's share of the alert. A test may ignore it, as the snapshot test does,
    // because the window holds a share of its own while the alert is shown.
    std::shared_ptr<Alert> show(std::string cancel, std::vector<std::string> others)
    {
        auto alert = std::make_shared<Alert>("Upload file?", "Do you want to upload take.wav?", &delegate,
                                             std::move(cancel), std::move(others));
        alert->show();
        return alert;
    }

    // Where the button's centre is on the landscape screen.
    static Point landscapeCentreOfButton(const Alert& alert, int index)
    {
        // The frame is in the alert's own coordinates. Converting to a null view gives portrait
        // window points, which are then turned into the landscape points that tap() and press()
        // take.
        Point centre = alert.frameOfButton(index).center();
        return WidgetTestWindow::landscapeFromPortrait(alert.convertPointToView(centre, nullptr));
    }

    WidgetTestWindow screen;
    RecordingDelegate delegate;
};

// One alert and the button to press on it. `line` holds the row's own source line, which
// SCOPED_TRACE prints, so a failure inside a loop names its row.
struct ButtonCase {
    int line;
    std::string cancel;
    std::vector<std::string> others;
    int pressed;
};

// With a cancel button the others count from 1, so pressing 2 on the row with Cancel, One and Two
// means Two.
const std::vector<ButtonCase> buttonCases = {
    { __LINE__, "No", { "Yes" }, 0 },
    { __LINE__, "No", { "Yes" }, 1 },
    { __LINE__, "OK", {}, 0 },
    { __LINE__, "Cancel", { "One", "Two" }, 0 },
    { __LINE__, "Cancel", { "One", "Two" }, 2 },
    // Without a cancel button the others count from 0.
    { __LINE__, "", { "OK" }, 0 },
};

TEST_F(AlertTest, ListsTheCancelButtonFirst)
{
    auto alert = show("No", { "Yes", "Later" });
    EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string> { "No", "Yes", "Later" }));
    // This alert is never shown and has no delegate: the titles are there from construction on.
    EXPECT_EQ(std::make_shared<Alert>("t", "m", nullptr, "", std::vector<std::string> { "OK" })->buttonTitles(),
              std::vector<std::string> { "OK" });
}

TEST_F(AlertTest, TapOnAButtonTellsItsIndexAndTakesTheAlertOff)
{
    for (const ButtonCase& c : buttonCases) {
        SCOPED_TRACE(c.line);
        // The delegate outlives the alerts of this loop, so the previous row's press would still
        // be in the list.
        delegate.presses.clear();
        auto alert = show(c.cancel, c.others);
        ASSERT_EQ(Alert::visibleAlerts(), std::vector<Alert*> { alert.get() });
        screen.tap(landscapeCentreOfButton(*alert, c.pressed));
        EXPECT_EQ(delegate.presses, std::vector<int> { c.pressed });
        // The flag starts out false, so this says something only because the check above has shown
        // that the delegate was called.
        EXPECT_FALSE(delegate.stillShownWhenTold);
        EXPECT_FALSE(alert->isVisible());
        EXPECT_TRUE(Alert::visibleAlerts().empty());
    }
}

TEST_F(AlertTest, PressButtonTellsItsIndexOnce)
{
    for (const ButtonCase& c : buttonCases) {
        SCOPED_TRACE(c.line);
        delegate.presses.clear();
        auto alert = show(c.cancel, c.others);
        alert->pressButton(c.pressed);
        // The alert is already off the window here and lives on only through the local pointer.
        // The second press must add nothing, so the list keeps its single entry.
        alert->pressButton(c.pressed);
        EXPECT_EQ(delegate.presses, std::vector<int> { c.pressed });
        EXPECT_TRUE(Alert::visibleAlerts().empty());
    }
}

TEST_F(AlertTest, ReturnPressesTheDefaultButtonAndEscapeTheCancelButton)
{
    struct Case {
        int line;
        std::string cancel;
        std::vector<std::string> others;
        std::vector<int> afterReturn; // what each key presses; empty: nothing
        std::vector<int> afterEscape;
    };
    // Return presses the first of the other buttons, or the cancel button when it stands alone: No
    // with Yes gives 1, Ok by itself gives 0.
    const Case cases[] = {
        { __LINE__, "No", { "Yes" }, { 1 }, { 0 } },
        { __LINE__, "Ok", {}, { 0 }, { 0 } },
        { __LINE__, "Cancel", { "One", "Two" }, { 1 }, { 0 } },
        // Without a cancel button the only button is the way out, and of
        // several none is.
        { __LINE__, "", { "OK" }, { 0 }, { 0 } },
        { __LINE__, "", { "One", "Two" }, { 0 }, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        for (Key key : { Key::enter, Key::escape }) {
            delegate.presses.clear();
            auto alert = show(c.cancel, c.others);
            alert->keyPressed(key, false);
            const std::vector<int>& expected = key == Key::enter ? c.afterReturn : c.afterEscape;
            EXPECT_EQ(delegate.presses, expected);
            // A key that presses nothing must also leave the alert up, so an empty expectation
            // stands for both.
            EXPECT_EQ(alert->isVisible(), expected.empty());
            // Takes down the alert that Escape left standing, so that none carries over into the
            // next round. For an alert already off this is a repeated press and changes nothing.
            alert->pressButton(0);
        }
    }
}

TEST_F(AlertTest, OtherKeysAndHeldKeysPressNothing)
{
    auto alert = show("No", { "Yes" });
    for (Key key : { Key::space, Key::letterR, Key::f1, Key::up })
        alert->keyPressed(key, false);
    // True marks a key that is being held down. The same two keys press a button when it is false,
    // so the flag alone makes the difference here.
    alert->keyPressed(Key::enter, true);
    alert->keyPressed(Key::escape, true);
    EXPECT_TRUE(delegate.presses.empty());
    EXPECT_TRUE(alert->isVisible());
}

TEST_F(AlertTest, KeepsTheWindowAsTheOnlyOwnerAliveThroughTheDelegateCall)
{
    // Watches the alert without owning it, so the count of owners stays what the test wants it to
    // be.
    std::weak_ptr<Alert> watched;
    {
        auto alert = show("No", { "Yes" });
        watched = alert;
    }
    ASSERT_FALSE(watched.expired());
    // The press takes the alert off the window and with that drops the last lasting owner while
    // pressButton() still runs. The delegate reads the alert's visibility after that, so the alert
    // has to survive until the delegate returns, and be gone once this line is done.
    Alert::visibleAlerts().front()->pressButton(1);
    EXPECT_EQ(delegate.presses, std::vector<int> { 1 });
    EXPECT_TRUE(watched.expired());
}

TEST_F(AlertTest, TwoButtonsSitSideBySideCancelOnTheLeft)
{
    auto alert = show("No", { "Yes" });
    Point cancel = landscapeCentreOfButton(*alert, 0);
    Point other = landscapeCentreOfButton(*alert, 1);
    EXPECT_LT(cancel.x, other.x);
    EXPECT_NEAR(cancel.y, other.y, 0.5);
    // Three are stacked with the cancel button at the bottom.
    alert->pressButton(0);
    auto stacked = show("Cancel", { "One", "Two" });
    // From top to bottom the order is One (1), Two (2), Cancel (0), as y grows downwards.
    EXPECT_LT(landscapeCentreOfButton(*stacked, 1).y, landscapeCentreOfButton(*stacked, 2).y);
    EXPECT_LT(landscapeCentreOfButton(*stacked, 2).y, landscapeCentreOfButton(*stacked, 0).y);
}

TEST_F(AlertTest, IsModalTouchesBesideTheButtonsReachNothing)
{
    // Fills the whole 320 by 480 portrait window, so a touch let through at either point below
    // would be counted.
    auto beneath = std::make_shared<TouchCatcher>(Rect(0, 0, 320, 480));
    screen.add(beneath);
    auto alert = show("No", { "Yes" });
    screen.tap({ 20, 20 });
    // On the vertical centre line, 60 points above the middle of the 480 by 320 landscape screen.
    screen.tap({ 240, 100 });
    EXPECT_EQ(beneath->touches, 0);
    EXPECT_TRUE(delegate.presses.empty());
    EXPECT_TRUE(alert->isVisible());
    // Down on one button and up on the other presses neither.
    screen.press(landscapeCentreOfButton(*alert, 0));
    screen.release(landscapeCentreOfButton(*alert, 1));
    EXPECT_TRUE(delegate.presses.empty());
    EXPECT_TRUE(alert->isVisible());
}

TEST_F(AlertTest, CoversTheWindowTurnedUprightForItsOrientation)
{
    struct Case { int line; int orientation; Rect frame; float angle; };
    const float quarterTurn = static_cast<float>(M_PI / 2);
    // For the landscape rows the frame is the rectangle before the turn: 480 by 320 around the
    // window's centre (160, 240), so x is 160 - 240 = -80 and y is 240 - 160 = 80. A quarter turn
    // about that centre makes it cover the 320 by 480 window exactly.
    const std::vector<Case> cases = {
        { __LINE__, 3, Rect(-80, 80, 480, 320), quarterTurn },
        { __LINE__, 4, Rect(-80, 80, 480, 320), -quarterTurn },
        { __LINE__, 1, Rect(0, 0, 320, 480), 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Set before the alert is shown, so each row checks what a new alert takes from the
        // window.
        screen.window().setStatusBarOrientation(c.orientation);
        auto alert = show("OK", {});
        EXPECT_EQ(alert->frame(), c.frame);
        EXPECT_EQ(alert->transform(), AffineTransform::rotation(c.angle));
        alert->pressButton(0);
    }
}

TEST_F(AlertTest, ShowDoesNotWait)
{
    // A show() that waited for an answer would never return here, since nothing presses a button.
    auto alert = show("OK", {});
    EXPECT_TRUE(alert->isVisible());
    EXPECT_TRUE(delegate.presses.empty());
    // Showing an alert that is already up must not list it a second time.
    alert->show();
    EXPECT_EQ(Alert::visibleAlerts().size(), 1u);
}

// Pixels of the landscape snapshot, summed up by kind.
struct PixelRegion {
    int count { 0 };
    double sumX { 0 };
    double sumY { 0 };
    // The limits start beyond any pixel and the wrong way round, so the first add() sets all four.
    int minX { 1 << 30 }, minY { 1 << 30 }, maxX { -1 }, maxY { -1 };

    void add(int x, int y)
    {
        ++count;
        sumX += x;
        sumY += y;
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
    // Means nothing for an empty region, where it divides 0 by 0, so the test asserts the counts
    // first.
    double meanY() const { return sumY / count; }
};

TEST_F(AlertTest, IsDrawnUprightAndCentredInTheLandscapeSnapshot)
{
    // A white screen, so that the dimmed backdrop, the dark box, its white
    // title and its coloured button titles tell apart.
    auto background = std::make_shared<View>(Rect(0, 0, 320, 480));
    background->setBackgroundColor(Color::white());
    screen.add(background);
    show("No", { "Yes" });

    // At 1 the snapshot has one pixel per point, which puts the centre of the screen at (240, 160)
    // for the checks below.
    auto snapshot = screen.window().snapshot(1);
    const QImage& pixels = snapshot->pixels();
    ASSERT_EQ(pixels.width(), 480);
    ASSERT_EQ(pixels.height(), 320);
    PixelRegion box, title, buttons;
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x) {
            QColor colour = pixels.pixelColor(x, y);
            // The three ranges exclude each other. Colours between them, such as the dimmed white
            // of the backdrop, join no region.
            if (colour.red() < 60 && colour.green() < 60 && colour.blue() < 60)
                box.add(x, y);
            else if (colour.red() > 200 && colour.green() > 200 && colour.blue() > 200)
                title.add(x, y);
            else if (colour.red() > 200 && colour.green() > 110 && colour.green() < 190 && colour.blue() < 90)
                buttons.add(x, y);
        }
    }
    ASSERT_GT(box.count, 0);
    // The backdrop dims the whole screen: no white left outside the box.
    EXPECT_GE(title.minX, box.minX);
    EXPECT_LE(title.maxX, box.maxX);
    EXPECT_NEAR((box.minX + box.maxX) / 2.0, 240, 2);
    EXPECT_NEAR((box.minY + box.maxY) / 2.0, 160, 2);
    // Upright: wider than tall on the landscape screen, the title above the
    // buttons.
    EXPECT_GT(box.maxX - box.minX, box.maxY - box.minY);
    ASSERT_GT(title.count, 0);
    ASSERT_GT(buttons.count, 0);
    EXPECT_LT(title.meanY(), buttons.meanY());
    EXPECT_LT(title.meanY(), (box.minY + box.maxY) / 2.0);
    // Stricter than the title's check: even the topmost button pixel has to lie below the middle
    // of the box, while the title only has to lie above it on average.
    EXPECT_GT(buttons.minY, (box.minY + box.maxY) / 2);
}

}
