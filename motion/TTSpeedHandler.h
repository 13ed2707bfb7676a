// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "motion/TTSpeedHandlerAudioDelegate.h"
#include "motion/TTSpeedHandlerDisplay.h"
#include "motion/TTTurntableObserver.h"
#include "platform/Mutex.h"

#include <atomic>
#include <memory>
#include <vector>

// The motion model of the single deck: motor, selected speed, pitch
// deviation, a finger on the platter and a finger on the record. The setters
// send the resulting speed to the attached player at once; the motion thread
// ramps the speeds shown on screen, has the display turn the platter, record
// and tone arm, and reads the play position back from the player.
//
// Threads: the setters, setDisplay, attaching and detaching the player
// and updateViewDelegates run on the main thread; tick runs on the motion
// thread. Values both threads touch are relaxed atomics: each is one word,
// the last write wins, and a tick working on values one setter old is fine.
class TTSpeedHandler : public std::enable_shared_from_this<TTSpeedHandler> {
public:
    // The program's one speed handler, with its motion thread already
    // running. The thread holds a reference and never ends, so the handler
    // lives for the rest of the run.
    static std::shared_ptr<TTSpeedHandler> create();
    // The same handler without a motion thread: ticks happen only when the
    // caller runs tick(). For tests and benchmarks.
    static std::shared_ptr<TTSpeedHandler> createWithoutMotionThread();

    TTSpeedHandler(const TTSpeedHandler&) = delete;
    TTSpeedHandler& operator=(const TTSpeedHandler&) = delete;

    // Main thread: switches the motor and sends calculatePlayerSpeed (on) or
    // 0 (off), even when the motor was already in that state.
    void setTurntableSpins(bool on);
    bool isSpinning() const;
    // Main thread: the selected platter speed in rev/s (0.55 or 0.75); sends
    // calculatePlayerSpeed.
    void setTurntableSpeed(float speed);
    // The player speed the motor asks for now: calculatePlayerSpeed, 0 while
    // the motor is off. Not the selected platter speed (see
    // selectedTurntableSpeed).
    float turntableSpeed() const;
    // Main thread: the pitch deviation (a fraction, -0.2 to 0.2 from the
    // slider); sends calculatePlayerSpeed. setSliderValue is the same.
    void setTurntableDeviation(float deviation);
    void setSliderValue(float value);
    // 4/3 of the selected speed times (1 + deviation) while the motor is on,
    // else 0: 45 rpm plays the record as recorded.
    float calculatePlayerSpeed() const;

    // Main thread: a finger's speed on the platter in rev/s through the jump
    // filter; an accepted value is sent unconverted.
    void setTurntableTouchSpeed(float speed);
    // Main thread: the finger's speed on the record in rev/s through the jump
    // filter; an accepted non-zero value is sent unconverted, 0 is stored at
    // once and sends nothing.
    void setVinylSpeed(float speed);
    // Main thread: decouples the record from the platter (on) or gives it
    // back to the motor (off); sends only when the state changes.
    void setVinylSpeedOverride(bool on);
    // Main thread: a hand holding the record (in override) puts it at
    // `degrees` and shows it there at once; the motion thread leaves the
    // record's angle to the hand until the override ends.
    void placeVinylByHand(float degrees);

    // Main thread: attaches the player, holding one reference. A platter the
    // motor turns sends it the motor's speed at once; otherwise it is sent
    // nothing. A player attached before is let go.
    void setPlayerDelegate(std::shared_ptr<TTSpeedHandlerAudioDelegate> player);
    // Main thread: lets go of the player. A tick under way may still finish
    // its positionInFile call on it; the player is released on the main
    // thread in any case.
    void unsetPlayerDelegate();

    // Main thread: `observer` is told of every switch of the motor and every
    // speed chosen from now on, for as long as it lives (not owned).
    void addTurntableObserver(std::weak_ptr<TTTurntableObserver> observer);

    // Main thread: what shows the platter, record and tone arm (not owned;
    // null while nothing does, and nothing is shown meanwhile).
    void setDisplay(TTSpeedHandlerDisplay* display);

    // Motion thread (or a test): one step of the motion model, then queues
    // updateViewDelegates on the main thread without waiting for it.
    void tick();
    // Main thread: shows the record's and the platter's angles and, while a
    // player is attached, the tone arm's play position.
    void updateViewDelegates();
    // The body of the motion thread: sleeps, ticks and measures, forever.
    [[noreturn]] void startTimer();

    // The fields as they stand, for the deck and for tests.
    bool turntableShouldSpin() const { return m_turntableShouldSpin.load(std::memory_order_relaxed); }
    bool vinylOverride() const { return m_vinylOverride.load(std::memory_order_relaxed); }
    float turntableSpinSpeed() const { return m_turntableSpinSpeed.load(std::memory_order_relaxed); }
    float selectedTurntableSpeed() const { return m_turntableSpeed.load(std::memory_order_relaxed); }
    float turntableDeviation() const { return m_turntableDeviation.load(std::memory_order_relaxed); }
    float turntableTouchSpeed() const { return m_turntableTouchSpeed.load(std::memory_order_relaxed); }
    float vinylSpinSpeed() const { return m_vinylSpinSpeed.load(std::memory_order_relaxed); }
    float vinylSpeed() const { return m_vinylSpeed.load(std::memory_order_relaxed); }
    float turntableAngle() const { return m_turntableAngle.load(std::memory_order_relaxed); }
    float vinylAngle() const { return m_vinylAngle.load(std::memory_order_relaxed); }
    float filePosition() const { return m_filePosition.load(std::memory_order_relaxed); }
    TTSpeedHandlerDisplay* display() const { return m_display; }
    bool hasPlayerDelegate() const;

private:
    TTSpeedHandler() = default;

    std::shared_ptr<TTSpeedHandlerAudioDelegate> playerDelegate() const;
    void sendSpeed(float speed) const;
    void sendFollowsHand(bool byHand) const;
    void tellObservers();
    void stepPlatter(bool recordOverridden);
    void stepRecord();
    void readPlayPosition(const std::shared_ptr<TTSpeedHandlerAudioDelegate>& player);

    std::atomic<bool> m_turntableShouldSpin { false };
    std::atomic<bool> m_vinylOverride { false };
    std::atomic<float> m_turntableSpinSpeed { 0 };
    std::atomic<float> m_turntableSpeed { 0.75f };
    std::atomic<float> m_turntableDeviation { 0 };
    std::atomic<float> m_turntableTouchSpeed { 0 };
    std::atomic<float> m_vinylSpinSpeed { 0 };
    std::atomic<float> m_vinylSpeed { 0 };
    std::atomic<float> m_turntableAngle { 0 };
    std::atomic<float> m_vinylAngle { 0 };
    std::atomic<float> m_filePosition { 0 };
    std::atomic<bool> m_vinylPlacedByHand { false };
    // Only the main thread reads and writes the display link.
    TTSpeedHandlerDisplay* m_display { nullptr };
    // Main thread only, like the display link.
    std::vector<std::weak_ptr<TTTurntableObserver>> m_turntableObservers;
    // The main thread attaches, detaches and releases the player while the
    // motion thread may be about to ask it for the play position. Each side
    // copies the reference under this mutex and calls the player only after
    // letting go of it, so a player detached and released meanwhile stays
    // alive until the tick is done with it, and the main thread waits at most
    // for one pointer copy, never for a tick. GCC 12's
    // std::atomic<std::shared_ptr> would do the same behind a spin bit, but
    // its load gives the bit back with relaxed order, which is a data race
    // with the next store (ThreadSanitizer reports it).
    mutable platform::Mutex m_playerMutex;
    std::shared_ptr<TTSpeedHandlerAudioDelegate> m_playerDelegate SOLMIRA_GUARDED_BY(m_playerMutex);
};
