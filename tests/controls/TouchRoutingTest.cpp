// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/TTDeviationSlider.h"
#include "controls/TTEffectsButton.h"
#include "controls/TTRepeatButton.h"
#include "controls/TTSpeedButtons.h"
#include "controls/TTStartButton.h"
#include "tests/controls/ControlTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using controls_test::Finger;

// Stands where the deck's view is: touches a control passes on land here
// (and from there at the deck's controller, whose disc gestures would take
// them for a finger on the record).
class RecordingParent : public platform::View {
public:
    using View::View;
    // Each of the four handlers counts and stops there, without calling the base class.
    void touchesBegan(const platform::TouchSet&) override { ++received; }
    void touchesMoved(const platform::TouchSet&) override { ++received; }
    void touchesEnded(const platform::TouchSet&) override { ++received; }
    void touchesCancelled(const platform::TouchSet&) override { ++received; }
    // One count for all phases, since a single touch passed on in any of them is already a
    // failure.
    int received { 0 };
};

struct Control {
    const char* name;
    // Makes the control on demand, so that the loop gets a new one for each parent.
    std::function<std::shared_ptr<platform::View>()> make;
};

TEST(ControlTouches, TheControlsKeepEveryPhaseToThemselves)
{
    // Has to exist before the factories below run, and outlives the controls they make.
    controls_test::TestPictures pictures;
    const std::vector<Control> controls {
        { "start button", [] { return std::make_shared<TTStartButton>(platform::Rect(0, 0, 60, 60)); } },
        { "speed buttons", [] { return std::make_shared<TTSpeedButtons>(platform::Rect(0, 0, 60, 90)); } },
        { "deviation slider", [] {
             auto slider = std::make_shared<TTDeviationSlider>(platform::Rect(0, 0, 240, 64));
             // The slider and the two image buttons need this second step after construction; null
             // or empty arguments leave them with nobody to notify.
             slider->initWithNotifier(nullptr);
             return slider;
         } },
        { "repeat button", [] {
             auto button = std::make_shared<TTRepeatButton>(platform::Rect(0, 0, 40, 24));
             button->initImagesAndDelegate(nullptr);
             return button;
         } },
        { "effects button", [] {
             auto button = std::make_shared<TTEffectsButton>(platform::Rect(0, 0, 32, 32));
             button->initImagesAndDelegate({});
             return button;
         } },
    };
    for (const Control& control : controls) {
        SCOPED_TRACE(control.name);
        auto parent = std::make_shared<RecordingParent>(platform::Rect(0, 0, 320, 480));
        std::shared_ptr<platform::View> view = control.make();
        // Makes the recording parent the next receiver of whatever the control does not keep.
        parent->addSubview(view);
        Finger finger(*view);
        // A touch finishes either by ending or by being cancelled, so two touches are needed to
        // cover all four phases. Both points lie inside even the smallest control.
        finger.began({ 10, 10 });
        finger.moved({ 12, 12 });
        finger.ended({ 12, 12 });
        finger.began({ 10, 10 });
        finger.cancelled({ 10, 10 });
        EXPECT_EQ(parent->received, 0);
    }
}

}
