// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>

// The size in points of every picture the program loads by name. The
// artwork draws each at this size (with twice as many pixels, saved as
// "<name>@2x.png"), and a frame that shows a picture whole takes its size
// from here, so the two cannot drift apart.
namespace picture_sizes {

struct PictureSize {
    const char* name;
    int width;
    int height;
};

// The deck.
inline constexpr PictureSize platter { "platter", 308, 308 };
inline constexpr PictureSize platterSurface { "platter_surface", 308, 308 };
inline constexpr PictureSize record { "lp_sized", 264, 264 };
inline constexpr PictureSize recordSurface { "lp_surface", 264, 264 };
inline constexpr PictureSize tonearm { "tonearm", 232, 60 };
inline constexpr PictureSize tonearmBase { "tonearm_base", 56, 56 };
inline constexpr PictureSize deckBackground { "deck_background", 320, 480 };
// The deck's controls.
inline constexpr PictureSize startButton { "start_button", 64, 64 };
inline constexpr PictureSize startButtonOn { "start_button_on", 64, 64 };
inline constexpr PictureSize speedButtons33 { "speed_buttons_33", 44, 90 };
inline constexpr PictureSize speedButtons45 { "speed_buttons_45", 44, 90 };
inline constexpr PictureSize sliderTrack { "slider_track", 240, 64 };
inline constexpr PictureSize sliderKnob { "tovane_knob", 30, 30 };
inline constexpr PictureSize repeatOn { "repeat_on", 44, 44 };
inline constexpr PictureSize repeatOff { "repeat_off", 44, 44 };
// The panels.
inline constexpr PictureSize effectsView { "effectsview", 320, 430 };
inline constexpr PictureSize knobBackground { "knob_background", 64, 64 };
inline constexpr PictureSize knobMeter { "knob_meter", 64, 64 };
inline constexpr PictureSize effectsOn { "effects_on", 32, 32 };
inline constexpr PictureSize effectsOff { "effects_off", 32, 32 };
inline constexpr PictureSize scratchView { "scratchview", 320, 430 };
inline constexpr PictureSize scratchViewRunning { "scratchview_running", 63, 38 };
// The tab bar's icons and the program's own.
inline constexpr PictureSize tabDeck { "tab_deck", 30, 30 };
inline constexpr PictureSize tabRecords { "tab_records", 30, 30 };
inline constexpr PictureSize tabEffects { "tab_effects", 30, 30 };
inline constexpr PictureSize tabScratch { "tab_scratch", 30, 30 };
inline constexpr PictureSize tabWifi { "tab_wifi", 30, 30 };
inline constexpr PictureSize applicationIcon { "solmira_icon", 64, 64 };

inline constexpr std::array all {
    platter, platterSurface, record, recordSurface, tonearm, tonearmBase, deckBackground,
    startButton, startButtonOn, speedButtons33, speedButtons45, sliderTrack, sliderKnob, repeatOn, repeatOff,
    effectsView, knobBackground, knobMeter, effectsOn, effectsOff, scratchView, scratchViewRunning,
    tabDeck, tabRecords, tabEffects, tabScratch, tabWifi, applicationIcon,
};

}
