// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/screen/Geometry.h"
#include "resources/PictureSizes.h"

#include <memory>

class GyrelAppDelegate;
class TTSpeedHandler;
class TTStartButton;
class TTSpeedButtons;

namespace platform {
class ImageView;
}

// The main interface description: the window, the deck's views, controls
// and tab bar with their frames and pictures, the speed handler, and the
// connections between them. Frames are in the portrait coordinates of the
// 320 x 480 screen, which shows in landscape: window point (X, Y) is
// portrait (320 - Y, X).
namespace gyrel_layout {

// The deck's pictures show whole, at their own size.
constexpr platform::Rect at(float x, float y, const picture_sizes::PictureSize& picture)
{
    return { x, y, float(picture.width), float(picture.height) };
}

constexpr platform::Rect tabBar { 0, 0, 320, 50 };
constexpr platform::Rect deckBackground = at(0, 0, picture_sizes::deckBackground);
constexpr platform::Rect platter = at(6, 60, picture_sizes::platter);
constexpr platform::Rect record = at(28, 82, picture_sizes::record);
constexpr platform::Rect tonearmBase = at(275, 351, picture_sizes::tonearmBase);
constexpr platform::Rect tonearm = at(112, 354, picture_sizes::tonearm);
// The control pictures are drawn as a person sees them on the landscape
// screen, so the controls are not turned.
// In the free corner below-left of the platter on screen, as on a real deck.
constexpr platform::Rect startButton { 2, 52, 48, 48 };
// In the free corner above-left of the platter on screen.
constexpr platform::Rect repeatButton { 272, 54, 44, 44 };
// Along the right edge of the screen: the pitch fader, faster upwards.
constexpr platform::Rect deviationSlider { 48, 416, 240, 64 };
// Below it, in the screen's bottom-right corner: 33 on the left, 45 on the
// right.
constexpr platform::Rect speedButtons { 2, 388, 44, 90 };
// Beside the fader's foot, under the tone arm; the label turns upright.
constexpr platform::Rect deviationText { 26, 365.5f, 72, 28 };
// Over the maker's logo in the top-right corner, clear of the tone arm's
// base and the fader: a press opens the settings.
constexpr platform::Rect settingsButton { 289, 420, 29, 56 };

}

// What loading the description made: the application delegate owns the
// window and the deck screen; the rest are handles for tools and tests.
struct GyrelInterface {
    std::shared_ptr<GyrelAppDelegate> appDelegate;
    std::shared_ptr<TTStartButton> startButton;
    std::shared_ptr<TTSpeedButtons> speedButtons;
};

// Makes and connects everything around `speedHandler`, the program's one.
GyrelInterface loadGyrelInterface(std::shared_ptr<TTSpeedHandler> speedHandler);
