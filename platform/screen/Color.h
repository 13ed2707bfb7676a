// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace platform {

// Holds a colour as four float channels, with 1 for full strength in the presets; isClear() looks
// at alpha alone, while == compares all four.
struct Color {
    float red { 0 };
    float green { 0 };
    float blue { 0 };
    float alpha { 0 };

    static constexpr Color clear() { return { 0, 0, 0, 0 }; }
    static constexpr Color black() { return { 0, 0, 0, 1 }; }
    static constexpr Color white() { return { 1, 1, 1, 1 }; }
    static constexpr Color gray(float level, float alpha = 1) { return { level, level, level, alpha }; }
    bool isClear() const { return alpha == 0; }
    bool operator==(const Color&) const = default;
};

}
