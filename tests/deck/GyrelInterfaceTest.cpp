// SPDX-License-Identifier: GPL-3.0-or-later
// The deck's layout as a person meets it: every control lies off the
// platter, on the screen, clear of the others, and a finger on it reaches it.

#include "controls/TTDeviationSlider.h"
#include "controls/TTRepeatButton.h"
#include "controls/TTSpeedButtons.h"
#include "controls/TTStartButton.h"
#include "deck/GyrelStartButton.h"
#include "deck/GyrelViewController.h"
#include "platform/screen/Image.h"
#include "platform/screen/ImageView.h"
#include "motion/TTSpeedHandler.h"
#include "platform/screen/Label.h"
#include "platform/screen/TabBar.h"
#include "platform/screen/Window.h"
#include "tests/deck/DeckTestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using platform::Point;
using platform::Rect;

namespace {

// In portrait window coordinates, the same space inWindow() returns. With the radius below, the
// platter covers x from 6 to 314 and y from 60 to 368.
constexpr Point centre { 160, 214 };
constexpr float platterRadius = 154;

// The view is borrowed: the fixture's deck keeps it alive, so a Placed must not outlive that deck.
// The name only labels failure messages.
struct Placed {
    std::string name;
    platform::View* view;
};

// The view's rectangle in the window, through its frame and transform.
Rect inWindow(const platform::View& view)
{
    // A turned view's own origin can land on any corner of its box in the window, so all four
    // corners are converted and the smallest and largest coordinates kept. At a slant the box is
    // larger than the view itself.
    Rect bounds = view.bounds();
    Point corners[] = {
        view.convertPointToView({ 0, 0 }, nullptr),
        view.convertPointToView({ bounds.width(), 0 }, nullptr),
        view.convertPointToView({ 0, bounds.height() }, nullptr),
        view.convertPointToView({ bounds.width(), bounds.height() }, nullptr),
    };
    float left = corners[0].x, right = corners[0].x, top = corners[0].y, bottom = corners[0].y;
    for (Point p : corners) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    return { left, top, right - left, bottom - top };
}

// Clamping the centre into the rectangle gives the rectangle's nearest point, or the centre
// itself, and so 0, when it lies inside. A rectangle with x 0 to 100 and y 400 to 480 has (100,
// 400) nearest, about 195 away.
float distanceFromCentre(const Rect& rect)
{
    float x = std::clamp(centre.x, rect.x(), rect.maxX());
    float y = std::clamp(centre.y, rect.y(), rect.maxY());
    return std::hypot(x - centre.x, y - centre.y);
}

// The comparisons are strict, so two controls that merely share an edge do not overlap.
bool overlap(const Rect& a, const Rect& b)
{
    return a.x() < b.maxX() && b.x() < a.maxX() && a.y() < b.maxY() && b.y() < a.maxY();
}

class DeckLayout : public ::testing::Test {
protected:
    std::vector<Placed> controls()
    {
        const auto& outlets = deck.controller().outlets();
        return {
            { "start button", deck.interface().startButton.get() },
            { "speed buttons", deck.interface().speedButtons.get() },
            { "pitch fader", outlets.deviationSlider.get() },
            { "repeat button", outlets.repeatButton.get() },
            { "pitch text", outlets.deviationText.get() },
            { "tab bar", outlets.tabBar.get() },
        };
    }

    // Each test gets a new fixture and with it a new deck, so a fader moved or a motor started in
    // one test does not reach the next.
    Deck deck { TTSpeedHandler::createWithoutMotionThread() };
};

TEST_F(DeckLayout, EveryControlLiesOnTheScreenAndOffThePlatter)
{
    const Rect screen(0, 0, platform::Window::screenWidth, platform::Window::screenHeight);
    for (const Placed& control : controls()) {
        Rect rect = inWindow(*control.view);
        // Strictly greater: a control that just touches the platter's rim fails.
        EXPECT_GT(distanceFromCentre(rect), platterRadius) << control.name;
        // The hundredth of a point leaves room for float rounding in the conversion through the
        // transforms.
        EXPECT_GE(rect.x(), screen.x() - 0.01f) << control.name;
        EXPECT_GE(rect.y(), screen.y() - 0.01f) << control.name;
        EXPECT_LE(rect.maxX(), screen.maxX() + 0.01f) << control.name;
        EXPECT_LE(rect.maxY(), screen.maxY() + 0.01f) << control.name;
    }
}

TEST_F(DeckLayout, NoTwoControlsShareScreenSpace)
{
    std::vector<Placed> placed = controls();
    for (size_t i = 0; i < placed.size(); ++i) {
        // Starting at i + 1 takes each pair once and never sets a control against itself: six
        // controls make 15 pairs.
        for (size_t j = i + 1; j < placed.size(); ++j)
            EXPECT_FALSE(overlap(inWindow(*placed[i].view), inWindow(*placed[j].view))) << placed[i].name << " and " << placed[j].name;
    }
}

TEST_F(DeckLayout, AFingerOnAControlReachesIt)
{
    for (const Placed& control : controls()) {
        if (control.view == deck.controller().outlets().deviationText.get())
            continue; // text only
        Rect rect = inWindow(*control.view);
        platform::View* hit = deck.window().hitTest(rect.center());
        bool reached = false;
        // The hit may be a view inside the control, such as the fader's knob, so the walk goes up
        // the superviews looking for the control. A null hit skips the loop and fails the check.
        for (platform::View* v = hit; v; v = v->superview())
            reached = reached || v == control.view;
        EXPECT_TRUE(reached) << control.name;
    }
}

TEST_F(DeckLayout, AFingerAnywhereOnTheRecordReachesTheDeck)
{
    for (int degrees = 0; degrees < 360; degrees += 15) {
        // The centre, a middle ring and one 23 points inside the platter's edge. At radius 0 all
        // the angles give the same point.
        for (float radius : { 0.f, 60.f, 131.f }) {
            double radians = degrees * 3.14159265358979 / 180;
            Point p { static_cast<float>(centre.x + radius * std::cos(radians)), static_cast<float>(centre.y + radius * std::sin(radians)) };
            // The hit must be the controller's view itself; a subview that took the touch would
            // fail here.
            EXPECT_EQ(deck.window().hitTest(p), deck.controller().view().get()) << degrees << " degrees at " << radius;
        }
    }
}

TEST_F(DeckLayout, TheFaderIsTheWidthItsKnobFollowsTheFingerAt)
{
    EXPECT_EQ(deck.controller().outlets().deviationSlider->bounds().width(), 240);
    EXPECT_EQ(deck.interface().speedButtons->bounds().height(), 90) << "33 where y < 45, 45 from there on";
}

// Through the real window at its opening 2x scale: the finger takes the
// knob by its centre and drags it 100 pixels up.
TEST_F(DeckLayout, TheFadersKnobStaysUnderTheFingerAndItsMarkReadsAsTheReadOut)
{
    const auto& outlets = deck.controller().outlets();
    const platform::View& knob = *outlets.deviationSlider->knobView();
    const Point grab = deck.landscapeCenterOf(knob);
    deck.press(grab);
    for (int step = 1; step <= 10; ++step) {
        // Five points a step at 2x is 10 pixels, so ten steps make the 100. Up the landscape
        // screen is smaller y.
        const Point finger { grab.x, grab.y - 5.0f * static_cast<float>(step) };
        deck.moveTo(finger);
        Deck::settle(0);
        // Read after every move, so a knob that jumps when gripped or lags midway fails at that
        // step even if it ends in the right place.
        const Point seen = deck.landscapeCenterOf(knob);
        EXPECT_NEAR(seen.x, finger.x, 0.01) << "step " << step;
        EXPECT_NEAR(seen.y, finger.y, 0.01) << "step " << step;
    }
    deck.release({ grab.x, grab.y - 50 });
    Deck::settle(0);
    // Fifty points of travel give a deviation of 5, and each unit is worth 2 %, hence 1.10 in the
    // read-out.
    EXPECT_FLOAT_EQ(outlets.deviationSlider->deviation(), 5);
    EXPECT_EQ(outlets.deviationText->text(), "45\u2009\u00d7\u20091.10");
}

// The track's long ticks stand every 10 % (1.10, 1.00, 0.90 ... on its
// legends); the knob's centre, where its index line is, must sit on the
// tick of the value it sends.
TEST_F(DeckLayout, TheKnobsIndexSitsOnTheTracksTickForEveryTenPercent)
{
    TTDeviationSlider& slider = *deck.controller().outlets().deviationSlider;
    ASSERT_TRUE(slider.image());
    const QImage& track = slider.image()->pixels();
    // The picture may hold more pixels than the slider has points: 480 pixels over 240 points
    // would give 2. The same ratio is used down the picture for the tick row.
    const float pixelsPerPoint = static_cast<float>(track.width()) / slider.bounds().width();
    // A portrait y that only the long ticks beside the slot reach.
    const int tickRow = static_cast<int>(18 * pixelsPerPoint);
    auto brightness = [&](float x) { return qGray(track.pixel(static_cast<int>(x * pixelsPerPoint), tickRow)); };
    for (float deviation : { -10.f, -5.f, 0.f, 5.f, 10.f }) {
        slider.setValue(deviation);
        // In the slider's coordinates, as the track is; this local hides the platter's centre of
        // the same name.
        const float centre = slider.knobView()->frame().center().x;
        // A tick can fall on either side of a pixel boundary, so the brighter of two samples half
        // a point apart counts. At 2 pixels a point, a centre of 70 reads pixels 139 and 140.
        EXPECT_GT(std::max(brightness(centre - 0.25f), brightness(centre + 0.25f)), 120) << "a tick under the knob at " << deviation;
        // Dark plate 3 points to both sides shows that the bright spot is a narrow tick and not a
        // light area that would pass anywhere.
        EXPECT_LT(brightness(centre + 3), 80) << "the plate beside the tick at " << deviation;
        EXPECT_LT(brightness(centre - 3), 80) << "the plate beside the tick at " << deviation;
    }
}


TEST_F(DeckLayout, TheStartButtonLightsUpWhileItHasTheMotorRunning)
{
    // The cast is unchecked, so the interface's start button must really be a GyrelStartButton.
    auto& button = static_cast<GyrelStartButton&>(*deck.interface().startButton);
    std::shared_ptr<platform::Image> off = button.pictureView()->image();
    ASSERT_TRUE(off) << "the shipped picture is shown";

    // Each call is one press and flips the motor: the first starts it, the second below stops it.
    // The touch set can be empty.
    button.touchesBegan(platform::TouchSet());
    std::shared_ptr<platform::Image> on = button.pictureView()->image();
    EXPECT_TRUE(on);
    // Pointers are compared, not pixels, so the last check needs the very same image object back
    // after the motor stops.
    EXPECT_NE(on, off);

    button.touchesBegan(platform::TouchSet());
    EXPECT_EQ(button.pictureView()->image(), off);
}

}
