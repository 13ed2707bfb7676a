// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "deck/GyrelInterface.h"
#include "platform/screen/Geometry.h"
#include "tests/audio/RecordFixtures.h"
#include "tests/audio/TemporaryDirectory.h"

#include <functional>
#include <memory>
#include <vector>

class GyrelViewController;
class TTSpeedHandler;

namespace platform {
class View;
class Window;
}

// Interleaved stereo `samples` with every frame of silence (both samples 0)
// left out. Where a loaded machine's output falls behind, the sink plays
// silence: that delays what follows without changing it, so comparing what
// was heard without silence with the record without silence checks what was
// played, not when.
std::vector<int16_t> withoutSilentFrames(const std::vector<int16_t>& samples);

// The program's own deck, made by its interface description in a test
// window, with the music directory in a fresh temporary folder and the
// build tree's resources. Fingers go through the real window as synthetic
// mouse input at landscape screen points (480 x 320, (0, 0) top left).
class Deck {
public:
    // A deck around `speedHandler` (one without a motion thread unless the
    // test wants the program's own).
    explicit Deck(std::shared_ptr<TTSpeedHandler> speedHandler);
    ~Deck();
    Deck(const Deck&) = delete;
    Deck& operator=(const Deck&) = delete;

    GyrelViewController& controller();
    TTSpeedHandler& speedHandler() { return *m_speedHandler; }
    platform::Window& window();
    const GyrelInterface& interface() const { return m_interface; }
    const fixtures::TemporaryDirectory& music() const { return m_music; }

    void press(platform::Point landscape);
    void moveTo(platform::Point landscape);
    void release(platform::Point landscape);
    void tap(platform::Point landscape);
    // Where a person sees the centre of `view` on the landscape screen.
    platform::Point landscapeCenterOf(const platform::View& view) const;

    // Makes the one application object of the test run.
    static void ensureApplication();
    // Lets the main loop run: paints, timers, queued requests, releases.
    static void settle(double seconds = 0.05);
    // Lets the main loop run until `condition` holds; false if it still does
    // not after `seconds`. The deadline is generous, for a loaded machine or
    // a sanitizer build: the wait ends as soon as the condition holds.
    static bool waitUntil(const std::function<bool()>& condition, double seconds = 30);

    // The landscape screen point of a portrait point, and back.
    static platform::Point landscapeFromPortrait(platform::Point portrait);
    static platform::Point portraitFromLandscape(platform::Point landscape);

private:
    fixtures::TemporaryDirectory m_music;
    std::shared_ptr<TTSpeedHandler> m_speedHandler;
    GyrelInterface m_interface;
};

// Mouse input with the time stamps a device gives it, sent straight to the
// window: nothing else runs in between, as when the device is faster than
// the main loop. Points are the deck's portrait points, times in seconds.
class StampedMouse {
public:
    explicit StampedMouse(platform::Window& window) : m_window(window) { }

    void press(platform::Point portrait, double seconds);
    void move(platform::Point portrait, double seconds);
    void release(platform::Point portrait, double seconds);

private:
    enum class Kind { press, move, release };
    void send(Kind kind, platform::Point portrait, double seconds);

    platform::Window& m_window;
};
