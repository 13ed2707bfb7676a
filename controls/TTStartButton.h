#pragma once

#include "platform/screen/View.h"

class TTSpeedHandler;

namespace platform {
class TabBarItem;
}

// The motor's start/stop button. It keeps its own record of whether it
// started the motor: when the scratch pad switched the motor in between, a
// touch still sends the opposite of the button's own last state. While it
// has the motor running the record list's tab item is disabled, so the
// record cannot be changed under a spinning platter.
class TTStartButton : public platform::View {
public:
    explicit TTStartButton(platform::Rect frame = {});

    // Both are set by the interface description and not owned.
    TTSpeedHandler* controllerClass() const { return m_controllerClass; }
    void setControllerClass(TTSpeedHandler* speedHandler) { m_controllerClass = speedHandler; }
    platform::TabBarItem* filePickerButton() const { return m_filePickerButton; }
    void setFilePickerButton(platform::TabBarItem* item) { m_filePickerButton = item; }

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

private:
    TTSpeedHandler* m_controllerClass { nullptr };
    platform::TabBarItem* m_filePickerButton { nullptr };
    bool m_isStarted { false };
};
