// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "motion/TTTurntableObserver.h"
#include "platform/screen/View.h"

class TTSpeedHandler;

// The 33 and 45 rpm buttons as one view split at y = 45 of its own
// coordinates: the 33 button above the line, the 45 button from it on. A
// move repeats the decision, so sliding across the line switches the speed
// on the spot, and every move sends the speed again. The buttons know which
// speed the speed handler has chosen, whoever chose it.
class TTSpeedButtons : public platform::View, public TTTurntableObserver {
public:
    static constexpr float boundary = 45;
    static constexpr float speed33 = 0.55f;
    static constexpr float speed45 = 0.75f;

    enum class Button { rpm33, rpm45 };

    explicit TTSpeedButtons(platform::Rect frame = {});

    // Set by the interface description; not owned. The buttons follow the
    // speed handler's choice from here on, if they are owned by a shared_ptr.
    TTSpeedHandler* controllerClass() const { return m_controllerClass; }
    void setControllerClass(TTSpeedHandler* speedHandler);
    // The platter speed chosen, in rev/s: speed33 or speed45.
    float chosenSpeed() const { return m_chosenSpeed; }

    // What a touch on one of the buttons sends, also from the keyboard.
    void press(Button button);
    // Where a touch lands on `button`, in the view's own coordinates.
    platform::Point centerOf(Button button) const;

    void touchesBegan(const platform::TouchSet& touches) override;
    void touchesMoved(const platform::TouchSet& touches) override;
    void touchesEnded(const platform::TouchSet&) override { }
    void touchesCancelled(const platform::TouchSet&) override { }

    void turntableDidChange(const TTSpeedHandler& speedHandler) override;

protected:
    // The chosen speed changed: for a subclass that shows it.
    virtual void chosenSpeedDidChange() { }

private:
    void chooseSpeed(const platform::TouchSet& touches);
    void showChosenSpeed(float speed);

    TTSpeedHandler* m_controllerClass { nullptr };
    float m_chosenSpeed { speed45 };
};
