// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/screen/Touch.h"
#include "platform/screen/View.h"
#include "platform/screen/ViewController.h"

#include <vector>

// What a responder was told, phase by phase, with the location in its own
// view as it was at delivery.
struct DeliveredTouch {
    platform::Touch::Phase phase;
    platform::Point location;
    double timestamp;
    // The address only tells one touch from another. The record doesn't own the touch, so read the
    // copied phase, location and timestamp instead of following this pointer after delivery.
    const platform::Touch* touch;
};

// All four phases land in one list in the order they arrive, so a test can check the whole
// sequence. The overrides do not pass the touches on to the base class.
class RecordingView : public platform::View {
public:
    using View::View;

    void touchesBegan(const platform::TouchSet& touches) override { record(touches, this); }
    void touchesMoved(const platform::TouchSet& touches) override { record(touches, this); }
    void touchesEnded(const platform::TouchSet& touches) override { record(touches, this); }
    void touchesCancelled(const platform::TouchSet& touches) override { record(touches, this); }

    std::vector<DeliveredTouch> delivered;

private:
    void record(const platform::TouchSet& touches, const View* in)
    {
        // One touch stands for the whole set, so a set of several still adds a single entry. The
        // set must not be empty, since the pointer is used at once.
        const platform::Touch* touch = touches.anyObject();
        delivered.push_back({ touch->phase(), touch->locationInView(in), touch->timestamp(), touch });
    }
};

class RecordingController : public platform::ViewController {
public:
    void touchesBegan(const platform::TouchSet& touches) override { record(touches); }
    void touchesMoved(const platform::TouchSet& touches) override { record(touches); }
    void touchesEnded(const platform::TouchSet& touches) override { record(touches); }
    void touchesCancelled(const platform::TouchSet& touches) override { record(touches); }

    std::vector<DeliveredTouch> delivered;

private:
    void record(const platform::TouchSet& touches)
    {
        const platform::Touch* touch = touches.anyObject();
        // A controller has no coordinates of its own, so the location is taken in its view.
        delivered.push_back({ touch->phase(), touch->locationInView(view().get()), touch->timestamp(), touch });
    }
};
