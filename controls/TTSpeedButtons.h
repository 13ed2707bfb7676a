#pragma once

#include "platform/screen/View.h"

class TTSpeedHandler;

// The 33 and 45 rpm buttons as one view split at y = 45 of its own
// coordinates: the 33 button above the line, the 45 button from it on. A
// move repeats the decision, so sliding across the line switches the speed
// on the spot, and every move sends the speed again.
class TTSpeedButtons : public platform::View {
public:
    static constexpr float boundary = 45;
    static constexpr float speed33 = 0.55f;
    static constexpr float speed45 = 0.75f;

    enum class Button { rpm33, rpm45 };

    explicit TTSpeedButtons(platform::Rect frame = {});

    // Set by the interface description; not owned.
    TTSpeedHandler* controllerClass() const { return m_controllerClass; }
    void setControllerClass(TTSpeedHandler* speedHandler) { m_controllerClass = speedHandler; }

    // What a touch on one of the buttons sends, also from the keyboard.
    void press(Button button);
    // Where a touch lands on `button`, in the view's own coordinates.
    platform::Point centerOf(Button button) const;

    void touchesBegan(const platform::TouchSet& touches) override;
    void touchesMoved(const platform::TouchSet& touches) override;
    void touchesEnded(const platform::TouchSet&) override { }
    void touchesCancelled(const platform::TouchSet&) override { }

private:
    void chooseSpeed(const platform::TouchSet& touches);

    TTSpeedHandler* m_controllerClass { nullptr };
};
