// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "audio/TTEffectsDelegate.h"
#include "controls/TTKnobDelegate.h"
#include "platform/screen/Geometry.h"

#include <memory>

class TTAudioPlayer;
class TTEffectsButton;
class TTKnob;

namespace platform {
class CurveView;
class View;
}

// The effects panel: a plain object that builds the panel's view (a
// background, which names the knobs, the cutoff and resonance knobs and the
// filter's on/off button), slides it in from one panel height below, and passes the
// knobs' values to the player. It keeps no settings of its own: the knobs
// and the button are read back from the player at each opening.
//
// The player is not owned. It is held weakly: the deck keeps it alive while
// the panel is open, and should that ever change, a knob turned afterwards
// reaches nobody rather than a released player.
class TTEffectsView final : public TTKnobDelegate, public TTEffectsDelegate {
public:
    static constexpr int32_t cutoffTag = 1;
    static constexpr int32_t resonanceTag = 2;
    static constexpr double slideDuration = 0.4;

    // `frame` is where the panel comes to rest.
    explicit TTEffectsView(platform::Rect frame);
    ~TTEffectsView() override;
    TTEffectsView(const TTEffectsView&) = delete;
    TTEffectsView& operator=(const TTEffectsView&) = delete;

    // What the deck adds to its own view.
    const std::shared_ptr<platform::View>& view() const { return m_view; }

    // Binds the panel to `player` (or to none): the knobs and the button take
    // the player's settings, and from then on the button talks to the player
    // directly. Without a player the knobs go to 0 and the button to "off"
    // with no receiver.
    void setPlayer(const std::shared_ptr<TTAudioPlayer>& player);
    std::shared_ptr<TTAudioPlayer> audioPlayer() const { return m_audioPlayer.lock(); }

    // A knob moved: its value goes to the player's cutoff (tag 1) or
    // resonance (tag 2); any other tag reaches nothing.
    void setKnobValue(TTKnob& knob) override;
    // The button's receiver until a player is bound: the switch has nothing
    // to switch yet.
    void setEffects(bool) override { }

    const std::shared_ptr<TTKnob>& cutoffKnob() const { return m_cutoffKnob; }
    const std::shared_ptr<TTKnob>& resonanceKnob() const { return m_resonanceKnob; }
    const std::shared_ptr<TTEffectsButton>& effectsOn() const { return m_effectsOn; }
    // The display's trace of the filter for the knobs' settings.
    const std::shared_ptr<platform::CurveView>& responseCurve() const { return m_responseCurve; }

private:
    void addBackground();
    void addKnobs(float width);
    void addEffectsButton();
    void addResponseCurve();
    void showResponse();

    std::shared_ptr<platform::View> m_view;
    std::shared_ptr<TTKnob> m_cutoffKnob;
    std::shared_ptr<TTKnob> m_resonanceKnob;
    std::weak_ptr<TTAudioPlayer> m_audioPlayer;
    std::shared_ptr<TTEffectsButton> m_effectsOn;
    std::shared_ptr<platform::CurveView> m_responseCurve;
    // The button holds its receiver weakly; this non-owning handle with the
    // panel's lifetime is what it holds while the panel is its receiver.
    std::shared_ptr<TTEffectsDelegate> m_asEffectsDelegate { this, [](TTEffectsDelegate*) { } };
};
