// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "controls/PictureToggle.h"

#include <memory>

class TTEffectsDelegate;

// The filter's on/off button: "effects_off" when made, "effects_on" while on.
// Its receiver is first the effects panel, then the player itself. It holds
// the receiver weakly: neither is the button's to keep alive, and a touch
// after the receiver has gone reaches nobody instead of a dead object.
class TTEffectsButton : public PictureToggle {
public:
    explicit TTEffectsButton(platform::Rect frame = {});

    // Turns touch handling on, loads both pictures, shows the "off" one and
    // stores the receiver. The state itself is left as it is.
    void initImagesAndDelegate(std::weak_ptr<TTEffectsDelegate> delegate);
    void setDelegate(std::weak_ptr<TTEffectsDelegate> delegate) { m_delegate = std::move(delegate); }
    // Null when there is none (or it has gone).
    std::shared_ptr<TTEffectsDelegate> delegate() const { return m_delegate.lock(); }

    // Sets the state, shows it and sends the same state to the receiver.
    void setEffects(bool effectsOn);
    bool effects() const { return isOn(); }

private:
    // A touch sends the new state.
    void toggled(bool on) override { send(on); }
    void send(bool effectsOn) const;

    std::weak_ptr<TTEffectsDelegate> m_delegate;
};
