// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/screen/Color.h"

namespace platform {

// The look that the platform's widgets share: a dark deck-like surface, light
// text and one warm accent for what is selected or pressed.
struct WidgetStyle {
    static constexpr Color background { 0.08f, 0.08f, 0.09f, 1 };
    static constexpr Color surface { 0.15f, 0.15f, 0.17f, 1 };
    static constexpr Color raisedTop { 0.30f, 0.30f, 0.33f, 1 };
    static constexpr Color raisedBottom { 0.18f, 0.18f, 0.20f, 1 };
    static constexpr Color border { 0.36f, 0.36f, 0.40f, 1 };
    static constexpr Color separator { 0.24f, 0.24f, 0.27f, 1 };
    static constexpr Color text { 0.93f, 0.93f, 0.95f, 1 };
    static constexpr Color secondaryText { 0.68f, 0.68f, 0.72f, 1 };
    static constexpr Color accent { 0.98f, 0.60f, 0.12f, 1 };
    static constexpr Color accentShade { 0.98f, 0.60f, 0.12f, 0.28f };
    // The alpha of what cannot be used now.
    static constexpr float disabledAlpha = 0.35f;
};

}
