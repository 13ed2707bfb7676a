// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/screen/ImageView.h"

#include <memory>

class TTEffectsDelegate;

// The filter's on/off button: "effects_off" when made, "effects_on" while on.
// Its receiver is first the effects panel, then the player itself. It holds
// the receiver weakly: neither is the button's to keep alive, and a touch
// after the receiver has gone reaches nobody instead of a dead object.
class TTEffectsButton : public platform::ImageView {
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
    bool effects() const { return m_effects; }

    // A touch flips the state and sends the new one.
    void touchesBegan(const platform::TouchSet& touches) override;
    void touchesMoved(const platform::TouchSet&) override { }
    void touchesEnded(const platform::TouchSet&) override { }
    void touchesCancelled(const platform::TouchSet&) override { }

private:
    void showAndSend();

    std::weak_ptr<TTEffectsDelegate> m_delegate;
    std::shared_ptr<platform::Image> m_onImage;
    std::shared_ptr<platform::Image> m_offImage;
    bool m_effects { false };
};
