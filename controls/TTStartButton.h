// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "motion/TTTurntableObserver.h"
#include "platform/screen/View.h"

class TTSpeedHandler;

namespace platform {
class TabBarItem;
}

// The motor's start/stop button. A touch switches the motor to the other
// state than it is in, and the button follows the motor whichever control
// switched it (the scratch pad's key too): while the motor runs the button
// counts as started and the record list's tab item is disabled, so the
// record cannot be changed under a spinning platter.
class TTStartButton : public platform::View, public TTTurntableObserver {
public:
    explicit TTStartButton(platform::Rect frame = {});

    // Both are set by the interface description and not owned. The button
    // follows the speed handler's motor from here on, if it is owned by a
    // shared_ptr.
    TTSpeedHandler* controllerClass() const { return m_controllerClass; }
    void setControllerClass(TTSpeedHandler* speedHandler);
    platform::TabBarItem* filePickerButton() const { return m_filePickerButton; }
    void setFilePickerButton(platform::TabBarItem* item);

    bool isStarted() const { return m_isStarted; }

    // What a touch on the button does, also from the keyboard: switches the
    // motor to the opposite of the button's own last state and locks or
    // frees the record list.
    virtual void toggleMotor();

    // A touch anywhere on the button toggles the motor; the other phases do
    // nothing (and go nowhere else).
    void touchesBegan(const platform::TouchSet& touches) override;
    void touchesMoved(const platform::TouchSet&) override { }
    void touchesEnded(const platform::TouchSet&) override { }
    void touchesCancelled(const platform::TouchSet&) override { }

    void turntableDidChange(const TTSpeedHandler& speedHandler) override;

protected:
    // The button's state changed: for a subclass that shows it.
    virtual void stateDidChange() { }

private:
    void showMotorState(bool started);

    TTSpeedHandler* m_controllerClass { nullptr };
    platform::TabBarItem* m_filePickerButton { nullptr };
    bool m_isStarted { false };
};
