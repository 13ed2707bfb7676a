// SPDX-License-Identifier: GPL-3.0-or-later
#include "deck/GyrelViewController.h"

#include "controls/TTDeviationSlider.h"
#include "controls/TTRepeatButton.h"
#include "controls/TTScratchView.h"
#include "controls/TTSpeedButtons.h"
#include "controls/TTStartButton.h"
#include "platform/screen/TabBar.h"
#include "platform/screen/Window.h"

namespace {

// Up and Down move the pitch by 0.5 % of the nominal speed: a quarter of the
// fader's deviation step, which is 2 %.
constexpr float pitchKeyStep = 0.25f;

platform::Point centerOf(const platform::View& view)
{
    return { view.bounds().width() / 2, view.bounds().height() / 2 };
}

}

void GyrelViewController::keyPressed(platform::Key key, bool isAutoRepeat)
{
    using platform::Key;
    // Only the pitch follows a held key; a held space must not flutter the
    // motor, nor a held F-key open a screen over and over.
    if (isAutoRepeat && key != Key::up && key != Key::down)
        return;
    TTSpeedButtons* speeds = m_outlets.speedButtons.get();
    TTRepeatButton* repeat = m_outlets.repeatButton.get();
    TTDeviationSlider* slider = m_outlets.deviationSlider.get();
    switch (key) {
    case Key::space:
        pressStartStop();
        break;
    case Key::digit3:
    case Key::digit4: {
        auto button = key == Key::digit3 ? TTSpeedButtons::Button::rpm33 : TTSpeedButtons::Button::rpm45;
        if (speeds && canTouch(*speeds, speeds->centerOf(button)))
            speeds->press(button);
        break;
    }
    case Key::letterR:
        if (repeat && canTouch(*repeat, centerOf(*repeat)))
            repeat->toggle();
        break;
    case Key::up:
    case Key::down:
    case Key::digit0:
        if (!slider || !canTouch(*slider, centerOf(*slider)))
            break;
        if (key == Key::digit0)
            slider->reset();
        else
            slider->moveBy(key == Key::up ? pitchKeyStep : -pitchKeyStep);
        break;
    case Key::f1:
    case Key::f2:
    case Key::f3:
    case Key::f4:
    case Key::f5:
        pickTabAt(static_cast<size_t>(key) - static_cast<size_t>(Key::f1));
        break;
    case Key::enter:
    case Key::escape:
        // Only an alert answers these.
        break;
    }
}

// The START/STOP on screen: the deck's own, or the scratch pad's over it.
void GyrelViewController::pressStartStop()
{
    TTStartButton* start = m_outlets.startButton.get();
    if (start && canTouch(*start, centerOf(*start))) {
        start->toggleMotor();
        return;
    }
    TTScratchView* pad = m_scratchView.get();
    if (pad && canTouch(*pad, TTScratchView::startStopKey.center()))
        pad->pressStartStop();
}

// F1 to F5 are the tab bar's items in the order a person sees them, top to
// bottom.
void GyrelViewController::pickTabAt(size_t index)
{
    platform::TabBar* tabBar = m_outlets.tabBar.get();
    if (!tabBar || index >= tabBar->items().size())
        return;
    // The bar may drop its items while switching; the picked one stays for
    // the call.
    std::shared_ptr<platform::TabBarItem> item = tabBar->items()[index];
    if (canTouch(*tabBar, tabBar->frameOfItem(*item).center()))
        tabBar->pickItem(*item);
}

bool GyrelViewController::canTouch(const platform::View& control, platform::Point point) const
{
    platform::Window* window = control.window();
    if (!window)
        return false;
    const platform::View* hit = window->hitTest(control.convertPointToView(point, nullptr));
    while (hit && hit != &control)
        hit = hit->superview();
    return hit == &control;
}
