// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/screen/View.h"

#include <memory>

class TTSpeedHandler;
class TTSpeedHandlerAudioDelegate;

namespace platform {
class ImageView;
class Timer;
}

// The scratch pad: dragging a finger over it sets the player's speed
// directly from each move, bypassing the platter's motion model. The move's
// length along y (a 120th per point, square-rooted) times the finger's
// distance from the dead strip (x - 80, times 0.05) rides on the running
// platter's speed, limited to +-4. A finger held still for 0.1 s stops the
// record; lifting it gives the record back the platter's speed. A small
// area near one corner switches the motor. Each move writes a trace line on
// standard output.
//
// Made with std::make_shared (view() is the pad itself). The player and the
// speed handler are not owned; the player is held weakly, so a pad that
// outlived its player would send its speeds to nobody.
class TTScratchView : public platform::View {
public:
    static constexpr float deadStripWidth = 80;
    static constexpr double holdInterval = 0.1;
    static constexpr float speedLimit = 4;
    static constexpr double slideDuration = 0.4;
    // Where the pad's picture has its start/stop key.
    static constexpr platform::Rect startStopKey { 11, 11, 63, 38 };

    // `frame` is where the pad comes to rest; it slides in from one pad
    // height below.
    explicit TTScratchView(platform::Rect frame);
    ~TTScratchView() override;

    // What the deck adds to its own view: the pad itself.
    std::shared_ptr<platform::View> view() { return shared_from_this(); }

    // The record's player, or none: the pad only ever sends it setSpeed.
    void setPlayer(const std::shared_ptr<TTSpeedHandlerAudioDelegate>& player) { m_audioPlayer = player; }
    // Stores the speed handler and takes over its motor state and speed.
    void setSpeedHandler(TTSpeedHandler* speedHandler);

    void touchesBegan(const platform::TouchSet& touches) override;
    void touchesMoved(const platform::TouchSet& touches) override;
    void touchesEnded(const platform::TouchSet& touches) override;
    // A touch the platform takes away ends like a lifted finger.
    void touchesCancelled(const platform::TouchSet& touches) override;

    // What a tap on the start/stop key does, for the keyboard: switches the
    // motor and gives the record the new base speed.
    void pressStartStop();

    // The hold timer's action: the finger stayed still, so the record stops.
    void touchIsAHold();
    void invalidateHoldTimer();

    static bool isInStartStopArea(platform::Point location);

    std::shared_ptr<TTSpeedHandlerAudioDelegate> audioPlayer() const { return m_audioPlayer.lock(); }
    TTSpeedHandler* speedHandler() const { return m_speedHandler; }
    bool spinning() const { return m_spinning; }
    float turnTableSpeed() const { return m_turnTableSpeed; }
    platform::Point lastTouchPosition() const { return m_lastTouchPosition; }
    bool hasPendingHoldTimer() const { return m_holdTimer != nullptr; }
    // The lit key laid over the picture's own while the motor runs as the pad
    // knows it: the pad covers the turning platter.
    const std::shared_ptr<platform::ImageView>& runningLight() const { return m_runningLight; }

private:
    void switchMotor();
    void showMotorState();
    void startHoldTimer();
    // The speed for a move to `location`, tracing the computation.
    float scratchSpeed(platform::Point location) const;
    void sendSpeed(float speed) const;

    std::weak_ptr<TTSpeedHandlerAudioDelegate> m_audioPlayer;
    TTSpeedHandler* m_speedHandler { nullptr };
    bool m_spinning { false };
    float m_turnTableSpeed { 0 };
    platform::Point m_lastTouchPosition;
    std::shared_ptr<platform::Timer> m_holdTimer;
    std::shared_ptr<platform::ImageView> m_runningLight;
};
