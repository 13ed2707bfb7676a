// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Whatever the effects button switches: the effects panel until it is bound
// to a player, then the player itself.
class TTEffectsDelegate {
public:
    virtual ~TTEffectsDelegate() = default;
    virtual void setEffects(bool effectsOn) = 0;
};
